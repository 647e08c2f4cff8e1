/*
 * Checks that a terminal's reply to the device attributes request is told apart from typed keys
 * that share its input. The table of cases feeds chunks of bytes straight to the reader, then
 * compares the outcome and the bytes left over for the key decoder. The pipe tests run the whole
 * exchange with real waits, the input coming from a thread or from a write made beforehand. The
 * last test hands a late reply to the key decoder alone.
 */
#include "hosts/terminal/device_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace vorti {
namespace {

using namespace std::chrono_literals;

struct ReplyCase {
  const char* Name;
  std::vector<std::string> Reads;  // as they come, one read each
  bool Answered;
  bool Sixels;
  std::string Others;  // for the key decoder
};

std::ostream& operator<<(std::ostream& out, const ReplyCase& c) {
  return out << c.Name;
}

class DeviceAttributesReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DeviceAttributesReplyTest, ReplyAndKeysApart) {
  const ReplyCase& c = GetParam();
  DeviceAttributesReader reader;
  for (const std::string& bytes : c.Reads) reader.Feed(bytes);
  // Tells the reader that no more bytes will come. The bytes of a reply still incomplete by then
  // must be among the others, as in CutOffAtTheEnd, so that nothing typed is lost.
  reader.Finish();
  EXPECT_EQ(reader.Answered(), c.Answered);
  EXPECT_EQ(reader.Answered() && AnnouncesSixels(reader.Parameters()), c.Sixels);
  EXPECT_EQ(reader.Others(), c.Others);
}

// Sixels are announced by a parameter that is exactly 4, at any place in the list, so 40 and 14 do
// not count. In EscapeThenReply the first escape is a key and the second begins the reply. A
// sequence broken by a new escape goes to the others and the reply after it still counts. 200
// digits are too many for a reply, and all of them come back as others.
INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceAttributesReplyTest,
    ::testing::Values(ReplyCase{"Xterm", {"\x1b[?64;1;2;4;6;9;15;18;21;22c"}, true, true, ""},
                      ReplyCase{"SixelsFirst", {"\x1b[?4;62c"}, true, true, ""},
                      ReplyCase{"Tmux", {"\x1b[?1;2c"}, true, false, ""},
                      ReplyCase{"LinuxConsole", {"\x1b[?6c"}, true, false, ""},
                      ReplyCase{"FortyIsNotFour", {"\x1b[?40;14c"}, true, false, ""},
                      ReplyCase{"NoParameters", {"\x1b[?c"}, true, false, ""},
                      ReplyCase{"CutAcrossReads", {"\x1b", "[?6", "2;", "4", "c"}, true, true, ""},
                      ReplyCase{
                          "KeysAroundIt", {"ab\x1b[A", "\x1b[?62;4c", "x\x1b"}, true, true, "ab\x1b[Ax\x1b"},
                      ReplyCase{"EscapeThenReply", {"\x1b\x1b[?62;4c"}, true, true, "\x1b"},
                      ReplyCase{"OnlyTheFirstReply", {"\x1b[?1;2c\x1b[?4c"}, true, false, "\x1b[?4c"},
                      ReplyCase{"SecondaryAttributes", {"\x1b[>0;95;0c"}, false, false, "\x1b[>0;95;0c"},
                      ReplyCase{"Garbage", {"\x1b[?1;x4c"}, false, false, "\x1b[?1;x4c"},
                      ReplyCase{"BrokenByAnotherReply", {"\x1b[?6\x1b[?62;4c"}, true, true, "\x1b[?6"},
                      ReplyCase{"CutOffAtTheEnd", {"k\x1b[?62;4"}, false, false, "k\x1b[?62;4"},
                      ReplyCase{"NoAnswer", {}, false, false, ""},
                      ReplyCase{"EndlessParameters",
                                {"\x1b[?" + std::string(200, '4') + "c"},
                                false,
                                false,
                                "\x1b[?" + std::string(200, '4') + "c"}),
    [](const ::testing::TestParamInfo<ReplyCase>& p) { return std::string(p.param.Name); });

// A terminal on two pipes: what the host writes, and what the terminal answers or the person types.
class PipeTerminal {
 public:
  PipeTerminal() {
    EXPECT_EQ(pipe(to_host_), 0);
    EXPECT_EQ(pipe(from_host_), 0);
    // Only the end that the host reads is made non-blocking; a read there with nothing pending
    // returns at once.
    fcntl(to_host_[0], F_SETFL, O_NONBLOCK);
  }
  ~PipeTerminal() {
    for (int fd : {to_host_[0], to_host_[1], from_host_[0], from_host_[1]}) close(fd);
  }
  int HostInput() const { return to_host_[0]; }
  int HostOutput() const { return from_host_[1]; }
  void Send(std::string_view bytes) const {
    EXPECT_EQ(write(to_host_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Call this only after the host has written: the read blocks on an empty pipe, and as this
  // object holds the write end open itself, no end of file would release it.
  std::string Asked() const {
    char buffer[16];
    const ssize_t n = read(from_host_[0], buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
  }

 private:
  int to_host_[2] = {-1, -1};
  int from_host_[2] = {-1, -1};
};

TEST(AskDeviceAttributes, AnswerEndsTheWait) {
  PipeTerminal terminal;
  std::thread answer([&] {
    std::this_thread::sleep_for(20ms);
    terminal.Send("q\x1b[?62;4c");
  });
  const auto start = std::chrono::steady_clock::now();
  const DeviceAttributesReader reply = AskDeviceAttributes(terminal.HostInput(), terminal.HostOutput(), 2s);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The thread uses terminal by reference, so it must be finished before the pipes are closed at
  // the end of the test.
  answer.join();
  EXPECT_EQ(terminal.Asked(), "\x1b[c");
  EXPECT_TRUE(reply.Answered());
  EXPECT_TRUE(AnnouncesSixels(reply.Parameters()));
  EXPECT_EQ(reply.Others(), "q");
  EXPECT_LT(waited, 1s) << "no wait for the timeout once answered";
}

// A terminal that never answers: the wait ends at the timeout, and a key typed meanwhile is kept.
TEST(AskDeviceAttributes, SilenceEndsAtTheTimeout) {
  PipeTerminal terminal;
  terminal.Send("2");
  const auto start = std::chrono::steady_clock::now();
  const DeviceAttributesReader reply =
      AskDeviceAttributes(terminal.HostInput(), terminal.HostOutput(), 100ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(reply.Answered());
  EXPECT_EQ(reply.Others(), "2");
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 2s);
}

// A reply begun at the timeout is waited for a little longer, so that its rest does not arrive as keys.
TEST(AskDeviceAttributes, ReplyCutAtTheTimeoutAwaited) {
  PipeTerminal terminal;
  terminal.Send("\x1b[?62;");
  std::thread rest([&] {
    std::this_thread::sleep_for(400ms);
    terminal.Send("4c");
  });
  // The wait ends at 300 ms with half a reply read, and the rest comes at about 400 ms, so the
  // extra time must cover some 100 ms.
  const DeviceAttributesReader reply =
      AskDeviceAttributes(terminal.HostInput(), terminal.HostOutput(), 300ms);
  rest.join();
  EXPECT_TRUE(reply.Answered());
  EXPECT_EQ(reply.Others(), "");
}

// A reply that comes after the wait goes to the key decoder, which takes it for no key.
TEST(AskDeviceAttributes, ALateReplyTypesNothing) {
  KeyDecoder decoder;
  DecodedKeys keys;
  const auto now = KeyDecoder::Clock::now();
  decoder.Feed("\x1b[?64;1;2;4c", now, keys);
  // A second later by the times passed in, without sleeping, anything the decoder still held back
  // as a possible key has to come out.
  decoder.Expire(now + 1s, keys);
  EXPECT_TRUE(keys.Bytes.empty());
}

}  // namespace
}  // namespace vorti
