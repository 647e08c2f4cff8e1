/*
 * Feeds bytes to a KeyDecoder as a terminal would send them and checks the key codes, the
 * Ctrl-Break flag and the deadline that come out. A table of KeyCase rows drives one parameterized
 * test: a row's reads go in with made-up times, Expire settles what still waits, and the collected
 * result is compared once. A separate test looks at the moments around the ESC timeout, which the
 * table, checked only at the end, cannot see. Times are passed in as arguments, so no test sleeps.
 */
#include "hosts/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"

namespace vorti {
namespace {

using namespace std::chrono_literals;

struct Read {
  std::chrono::milliseconds After;  // since the read before
  // A literal converts up to its first zero byte, so input with a NUL needs an explicit length, as
  // CtrlSpaceDropped gives.
  std::string Bytes;
};

struct KeyCase {
  const char* Name;
  std::vector<Read> Reads;
  std::vector<uint8_t> Keys;
  // Ctrl-C sets this flag and yields no key code, so its row expects an empty Keys.
  bool CtrlBreak = false;
};

// Puts a zero before each code, the two-byte form of keys without a character: Ext({72, 80}) gives
// {0, 72, 0, 80}.
std::vector<uint8_t> Ext(std::initializer_list<uint8_t> codes) {
  std::vector<uint8_t> keys;
  for (uint8_t c : codes) {
    keys.push_back(0);
    keys.push_back(c);
  }
  return keys;
}

// GoogleTest prints a failing parameter through this; without it, it would dump the object's raw
// bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.Name;
}

class KeyDecoderTest : public ::testing::TestWithParam<KeyCase> {};

// Each case's reads arrive with their gaps; at the end the decoder is given time to settle what waits.
TEST_P(KeyDecoderTest, Decodes) {
  const KeyCase& c = GetParam();
  KeyDecoder decoder;
  DecodedKeys out;
  auto now = KeyDecoder::Clock::time_point{} + 1h;
  for (const Read& read : c.Reads) {
    now += read.After;
    // Nothing calls Expire between reads, so Feed itself must settle an overdue ESC: with a gap of
    // 30 ms, "[A" comes out as two plain keys after 27. Results add up in the one out.
    decoder.Feed(read.Bytes, now, out);
  }
  decoder.Expire(now + KeyDecoder::kEscapeTimeout, out);
  EXPECT_EQ(out.Bytes, c.Keys);
  EXPECT_EQ(out.CtrlBreak, c.CtrlBreak);
  EXPECT_FALSE(decoder.Deadline()) << "nothing may wait after the timeout";
}

// The rows rely on kEscapeTimeout lying between their gaps: 1 and 2 ms must still join a sequence,
// 30 ms must not. Name becomes part of the test's name, so it must be unique and hold only letters
// and digits. In a literal, a hex digit right after \x1b would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoderTest,
    ::testing::Values(
        KeyCase{"Printable", {{0ms, "aZ~ 7"}}, {'a', 'Z', '~', ' ', '7'}},
        KeyCase{"EnterAsCrOrLf", {{0ms, "\r\n"}}, {13, 13}},
        KeyCase{"BackspaceAsDelOrBs", {{0ms, "\x7f\b"}}, {8, 8}},
        KeyCase{"TabAndCtrlLetters", {{0ms, "\t\x01\x1a"}}, {9, 1, 26}},
        KeyCase{"CtrlCIsBreak", {{0ms, "\x03"}}, {}, true},
        KeyCase{"CtrlSpaceDropped", {{0ms, std::string("\0a", 2)}}, {'a'}},
        KeyCase{"EscAloneAfterTimeout", {{0ms, "\x1b"}}, {27}},
        KeyCase{"EscThenKeyAfterTimeout", {{0ms, "\x1b"}, {30ms, "a"}}, {27, 'a'}},
        KeyCase{"EscEsc", {{0ms, "\x1b\x1b"}}, {27, 27}},
        KeyCase{"EscThenEnter", {{0ms, "\x1b\r"}}, {27, 13}},
        KeyCase{"CsiArrows", {{0ms, "\x1b[A\x1b[B\x1b[C\x1b[D"}}, Ext({72, 80, 77, 75})},
        KeyCase{"Ss3Arrows", {{0ms, "\x1bOA\x1bOB\x1bOC\x1bOD"}}, Ext({72, 80, 77, 75})},
        KeyCase{"HomeEndEveryForm",
                {{0ms, "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
                Ext({71, 79, 71, 79, 71, 79, 71, 79})},
        KeyCase{"InsDelPages", {{0ms, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}}, Ext({82, 83, 73, 81})},
        KeyCase{"F1ToF4", {{0ms, "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[14~"}}, Ext({59, 60, 61, 62, 59, 62})},
        KeyCase{"F5ToF10",
                {{0ms, "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}},
                Ext({63, 64, 65, 66, 67, 68})},
        KeyCase{"LinuxConsoleF1ToF5", {{0ms, "\x1b[[A\x1b[[E"}}, Ext({59, 63})},
        KeyCase{"ModifiersIgnored", {{0ms, "\x1b[1;5A\x1b[3;2~\x1b[1;2P"}}, Ext({72, 83, 59})},
        KeyCase{"UnknownSequencesDroppedWhole",
                {{0ms, "\x1b[24~a\x1b[200~b\x1b[<0;12;5Mc\x1bOxd\x1b[Ze"}},
                {'a', 'b', 'c', 'd', 'e'}},
        // No Alt with a key on the program's keyboard: an ESC typed fast, or sent over a slow line together
        // with what follows it, is the ESC key.
        KeyCase{"EscThenPrintableInOneRead", {{0ms, "\x1bxq"}}, {27, 'x', 'q'}},
        KeyCase{"EscThenEveryKindOfPrintable",
                {{0ms, "\x1b \x1b~\x1b;\x1bo\x1b\\"}},
                {27, ' ', 27, '~', 27, ';', 27, 'o', 27, '\\'}},
        KeyCase{"EscThenPrintableWithinTheTimeout", {{0ms, "\x1b"}, {5ms, "x"}}, {27, 'x'}},
        KeyCase{"EscEscThenSequence", {{0ms, "\x1b\x1b[A\x1b\x1bOP"}}, {27, 0, 72, 27, 0, 59}},
        KeyCase{"EscThenUtf8", {{0ms, "\x1b°"}}, {27, 248}},
        KeyCase{"SequenceSplitOverTwoReads", {{0ms, "\x1b"}, {1ms, "[A"}}, Ext({72})},
        KeyCase{"ParametersSplitOverTwoReads", {{0ms, "\x1b[1"}, {2ms, "5~"}}, Ext({63})},
        KeyCase{"EscSplitBeyondTimeoutIsTwoKeys", {{0ms, "\x1b"}, {30ms, "[A"}}, {27, '[', 'A'}},
        KeyCase{"CutOffSequenceDropped", {{0ms, "\x1b[1"}, {30ms, "x"}}, {'x'}},
        KeyCase{"Utf8ToCodePage437", {{0ms, "°àèÇ"}}, {248, 133, 138, 128}},
        KeyCase{"Utf8SplitOverTwoReads", {{0ms, "\xc2"}, {1ms, "\xb0"}}, {248}},
        KeyCase{"Utf8WithoutCodePage437Dropped", {{0ms, "€a😀b"}}, {'a', 'b'}},
        // "♪" is 13 in code page 437: typed, it would be Enter.
        KeyCase{"SymbolsOfTheControlRangeDropped", {{0ms, "♪☺x"}}, {'x'}},
        KeyCase{"BrokenUtf8Dropped", {{0ms, "\xff\xc3(\xe0\x80\x80\xed\xa0\x80z"}}, {'(', 'z'}}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.Name); });

TEST(KeyDecoder, EscWaitsForItsTimeoutOnly) {
  KeyDecoder decoder;
  DecodedKeys out;
  const auto t = KeyDecoder::Clock::time_point{} + 1h;
  decoder.Feed("\x1b", t, out);
  // An assertion that ends the test, since the next line dereferences the deadline.
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_EQ(*decoder.Deadline(), t + KeyDecoder::kEscapeTimeout);
  // One millisecond early yields nothing; the exact deadline below already counts as expired.
  decoder.Expire(t + KeyDecoder::kEscapeTimeout - 1ms, out);
  EXPECT_TRUE(out.Bytes.empty()) << "ESC is not the key before its time";
  decoder.Expire(t + KeyDecoder::kEscapeTimeout, out);
  EXPECT_EQ(out.Bytes, std::vector<uint8_t>{27});

  // Here out still holds the 27 from above, so only the deadline is checked.
  decoder.Feed("\x1b[A", t + 1s, out);
  EXPECT_FALSE(decoder.Deadline()) << "a complete sequence leaves nothing waiting";
}

}  // namespace
}  // namespace vorti
