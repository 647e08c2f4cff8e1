// The window host: the machine in one SDL2 window, for a person at a desktop.
//
//  [X] text screen: 8 x 16 glyphs, 640 x 400 (hosts/common/picture.h), shown at 4:3 as a monitor showed it
//  [X] graphics screen: 640 x 480
//  [X] size (WindowScale): the window opens as it was left (window_state.h), else at 85 % of the desktop's
//      usable area (window_size.h); the picture sharp, as large as the window allows at 4:3, as if by whole
//      factors and from there smoothly down (every pixel of the screens the same size, edges soft by at most
//      a pixel); or integer, whole factors only without smoothing (text rows stretched by 6/5, nearest
//      neighbour: some glyph rows one pixel taller, but not at 5x); letterboxed in black; resize and expose
//      redraw. A renderer that draws on the CPU gets the picture at its place's size (ScaledPicture, only
//      where it changed) to copy; a GPU scales it itself, by whole factors into a texture and from there down
//  [X] cursor blink: the VGA's (hosts/common/cursor_blink.h), where the console's cursor is while a line is
//      read
//  [X] keyboard: text input as code page 437 (hosts/common/utf8.h, PrintableCp437); Enter, Backspace, Esc,
//      Tab and Ctrl-letters
//  [X] keys without a character: 0 and the second code: arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10 but
//      F1 and F6, which are the panel's (where it could open)
//  [X] Ctrl-Break: Ctrl+Pause/Break and Ctrl+C, and SIGINT or SIGTERM (SDL's SDL_QUIT without a close
//      request)
//  [X] pacing: one animation step per 1/StepsPerSecond s (StepPacing), sleeping in between; vsync where the
//      driver has it
//  [X] hand-back: the window's size kept (window_state.h), the window closed and SDL's video ended; harmless
//      twice
//  [X] no hang: the X server going away ends the process with one line and exit code kExitDisplayGone,
//      instead of Xlib's lines and exit 1
//  [X] mouse, while the graphics show: a left click on the picture pauses and resumes the animation (a key
//      ends the pause, and reaches the program); the wheel steps the rate along kStepRates; the title says
//      which, and names the pass (its preset, or its coils). A right click shows or hides the panel
//  [ ] sound
//  [ ] clipboard
//  [X] full-screen toggle: F11 and Alt+Enter, which the program never sees
//  [X] the panel (panel_window.h, panel.h): beside the picture, below it or as a drawer (window_layout.h),
//      shown and hidden by F1, kept so in the window's state; F6 gives it the keys and back (Esc too), and so
//      does a click in one of its text fields. It takes presets and edited coils by typing them
//      (panel::Model::TakeCoils), pauses, steps, sets the pace, saves the picture and records a GIF into the
//      pictures folder (pictures_folder.h); F1 and F6 are the window's, which the program never sees
//  [X] a close request (the frame's close button, Alt+F4: SDL_WINDOWEVENT_CLOSE) ends the program with 0 in
//      either phase, as ESC does in the graphics: through EndProcess, the one way out
//  [X] the desktop's: the program's icon (window_icon.h), and the window class (WM_CLASS, Wayland's app ID)
//      of the desktop entry, kWindowClass
//  [X] refuses SDL's offscreen and dummy video drivers unless SDL_VIDEODRIVER asks for them, with the reason
//      in one line ("cannot open display :9"); what the system libraries print meanwhile is held back
//  [ ] Shift, Ctrl and Alt with keys without a character (only their plain codes are sent)
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/common/animation_control.h"
#include "hosts/common/cursor_blink.h"
#include "hosts/common/host_options.h"
#include "hosts/common/step_pacing.h"
#include "hosts/sdl/panel_model.h"
#include "hosts/sdl/panel_window.h"
#include "hosts/sdl/scaled_picture.h"
#include "hosts/sdl/window_layout.h"
#include "hosts/sdl/window_state.h"
#include "platform/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_Rect;

namespace vorti {

// Where the picture goes in a drawable area of width x height pixels, centred, and how it gets there. Both
// screens are shown at 4:3: the graphics' 640 x 480 pixels, and the text screen's 640 x 400 (rows 400),
// stretched to the 4:3 area.
//   Sharp: the largest 4:3 area that fits. The picture is enlarged by the smallest whole factors that cover
//     the area (nearest neighbour, so that every pixel becomes a block of the same size, and each of the text
//     screen's rows the same number of rows), and that is scaled down to the area linearly: by less than one
//     pixel in each block, which blurs no more than one pixel at each edge.
//   Integer: the largest whole multiple of 640 x 480 that fits, by nearest neighbour alone (the text screen's
//     rows stretched unevenly); an area smaller than 640 x 480 gets the largest 4:3 rectangle that fits.
struct PicturePlan {
  PictureArea Area;
  int FactorX = 1;  // the whole factors: across, and down the picture's rows
  int FactorY = 1;
  bool Linear = false;  // false: the picture goes to Area by nearest neighbour alone
};
PicturePlan PlanPicture(int width, int height, int rows, WindowScale scale);

// The window class, as the desktop entry's StartupWMClass and its own name have it: a dock ties the window to
// its launcher by it.
inline constexpr char kWindowClass[] = "io.github.vortimagnetic.Vortimagnetic";

class SdlHost : public Host {
 public:
  SdlHost() = default;
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window on the video subsystem that SDL_Init has started, which the host then owns (HandBack
  // ends it). On failure says why in error. model, which outlives the host, gives the panel what only the app
  // knows; without one the panel has no presets, analysis or files.
  bool Open(const HostOptions& options, std::string& error, panel::Model* model = nullptr);

  void Poll(Machine& machine) override;
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override;
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override;

  SDL_Window* Window() const { return window_; }
  bool FullScreen() const;
  bool Paused() const { return control_.Paused(); }
  int StepsPerSecond() const { return pacing_.StepsPerSecond(); }
  bool PanelShown() const { return panel_shown_; }
  void ShowPanel(bool shown);
  // Where the picture and the panel are, in the renderer's pixels, as the window is now.
  const WindowLayout& Layout();
  PanelWindow& PanelOfWindow() { return panel_; }
  // Whether the picture is scaled here (ScaledPicture) rather than by the renderer.
  bool ScalesHere() const { return scale_here_; }
  // The renderer scales the picture from now on, as a GPU does; for the tests, on a renderer without one.
  void LetTheRendererScale();
  // What the window shows of the machine, brought up to date: the drawable area's pixels as 0xRRGGBB, row by
  // row.
  // Empty when the renderer cannot read back or the window is closed.
  std::vector<uint32_t> ReadWindow(const Machine& machine, int& width, int& height);

 private:
  using Duration = Clock::duration;

  void TakeEvents(Machine& machine);
  // Waits for one event until the time given (as long as it takes without one), and takes it.
  void WaitForEvent(Machine& machine, std::optional<Clock::time_point> until);
  void HandleEvent(Machine& machine, const SDL_Event& event);
  // F1, F6, F11 and Alt+Enter, the Esc that leaves the panel, Ctrl-Break: the window's keys, which neither
  // the program nor the panel sees. Whether the key was one.
  bool HandleWindowKey(Machine& machine, const SDL_Event& event);
  void HandleKeyDown(Machine& machine, const SDL_Event& event);
  void HandleText(Machine& machine, const char* utf8);
  void HandleMouse(const Machine& machine, const SDL_Event& event);
  void ShowTitle(const Machine& machine);
  void ToggleFullScreen();
  void UpdateLayout();
  // The renderer's pixels per window coordinate.
  float PixelScale() const;
  // At the first key poll of an animation, and at each of its steps: the pass and the step's numbers for
  // the panel, the frame of a GIF under way.
  void AnimationBegan(const Machine& machine);
  void StepShown(const Machine& machine, int64_t step);
  // After the poll that left a key for the program.
  void AnimationEnded();
  PanelView View() const;
  // Does what the panel asked for.
  void Act(Machine& machine, const PanelRequests& requests);
  void Take(Machine& machine, const std::string& coil_list, const std::optional<std::string>& preset);
  // The name of a picture or a GIF of what the window shows: the pass's preset and the step.
  std::string PictureName() const;
  void SavePicture(const Machine& machine);
  void StartRecording(int steps);
  void FinishRecording();
  void Say(panel::Words message, bool error);
  // When the panel wants its next frame, if it does.
  std::optional<Clock::time_point> PanelWake() const;
  void ReadDisplayRate();
  // The size to open at: as it was left, where the state has it, else as large as fits well.
  WindowSize OpeningSize(WindowScale scale);
  // Notes the window's size while it is neither full screen nor maximized: that is the size to keep.
  void NoteWindowedSize();
  // Writes the state where it has changed; a failure is said in one line.
  void KeepState() noexcept;
  // The X server went away: says so and ends the process with kExitDisplayGone.
  [[noreturn]] static void DisplayWentAway(const char* display_name);

  // Brings the window up to date with the machine, presenting at most once per display frame. Returns the
  // time at which it needs to be called again although nothing else happens (the cursor's next blink, or a
  // present that waits for the next frame), if there is one.
  std::optional<Clock::time_point> Show(Machine& machine, Clock::time_point now);
  // The palette indices of what the machine shows, in indices_.
  void BuildPicture(const Machine& machine, bool cursor_on);
  enum class Drawn {
    Picture,  // the back buffer holds the picture, for the caller to present or read
    Nothing,  // nothing had changed since the last draw, and the back buffer is as it was presented
    Failed,
  };
  // Draws the picture in its place (layout_.Picture), black around it, and the panel in its own: all of it
  // when whole is set or the renderer needs it, otherwise what it must for the back buffer to show the
  // picture, and the panel where panel_changed says that it has changed.
  Drawn Draw(const Machine& machine, bool whole, bool panel_changed = false);
  // Draw's way where the renderer draws on the CPU: the picture scaled here, then copied as it is. Sets
  // whole where it drew all of the picture's place.
  Drawn DrawScaled(int rows, const WindowRect& place, bool& whole);
  // The picture cannot be scaled here: says so once, and lets the renderer scale it from then on.
  void GiveUpScaling(const char* why);
  // The picture in texture_'s source rectangle, enlarged by whole factors into enlarged_; nullptr when the
  // renderer cannot.
  SDL_Texture* Enlarge(const SDL_Rect& source, int width, int height);
  // Sharp scaling cannot be had here: says so once, and scales by whole factors from then on.
  void GiveUpSharpScale(const char* why);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint32_t format_ = 0;              // of the textures' pixels (SDL_PixelFormatEnum)
  SDL_Texture* texture_ = nullptr;   // the picture, 640 x 480 at most
  SDL_Texture* enlarged_ = nullptr;  // the picture by whole factors, a render target (sharp scaling)
  int enlarged_width_ = 0;
  int enlarged_height_ = 0;
  // Where the renderer draws on the CPU: the picture at its place's size, and the texture that it is copied
  // from, of that size.
  bool scale_here_ = false;
  bool keeps_back_buffer_ = false;
  ScaledPicture scaled_;
  SDL_Texture* scaled_texture_ = nullptr;
  int scaled_width_ = 0;
  int scaled_height_ = 0;
  int scaled_output_width_ = 0;  // the drawable area's size at the last draw
  int scaled_output_height_ = 0;
  bool video_started_ = false;
  // SIGPIPE's action before the host opened: while it is open, a write to an X server that went away fails
  // with EPIPE, which Xlib reports as the display lost, where the signal would have ended the process.
  struct sigaction pipe_action_ {};
  WindowScale scale_ = WindowScale::Sharp;
  std::string title_;

  StepPacing pacing_{0};
  Duration frame_gap_{};  // the least time between two presents
  std::optional<Clock::time_point> last_present_;
  CursorBlink blink_{Clock::time_point{}};

  std::vector<uint8_t> picture_;      // the text screen as palette indices, 640 x 400
  std::span<const uint8_t> indices_;  // what the machine shows now: picture_, or the framebuffer
  std::vector<uint8_t> shown_;        // those last presented (where the renderer scales)
  DisplayMode shown_mode_ = DisplayMode::Text;
  bool redraw_ = true;  // the window has lost its contents or changed its size
  bool minimized_ = false;
  AnimationControl control_;  // the pause (a click, the panel) and the step that the picture shows

  panel::Model* model_ = nullptr;
  PanelWindow panel_;
  bool panel_shown_ = true;
  WindowLayout layout_;
  WindowLayout drawn_layout_;  // as the back buffer has it
  panel::MachineSettings settings_;
  std::vector<panel::Preset> presets_;
  panel::Editor editor_;
  std::optional<panel::Pass> pass_;  // of the animation that runs or ran last
  panel::StepNumbers numbers_;       // of the step that the picture shows
  int64_t numbers_step_ = -1;
  std::string taken_preset_;
  panel::Words message_;
  bool message_error_ = false;
  uint64_t panel_version_ = 0;  // counts the changes above, for the panel to draw them
  // What the panel showed last, to know when its numbers have changed.
  struct PanelState {
    bool Animating = false;
    bool Paused = false;
    int64_t Step = -1;
    int Rate = 0;
    bool FullScreen = false;
    uint64_t Version = 0;
    friend bool operator==(const PanelState&, const PanelState&) = default;
  };
  PanelState panel_state_;
  std::optional<Clock::time_point> last_panel_frame_;
  std::unique_ptr<panel::Recording> recording_;
  std::string recording_path_;
  int recorded_ = -1;  // steps in the GIF under way, -1 when none
  int recording_steps_ = 0;

  std::string state_folder_;  // empty where there is none to keep the state in
  WindowState read_state_;    // as read when the window opened
  WindowState state_;         // as it is now
  bool keep_state_ = false;   // the window opened: its state is kept when it closes
};

// Starts SDL's video and opens the window. Returns nullptr with a one-line reason in error when there is no
// display to open it on.
std::unique_ptr<Host> OpenSdlHost(const HostOptions& options, std::string& error,
                                  panel::Model* model = nullptr);

}  // namespace vorti
