/*
 * Drives the program from a key script, with recordings running beside it. Poll and WaitForKey are
 * the two ways in: each turns a pending interrupt into the machine's Ctrl-Break flag and leaves
 * the script alone while keys are unread, and Poll also feeds the recordings. Both then go to
 * Advance, which carries out items until one gives control back, by queueing keys or starting a
 * count of steps, or until the script is used up. Failures on the way go through End, which
 * removes unfinished recordings and ends the process. OpenHeadlessHost parses the script first, so
 * that a malformed one is refused before a host exists.
 */
#include "hosts/headless/headless_host.h"

#include <cstdio>

#include "core/fatal_error.h"
#include "core/quoted.h"
#include "hosts/headless/file_replacement.h"
#include "hosts/headless/gif_recorder.h"
#include "hosts/headless/key_script_file.h"
#include "hosts/headless/snapshot.h"

namespace vorti {

// Every recording under way, and a snapshot beside them, has its place in the table of new files.
static_assert(kMostRecordingsAtOnce + 1 <= kMostNewFiles);

// next_ reads the member script_, since the parameter has been moved from by then; this needs
// script_ declared before next_ in the class.
HeadlessHost::HeadlessHost(KeyScript script, std::string script_name, HeadlessSettings settings)
    : script_(std::move(script)),
      script_name_(std::move(script_name)),
      settings_(std::move(settings)),
      next_(script_) {}

HeadlessHost::~HeadlessHost() {
  for (Recording& recording : recordings_) recording.Recorder->Abandon();
}

// A poll with keys still unread is recorded like the others, but neither uses up a pending step
// nor moves the script.
void HeadlessHost::Poll(Machine& machine) {
  if (EndingSignals::Interrupted()) machine.CtrlBreak = true;
  if (!recordings_.empty()) RecordStep(machine);
  if (machine.KeyArrived()) return;
  if (pending_steps_ > 0) {
    --pending_steps_;
    return;
  }
  Advance(machine, false);
}

void HeadlessHost::WaitForKey(Machine& machine, std::optional<Clock::time_point>) {
  if (EndingSignals::Interrupted()) machine.CtrlBreak = true;
  if (machine.KeyArrived()) return;
  if (pending_steps_ > 0) {
    End(kExitKeyDuringSteps, Where(steps_) + ": the program waits for a key while " +
                                 std::to_string(pending_steps_) + " of the {steps " +
                                 std::to_string(steps_.Steps) + "} are still to come");
  }
  Advance(machine, true);
}

void HeadlessHost::Advance(Machine& machine, bool waiting) {
  if (keys_left_in_run_ > 0) {
    QueueKeys(machine);
    return;
  }
  KeyScriptItem item;
  // next_ catches up with ahead only after an item has been carried out, so in the switch it still
  // stands at the current item. The cases that return must therefore leave next_ right themselves.
  for (KeyScript::Reader ahead = next_; ahead.Next(item); next_ = ahead) {
    switch (item.Action) {
      case KeyScriptAction::Snap:
      case KeyScriptAction::Text: {
        std::string error;
        const bool saved = item.Action == KeyScriptAction::Snap ? SavePngSnapshot(machine, item.File, error)
                                                                : SaveTextSnapshot(machine, item.File, error);
        if (!saved)
          End(kExitSnapshotFailed, Where(item) + ": cannot write " + Quoted(item.File) + ": " + error);
        // Leaves only the switch: the items that follow are carried out in the same call, so
        // snapshots in a row show the same screen.
        break;
      }
      case KeyScriptAction::Gif:
      case KeyScriptAction::Csv:
        StartRecording(machine, item, waiting);
        break;
      case KeyScriptAction::Steps:
        // Skipped here, because 0 - 1 below would wrap to a huge count of pending steps.
        if (item.Steps == 0) break;
        if (waiting) {
          End(kExitKeyDuringSteps, Where(item) + ": the program waits for a key at the {steps " +
                                       std::to_string(item.Steps) + "}");
        }
        // The return passes over the loop's own update; without this line the same {steps N} would
        // be read again and again.
        next_ = ahead;
        steps_ = item;
        // With {steps 3}, 2 stay pending: the next two polls use them, and the one after goes on
        // with the script.
        pending_steps_ = item.Steps - 1;  // this poll is the first of them
        return;
      case KeyScriptAction::Key:
      case KeyScriptAction::CtrlBreak: {
        // A Ctrl-Break in the run is pressed while the keys before it still wait in the queue: the program
        // notices it first and reads none of them, however long the run.
        for (KeyScript::Reader run = next_; run.Next(item);) {
          // Only counts: the run starts at next_, so the current key is counted too, and QueueKeys
          // reads the same items again to deliver them.
          if (item.Action == KeyScriptAction::Key) {
            ++keys_left_in_run_;
          } else if (item.Action == KeyScriptAction::CtrlBreak) {
            machine.CtrlBreak = true;
          } else {
            break;
          }
        }
        QueueKeys(machine);
        return;
      }
    }
  }
  End(kExitScriptUsedUp, "key script used up while the program waits for a key (script " + script_name_ +
                             (waiting ? ")" : ", at a key poll)"));
}

void HeadlessHost::StartRecording(const Machine& machine, const KeyScriptItem& item, bool waiting) {
  if (waiting || machine.Mode != DisplayMode::Graphics)
    End(kExitKeyDuringSteps, Where(item) + ": " + DescribeRecording(item) +
                                 " records the animation, but none runs here: the program waits for a key");
  Recording recording{item, item.Steps, nullptr};
  std::string error;
  bool started = false;
  if (item.Action == KeyScriptAction::Gif) {
    auto gif = std::make_unique<GifRecorder>(settings_.StepsPerSecond);
    started = gif->Start(item.File, error);
    recording.Recorder = std::move(gif);
  } else {
    if (!settings_.StepValues)
      End(kExitSnapshotFailed,
          Where(item) + ": " + DescribeRecording(item) + ": this host is given no values to write");
    auto csv = std::make_unique<CsvRecorder>(settings_.StepValues);
    started = csv->Start(item.File, error);
    recording.Recorder = std::move(csv);
  }
  // The recorder is not in recordings_ yet, so End does not abandon it; a GifRecorder whose Start
  // fails has already removed its new file.
  if (!started) End(kExitSnapshotFailed, Where(item) + ": cannot write " + Quoted(item.File) + ": " + error);
  recordings_.push_back(std::move(recording));
}

void HeadlessHost::RecordStep(const Machine& machine) {
  for (auto recording = recordings_.begin(); recording != recordings_.end();) {
    std::string error;
    bool written = recording->Recorder->Take(machine, error);
    // Counted after Take, so that the last step is in the file before Finish: with N = 1 both
    // happen in one poll.
    const bool last = --recording->StepsToCome == 0;
    if (written && last) written = recording->Recorder->Finish(error);
    if (!written) {
      // Copied first, since erase destroys the recording and the message still needs its item.
      const KeyScriptItem item = recording->Item;
      recordings_.erase(recording);
      End(kExitSnapshotFailed, Where(item) + ": cannot write " + Quoted(item.File) + ": " + error);
    }
    recording = last ? recordings_.erase(recording) : recording + 1;
  }
}

// Takes up the run where the last call stopped. For 40 keys, three calls queue 16, 16 and 8, and
// keys_left_in_run_ goes 24, 8, 0; the item that breaks the loop stays at next_ for later.
void HeadlessHost::QueueKeys(Machine& machine) {
  KeyScriptItem item;
  int queued = 0;
  for (KeyScript::Reader ahead = next_; ahead.Next(item); next_ = ahead) {
    if (item.Action == KeyScriptAction::CtrlBreak) continue;  // already noticed with the run
    if (item.Action != KeyScriptAction::Key || queued == kKeysAtOnce) break;
    machine.Keys.push_back(item.Character);
    // Two entries in the queue but one key in both counts, so a call may add up to 32 entries.
    if (item.Character == 0) machine.Keys.push_back(item.SecondCode);
    ++queued;
    --keys_left_in_run_;
  }
}

std::string HeadlessHost::Where(const KeyScriptItem& item) const {
  return "key script " + script_name_ + ", line " + std::to_string(item.Line) + ", column " +
         std::to_string(item.Column);
}

// Callers rely on this not returning: RecordStep calls it with its iterator already erased, and
// WaitForKey would otherwise advance the script in the middle of its steps.
void HeadlessHost::End(int exit_code, const std::string& message) {
  // Removed before the message, so that whoever reads it finds them gone.
  for (Recording& recording : recordings_) recording.Recorder->Abandon();
  std::fprintf(stderr, "vortimagnetic: %s\n", message.c_str());
  EndProcess(exit_code);
}

void HeadlessHost::HandBack() noexcept {
  // Any other way out (Ctrl-Break, a fatal runtime error) leaves no part of a recording behind either.
  for (Recording& recording : recordings_) recording.Recorder->Abandon();
  std::fflush(stdout);
  std::fflush(stderr);
}

std::unique_ptr<Host> OpenHeadlessHost(const HostOptions& options, std::string& error,
                                       StepValuesSource step_values) {
  // Without a script the first key the program asks for would end it: say so before it starts.
  if (options.KeyScriptName.empty()) {
    error = "the headless host types a key script: give it with --keys=SCRIPT or --keys-file=FILE";
    return nullptr;
  }
  // When a script file is named, its text is parsed and options.KeyScript is not looked at.
  std::string from_file;
  if (!options.KeyScriptFile.empty() && !ReadKeyScriptFile(options.KeyScriptFile, from_file, error))
    return nullptr;
  // The answers typed ahead of the script end the dialog: the script begins in the animation.
  ParsedKeyScript parsed =
      ParseKeyScript(options.KeyScriptFile.empty() ? options.KeyScript : from_file,
                     options.Preset || options.Coils ? ScriptStart::Animation : ScriptStart::TitleScreen);
  if (parsed.Error) {
    error = DescribeKeyScriptError(options.KeyScriptName, *parsed.Error);
    return nullptr;
  }
  // Looks through the whole script beforehand, so that a {csv} far down is refused with its line
  // and column at once, not when StartRecording reaches it in the middle of a run.
  if (!step_values) {
    KeyScriptItem item;
    for (KeyScript::Reader reader(parsed.Script); reader.Next(item);) {
      if (item.Action == KeyScriptAction::Csv) {
        error = DescribeKeyScriptError(options.KeyScriptName,
                                       {item.Line, item.Column, "{csv} is not available in this build"});
        return nullptr;
      }
    }
  }
  return std::make_unique<HeadlessHost>(std::move(parsed.Script), options.KeyScriptName,
                                        HeadlessSettings{options.StepsPerSecond, std::move(step_values)});
}

}  // namespace vorti
