// The web host: the machine on the canvas of a page (hosts/web/index.html), for a person at a browser.
// Emscripten only; the program's waits yield to the browser through ASYNCIFY.
//
//  [X] text screen: 8 x 16 glyphs, 640 x 400, shown at 4:3 (stretched to 480 rows, hosts/common/picture.h)
//  [X] graphics screen: 640 x 480
//  [X] size: scaled by whole factors without smoothing: the page sizes the canvas, the picture is always
//      640 x 480
//  [X] cursor blink: the VGA's (hosts/common/cursor_blink.h), where the console's cursor is while a line is
//      read
//  [X] keyboard: keydown on the document, translated as key_translation.h says (characters in code page 437,
//      PrintableCp437); Enter, Backspace, Esc, Tab and Ctrl-letters
//  [X] keys without a character: 0 and the second code: arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10
//  [X] Ctrl-Break: Ctrl+C and Ctrl+Pause/Break
//  [X] pacing: one animation step per 1/StepsPerSecond s (StepPacing), sleeping in between; at 0 the browser
//      still gets a turn once per 1/60 s of running
//  [X] hand-back: keys go back to the browser; the canvas shows the machine as the program left it (the text
//      screen after ESC), the page its "ended" state from the exit code
//  [X] no hang: every wait gives the browser its turn, at least once per 1/60 s, and the page always has keys
//      to give
//  [ ] mouse
//  [ ] sound
//  [ ] clipboard
//  [ ] input methods and dead-key compositions that reach the page only as text of an input field
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/cursor_blink.h"
#include "hosts/common/host_options.h"
#include "hosts/common/picture.h"
#include "hosts/common/step_pacing.h"
#include "platform/host.h"

struct EmscriptenKeyboardEvent;

namespace vorti {

class WebHost : public Host {
 public:
  WebHost() = default;
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Starts taking the page's keys; on failure says why in error.
  bool Open(const HostOptions& options, std::string& error);

  void Poll(Machine& machine) override;
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override;
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override;

 private:
  using Duration = Clock::duration;

  static int OnKeyDown(int event_type, const EmscriptenKeyboardEvent* event, void* host);
  void TakeKeys(Machine& machine);
  // Shows the machine, the cursor in its blink.
  void Show(const Machine& machine, Clock::time_point now);
  // Puts the machine's picture on the canvas when it differs from the one there.
  void Draw(const Machine& machine, bool cursor_on) noexcept;
  // Gives the browser its turn (events, drawing) and comes back at until or a little later.
  void SleepUntil(Clock::time_point until);

  bool taking_keys_ = false;
  std::deque<uint8_t> keys_;  // pressed since the machine last took them
  bool ctrl_break_ = false;

  StepPacing pacing_{0};
  Clock::time_point last_yield_;
  CursorBlink blink_{Clock::time_point{}};

  std::vector<uint8_t> indices_;  // of what the machine shows now
  std::vector<uint8_t> shown_;    // of what the canvas shows
  int shown_rows_ = 0;            // 0: nothing shown yet
  std::vector<uint8_t> rgba_;
};

// Opens the web host, or returns nullptr with a one-line reason in error.
std::unique_ptr<Host> OpenWebHost(const HostOptions& options, std::string& error);

}  // namespace vorti
