// The pictures folder as the desktop names it (user-dirs.dirs, its fall-backs), and new names in it that
// replace nothing.
#include "hosts/sdl/pictures_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vorti {
namespace {

namespace fs = std::filesystem;

TEST(PicturesFolderTest, UserDirsSetsTheFolder) {
  struct Case {
    const char* Text;
    std::optional<std::string> Folder;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Immagini\"\n", "/home/t/Immagini"},
      {"# written by "
       "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_PICTURES_DIR=\"$HOME/Foto\"",
       "/home/t/Foto"},
      {"XDG_PICTURES_DIR=\"/srv/classe/immagini/\"\n", "/srv/classe/immagini"},
      {"XDG_PICTURES_DIR=\"$HOME/Le \\\"mie\\\" foto\"\n", "/home/t/Le \"mie\" foto"},
      {"  XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n",
       "/home/t/b"},                                      // the later, as a shell
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/t"},        // the home itself: the desktop has none of its own
      {"XDG_PICTURES_DIR=\"Immagini\"\n", std::nullopt},  // neither from the home nor absolute
      {"XDG_PICTURES_DIR=\"$HOME/unended\n", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOME/Musica\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PicturesDirectoryOf(c.Text, "/home/t"), c.Folder) << c.Text;
}

class PicturesFolderFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "vorti-pictures-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    home_ = name;
  }
  void TearDown() override { fs::remove_all(home_); }

  fs::path home_;
};

TEST_F(PicturesFolderFileTest, FromTheSettingsElsePicturesElseTheHome) {
  const std::string home = home_.string();
  EXPECT_EQ(PicturesFolder(nullptr, home.c_str()), home);
  fs::create_directory(home_ / "Pictures");
  EXPECT_EQ(PicturesFolder(nullptr, home.c_str()), home + "/Pictures");
  fs::create_directories(home_ / ".config");
  std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n";
  EXPECT_EQ(PicturesFolder(nullptr, home.c_str()), home + "/Immagini");
  // XDG_CONFIG_HOME where it is absolute: its file has no such setting.
  fs::create_directory(home_ / "config");
  std::ofstream(home_ / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Musica\"\n";
  EXPECT_EQ(PicturesFolder((home + "/config").c_str(), home.c_str()), home + "/Pictures");
  EXPECT_EQ(PicturesFolder("config", home.c_str()), home + "/Immagini");
  EXPECT_EQ(PicturesFolder(nullptr, "home"), "");
  EXPECT_EQ(PicturesFolder(nullptr, nullptr), "");
}

TEST_F(PicturesFolderFileTest, ANewNameReplacesNothing) {
  const std::string folder = (home_ / "Immagini").string();
  std::string error;
  // The folder is made where it is missing.
  EXPECT_EQ(NewFileIn(folder, "vortimagnetic-step-3", ".png", error), folder + "/vortimagnetic-step-3.png");
  EXPECT_TRUE(fs::is_directory(folder));
  std::ofstream(folder + "/vortimagnetic-step-3.png") << "x";
  EXPECT_EQ(NewFileIn(folder, "vortimagnetic-step-3", ".png", error), folder + "/vortimagnetic-step-3-2.png");
  // A link that points nowhere is a name taken as well.
  fs::create_symlink(home_ / "nowhere", folder + "/vortimagnetic-step-3-2.png");
  EXPECT_EQ(NewFileIn(folder, "vortimagnetic-step-3", ".png", error), folder + "/vortimagnetic-step-3-3.png");
  EXPECT_EQ(error, "");

  std::ofstream(home_ / "file") << "x";
  EXPECT_EQ(NewFileIn((home_ / "file").string(), "a", ".png", error), "");
  EXPECT_EQ(error, (home_ / "file").string() + " is not a folder");
  EXPECT_EQ(NewFileIn((home_ / "no" / "such").string(), "a", ".png", error), "");
  EXPECT_EQ(error, "cannot make " + (home_ / "no" / "such").string() + ": No such file or directory");
  EXPECT_EQ(NewFileIn("", "a", ".png", error), "");
}

}  // namespace
}  // namespace vorti
