#include "classroom/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorti::classroom {
namespace {

TEST(EditorTest, CoilCheckGivesTheListOrTheRefusal) {
  const std::vector<std::string_view> accepted = {" 90", "+10", "5e1", "-0", "0", "1.5E2", ".5", "."};
  EXPECT_EQ(CoilCheckJson(scenario::CheckCoilAnswers(accepted)),
            "{\"list\": \" 90,+10,5e1,-0;0,1.5E2,.5,.\", \"refusal\": null}");
  const std::vector<std::string_view> refused = {"0", "10", "50", "0", "0", "10", "50", "90"};
  EXPECT_EQ(CoilCheckJson(scenario::CheckCoilAnswers(refused)),
            "{\"list\": null, \"refusal\": {\"coil\": 2, \"value\": 0, \"words\": [\"bobina 2: orientamento "
            "uguale a quello della bobina 1; bobine vicine vogliono orientamenti diversi\", \"coil 2: "
            "orientation the same as coil 1's; neighbouring coils need different orientations\"]}}");
  // A character that JSON escapes, in the words that quote it.
  const std::vector<std::string_view> quoted = {"0", "1\"", "50", "0", "90", "10", "50", "90"};
  EXPECT_NE(CoilCheckJson(scenario::CheckCoilAnswers(quoted)).find("character 2 ('\\\"') is not allowed"),
            std::string::npos);
}

TEST(EditorTest, MachineCheckNamesTheRefusedValue) {
  EXPECT_EQ(MachineCheckJson(std::nullopt), "{\"refusal\": null}");
  EXPECT_EQ(MachineCheckJson(MachineRefusal{MachineValue::PolePairs, PolePairsRefusal(1000)}),
            "{\"refusal\": {\"value\": \"pole_pairs\", \"words\": [\"coppie polari: un numero intero da 1 a "
            "1000\", \"pole pairs: a whole number from 1 to 1000\"]}}");
  EXPECT_NE(MachineCheckJson(MachineRefusal{MachineValue::Slip, SlipRefusal()}).find("{\"value\": \"slip\""),
            std::string::npos);
}

}  // namespace
}  // namespace vorti::classroom
