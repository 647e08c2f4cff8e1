// ReadLine with any keys, against a model of its editing: the line it returns, the keys it takes, the echo,
// and nothing written outside the window.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fuzz/checks.h"
#include "platform/host.h"
#include "platform/text_console.h"

namespace vorti::fuzz {
namespace {

constexpr uint8_t kEnter = KeyCharacter::Enter;
constexpr size_t kLineLimit = 126;
constexpr int kSetupBytes = 7;

// Shows nothing; a wait for a key gets an Enter, which only the second code of a key without a character can
// have taken from the end of the keys. More than one wait for a line is a hang.
class FuzzHost : public Host {
 public:
  void Poll(Machine& /*machine*/) override {}
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> /*deadline*/) override {
    if (++waits_ > 1) Fail(*input_, "ReadLine waits for keys past the Enter that ends the line");
    machine.Keys.push_back(kEnter);
  }
  bool CanShowGraphics() const override { return false; }
  void HandBack() noexcept override {}

  void StartLine(const std::string_view* input) {
    input_ = input;
    waits_ = 0;
  }
  int Waits() const { return waits_; }

 private:
  const std::string_view* input_ = nullptr;
  int waits_ = 0;
};

// The line editing as the console's documentation describes it, key by key.
struct LineModel {
  std::string Template;  // the line last entered

  struct Result {
    std::string Line;
    size_t Longest = 0;  // the most characters on the screen at once
    size_t Taken = 0;    // keys taken from the queue, the Enter included
  };

  // Keys from keys[from]; past their end comes the host's Enter.
  Result Read(const std::vector<uint8_t>& keys, size_t from) {
    Result r;
    size_t i = from;
    auto next = [&]() -> uint8_t { return i < keys.size() ? keys[i++] : kEnter; };
    auto append = [&](char c) {
      r.Line += c;
      r.Longest = std::max(r.Longest, r.Line.size());
    };
    for (uint8_t key = next(); key != kEnter; key = next()) {
      if (key == 0) {
        next();
      } else if (key == KeyCharacter::Backspace || key == KeyCharacter::Ctrl('S')) {
        if (!r.Line.empty()) r.Line.pop_back();
      } else if (key == KeyCharacter::Esc || key == KeyCharacter::Ctrl('A')) {
        r.Line.clear();
      } else if (key == KeyCharacter::Ctrl('D')) {
        if (r.Line.size() < Template.size()) append(Template[r.Line.size()]);
      } else if (key == KeyCharacter::Ctrl('F')) {
        while (r.Line.size() < Template.size()) append(Template[r.Line.size()]);
      } else if (key >= 32 && key != 127 && r.Line.size() < kLineLimit) {
        append(static_cast<char>(key));
      }
    }
    r.Taken = i - from;
    Template = r.Line;
    return r;
  }
};

struct Window {
  int Left = 0, Top = 0, Right = Machine::kColumns - 1, Bottom = Machine::kRows - 1;  // 0-based, inclusive
  bool Holds(int column, int row) const {
    return column >= Left && column <= Right && row >= Top && row <= Bottom;
  }
};

}  // namespace

void CheckReadLine(std::span<const uint8_t> bytes) {
  const std::string_view input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  static FuzzHost host;
  AttachHost(host);  // a fresh machine and console for every input
  Machine& m = TheMachine();

  std::array<uint8_t, kSetupBytes> setup{};
  for (size_t i = 0; i < setup.size() && i < bytes.size(); ++i) setup[i] = bytes[i];
  const int x1 = 1 + setup[0] % 80, y1 = 1 + setup[1] % 25;
  const int x2 = x1 + setup[2] % (81 - x1), y2 = y1 + setup[3] % (26 - y1);
  Window window{x1 - 1, y1 - 1, x2 - 1, y2 - 1};
  SetConsoleWindow(x1, y1, x2, y2);
  MoveCursor(1 + setup[4] % (x2 - x1 + 1), 1 + setup[5] % (y2 - y1 + 1));
  SetTextColour(setup[6] & 0x0F);
  SetBackgroundColour(setup[6] >> 4 & 0x07);
  const uint8_t attribute = static_cast<uint8_t>((setup[6] & 0x70) | (setup[6] & 0x0F));

  std::vector<uint8_t> keys(bytes.begin() + std::min<size_t>(kSetupBytes, bytes.size()), bytes.end());
  keys.push_back(kEnter);
  m.Keys.assign(keys.begin(), keys.end());

  LineModel model;
  const int width = window.Right - window.Left + 1;
  for (size_t taken = 0; taken < keys.size();) {
    const auto before = m.Text;
    const int column = m.CursorColumn, row = m.CursorRow;
    const LineModel::Result want = model.Read(keys, taken);
    taken += want.Taken;

    host.StartLine(&input);
    const ShortString line = ReadLine();

    if (line.view() != want.Line)
      Fail(input, "ReadLine returned \"" + Escaped(line.view()) + "\", not \"" + Escaped(want.Line) + "\"");
    for (char c : line.view())
      if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) == 127)
        Fail(input, "a control key in the line");
    if (m.ReadingLine) Fail(input, "ReadLine left the line-reading cursor on");
    if (m.Keys.size() != (taken < keys.size() ? keys.size() - taken : 0))
      Fail(input, "ReadLine took other keys than the line's");
    if (!window.Holds(m.CursorColumn, m.CursorRow)) Fail(input, "the cursor left the window");
    for (int r = 0; r < Machine::kRows; ++r)
      for (int c = 0; c < Machine::kColumns; ++c) {
        const TextCell& was = before[r * Machine::kColumns + c];
        const TextCell& is = m.Cell(c, r);
        if (!window.Holds(c, r) && (was.Character != is.Character || was.Attribute != is.Attribute))
          Fail(input, "ReadLine wrote outside the window");
      }

    // Where the echo cannot have scrolled the window, it shows the line from where the cursor stood, and
    // blanks where characters were taken back; the Enter puts the cursor at the start of the next row.
    const int offset = column - window.Left;
    if (row + (offset + static_cast<int>(want.Longest)) / width < window.Bottom) {
      for (size_t k = 0; k < want.Longest; ++k) {
        const int at = offset + static_cast<int>(k);
        const TextCell& cell = m.Cell(window.Left + at % width, row + at / width);
        const uint8_t shown = k < want.Line.size() ? static_cast<uint8_t>(want.Line[k]) : ' ';
        if (cell.Character != shown || cell.Attribute != attribute)
          Fail(input, "the echo differs from the line at character " + std::to_string(k + 1));
      }
      const int end = offset + static_cast<int>(want.Line.size());
      if (m.CursorColumn != window.Left || m.CursorRow != row + end / width + 1)
        Fail(input, "the cursor is not at the start of the row after the line");
    }
  }
}

}  // namespace vorti::fuzz
