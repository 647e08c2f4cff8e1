#include "hosts/headless/file_replacement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace vorti
