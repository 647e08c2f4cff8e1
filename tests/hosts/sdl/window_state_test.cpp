// The window's state file: where it is, its lines, and reading and writing it in a folder of the test's own,
// with links, a FIFO and another user's folder planted where the file or its folder belongs.
#include "hosts/sdl/window_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorti {
namespace {

namespace fs = std::filesystem;

// The first argument counts only as an absolute path; otherwise .local/state under the home folder
// is used. A slash at the end of either is not doubled, and an empty string is treated as unset.
// With neither absolute, as for a home of "home", the result is empty and not a path relative to
// the working directory.
TEST(WindowStateFolderTest, XdgStateHomeElseHomesLocalState) {
  struct Case {
    const char* XdgStateHome;
    const char* Home;
    const char* Expected;
  };
  const Case cases[] = {
      {"/home/t/state", "/home/t", "/home/t/state/vortimagnetic"},
      {"/home/t/state/", "/home/t", "/home/t/state/vortimagnetic"},
      {nullptr, "/home/t", "/home/t/.local/state/vortimagnetic"},
      {"", "/home/t/", "/home/t/.local/state/vortimagnetic"},
      {"state", "/home/t", "/home/t/.local/state/vortimagnetic"},  // a relative one is no such folder
      {nullptr, "home", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowStateFolder(c.XdgStateHome, c.Home), c.Expected)
        << (c.XdgStateHome ? c.XdgStateHome : "(unset)") << ", " << (c.Home ? c.Home : "(unset)");
  }
}

// Each line is split at its first =, so panel=a=b c gives the key panel and the value a=b c. Width
// and height may come in either order, both ends of their range are accepted, and the last line
// needs no newline. Other keys are kept in the order of the file.
TEST(ParseWindowStateTest, LinesOfKeysAndValues) {
  struct Case {
    const char* Text;
    std::optional<WindowSize> Size;
    std::vector<std::pair<std::string, std::string>> Others;
  };
  const Case cases[] = {
      {"", std::nullopt, {}},
      {"width=869\nheight=652\n", WindowSize{869, 652}, {}},
      {"# a comment\n\nheight=480\nwidth=640", WindowSize{640, 480}, {}},
      {"panel.open=1\nwidth=1\nheight=100000\npanel=a=b c\n",
       WindowSize{1, 100000},
       {{"panel.open", "1"}, {"panel", "a=b c"}}},
      {"later_key=\n", std::nullopt, {{"later_key", ""}}},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<WindowState> state = ParseWindowState(c.Text, why);
    ASSERT_TRUE(state) << c.Text << ": " << why;
    EXPECT_EQ(state->Size, c.Size) << c.Text;
    EXPECT_EQ(state->Others, c.Others) << c.Text;
  }
}

TEST(ParseWindowStateTest, BrokenFilesSayWhere) {
  struct Case {
    const char* Text;
    const char* Why;
  };
  const Case cases[] = {
      {"width=wide\nheight=600\n", "line 1: width \"wide\" is not a whole number from 1 to 100000"},
      {"width=0\nheight=600", "line 1: width \"0\" is not a whole number from 1 to 100000"},
      {"width=800\nheight=-600", "line 2: height \"-600\" is not a whole number from 1 to 100000"},
      {"width=+800\nheight=600", "line 1: width \"+800\" is not a whole number from 1 to 100000"},
      {"width=800\nheight=100001", "line 2: height \"100001\" is not a whole number from 1 to 100000"},
      {"width=800\nheight=99999999999",
       "line 2: height \"99999999999\" is not a whole number from 1 to 100000"},
      {"width=800 \nheight=600", "line 1: width \"800 \" is not a whole number from 1 to 100000"},
      {"width=800\r\nheight=600\r\n", "line 1: width \"800\\x0D\" is not a whole number from 1 to 100000"},
      {"width=800\n", "line 1: width is given without height"},
      {"\n\nheight=800\n", "line 3: height is given without width"},
      {"width=800\nwidth=900\nheight=600", "line 2: width is given twice"},
      {"a=1\na=2", "line 2: a is given twice"},
      {"# fine\njust words\n", "line 2: \"just words\" is not key=value"},
      {"Width=800", "line 1: the key \"Width\" is not of a-z, 0-9, _, - and ."},
      {"=800", "line 1: the key \"\" is not of a-z, 0-9, _, - and ."},
      {"wi\x1b[2Jdth=8", "line 1: the key \"wi\\x1B[2Jdth\" is not of a-z, 0-9, _, - and ."},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseWindowState(c.Text, why)) << c.Text;
    EXPECT_EQ(why, c.Why) << c.Text;
  }
}

TEST(ParseWindowStateTest, WhatIsWrittenReadsBackTheSame) {
  const WindowState state{WindowSize{1160, 645}, {{"panel.width", "300"}, {"panel.open", ""}}};
  const std::string text = FormatWindowState(state);
  EXPECT_EQ(
      text,
      "# vortimagnetic's window as it was left\nwidth=1160\nheight=645\npanel.width=300\npanel.open=\n");
  std::string why;
  EXPECT_EQ(ParseWindowState(text, why), state) << why;
  // A state without a size must come back without one; a width or height written alone would be
  // refused by the parser.
  EXPECT_EQ(ParseWindowState(FormatWindowState(WindowState{}), why), WindowState{}) << why;
}

// Gives each test a new temporary folder. SetUp works out folder_ and file_ but creates neither,
// so a test that plants something makes the folders first, while a write from scratch has two
// levels to make.
class WindowStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs a writable string, and name holds the real
    // path only afterwards.
    std::string name = (fs::temp_directory_path() / "vorti-window-state-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root_ = name;
    folder_ = (root_ / "state" / "vortimagnetic").string();
    file_ = folder_ + "/window";
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the targets of
  // planted links outside root_ stay as they are.
  void TearDown() override { fs::remove_all(root_); }

  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static unsigned Mode(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }

  fs::path root_;
  std::string folder_;
  std::string file_;
  const WindowState state_{WindowSize{800, 600}, {{"panel", "1"}}};
};

TEST_F(WindowStateFileTest, WrittenWithItsFoldersThenReadBack) {
  std::string problem;
  EXPECT_EQ(ReadWindowState(folder_, problem), WindowState{});
  EXPECT_EQ(problem, "");  // the first run: nothing to say
  ASSERT_TRUE(WriteWindowState(folder_, state_, problem)) << problem;
  EXPECT_EQ(Mode(file_), 0600u);
  EXPECT_EQ(Mode(folder_), 0700u);
  EXPECT_EQ(Mode((root_ / "state").string()), 0700u);
  EXPECT_EQ(ReadWindowState(folder_, problem), state_);
  EXPECT_EQ(problem, "");
  // Written again over the old one, with nothing left beside it.
  const WindowState larger{WindowSize{1366, 768}, {}};
  ASSERT_TRUE(WriteWindowState(folder_, larger, problem)) << problem;
  EXPECT_EQ(ReadWindowState(folder_, problem), larger);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1);
}

TEST_F(WindowStateFileTest, WhatCannotBeReadIsPassedOverWithWhy) {
  fs::create_directories(folder_);
  std::string problem;
  struct Case {
    const char* Name;
    void (*Plant)(const std::string& file);
    std::string Why;  // after "the window's state FILE is ignored: "
  };
  // The text one byte over the limit is all #, which would otherwise pass as a single comment
  // line, so its size alone can be the reason for refusing it.
  const Case cases[] = {
      {"broken", [](const std::string& file) { Put(file, "width=800\n"); },
       "line 1: width is given without height"},
      {"too large", [](const std::string& file) { Put(file, std::string(kWindowStateMostBytes + 1, '#')); },
       "it is larger than 64 KiB"},
      {"a folder", [](const std::string& file) { fs::create_directory(file); }, "it is not a regular file"},
      // A FIFO that nobody writes would hold the window for ever.
      {"a FIFO", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
       "it is not a regular file"},
      {"a link", [](const std::string& file) { fs::create_symlink("/etc/hostname", file); },
       "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    // Clears what the case before planted, whatever its kind; mkfifo and create_symlink fail where
    // the name is already taken.
    fs::remove_all(file_);
    c.Plant(file_);
    EXPECT_EQ(ReadWindowState(folder_, problem), WindowState{}) << c.Name;
    EXPECT_EQ(problem, "the window's state " + file_ + " is ignored: " + c.Why) << c.Name;
  }
}

// A write through the link would change elsewhere, and a link still in place would make the last
// read refuse the file. Together the checks at the end show a regular file that took over the
// name.
TEST_F(WindowStateFileTest, ALinkInTheFilesPlaceIsReplacedNotFollowed) {
  fs::create_directories(folder_);
  const std::string elsewhere = (root_ / "elsewhere").string();
  Put(elsewhere, "kept");
  fs::create_symlink(elsewhere, file_);
  std::string problem;
  ASSERT_TRUE(WriteWindowState(folder_, state_, problem)) << problem;
  EXPECT_EQ(Get(elsewhere), "kept");
  EXPECT_FALSE(fs::is_symlink(file_));
  EXPECT_EQ(ReadWindowState(folder_, problem), state_);
}

TEST_F(WindowStateFileTest, ALinkInTheFoldersPlaceIsNeitherReadNorWritten) {
  const std::string elsewhere = (root_ / "elsewhere").string();
  fs::create_directories(elsewhere);
  // A valid size, so that a read through the link would return 800 by 600 and not the empty state.
  // The write below uses 1 by 1, so it would show here too.
  Put(elsewhere + "/window", "width=800\nheight=600\n");
  fs::create_directories(root_ / "state");
  fs::create_directory_symlink(elsewhere, folder_);
  std::string problem;
  EXPECT_EQ(ReadWindowState(folder_, problem), WindowState{});
  EXPECT_EQ(problem, "the window's state in " + folder_ + " is passed over: it is a symbolic link");
  EXPECT_FALSE(WriteWindowState(folder_, WindowState{WindowSize{1, 1}, {}}, problem));
  EXPECT_EQ(problem, "cannot write the window's state " + file_ + ": " + folder_ + ": it is a symbolic link");
  EXPECT_EQ(Get(elsewhere + "/window"), "width=800\nheight=600\n");
  // The entries are counted as well, since a temporary file created through the link would leave
  // the contents of window unchanged.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator{}), 1);
}

TEST_F(WindowStateFileTest, AnotherUsersFolderIsNeitherReadNorWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give the test a folder of another user";
  fs::create_directories(folder_);
  Put(file_, "width=800\nheight=600\n");
  // Root can use the folder whatever its permissions, so the refusals below must come from a check
  // of the owner. The id only has to differ from the test's own.
  ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
  std::string problem;
  EXPECT_EQ(ReadWindowState(folder_, problem), WindowState{});
  EXPECT_EQ(problem, "the window's state in " + folder_ + " is passed over: it belongs to another user");
  EXPECT_FALSE(WriteWindowState(folder_, state_, problem));
  EXPECT_EQ(Get(file_), "width=800\nheight=600\n");
}

TEST_F(WindowStateFileTest, AFolderThatCannotBeMadeIsSaid) {
  // Nothing can be created below a regular file, not even by root, so this fails under every
  // account, which a folder without write permission would not.
  Put((root_ / "state").string(), "a file where the folder goes");
  std::string problem;
  EXPECT_FALSE(WriteWindowState(folder_, state_, problem));
  EXPECT_EQ(problem,
            "cannot write the window's state " + file_ + ": cannot make " + folder_ + ": Not a directory");
}

}  // namespace
}  // namespace vorti
