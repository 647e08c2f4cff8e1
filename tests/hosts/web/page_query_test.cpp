// The page's query: its own options taken, every other one refused in the page's terms before anything is
// read or opened, and a help that lists the page's options only.
#include "hosts/web/page_query.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/exit_codes.h"

namespace vorti {
namespace {

using Outcome = CommandLine::Outcome;

// names and values in turn, as the page passes them
CommandLine Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParsePageQuery(argv);
}

TEST(PageQueryTest, ItsOptionsAreTaken) {
  using Text = std::optional<std::string>;
  const struct {
    std::vector<std::string> Args;
    int StepsPerSecond;
    Text Preset;
    Text Coils;
  } cases[] = {
      {{}, 60, {}, {}},
      {{"rate", "30"}, 30, {}, {}},
      {{"rate", "0"}, 0, {}, {}},
      // Stored as given: the app checks the name and the list.
      {{"preset", "three-phase", "rate", "30"}, 30, "three-phase", {}},
      {{"preset", "no-such-thing"}, 60, "no-such-thing", {}},
      {{"coils", "0,10,50,0;90,10,50,90"}, 60, {}, "0,10,50,0;90,10,50,90"},
      {{"coils", " 0, 1e1 ,50,0;x"}, 60, {}, " 0, 1e1 ,50,0;x"},
      // The page passes each name and value percent-encoded.
      {{"r%61te", "30"}, 30, {}, {}},
      {{"coils", "0%2C10%2C50%2C0%3B90%2C10%2C50%2C90"}, 60, {}, "0,10,50,0;90,10,50,90"},
      {{"preset", "tr%C3%A8s%20%25"}, 60, "tr\u00e8s %", {}},
  };
  for (const auto& c : cases) {
    const CommandLine query = Parse(c.Args);
    ASSERT_EQ(query.Result, Outcome::Run) << query.Message;
    EXPECT_EQ(query.Options.StepsPerSecond, c.StepsPerSecond);
    EXPECT_EQ(query.Options.Preset, c.Preset);
    EXPECT_EQ(query.Options.Coils, c.Coils);
  }
  const CommandLine machine = Parse({"pole-pairs", "4", "slip", "0.05", "preset", "unbalanced"});
  ASSERT_EQ(machine.Result, Outcome::Run) << machine.Message;
  EXPECT_EQ(machine.Options.PolePairs, 4);
  EXPECT_EQ(machine.Options.Slip, 0.05);
}

TEST(PageQueryTest, EverythingElseIsRefusedInThePagesTerms) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      // A file name would be read from the page's emulated file system: /dev/urandom never ends.
      {{"keys-file", "/dev/urandom"}, "\"?keys-file\" is not an option of the page"},
      {{"keys-file", "/dev/tty"}, "\"?keys-file\" is not an option of the page"},
      {{"keys", "2"}, "\"?keys\" is not an option of the page"},
      {{"host", "headless"}, "\"?host\" is not an option of the page"},
      {{"host", "web"}, "\"?host\" is not an option of the page"},
      {{"full-screen", ""}, "\"?full-screen\" is not an option of the page"},
      {{"terminal-graphics", "kitty"}, "\"?terminal-graphics\" is not an option of the page"},
      {{"--rate", "30"}, "\"?--rate\" is not an option of the page"},
      {{"rate", "30", "bogus", ""}, "\"?bogus\" is not an option of the page"},
      {{"rate", ""}, "?rate needs a whole number of steps per second from 0, as in ?rate=30"},
      {{"rate", "fast"},
       "?rate needs a whole number of steps per second from 0, as in ?rate=30, not \"fast\""},
      {{"rate", "-1"}, "not \"-1\""},
      {{"rate", "1.5"}, "not \"1.5\""},
      {{"rate", "99999999999"}, "not \"99999999999\""},
      {{"help", "yes"}, "?help takes no value"},
      {{"preset", ""}, "?preset needs the name of a preset, as in ?preset=three-phase"},
      {{"coils", ""}, "?coils needs a list of coils, as in ?coils=0,10,50,0;90,10,50,90"},
      {{"", "5"}, "the query has a value without a name, \"=5\""},
      // Read as the first by the panel and as the last by the program, a repeat would set them apart.
      {{"rate", "5", "rate", "600"}, "?rate is given more than once"},
      {{"preset", "two-phase", "preset", "elliptical"}, "?preset is given more than once"},
      {{"r%61te", "5", "rate", "5"}, "?rate is given more than once"},
      // A NUL would end the C string that the page hands over, and cut the value.
      {{"help", "%00junk"}, "?help has a NUL (%00) in its value"},
      {{"rate", "3%000"}, "?rate has a NUL (%00) in its value"},
      {{"coils", "0,10,50,0;90,10,50,90%00"}, "?coils has a NUL (%00) in its value"},
      {{"he%00lp", ""}, "the query has a NUL (%00) in a name"},
      // Only the page's own encoding is decoded: anything else is a page that did not encode.
      {{"rate", "%"}, "the page passed the program its query not percent-encoded"},
      {{"rate", "3%g0"}, "the page passed the program its query not percent-encoded"},
      {{"rate", "30", "help"}, "without the value of \"?help\""},
      // What the address holds comes back quoted safely: no byte for a terminal or the console, and short.
      {{"rate", "a\x1b[31mRED\a\rZ"}, "not \"a\\x1B[31mRED\\x07\\x0DZ\""},
      {{"bog\x1bus", ""}, "\"?bog\\x1Bus\" is not an option of the page"},
      {{std::string(100000, 'q'), ""}, "\"?" + std::string(39, 'q') + "...\" is not an option of the page"},
      {{"", "\r"}, "the query has a value without a name, \"=\\x0D\""},
      {{"rate", "30", "\x1b"}, "without the value of \"?\\x1B\""},
      {{"pole-pairs", "0"},
       "?pole-pairs needs a whole number of pole pairs from 1 to 1000, as in ?pole-pairs=2, "
       "not \"0\""},
      {{"pole-pairs", ""},
       "?pole-pairs needs a whole number of pole pairs from 1 to 1000, as in ?pole-pairs=2"},
      {{"slip", "2"},
       "?slip needs a fraction from 0 (the rotor turns with the field) to 1 (the rotor at rest), as "
       "in ?slip=0.03, not \"2\""},
      {{"slip", "3%25"}, "not \"3%\""},
  };
  for (const auto& c : cases) {
    const CommandLine query = Parse(c.Args);
    ASSERT_EQ(query.Result, Outcome::Refused) << c.Message;
    EXPECT_NE(query.Message.find(c.Message), std::string::npos) << query.Message;
    EXPECT_TRUE(query.Message.ends_with(" (try ?help)")) << query.Message;
  }
}

TEST(PageQueryTest, HelpWinsOverEverythingElse) {
  EXPECT_EQ(Parse({"help", ""}).Result, Outcome::Help);
  EXPECT_EQ(Parse({"keys-file", "/dev/urandom", "rate", "fast", "help", ""}).Result, Outcome::Help);
  EXPECT_EQ(Parse({"rate", "5", "rate", "6", "h%65lp", "", "help", ""}).Result, Outcome::Help);
}

TEST(PageQueryTest, HelpListsThePagesOptionsOnly) {
  const std::string_view presets[] = {"three-phase", "two-phase"};
  const std::string text = PageUsageText(presets);
  for (const char* part :
       {"?rate=N", "?preset=NAME", "?coils=LIST", "?pole-pairs=P", "?slip=S", "?help",
        "The presets: three-phase, two-phase.", "?coils=0,10,50,0;90,10,50,90", "0    ended with ESC",
        "2    a query that the page does not take", "7    the page could not take the keys",
        "255  Ctrl-Break", "Each option once at most", "no NUL (%00)"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_TRUE(text.ends_with("ended:\n" + ExitCodeLines(ExitCodeReader::Page))) << text;
  for (const char* part : {"--", "keys-file", "host", "headless", "terminal", "full-screen"})
    EXPECT_EQ(text.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace vorti
