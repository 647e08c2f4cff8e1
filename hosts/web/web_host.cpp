#include "hosts/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/web/key_translation.h"
#include "platform/cp437.h"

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

// What the screen says, for the page's text of the screen: the rows and the redrawn texts one to a line (no
// character of the screen is a line end: code page 437 shows 10 as a glyph). In JavaScript, but read by the
// C++ preprocessor and clang-format: no === nor !==, which both would break apart.
// clang-format off
EM_JS(void, PutScreenText, (int graphics, const char* rows, const char* redrawn, int reading, double line,
                            int line_row, const char* question, const char* answer), {
  if (!Module["onScreenText"]) return;
  const lines = function(text) {
    const all = UTF8ToString(text);
    return all.length == 0 ? [] : all.split(String.fromCharCode(10));
  };
  Module["onScreenText"]({
    graphics: graphics != 0, rows: lines(rows), redrawn: lines(redrawn), reading: reading != 0, line: line,
    lineRow: line_row, question: UTF8ToString(question), answer: UTF8ToString(answer)
  });
});
// clang-format on

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (&line != &lines.front()) out += '\n';
    out += line;
  }
  return out;
}

// Any key stops the field, and any but ESC goes on to the next dialog: the page's stop is a blank.
constexpr uint8_t kStopKey = ' ';

// The host that the panel's calls reach: the one open.
WebHost* g_open = nullptr;

}  // namespace

WebHost::~WebHost() {
  HandBack();
}

// The page's screen: the keys typed while it has the focus are the program's; Tab, Space and Enter on the
// page's controls stay theirs.
constexpr const char* kScreen = "#screen";

bool WebHost::Open(const HostOptions& options, std::string& error) {
  const EMSCRIPTEN_RESULT result = emscripten_set_keydown_callback(kScreen, this, true, &WebHost::OnKeyDown);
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
  emscripten_set_keydown_callback(kScreen, nullptr, true, nullptr);
  if (frame_asked_) emscripten_cancel_animation_frame(frame_);
  frame_asked_ = false;
  showing_ = nullptr;
  taking_keys_ = false;
  if (g_open == this) g_open = nullptr;
  // The canvas stays on the ended page: it shows the machine as the program left it, which no wait has shown
  // (after ESC the graphics have closed since the last key poll), and with no cursor, as no line is read.
  Draw(TheMachine(), false);
  Tell(TheMachine());
}

int WebHost::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* host) {
  auto* self = static_cast<WebHost*>(host);
  const MachineKey key =
      TranslateKeyDown({event->key, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
  if (key.CtrlBreak) self->ctrl_break_ = true;
  self->keys_.insert(self->keys_.end(), key.Bytes.begin(), key.Bytes.begin() + key.Count);
  // A key taken is kept from the browser: Space would scroll the page, F5 reload.
  return key.Taken();
}

bool WebHost::PressKey(int character) {
  if (character < 0 || character > 255) return false;
  const auto byte = static_cast<uint8_t>(character);
  if (byte != KeyCharacter::Enter && byte != KeyCharacter::Backspace && byte != KeyCharacter::Esc &&
      !IsPrintableCp437(byte))
    return false;
  keys_.push_back(byte);
  return true;
}

bool WebHost::StopField() {
  if (!control_.Running()) return false;
  if (keys_.empty() && !ctrl_break_) keys_.push_back(kStopKey);
  return true;
}

void WebHost::TakeKeys(Machine& machine) {
  machine.Keys.insert(machine.Keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
  if (ctrl_break_) machine.CtrlBreak = true;
  ctrl_break_ = false;
}

void WebHost::TypeKeys(std::string_view bytes) {
  keys_.insert(keys_.end(), bytes.begin(), bytes.end());
}

void WebHost::SetRate(int steps_per_second) {
  pacing_ = StepPacing(steps_per_second);
  ++rate_changes_;
}

void WebHost::Poll(Machine& machine) {
  TakeKeys(machine);
  const int64_t step = control_.BeginPoll();
  if (listener_ && step == 0) listener_->AnimationBegan(machine);
  // The texts drawn since the last poll are the step's; at the first, those of the whole scene.
  redrawn_since_ = step == 0 ? machine.TextsDrawn : texts_at_poll_;
  Show(machine);
  texts_at_poll_ = machine.TextsDrawn;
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
  if (self->showing_) {
    self->Draw(*self->showing_, self->blink_.Shown(*self->showing_, Clock::now()));
    self->Tell(*self->showing_);
  }
  return EM_FALSE;
}

void WebHost::Tell(const Machine& machine) {
  ScreenText text = ReadScreen(machine, redrawn_since_);
  if (told_ && text == *told_) return;
  PutScreenText(text.Mode == DisplayMode::Graphics, Lines(text.Rows).c_str(), Lines(text.Redrawn).c_str(),
                text.Reading, text.Line, text.LineRow, text.Question.c_str(), text.Answer.c_str());
  told_ = std::move(text);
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

EMSCRIPTEN_KEEPALIVE int vorti_press_key(int character) {
  return vorti::g_open && vorti::g_open->PressKey(character) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int vorti_stop_field() {
  return vorti::g_open && vorti::g_open->StopField() ? 1 : 0;
}

}  // extern "C"

namespace vorti {

WebHost* OpenWebHostNow() {
  return g_open;
}

std::unique_ptr<Host> OpenWebHost(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<WebHost>();
  if (!host->Open(options, error)) return nullptr;
  return host;
}

}  // namespace vorti
