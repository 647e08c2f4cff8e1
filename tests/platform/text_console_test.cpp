/*
 * Drives the text console through its public calls and compares the machine's cells, colours and
 * cursor with what a screen should show. Each test attaches a TestHost, which supplies scripted
 * keys and counts polls and waits, so no real keyboard or clock is needed. Writing and line
 * editing are tables of cases run by one test body each; windows, colours, row deletion and key
 * reading have their own tests. The death tests run Ctrl-Break in a child process, whose hand-back
 * callback prints the screen for the parent to match.
 */
#include "platform/text_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_host.h"

namespace vorti {
namespace {

// googletest builds a new fixture for each test, so the host member attaches anew and every test
// starts on a fresh machine.
class ConsoleTest : public testing::Test {
 protected:
  // Every cell '.', so that a write outside the window shows.
  void FillScreen() {
    for (TextCell& cell : TheMachine().Text) cell = TextCell{'.', 0x07};
  }
  // The machine counts columns and rows from 0, the console calls from 1; these two convert, so
  // that expectations use the same numbers as MoveCursor.
  static int CursorColumn() { return TheMachine().CursorColumn + 1; }
  static int CursorRow() { return TheMachine().CursorRow + 1; }

  TestHost host;
};

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string Repeat(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}

// The window's rows as they should read, with the screen outside the window left as '.'.
struct WriteCase {
  const char* name;
  // Screen coordinates from 1, both corners included: 11, 5, 20, 7 is a window ten columns wide
  // and three rows high.
  int x1, y1, x2, y2;
  std::string text;
  std::vector<std::string> rows;  // the window's rows from its top, as wide as the window
  int cursor_column, cursor_row;  // on the screen
};

// googletest finds this overload by argument type and shows the case by its name in a failure.
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

class WriteTextTest : public ConsoleTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTextTest, WrapsAndScrollsInsideTheWindow) {
  const WriteCase& c = GetParam();
  FillScreen();
  SetConsoleWindow(c.x1, c.y1, c.x2, c.y2);
  // Blanks the window and puts the cursor in its top left corner, so cells that the text doesn't
  // reach read as spaces, while a '.' inside the window means a cell was missed.
  ClearWindow();
  WriteText(c.text);
  for (int row = 1; row <= Machine::kRows; ++row) {
    std::string expected = Repeat('.', Machine::kColumns);
    // For the window 11, 5, 20, 7, screen row 6 takes rows[1] at string index 10. The replaced
    // length is that of the row's own text, so a case must give one full-width string for each
    // window row: a short one would leave dots in the expectation, and a missing one would be read
    // out of range.
    if (row >= c.y1 && row <= c.y2) expected.replace(c.x1 - 1, c.rows[row - c.y1].size(), c.rows[row - c.y1]);
    EXPECT_EQ(TextRow(row), expected) << "row " << row;
  }
  EXPECT_EQ(CursorColumn(), c.cursor_column);
  EXPECT_EQ(CursorRow(), c.cursor_row);
}

const std::string k10 = "0123456789";
// The cursor wraps as soon as the last column is filled, not at the next character. 79 characters
// leave it on column 80, while the 80th moves it on and scrolls a one-row window blank. For the
// same reason a full line followed by a line end leaves an empty row. In BelowTheBottomScrolls, 32
// characters need four rows of ten in a window of three, so the first ten scroll away and the
// cursor stops two cells in, at column 13.
INSTANTIATE_TEST_SUITE_P(
    Console, WriteTextTest,
    testing::Values(
        WriteCase{"HeaderOf79StaysInItsOneRow", 1, 1, 80, 1, Repeat('h', 79), {Repeat('h', 79) + " "}, 80, 1},
        WriteCase{
            "EightiethCharacterScrollsAOneRowWindow", 1, 1, 80, 1, Repeat('h', 80), {Repeat(' ', 80)}, 1, 1},
        WriteCase{"FullLineWrapsAtOnce",
                  1,
                  2,
                  80,
                  4,
                  Repeat('d', 80),
                  {Repeat('d', 80), Repeat(' ', 80), Repeat(' ', 80)},
                  1,
                  3},
        WriteCase{"FullLineThenLineEndLeavesABlankRow",
                  1,
                  2,
                  80,
                  4,
                  Repeat('d', 80) + "\r\nx",
                  {Repeat('d', 80), Repeat(' ', 80), "x" + Repeat(' ', 79)},
                  2,
                  4},
        WriteCase{
            "NarrowWindowWraps", 11, 5, 20, 7, k10 + "abcde", {k10, "abcde     ", Repeat(' ', 10)}, 16, 6},
        WriteCase{"BelowTheBottomScrolls",
                  11,
                  5,
                  20,
                  7,
                  k10 + "abcdefghij" + k10 + "XY",
                  {"abcdefghij", k10, "XY        "},
                  13,
                  7},
        WriteCase{"LineEndsOfEveryKind",
                  11,
                  5,
                  20,
                  8,
                  "a\r\nb\rc\nd",
                  {"a         ", "b         ", "c         ", "d         "},
                  12,
                  8},
        WriteCase{"LineEndOnTheBottomRowScrolls",
                  11,
                  5,
                  20,
                  6,
                  "a\r\nb\r\n",
                  {"b         ", Repeat(' ', 10)},
                  11,
                  6}),
    [](const testing::TestParamInfo<WriteCase>& param) { return param.param.name; });

TEST_F(ConsoleTest, StartsOnTheWholeScreenInTheColoursUnderTheCursor) {
  // 80 characters fill row 1 and the 81st wraps, which shows that the starting window is as wide
  // as the screen.
  WriteText(Repeat('x', 81));
  EXPECT_EQ(TextRow(2), "x" + Repeat(' ', 79));
  EXPECT_EQ(CellAttribute(1, 1), 0x07);

  ClearWindow();
  TheMachine().Cell(0, 0).Attribute = 0x9E;  // blinking yellow on blue: the blinking is dropped
  // The cursor is at the top left after the clear, so the reset takes its colours from the cell
  // just changed. Without the top bit, 0x9E becomes 0x1E: background 1, foreground 14.
  ResetConsole();
  WriteText("y");
  EXPECT_EQ(CellAttribute(1, 1), 0x1E);
}

TEST_F(ConsoleTest, ColoursApplyToWritesClearsAndScrolls) {
  SetConsoleWindow(1, 2, 80, 3);
  SetBackgroundColour(1);
  SetTextColour(15);
  ClearWindow();
  // The colour rows hold one hexadecimal digit for each cell, so 'F' is colour 15. Rows 2 and 3
  // are the window; row 1 must keep its starting colours.
  EXPECT_EQ(BackgroundRow(2), Repeat('1', 80));
  EXPECT_EQ(ForegroundRow(3), Repeat('F', 80));
  EXPECT_EQ(BackgroundRow(1), Repeat('0', 80));
  EXPECT_EQ(ForegroundRow(1), Repeat('7', 80));
  SetTextColour(14);
  WriteText("a");
  EXPECT_EQ(ForegroundRow(2), "E" + Repeat('F', 79));
  SetBackgroundColour(4);
  // The first line end moves from row 2 to row 3, the second scrolls. The old row 3 moves up with
  // its background 1, and the new bottom row takes the current colours, 4 and 14.
  WriteText("\r\n\r\n");
  EXPECT_EQ(BackgroundRow(2), Repeat('1', 80));
  EXPECT_EQ(BackgroundRow(3), Repeat('4', 80)) << "the row that scrolling uncovers";
  EXPECT_EQ(ForegroundRow(3), Repeat('E', 80));
}

TEST_F(ConsoleTest, RefusedWindowsLeaveTheWindowAndTheCursor) {
  struct Rect {
    int x1, y1, x2, y2;
  };
  // Each rectangle leaves the 80 by 25 screen on some side or has its right or bottom edge before
  // its left or top one.
  const Rect refused[] = {{0, 1, 80, 25},  {1, 0, 80, 25}, {1, 1, 81, 25},  {1, 1, 80, 26},
                          {20, 5, 19, 10}, {10, 5, 20, 4}, {-5, -5, 10, 10}};
  for (const Rect& r : refused) {
    // Set again in each round, so that one rectangle wrongly accepted can't affect the check of
    // the next.
    SetConsoleWindow(11, 5, 20, 7);
    // Column 3, row 2 of this window is screen column 13, row 6. A refused call must leave the
    // cursor there and not send it to a corner.
    MoveCursor(3, 2);
    SetConsoleWindow(r.x1, r.y1, r.x2, r.y2);
    EXPECT_EQ(CursorColumn(), 13) << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    EXPECT_EQ(CursorRow(), 6);
    MoveCursor(10, 3);  // the old window's corner, outside the refused one in most cases
    EXPECT_EQ(CursorColumn(), 20);
    EXPECT_EQ(CursorRow(), 7);
  }
}

TEST_F(ConsoleTest, MoveCursorIsRelativeToTheWindowAndIgnoredOutsideIt) {
  SetConsoleWindow(11, 5, 20, 7);
  MoveCursor(10, 3);
  EXPECT_EQ(CursorColumn(), 20);
  EXPECT_EQ(CursorRow(), 7);
  // The window has 10 columns and 3 rows, so 0, 11 and 4 are the nearest values outside it.
  const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {11, 1}, {1, 4}, {-1, 2}};
  for (auto [x, y] : outside) {
    // Gives each round a known place, screen column 12, row 6, from which a move that wasn't
    // ignored would show.
    MoveCursor(2, 2);
    MoveCursor(x, y);
    EXPECT_EQ(CursorColumn(), 12) << x << "," << y;
    EXPECT_EQ(CursorRow(), 6) << x << "," << y;
  }
}

TEST_F(ConsoleTest, ClearWindowBlanksOnlyTheWindow) {
  FillScreen();
  SetConsoleWindow(3, 2, 5, 3);
  // Takes the cursor off the top left corner, so that its return there by ClearWindow can be seen.
  MoveCursor(2, 2);
  ClearWindow();
  EXPECT_EQ(TextRow(1), Repeat('.', 80));
  EXPECT_EQ(TextRow(2), "..   " + Repeat('.', 75));
  EXPECT_EQ(TextRow(3), "..   " + Repeat('.', 75));
  EXPECT_EQ(TextRow(4), Repeat('.', 80));
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
}

// The dialog's window: screen rows 2 to 25.
class DeleteRowTest : public ConsoleTest {
 protected:
  // Labels each of the 24 window rows with its own number, so a moved row can be recognised.
  // Window row n is screen row n + 1. The cursor is placed before each label instead of writing
  // line ends, since one after row 24 would scroll the first label away.
  void SetUp() override {
    SetConsoleWindow(1, 2, 80, 25);
    SetBackgroundColour(1);
    SetTextColour(7);
    ClearWindow();
    for (int row = 1; row <= 24; ++row) {
      MoveCursor(1, row);
      WriteText("row" + std::to_string(row));
    }
    SetBackgroundColour(2);  // the colour of the uncovered bottom row
  }
  static std::string Label(int window_row) {
    const std::string label = "row" + std::to_string(window_row);
    return label + Repeat(' ', 80 - static_cast<int>(label.size()));
  }
};

TEST_F(DeleteRowTest, RowsBelowMoveUpAndTheBottomIsBlank) {
  MoveCursor(2, 9);
  DeleteRow();
  for (int row = 1; row <= 8; ++row) EXPECT_EQ(TextRow(row + 1), Label(row));
  // The cursor was on window row 9, so "row9" is gone and window rows 9 to 23 now show "row10" to
  // "row24".
  for (int row = 9; row <= 23; ++row) EXPECT_EQ(TextRow(row + 1), Label(row + 1));
  EXPECT_EQ(TextRow(25), Repeat(' ', 80));
  EXPECT_EQ(BackgroundRow(25), Repeat('2', 80));
  // Colours move with their characters: the last label keeps background 1 one row higher, and only
  // the uncovered row has the new background.
  EXPECT_EQ(BackgroundRow(24), Repeat('1', 80));
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 10);
}

// With no row below to move up, the deleted row is just blanked in the current colours and the
// cursor stays where it was.
TEST_F(DeleteRowTest, OnTheLastRowOnlyBlanksIt) {
  MoveCursor(5, 24);
  DeleteRow();
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(TextRow(row + 1), Label(row));
  EXPECT_EQ(TextRow(25), Repeat(' ', 80));
  EXPECT_EQ(BackgroundRow(25), Repeat('2', 80));
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, DeleteRowStaysInsideANarrowWindow) {
  FillScreen();
  SetConsoleWindow(3, 1, 4, 3);
  WriteText("abcdef");  // scrolls once: "cd", "ef", blank
  MoveCursor(1, 1);
  // Removes "cd": "ef" moves up to the top row and two blank rows remain, with the dots on both
  // sides untouched.
  DeleteRow();
  EXPECT_EQ(TextRow(1), "..ef" + Repeat('.', 76));
  EXPECT_EQ(TextRow(2), ".." + Repeat(' ', 2) + Repeat('.', 76));
  EXPECT_EQ(TextRow(3), ".." + Repeat(' ', 2) + Repeat('.', 76));
  EXPECT_EQ(TextRow(4), Repeat('.', 80));
}

TEST_F(ConsoleTest, WholeNumbersInDecimal) {
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negated its
  // argument would overflow on it.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-30, "-30"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (auto [number, text] : cases) {
    ClearWindow();
    WriteText(number);
    // The longest number has 11 characters; comparing 12 also checks that a blank follows it.
    EXPECT_EQ(TextRow(1).substr(0, 12), (text + Repeat(' ', 12)).substr(0, 12));
  }
}

// ReadLine's editing: the keys, the line it returns, and what the row shows after it (a deleted character
// leaves a blank).
struct EditCase {
  const char* name;
  std::string previous;  // the line entered before, the template of Ctrl-D and Ctrl-F
  std::string keys;      // before Enter
  std::string line;
  std::string shown;  // row 2 from column 1, the rest blank
};

void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadLineTest : public ConsoleTest, public testing::WithParamInterface<EditCase> {};

TEST_P(ReadLineTest, EditsTheLine) {
  const EditCase& c = GetParam();
  // Both lines are queued before the first read, so neither read has to wait. The first read, on
  // row 1, makes the previous line the template; the second, on row 2, is the one under test. An
  // empty previous line is just Enter.
  host.Type(c.previous + "\r" + c.keys + "\r");
  EXPECT_EQ(ReadLine().view(), c.previous);
  EXPECT_EQ(ReadLine().view(), c.line);
  EXPECT_EQ(TextRow(2), c.shown + Repeat(' ', 80 - static_cast<int>(c.shown.size())));
  EXPECT_EQ(CursorColumn(), 1) << "Enter echoes a line end";
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(host.Waits(), 0);
}

// The template position follows the length of the line so far. After "XY", Ctrl-D copies the third
// character of "hello", an 'l'; after "hello" is cut back to "hel", Ctrl-F adds "lo" again. Some
// literals are split because a hexadecimal escape takes in every hexadecimal digit that follows
// it: "\x1f" and "b" joined would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Console, ReadLineTest,
    testing::Values(EditCase{"Plain", "", "12.5", "12.5", "12.5"},
                    EditCase{"CodePage437", "", "\x85\x8a\xf8", "\x85\x8a\xf8", "\x85\x8a\xf8"},
                    EditCase{"Backspace", "", "abx\bc", "abc", "abc"},
                    EditCase{"CtrlS", "", "abx\x13\x13yc", "ayc", "ayc"},
                    EditCase{"BackspaceOnNothing", "",
                             "\b\x13"
                             "ab",
                             "ab", "ab"},
                    EditCase{"Escape", "", "abc\x1bxy", "xy", "xy"},
                    EditCase{"CtrlA", "", "abc\x01xy", "xy", "xy"},
                    EditCase{"CtrlDCopiesTheNextCharacterOfTheLastLine", "hello", "\x04\x04", "he", "he"},
                    EditCase{"CtrlDAfterTyping", "hello", "XY\x04", "XYl", "XYl"},
                    EditCase{"CtrlDPastItsEnd", "hi", "\x04\x04\x04\x04", "hi", "hi"},
                    EditCase{"CtrlFCopiesTheRest", "hello", "j\x06", "jello", "jello"},
                    EditCase{"CtrlFAfterDeleting", "hello", "\x06\b\b\x06", "hello", "hello"},
                    EditCase{"CtrlFWithNoLastLine", "",
                             "\x06\x04"
                             "a",
                             "a", "a"},
                    EditCase{"CtrlZAndOtherControlKeysDoNothing", "x",
                             "a\x1a\x02\x03\x07\t\n\x0b\x7f\x1f"
                             "b",
                             "ab", "ab"},
                    EditCase{"KeysWithoutACharacterDoNothing", "x",
                             "a" + NoCharacterKey(KeyCode::Up) + NoCharacterKey(KeyCode::Left) +
                                 NoCharacterKey(KeyCode::F1) + "b",
                             "ab", "ab"}),
    [](const testing::TestParamInfo<EditCase>& param) { return param.param.name; });

TEST_F(ConsoleTest, ReadLineTakesAtMost126Characters) {
  host.Type(Repeat('x', 130) + "\r");
  EXPECT_EQ(ReadLine().view(), Repeat('x', 126));
  EXPECT_EQ(TextRow(1), Repeat('x', 80));
  // 126 characters are one full row of 80 and 46 more; the last four keys are neither kept nor
  // echoed.
  EXPECT_EQ(TextRow(2), Repeat('x', 46) + Repeat(' ', 34));

  host.Type("ab\x06\r");  // the template fills up to the limit, no further
  EXPECT_EQ(ReadLine().view(), "ab" + Repeat('x', 124));
  // The template is now "ab" and 124 times 'x'. After 125 characters, the first Ctrl-D copies its
  // 126th, an 'x', and the other two find the line full.
  host.Type(Repeat('y', 125) + "\x04\x04\x04\r");
  EXPECT_EQ(ReadLine().view(), Repeat('y', 125) + "x");
}

TEST_F(ConsoleTest, DeletingGoesBackAcrossTheWrap) {
  // The 81st character is on row 2. Two backspaces remove it and the one in column 80; 'z' fills
  // column 80 and wraps the cursor again, and the last backspace has to come back over the same
  // edge. 79 characters are left.
  host.Type(Repeat('x', 81) + "\b\bz\b\r");
  EXPECT_EQ(ReadLine().view(), Repeat('x', 79));
  EXPECT_EQ(TextRow(1), Repeat('x', 79) + " ");
  EXPECT_EQ(TextRow(2), Repeat(' ', 80));
}

TEST_F(ConsoleTest, EchoScrollsAOneRowWindow) {
  SetConsoleWindow(1, 25, 80, 25);
  host.Type("ab\r");
  EXPECT_EQ(ReadLine().view(), "ab");
  EXPECT_EQ(TextRow(25), Repeat(' ', 80)) << "Enter's line end scrolled the row away";
}

TEST_F(ConsoleTest, KeysTypedEarlierAreReadFirst) {
  host.Type("ab");
  // "ab" runs out before Enter, so the first read waits once. This arrival brings the rest of that
  // line and the whole of the next, so the second read needs no wait.
  host.TypeAfterPolls(3, "c\rnext\r");
  EXPECT_EQ(ReadLine().view(), "abc");
  EXPECT_EQ(host.Waits(), 1) << "waits only once the queue is empty";
  EXPECT_EQ(ReadLine().view(), "next");
  EXPECT_EQ(host.Waits(), 1);
}

TEST_F(ConsoleTest, KeyWithoutACharacterBeforeAReadLine) {
  host.Type(NoCharacterKey(KeyCode::Up) + "ok\r");  // the Up code is 'H'
  EXPECT_EQ(NextKey(), 0);
  EXPECT_TRUE(KeyWaiting()) << "the second code is still waiting";
  // The 'H' left over from the Up key is dropped, neither returned nor echoed; otherwise the line
  // would be "Hok".
  EXPECT_EQ(ReadLine().view(), "ok");
  EXPECT_EQ(TextRow(1).substr(0, 3), "ok ");
}

TEST_F(ConsoleTest, NextKeyReturnsTheSecondCodeAfterTheZero) {
  host.Type(NoCharacterKey(KeyCode::F1) + "\x1b");
  EXPECT_EQ(NextKey(), 0);
  EXPECT_EQ(NextKey(), KeyCode::F1);
  EXPECT_EQ(NextKey(), 27);
}

TEST_F(ConsoleTest, KeyWaitingPollsAndTakesNothing) {
  EXPECT_FALSE(KeyWaiting());
  // The count starts at this call: the next two polls find nothing and the third finds the key.
  // With the one before it and the one after, that makes five, so KeyWaiting polls even when a key
  // is already queued.
  host.TypeAfterPolls(2, "k");
  EXPECT_FALSE(KeyWaiting());
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(host.Polls(), 5);
  EXPECT_EQ(NextKey(), 'k');
  EXPECT_EQ(host.Waits(), 0);
  EXPECT_FALSE(KeyWaiting());

  host.CtrlBreakAfterPolls(1);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting()) << "a pending Ctrl-Break ends the animation like a key";
}

TEST_F(ConsoleTest, NextKeyWaitsForTheHost) {
  // The key is due after ten polls, but the first wait brings it at once, so one wait is enough.
  host.TypeAfterPolls(10, "q");
  EXPECT_EQ(NextKey(), 'q');
  EXPECT_EQ(host.Waits(), 1);
}

// A host that notes whether a line was being read while the program waited.
class WatchingHost : public TestHost {
 public:
  // Notes the flag before passing the call on, since the base class delivers the keys during the
  // wait.
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override {
    reading.push_back(machine.ReadingLine);
    TestHost::WaitForKey(machine, deadline);
  }
  std::vector<bool> reading;
};

TEST(ConsoleReadingLineTest, IsSetOnlyWhileALineIsRead) {
  WatchingHost host;
  // Each arrival serves one wait: two inside ReadLine, for 'x' and Enter, and one inside NextKey.
  // That gives true, true, false.
  host.TypeAfterPolls(1, "x").TypeAfterPolls(2, "\r").TypeAfterPolls(3, "y");
  EXPECT_EQ(ReadLine().view(), "x");
  EXPECT_FALSE(TheMachine().ReadingLine);
  EXPECT_EQ(NextKey(), 'y');
  EXPECT_EQ(host.reading, (std::vector<bool>{true, true, false}));
}

// Where each line's first character went, and how many reads began: a question asked again on its row is
// a new read at the same cell; an answer that scrolls the window takes its start up with it.
TEST_F(ConsoleTest, TheLineBeingReadStartsWhereTheCursorWas) {
  struct Read {
    int column, row;  // 1-based, where the line starts
    std::string keys;
    int start_column, start_row;  // the start as the machine tells it after the read
  };
  // From column 70, 11 characters fill row 25 and cause one scroll, so the start moves from row 25
  // to 24. From column 41, 40 characters fill the row and 80 more the next, so there are two
  // scrolls and the start is row 23. The line end that Enter echoes doesn't move the start.
  const Read reads[] = {
      {28, 10, "12\r", 28, 10},
      {28, 10, "2\r", 28, 10},
      {70, 25, Repeat('x', 20) + "\r", 70, 24},   // wraps into a row below the window's last: scrolls
      {41, 25, Repeat('y', 126) + "\r", 41, 23},  // scrolls twice
  };
  uint32_t begun = TheMachine().LinesBegun;
  for (const Read& r : reads) {
    MoveCursor(r.column, r.row);
    host.Type(r.keys);
    ReadLine();
    EXPECT_EQ(TheMachine().LinesBegun, ++begun);
    EXPECT_EQ(TheMachine().LineColumn + 1, r.start_column) << r.keys;
    EXPECT_EQ(TheMachine().LineRow + 1, r.start_row) << r.keys;
  }
  WriteText("\r\n");
  EXPECT_EQ(TheMachine().LineRow + 1, 23) << "once read, the line keeps the row where it began";

  SetConsoleWindow(1, 25, 80, 25);
  // The 80th character scrolls the only row of the window, taking the start of the line out of it.
  host.Type(Repeat('z', 90) + "\r");
  ReadLine();
  EXPECT_EQ(TheMachine().LineRow, -1) << "scrolled out of the window, not to the row above it";
}

// Ctrl-Break ends the process at each of the three operations, after "^C" and a line end on the screen; the
// child shows its first row and its cursor when it hands the screen back.
void ShowScreenOnHandBack(TestHost& host) {
  // Runs in the child as it exits. For a blank row find_last_not_of returns npos, and npos + 1 is
  // 0, so the whole row is erased and the brackets print empty.
  host.OnHandBack([] {
    std::string row = TextRow(1);
    row.erase(row.find_last_not_of(' ') + 1);
    std::fprintf(stderr, "[%s] cursor %d,%d\n", row.c_str(), TheMachine().CursorColumn + 1,
                 TheMachine().CursorRow + 1);
  });
}

TEST(ConsoleDeathTest, CtrlBreakAtWriteText) {
  TestHost host;
  ShowScreenOnHandBack(host);
  WriteText("ab");
  // Ctrl-Break is already pending when WriteText is called, so "cd" never reaches the screen: "^C"
  // directly follows "ab", and its line end puts the cursor on row 2.
  host.CtrlBreak();
  EXPECT_EXIT(WriteText("cd"), testing::ExitedWithCode(255), "^\\[ab\\^C\\] cursor 1,2\n$");
}

TEST(ConsoleDeathTest, CtrlBreakAtNextKey) {
  TestHost host;
  ShowScreenOnHandBack(host);
  // A key is queued as well, yet the pending Ctrl-Break comes first and NextKey doesn't return the
  // 'k'.
  host.Type("k").CtrlBreak();
  EXPECT_EXIT(NextKey(), testing::ExitedWithCode(255), "^\\[\\^C\\] cursor 1,2\n$");
}

TEST(ConsoleDeathTest, CtrlBreakEndsTheAnimationAtItsKeyRead) {
  TestHost host;
  ShowScreenOnHandBack(host);
  // Three polls find nothing and the fourth ends the loop. KeyWaiting only reports the Ctrl-Break;
  // the process ends in the NextKey after it.
  host.CtrlBreakAfterPolls(3);
  EXPECT_EXIT(
      {
        for (int step = 0; step < 100 && !KeyWaiting(); ++step) {
        }
        NextKey();
      },
      testing::ExitedWithCode(255), "^\\[\\^C\\] cursor 1,2\n$");
}

TEST(ConsoleDeathTest, CtrlBreakAtReadLine) {
  TestHost host;
  ShowScreenOnHandBack(host);
  host.CtrlBreak();
  EXPECT_EXIT(ReadLine(), testing::ExitedWithCode(255), "^\\[\\^C\\] cursor 1,2\n$");
}

TEST(ConsoleDeathTest, CtrlBreakWhileReadLineWaits) {
  TestHost host;
  ShowScreenOnHandBack(host);
  // "ab" is read and echoed before the queue is empty, so it is on the screen when the Ctrl-Break
  // arrives during the read.
  host.Type("ab").CtrlBreakAfterPolls(5);
  EXPECT_EXIT(ReadLine(), testing::ExitedWithCode(255), "^\\[ab\\^C\\] cursor 1,2\n$");
}

}  // namespace
}  // namespace vorti
