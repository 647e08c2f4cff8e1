// The panel in the window: Dear ImGui on its SDL2 and SDL_Renderer backends, fed the events that belong to
// it, and drawn only when something in it changed. A frame of the panel is built after input that reaches
// it and when the host's numbers change, at most once per present; what it draws is kept in a texture of its
// own, and drawn anew only where a frame draws something else than the one before.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/panel.h"
#include "hosts/sdl/window_layout.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct ImGuiContext;
struct ImDrawData;

namespace vorti {

// The font's size for a desktop whose usable area is height pixels tall: a line in about 48 of its height.
int PanelFontPixels(int usable_height);

// The folder and file of the panel's font (Debian's fonts-dejavu-core).
inline constexpr char kPanelFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A Dear ImGui context as the panel has it, made the current one: its style, its font at font_pixels (said in
// one line on standard error where the font is missing), no files.
ImGuiContext* CreatePanelContext(int font_pixels);

class PanelWindow : public PanelPictures {
 public:
  using Clock = std::chrono::steady_clock;

  PanelWindow() = default;
  ~PanelWindow();
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  // On the window's renderer; font_pixels as PanelFontPixels gives. Says in one line on standard error what
  // it has to do without (its font).
  bool Open(SDL_Window* window, SDL_Renderer* renderer, int font_pixels, std::string& error);
  void Close() noexcept;
  // The display has gone: what the panel holds of it is let go of without a word to it.
  void Forget() noexcept;
  bool IsOpen() const { return context_ != nullptr; }

  // The room that the panel asks for, in the renderer's pixels: its width beside the picture, its height
  // below it.
  int BesideWidth() const { return BesideWidthFor(font_pixels_); }
  static int BesideWidthFor(int font_pixels) { return 22 * font_pixels; }
  int BelowHeight() const { return BelowHeightFor(font_pixels_); }
  static int BelowHeightFor(int font_pixels) { return 15 * font_pixels; }

  bool Focused() const { return focused_; }
  void SetFocused(bool focused);
  // A text field of the panel is being edited: it has the keys, whichever way it got them.
  bool EditingText() const;

  // Takes an event that is the panel's: the mouse over its place (or holding one of its controls), and while
  // it has the focus, the keys and the text. The host does not act on an event taken. place: where the panel
  // is, in the renderer's pixels; scale: the renderer's pixels per window coordinate.
  bool TakeEvent(const SDL_Event& event, const WindowRect& place, float scale);
  // A frame is wanted at the next present: the host's numbers have changed.
  void AskFrame() { frames_wanted_ = std::max(frames_wanted_, 1); }
  bool FrameWanted() const { return frames_wanted_ > 0; }
  // Whether the panel has yet to be drawn at place's size: its next frame is due at once.
  bool NeedsFrameFor(const WindowRect& place) const {
    return !direct_ && (texture_width_ != place.Width || texture_height_ != place.Height);
  }

  // Builds a frame of the panel at place (scale as for TakeEvent), drawing it into the panel's texture where
  // it changed. Returns whether what the panel shows has changed; the person's requests go to requests.
  bool RunFrame(const PanelView& view, const WindowRect& place, float scale, PanelRequests& requests);
  // Draws the panel as the last frame left it into the renderer's target at place: all of it, or (whole
  // false, over a back buffer that has the panel as the last Draw left it) what has changed since. False
  // where it has not been drawn at that size yet (NeedsFrameFor), or the renderer failed.
  bool Draw(const WindowRect& place, bool whole);

  Panel& Widgets() { return panel_; }

  // Drawn with SDL into a texture of its own (1 pixel wide, 2 from a side of 256 on).
  void* PathImage(const std::vector<float>& points, int side) override;

 private:
  // Where the frame draws something else than the one before, in the panel's coordinates, apart rectangles;
  // none where it draws the same.
  std::vector<WindowRect> Changes(const ImDrawData* data, const WindowRect& place);
  // Draws the frame into the panel's texture where it has changed.
  bool Render(ImDrawData* data, const WindowRect& place, const std::vector<WindowRect>& changed);
  // The frame's triangles that reach area, clipped to it.
  void DrawPart(ImDrawData* data, const WindowRect& area);

  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool backends_ = false;
  int font_pixels_ = 16;
  Panel panel_;
  bool focused_ = false;
  bool focus_changed_ = false;
  int frames_wanted_ = 1;
  struct MousePosition {
    float x = 0;
    float y = 0;
  };
  std::optional<MousePosition> mouse_;  // in the window's coordinates
  int input_frames_ = 1;                // frames still to take SDL's input, after input has come
  Clock::time_point last_frame_;
  // The panel's texture, where the renderer can draw into one; otherwise the last frame is drawn again at
  // each Draw.
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  bool direct_ = false;
  // Each draw list of the last frame (a window of ImGui's), to tell what the next one changes.
  struct DrawnList {
    std::vector<uint8_t> Bytes;  // its vertices, indices and commands
    WindowRect Bounds;           // where its commands draw
  };
  std::vector<DrawnList> last_lists_;
  std::vector<DrawnList> next_lists_;
  std::vector<WindowRect> unshown_;  // of the texture, drawn there but not yet into the window
  std::vector<uint16_t> kept_;       // the triangles of a command that DrawPart draws
  SDL_Texture* path_ = nullptr;      // PathImage's, of path_points_ at path_side_
  std::vector<float> path_points_;
  int path_side_ = 0;
};

}  // namespace vorti
