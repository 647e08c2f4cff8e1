// What the window's panel needs of the app (hosts/sdl/panel_model.h): the presets, the pass whose field
// turns as the classroom model has it (its readouts and notes, the tip's path, the explorer's parts, the
// numbers of each step for the machine's pole pairs and slip), the coil editor's table and checks, the keys
// that take a coil list, and the
// headless host's picture and GIF writers for its files. Portable, so that it is tested without a window.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classroom/pass.h"
#include "hosts/sdl/panel_model.h"

namespace vorti {

class WindowPanel : public panel::Model {
 public:
  std::vector<panel::Preset> Presets() override;
  // The pass in the program's coil table (app/running_pass.h), analysed once for each new table.
  std::optional<panel::Pass> PassOfAnimation(const Machine& machine,
                                             const panel::MachineSettings& settings) override;
  panel::StepNumbers StepOf(int64_t step, const panel::MachineSettings& settings) override;
  // The classroom's table (classroom/editor.h), and the dialog's checks with its words for a refusal.
  panel::Editor CoilEditor() override;
  panel::CoilCheck CheckCoils(const std::vector<std::string>& answers) override;
  // In the graphics a key (Enter) stops the animation before the answers; in the text phase the dialog must
  // ask its first question, whose line being typed ESC clears first.
  panel::Take TakeCoils(const Machine& machine, std::string_view coil_list) override;
  bool WritesFiles() const override;
  bool SavePicture(const Machine& machine, const std::string& path, std::string& error) override;
  std::unique_ptr<panel::Recording> RecordGif(const std::string& path, int steps_per_second,
                                              std::string& error) override;

 private:
  std::optional<classroom::Pass> pass_;  // of the animation that runs
};

// Whether the dialog asks its first question, how many coils, with the cursor on its answer: the one place
// where a coil list can be typed in the text phase.
bool DialogAsksCoilCount(const Machine& machine);

}  // namespace vorti
