// The emulated PC that the program runs on: an 80 x 25 colour text screen, a 640 x 480 16-colour framebuffer,
// a keyboard queue and the Ctrl-Break flag. The console and graphics services draw on it; a host shows it to
// a person and fills its keyboard.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vorti {

struct TextCell {
  uint8_t Character = ' ';   // code page 437
  uint8_t Attribute = 0x07;  // foreground 0-15 in the low nibble, background 0-7 in bits 4-6; no blinking
};

enum class DisplayMode { Text, Graphics };

// The keyboard's queue, first in first out. A few bytes at a time come and go, so a vector with the place of
// the first does it in a fraction of a deque's code, which the page pays for.
class KeyQueue {
 public:
  using const_iterator = std::vector<uint8_t>::const_iterator;

  KeyQueue() = default;
  KeyQueue(std::initializer_list<uint8_t> bytes) : bytes_(bytes) {}

  bool empty() const { return first_ == bytes_.size(); }
  size_t size() const { return bytes_.size() - first_; }
  uint8_t front() const { return bytes_[first_]; }
  const_iterator begin() const { return bytes_.begin() + static_cast<std::ptrdiff_t>(first_); }
  const_iterator end() const { return bytes_.end(); }

  void push_back(uint8_t byte) { bytes_.push_back(byte); }
  template <typename Iterator>
  void insert(const_iterator at, Iterator from, Iterator to) {
    bytes_.insert(at, from, to);
  }
  template <typename Iterator>
  void assign(Iterator from, Iterator to) {
    bytes_.assign(from, to);
    first_ = 0;
  }
  void clear() {
    bytes_.clear();
    first_ = 0;
  }
  // What was taken goes once the queue is empty, or once it is most of the vector.
  void pop_front() {
    if (++first_ == bytes_.size()) {
      clear();
    } else if (first_ >= 64 && first_ > bytes_.size() / 2) {
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(first_));
      first_ = 0;
    }
  }

  friend bool operator==(const KeyQueue& a, const KeyQueue& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t first_ = 0;
};

// A text that the graphics kernel drew on the framebuffer: the glyphs of the 8 x 8 font in Colour, each glyph
// pixel a Size x Size block, the first character's cell at (Left, Top) and the others to its right.
struct DrawnText {
  static constexpr int kMaxLength = 80;  // characters of the smallest size across the screen
  int16_t Left = 0;
  int16_t Top = 0;
  uint8_t Size = 1;
  uint8_t Colour = 0;
  uint8_t Length = 0;
  std::array<uint8_t, kMaxLength> Characters{};  // code page 437
  uint32_t Serial = 0;  // Machine::TextsDrawn once it was drawn: a text redrawn unchanged has a new one
};

struct Machine {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  std::array<TextCell, kColumns * kRows> Text{};  // row by row from the top left
  int CursorColumn = 0;                           // 0-based screen position of the text cursor
  int CursorRow = 0;
  bool ReadingLine = false;  // a line is being read: hosts show the cursor
  // The line being read (or the last one read): how many reads have begun, and the cell where its first
  // character goes, for a host that tells a question from its answer and sees a question asked again. While
  // the line is read its row moves up with the window's scrolling, -1 once its start has left the window;
  // once read, it stays the row where the line began.
  uint32_t LinesBegun = 0;
  int LineColumn = 0;
  int LineRow = 0;

  // Palette indices 0-15, row by row from the top left. Only the graphics kernel writes it (hosts read it):
  // the kernel keeps track of what it drew since it last pasted an image, and pastes the same image at the
  // same place again by rewriting only that. Aligned so that a row that starts at a multiple of 64 pixels
  // starts a cache line: the animation pastes its diagram there sixteen bytes at a time, and a store across
  // two lines costs twice. Left to its owner to clear (a Machine made with make_unique<Machine>() is all
  // zeros): the program's own machine is static, cleared already, and a process that never draws never
  // faults in its 300 KB.
  alignas(64) std::array<uint8_t, kWidth * kHeight> Frame;

  // Each key is one byte: its character, or 0 followed by a second byte with the code of a key that has none
  // (a host queues the two together).
  KeyQueue Keys;
  bool CtrlBreak = false;  // pressed and not yet noticed

  DisplayMode Mode = DisplayMode::Text;

  // The texts drawn on the framebuffer since the graphics started, oldest first, each cut to the characters
  // that lie wholly on the screen, for a host that shows the framebuffer in characters. A record tells where
  // a text was drawn, not that it is still there: what was drawn over it since shows in the framebuffer
  // alone. A text drawn at the very place of an earlier one (corner, size, length) replaces it; one that a
  // later bar or image covers wholly is dropped; when all are taken, the oldest goes. The program never reads
  // them.
  static constexpr int kMaxDrawnTexts = 32;
  std::array<DrawnText, kMaxDrawnTexts> DrawnTexts{};
  int DrawnTextCount = 0;
  uint32_t TextsDrawn = 0;  // every text ever drawn, counted

  TextCell& Cell(int column, int row) { return Text[row * kColumns + column]; }
  const TextCell& Cell(int column, int row) const { return Text[row * kColumns + column]; }
  uint8_t& Pixel(int x, int y) { return Frame[y * kWidth + x]; }
  uint8_t Pixel(int x, int y) const { return Frame[y * kWidth + x]; }

  // Whether a key is there for the program: a pending Ctrl-Break counts as one, as on the PC, where it put an
  // empty key into the keyboard buffer, so that a loop that only polls for a key ends and the read that
  // follows notices the break.
  bool KeyArrived() const { return !Keys.empty() || CtrlBreak; }
};

// The standard 16-colour palette as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The characters of the keys that type a control code.
namespace KeyCharacter {
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t Esc = 27;
// Ctrl with a letter, 'A' to 'Z' or 'a' to 'z': 1 to 26.
constexpr uint8_t Ctrl(char letter) {
  return static_cast<uint8_t>(letter & 0x1F);
}
}  // namespace KeyCharacter

// Second codes of the keys without a character, as the keyboard of the PC reported them.
namespace KeyCode {
inline constexpr uint8_t F1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t Home = 71;
inline constexpr uint8_t Up = 72;
inline constexpr uint8_t PageUp = 73;
inline constexpr uint8_t Left = 75;
inline constexpr uint8_t Right = 77;
inline constexpr uint8_t End = 79;
inline constexpr uint8_t Down = 80;
inline constexpr uint8_t PageDown = 81;
inline constexpr uint8_t Insert = 82;
inline constexpr uint8_t Delete = 83;
}  // namespace KeyCode

}  // namespace vorti
