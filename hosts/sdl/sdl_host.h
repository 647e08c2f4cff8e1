// The window host: the machine in one SDL2 window, for a person at a desktop.
//
//  [X] text screen: 8 x 16 glyphs, 640 x 400 (hosts/common/picture.h), shown at 4:3 as a monitor showed it
//  [X] graphics screen: 640 x 480
//  [X] size: scaled by whole factors without smoothing, letterboxed in black; resize and expose redraw
//      (text rows stretched by 6/5, nearest neighbour: some glyph rows one pixel taller, but not at 5x)
//  [X] cursor blink: the VGA's (hosts/common/cursor_blink.h), where the console's cursor is while a line is
//      read
//  [X] keyboard: text input as code page 437 (hosts/common/utf8.h, PrintableCp437); Enter, Backspace, Esc,
//      Tab and Ctrl-letters
//  [X] keys without a character: 0 and the second code: arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10
//  [X] Ctrl-Break: Ctrl+Pause/Break and Ctrl+C; closing the window counts as one
//  [X] pacing: one animation step per 1/StepsPerSecond s (StepPacing), sleeping in between; vsync where the
//      driver has it
//  [X] hand-back: the window closed and SDL's video ended; harmless twice
//  [X] no hang: the X server going away ends the process with one line and exit code kExitDisplayGone,
//      instead of Xlib's lines and exit 1
//  [ ] mouse
//  [ ] sound
//  [ ] clipboard
//  [X] full-screen toggle: F11 and Alt+Enter, which the program never sees
//  [X] refuses SDL's offscreen and dummy video drivers unless SDL_VIDEODRIVER asks for them, with the reason
//      in one line ("cannot open display :9"); what the system libraries print meanwhile is held back
//  [ ] Shift, Ctrl and Alt with keys without a character (only their plain codes are sent)
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/cursor_blink.h"
#include "hosts/common/step_pacing.h"
#include "hosts/host_options.h"
#include "platform/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace vorti {

// Where the 4:3 picture goes in a drawable area of width x height pixels: the largest whole multiple of
// 640 x 480 that fits, centred (the text screen's 400 rows are stretched to the 480 rows of that area). An
// area smaller than 640 x 480 gets the largest 4:3 rectangle that fits.
struct PictureArea {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};
PictureArea FitPicture(int width, int height);

class SdlHost : public Host {
 public:
  SdlHost() = default;
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window on the video subsystem that SDL_Init has started, which the host then owns (HandBack
  // ends it). On failure says why in error.
  bool Open(const HostOptions& options, std::string& error);

  void Poll(Machine& machine) override;
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override;
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override;

  SDL_Window* Window() const { return window_; }
  bool FullScreen() const;
  // What the window shows of the machine, drawn afresh: the drawable area's pixels as 0xRRGGBB, row by row.
  // Empty when the renderer cannot read back or the window is closed.
  std::vector<uint32_t> ReadWindow(const Machine& machine, int& width, int& height);

 private:
  using Duration = Clock::duration;

  void TakeEvents(Machine& machine);
  // Waits for one event until the time given (as long as it takes without one), and takes it.
  void WaitForEvent(Machine& machine, std::optional<Clock::time_point> until);
  void HandleEvent(Machine& machine, const SDL_Event& event);
  void HandleKeyDown(Machine& machine, const SDL_Event& event);
  void HandleText(Machine& machine, const char* utf8);
  void ToggleFullScreen();
  void ReadDisplayRate();
  // The X server went away: says so and ends the process with kExitDisplayGone.
  [[noreturn]] static void DisplayWentAway(const char* display_name);

  // Brings the window up to date with the machine, presenting at most once per display frame. Returns the
  // time at which it needs to be called again although nothing else happens (the cursor's next blink, or a
  // present that waits for the next frame), if there is one.
  std::optional<Clock::time_point> Show(const Machine& machine, Clock::time_point now);
  void BuildPicture(const Machine& machine, bool cursor_on);
  // Clears the drawable area and copies the picture into its place; the caller presents or reads it.
  bool Draw(const Machine& machine);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;

  StepPacing pacing_{0};
  Duration frame_gap_{};  // the least time between two presents
  std::optional<Clock::time_point> last_present_;
  CursorBlink blink_{Clock::time_point{}};

  std::vector<uint8_t> picture_;  // palette indices of what the machine shows now, 640 x 480 at most
  std::vector<uint8_t> shown_;    // those last presented
  DisplayMode shown_mode_ = DisplayMode::Text;
  bool redraw_ = true;  // the window has lost its contents or changed its size
  bool minimized_ = false;
};

// Starts SDL's video and opens the window. Returns nullptr with a one-line reason in error when there is no
// display to open it on.
std::unique_ptr<Host> OpenSdlHost(const HostOptions& options, std::string& error);

}  // namespace vorti
