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
#include "classroom/pass.h"
#include "hosts/web/page_query.h"
#include "hosts/web/web_host.h"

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
EM_JS(void, TellAnimationEnd, (), {
  if (Module["onAnimationEnd"]) Module["onAnimationEnd"]();
});

class Panel : public AnimationListener {
 public:
  void SetMachine(const classroom::MachineSettings& machine) { machine_ = machine; }

  // The program has filled its coil table before the graphics start: the pass is read there.
  void AnimationBegan(const Machine&) override {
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

}  // namespace
}  // namespace vorti

int main(int argc, char** argv) {
  vorti::TellPresets(vorti::classroom::PresetsJson().c_str());
  return vorti::RunApp(std::span<const char* const>(argv + 1, argc - 1),
                       {vorti::ParsePageQuery, vorti::Usage, vorti::OpenPageHost, "?", "?help"});
}
