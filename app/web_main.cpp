// The entry point of the web version: the page's query is its options (index.html passes each name and value
// of ?rate=30 in turn), the host is the page's canvas, and every end leaves the page in its "ended" state
// (Module.onExit). The page's panel learns from here what the host cannot know: the presets, and each
// pass's coils with what their field does (the hooks in hosts/web/web_host.h).
#include <emscripten/emscripten.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_app.h"
#include "app/running_pass.h"
#include "classroom/editor.h"
#include "classroom/pass.h"
#include "classroom/words.h"
#include "hosts/common/host_options.h"
#include "hosts/web/page_query.h"
#include "hosts/web/web_host.h"
#include "scenario/coil_list.h"

namespace vorti {
namespace {

EM_JS(void, TellPresets, (const char* json), {
  if (Module["onPresets"]) Module["onPresets"](UTF8ToString(json));
});
EM_JS(void, TellAnimation, (const char* json), {
  if (Module["onAnimation"]) Module["onAnimation"](UTF8ToString(json));
});
// A copy of the step's numbers: the module's memory may move before the page looks at them again.
EM_JS(void, TellStep, (double step, const double* numbers, int count), {
  if (!Module["onStep"]) return;
  const all = HEAPF64.slice(numbers >> 3, (numbers >> 3) + count);
  Module["onStep"](step, all[0], all[1], all[2], all);
});
EM_JS(void, TellMachine, (const char* json), {
  if (Module["onMachine"]) Module["onMachine"](UTF8ToString(json));
});
EM_JS(void, TellAnimationEnd, (), {
  if (Module["onAnimationEnd"]) Module["onAnimationEnd"]();
});

class Panel : public AnimationListener {
 public:
  void SetMachine(const classroom::MachineSettings& machine) { machine_ = machine; }

  // While a field turns: its pass again with the machine's new settings, and the step shown with them.
  void MachineChanged(const classroom::MachineSettings& machine, int64_t step_shown) {
    machine_ = machine;
    if (!pass_ || step_shown < 0) return;
    TellMachine(classroom::PassJson(*pass_, machine_).c_str());
    StepShown(step_shown);
  }

  // Keys typed for a restart: the next animation to begin is not yet theirs while one is pending.
  void RestartTyped() { ++restarts_pending_; }
  bool RestartPending() const { return restarts_pending_ > 0; }

  // The program has filled its coil table before the graphics start: the pass is read there.
  void AnimationBegan(const Machine&) override {
    if (restarts_pending_ > 0) --restarts_pending_;
    pass_ = RunningPass();
    TellAnimation(classroom::PassJson(*pass_, machine_).c_str());
  }
  void StepShown(int64_t step) override {
    if (!pass_) return;
    const std::vector<double> numbers =
        classroom::StepNumbers(classroom::GeometryAtStep(*pass_, step, machine_));
    TellStep(static_cast<double>(step), numbers.data(), static_cast<int>(numbers.size()));
  }
  void AnimationEnded() override { TellAnimationEnd(); }

 private:
  classroom::MachineSettings machine_;
  std::optional<classroom::Pass> pass_;
  int restarts_pending_ = 0;
};

Panel g_panel;

// The page's help names no hosts: it has one, and the query cannot choose.
std::string Usage(std::span<const std::string_view>) {
  const std::vector<std::string_view> presets = classroom::PresetNames();
  return PageUsageText(presets);
}

std::unique_ptr<Host> OpenPageHost(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<WebHost>();
  g_panel.SetMachine({options.PolePairs, options.Slip});
  host->SetListener(&g_panel);
  if (!host->Open(options, error)) return nullptr;
  return host;
}

// The text that an exported function gives back, ended by a NUL: good until the next call.
std::string g_reply;

}  // namespace
}  // namespace vorti

// The app's functions for the page's panel, documented in hosts/web/web_host.h.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* vorti_editor() {
  vorti::g_reply = vorti::classroom::EditorJson(vorti::classroom::Editor());
  return vorti::g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* vorti_check_coils(const char* answers, int length) {
  std::vector<std::string_view> fields;
  for (std::string_view rest(answers, static_cast<size_t>(length)); !rest.empty();) {
    const size_t end = rest.find('\n');
    fields.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  vorti::g_reply = vorti::classroom::CoilCheckJson(vorti::scenario::CheckCoilAnswers(fields));
  return vorti::g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int vorti_restart(const char* list, int length) {
  const vorti::scenario::CoilList coils =
      vorti::scenario::ParseCoilList(std::string_view(list, static_cast<size_t>(length)));
  if (!coils.Ok()) return -1;
  vorti::WebHost* host = vorti::OpenWebHostNow();
  if (!host || (host->Control().StepShown() < 0 && !vorti::g_panel.RestartPending())) return 0;
  // Any key but ESC stops the field and is taken as the stopping key; the dialog then reads the answers.
  host->TypeKeys(" " + vorti::scenario::DialogKeys(coils.Coils));
  vorti::g_panel.RestartTyped();
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* vorti_set_machine(const char* pole_pairs, int pole_pairs_length,
                                                   const char* slip, int slip_length) {
  using vorti::classroom::MachineRefusal;
  using vorti::classroom::MachineValue;
  const std::optional<int> pairs =
      vorti::ParsePolePairs(std::string_view(pole_pairs, static_cast<size_t>(pole_pairs_length)));
  const std::optional<double> s = vorti::ParseSlip(std::string_view(slip, static_cast<size_t>(slip_length)));
  std::optional<MachineRefusal> refusal;
  if (!pairs) {
    refusal =
        MachineRefusal{MachineValue::PolePairs, vorti::classroom::PolePairsRefusal(vorti::kMaxPolePairs)};
  } else if (!s) {
    refusal = MachineRefusal{MachineValue::Slip, vorti::classroom::SlipRefusal()};
  } else {
    vorti::WebHost* host = vorti::OpenWebHostNow();
    vorti::g_panel.MachineChanged({*pairs, *s}, host ? host->Control().StepShown() : -1);
  }
  vorti::g_reply = vorti::classroom::MachineCheckJson(refusal);
  return vorti::g_reply.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  vorti::TellPresets(vorti::classroom::PresetsJson().c_str());
  return vorti::RunApp(std::span<const char* const>(argv + 1, argc - 1),
                       {vorti::ParsePageQuery, vorti::Usage, vorti::OpenPageHost, "?", "?help"});
}
