/*
 * Runs ReadKeyScriptFile against real paths: plain files, a missing path, a folder, files around
 * the size limit, an endless device and FIFOs. The tests go through Read, which checks that
 * result, error and contents agree and hands back the error text to compare. SetUp gives each test
 * a fresh folder and TearDown deletes it, so two tests can both use a name such as "keys".
 */
#include "hosts/headless/key_script_file.h"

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

#include "core/quoted.h"

namespace vorti {
namespace {

// A folder of its own for the files a test makes.
class KeysFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to a
    // literal.
    char folder[] = "/tmp/key_script_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // The error, or "" when the file was read into contents.
  static std::string Read(const std::string& path, std::string& contents) {
    std::string error;
    const bool read = ReadKeyScriptFile(path, contents, error);
    // Success and an empty error must go together, which lets the tests judge by the error alone.
    EXPECT_EQ(read, error.empty()) << error;
    if (!read) {
      // A refusal leaves no partial script behind, even when bytes were read before it.
      EXPECT_EQ(contents, "");
    }
    return error;
  }

  std::string folder_;
};

TEST_F(KeysFileTest, IsReadAsItStands) {
  const std::string path = File("demo.keys");
  const std::string script = "2\r\n°{steps 3}\n{esc}\n";
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // Read opens it.
  std::ofstream(path, std::ios::binary) << script;
  std::string contents;
  EXPECT_EQ(Read(path, contents), "");
  EXPECT_EQ(contents, script);
}

TEST_F(KeysFileTest, WhatCannotBeReadIsRefusedWithItsReason) {
  const struct {
    std::string Path;
    std::string Message;
  } cases[] = {
      {"/nonexistent/demo.keys", "cannot read the key script \"/nonexistent/demo.keys\": No such file"},
      {"/", "cannot read the key script \"/\": Is a directory"},
  };
  for (const auto& c : cases) {
    std::string contents;
    const std::string error = Read(c.Path, contents);
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
  }
}

TEST_F(KeysFileTest, AScriptOfMoreThanTheLimitIsRefused) {
  constexpr size_t kMiB = 1024 * 1024;
  ASSERT_EQ(kKeyScriptFileLimit, 16 * kMiB);
  // Sparse: the size is what counts here, not the bytes.
  for (size_t size : {kKeyScriptFileLimit, kKeyScriptFileLimit + 1, 100 * kMiB}) {
    const std::string path = File(std::to_string(size));
    // resize_file needs an existing file, so an empty one is made first.
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    std::string contents;
    const std::string error = Read(path, contents);
    if (size <= kKeyScriptFileLimit) {
      EXPECT_EQ(contents.size(), size);
    } else {
      EXPECT_EQ(error,
                "the key script " + Quoted(path) + " is larger than 16 MiB, the most a key script may be");
    }
  }
  // A device that never ends is read only as far as the limit.
  std::string contents;
  const std::string error = Read("/dev/zero", contents);
  EXPECT_NE(error.find("\"/dev/zero\" is larger than 16 MiB"), std::string::npos) << error;
}

TEST_F(KeysFileTest, AFifoIsReadUntilItsWriterCloses) {
  const std::string fifo = File("keys");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer comes a little later and sends the script in two pieces.
  std::thread writer([&fifo] {
    // This open blocks until Read opens the other end.
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The cut falls inside {steps 3}, so the reader must join the pieces and not take a pause for
    // the end.
    for (const char* piece : {"2\n{st", "eps 3}{esc}"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_EQ(write(fd, piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
    }
    // Closing the only writer is what gives the reader its end of file.
    close(fd);
  });
  std::string contents;
  const std::string error = Read(fifo, contents);
  writer.join();
  EXPECT_EQ(error, "");
  EXPECT_EQ(contents, "2\n{steps 3}{esc}");
}

TEST_F(KeysFileTest, AFifoWithoutAWriterIsRefusedAfterAShortWait) {
  const std::string fifo = File("keys");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string contents;
  EXPECT_EQ(Read(fifo, contents),
            "cannot read the key script " + Quoted(fifo) + ": nothing came for a second and it did not end");
}

}  // namespace
}  // namespace vorti
