// The headless host: nobody watches; a key script types the keys and asks for snapshots. For tests, for
// screenshots, and for running the program from another program.
//
//  [ ] text screen: not shown; {text FILE} writes it as text, {snap FILE} as a PNG (hosts/common/picture.h,
//      640 x 400, without the cursor)
//  [X] graphics screen: CanShowGraphics is true; not shown, {snap FILE} writes it as a PNG
//  [ ] size: the snapshots have the machine's own pixels, unscaled
//  [ ] cursor blink: none; the snapshots leave the cursor out
//  [X] keyboard: the keys of the script, delivered in order each time the program asks for one; Enter,
//      Backspace, Esc, Tab and Ctrl-letters by their names ({enter}, {ctrl-a})
//  [X] keys without a character: 0 and the second code: {up}, {home}, {pgdn}, {del}, {f1} .. {f10}, ...
//  [X] Ctrl-Break: {ctrl-break} in the script sets the machine's flag; so does SIGINT (Ctrl-C), at the next
//      key poll (EndingSignals)
//  [ ] pacing: runs as fast as it can; the steps per second of the options are only the frame delay of a
//      {gif}; time does not pass here, a WaitForKey deadline is not used
//  [ ] hand-back: there is no screen to give back, only the output is flushed
//  [X] no hang: a script used up, or a key awaited during {steps N} or where a recording needs the
//      animation, ends the process with its code (hosts/common/exit_codes.h), and unfinished recordings are
//      removed; so are they by a signal that ends the process (EndingSignals)
//  [ ] mouse
//  [ ] sound
//  [ ] clipboard
//  [X] snapshots: {snap FILE} writes the display as a PNG, {text FILE} the text screen as text
//  [X] recordings: {gif FILE N} the next N steps as an animated GIF, {csv FILE N} their numbers (given by
//      whoever starts the program: StepValuesSource)
//
// "The program asks" means Poll or WaitForKey with the machine's keyboard empty: keys still waiting from an
// earlier run of the script are read first, and the script waits untouched until they are gone. A run of keys
// goes into the queue as typed ahead, at most kKeysAtOnce at a time; the rest follow as the program reads
// them.
//
// Each poll of the animation follows a step: the recordings take it first, then the script goes on. A
// recording that starts at a poll takes the steps after it, so that "{gif F 100}{steps 100}" holds the same
// pictures as 100 times "{steps 1}{snap F.png}".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/exit_codes.h"
#include "hosts/common/host_options.h"
#include "hosts/headless/csv_recorder.h"
#include "hosts/headless/ending_signals.h"
#include "hosts/headless/key_script.h"
#include "hosts/headless/step_recorder.h"
#include "platform/host.h"

namespace vorti {

struct HeadlessSettings {
  int StepsPerSecond = 60;      // of the animation, for the frame delay of a {gif}
  StepValuesSource StepValues;  // what a {csv} writes; without it a {csv} ends the process
};

class HeadlessHost : public Host {
 public:
  // Keys of one run queued at a time, so that a long run does not fill memory a second time.
  static constexpr int kKeysAtOnce = 16;

  // script_name tells where the script came from, for messages ("--keys" or the file's name).
  HeadlessHost(KeyScript script, std::string script_name, HeadlessSettings settings = {});
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // With steps pending, uses one of them. Otherwise carries out the snapshots at the script's position and
  // then either starts a {steps N} (this poll is the first of the N) or queues the next run of keys.
  void Poll(Machine& machine) override;
  // Carries out the snapshots at the script's position, then queues the next keys.
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override;
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override;

 private:
  struct Recording {
    KeyScriptItem Item;
    uint64_t StepsToCome = 0;
    std::unique_ptr<StepRecorder> Recorder;
  };

  void Advance(Machine& machine, bool waiting);
  void QueueKeys(Machine& machine);
  void StartRecording(const Machine& machine, const KeyScriptItem& item, bool waiting);
  void RecordStep(const Machine& machine);
  std::string Where(const KeyScriptItem& item) const;
  [[noreturn]] void End(int exit_code, const std::string& message);

  EndingSignals signals_;
  KeyScript script_;
  std::string script_name_;
  HeadlessSettings settings_;
  std::vector<Recording> recordings_;  // under way
  KeyScript::Reader next_;             // at the item that comes next
  uint64_t pending_steps_ = 0;
  KeyScriptItem steps_;            // the {steps N} that the pending steps come from
  uint64_t keys_left_in_run_ = 0;  // of the run being queued, not yet in the queue
};

// Parses options.KeyScript, or the script read from options.KeyScriptFile. Refuses a malformed or unreadable
// script, or none given (options.KeyScriptName empty), with a message in error, and returns nullptr.
// step_values is what a {csv} of the script writes.
std::unique_ptr<Host> OpenHeadlessHost(const HostOptions& options, std::string& error,
                                       StepValuesSource step_values = nullptr);

}  // namespace vorti
