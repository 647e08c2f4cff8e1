// The entry point of the web version: the page's query is its options (index.html passes each name and value
// of ?rate=30 in turn), the host is the page's canvas, and every end leaves the page in its "ended" state
// (Module.onExit). The page's panel learns from here what the host cannot know: the presets, and each
// pass's coils with what their field does (the hooks in hosts/web/web_host.h).
#include <emscripten/emscripten.h>

#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_app.h"
#include "app/web_panel.h"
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
EM_JS(void, TellStep, (double step, double time, double x, double y), {
  if (Module["onStep"]) Module["onStep"](step, time, x, y);
});
EM_JS(void, TellAnimationEnd, (), {
  if (Module["onAnimationEnd"]) Module["onAnimationEnd"]();
});

class Panel : public AnimationListener {
 public:
  void AnimationBegan(const Machine& machine) override {
    pass_ = ReadPass(machine);
    TellAnimation(PassJson(pass_).c_str());
  }
  void StepShown(int64_t step) override {
    const double unknown = std::nan("");
    if (!pass_) {
      TellStep(static_cast<double>(step), unknown, unknown, unknown);
      return;
    }
    const analysis::Vector2 tip = TipAtStep(*pass_, step);
    TellStep(static_cast<double>(step), StepTime(pass_->PeriodScale, step), tip.X, tip.Y);
  }
  void AnimationEnded() override { TellAnimationEnd(); }

 private:
  std::optional<PanelPass> pass_;
};

Panel g_panel;

// The page's help names no hosts: it has one, and the query cannot choose.
std::string Usage(std::span<const std::string_view>) {
  const std::vector<std::string_view> presets = PresetNames();
  return PageUsageText(presets);
}

std::unique_ptr<Host> OpenPageHost(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<WebHost>();
  host->SetListener(&g_panel);
  if (!host->Open(options, error)) return nullptr;
  return host;
}

}  // namespace
}  // namespace vorti

int main(int argc, char** argv) {
  vorti::TellPresets(vorti::PresetsJson().c_str());
  return vorti::RunApp(std::span<const char* const>(argv + 1, argc - 1),
                       {vorti::ParsePageQuery, vorti::Usage, vorti::OpenPageHost, "?", "?help"});
}
