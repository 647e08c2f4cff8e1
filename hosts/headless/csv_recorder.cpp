/*
 * Gathers the animation's rows as text in pending_ and writes them to file_ in blocks. Start opens
 * the file, Take adds a row for each step, and Finish writes the remainder before it commits.
 */
#include "hosts/headless/csv_recorder.h"

#include <charconv>

namespace vorti {
namespace {

constexpr size_t kFlushBytes = 1 << 16;

void AppendNumber(std::string& out, Real value) {
  char text[32];
  // The shortest form that reads back as the same double, which every Real is exactly.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value.ToDouble());
  out.append(text, ec == std::errc() ? end : text);
}

}  // namespace

std::string CsvRecorder::Rows(const StepValues& values, bool first) {
  std::string out;
  if (first) {
    out += "step,t";
    // Names count from 1 but Field from 0: h1 is Field[0].
    for (int k = 1; k <= values.Coils; ++k) out += ",h" + std::to_string(k);
    out += ",hr,arg,out-of-window\n";
  }
  out += std::to_string(values.Step);
  out += ',';
  AppendNumber(out, values.Time);
  for (int k = 0; k < values.Coils; ++k) {
    out += ',';
    AppendNumber(out, values.Field[k]);
  }
  out += ',';
  AppendNumber(out, values.Magnitude);
  out += ',';
  AppendNumber(out, values.ArgumentDeg);
  out += values.OutOfWindow ? ",1\n" : ",0\n";
  return out;
}

bool CsvRecorder::Start(const std::string& path, std::string& error) {
  return file_.Open(path, error);
}

bool CsvRecorder::Take(const Machine&, std::string& error) {
  pending_ += Rows(source_(), !header_written_);
  header_written_ = true;
  // Below 65536 bytes the row only waits in memory, so a write error appears at a later Take or in
  // Finish.
  return pending_.size() < kFlushBytes || Flush(error);
}

bool CsvRecorder::Finish(std::string& error) {
  // A failed flush skips the commit.
  return Flush(error) && file_.Commit(error);
}

void CsvRecorder::Abandon() noexcept {
  file_.Abandon();
}

bool CsvRecorder::Flush(std::string& error) {
  if (!file_.Write(pending_, error)) return false;
  pending_.clear();
  return true;
}

}  // namespace vorti
