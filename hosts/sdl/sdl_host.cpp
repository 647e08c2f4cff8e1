#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/fatal_error.h"
#include "hosts/common/exit_codes.h"
#include "hosts/common/picture.h"
#include "hosts/common/utf8.h"
#include "hosts/sdl/display_connection.h"
#include "hosts/sdl/pictures_folder.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_size.h"
#include "platform/cp437.h"
#include "platform/text_render.h"

namespace vorti {
namespace {

constexpr int kWidth = Machine::kWidth;
constexpr int kHeight = Machine::kHeight;

// Wake-ups come a millisecond or two late; without this slack a 60 Hz animation on a 60 Hz display would find
// the frame not quite over at every other step and show only half of the steps.
constexpr auto kFrameSlack = std::chrono::milliseconds(2);

SdlHost* g_window_host = nullptr;  // the host whose window is open

// SDL_VIDEODRIVER may name one driver or a comma-separated list of them.
bool EnvironmentAsksFor(std::string_view driver) {
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (!wanted) return false;
  std::string_view list = wanted;
  for (;;) {
    const size_t comma = list.find(',');
    const std::string name(list.substr(0, comma));
    if (SDL_strcasecmp(name.c_str(), std::string(driver).c_str()) == 0) return true;
    if (comma == std::string_view::npos) return false;
    list.remove_prefix(comma + 1);
  }
}

bool DriverAllowed(std::string_view driver) {
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  return !wanted || !*wanted || EnvironmentAsksFor(driver);
}

struct KeyWithoutCharacter {
  SDL_Keycode Sym;
  uint8_t Code;
  // The keypad's keys move the cursor while Num Lock is off, as on the PC; with it on they type digits, which
  // arrive as text.
  bool Keypad;
};
constexpr KeyWithoutCharacter kKeysWithoutCharacter[] = {
    {SDLK_UP, KeyCode::Up, false},         {SDLK_DOWN, KeyCode::Down, false},
    {SDLK_LEFT, KeyCode::Left, false},     {SDLK_RIGHT, KeyCode::Right, false},
    {SDLK_HOME, KeyCode::Home, false},     {SDLK_END, KeyCode::End, false},
    {SDLK_PAGEUP, KeyCode::PageUp, false}, {SDLK_PAGEDOWN, KeyCode::PageDown, false},
    {SDLK_INSERT, KeyCode::Insert, false}, {SDLK_DELETE, KeyCode::Delete, false},
    {SDLK_KP_8, KeyCode::Up, true},        {SDLK_KP_2, KeyCode::Down, true},
    {SDLK_KP_4, KeyCode::Left, true},      {SDLK_KP_6, KeyCode::Right, true},
    {SDLK_KP_7, KeyCode::Home, true},      {SDLK_KP_1, KeyCode::End, true},
    {SDLK_KP_9, KeyCode::PageUp, true},    {SDLK_KP_3, KeyCode::PageDown, true},
    {SDLK_KP_0, KeyCode::Insert, true},    {SDLK_KP_PERIOD, KeyCode::Delete, true},
};

// The second code of a key without a character, or 0 for any other key.
uint8_t SecondCode(const SDL_Keysym& key) {
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10)
    return static_cast<uint8_t>(KeyCode::F1 + (key.sym - SDLK_F1));
  const bool num_lock = (key.mod & KMOD_NUM) != 0;
  for (const KeyWithoutCharacter& k : kKeysWithoutCharacter)
    if (k.Sym == key.sym) return k.Keypad && num_lock ? 0 : k.Code;
  return 0;
}

// A key that the host has dealt with may still bring its text event (Ctrl+A as "a" on some systems), which
// SDL queues right behind the key.
void DropTextOfKey() {
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
      next.type == SDL_TEXTINPUT)
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
}

// Whether the renderer is OpenGL drawn by the CPU (Mesa's llvmpipe, as under Xvfb, in virtual machines and
// over remote desktops). Such a GL costs about three times what SDL's own software renderer does for this
// picture: the animation at 60 steps per second took 19 % of a core against 6 % under Xvfb.
bool GlDrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get_string ? get_string(GL_RENDERER) : nullptr;
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  return SDL_strstr(text, "llvmpipe") || SDL_strstr(text, "softpipe") ||
         SDL_strstr(text, "Software Rasterizer");
}

// SDL's software renderer, or a GL drawn by the CPU that was asked for by name: the picture is best scaled
// here, where only what changed needs to be.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  return (info.flags & SDL_RENDERER_SOFTWARE) != 0 || SDL_strcmp(info.name, "software") == 0 ||
         GlDrawsOnTheCpu(renderer);
}

// SDL's software renderer draws straight on the window's surface, which keeps what was drawn from one
// present to the next.
bool KeepsBackBuffer(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && SDL_strcmp(info.name, "software") == 0;
}

int SoftwareRendererIndex() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

// The layout of the textures' pixels: 0xAARRGGBB, or 0x00RRGGBB where the window's surface has that, which
// the picture is written in all the same. SDL's software renderer copies and scales between textures and the
// window without converting only where they have the same layout; converting doubled the cost of sharp
// scaling.
Uint32 PictureFormat(SDL_Window* window, SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetWindowPixelFormat(window) != SDL_PIXELFORMAT_RGB888 || SDL_GetRendererInfo(renderer, &info) != 0)
    return SDL_PIXELFORMAT_ARGB8888;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) return SDL_PIXELFORMAT_RGB888;
  return SDL_PIXELFORMAT_ARGB8888;
}

void SetIcon(SDL_Window* window) {
  if (kWindowIcon.Width == 0) return;
  // SDL copies the pixels into the window's property at once.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kWindowIcon.Rgba),
                                                         kWindowIcon.Width, kWindowIcon.Height, 32,
                                                         kWindowIcon.Width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) {
    std::fprintf(stderr, "vortimagnetic: the window has no icon: %s\n", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

PicturePlan PlanPicture(int width, int height, int rows, WindowScale scale) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  PicturePlan plan;
  PictureArea& area = plan.Area;
  const int factor = std::min(width / kWidth, height / kHeight);
  if (scale == WindowScale::Integer && factor >= 1) {
    area.Width = kWidth * factor;
    area.Height = kHeight * factor;
    plan.FactorX = factor;
    plan.FactorY = factor;
  } else {
    if (width * 3 <= height * 4) {
      area.Width = width;
      area.Height = width * 3 / 4;
    } else {
      area.Width = height * 4 / 3;
      area.Height = height;
    }
    if (scale == WindowScale::Sharp) {
      auto cover = [](int size, int source) { return std::max(1, (size + source - 1) / source); };
      plan.FactorX = cover(area.Width, kWidth);
      plan.FactorY = cover(area.Height, rows);
      plan.Linear = area.Width != plan.FactorX * kWidth || area.Height != plan.FactorY * rows;
    }
  }
  area.X = (width - area.Width) / 2;
  area.Y = (height - area.Height) / 2;
  return plan;
}

SdlHost::~SdlHost() {
  HandBack();
}

bool SdlHost::Open(const HostOptions& options, std::string& error, panel::Model* model) {
  video_started_ = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &pipe_action_);
  model_ = model;
  g_window_host = this;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && SDL_strcmp(driver, "x11") == 0) WatchXConnection(DisplayWentAway);
  const WindowSize size = OpeningSize(options.Scale);
  // In the display's own pixels where it scales windows (Wayland, macOS): the whole factors stay sharp.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("vortimagnetic", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.Width,
                             size.Height, flags);
  if (window_) {
    SetIcon(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    // A renderer without vsync still works: the pacing below does not rely on it.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // A GL drawn by the CPU gives way to SDL's software renderer, unless the person chose a renderer with
    // SDL_RENDER_DRIVER. The window's surface, which that renderer draws on, must not use the GL either.
    if (renderer_ && !SDL_getenv("SDL_RENDER_DRIVER") && GlDrawsOnTheCpu(renderer_)) {
      if (const int software = SoftwareRendererIndex(); software >= 0) {
        SDL_DestroyRenderer(renderer_);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, software, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
      }
    }
  }
  if (renderer_) {
    format_ = PictureFormat(window_, renderer_);
    texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  }
  if (!texture_ || SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    HandBack();
    return false;
  }
  // Every pixel is opaque: copied, not blended.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  scale_ = options.Scale;
  title_ = "vortimagnetic";
  scale_here_ = DrawsOnTheCpu(renderer_);
  keeps_back_buffer_ = KeepsBackBuffer(renderer_);
  if (!scale_here_ && scale_ == WindowScale::Sharp && !SDL_RenderTargetSupported(renderer_))
    GiveUpSharpScale("the renderer cannot draw into a texture");
  SDL_StartTextInput();

  picture_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  shown_ = picture_;
  indices_ = picture_;
  pacing_ = StepPacing(options.StepsPerSecond);
  ReadDisplayRate();
  blink_ = CursorBlink(Clock::now());
  state_.Size = size;
  keep_state_ = true;

  SDL_Rect usable{0, 0, kWidth, kHeight};
  SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable);
  const int font = PanelFontPixels(static_cast<int>(static_cast<float>(usable.h) * PixelScale()));
  if (std::string why; !panel_.Open(window_, renderer_, font, why)) {
    // The program runs all the same, in the whole window.
    std::fprintf(stderr, "vortimagnetic: the window has no panel: %s\n", why.c_str());
  }
  if (model_) {
    presets_ = model_->Presets();
    editor_ = model_->CoilEditor();
  }
  settings_ = {options.PolePairs, options.Slip};
  panel_.Widgets().SetSettings(settings_);
  return true;
}
void SdlHost::ShowPanel(bool shown) {
  if (shown == panel_shown_) return;
  panel_shown_ = shown;
  if (!shown) panel_.SetFocused(false);
  panel_.AskFrame();
  redraw_ = true;
}

float SdlHost::PixelScale() const {
  int window_width = 0;
  int window_height = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || window_width <= 0) return 1;
  return static_cast<float>(width) / static_cast<float>(window_width);
}

void SdlHost::UpdateLayout() {
  int width = 0;
  int height = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
  layout_ = LayOutWindow(width, height, panel_shown_ && panel_.IsOpen(), panel_.BesideWidth(),
                         panel_.BelowHeight());
}

const WindowLayout& SdlHost::Layout() {
  UpdateLayout();
  return layout_;
}

WindowSize SdlHost::OpeningSize(WindowScale scale) {
  state_folder_ = WindowStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  std::string problem;
  if (!state_folder_.empty()) read_state_ = ReadWindowState(state_folder_, problem);
  if (!problem.empty()) std::fprintf(stderr, "vortimagnetic: %s\n", problem.c_str());
  state_ = read_state_;
  panel_shown_ = read_state_.PanelShown.value_or(true);
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (read_state_.Size) return FitWindowSize(*read_state_.Size, known ? usable.w : 0, known ? usable.h : 0);
  // The panel's width in the desktop's coordinates, as its font's size follows the desktop's.
  const int panel =
      panel_shown_ ? PanelWindow::BesideWidthFor(PanelFontPixels(known ? usable.h : kHeight)) : 0;
  if (!known) return {kWidth + panel, kHeight};
  return FirstWindowSize(usable.w, usable.h, panel, scale);
}

void SdlHost::NoteWindowedSize() {
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
    return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width > 0 && height > 0) state_.Size = WindowSize{width, height};
}

void SdlHost::KeepState() noexcept {
  try {
    if (state_ == read_state_) return;
    std::string problem;
    if (state_folder_.empty()) {
      problem = "the window's size is not kept: neither XDG_STATE_HOME nor HOME is an absolute path";
    } else if (WriteWindowState(state_folder_, state_, problem)) {
      read_state_ = state_;
    }
    if (!problem.empty()) std::fprintf(stderr, "vortimagnetic: %s\n", problem.c_str());
  } catch (...) {
    // Out of memory on the way out: the state stays as it was on the disk.
  }
}

void SdlHost::HandBack() noexcept {
  if (keep_state_ && window_) {
    NoteWindowedSize();
    state_.PanelShown = panel_shown_;
    KeepState();
  }
  keep_state_ = false;
  // A GIF that has not reached its last step is not left behind half written.
  if (recording_) recording_->Abandon();
  recording_.reset();
  recorded_ = -1;
  panel_.Close();
  if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  scaled_texture_ = nullptr;
  enlarged_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_started_) {
    SDL_Quit();
    StopWatchingXConnection();
    sigaction(SIGPIPE, &pipe_action_, nullptr);
  }
  video_started_ = false;
  if (g_window_host == this) g_window_host = nullptr;
}

void SdlHost::DisplayWentAway(const char* display_name) {
  static bool ending = false;
  // Broken again on the way out: no second hand-back, no second message.
  if (ending) std::_Exit(kExitDisplayGone);
  ending = true;
  if (SdlHost* host = g_window_host) {
    // The window, the renderer and SDL are let go of without a word to the display, which cannot hear it:
    // Xlib would only come back here. The process ends now, which frees them.
    host->panel_.Forget();
    host->scaled_texture_ = nullptr;
    host->enlarged_ = nullptr;
    host->texture_ = nullptr;
    host->renderer_ = nullptr;
    host->window_ = nullptr;
    host->video_started_ = false;
  }
  std::fprintf(stderr, "vortimagnetic: the display %s went away\n", display_name);
  EndProcess(kExitDisplayGone);
}

bool SdlHost::FullScreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlHost::ToggleFullScreen() {
  if (SDL_SetWindowFullscreen(window_, FullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    std::fprintf(stderr, "vortimagnetic: cannot switch full screen: %s\n", SDL_GetError());
  redraw_ = true;
}

void SdlHost::ReadDisplayRate() {
  int rate = 60;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    rate = mode.refresh_rate;
  const Duration frame = std::chrono::duration_cast<Duration>(std::chrono::seconds(1)) / rate;
  frame_gap_ = std::max(Duration::zero(), frame - std::chrono::duration_cast<Duration>(kFrameSlack));
}

void SdlHost::Poll(Machine& machine) {
  if (!window_) return;
  const int64_t step = control_.BeginPoll();
  if (step == 0) AnimationBegan(machine);
  StepShown(machine, step);
  TakeEvents(machine);
  Show(machine, Clock::now());
  if (!machine.KeyArrived()) {
    pacing_.NextStepAt();
    // The wheel or the panel may move the next step while it is waited for, a click or the panel hold it; a
    // key ends both waits, and a step asked while held ends the one.
    while (!machine.KeyArrived()) {
      if (control_.Paused()) {
        if (control_.TakeStep()) break;
        WaitForEvent(machine, Show(machine, Clock::now()));
        continue;
      }
      const Clock::time_point due = pacing_.StepAt();
      if (Clock::now() >= due) break;
      const std::optional<Clock::time_point> panel = PanelWake();
      WaitForEvent(machine, panel ? std::min(*panel, due) : due);
      if (redraw_ || panel_.FrameWanted()) Show(machine, Clock::now());
    }
  }
  const bool ends = machine.KeyArrived();
  control_.EndPoll(ends);
  if (ends) AnimationEnded();
  ShowTitle(machine);
}

void SdlHost::AnimationBegan(const Machine& machine) {
  pass_.reset();
  if (model_) pass_ = model_->PassOfAnimation(machine, settings_);
  numbers_step_ = -1;
  ++panel_version_;
}

void SdlHost::StepShown(const Machine& machine, int64_t) {
  if (recording_) {
    std::string error;
    if (!recording_->Take(machine, error)) {
      recording_->Abandon();
      recording_.reset();
      recorded_ = -1;
      Say({"GIF non salvata: " + error, "GIF not saved"}, true);
    } else if (++recorded_ == recording_steps_) {
      FinishRecording();
    }
    ++panel_version_;
  }
}

void SdlHost::AnimationEnded() {
  // A GIF keeps the steps that it has.
  if (recording_) FinishRecording();
  numbers_step_ = -1;
  ++panel_version_;
}

void SdlHost::WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) {
  if (!window_) {
    // Only a fault of the program's own set-up gets here: the window is handed back on the way out.
    std::fputs("vortimagnetic: a key is awaited after the window was closed\n", stderr);
    std::abort();
  }
  for (;;) {
    TakeEvents(machine);
    if (machine.KeyArrived()) return;
    const Clock::time_point now = Clock::now();
    if (deadline && now >= *deadline) return;
    std::optional<Clock::time_point> wake = Show(machine, now);
    // The panel may have typed keys.
    if (machine.KeyArrived()) return;
    if (deadline && (!wake || *deadline < *wake)) wake = deadline;
    WaitForEvent(machine, wake);
  }
}

void SdlHost::TakeEvents(Machine& machine) {
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) HandleEvent(machine, event);
}

void SdlHost::WaitForEvent(Machine& machine, std::optional<Clock::time_point> until) {
  int timeout_ms = -1;  // as long as it takes
  if (until) {
    const Clock::duration left = *until - Clock::now();
    if (left <= Clock::duration::zero()) return;
    // Rounded up: waking a little early would only wait again for less than a millisecond, in a busy loop.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    timeout_ms = static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeout_ms) == 1) HandleEvent(machine, event);
  TakeEvents(machine);
}

void SdlHost::HandleEvent(Machine& machine, const SDL_Event& event) {
  // The window's own keys come first, wherever the focus is; then what is the panel's.
  if (event.type == SDL_KEYDOWN && HandleWindowKey(machine, event)) return;
  if (panel_shown_ && panel_.TakeEvent(event, layout_.Panel, PixelScale())) return;
  switch (event.type) {
    case SDL_QUIT:
      // SIGINT or SIGTERM, which SDL's handlers turn into this: the console ends the process at its next
      // operation. A close request never gets here: its SDL_QUIT comes after its SDL_WINDOWEVENT_CLOSE.
      machine.CtrlBreak = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(machine, event);
      break;
    case SDL_TEXTINPUT:
      HandleText(machine, event.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      HandleMouse(machine, event);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // Some drivers block a vsync'd present to a window that is not shown.
          minimized_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimized_ = false;
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          ReadDisplayRate();
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          NoteWindowedSize();
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          // The person closed the window: the program ends as ESC ends it, with 0 and through the one way
          // out, which hands the window back. ESC itself would not do in the text phase, where it is an
          // answer's key, nor behind another key that stops the animation first.
          EndProcess(0);
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      break;
    default:
      break;
  }
}

bool SdlHost::HandleWindowKey(Machine& machine, const SDL_Event& event) {
  const SDL_Keysym& key = event.key.keysym;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  const bool first = event.key.repeat == 0;
  if (ctrl && (key.sym == SDLK_PAUSE || (key.sym == SDLK_c && !alt))) {
    machine.CtrlBreak = true;
  } else if (key.sym == SDLK_F11 || (alt && enter)) {
    if (first) ToggleFullScreen();
  } else if (key.sym == SDLK_F1 && panel_.IsOpen()) {
    if (first) ShowPanel(!panel_shown_);
  } else if (key.sym == SDLK_F6 && panel_.IsOpen()) {
    if (first) {
      ShowPanel(true);
      panel_.SetFocused(!panel_.Focused());
    }
  } else if (key.sym == SDLK_ESCAPE && panel_shown_ && panel_.Focused() && !panel_.EditingText()) {
    // Esc leaves the panel, as it leaves a dialog; only a second one reaches the program.
    panel_.SetFocused(false);
  } else {
    return false;
  }
  DropTextOfKey();
  return true;
}

void SdlHost::HandleKeyDown(Machine& machine, const SDL_Event& event) {
  const SDL_Keysym& key = event.key.keysym;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  // AltGr comes as Ctrl+Alt on some systems: with Alt held, Ctrl+letter is a character of the layout.
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;

  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    machine.Keys.push_back(KeyCharacter::Ctrl(static_cast<char>(key.sym)));
    DropTextOfKey();
    return;
  }
  // These bring no text event: SDL drops the control characters.
  uint8_t character = 0;
  if (enter) {
    character = KeyCharacter::Enter;
  } else if (key.sym == SDLK_BACKSPACE) {
    character = KeyCharacter::Backspace;
  } else if (key.sym == SDLK_ESCAPE) {
    character = KeyCharacter::Esc;
  } else if (key.sym == SDLK_TAB) {
    character = KeyCharacter::Tab;
  }
  if (character != 0) {
    machine.Keys.push_back(character);
    return;
  }
  if (const uint8_t code = SecondCode(key); code != 0) {
    machine.Keys.push_back(0);
    machine.Keys.push_back(code);
  }
}

void SdlHost::HandleText(Machine& machine, const char* utf8) {
  // The control range comes as key events (Enter, Ctrl-letters), not as text.
  for (std::string_view text = utf8; !text.empty();) {
    const Utf8Decoded decoded = DecodeUtf8(text);
    if (decoded.Result == Utf8Result::Character) {
      if (const std::optional<uint8_t> byte = PrintableCp437(decoded.Code)) machine.Keys.push_back(*byte);
    }
    text.remove_prefix(decoded.Length);
  }
}

void SdlHost::HandleMouse(const Machine& machine, const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_RIGHT && panel_.IsOpen()) {
    ShowPanel(!panel_shown_);
    return;
  }
  // A click that takes the keys back from the panel does only that.
  if (event.type == SDL_MOUSEBUTTONDOWN && panel_shown_ && (panel_.Focused() || panel_.EditingText())) {
    panel_.SetFocused(false);
    return;
  }
  // Only the animation has a pace to hold or change; in the text phase a click is the window's focus.
  if (machine.Mode != DisplayMode::Graphics) return;
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    if (event.button.button == SDL_BUTTON_LEFT) control_.SetPaused(!control_.Paused());
    return;
  }
  int notches = event.wheel.y;  // away from the person: faster
  if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  if (notches != 0) pacing_.SetStepsPerSecond(ChangeStepRate(pacing_.StepsPerSecond(), notches));
}

void SdlHost::ShowTitle(const Machine& machine) {
  // ASCII only: the process keeps the C locale, in which Xlib cannot convert anything else for the title
  // that window managers show (_NET_WM_NAME), which then keeps its old text. Preset names and coil lists are.
  std::string title = "vortimagnetic";
  if (machine.Mode == DisplayMode::Graphics) {
    if (pass_ && control_.Running())
      title += " - " + (pass_->Scenario == "coils" ? "coils " + pass_->CoilList : pass_->Scenario);
    const int rate = pacing_.StepsPerSecond();
    std::string speed = "as fast as it can";
    if (rate > 0) speed = std::to_string(rate) + (rate == 1 ? " step/s" : " steps/s");
    title += control_.Paused() ? " - paused" : " - " + speed;
  }
  if (title == title_) return;
  SDL_SetWindowTitle(window_, title.c_str());
  title_ = std::move(title);
}

std::optional<Host::Clock::time_point> SdlHost::Show(Machine& machine, Clock::time_point now) {
  ShowTitle(machine);
  if (minimized_) return std::nullopt;
  std::optional<Clock::time_point> wake = blink_.NextChange(machine, now);
  const bool cursor_on = blink_.Shown(machine, now);
  auto earliest = [&wake](std::optional<Clock::time_point> other) {
    if (!wake || (other && *other < *wake)) return other;
    return wake;
  };
  if (last_present_ && now < *last_present_ + frame_gap_) return earliest(*last_present_ + frame_gap_);

  UpdateLayout();
  bool panel_changed = false;
  if (layout_.Place != PanelPlace::Hidden) {
    // A new step asks for a frame only where the panel shows something that follows it.
    const int64_t step = panel_.Widgets().ShowsTheStep() ? control_.StepShown() : -1;
    const PanelState state{control_.Running(),       control_.Paused(), step,
                           pacing_.StepsPerSecond(), FullScreen(),      panel_version_};
    if (!(state == panel_state_)) {
      panel_state_ = state;
      panel_.AskFrame();
    }
    // A new size is drawn at once, with the picture.
    const bool resized = panel_.NeedsFrameFor(layout_.Panel);
    if (resized) panel_.AskFrame();
    if (panel_.FrameWanted() && (resized || !last_panel_frame_ || now >= *last_panel_frame_ + frame_gap_)) {
      // The step's numbers only for a frame, and once a step.
      if (model_ && pass_ && control_.Running() && numbers_step_ != control_.StepShown()) {
        numbers_ = model_->StepOf(control_.StepShown(), settings_);
        numbers_step_ = control_.StepShown();
      }
      PanelRequests requests;
      panel_changed = panel_.RunFrame(View(), layout_.Panel, PixelScale(), requests);
      last_panel_frame_ = now;
      Act(machine, requests);
      ShowTitle(machine);
    }
  }

  BuildPicture(machine, cursor_on);
  // The picture scaled here knows itself what has changed.
  const bool compare = !scale_here_;
  if (compare && !redraw_ && !panel_changed && machine.Mode == shown_mode_ &&
      std::memcmp(indices_.data(), shown_.data(), indices_.size()) == 0)
    return earliest(PanelWake());
  const Drawn drawn = Draw(machine, redraw_, panel_changed);
  if (drawn == Drawn::Nothing) return earliest(PanelWake());
  if (drawn == Drawn::Picture) SDL_RenderPresent(renderer_);
  last_present_ = Clock::now();  // after the present, which vsync may hold until the display's frame
  if (compare) std::memcpy(shown_.data(), indices_.data(), indices_.size());
  shown_mode_ = machine.Mode;
  redraw_ = drawn == Drawn::Failed;
  return earliest(PanelWake());
}

std::optional<Host::Clock::time_point> SdlHost::PanelWake() const {
  if (layout_.Place == PanelPlace::Hidden || !panel_.FrameWanted()) return std::nullopt;
  if (!last_panel_frame_) return Clock::now();
  return *last_panel_frame_ + frame_gap_;
}

PanelView SdlHost::View() const {
  PanelView view;
  view.Animating = control_.Running();
  view.Paused = control_.Paused();
  view.Step = control_.StepShown();
  view.Rate = pacing_.StepsPerSecond();
  view.FullScreen = FullScreen();
  view.WritesFiles = model_ && model_->WritesFiles();
  view.Presets = &presets_;
  if (model_) {
    view.Editor = &editor_;
    view.CheckCoils = [model = model_](const std::vector<std::string>& answers) {
      return model->CheckCoils(answers);
    };
  }
  view.Pass = pass_ ? &*pass_ : nullptr;
  view.Numbers = numbers_step_ >= 0 && numbers_step_ == view.Step ? &numbers_ : nullptr;
  view.TakenPreset = taken_preset_;
  view.Message = message_;
  view.MessageIsError = message_error_;
  view.RecordedSteps = recording_ ? recorded_ : -1;
  view.RecordingSteps = recording_steps_;
  return view;
}

void SdlHost::Act(Machine& machine, const PanelRequests& requests) {
  if (requests.Hide) ShowPanel(false);
  if (requests.FocusPicture) panel_.SetFocused(false);
  if (requests.FocusPanel) panel_.SetFocused(true);
  if (requests.TogglePause) control_.SetPaused(!control_.Paused());
  if (requests.Step) control_.AskStep();
  if (requests.Rate) pacing_.SetStepsPerSecond(*requests.Rate);
  if (requests.ToggleFullScreen) ToggleFullScreen();
  if (requests.SavePicture) SavePicture(machine);
  if (requests.RecordSteps) StartRecording(*requests.RecordSteps);
  if (requests.Settings) {
    settings_ = *requests.Settings;
    // The pass is read again with its new machine while it runs, its step's numbers with it.
    if (model_ && control_.Running()) {
      pass_ = model_->PassOfAnimation(machine, settings_);
      if (pass_ && numbers_step_ >= 0) numbers_ = model_->StepOf(numbers_step_, settings_);
    }
    ++panel_version_;
  }
  if (requests.Take) Take(machine, *requests.Take, requests.TakePreset);
}

void SdlHost::Take(Machine& machine, const std::string& coil_list, const std::optional<std::string>& preset) {
  if (!model_) return;
  const panel::Take take = model_->TakeCoils(machine, coil_list);
  if (!take.Taken()) {
    Say(take.Refusal, true);
    return;
  }
  for (const char key : take.Keys) machine.Keys.push_back(static_cast<uint8_t>(key));
  taken_preset_ = preset.value_or("");
  if (preset) {
    Say({"Preso l'esempio " + *preset, "preset taken"}, false);
  } else {
    Say({"Prese le bobine " + coil_list, "coils taken"}, false);
  }
}

void SdlHost::Say(panel::Words message, bool error) {
  message_ = std::move(message);
  message_error_ = error;
  ++panel_version_;
}

// What the file's name says of the picture: the pass's preset (or "coils") and its step.
std::string SdlHost::PictureName() const {
  if (!control_.Running()) return "vortimagnetic-text-screen";
  const std::string scenario = pass_ ? pass_->Scenario + "-" : "";
  return "vortimagnetic-" + scenario + "step-" + std::to_string(control_.StepShown());
}

void SdlHost::SavePicture(const Machine& machine) {
  if (!model_ || !model_->WritesFiles()) return;
  std::string error;
  const std::string path = NewFileIn(PicturesFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                                     PictureName(), ".png", error);
  if (path.empty() || !model_->SavePicture(machine, path, error)) {
    Say({"Immagine non salvata: " + error, "picture not saved"}, true);
    return;
  }
  Say({"Immagine salvata in " + path, "picture saved"}, false);
}

void SdlHost::StartRecording(int steps) {
  if (!model_ || !model_->WritesFiles() || recording_ || !control_.Running() || steps <= 0) return;
  std::string error;
  const std::string base = PictureName() + "-" + std::to_string(steps) + "-steps";
  recording_path_ =
      NewFileIn(PicturesFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), base, ".gif", error);
  if (!recording_path_.empty())
    recording_ = model_->RecordGif(recording_path_, pacing_.StepsPerSecond(), error);
  if (!recording_) {
    Say({"GIF non avviata: " + error, "GIF not started"}, true);
    return;
  }
  recorded_ = 0;
  recording_steps_ = steps;
  Say({}, false);
}

void SdlHost::FinishRecording() {
  std::string error;
  const int steps = recorded_;
  if (recorded_ > 0 && recording_->Finish(error)) {
    const std::string of = steps == recording_steps_ ? "" : " di " + std::to_string(recording_steps_);
    Say({"GIF di " + std::to_string(steps) + of + " passi salvata in " + recording_path_,
         "GIF of " + std::to_string(steps) + " steps saved"},
        false);
  } else {
    recording_->Abandon();
    if (steps == 0) error = "nessun passo registrato";
    Say({"GIF non salvata: " + error, "GIF not saved"}, true);
  }
  recording_.reset();
  recorded_ = -1;
}

void SdlHost::BuildPicture(const Machine& machine, bool cursor_on) {
  if (machine.Mode == DisplayMode::Graphics) {
    indices_ = machine.Frame;  // as it is, not copied
    return;
  }
  const int rows = RenderIndices(machine, cursor_on, std::span<uint8_t, kPicturePixels>(picture_));
  indices_ = std::span<const uint8_t>(picture_).first(static_cast<size_t>(rows) * kWidth);
}

SdlHost::Drawn SdlHost::Draw(const Machine& machine, bool whole, bool panel_changed) {
  UpdateLayout();
  // The picture and the panel have moved: all of the window is drawn anew.
  whole = whole || !(layout_ == drawn_layout_);
  const int rows = machine.Mode == DisplayMode::Text ? kTextPixelHeight : kHeight;
  const WindowRect& place = layout_.Picture;
  Drawn drawn = Drawn::Failed;
  bool drawn_whole = whole;
  if (scale_here_) drawn = DrawScaled(rows, place, drawn_whole);
  // Given up, the renderer scales it.
  if (!scale_here_ && drawn == Drawn::Failed) {
    const SDL_Rect source{0, 0, kWidth, rows};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &source, &pixels, &pitch) != 0) return Drawn::Failed;
    for (int y = 0; y < rows; ++y) {
      auto* row =
          reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
      IndicesToArgb(indices_.subspan(static_cast<size_t>(y) * kWidth, kWidth),
                    std::span<uint32_t>(row, kWidth));
    }
    SDL_UnlockTexture(texture_);

    const PicturePlan plan = PlanPicture(place.Width, place.Height, rows, scale_);
    SDL_Texture* picture = texture_;
    SDL_Rect from = source;
    if (plan.Linear && (plan.FactorX > 1 || plan.FactorY > 1)) {
      from = {0, 0, kWidth * plan.FactorX, rows * plan.FactorY};
      picture = Enlarge(source, from.w, from.h);
      // Drawn again at whole factors, which need no texture of their own.
      if (!picture) return Draw(machine, true, panel_changed);
    }
    SDL_SetTextureScaleMode(picture, plan.Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_Rect target{place.X + plan.Area.X, place.Y + plan.Area.Y, plan.Area.Width, plan.Area.Height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, &from, &target);
    drawn = Drawn::Picture;
    drawn_whole = true;
  }
  if (drawn == Drawn::Failed) return drawn;
  // After the picture, whose changes may have been drawn under a drawer.
  const bool drawer = layout_.Place == PanelPlace::Drawer && drawn == Drawn::Picture;
  if (layout_.Place != PanelPlace::Hidden && (drawn_whole || panel_changed || drawer)) {
    if (panel_.NeedsFrameFor(layout_.Panel)) {
      // Not drawn at this size yet (ReadWindow before a present): its place black until its frame.
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      const SDL_Rect panel{layout_.Panel.X, layout_.Panel.Y, layout_.Panel.Width, layout_.Panel.Height};
      SDL_RenderFillRect(renderer_, &panel);
      panel_.AskFrame();
    } else if (!panel_.Draw(layout_.Panel, drawn_whole || drawer)) {
      return Drawn::Failed;
    }
    drawn = Drawn::Picture;
  }
  drawn_layout_ = layout_;
  return drawn;
}

SdlHost::Drawn SdlHost::DrawScaled(int rows, const WindowRect& place, bool& whole) {
  const PicturePlan plan = PlanPicture(place.Width, place.Height, rows, scale_);
  const PictureArea& area = plan.Area;
  // The picture's place on the window.
  const int left = place.X + area.X;
  const int top = place.Y + area.Y;
  if (area.Width == 0 || area.Height == 0) {
    scaled_output_width_ = 0;  // the picture is drawn whole when it has a place again
    whole = true;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    const SDL_Rect all{place.X, place.Y, place.Width, place.Height};
    return SDL_RenderFillRect(renderer_, &all) == 0 ? Drawn::Picture : Drawn::Failed;
  }
  scaled_.Plan(area.Width, area.Height, rows, plan.FactorX, plan.FactorY, plan.Linear);
  const std::vector<PictureArea>& changed = scaled_.Update(indices_);
  // What failed to reach the window is drawn again, all of it, the next time.
  auto failed = [this] {
    scaled_.Forget();
    return Drawn::Failed;
  };
  // The texture is drawn again whole when the window has lost its contents (it may have lost them too). A
  // renderer that keeps its back buffer from one present to the next needs only the changes copied there.
  bool upload_all = whole;
  whole = whole || !keeps_back_buffer_ || place.Width != scaled_output_width_ ||
          place.Height != scaled_output_height_;
  if (!scaled_texture_ || scaled_width_ != area.Width || scaled_height_ != area.Height) {
    if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
    scaled_width_ = area.Width;
    scaled_height_ = area.Height;
    scaled_texture_ =
        SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, area.Width, area.Height);
    if (!scaled_texture_ || SDL_SetTextureBlendMode(scaled_texture_, SDL_BLENDMODE_NONE) != 0) {
      GiveUpScaling(SDL_GetError());
      return failed();
    }
    upload_all = true;
    whole = true;
  }
  if (!whole && changed.empty()) return Drawn::Nothing;
  scaled_output_width_ = place.Width;
  scaled_output_height_ = place.Height;
  // Drawn straight into the texture, each rectangle that it locks written whole.
  auto draw = [&](const PictureArea& r) {
    const SDL_Rect rect{r.X, r.Y, r.Width, r.Height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(scaled_texture_, &rect, &pixels, &pitch) != 0) return false;
    scaled_.Draw(indices_, r, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / sizeof(uint32_t));
    SDL_UnlockTexture(scaled_texture_);
    return true;
  };
  if (upload_all && !draw({0, 0, area.Width, area.Height})) return failed();
  for (const PictureArea& r : changed) {
    if (!upload_all && !draw(r)) return failed();
    if (!whole) {
      const SDL_Rect from{r.X, r.Y, r.Width, r.Height};
      const SDL_Rect target{left + r.X, top + r.Y, r.Width, r.Height};
      if (SDL_RenderCopy(renderer_, scaled_texture_, &from, &target) != 0) return failed();
    }
  }
  if (!whole) return Drawn::Picture;
  // Black around the picture in its place, not under it: the picture covers its area, every pixel opaque.
  SDL_Rect bars[4];
  int count = 0;
  const int right = left + area.Width;
  const int bottom = top + area.Height;
  const int place_right = place.X + place.Width;
  const int place_bottom = place.Y + place.Height;
  if (left > place.X) bars[count++] = {place.X, place.Y, left - place.X, place.Height};
  if (right < place_right) bars[count++] = {right, place.Y, place_right - right, place.Height};
  if (top > place.Y) bars[count++] = {left, place.Y, area.Width, top - place.Y};
  if (bottom < place_bottom) bars[count++] = {left, bottom, area.Width, place_bottom - bottom};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (count > 0 && SDL_RenderFillRects(renderer_, bars, count) != 0) return failed();
  const SDL_Rect target{left, top, area.Width, area.Height};
  if (SDL_RenderCopy(renderer_, scaled_texture_, nullptr, &target) != 0) return failed();
  return Drawn::Picture;
}

void SdlHost::GiveUpScaling(const char* why) {
  std::fprintf(stderr, "vortimagnetic: the renderer scales the window's picture from now on (%s)\n", why);
  LetTheRendererScale();
}

void SdlHost::LetTheRendererScale() {
  scale_here_ = false;
  redraw_ = true;
  if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
  scaled_texture_ = nullptr;
  if (scale_ == WindowScale::Sharp && !SDL_RenderTargetSupported(renderer_))
    GiveUpSharpScale("the renderer cannot draw into a texture");
}

SDL_Texture* SdlHost::Enlarge(const SDL_Rect& source, int width, int height) {
  if (!enlarged_ || enlarged_width_ != width || enlarged_height_ != height) {
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_width_ = width;
    enlarged_height_ = height;
    enlarged_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!enlarged_) {
      GiveUpSharpScale(SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE);
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  const bool drawn = SDL_SetRenderTarget(renderer_, enlarged_) == 0 &&
                     SDL_RenderCopy(renderer_, texture_, &source, nullptr) == 0;
  const std::string why = drawn ? "" : SDL_GetError();
  if (SDL_SetRenderTarget(renderer_, nullptr) != 0 || !drawn) {
    GiveUpSharpScale(drawn ? SDL_GetError() : why.c_str());
    return nullptr;
  }
  return enlarged_;
}

void SdlHost::GiveUpSharpScale(const char* why) {
  std::fprintf(stderr, "vortimagnetic: the window scales by whole factors only (%s)\n", why);
  scale_ = WindowScale::Integer;
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  enlarged_ = nullptr;
}

std::vector<uint32_t> SdlHost::ReadWindow(const Machine& machine, int& width, int& height) {
  width = 0;
  height = 0;
  if (!window_) return {};
  BuildPicture(machine, blink_.Shown(machine, Clock::now()));
  const Drawn drawn = Draw(machine, redraw_);
  if (drawn == Drawn::Failed) return {};
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           w * static_cast<int>(sizeof(uint32_t))) != 0)
    return {};
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  if (drawn == Drawn::Picture) redraw_ = true;  // the back buffer now holds a picture that was not presented
  width = w;
  height = h;
  return pixels;
}

std::unique_ptr<Host> OpenSdlHost(const HostOptions& options, std::string& error, panel::Model* model) {
  // What SDL's look for a display makes the system libraries print is no news to the person: the reason of a
  // refusal below says what matters, in one line.
  HoldDisplayMessages();
  // SDL 2 takes the window class from its environment alone, as its video starts; one that the person set
  // stays. The process starts no other program that would inherit it.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  if (DriverAllowed("x11")) LetPassGoneWindowErrors();
  std::optional<std::string> refusal;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    refusal = SDL_GetError();
  } else {
    // Where no display is to be had, SDL falls back to drivers that show nothing, and would say nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* stand_in : {"offscreen", "dummy"}) {
      if (driver && SDL_strcasecmp(driver, stand_in) == 0 && !EnvironmentAsksFor(stand_in))
        refusal = std::string("SDL found only its \"") + stand_in + "\" video driver, which shows nothing";
    }
  }
  if (refusal) {
    SDL_Quit();
    StopWatchingXConnection();
    // SDL does not say why its display drivers failed: the displays that the environment names are asked.
    const std::string why = WhyNoDisplay(DriverAllowed("x11"), DriverAllowed("wayland"));
    ReleaseDisplayMessages();
    error = "no display for a window: " + (why.empty() ? *refusal : why);
    return nullptr;
  }
  ReleaseDisplayMessages();
  auto host = std::make_unique<SdlHost>();
  if (!host->Open(options, error, model)) return nullptr;
  return host;
}

}  // namespace vorti
