// The panel's widgets on an ImGui context of their own, with the mouse that the test moves: what a click on
// each control asks the host for, and when a control refuses (nothing to pause, no step to take, no files to
// write); the coil editor filled from the pass and its list taken; the explorer's machine; whether a frame
// shows the step; the pace's list.
#include "hosts/sdl/panel.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

#include "hosts/sdl/panel_window.h"
#include "tests/hosts/sdl/test_editor.h"

namespace vorti {
namespace {

constexpr float kWidth = 352;
constexpr float kHeight = 768;

class PanelTest : public ::testing::Test {
 protected:
  PanelTest() {
    context_ = CreatePanelContext(16);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    presets_ = {{"three-phase", "0,10,50,0;120,10,50,-120;240,10,50,-240", {"tre bobine", "three coils"}},
                {"two-phase", "0,10,50,0;90,10,50,90", {"due bobine", "two coils"}}};
    view_.Presets = &presets_;
    pass_.Scenario = "two-phase";
    pass_.CoilList = "0,10,50,0;90,10,50,90";
    pass_.Coils = {{"0", "10", "50", "0"}, {"90", "10", "50", "90"}};
    pass_.Readouts = {{"kind", {"Tipo", "kind"}, {"circolare", "circular"}}};
    pass_.Path = {{0, 10}, {10, 0}, {0, -10}, {-10, 0}, {0, 10}};
    pass_.CoilAxes = {{1, 0}, {0, 1}};
    pass_.LargestCoil = 10;
    pass_.Largest = 10;
    numbers_.Tip = {0, 10};
    editor_ = TestEditor();
    view_.Editor = &editor_;
    // The keys as the window's backend maps them, moving between the controls.
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    for (const ImGuiKey key : {ImGuiKey_Tab, ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_Space,
                               ImGuiKey_Enter, ImGuiKey_Escape, ImGuiKey_Backspace})
      io.KeyMap[key] = key;
  }
  ~PanelTest() override { ImGui::DestroyContext(context_); }

  // One frame, the mouse at (x, y) in the panel, its button down or not.
  PanelRequests Frame(float x = -1, float y = -1, bool down = false, float height = kHeight) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kWidth, height);
    io.DeltaTime = 1.0f / 60;
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    const PanelRequests requests = panel_.Build(view_, kWidth, height);
    ImGui::Render();
    return requests;
  }
  // A key pressed and released, in a frame each: what either asks for.
  PanelRequests Key(ImGuiKey key) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = true;
    PanelRequests requests = Frame();
    io.KeysDown[key] = false;
    const PanelRequests released = Frame();
    if (released.Take) requests.Take = released.Take;
    requests.FocusPanel = requests.FocusPanel || released.FocusPanel;
    return requests;
  }
  // The dialog's checks as the model makes them, for the one refusal that these tests need: coil 2 with the
  // orientation of coil 1.
  void CheckAsTheDialog() {
    view_.CheckCoils = [this](const std::vector<std::string>& answers) {
      checked_ = answers;
      panel::CoilCheck check;
      if (answers.size() >= 8 && answers[4] == answers[0]) {
        check.Coil = 2;
        check.Value = 0;
        check.Refusal = {"bobina 2: orientamento uguale", "coil 2: orientation the same"};
        return check;
      }
      for (size_t i = 0; i < answers.size(); ++i)
        check.List += (i == 0 ? "" : i % 4 ? "," : ";") + answers[i];
      return check;
    };
  }
  // The editor unfolded, the animation's and the field's sections folded for it to be in view, with two
  // coils of a pass.
  void OpenEditor() {
    view_.Pass = &pass_;
    Click("section:animation");
    Click("section:field");
    Click("section:coils");
  }

  // A click on the control of that name, where the last frame drew it: what its release asks for.
  // At x from its left edge, or its middle.
  PanelRequests Click(const std::string& name, float along = -1) {
    Frame();
    const std::optional<Panel::Place> place = panel_.PlaceOf(name);
    EXPECT_TRUE(place) << name;
    if (!place) return {};
    const float x = place->X + (along >= 0 ? along : place->Width / 2);
    const float y = place->Y + place->Height / 2;
    Frame(x, y);
    const PanelRequests pressed = Frame(x, y, true);
    PanelRequests released = Frame(x, y);
    // A slider takes its value at the press.
    if (pressed.Rate) released.Rate = pressed.Rate;
    return released;
  }

  ImGuiContext* context_ = nullptr;
  std::vector<panel::Preset> presets_;
  panel::Pass pass_;
  panel::StepNumbers numbers_;
  panel::Editor editor_;
  PanelView view_;
  Panel panel_;
  std::vector<std::string> checked_;  // the answers that the editor checked last
};

TEST_F(PanelTest, APresetIsTakenByItsCoils) {
  for (const panel::Preset& preset : presets_) {
    const PanelRequests requests = Click("preset:" + preset.Name);
    ASSERT_TRUE(requests.Take) << preset.Name;
    EXPECT_EQ(*requests.Take, preset.Coils);
    EXPECT_EQ(requests.TakePreset, preset.Name);
    EXPECT_FALSE(requests.FocusPanel);
  }
}

TEST_F(PanelTest, TheControlsAskOnlyWhatCanBeDone) {
  // Nothing turns: no pause, no step, no GIF; a picture only where the build writes files.
  EXPECT_FALSE(Click("pause").TogglePause);
  EXPECT_FALSE(Click("step").Step);
  EXPECT_FALSE(Click("gif").RecordSteps);
  EXPECT_FALSE(Click("save").SavePicture);
  EXPECT_TRUE(Click("full-screen").ToggleFullScreen);
  EXPECT_TRUE(Click("hide").Hide);
  view_.WritesFiles = true;
  EXPECT_TRUE(Click("save").SavePicture);

  view_.Animating = true;
  EXPECT_TRUE(Click("pause").TogglePause);
  EXPECT_FALSE(Click("step").Step);
  EXPECT_EQ(Click("gif").RecordSteps, 100);
  view_.Paused = true;
  EXPECT_TRUE(Click("step").Step);
  // One GIF at a time.
  view_.RecordedSteps = 3;
  view_.RecordingSteps = 100;
  EXPECT_FALSE(Click("gif").RecordSteps);
}

TEST_F(PanelTest, ThePaceGoesAlongItsList) {
  EXPECT_EQ(PanelRates(60), (std::vector<int>{1, 2, 5, 10, 15, 20, 30, 60, 120, 240, 0}));
  EXPECT_EQ(PanelRates(0), PanelRates(60));
  EXPECT_EQ(PanelRates(25), (std::vector<int>{1, 2, 5, 10, 15, 20, 25, 30, 60, 120, 240, 0}));
  EXPECT_EQ(PanelRates(1000), (std::vector<int>{1, 2, 5, 10, 15, 20, 30, 60, 120, 240, 1000, 0}));
  // The slider's left end is the slowest.
  view_.Rate = 60;
  Frame();
  const std::optional<Panel::Place> slider = panel_.PlaceOf("rate");
  ASSERT_TRUE(slider);
  Frame(slider->X + 2, slider->Y + slider->Height / 2);
  EXPECT_EQ(Frame(slider->X + 2, slider->Y + slider->Height / 2, true).Rate, 1);
}

TEST_F(PanelTest, TheCoilEditorStartsFromThePassAndTakesItsList) {
  OpenEditor();
  PanelRequests requests = Click("apply");
  ASSERT_TRUE(requests.Take);
  EXPECT_EQ(*requests.Take, pass_.CoilList);
  EXPECT_FALSE(requests.TakePreset);
  // Three coils: the third's answers those of the first preset, which the editor held before the pass.
  Click("coils-3");
  requests = Click("apply");
  ASSERT_TRUE(requests.Take);
  EXPECT_EQ(*requests.Take, "0,10,50,0;90,10,50,90;240,10,50,-240");
  // A new pass fills it again.
  panel::Pass other = pass_;
  other.CoilList = "0,5,60,0;90,5,60,-90";
  other.Coils = {{"0", "5", "60", "0"}, {"90", "5", "60", "-90"}};
  view_.Pass = &other;
  requests = Click("apply");
  ASSERT_TRUE(requests.Take);
  EXPECT_EQ(*requests.Take, other.CoilList);
}

// A slider let go of, Enter in a field: the change applies at once, as the button would, through the
// dialog's checks; the slider keeps to its range and its steps.
TEST_F(PanelTest, ASliderLetGoOrEnterAppliesTheChange) {
  CheckAsTheDialog();
  OpenEditor();
  ASSERT_TRUE(panel_.PlaceOf("coil:1:2:slider"));
  const Panel::Place field = *panel_.PlaceOf("coil:1:2:slider");
  // Its right end: the largest field; somewhere along it, a whole number of its 0.5 A/m steps.
  PanelRequests requests = Click("coil:1:2:slider", field.Width - 1);
  ASSERT_TRUE(requests.Take);
  // The keys stay with the panel after each apply, for Esc to leave it rather than end the program.
  EXPECT_TRUE(requests.FocusPanel);
  EXPECT_EQ(*requests.Take, "0,20,50,0;90,10,50,90");
  requests = Click("coil:1:2:slider", field.Width * 0.3f);
  ASSERT_TRUE(requests.Take);
  const std::string answer = checked_[1];
  const double value = std::stod(answer);
  EXPECT_GT(value, 0.5);
  EXPECT_LT(value, 20);
  EXPECT_EQ(value * 2, std::round(value * 2)) << answer;
  EXPECT_EQ(*requests.Take, "0," + answer + ",50,0;90,10,50,90");

  // Typed into a field, nothing applies before Enter.
  EXPECT_FALSE(Click("coil:2:3").Take);
  ImGui::GetIO().AddInputCharacter('0');
  EXPECT_FALSE(Frame().Take);
  requests = Key(ImGuiKey_Enter);
  ASSERT_TRUE(requests.Take);
  EXPECT_TRUE(requests.FocusPanel);
  EXPECT_EQ(*requests.Take, "0," + answer + ",50,0;90,10,500,90");
  EXPECT_TRUE(Click("apply").FocusPanel);
}

// The keyboard reaches the sliders: Space takes one, each arrow moves it one step, Space again applies.
TEST_F(PanelTest, TheArrowsMoveASliderAStepAtATime) {
  CheckAsTheDialog();
  OpenEditor();
  // The mouse leaves the slider on coil 1's field of 20 A/m, with the keyboard's focus.
  const Panel::Place slider = *panel_.PlaceOf("coil:1:2:slider");
  ASSERT_TRUE(Click("coil:1:2:slider", slider.Width - 1).Take);
  // An arrow shows where the keyboard is; on the leftmost column, left goes nowhere else.
  EXPECT_FALSE(Key(ImGuiKey_LeftArrow).Take);
  EXPECT_FALSE(Key(ImGuiKey_Space).Take);
  EXPECT_FALSE(Key(ImGuiKey_LeftArrow).Take);
  EXPECT_FALSE(Key(ImGuiKey_LeftArrow).Take);
  const PanelRequests requests = Key(ImGuiKey_Space);
  ASSERT_TRUE(requests.Take);
  EXPECT_EQ(*requests.Take, "0,19,50,0;90,10,50,90");
}

// A value that the dialog would refuse: the reason shown, naming the coil, and nothing taken; the button
// gives the keyboard to the refused field.
TEST_F(PanelTest, ARefusedValueIsShownWithItsReasonAndNotTaken) {
  CheckAsTheDialog();
  pass_.Coils[1][0] = "0";
  pass_.CoilList = "0,10,50,0;0,10,50,90";
  OpenEditor();
  Frame();
  EXPECT_TRUE(panel_.PlaceOf("editor-error"));
  EXPECT_FALSE(Click("apply").Take);
  Frame();
  Frame();
  Frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  // Typed over, the reason goes.
  ImGui::GetIO().AddInputCharacter('9');
  Frame();
  Frame();
  EXPECT_FALSE(panel_.PlaceOf("editor-error"));
  const PanelRequests requests = Key(ImGuiKey_Enter);
  ASSERT_TRUE(requests.Take);
  EXPECT_EQ(*requests.Take, "0,10,50,0;9,10,50,90");
}

// The slider follows what the field holds only within its range; elsewhere it stays where it was, not at
// an end that the field does not hold.
TEST_F(PanelTest, ASliderShowsTheFieldOnlyWithinItsRange) {
  CheckAsTheDialog();
  OpenEditor();
  EXPECT_EQ(panel_.SliderOf(0, 1), 10);
  // The click leaves the caret after the field's 10.
  Click("coil:1:2");
  struct Typed {
    const char* What;
    std::vector<ImGuiKey> Keys;
    std::vector<char> Characters;
    float Slider;
  };
  const Typed kTyped[] = {
      {"100, above the range", {}, {'0'}, 10},
      // Through 10 and 1 on the way.
      {"nothing", {ImGuiKey_Backspace, ImGuiKey_Backspace, ImGuiKey_Backspace}, {}, 1},
      {"0, below the range", {}, {'0'}, 1},
      {"0.5, its lower end", {}, {'.', '5'}, 0.5f},
      {"0.50 a letter on", {}, {'0', 'x'}, 0.5f},
  };
  for (const Typed& typed : kTyped) {
    for (const ImGuiKey key : typed.Keys) Key(key);
    for (const char c : typed.Characters) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    Frame();
    Frame();
    EXPECT_EQ(panel_.SliderOf(0, 1), typed.Slider) << typed.What;
  }
}

TEST_F(PanelTest, TheExplorersMachineIsShownByItsSwitch) {
  view_.Pass = &pass_;
  Click("section:field");
  Click("section:explorer");
  EXPECT_TRUE(panel_.PlaceOf("frame"));
  EXPECT_FALSE(panel_.PlaceOf("pole-pairs"));
  Click("machine");
  Frame();
  EXPECT_TRUE(panel_.PlaceOf("pole-pairs"));
  EXPECT_TRUE(panel_.PlaceOf("slip"));
  // The settings are the host's until the person changes them.
  panel_.SetSettings({2, 0.05});
  EXPECT_FALSE(Frame().Settings);
  EXPECT_EQ(panel_.Settings(), (panel::MachineSettings{2, 0.05}));
}

TEST_F(PanelTest, AFrameShowsTheStepOnlyWhereItIsInView) {
  view_.Pass = &pass_;
  view_.Animating = true;
  view_.Step = 5;
  view_.Numbers = &numbers_;
  Frame();
  Frame();
  EXPECT_TRUE(panel_.ShowsTheStep());
  // Too short a panel for the field's line and drawing.
  Frame(-1, -1, false, 200);
  EXPECT_FALSE(panel_.ShowsTheStep());
}

}  // namespace
}  // namespace vorti
