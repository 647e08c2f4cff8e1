#include "hosts/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "hosts/web/key_translation.h"

namespace vorti {
namespace {

// How long the program may keep the browser from its events and drawing, and how late a key may be noticed
// while one is awaited: one displayed frame.
constexpr auto kFrame = std::chrono::microseconds(1'000'000 / 60);

// The page (index.html) gives Module.canvas and, optionally, Module.onPicture, told of every new picture.
EM_JS(void, PutPicture, (const uint8_t* rgba, int width, int height), {
  const canvas = Module["canvas"];
  if (!canvas) return;
  if (!Module["vortiContext"]) Module["vortiContext"] = canvas.getContext("2d", {alpha : false});
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module["vortiContext"].putImageData(new ImageData(pixels, width, height), 0, 0);
  if (Module["onPicture"]) Module["onPicture"]();
});

}  // namespace

WebHost::~WebHost() {
  HandBack();
}

bool WebHost::Open(const HostOptions& options, std::string& error) {
  // On the document, so that keys still reach the program when the canvas has lost the focus to the page.
  const EMSCRIPTEN_RESULT result =
      emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebHost::OnKeyDown);
  if (result != EMSCRIPTEN_RESULT_SUCCESS) {
    error = "cannot take the keys of the page (Emscripten's result " + std::to_string(result) + ")";
    return false;
  }
  taking_keys_ = true;
  pacing_ = StepPacing(options.StepsPerSecond);
  indices_.assign(kPicturePixels, 0);
  shown_.assign(kPicturePixels, 0);
  rgba_.assign(kPicturePixels * 4, 0);
  last_yield_ = Clock::now();
  blink_ = CursorBlink(last_yield_);
  return true;
}

void WebHost::HandBack() noexcept {
  if (!taking_keys_) return;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
  taking_keys_ = false;
  // The canvas stays on the ended page: it shows the machine as the program left it, which no wait has shown
  // (after ESC the graphics have closed since the last key poll), and with no cursor, as no line is read.
  Draw(TheMachine(), false);
}

int WebHost::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* host) {
  auto* self = static_cast<WebHost*>(host);
  const MachineKey key =
      TranslateKeyDown({event->key, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
  if (key.CtrlBreak) self->ctrl_break_ = true;
  self->keys_.insert(self->keys_.end(), key.Bytes.begin(), key.Bytes.begin() + key.Count);
  // A key taken is kept from the browser: Space would scroll the page, Tab move the focus, F5 reload.
  return key.Taken();
}

void WebHost::TakeKeys(Machine& machine) {
  machine.Keys.insert(machine.Keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
  if (ctrl_break_) machine.CtrlBreak = true;
  ctrl_break_ = false;
}

void WebHost::Poll(Machine& machine) {
  TakeKeys(machine);
  const Clock::time_point now = Clock::now();
  Show(machine, now);
  if (!pacing_.Paced()) {
    if (now - last_yield_ >= kFrame) {
      SleepUntil(now);
      TakeKeys(machine);
    }
    return;
  }
  if (machine.KeyArrived()) return;
  const Clock::time_point due = pacing_.NextStepAt();
  while (!machine.KeyArrived() && Clock::now() < due) {
    SleepUntil(due);
    TakeKeys(machine);
  }
}

void WebHost::WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) {
  for (;;) {
    TakeKeys(machine);
    if (machine.KeyArrived()) return;
    const Clock::time_point now = Clock::now();
    if (deadline && now >= *deadline) return;
    Show(machine, now);
    Clock::time_point wake = now + kFrame;
    if (deadline) wake = std::min(wake, *deadline);
    SleepUntil(wake);
  }
}

void WebHost::Show(const Machine& machine, Clock::time_point now) {
  Draw(machine, blink_.Shown(machine, now));
}

void WebHost::Draw(const Machine& machine, bool cursor_on) noexcept {
  const int rows = RenderIndices(machine, cursor_on, std::span<uint8_t, kPicturePixels>(indices_));
  const size_t size = static_cast<size_t>(rows) * kPictureWidth;
  if (rows == shown_rows_ && std::memcmp(indices_.data(), shown_.data(), size) == 0) return;
  ExpandToRgba(std::span<const uint8_t, kPicturePixels>(indices_), rows,
               std::span<uint8_t, kPicturePixels * 4>(rgba_));
  PutPicture(rgba_.data(), kPictureWidth, kPictureHeight);
  std::memcpy(shown_.data(), indices_.data(), size);
  shown_rows_ = rows;
}

void WebHost::SleepUntil(Clock::time_point until) {
  // Rounded up: waking a little early would only sleep again for less than a millisecond.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  emscripten_sleep(static_cast<unsigned>(std::max<decltype(ms)>(ms, 0)));
  last_yield_ = Clock::now();
}

std::unique_ptr<Host> OpenWebHost(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<WebHost>();
  if (!host->Open(options, error)) return nullptr;
  return host;
}

}  // namespace vorti
