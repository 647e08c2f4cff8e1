#include "scenario/coil_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/real.h"
#include "core/state.h"
#include "tests/scenario/dialog_run.h"

namespace vorti::scenario {
namespace {

struct Accepted {
  std::string list;
  std::vector<std::vector<std::string>> texts;  // per coil: orientation, field, frequency, phase
  std::vector<std::vector<double>> values;
};

const std::string k126 = std::string(125, '0') + "1";

const std::vector<Accepted> kAccepted = {
    {"0,10,50,0;120,10,50,-120;240,10,50,-240",
     {{"0", "10", "50", "0"}, {"120", "10", "50", "-120"}, {"240", "10", "50", "-240"}},
     {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}}},
    // Every answer as typed, blanks before it included; the values as the syntax reads them.
    {" 90,+10, 5e1,-0;0,1.5E2,.5,.",
     {{" 90", "+10", " 5e1", "-0"}, {"0", "1.5E2", ".5", "."}},
     {{90, 10, 50, 0}, {0, 150, 0.5, 0}}},
    // A hexadecimal exponent, a phase below the smallest number, which converts to 0.
    {"0,1e-3,1e$A,-720;360,1e15,50.,1e-50",
     {{"0", "1e-3", "1e$A", "-720"}, {"360", "1e15", "50.", "1e-50"}},
     {{0, 1e-3, 1e10, -720}, {360, 1e15, 50, 0}}},
    // Only coil 1 meets the sentinel; coil 3 may repeat coil 1.
    {"10001.2,1,1,0;10001.1,1,1,0;10001.2,1,1,0",
     {{"10001.2", "1", "1", "0"}, {"10001.1", "1", "1", "0"}, {"10001.2", "1", "1", "0"}},
     {{10001.2, 1, 1, 0}, {10001.1, 1, 1, 0}, {10001.2, 1, 1, 0}}},
    // As long as the dialog's line takes.
    {"0," + k126 + ",50,0;90,1,50,0",
     {{"0", k126, "50", "0"}, {"90", "1", "50", "0"}},
     {{0, 1, 50, 0}, {90, 1, 50, 0}}},
};

struct Refused {
  std::string list;
  std::string error;
  Refusal why;
  int coil;      // from 1, 0 for the list
  int value;     // 0 orientation ... 3 phase, -1 for none
  size_t count;  // the count or position that why names
};

const std::vector<Refused> kRefused = {
    {"", "no coils: the list is empty", Refusal::EmptyList, 0, -1, 0},
    {"0,10,50,0", "1 coil: the dialog takes 2 or 3", Refusal::CoilCount, 0, -1, 1},
    {"0,1,1,0;1,1,1,0;2,1,1,0;3,1,1,0", "4 coils: the dialog takes 2 or 3", Refusal::CoilCount, 0, -1, 4},
    {"0,1,1,0;", "coil 2 is empty", Refusal::EmptyCoil, 2, -1, 0},
    {"0,10,50;90,10,50,0",
     "coil 1: 3 values, expected 4 (orientation,field,frequency,phase); the phase is missing",
     Refusal::ValueCount, 1, -1, 3},
    // One coil short of its values is refused for them, before the list's count of coils.
    {"0,10,50", "coil 1: 3 values, expected 4 (orientation,field,frequency,phase); the phase is missing",
     Refusal::ValueCount, 1, -1, 3},
    {"0,10",
     "coil 1: 2 values, expected 4 (orientation,field,frequency,phase); the frequency and phase are missing",
     Refusal::ValueCount, 1, -1, 2},
    {"0,10,50,0,5",
     "coil 1: 5 values, expected 4 (orientation,field,frequency,phase); a number takes a point, not a comma",
     Refusal::ValueCount, 1, -1, 5},
    {"0,10,50,0;90,10,50",
     "coil 2: 3 values, expected 4 (orientation,field,frequency,phase); the phase is missing",
     Refusal::ValueCount, 2, -1, 3},
    {"0,1,1,0;90,2,5,50,0",
     "coil 2: 5 values, expected 4 (orientation,field,frequency,phase); a number takes a point, not a comma",
     Refusal::ValueCount, 2, -1, 5},
    {"10001.1,10,50,0;90,10,50,0",
     "coil 1, orientation \"10001.1\": the dialog refuses 10001.1 for coil 1, the value it compares coil 1 "
     "with",
     Refusal::Sentinel, 1, 0, 0},
    // Equal as converted values.
    {"90.0,10,50,0;9e1,10,50,0",
     "coil 2, orientation \"9e1\": the same as coil 1's orientation \"90.0\"; neighbouring coils need "
     "different "
     "orientations",
     Refusal::SameOrientation, 2, 0, 0},
    {"0,10,50,0;90,10,50,0;+90,10,50,0",
     "coil 3, orientation \"+90\": the same as coil 2's orientation \"90\"; neighbouring coils need "
     "different "
     "orientations",
     Refusal::SameOrientation, 3, 0, 0},
    {"0,0,50,0;90,10,50,0", "coil 1, field \"0\": must be greater than 0", Refusal::NotPositive, 1, 1, 0},
    {"0,10,-5,0;90,10,50,0", "coil 1, frequency \"-5\": must be greater than 0", Refusal::NotPositive, 1, 2,
     0},
    {"0,10,50,0;90,.,50,0", "coil 2, field \".\": must be greater than 0", Refusal::NotPositive, 2, 1, 0},
    {"0,10,50,0;90,10,1e-39,0",
     "coil 2, frequency \"1e-39\": must be greater than 0 (it is below the smallest number, about 2.9e-39, "
     "and "
     "converts to 0)",
     Refusal::BelowSmallest, 2, 2, 0},
    {"0,2e38,50,0;90,10,50,0",
     "coil 1, field \"2e38\": out of the range of the program's numbers (magnitudes up to about 1.7e38, "
     "exponents "
     "-63 to 63)",
     Refusal::OutOfRange, 1, 1, 0},
    {"0,10,50,1e64;90,10,50,0",
     "coil 1, phase \"1e64\": out of the range of the program's numbers (magnitudes up to about 1.7e38, "
     "exponents "
     "-63 to 63)",
     Refusal::OutOfRange, 1, 3, 0},
    {"0,10,50Hz,0;90,10,50,0",
     "coil 1, frequency \"50Hz\": not a number: character 3 ('H') is not allowed there",
     Refusal::BadCharacter, 1, 2, 3},
    {"0,10 ,50,0;90,10,50,0", "coil 1, field \"10 \": not a number: character 3 (' ') is not allowed there",
     Refusal::BadCharacter, 1, 1, 3},
    {"0,10,50,0;90,10,50,1e", "coil 2, phase \"1e\": not a number: it ends too early", Refusal::EndsEarly, 2,
     3, 0},
    {"0,10,50,0;-,10,50,0", "coil 2, orientation \"-\": not a number: it ends too early", Refusal::EndsEarly,
     2, 0, 0},
    {"0,10,,0;90,10,50,0", "coil 1, frequency \"\": no number (the answer is empty)", Refusal::NoNumber, 1, 2,
     0},
    {"0,10,50,  ;90,10,50,0", "coil 1, phase \"  \": no number (the answer is empty)", Refusal::NoNumber, 1,
     3, 0},
    {"0,10,50,0;90,10\r,50,0",
     "coil 2, field \"10\\x0D\": not a number: character 3 ('\\x0D') is not allowed there",
     Refusal::BadCharacter, 2, 1, 3},
    {"0,10,50,0" + std::string(";90,10,50,0") + std::string(100, '0') + "00000000000000000000000000005",
     "coil 2, phase \"" + std::string(40, '0') + "...\": 130 characters, the dialog's line takes at most 126",
     Refusal::TooLong, 2, 3, 130},
};

TEST(CoilListTest, AcceptedListsKeepEachAnswerAsTyped) {
  for (const Accepted& c : kAccepted) {
    SCOPED_TRACE(c.list);
    const CoilList parsed = ParseCoilList(c.list);
    ASSERT_TRUE(parsed.Ok()) << parsed.Error;
    ASSERT_EQ(parsed.Coils.size(), c.texts.size());
    for (size_t k = 0; k < c.texts.size(); ++k) {
      const CoilAnswers& a = parsed.Coils[k];
      const Answer* answers[4] = {&a.Orientation, &a.FieldMax, &a.Frequency, &a.Phase};
      for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(answers[v]->Text, c.texts[k][v]) << "coil " << k + 1 << " value " << v + 1;
        EXPECT_EQ(answers[v]->Value, c.values[k][v]) << "coil " << k + 1 << " value " << v + 1;
      }
    }
  }
}

TEST(CoilListTest, RefusalsNameTheCoilAndTheValueAndSayWhy) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.list);
    const CoilList parsed = ParseCoilList(c.list);
    EXPECT_EQ(parsed.Error, c.error);
    EXPECT_FALSE(parsed.Ok());
    EXPECT_TRUE(parsed.Coils.empty());
    EXPECT_EQ(parsed.Why, c.why);
    EXPECT_EQ(parsed.Coil, c.coil);
    EXPECT_EQ(parsed.Value, c.value);
    EXPECT_EQ(parsed.Count, c.count);
  }
}

// A form's fields, one answer each: the verdict of the list made of them, and what a list cannot hold, a
// comma or a semicolon inside an answer, refused at its answer.
TEST(CoilListTest, AnswersOneByOneAreCheckedAsTheList) {
  for (const Accepted& c : kAccepted) {
    SCOPED_TRACE(c.list);
    std::vector<std::string_view> answers;
    for (const std::vector<std::string>& coil : c.texts)
      answers.insert(answers.end(), coil.begin(), coil.end());
    const CoilList checked = CheckCoilAnswers(answers);
    ASSERT_TRUE(checked.Ok()) << checked.Error;
    EXPECT_EQ(CoilListOf(checked.Coils), c.list);
    EXPECT_EQ(DialogKeys(checked.Coils), DialogKeys(ParseCoilList(c.list).Coils));
  }
  struct Case {
    std::vector<std::string_view> answers;
    std::string error;
    Refusal why;
    int coil, value;
  };
  const Case kCases[] = {
      {{"0", "2,5", "50", "0", "90", "10", "50", "0"},
       "coil 1, field \"2,5\": not a number: character 2 (',') is not allowed there",
       Refusal::BadCharacter,
       1,
       1},
      {{"0", "10", "50", "0", "90", "10", "50", "0;1"},
       "coil 2, phase \"0;1\": not a number: character 2 (';') is not allowed there",
       Refusal::BadCharacter,
       2,
       3},
      {{"0", "10", "50", "0", "90", "10", "50", "0", "90", "5", "50", "0"},
       "coil 3, orientation \"90\": the same as coil 2's orientation \"90\"; neighbouring coils need "
       "different "
       "orientations",
       Refusal::SameOrientation,
       3,
       0},
      {{"0", "10", "50", "0"},
       "4 answers: the dialog takes 4 for each of 2 or 3 coils",
       Refusal::CoilCount,
       0,
       -1},
  };
  for (const Case& c : kCases) {
    const CoilList checked = CheckCoilAnswers(c.answers);
    EXPECT_EQ(checked.Error, c.error);
    EXPECT_EQ(checked.Why, c.why) << c.error;
    EXPECT_EQ(checked.Coil, c.coil) << c.error;
    EXPECT_EQ(checked.Value, c.value) << c.error;
  }
}

TEST(CoilListTest, KeysAreTheCountThenEachAnswerWithEnter) {
  const CoilList parsed = ParseCoilList(" 90,+10, 5e1,-0;0,1.5E2,.5,.");
  ASSERT_TRUE(parsed.Ok());
  EXPECT_EQ(DialogKeys(parsed.Coils), "2\r 90\r+10\r 5e1\r-0\r0\r1.5E2\r.5\r.\r");
}

// The list's answers typed into the program's own dialog, one by one, whatever the list's verdict.
std::string RawKeys(const std::string& list) {
  size_t coils = 1;
  std::string keys;
  for (const char c : list) {
    if (c == ';' || c == ',') {
      coils += c == ';';
      keys += '\r';
    } else {
      keys += c;
    }
  }
  return std::to_string(coils) + "\r" + keys + "\r";
}

// The list is accepted exactly when the dialog takes each of its answers as it stands. Lists whose answers
// the dialog would not even see as typed (one too long for its line) are left out here.
TEST(CoilListTest, VerdictIsTheDialogsOwn) {
  std::vector<std::string> lists;
  for (const Accepted& c : kAccepted) lists.push_back(c.list);
  for (const Refused& c : kRefused)
    if (c.list.find('\r') == std::string::npos && c.error.find("line takes") == std::string::npos)
      lists.push_back(c.list);
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    const CoilList parsed = ParseCoilList(list);
    const DialogRun run = TypeIntoDialog(parsed.Ok() ? DialogKeys(parsed.Coils) : RawKeys(list));
    EXPECT_EQ(run.TookEveryAnswerAsTyped(), parsed.Ok());
    if (!parsed.Ok()) continue;
    // Each answer shows on its row exactly as typed. An answer that wraps past the row's end leaves its
    // continuation on the rows below, where the next questions are asked: those lists are not compared.
    std::vector<std::pair<int, std::string>> rows = {
        {DialogRowNumber(0, 0), DialogRow(0, 0, std::to_string(parsed.Coils.size()))}};
    for (size_t k = 0; k < parsed.Coils.size(); ++k) {
      const CoilAnswers& a = parsed.Coils[k];
      const Answer* answers[4] = {&a.Orientation, &a.FieldMax, &a.Frequency, &a.Phase};
      const int coil = static_cast<int>(k) + 1;
      for (int q = 1; q <= 4; ++q)
        rows.emplace_back(DialogRowNumber(coil, q), DialogRow(coil, q, answers[q - 1]->Text));
    }
    if (std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.second.size() > 80; })) continue;
    for (const auto& [row, text] : rows) EXPECT_EQ(run.Rows[row], text) << "row " << row;
  }
}

// The dialog's line takes 126 characters and drops the rest: a longer answer would be taken as another
// value than the one typed, which is why the list refuses it.
TEST(CoilListTest, TheDialogsLineDropsWhatIsBeyond126Characters) {
  const std::string phase = std::string(126, '0') + "5";
  ASSERT_FALSE(ParseCoilList("0,10,50," + phase + ";90,10,50,0").Ok());
  const DialogRun run = TypeIntoDialog("2\r0\r10\r50\r" + phase + "\r90\r10\r50\r0\r");
  EXPECT_TRUE(run.TookEveryAnswerAsTyped());
  EXPECT_EQ(State.CoilPhaseDeg[1], Real());
}

}  // namespace
}  // namespace vorti::scenario
