#include "hosts/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include "hosts/web/key_translation.h"

namespace vorti {
namespace {

// How long the program may keep the browser from its events and drawing, and how late a key may be noticed
// while one is awaited: one displayed frame.
constexpr auto kFrame = std::chrono::microseconds(1'000'000 / 60);

// The page shows the picture at its size (index.html): the text screen's 400 rows as they are, for it to
// stretch to 4:3 with rows of even height.
EM_JS(void, PutPicture, (const uint8_t* rgba, int width, int height), {
  if (!Module["onPicture"]) return;
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module["onPicture"](new ImageData(pixels, width, height));
});

// The host that the panel's calls reach: the one open.
WebHost* g_open = nullptr;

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
  g_open = this;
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
  if (frame_asked_) emscripten_cancel_animation_frame(frame_);
  frame_asked_ = false;
  showing_ = nullptr;
  taking_keys_ = false;
  if (g_open == this) g_open = nullptr;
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

void WebHost::SetRate(int steps_per_second) {
  pacing_ = StepPacing(steps_per_second);
  ++rate_changes_;
}

void WebHost::Poll(Machine& machine) {
  TakeKeys(machine);
  const int64_t step = control_.BeginPoll();
  if (listener_ && step == 0) listener_->AnimationBegan(machine);
  Show(machine);
  if (listener_) listener_->StepShown(step);
  WaitForStep(machine);
  const bool ends = machine.KeyArrived();
  control_.EndPoll(ends);
  if (ends && listener_) listener_->AnimationEnded();
}

void WebHost::WaitForStep(Machine& machine) {
  std::optional<Clock::time_point> due;
  uint64_t rate = rate_changes_;
  for (;;) {
    if (machine.KeyArrived()) return;
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = now + kFrame;
    if (control_.Paused()) {
      // A step asked is the person's: it does not wait for the pace.
      if (control_.TakeStep()) return;
      due.reset();
    } else if (!pacing_.Paced()) {
      if (now - last_yield_ < kFrame) return;
      SleepUntil(now);
      TakeKeys(machine);
      return;
    } else {
      // Asked again after a hold or a new rate, the pacing starts its count from now.
      if (!due || rate != rate_changes_) {
        due = pacing_.NextStepAt();
        rate = rate_changes_;
      }
      if (now >= *due) return;
      wake = std::min(wake, *due);
    }
    SleepUntil(wake);
    TakeKeys(machine);
  }
}

void WebHost::WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) {
  for (;;) {
    TakeKeys(machine);
    if (machine.KeyArrived()) return;
    const Clock::time_point now = Clock::now();
    if (deadline && now >= *deadline) return;
    Show(machine);
    Clock::time_point wake = now + kFrame;
    if (deadline) wake = std::min(wake, *deadline);
    SleepUntil(wake);
  }
}

void WebHost::Show(const Machine& machine) {
  showing_ = &machine;
  if (frame_asked_) return;
  frame_asked_ = true;
  frame_ = emscripten_request_animation_frame(&WebHost::OnFrame, this);
}

int WebHost::OnFrame(double, void* host) {
  auto* self = static_cast<WebHost*>(host);
  self->frame_asked_ = false;
  // The program is held at one of its waits, which alone give the browser its turn: the machine shows the
  // last step whole.
  if (self->showing_) self->Draw(*self->showing_, self->blink_.Shown(*self->showing_, Clock::now()));
  return EM_FALSE;
}

void WebHost::Draw(const Machine& machine, bool cursor_on) noexcept {
  const int rows = RenderIndices(machine, cursor_on, std::span<uint8_t, kPicturePixels>(indices_));
  const size_t size = static_cast<size_t>(rows) * kPictureWidth;
  if (rows == shown_rows_ && std::memcmp(indices_.data(), shown_.data(), size) == 0) return;
  // Row for row: the page stretches the text screen itself.
  ExpandToRgba(std::span<const uint8_t, kPicturePixels>(indices_), kPictureHeight,
               std::span<uint8_t, kPicturePixels * 4>(rgba_));
  PutPicture(rgba_.data(), kPictureWidth, rows);
  std::memcpy(shown_.data(), indices_.data(), size);
  shown_rows_ = rows;
}

void WebHost::SleepUntil(Clock::time_point until) {
  // Rounded up: waking a little early would only sleep again for less than a millisecond.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  emscripten_sleep(static_cast<unsigned>(std::max<decltype(ms)>(ms, 0)));
  last_yield_ = Clock::now();
}

}  // namespace vorti

// The panel's calls, documented in web_host.h. Before the host opens and after it has handed back, they do
// nothing.
extern "C" {

EMSCRIPTEN_KEEPALIVE int vorti_set_paused(int paused) {
  return vorti::g_open && vorti::g_open->Control().SetPaused(paused != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void vorti_step() {
  if (vorti::g_open) vorti::g_open->Control().AskStep();
}

EMSCRIPTEN_KEEPALIVE void vorti_set_rate(int steps_per_second) {
  if (vorti::g_open) vorti::g_open->SetRate(steps_per_second);
}

EMSCRIPTEN_KEEPALIVE int vorti_step_rate(int index) {
  constexpr int kRates = static_cast<int>(std::size(vorti::kStepRates));
  if (index < 0 || index > kRates) return -1;
  return index < kRates ? vorti::kStepRates[index] : 0;
}

// A double: JavaScript's number holds a count of steps of any length.
EMSCRIPTEN_KEEPALIVE double vorti_step_shown() {
  return vorti::g_open ? static_cast<double>(vorti::g_open->Control().StepShown()) : -1;
}

}  // extern "C"

namespace vorti {

std::unique_ptr<Host> OpenWebHost(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<WebHost>();
  if (!host->Open(options, error)) return nullptr;
  return host;
}

}  // namespace vorti
