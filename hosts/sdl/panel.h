// The window's panel as Dear ImGui widgets: the presets, the animation's controls (pause, one step, the pace,
// full screen, the picture saved, a GIF of the next steps), the field's analysis with the tip on its path,
// the explorer of the field and the machine, the coil editor, what the questions accept and the keys and the
// mouse. It draws what the host and the app's panel::Model give it and asks the host for what is to be done;
// it knows nothing of SDL, so that a test can run it on an ImGui context of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classroom/panel_words.h"
#include "hosts/sdl/panel_model.h"

namespace vorti {

// What the panel shows, as the host has it at the frame.
struct PanelView {
  bool Focused = false;    // the keys go to the panel, not to the program
  bool Animating = false;  // the field turns (or is paused)
  bool Paused = false;
  int64_t Step = -1;  // the step that the picture shows, -1 outside the animation
  int Rate = 60;      // steps per second, 0 as fast as it can
  bool FullScreen = false;
  bool WritesFiles = false;
  const std::vector<panel::Preset>* Presets = nullptr;
  const panel::Pass* Pass = nullptr;            // of the animation that runs or ran last, or none
  const panel::StepNumbers* Numbers = nullptr;  // of Step
  const panel::Editor* Editor = nullptr;        // the coil editor's values and words; without them, no editor
  // What the dialog makes of the editor's answers; without it the editor takes its coils as typed.
  std::function<panel::CoilCheck(const std::vector<std::string>&)> CheckCoils;
  std::string TakenPreset;  // the preset that the panel took last, for its button
  panel::Words Message;     // the outcome of the last action: a file written, a take refused
  bool MessageIsError = false;
  int RecordedSteps = -1;  // of a GIF under way, -1 when none
  int RecordingSteps = 0;  // its length
};

// What the person asked for in this frame.
struct PanelRequests {
  bool Hide = false;
  bool FocusPicture = false;
  bool FocusPanel = false;  // the editor applied its coils: the keys stay with the panel
  bool TogglePause = false;
  bool Step = false;
  bool ToggleFullScreen = false;
  bool SavePicture = false;
  std::optional<int> Rate;
  std::optional<std::string> Take;        // a coil list
  std::optional<std::string> TakePreset;  // its preset's name, with Take
  std::optional<int> RecordSteps;
  std::optional<panel::MachineSettings> Settings;  // new settings for the explorer and the speeds
};

// Images that the panel draws once for a pass rather than at each step, where the renderer can keep them.
class PanelPictures {
 public:
  virtual ~PanelPictures() = default;
  // The tip's path (its points in the image's pixels) on black with the axes, side x side pixels: an ImGui
  // texture, kept until the points or the side change; nullptr where it cannot be made.
  virtual void* PathImage(const std::vector<float>& points, int side) = 0;
};

// The rates that the panel's slider steps through: kStepRates, then 0 (as fast as it can), with rate among
// them where it is none of those.
std::vector<int> PanelRates(int rate);

class Panel {
 public:
  Panel();
  // pictures, which outlives the panel, draws the path; without it the panel draws it at each frame.
  void SetPictures(PanelPictures* pictures) { pictures_ = pictures; }

  // Builds the panel as one ImGui window of width x height at the frame's origin, between ImGui::NewFrame
  // and ImGui::Render.
  PanelRequests Build(const PanelView& view, float width, float height);

  const panel::MachineSettings& Settings() const { return machine_; }
  // The machine's settings as the command line gave them.
  void SetSettings(const panel::MachineSettings& settings) { machine_ = settings; }
  // Whether the last frame showed anything that changes with the step (the step's line, the tip on its
  // path, the explorer): where it did not, a new step needs no frame.
  bool ShowsTheStep() const { return shows_step_; }
  bool InEnglish() const { return english_; }

  // Where a control was drawn in the last frame, by its name ("pause", "preset:three-phase", ...), for the
  // tests that press it.
  struct Place {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
  };
  std::optional<Place> PlaceOf(std::string_view name) const;
  // The value that the slider of a coil's value (both from 0) shows.
  float SliderOf(int coil, int value) const { return sliders_[coil][value]; }

 private:
  void Header(const PanelView& view, PanelRequests& out);
  void Presets(const PanelView& view, PanelRequests& out);
  void Animation(const PanelView& view, PanelRequests& out);
  void Field(const PanelView& view);
  void Explorer(const PanelView& view, PanelRequests& out);
  // The explorer's machine: its numbers and its drawing.
  void Machine(const PanelView& view);
  void CoilEditor(const PanelView& view, PanelRequests& out);
  void Questions();
  void Shortcuts();
  void Message(const PanelView& view);
  // The last item drawn, under a name for PlaceOf.
  void Name(std::string name);
  // A collapsing header, named "section:" + name.
  bool Section(const classroom::PanelWord& title, const char* name, bool open);
  void FillEditor(const panel::Pass& pass);
  // A coil list split into the editor's answers; a coil that the list lacks keeps its own.
  void FillEditor(std::string_view list);
  // The editor's answers checked again where they have changed since the last check.
  void CheckEditor(const PanelView& view);
  void ApplyEditor(const PanelView& view, PanelRequests& out);
  void EditorValue(const PanelView& view, int coil, int value, PanelRequests& out);

  // The last item drawn is one that changes with the step; notes whether it could be seen.
  void FollowsTheStep();

  PanelPictures* pictures_ = nullptr;
  bool english_ = false;  // the notes and the help in English
  bool shows_step_ = false;
  panel::MachineSettings machine_;
  bool rotating_fields_ = true;  // the explorer draws H+ and H-
  bool frame_ = false;           // as seen from the frame turning with H+
  bool machine_shown_ = false;   // the explorer's machine
  int gif_steps_ = 100;
  // The coil editor: 2 or 3 coils of four answers each, as typed, each with its slider.
  static constexpr int kAnswerSize = 64;
  int editor_coils_ = 3;
  char editor_[3][4][kAnswerSize] = {};
  float sliders_[3][4] = {};
  bool editor_filled_ = false;
  std::string editor_source_;         // the coil list of the pass that the editor saw last
  bool editor_edited_ = false;        // since it was filled or applied
  std::vector<std::string> checked_;  // the answers of check_
  std::optional<panel::CoilCheck> check_;
  int focus_answer_ = -1;  // coil * 4 + value: the refused field, given the keyboard at the next frame
  std::vector<std::pair<std::string, Place>> places_;
};

}  // namespace vorti
