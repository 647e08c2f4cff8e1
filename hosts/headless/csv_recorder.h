// {csv FILE N}: the numbers of the animation, one row a step, as the program computes them.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/real.h"
#include "hosts/headless/file_replacement.h"
#include "hosts/headless/step_recorder.h"

namespace vorti {

// The values of the step just drawn. The host cannot see the program's state; whoever starts the program
// gives it a StepValuesSource that reads them there.
struct StepValues {
  int Step = 0;  // the program's step index, from 0 at the animation's start (it wraps after 32767)
  Real Time;     // s
  int Coils = 2;
  std::array<Real, 3> Field{};  // A/m along the axis of coils 1..Coils
  Real Magnitude;               // A/m, of the resultant
  Real ArgumentDeg;             // degrees, of the resultant
  bool OutOfWindow = false;     // the resultant's tip outside the vector diagram
};
using StepValuesSource = std::function<StepValues()>;

// "step,t,h1,h2[,h3],hr,arg,out-of-window", then a row a step; h3 only with three coils. The numbers are
// the program's Real values in the fewest digits that read back as exactly that value (every Real is a
// double); out-of-window is 0 or 1. Each line ends in a line feed.
class CsvRecorder : public StepRecorder {
 public:
  explicit CsvRecorder(StepValuesSource source) : source_(std::move(source)) {}

  bool Start(const std::string& path, std::string& error);
  bool Take(const Machine& machine, std::string& error) override;
  bool Finish(std::string& error) override;
  void Abandon() noexcept override;

  // One row; the header too when first is true.
  static std::string Rows(const StepValues& values, bool first);

 private:
  bool Flush(std::string& error);

  StepValuesSource source_;
  FileReplacement file_;
  std::string pending_;
  bool header_written_ = false;
};

}  // namespace vorti
