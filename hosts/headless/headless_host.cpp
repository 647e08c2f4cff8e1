#include "hosts/headless/headless_host.h"

#include <cstdio>

#include "core/fatal_error.h"
#include "hosts/headless/snapshot.h"

namespace vorti {

HeadlessHost::HeadlessHost(KeyScript script, std::string script_name)
    : script_(std::move(script)), script_name_(std::move(script_name)), next_(script_) {}

void HeadlessHost::Poll(Machine& machine) {
  if (machine.KeyArrived()) return;
  if (pending_steps_ > 0) {
    --pending_steps_;
    return;
  }
  Advance(machine, false);
}

void HeadlessHost::WaitForKey(Machine& machine, std::optional<Clock::time_point>) {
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
  for (KeyScript::Reader ahead = next_; ahead.Next(item); next_ = ahead) {
    switch (item.Action) {
      case KeyScriptAction::Snap:
      case KeyScriptAction::Text: {
        std::string error;
        const bool saved = item.Action == KeyScriptAction::Snap ? SavePngSnapshot(machine, item.File, error)
                                                                : SaveTextSnapshot(machine, item.File, error);
        if (!saved) End(kExitSnapshotFailed, Where(item) + ": cannot write " + item.File + ": " + error);
        break;
      }
      case KeyScriptAction::Steps:
        if (item.Steps == 0) break;
        if (waiting) {
          End(kExitKeyDuringSteps, Where(item) + ": the program waits for a key at the {steps " +
                                       std::to_string(item.Steps) + "}");
        }
        next_ = ahead;
        steps_ = item;
        pending_steps_ = item.Steps - 1;  // this poll is the first of them
        return;
      case KeyScriptAction::Key:
      case KeyScriptAction::CtrlBreak: {
        // A Ctrl-Break in the run is pressed while the keys before it still wait in the queue: the program
        // notices it first and reads none of them, however long the run.
        for (KeyScript::Reader run = next_; run.Next(item);) {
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

void HeadlessHost::QueueKeys(Machine& machine) {
  KeyScriptItem item;
  int queued = 0;
  for (KeyScript::Reader ahead = next_; ahead.Next(item); next_ = ahead) {
    if (item.Action == KeyScriptAction::CtrlBreak) continue;  // already noticed with the run
    if (item.Action != KeyScriptAction::Key || queued == kKeysAtOnce) break;
    machine.Keys.push_back(item.Character);
    if (item.Character == 0) machine.Keys.push_back(item.SecondCode);
    ++queued;
    --keys_left_in_run_;
  }
}

std::string HeadlessHost::Where(const KeyScriptItem& item) const {
  return "key script " + script_name_ + ", line " + std::to_string(item.Line) + ", column " +
         std::to_string(item.Column);
}

void HeadlessHost::End(int exit_code, const std::string& message) const {
  std::fprintf(stderr, "vortimagnetic: %s\n", message.c_str());
  EndProcess(exit_code);
}

void HeadlessHost::HandBack() noexcept {
  std::fflush(stdout);
  std::fflush(stderr);
}

std::unique_ptr<Host> OpenHeadlessHost(const HostOptions& options, std::string& error) {
  // Without a script the first key the program asks for would end it: say so before it starts.
  if (options.KeyScriptName.empty()) {
    error = "the headless host types a key script: give it with --keys=SCRIPT or --keys-file=FILE";
    return nullptr;
  }
  ParsedKeyScript parsed = ParseKeyScript(options.KeyScript);
  if (parsed.Error) {
    error = DescribeKeyScriptError(options.KeyScriptName, *parsed.Error);
    return nullptr;
  }
  return std::make_unique<HeadlessHost>(std::move(parsed.Script), options.KeyScriptName);
}

}  // namespace vorti
