#include "hosts/web/screen_text.h"

#include <algorithm>
#include <span>

#include "platform/cp437.h"

namespace vorti {
namespace {

// 0 and 255 show as blanks too.
bool Blank(uint8_t c) {
  return c == ' ' || c == 0 || c == 0xFF;
}

// The shades and the solid blocks: what a text draws to paint an area, not to be read.
bool Block(uint8_t c) {
  return (c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF);
}

std::string Utf8(std::span<const uint8_t> characters) {
  std::string out;
  for (const uint8_t c : characters) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

std::span<const uint8_t> Trimmed(std::span<const uint8_t> characters, bool leading) {
  while (!characters.empty() && Blank(characters.back()))
    characters = characters.first(characters.size() - 1);
  while (leading && !characters.empty() && Blank(characters.front())) characters = characters.subspan(1);
  return characters;
}

void ReadTextScreen(const Machine& machine, ScreenText& out) {
  std::vector<uint8_t> cells(machine.Text.size());
  std::transform(machine.Text.begin(), machine.Text.end(), cells.begin(),
                 [](const TextCell& cell) { return cell.Character; });
  const std::span<const uint8_t> screen(cells);
  for (int row = 0; row < Machine::kRows; ++row)
    out.Rows.push_back(Utf8(Trimmed(screen.subspan(row * Machine::kColumns, Machine::kColumns), false)));
  if (!machine.ReadingLine) return;
  out.Reading = true;
  out.Line = machine.LinesBegun;
  out.LineRow = machine.LineRow;
  if (machine.LineRow < 0 || machine.LineRow >= Machine::kRows) return;
  const std::span<const uint8_t> row = screen.subspan(machine.LineRow * Machine::kColumns, Machine::kColumns);
  out.Question = Utf8(Trimmed(row.first(machine.LineColumn), true));
  // The line runs on from its start in reading order, as the console wraps it.
  const int start = machine.LineRow * Machine::kColumns + machine.LineColumn;
  const int cursor = machine.CursorRow * Machine::kColumns + machine.CursorColumn;
  if (cursor > start) out.Answer = Utf8(screen.subspan(start, cursor - start));
}

void ReadGraphicsScreen(const Machine& machine, uint32_t since, ScreenText& out) {
  // In reading order, texts at one place in the order drawn: each goes in after those not below and right of
  // it (a few dozen at most, where a sort would cost the page more code).
  const auto before = [](const DrawnText* a, const DrawnText* b) {
    return a->Top != b->Top ? a->Top < b->Top : a->Left < b->Left;
  };
  std::vector<const DrawnText*> texts;
  for (int i = 0; i < machine.DrawnTextCount; ++i) {
    const DrawnText& t = machine.DrawnTexts[i];
    const std::span<const uint8_t> characters(t.Characters.data(), t.Length);
    if (std::all_of(characters.begin(), characters.end(), [](uint8_t c) { return Blank(c) || Block(c); }))
      continue;
    texts.insert(std::upper_bound(texts.begin(), texts.end(), &t, before), &t);
  }
  for (const DrawnText* t : texts) {
    std::string words = Utf8(Trimmed(std::span<const uint8_t>(t->Characters.data(), t->Length), true));
    if (t->Serial > since) out.Redrawn.push_back(words);
    out.Rows.push_back(std::move(words));
  }
}

}  // namespace

ScreenText ReadScreen(const Machine& machine, uint32_t since) {
  ScreenText out;
  out.Mode = machine.Mode;
  if (machine.Mode == DisplayMode::Text)
    ReadTextScreen(machine, out);
  else
    ReadGraphicsScreen(machine, since, out);
  return out;
}

}  // namespace vorti
