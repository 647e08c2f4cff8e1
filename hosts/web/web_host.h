// The web host: the machine on the canvas of a page (index.html, written from hosts/web/index.html.in), for a
// person at a browser.
// Emscripten only; the program's waits yield to the browser through ASYNCIFY.
//
//  [X] text screen: 8 x 16 glyphs, 640 x 400, shown by the page at 4:3
//  [X] graphics screen: 640 x 480
//  [X] size: the page's: as large as fits, at 4:3, sharp at any size (the picture drawn at the smallest whole
//      factor that covers its place, without smoothing, then scaled down to it smoothly)
//  [X] cursor blink: the VGA's (hosts/common/cursor_blink.h), where the console's cursor is while a line is
//      read
//  [X] keyboard: keydown on the page's screen (the canvas) while it has the focus, translated as
//      key_translation.h says (characters in code page 437, PrintableCp437); Enter, Backspace, Esc and
//      Ctrl-letters; Tab is the page's, to move the focus. The page's key pad types through vorti_press_key
//  [X] keys without a character: 0 and the second code: arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10
//  [X] Ctrl-Break: Ctrl+C and Ctrl+Pause/Break
//  [X] pacing: one animation step per 1/StepsPerSecond s (StepPacing), sleeping in between; at 0 the browser
//      still gets a turn once per 1/60 s of running; the page's panel changes the rate, pauses and steps. The
//      picture is drawn once a displayed frame at any rate, the last step as it is then: the steps between
//      two frames are run, not drawn
//  [X] hand-back: keys go back to the browser; the canvas shows the machine as the program left it (the text
//      screen after ESC), the page its "ended" state from the exit code
//  [X] no hang: every wait gives the browser its turn, at least once per 1/60 s, and the page always has keys
//      to give
//  [ ] mouse
//  [ ] sound
//  [ ] clipboard
//  [ ] input methods and dead-key compositions that reach the page only as text of an input field
//  [X] the screen in words (screen_text.h), for the page's text of the screen that screen readers read
//
// The page (index.html, panel.js) and the module talk through these alone.
//
// From the page, C functions that the module exports, called as Module._name(...):
//   vorti_set_paused(paused)   1 holds the animation at its key polls, 0 lets it go on; ignored while no
//                              animation runs. Returns whether it is held. While held the program is simply
//                              not given its next poll, as a slower machine would not, and a key still stops
//                              the animation; the animation's end ends the hold.
//   vorti_step()               while held: one step more (each call one step)
//   vorti_set_rate(steps)      animation steps per second from now on, 0 as fast as it can (as ?rate)
//   vorti_step_rate(index)     the panel's speeds, slowest first, the steps of the window's mouse wheel
//                              (kStepRates): the index-th of them, 0 (as fast as it can) after the last, -1
//                              past that
//   vorti_step_shown()         the index of the animation step that the picture shows (0 for the first), or
//                              -1 when no animation runs; a double
//   vorti_press_key(character) a key of the page's key pad, as typed on the keyboard: a character of code
//                              page 437, Enter (13), Backspace (8) or Esc (27). Returns 1 when taken, 0 for
//                              any other value
//   vorti_stop_field()         while an animation runs, a key (a blank) to stop it, unless one is already on
//                              its way; returns 1 when the animation stops at its next poll, 0 when none runs
// and the app's (app/web_main.cpp), which take text as UTF-8 in the module's memory (Module._malloc, then
// Module.HEAPU8; a pointer and a length in bytes for each text) and give JSON (classroom/editor.h) as a
// pointer to UTF-8 ended by a NUL, good until the next call:
//   vorti_editor()             the coil editor's values (their heads, units and sliders) and its buttons'
//                              words (EditorJson)
//   vorti_check_coils(answers, length)  the editor's fields, 8 or 12 answers each followed by "\n" (a
//                              field's text holds no line end): whether the dialog takes them, and why not,
//                              naming the coil and its value (CoilCheckJson)
//   vorti_restart(list, length)  a coil list (as ?coils): while an animation runs, or a restart typed before
//                              has not begun its animation, types a key that stops the field and the list's
//                              answers after it, as ?coils types them, and returns 1; 0 when no field turns
//                              (the page then loads its address anew), -1 for a list that the dialog refuses
//   vorti_set_machine(p, p_length, s, s_length)  the panel's machine from now on, its pole pairs and slip as
//                              ?pole-pairs and ?slip take them: whether they are taken, and why not
//                              (MachineCheckJson); while a field turns, the pass comes again with them
//                              (onMachine), then the step shown (onStep)
// From the module, Module's hooks that the page sets (each optional):
//   Module.onPicture(image)    a new picture, an ImageData of 640 x 480 or, for the text screen, 640 x 400;
//                              its pixels are the module's memory, good only during the call. At most once
//                              a displayed frame, from the browser's requestAnimationFrame, with the machine
//                              as it is then (and once more at the program's end)
//   Module.onPresets(json)     at the start: the presets, [{"name", "coils", "description", "words"}, ...]
//   Module.onAnimation(json)   an animation has begun: its pass, PassJson in classroom/pass.h
//   Module.onStep(step, t, x, y, numbers)  the picture shows a new step: its index, its time in s, the
//                              resultant's tip in A/m, and a Float64Array of the step's numbers in the order
//                              of the pass's "step_numbers" (t, x and y first; NaN where one does not apply)
//   Module.onMachine(json)     the pass again, with the machine that vorti_set_machine has set
//   Module.onAnimationEnd()    a key has ended the animation
//   Module.onScreenText(text)  what the screen says has changed (ScreenText, screen_text.h): {graphics, rows,
//                              redrawn (the graphics' texts drawn in the last step), reading, line,
//                              lineRow, question, answer}, strings and arrays of strings; with the picture,
//                              at most once a displayed frame
//   Module.onRuntimeInitialized()  Emscripten's: the exported functions are there, before the program starts
// The app's side (the presets, the pass) comes from app/web_main.cpp through an AnimationListener.
#pragma once

#include <cstdint>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/animation_control.h"
#include "hosts/common/cursor_blink.h"
#include "hosts/common/host_options.h"
#include "hosts/common/picture.h"
#include "hosts/common/step_pacing.h"
#include "platform/host.h"

#include "hosts/web/screen_text.h"

struct EmscriptenKeyboardEvent;

namespace vorti {

// Told by the host at the animation's key polls, for what the host cannot know (the pass's coils).
class AnimationListener {
 public:
  virtual ~AnimationListener() = default;
  // At an animation's first poll, the picture showing its first step; the text screen holds the dialog.
  virtual void AnimationBegan(const Machine& machine) = 0;
  // At each poll: the picture shows step `step`, from 0.
  virtual void StepShown(int64_t step) = 0;
  // After the poll that left a key for the program, which stops the animation at it.
  virtual void AnimationEnded() = 0;
};

class WebHost : public Host {
 public:
  WebHost() = default;
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Before Open; listener outlives the host.
  void SetListener(AnimationListener* listener) { listener_ = listener; }
  // Starts taking the page's keys and the panel's calls (one host at a time); on failure says why in error.
  bool Open(const HostOptions& options, std::string& error);

  // The panel's calls (the exported functions above).
  AnimationControl& Control() { return control_; }
  void SetRate(int steps_per_second);
  bool PressKey(int character);
  bool StopField();
  // Keys typed for the person, the machine's bytes, after those pressed so far.
  void TypeKeys(std::string_view bytes);

  void Poll(Machine& machine) override;
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override;
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override;

 private:
  using Duration = Clock::duration;

  static int OnKeyDown(int event_type, const EmscriptenKeyboardEvent* event, void* host);
  void TakeKeys(Machine& machine);
  // Returns when the program may draw its next step: at once when a key has come, while held when a step is
  // asked, otherwise at the pace.
  void WaitForStep(Machine& machine);
  // Shows the machine at the browser's next displayed frame, as it is then, the cursor in its blink, and
  // tells the page what its screen says: steps that come between two frames are not drawn.
  void Show(const Machine& machine);
  static int OnFrame(double time, void* host);
  // Tells the page what the screen says when that has changed.
  void Tell(const Machine& machine);
  // Puts the machine's picture on the canvas when it differs from the one there.
  void Draw(const Machine& machine, bool cursor_on) noexcept;
  // Gives the browser its turn (events, drawing) and comes back at until or a little later.
  void SleepUntil(Clock::time_point until);

  bool taking_keys_ = false;
  std::vector<uint8_t> keys_;  // pressed since the machine last took them
  bool ctrl_break_ = false;

  StepPacing pacing_{0};
  uint64_t rate_changes_ = 0;
  Clock::time_point last_yield_;
  AnimationControl control_;
  AnimationListener* listener_ = nullptr;
  CursorBlink blink_{Clock::time_point{}};

  const Machine* showing_ = nullptr;  // what the next frame shows
  bool frame_asked_ = false;
  long frame_ = 0;                // the frame asked for, to cancel it
  std::vector<uint8_t> indices_;  // of what the machine shows now
  std::vector<uint8_t> shown_;    // of what the canvas shows
  int shown_rows_ = 0;            // 0: nothing shown yet
  std::vector<uint8_t> rgba_;

  uint32_t texts_at_poll_ = 0;  // Machine::TextsDrawn at the last key poll
  uint32_t redrawn_since_ = 0;  // the texts after this one are the step's
  std::optional<ScreenText> told_;
};

// The host that is open, from Open to its hand-back; nullptr otherwise.
WebHost* OpenWebHostNow();

// Opens the web host, or returns nullptr with a one-line reason in error.
std::unique_ptr<Host> OpenWebHost(const HostOptions& options, std::string& error);

}  // namespace vorti
