/*
 * Checks that Quoted puts a value between double quotes as printable ASCII, escaping quotes,
 * backslashes and other bytes, and shortens long input.
 */
#include "core/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace vorti {
namespace {

TEST(QuotedTest, ShowsAValueOnOneLineWithNoByteForTheTerminal) {
  const struct {
    // A std::string, so that the case with an embedded zero byte can give its length, 5, and keep
    // what follows the zero.
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"", "\"\""},
      {"three-phase", "\"three-phase\""},
      {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"a\x1b[31mRED\a\rZ", "\"a\\x1B[31mRED\\x07\\x0DZ\""},
      {std::string("x\0y\n\x7f", 5), "\"x\\x00y\\x0A\\x7F\""},
      // UTF-8 and C1 controls alike: a terminal may take \xC2\x9B for a command.
      {"\xc2\x9b\xc3\xa9", "\"\\xC2\\x9B\\xC3\\xA9\""},
      {std::string(40, 'a'), "\"" + std::string(40, 'a') + "\""},
      {std::string(41, 'a'), "\"" + std::string(40, 'a') + "...\""},
      {std::string(130 * 1024, '\x1b'), "\"" +
                                            [] {
                                              std::string s;
                                              // The limit of 40 counts input bytes, not output: 40
                                              // escapes make 160 characters before the dots.
                                              for (int i = 0; i < 40; ++i) s += "\\x1B";
                                              return s;
                                            }() +
                                            "...\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.Text), c.Shown);
}

}  // namespace
}  // namespace vorti
