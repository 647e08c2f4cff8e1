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
#include <string>
#include <thread>
#include <vector>

namespace vorti {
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
      {{"-h"}, "unexpected argument \"-h\""},
      {{"headless"}, "unexpected argument \"headless\""},
      {{"--host"}, "option --host is written --host=NAME"},
      {{"--keys"}, "option --keys is written --keys=SCRIPT"},
      {{"--rate"}, "option --rate is written --rate=N"},
      {{"--full-screen=yes"}, "option --full-screen takes no value"},
      {{"--terminal-graphics=ascii"}, "one of auto, symbols, symbols16, sixels, kitty, not \"ascii\""},
      {{"--scale=smooth"}, "--scale is sharp or integer, not \"smooth\""},
      {{"--scale"}, "option --scale is written --scale=MODE"},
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
  };
  for (const RefusedCase& c : cases) {
    const CommandLine line = Parse(c.Args);
    ASSERT_EQ(line.Result, Outcome::Refused) << c.Args[0];
    EXPECT_NE(line.Message.find(c.Message), std::string::npos) << line.Message;
    EXPECT_NE(line.Message.find("--help"), std::string::npos) << line.Message;
  }
}

TEST(CommandLineTest, HelpWinsOverEverythingElse) {
  EXPECT_EQ(Parse({"--help"}).Result, Outcome::Help);
  EXPECT_EQ(Parse({"--bogus", "--help", "--rate=x"}).Result, Outcome::Help);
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
  for (const char* part : {"--host=NAME", "--rate=N", "--keys=SCRIPT", "--keys-file=FILE", "--help",
                           "this build has: headless, terminal", "2    a bad command line",
                           "3    headless: the key script was used up", "4    headless: the program waited",
                           "5    headless: a snapshot", "255  Ctrl-Break"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace vorti
