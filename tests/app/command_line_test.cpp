#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/version.h"
#include "scenario/presets.h"

namespace vorti {

// By name in a failure, not as bytes (found by argument-dependent lookup, hence outside the unnamed
// namespace).
void PrintTo(CommandLine::Outcome outcome, std::ostream* out) {
  constexpr const char* kNames[] = {"Run", "Help", "Version", "Refused"};
  *out << kNames[static_cast<int>(outcome)];
}

namespace {

using Outcome = CommandLine::Outcome;

CommandLine Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseCommandLine(argv);
}

struct RunCase {
  std::vector<std::string> Args;
  std::string Host;
  int StepsPerSecond;
  std::string KeyScript;
  std::string KeyScriptName;
};

TEST(CommandLineTest, OptionsFillTheHostOptions) {
  const RunCase cases[] = {
      {{}, "", 60, "", ""},
      {{"--host=headless"}, "headless", 60, "", ""},
      {{"--host=sdl", "--host=terminal"}, "terminal", 60, "", ""},
      {{"--rate=0"}, "", 0, "", ""},
      {{"--rate=250", "--host=headless"}, "headless", 250, "", ""},
      {{"--keys=2\n{esc}"}, "", 60, "2\n{esc}", "--keys"},
      {{"--keys="}, "", 60, "", "--keys"},
      {{"--keys=a=b"}, "", 60, "a=b", "--keys"},
      // The value as the next word, taken as it stands even when it looks like an option.
      {{"--rate", "30", "--host", "headless"}, "headless", 30, "", ""},
      {{"--keys", "--rate=5"}, "", 60, "--rate=5", "--keys"},
      {{"--keys", ""}, "", 60, "", "--keys"},
      // An abbreviation that only one option has is that option.
      {{"--ra=5", "--hos", "sdl"}, "sdl", 5, "", ""},
      // Nothing after the end of the options.
      {{"--rate=7", "--"}, "", 7, "", ""},
  };
  for (const RunCase& c : cases) {
    const CommandLine line = Parse(c.Args);
    ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
    EXPECT_EQ(line.Options.Host, c.Host);
    EXPECT_EQ(line.Options.StepsPerSecond, c.StepsPerSecond);
    EXPECT_EQ(line.Options.KeyScript, c.KeyScript);
    EXPECT_EQ(line.Options.KeyScriptName, c.KeyScriptName);
  }
}

TEST(CommandLineTest, HostSettings) {
  CommandLine line = Parse({"--full-screen", "--terminal-graphics=sixels", "--scale=integer"});
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_TRUE(line.Options.FullScreen);
  EXPECT_EQ(line.Options.TerminalGraphics, "sixels");
  EXPECT_EQ(line.Options.Scale, WindowScale::Integer);
  line = Parse({});
  EXPECT_FALSE(line.Options.FullScreen);
  EXPECT_EQ(line.Options.TerminalGraphics, "auto");
  EXPECT_EQ(line.Options.Scale, WindowScale::Sharp);
  EXPECT_EQ(Parse({"--scale=integer", "--scale=sharp"}).Options.Scale, WindowScale::Sharp);
}

struct RefusedCase {
  std::vector<std::string> Args;
  std::string Message;  // a part of it
};

TEST(CommandLineTest, BadCommandLinesAreRefused) {
  const RefusedCase cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--host=headless", "--hosts=x"}, "unknown option --hosts"},
      {{"-x"}, "unknown option -x"},
      {{"headless"}, "unexpected argument \"headless\""},
      // Not moved behind the options, nor taken for the end of them.
      {{"--host=headless", "x", "--rate=5"}, "unexpected argument \"x\""},
      {{"--", "--rate=5"}, "unexpected argument \"--rate=5\""},
      {{"-"}, "unexpected argument \"-\""},
      {{"--host"}, "option --host needs a value: --host=NAME or --host NAME"},
      {{"--keys"}, "option --keys needs a value: --keys=SCRIPT or --keys SCRIPT"},
      {{"--host=headless", "--rate"}, "option --rate needs a value: --rate=N or --rate N"},
      {{"--full-screen=yes"}, "option --full-screen takes no value"},
      {{"--full=yes"}, "option --full-screen takes no value"},
      {{"--key=x"}, "option --key is ambiguous: --keys, --keys-file"},
      {{"--h"}, "option --h is ambiguous: --host, --help"},
      {{"--=x"}, "unknown option --=x"},
      {{"--analyse=xml"}, "--analyse is written --analyse (a report to read) or --analyse=json, not \"xml\""},
      {{"--analyse", "json"},
       "unexpected argument \"json\"; --analyse takes its value only as --analyse=json"},
      {{"--terminal-graphics=ascii"}, "one of auto, symbols, symbols16, sixels, kitty, not \"ascii\""},
      {{"--scale=smooth"}, "--scale is sharp or integer, not \"smooth\""},
      {{"--scale"}, "option --scale needs a value: --scale=MODE or --scale MODE"},
      {{"--host="}, "--host needs the name of a host"},
      {{"--rate=-1"}, "not \"-1\""},
      {{"--rate="}, "--rate needs a whole number"},
      {{"--rate=1.5"}, "not \"1.5\""},
      {{"--rate=+5"}, "not \"+5\""},
      {{"--rate=99999999999"}, "not \"99999999999\""},
      {{"--keys-file="}, "--keys-file needs a file name"},
      {{"--keys-file=/nonexistent/demo.keys"},
       "cannot read the key script /nonexistent/demo.keys: No such file"},
      {{"--keys-file=/"}, "cannot read the key script /: Is a directory"},
      {{"--pole-pairs=0"}, "--pole-pairs needs a whole number of pole pairs from 1 to 1000, not \"0\""},
      {{"--pole-pairs=1001"}, "not \"1001\""},
      {{"--pole-pairs=2.5"}, "not \"2.5\""},
      {{"--pole-pairs=-2"}, "not \"-2\""},
      {{"--pole-pairs="}, "not \"\""},
      {{"--pole-pairs"}, "option --pole-pairs needs a value: --pole-pairs=P or --pole-pairs P"},
      {{"--slip=1.5"},
       "--slip needs a fraction from 0 (the rotor turns with the field) to 1 (the rotor at rest), "
       "such as 0.03, not \"1.5\""},
      {{"--slip=-0.1"}, "not \"-0.1\""},
      {{"--slip=3%"}, "not \"3%\""},
      {{"--slip=0,03"}, "not \"0,03\""},
      {{"--slip=1e-2"}, "not \"1e-2\""},
      {{"--slip=."}, "not \".\""},
      {{"--slip=0.0000000000000001"}, "not \"0.0000000000000001\""},
  };
  for (const RefusedCase& c : cases) {
    const CommandLine line = Parse(c.Args);
    ASSERT_EQ(line.Result, Outcome::Refused) << c.Args[0];
    EXPECT_NE(line.Message.find(c.Message), std::string::npos) << line.Message;
    EXPECT_NE(line.Message.find("--help"), std::string::npos) << line.Message;
  }
}

TEST(CommandLineTest, HelpAndVersionWinOverEverythingElse) {
  const std::pair<std::vector<std::string>, Outcome> cases[] = {
      {{"--help"}, Outcome::Help},
      {{"-h"}, Outcome::Help},
      {{"--bogus", "--help", "--rate=x"}, Outcome::Help},
      {{"stray", "-h"}, Outcome::Help},
      {{"-xh"}, Outcome::Help},
      {{"--version"}, Outcome::Version},
      {{"--host=nowhere", "--version", "--keys-file=/nonexistent"}, Outcome::Version},
      // The first of them is the one that is done.
      {{"--version", "-h"}, Outcome::Version},
      {{"-h", "--version"}, Outcome::Help},
      // Done before any file is read.
      {{"--keys-file=/dev/zero", "--help"}, Outcome::Help},
  };
  for (const auto& [args, outcome] : cases) EXPECT_EQ(Parse(args).Result, outcome) << args[0];
  // The next word is the value of an option that takes one, whatever it looks like: not a rate, so refused.
  EXPECT_EQ(Parse({"--rate", "-h"}).Result, Outcome::Refused);
}

TEST(CommandLineTest, VersionNamesTheProgramAndItsVersion) {
  const std::string text = VersionText();
  EXPECT_TRUE(text.starts_with("vortimagnetic " VORTI_PROJECT_VERSION)) << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

// The order of the words is kept whatever the environment asks of getopt.
TEST(CommandLineTest, PosixlyCorrectChangesNothing) {
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  const CommandLine stray = Parse({"x", "--rate=5"});
  const CommandLine help = Parse({"x", "--help"});
  const CommandLine rate = Parse({"--rate", "5", "--host=headless"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(stray.Result, Outcome::Refused);
  EXPECT_EQ(help.Result, Outcome::Help);
  ASSERT_EQ(rate.Result, Outcome::Run) << rate.Message;
  EXPECT_EQ(rate.Options.StepsPerSecond, 5);
  EXPECT_EQ(rate.Options.Host, "headless");
}

TEST(CommandLineTest, CoilsPresetAndAnalyseAreTakenAsGiven) {
  CommandLine line = Parse({"--coils", "0,10,50,0;90,10,50,-90", "--analyse=json"});
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_EQ(line.Options.Coils, "0,10,50,0;90,10,50,-90");
  EXPECT_FALSE(line.Options.Preset);
  EXPECT_EQ(line.Analyse, CommandLine::Analysis::Json);
  line = Parse({"--preset=nonsense", "--analyse"});
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_EQ(line.Options.Preset, "nonsense");
  EXPECT_EQ(line.Analyse, CommandLine::Analysis::Text);
  line = Parse({"--coils="});
  EXPECT_EQ(line.Options.Coils, "");
  EXPECT_EQ(line.Analyse, CommandLine::Analysis::None);
  EXPECT_FALSE(Parse({}).Options.Coils);
}

TEST(CommandLineTest, PolePairsAndSlipAreTheMachinesForTheAnalysis) {
  const struct {
    std::vector<std::string> Args;
    int PolePairs;
    double Slip;
  } cases[] = {
      {{}, 1, 0},
      {{"--pole-pairs=2"}, 2, 0},
      {{"--pole-pairs", "1000", "--slip", "1"}, 1000, 1},
      {{"--slip=0.03", "--analyse", "--preset=unbalanced"}, 1, 0.03},
      {{"--slip=.5"}, 1, 0.5},
      {{"--slip=0"}, 1, 0},
      {{"--slip=1.000"}, 1, 1},
      {{"--slip=0.12345678901234"}, 1, 0.12345678901234},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.Args);
    ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
    EXPECT_EQ(line.Options.PolePairs, c.PolePairs);
    EXPECT_EQ(line.Options.Slip, c.Slip);
  }
}

TEST(CommandLineTest, KeysFileIsReadAsItStands) {
  char folder[] = "/tmp/command_line_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/demo.keys";
  const std::string script = "2\r\n°{steps 3}\n{esc}\n";
  std::ofstream(path, std::ios::binary) << script;

  const CommandLine line = Parse({"--host=headless", "--keys-file=" + path});
  EXPECT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_EQ(line.Options.KeyScript, script);
  EXPECT_EQ(line.Options.KeyScriptName, path);

  const CommandLine both = Parse({"--keys-file=" + path, "--keys=x"});
  EXPECT_EQ(both.Result, Outcome::Refused);
  EXPECT_NE(both.Message.find("not both"), std::string::npos) << both.Message;
  std::filesystem::remove_all(folder);
}

// A folder of its own for the files a test makes.
class KeysFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/command_line_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};

TEST_F(KeysFileTest, AScriptOfMoreThanTheLimitIsRefused) {
  constexpr size_t kMiB = 1024 * 1024;
  ASSERT_EQ(kKeyScriptFileLimit, 16 * kMiB);
  // Sparse: the size is what counts here, not the bytes.
  for (size_t size : {kKeyScriptFileLimit, kKeyScriptFileLimit + 1, 100 * kMiB}) {
    const std::string path = File(std::to_string(size));
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    const CommandLine line = Parse({"--keys-file=" + path});
    if (size <= kKeyScriptFileLimit) {
      ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
      EXPECT_EQ(line.Options.KeyScript.size(), size);
    } else {
      ASSERT_EQ(line.Result, Outcome::Refused) << size;
      EXPECT_EQ(line.Message, "the key script " + path +
                                  " is larger than 16 MiB, the most a key script may be" + " (try --help)");
    }
  }
  // A device that never ends is read only as far as the limit.
  const CommandLine zero = Parse({"--keys-file=/dev/zero"});
  ASSERT_EQ(zero.Result, Outcome::Refused);
  EXPECT_NE(zero.Message.find("/dev/zero is larger than 16 MiB"), std::string::npos) << zero.Message;
}

TEST_F(KeysFileTest, AFifoIsReadUntilItsWriterCloses) {
  const std::string fifo = File("keys");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer comes a little later and sends the script in two pieces.
  std::thread writer([&fifo] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (const char* piece : {"2\n{st", "eps 3}{esc}"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_EQ(write(fd, piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
    }
    close(fd);
  });
  const CommandLine line = Parse({"--keys-file=" + fifo});
  writer.join();
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_EQ(line.Options.KeyScript, "2\n{steps 3}{esc}");
}

TEST_F(KeysFileTest, AFifoWithoutAWriterIsRefusedAfterAShortWait) {
  const std::string fifo = File("keys");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const CommandLine line = Parse({"--keys-file=" + fifo});
  ASSERT_EQ(line.Result, Outcome::Refused);
  EXPECT_EQ(line.Message, "cannot read the key script " + fifo +
                              ": nothing came for a second and it did not end (try --help)");
}

TEST(CommandLineTest, HelpListsTheHostsAndTheExitCodes) {
  const std::string_view hosts[] = {"headless", "terminal"};
  const std::string text = UsageText(hosts);
  for (const char* part : {"--host=NAME",
                           "--rate=N",
                           "--keys=SCRIPT",
                           "--keys-file=FILE",
                           "--help",
                           "this build has: headless, terminal",
                           "2    a bad command line",
                           "3    headless: the key script was used up",
                           "4    headless: the program waited",
                           "5    headless: a snapshot",
                           "7    the chosen host cannot start",
                           "8    sdl: the display went away",
                           "255  Ctrl-Break",
                           "-h, --help",
                           "--version",
                           "--coils=LIST",
                           "--preset=NAME",
                           "--analyse[=json]",
                           "--pole-pairs=P",
                           "--slip=S"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Each preset on a line of its own, with what its field does.
  for (const scenario::Preset& preset : scenario::Presets()) {
    const std::string line = "\n  " + std::string(preset.Name) + " ";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << preset.Name;
    const std::string rest = text.substr(at + line.size(), text.find('\n', at + 1) - at - line.size());
    EXPECT_EQ(rest.substr(rest.find_first_not_of(' ')), preset.Description);
  }
}

}  // namespace
}  // namespace vorti
