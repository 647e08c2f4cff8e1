/*
 * Checks the text that CsvRecorder produces, first as rows built from hand-made step values, then
 * as a whole recording written to disk. The row test splits the text into lines and cells and
 * parses the numbers back. The recording test goes through Start, Take and Finish in that order,
 * with a callback supplying the values for each row.
 */
#include "hosts/headless/csv_recorder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vorti {
namespace {

// A separator at the very end adds no empty part, so a header and a row that each end in a newline
// give two lines.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream s(text);
  for (std::string part; std::getline(s, part, separator);) parts.push_back(part);
  return parts;
}

TEST(CsvRowsTest, TheHeaderNamesTheCoilsAndTheNumbersReadBackExactly) {
  StepValues values;
  values.Step = -32768;  // wrapped, as the program's step index does after 32767
  values.Time = Real::Nearest(-6.5536L);
  values.Coils = 3;
  values.Field = {Real::Smallest(), -Real::Largest(), Real::Nearest(0.1L)};
  values.Magnitude = Real::Nearest(15.000000000001L);
  values.ArgumentDeg = Real::Nearest(-68.4L);
  values.OutOfWindow = true;
  const std::vector<std::string> lines = Split(CsvRecorder::Rows(values, true), '\n');
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "step,t,h1,h2,h3,hr,arg,out-of-window");
  const std::vector<std::string> cells = Split(lines[1], ',');
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[0], "-32768");
  const Real reals[] = {values.Time,     values.Field[0],  values.Field[1],
                        values.Field[2], values.Magnitude, values.ArgumentDeg};
  // Cell 0 is the step, so reals[i] is in cell i + 1: the time in 1, the argument in 6.
  for (size_t i = 0; i < std::size(reals); ++i) {
    char* end = nullptr;
    EXPECT_EQ(std::strtod(cells[i + 1].c_str(), &end), reals[i].ToDouble()) << cells[i + 1];
    // strtod stops at the first character it cannot use; reaching the terminator proves the whole
    // cell is the number.
    EXPECT_EQ(*end, '\0') << cells[i + 1];
  }
  EXPECT_EQ(cells[7], "1");

  // Field still holds three values, so the coil count alone must drop h3.
  values.Coils = 2;
  values.OutOfWindow = false;
  EXPECT_EQ(Split(CsvRecorder::Rows(values, true), '\n')[0], "step,t,h1,h2,hr,arg,out-of-window");
  EXPECT_EQ(Split(CsvRecorder::Rows(values, false), '\n')[0].substr(0, 7), "-32768,");
  EXPECT_EQ(Split(CsvRecorder::Rows(values, false), ',').back(), "0\n");
}

TEST(CsvRecorderTest, ARecordingIsTheHeaderThenARowAStep) {
  char folder[] = "/tmp/csv_recorder_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/a.csv";
  int step = 0;
  CsvRecorder recorder([&step] {
    StepValues values;
    values.Step = step++;
    // step has already been incremented, so the time runs one ahead: step 0 has t = 1.
    values.Time = Real(step);
    return values;
  });
  std::string error;
  ASSERT_TRUE(recorder.Start(path, error)) << error;
  auto machine = std::make_unique<Machine>();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(recorder.Take(*machine, error)) << error;
  // The name must stay absent until Finish, even after three rows are taken.
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(recorder.Finish(error)) << error;
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(),
            "step,t,h1,h2,hr,arg,out-of-window\n"
            "0,1,0,0,0,0,0\n"
            "1,2,0,0,0,0,0\n"
            "2,3,0,0,0,0,0\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vorti
