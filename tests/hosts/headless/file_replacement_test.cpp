#include "hosts/headless/file_replacement.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vorti {
namespace {

class FileReplacementTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/file_replacement_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    std::ofstream(File("a.txt")) << "before";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }

  std::string folder_;
};

TEST_F(FileReplacementTest, PartsWrittenOneAfterTheOtherReplaceTheFileAtTheEnd) {
  FileReplacement file;
  std::string error;
  ASSERT_TRUE(file.Open(File("a.txt"), error)) << error;
  ASSERT_TRUE(file.Write("one ", error)) << error;
  ASSERT_TRUE(file.Write("two", error)) << error;
  EXPECT_EQ(Read("a.txt"), "before");
  EXPECT_EQ(Entries(), 2u);
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Read("a.txt"), "one two");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileReplacementTest, AnAbandonedFileLeavesNothing) {
  {
    FileReplacement file;
    std::string error;
    ASSERT_TRUE(file.Open(File("a.txt"), error)) << error;
    ASSERT_TRUE(file.Write("half", error)) << error;
  }
  EXPECT_EQ(Read("a.txt"), "before");
  EXPECT_EQ(Entries(), 1u);
}

// What became of the name while the file was written is looked at again: a link put there is not replaced.
TEST_F(FileReplacementTest, ANameThatBecameALinkMeanwhileIsRefused) {
  FileReplacement file;
  std::string error;
  ASSERT_TRUE(file.Open(File("b.txt"), error)) << error;
  ASSERT_TRUE(file.Write("new", error)) << error;
  std::filesystem::create_symlink("a.txt", File("b.txt"));
  EXPECT_FALSE(file.Commit(error));
  EXPECT_EQ(error, "it is a symbolic link, which a snapshot does not follow");
  EXPECT_TRUE(std::filesystem::is_symlink(File("b.txt")));
  EXPECT_EQ(Read("a.txt"), "before");
  EXPECT_EQ(Entries(), 2u);
}

// What a signal's handler does on the way out: only the new files under way go, each file there stays.
TEST_F(FileReplacementTest, RemoveNewFilesTakesTheNewFilesUnderWayAndNothingElse) {
  std::vector<std::unique_ptr<FileReplacement>> files;
  std::string error;
  for (int i = 0; i < kMostNewFiles; ++i) {
    files.push_back(std::make_unique<FileReplacement>());
    ASSERT_TRUE(files.back()->Open(File(i == 0 ? "a.txt" : "n" + std::to_string(i)), error)) << error;
    ASSERT_TRUE(files.back()->Write("new", error)) << error;
  }
  FileReplacement one_more;
  EXPECT_FALSE(one_more.Open(File("b.txt"), error));
  EXPECT_EQ(error, "more than 65 files written at once");
  FileReplacement done;
  files.pop_back();  // abandoned: its slot is free again
  ASSERT_TRUE(done.Open(File("done.txt"), error)) << error;
  ASSERT_TRUE(done.Commit(error)) << error;
  EXPECT_EQ(Entries(), static_cast<size_t>(kMostNewFiles + 1));

  RemoveNewFiles();
  EXPECT_EQ(Entries(), 2u);
  EXPECT_EQ(Read("a.txt"), "before");
  EXPECT_TRUE(std::filesystem::exists(File("done.txt")));
}

mode_t Mode(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 01000000;
}

// A file that is replaced keeps its permissions, the executable bit too; a new one gets those of the umask.
TEST_F(FileReplacementTest, AReplacedFileKeepsItsMode) {
  struct ModeCase {
    mode_t Before;  // 0: no file there
    mode_t After;
  };
  const ModeCase cases[] = {
      {0600, 0600}, {0755, 0755},  {0604, 0604},
      {0, 0600},    {04755, 0755},  // a picture is no program to run as its owner
  };
  const mode_t old_umask = umask(077);
  for (const ModeCase& c : cases) {
    const std::string path = File("m.txt");
    std::filesystem::remove(path);
    if (c.Before != 0) {
      std::ofstream(path) << "before";
      ASSERT_EQ(chmod(path.c_str(), c.Before), 0);
    }
    std::string error;
    EXPECT_TRUE(ReplaceFile(path, "after", error)) << std::oct << c.Before << ": " << error;
    EXPECT_EQ(Read("m.txt"), "after");
    EXPECT_EQ(Mode(path), c.After) << std::oct << c.Before;
  }
  umask(old_umask);
  EXPECT_EQ(Entries(), 2u);
}

using FileReplacementDeathTest = FileReplacementTest;

// As cp without -f: a file that the user may not write is kept, whether it was so from the start or became so
// while the new one was written. Root may write any file, so the test runs as nobody there.
TEST_F(FileReplacementDeathTest, AFileThatTheUserMayNotWriteIsKept) {
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  auto as_a_user = [this] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      std::perror("cannot become nobody");
      std::exit(1);
    }
    int faults = 0;
    auto check = [&faults](bool ok, const std::string& what) {
      if (!ok) std::fprintf(stderr, "%s\n", what.c_str()), ++faults;
    };
    for (const bool from_the_start : {true, false}) {
      const std::string path = File(from_the_start ? "r1.txt" : "r2.txt");
      std::ofstream(path) << "before";
      if (from_the_start) chmod(path.c_str(), 0444);
      FileReplacement file;
      std::string error;
      const bool opened = file.Open(path, error);
      check(opened != from_the_start, path + ": opened " + std::to_string(opened) + ": " + error);
      if (opened) {
        check(file.Write("after", error), path + ": " + error);
        chmod(path.c_str(), 0444);
        check(!file.Commit(error), path + ": committed");
      }
      check(error == "Permission denied", path + ": the reason is \"" + error + "\"");
      std::ifstream in(path);
      std::stringstream kept;
      kept << in.rdbuf();
      check(kept.str() == "before", path + ": \"" + kept.str() + "\"");
      check(Mode(path) == 0444, path + ": its mode changed");
    }
    std::exit(faults);
  };
  EXPECT_EXIT(as_a_user(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Entries(), 3u) << "a.txt, r1.txt, r2.txt";
}

}  // namespace
}  // namespace vorti
