#include "hosts/terminal/key_decoder.h"

#include "hosts/common/utf8.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace vorti {
namespace {

constexpr uint8_t kEsc = KeyCharacter::Esc;  // the key, and the first byte of the terminal's sequences

void Extended(DecodedKeys& out, uint8_t code) {
  out.Bytes.push_back(0);
  out.Bytes.push_back(code);
}

// The first number of a sequence's parameters ("3" of "3;5"), 0 when there is none.
int FirstParameter(std::string_view parameters) {
  int n = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 1000) break;
  }
  return n;
}

// The keys of ESC [ ... final and ESC O ... final. Modifiers (";5" of Ctrl) are ignored: the key is the
// same key to the program.
std::optional<uint8_t> SequenceKey(std::string_view parameters, char final_byte) {
  switch (final_byte) {
    case 'A':
      return KeyCode::Up;
    case 'B':
      return KeyCode::Down;
    case 'C':
      return KeyCode::Right;
    case 'D':
      return KeyCode::Left;
    case 'H':
      return KeyCode::Home;
    case 'F':
      return KeyCode::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<uint8_t>(KeyCode::F1 + (final_byte - 'P'));
    case '~':
      break;
    default:
      return std::nullopt;
  }
  const int n = FirstParameter(parameters);
  switch (n) {
    case 1:
    case 7:
      return KeyCode::Home;
    case 2:
      return KeyCode::Insert;
    case 3:
      return KeyCode::Delete;
    case 4:
    case 8:
      return KeyCode::End;
    case 5:
      return KeyCode::PageUp;
    case 6:
      return KeyCode::PageDown;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return static_cast<uint8_t>(KeyCode::F1 + (n - 11));      // F1-F5
  if (n >= 17 && n <= 21) return static_cast<uint8_t>(KeyCode::F1 + 5 + (n - 17));  // F6-F10
  return std::nullopt;
}

// ESC [ parameters final, or ESC O parameters final; is_parameter tells the bytes that may stand between.
// Returns the bytes used, 0 when the sequence is not complete yet.
template <typename IsParameter>
size_t DecodeSequence(std::string_view bytes, IsParameter is_parameter, DecodedKeys& out) {
  for (size_t i = 2; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (is_parameter(c)) continue;
    if (c >= 0x40 && c <= 0x7E) {
      if (auto key = SequenceKey(bytes.substr(2, i - 2), static_cast<char>(c))) Extended(out, *key);
      return i + 1;
    }
    // A byte that no sequence holds: what came before it was not a key. The byte itself is read anew.
    return i;
  }
  return 0;
}

size_t DecodeEscape(std::string_view bytes, DecodedKeys& out) {
  if (bytes.size() < 2) return 0;
  const auto next = static_cast<unsigned char>(bytes[1]);
  if (next == '[') {
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (bytes.size() >= 3 && bytes[2] == '[') {
      if (bytes.size() < 4) return 0;
      const char c = bytes[3];
      if (c >= 'A' && c <= 'E') {
        Extended(out, static_cast<uint8_t>(KeyCode::F1 + (c - 'A')));
        return 4;
      }
      return 3;
    }
    return DecodeSequence(
        bytes, [](unsigned char c) { return c >= 0x20 && c <= 0x3F; }, out);
  }
  if (next == 'O') {
    return DecodeSequence(
        bytes, [](unsigned char c) { return (c >= '0' && c <= '9') || c == ';'; }, out);
  }
  // Anything else starts no sequence: ESC was a key of its own, typed fast or sent over a slow line together
  // with the next key (which is also what Alt with a key sends; the program's keyboard has no Alt).
  out.Bytes.push_back(kEsc);
  return 1;
}

size_t DecodeCharacter(std::string_view bytes, DecodedKeys& out) {
  const Utf8Decoded decoded = DecodeUtf8(bytes);
  switch (decoded.Result) {
    case Utf8Result::CutOff:
      return 0;
    case Utf8Result::BadByte:
      return 1;  // dropped
    case Utf8Result::Character:
      if (const std::optional<uint8_t> byte = PrintableCp437(decoded.Code)) out.Bytes.push_back(*byte);
      break;
  }
  return decoded.Length;
}

// Returns the bytes used from the head of bytes, 0 when the head is cut off and needs more.
size_t DecodeOne(std::string_view bytes, DecodedKeys& out) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEsc) return DecodeEscape(bytes, out);
  if (b >= 0x80) return DecodeCharacter(bytes, out);
  switch (b) {
    case KeyCharacter::Ctrl('C'):
      out.CtrlBreak = true;
      break;  // raw mode: Ctrl-C is a byte, no signal
    case '\n':
    case '\r':
      out.Bytes.push_back(KeyCharacter::Enter);
      break;
    case '\b':
    case 0x7F:  // what most terminals send for Backspace
      out.Bytes.push_back(KeyCharacter::Backspace);
      break;
    case 0:
      break;  // Ctrl-Space: a 0 would start a two-byte key
    default:
      out.Bytes.push_back(b);
      break;  // printable, Tab, Ctrl-letters
  }
  return 1;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, DecodedKeys& out) {
  Expire(now, out);
  pending_.append(bytes);
  last_arrival_ = now;
  const std::string_view all = pending_;
  size_t used = 0;
  while (used < all.size()) {
    const size_t n = DecodeOne(all.substr(used), out);
    if (n == 0) break;
    used += n;
  }
  pending_.erase(0, used);
}

void KeyDecoder::Expire(Clock::time_point now, DecodedKeys& out) {
  if (pending_.empty() || now - last_arrival_ < kEscapeTimeout) return;
  if (pending_.size() == 1 && static_cast<uint8_t>(pending_[0]) == kEsc) out.Bytes.push_back(kEsc);
  pending_.clear();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return last_arrival_ + kEscapeTimeout;
}

}  // namespace vorti
