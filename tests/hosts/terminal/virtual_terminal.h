// A small terminal for the tests: it reads what the terminal host writes and rebuilds the grid of characters
// and colours that a terminal would show. It knows only the sequences the host means to send; anything else
// (a stray control byte, an unknown sequence, bad UTF-8, a write outside the screen) is an error, listed in
// Errors().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorti::testing {

class VirtualTerminal {
 public:
  static constexpr uint32_t kDefaultColour = 0xFF000000;

  struct Cell {
    char32_t Character = U' ';
    uint32_t Foreground = kDefaultColour;  // 0xRRGGBB
    uint32_t Background = kDefaultColour;
    bool Inverse = false;
  };

  VirtualTerminal(int columns, int rows, bool auto_wrap = false);

  void Feed(std::string_view bytes);

  const Cell& At(int column, int row) const { return cells_[row * columns_ + column]; }
  // The colours a person sees in the cell, after any inverse video.
  uint32_t ShownForeground(int column, int row) const;
  uint32_t ShownBackground(int column, int row) const;
  // The row as UTF-8, trailing blanks removed.
  std::string RowText(int row) const;

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursor_visible_; }
  bool AlternateScreen() const { return alternate_; }
  bool AutoWrap() const { return auto_wrap_; }
  // Characters written, pictures (sixel or kitty) received, cursor moves, since the start.
  int Printed() const { return printed_; }
  int Pictures() const { return pictures_; }
  int CursorMoves() const { return cursor_moves_; }
  int AttributeRequests() const { return attribute_requests_; }  // ESC [ c
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  void Put(char32_t c);
  void Csi(std::string_view parameters, char final_byte);
  void Sgr(const std::vector<int>& parameters);
  void Error(std::string what);

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  int column_ = 0;
  int row_ = 0;
  Cell pen_;
  char32_t last_ = U' ';
  bool cursor_visible_ = true;
  bool alternate_ = false;
  bool auto_wrap_;
  int printed_ = 0;
  int pictures_ = 0;
  int cursor_moves_ = 0;
  int attribute_requests_ = 0;
  std::vector<std::string> errors_;
  std::string pending_;  // a sequence or a character cut off at the end of a Feed
};

}  // namespace vorti::testing
