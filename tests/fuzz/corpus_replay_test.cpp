// Every file of every seed corpus through its fuzz check, as the fuzzer runs it once.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "fuzz/checks.h"

namespace vorti::fuzz {
namespace {

struct Target {
  const char* Name;  // its folder under fuzz/corpus
  void (*Check)(std::span<const uint8_t>);
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter; without it the
// output would show the struct's raw bytes.
void PrintTo(const Target& target, std::ostream* out) {
  *out << target.Name;
}

class CorpusReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplayTest, EverySeedPassesItsCheck) {
  const std::filesystem::path folder = std::filesystem::path(VORTI_FUZZ_CORPORA) / GetParam().Name;
  // Ends the test when the folder is missing, where directory_iterator would throw.
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Caught inside the loop, so one failing seed is reported by name and the seeds after it still
    // run.
    try {
      GetParam().Check(bytes);
    } catch (const CheckFailure& failure) {
      ADD_FAILURE() << entry.path().filename() << ": " << failure.what();
    }
    // Failing and empty seeds count too, so zero means that the folder holds no regular file.
    ++files;
  }
  EXPECT_GT(files, 0) << "no seeds in " << folder;
}

// The folder name ends the test's name, as in /read_line, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fuzzers, CorpusReplayTest,
    ::testing::Values(Target{"answer_syntax", CheckAnswerSyntax}, Target{"read_line", CheckReadLine},
                      Target{"key_script", CheckKeyScript}, Target{"terminal_keys", CheckTerminalKeys}),
    [](const ::testing::TestParamInfo<Target>& target) { return std::string(target.param.Name); });

}  // namespace
}  // namespace vorti::fuzz
