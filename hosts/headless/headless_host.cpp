#include "hosts/headless/headless_host.h"

#include <cstdio>

#include "core/fatal_error.h"
#include "hosts/headless/snapshot.h"

namespace vorti {

HeadlessHost::HeadlessHost(std::vector<KeyScriptItem> script, std::string script_name)
    : script_(std::move(script)), script_name_(std::move(script_name)) {}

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
    const KeyScriptItem& steps = script_[steps_index_];
    End(kExitKeyDuringSteps, Where(steps) + ": the program waits for a key while " +
                                 std::to_string(pending_steps_) + " of the {steps " +
                                 std::to_string(steps.Steps) + "} are still to come");
  }
  Advance(machine, true);
}

void HeadlessHost::Advance(Machine& machine, bool waiting) {
  while (next_ < script_.size()) {
    const KeyScriptItem& item = script_[next_];
    switch (item.Action) {
      case KeyScriptAction::Snap:
      case KeyScriptAction::Text: {
        std::string error;
        const bool saved = item.Action == KeyScriptAction::Snap ? SavePngSnapshot(machine, item.File, error)
                                                                : SaveTextSnapshot(machine, item.File, error);
        if (!saved) End(kExitSnapshotFailed, Where(item) + ": cannot write " + item.File + ": " + error);
        ++next_;
        break;
      }
      case KeyScriptAction::Steps:
        ++next_;
        if (item.Steps == 0) break;
        if (waiting) {
          End(kExitKeyDuringSteps, Where(item) + ": the program waits for a key at the {steps " +
                                       std::to_string(item.Steps) + "}");
        }
        steps_index_ = next_ - 1;
        pending_steps_ = item.Steps - 1;  // this poll is the first of them
        return;
      case KeyScriptAction::Key:
      case KeyScriptAction::CtrlBreak:
        // The whole run of keys up to the next step or snapshot goes in at once, as typed ahead.
        for (; next_ < script_.size(); ++next_) {
          const KeyScriptItem& key = script_[next_];
          if (key.Action == KeyScriptAction::CtrlBreak) {
            machine.CtrlBreak = true;
          } else if (key.Action == KeyScriptAction::Key) {
            machine.Keys.push_back(key.Character);
            if (key.Character == 0) machine.Keys.push_back(key.SecondCode);
          } else {
            break;
          }
        }
        return;
    }
  }
  End(kExitScriptUsedUp, "key script used up while the program waits for a key (script " + script_name_ +
                             (waiting ? ")" : ", at a key poll)"));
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
  return std::make_unique<HeadlessHost>(std::move(parsed.Items), options.KeyScriptName);
}

}  // namespace vorti
