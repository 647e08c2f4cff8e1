// What {gif} and {csv} have in common: something written step by step while the animation runs, into a file
// that appears whole once the last step is in it (FileReplacement).
#pragma once

#include <string>

#include "platform/machine.h"

namespace vorti {

class StepRecorder {
 public:
  virtual ~StepRecorder() = default;
  // The step just drawn, at the key poll that follows it. False, with the reason in error, when it could not
  // be written; the recording is then abandoned.
  virtual bool Take(const Machine& machine, std::string& error) = 0;
  // After the last step: the file takes its name. False as Take.
  virtual bool Finish(std::string& error) = 0;
  // Removes what was written so far; the name stays as it was. Safe on the way out of the process.
  virtual void Abandon() noexcept = 0;
};

}  // namespace vorti
