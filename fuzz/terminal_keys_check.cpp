// The terminal host's key decoder with any bytes from the terminal: the keys come out in the machine's
// keyboard queue form, the same however the bytes are cut into reads, and no key is lost: every printable
// byte but the rest of an escape sequence, every ESC that starts none, Ctrl-C as Ctrl-Break.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks.h"
#include "hosts/terminal/key_decoder.h"
#include "platform/machine.h"

namespace vorti::fuzz {
namespace {

using Clock = KeyDecoder::Clock;

constexpr uint8_t kEsc = KeyCharacter::Esc;
constexpr uint8_t kCtrlC = KeyCharacter::Ctrl('C');

bool IsPrintable(uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}

bool IsSecondCode(uint8_t code) {
  switch (code) {
    case KeyCode::Home:
    case KeyCode::Up:
    case KeyCode::PageUp:
    case KeyCode::Left:
    case KeyCode::Right:
    case KeyCode::End:
    case KeyCode::Down:
    case KeyCode::PageDown:
    case KeyCode::Insert:
    case KeyCode::Delete:
      return true;
    default:
      return code >= KeyCode::F1 && code < KeyCode::F1 + 10;
  }
}

// Each read at the time given; at the end the decoder is given its timeout to settle what waits.
struct Read {
  std::string_view Bytes;
  Clock::duration After;  // since the read before
};

DecodedKeys Decode(std::string_view input, const std::vector<Read>& reads) {
  KeyDecoder decoder;
  DecodedKeys out;
  auto now = Clock::time_point{} + std::chrono::hours(1);
  for (const Read& read : reads) {
    now += read.After;
    decoder.Feed(read.Bytes, now, out);
  }
  decoder.Expire(now + KeyDecoder::kEscapeTimeout, out);
  if (decoder.Deadline()) Fail(input, "bytes still wait after the timeout");
  return out;
}

std::string Describe(const DecodedKeys& keys) {
  const std::string_view bytes(reinterpret_cast<const char*>(keys.Bytes.data()), keys.Bytes.size());
  return "\"" + Escaped(bytes) + "\"" + (keys.CtrlBreak ? " and Ctrl-Break" : "");
}

void ExpectSame(std::string_view input, const DecodedKeys& whole, const DecodedKeys& cut, const char* how) {
  if (whole.Bytes != cut.Bytes || whole.CtrlBreak != cut.CtrlBreak)
    Fail(input, std::string(how) + " gives " + Describe(cut) + ", in one read " + Describe(whole));
}

// How many bytes of a printable run, right after an ESC, are the rest of an escape sequence: ESC [ with its
// parameters and final byte (the Linux console's ESC [ [ and a letter), ESC O with its digits and final byte.
size_t TakenBySequence(std::string_view run) {
  if (run[0] == '[') {
    if (run.size() >= 2 && run[1] == '[') return run.size() >= 3 && run[2] >= 'A' && run[2] <= 'E' ? 3 : 2;
    size_t i = 1;
    while (i < run.size() && run[i] >= 0x20 && run[i] <= 0x3F) ++i;
    return std::min(i + 1, run.size());
  }
  if (run[0] == 'O') {
    size_t i = 1;
    while (i < run.size() && ((run[i] >= '0' && run[i] <= '9') || run[i] == ';')) ++i;
    return i < run.size() && run[i] >= 0x40 ? i + 1 : i;
  }
  return 0;
}

}  // namespace

void CheckTerminalKeys(std::span<const uint8_t> bytes) {
  const std::string_view input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const DecodedKeys whole = Decode(input, {{input, {}}});

  // Cut at one place the input picks, the second part a little less than the timeout later; and one byte at
  // a time.
  const size_t cut = bytes.size() < 2 ? 0 : (bytes[0] * 256u + bytes[1]) % (bytes.size() + 1);
  ExpectSame(input, whole,
             Decode(input, {{input.substr(0, cut), {}},
                            {input.substr(cut), KeyDecoder::kEscapeTimeout - std::chrono::milliseconds(1)}}),
             ("cut after byte " + std::to_string(cut)).c_str());
  std::vector<Read> singles;
  for (size_t i = 0; i < input.size(); ++i) singles.push_back({input.substr(i, 1), {}});
  ExpectSame(input, whole, Decode(input, singles), "one byte at a time");

  // The keys as the machine's queue holds them: a character, or 0 and the second code of a key without one.
  std::string printable;
  size_t escapes = 0;
  for (size_t i = 0; i < whole.Bytes.size(); ++i) {
    const uint8_t b = whole.Bytes[i];
    if (b == 0) {
      if (i + 1 == whole.Bytes.size() || !IsSecondCode(whole.Bytes[i + 1]))
        Fail(input, "a 0 without a key's second code after it in " + Describe(whole));
      ++i;
    } else if (b == kCtrlC || b == '\n' || b == 127) {
      Fail(input, "a byte that no key gives to the machine in " + Describe(whole));
    } else if (b == kEsc) {
      ++escapes;
    } else if (IsPrintable(b)) {
      printable += static_cast<char>(b);
    }
  }

  // Every ESC that no "[" or "O" follows is the ESC key; every printable byte comes through, but the rest of
  // a sequence.
  std::string expected;
  size_t expected_escapes = 0;
  for (size_t i = 0; i < input.size();) {
    const auto b = static_cast<uint8_t>(input[i]);
    if (b == kEsc && (i + 1 == input.size() || (input[i + 1] != '[' && input[i + 1] != 'O')))
      ++expected_escapes;
    if (!IsPrintable(b)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < input.size() && IsPrintable(static_cast<uint8_t>(input[end]))) ++end;
    const std::string_view run = input.substr(i, end - i);
    const size_t taken = i > 0 && static_cast<uint8_t>(input[i - 1]) == kEsc ? TakenBySequence(run) : 0;
    expected += run.substr(taken);
    i = end;
  }
  if (printable != expected)
    Fail(input, "the printable keys are \"" + Escaped(printable) + "\", not \"" + Escaped(expected) + "\"");
  if (escapes != expected_escapes)
    Fail(input, std::to_string(escapes) + " ESC keys, not " + std::to_string(expected_escapes));
  if (whole.CtrlBreak != (input.find(static_cast<char>(kCtrlC)) != std::string_view::npos))
    Fail(input, "Ctrl-Break and the Ctrl-C in the input differ");
}

}  // namespace vorti::fuzz
