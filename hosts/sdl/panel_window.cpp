/*
 * Keeps an ImGui panel inside an SDL window and redraws as little of it as it can. TakeEvent sorts
 * the window's events and raises two counters, frames still wanted and frames that read SDL's
 * input; RunFrame uses them up, building the widgets and comparing the draw lists with those of
 * the frame before. Areas that differ are painted into a texture, noted in unshown_, and copied to
 * the window by Draw. Where the renderer can't draw into a texture, direct_ is set and Draw
 * replays the last frame's draw data instead. Open has to come first, and Close while the renderer
 * still exists, unless Forget has dropped the pointers.
 */
#include "hosts/sdl/panel_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vorti {
namespace {

// What the panel's words need beyond Latin-1: dashes and quotes, sub- and superscripts, arrows, the minus.
constexpr ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2070, 0x209F, 0x2190,
                               0x21FF, 0x2212, 0x2212, 0x25A0, 0x25FF, 0};

// One value serves both as ImGui's window background and as the ground that Render lays under a
// redrawn area, so the two stay alike.
const ImVec4 kBackground = {0.09f, 0.09f, 0.10f, 1.0f};

// Copies raw memory to the end of bytes, so that Changes can compare whole draw lists as byte
// strings. A size of zero adds nothing.
void Append(std::vector<uint8_t>& bytes, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

// Tried before the font is handed to ImGui, which treats a font file it can't open as a
// programming error instead of falling back to its own font.
bool Readable(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

// Adding half the divisor rounds to the nearest pixel: a height of 1080 gives 1104 / 48 = 23. The
// limits take over at the ends: 2160 would give 45 and is held to 40, and small screens stop at
// 13.
int PanelFontPixels(int usable_height) {
  return std::clamp((usable_height + 24) / 48, 13, 40);
}

// The renderer given to Open has to be alive here, unless Close or Forget has already run.
PanelWindow::~PanelWindow() {
  Close();
}

ImGuiContext* CreatePanelContext(int font_pixels) {
  ImGuiContext* context = ImGui::CreateContext();
  // CreateContext leaves an earlier context current if there is one, so the new one is selected
  // explicitly before its settings are touched.
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the panel is written to the working folder.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // A caret that blinks would need a frame of the panel every half second.
  io.ConfigInputTextCursorBlink = false;
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.WindowBorderSize = 2;
  style.FrameRounding = 3;
  style.Colors[ImGuiCol_WindowBg] = kBackground;
  // The style's sizes are meant for ImGui's 13 pixel font, hence the divisor: a 26 pixel font
  // doubles them, and FrameRounding goes from 3 to 6. It multiplies what is already there, so it
  // comes after the sizes set above and runs once per context.
  style.ScaleAllSizes(static_cast<float>(font_pixels) / 13);
  if (Readable(kPanelFont)) {
    io.Fonts->AddFontFromFileTTF(kPanelFont, static_cast<float>(font_pixels), nullptr, kGlyphs);
  } else {
    std::fprintf(stderr,
                 "vortimagnetic: the panel's font %s is missing (Debian's fonts-dejavu-core): it shows Dear "
                 "ImGui's own, without accents\n",
                 kPanelFont);
    // The built-in font is asked for at the same pixel size, so the layout keeps its proportions
    // without the font file.
    ImFontConfig config;
    config.SizePixels = static_cast<float>(font_pixels);
    io.Fonts->AddFontDefault(&config);
  }
  return context;
}

// Stores the window and renderer without owning them, creates the context, then starts the two
// backends in it. On failure error is filled and Close undoes what was set up, so IsOpen is false
// again.
bool PanelWindow::Open(SDL_Window* window, SDL_Renderer* renderer, int font_pixels, std::string& error) {
  window_ = window;
  renderer_ = renderer;
  font_pixels_ = font_pixels;
  context_ = CreatePanelContext(font_pixels);
  panel_.SetPictures(this);
  // The comma expression sets backends_ between the two starts. If the SDL2 backend fails, the
  // flag is still false and Close skips the shutdown calls.
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window) ||
      (backends_ = true, !ImGui_ImplSDLRenderer_Init(renderer))) {
    error = "the panel cannot start on this renderer";
    Close();
    return false;
  }
  // The keys of the backend's map move between the controls.
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // Without render targets no texture can hold the panel, so Draw replays the last frame's draw
  // data from the start.
  direct_ = !SDL_RenderTargetSupported(renderer);
  frames_wanted_ = 2;
  return true;
}

// Does nothing when there is no context, so it may be called again, and by the destructor after an
// explicit call.
void PanelWindow::Close() noexcept {
  if (!context_) return;
  // The backends keep their state in the current context, so this one has to be current while they
  // shut down, and it has to outlive them.
  ImGui::SetCurrentContext(context_);
  if (backends_) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  backends_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  if (path_) SDL_DestroyTexture(path_);
  texture_ = nullptr;
  path_ = nullptr;
  ImGui::DestroyContext(context_);
  context_ = nullptr;
  window_ = nullptr;
  renderer_ = nullptr;
}

// Clears the pointers without calling SDL or ImGui. With context_ null, a later Close, the
// destructor's included, returns at once and touches nothing of the lost display.
void PanelWindow::Forget() noexcept {
  context_ = nullptr;
  backends_ = false;
  texture_ = nullptr;
  path_ = nullptr;
  window_ = nullptr;
  renderer_ = nullptr;
}

// ImGui's focus can be set only inside a frame, so the change is noted in focus_changed_ and
// carried out by the next RunFrame, which is asked for here. Setting the same value again costs no
// frame.
void PanelWindow::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  focus_changed_ = true;
  input_frames_ = std::max(input_frames_, 1);
  AskFrame();
}

// ImGui works out WantTextInput when a frame begins, so the answer is as of the last frame built,
// not of events taken since.
bool PanelWindow::EditingText() const {
  if (!context_) return false;
  ImGui::SetCurrentContext(context_);
  return ImGui::GetIO().WantTextInput;
}

// Returns true for an event that the host should leave alone. Besides passing input on, it decides
// how many frames must follow; the widgets themselves react later, in RunFrame.
bool PanelWindow::TakeEvent(const SDL_Event& event, const WindowRect& place, float scale) {
  if (!context_) return false;
  ImGui::SetCurrentContext(context_);
  const ImGuiIO& io = ImGui::GetIO();
  // Events come in window coordinates and place is in the renderer's pixels: at a scale of 2, a
  // mouse at x = 100 is tested as 200.
  auto inside = [&](int x, int y) {
    return place.Contains(static_cast<int>(static_cast<float>(x) * scale),
                          static_cast<int>(static_cast<float>(y) * scale));
  };
  // A control that the mouse holds keeps it beyond the panel's edge (a slider dragged).
  const bool holding = ImGui::IsAnyMouseDown() && io.WantCaptureMouse;
  // Raises both counters and never lowers them: asking for 1 while 3 are due leaves 3, and asking
  // for 0 changes nothing.
  auto wants = [this](int frames) {
    frames_wanted_ = std::max(frames_wanted_, frames);
    input_frames_ = std::max(input_frames_, frames);
  };
  // Where the mouse is, as the window's events have it: SDL's global position less the window's, which the
  // backend would take, is wrong where the window has moved without a window manager to say so.
  if (event.type == SDL_MOUSEMOTION)
    mouse_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
    mouse_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
  // With no position RunFrame tells ImGui that there is no mouse, which ends any hover highlight.
  // During a drag the last position is kept, so the held control doesn't lose it.
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE && !holding)
    mouse_.reset();
  switch (event.type) {
    case SDL_MOUSEMOTION:
      // WantCaptureMouse is still set from the last frame when the mouse has just left the panel.
      // That motion earns a frame, so that the hover can end, but it isn't taken: the host gets it
      // too.
      if (inside(event.motion.x, event.motion.y) || holding || io.WantCaptureMouse) {
        wants(1);
        return inside(event.motion.x, event.motion.y) || holding;
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (!inside(event.button.x, event.button.y)) {
        // Elsewhere the click ends what the panel was doing with the mouse or a text field.
        if (io.WantCaptureMouse || io.WantTextInput) wants(1);
        return false;
      }
      ImGui_ImplSDL2_ProcessEvent(&event);
      wants(3);
      return true;
    // A release outside the panel is taken if the button was holding a control, so a drag ends
    // properly. The event isn't passed to the backend here; the frames asked for run
    // ImGui_ImplSDL2_NewFrame.
    case SDL_MOUSEBUTTONUP:
      if (!holding && !inside(event.button.x, event.button.y)) return false;
      wants(3);
      return true;
    case SDL_MOUSEWHEEL: {
      int x = 0;
      int y = 0;
      // The wheel event is placed by the mouse's current position, which SDL gives in window
      // coordinates, as inside expects.
      SDL_GetMouseState(&x, &y);
      if (!inside(x, y)) return false;
      ImGui_ImplSDL2_ProcessEvent(&event);
      wants(2);
      return true;
    }
    case SDL_KEYUP:
      // Always: a key pressed while the panel had the focus is released in ImGui too.
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (focused_ || io.WantTextInput) wants(1);
      return focused_ || io.WantTextInput;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
      // An edited text field keeps the keys even without the panel's focus, so typing a letter
      // doesn't also trigger what the host does with that key.
      if (!focused_ && !io.WantTextInput) return false;
      ImGui_ImplSDL2_ProcessEvent(&event);
      wants(2);
      return true;
    // The backend follows the window's events too, but they are never taken, since they concern
    // the host as well.
    case SDL_WINDOWEVENT:
      ImGui_ImplSDL2_ProcessEvent(&event);
      wants(event.window.event == SDL_WINDOWEVENT_LEAVE ? 1 : 0);
      return false;
    default:
      return false;
  }
}

// Builds one frame: input, widgets, comparison, then painting of what differs. The result tells
// whether there is something new to present. requests is replaced whenever a frame is built, even
// one that returns false, and is left as it was when the panel is closed or place is empty.
bool PanelWindow::RunFrame(const PanelView& view, const WindowRect& place, float scale,
                           PanelRequests& requests) {
  if (!context_ || place.Width <= 0 || place.Height <= 0) return false;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  const Clock::time_point now = Clock::now();
  // The mouse, the keys and the time as SDL has them, for the frames that follow input (a click's press and
  // its release may come before the first of them) and while a button is held. A frame for the host's
  // numbers alone finds them as the last one left them, without asking the X server where the mouse is.
  if (input_frames_ > 0 || ImGui::IsAnyMouseDown()) {
    ImGui_ImplSDL2_NewFrame();
    input_frames_ = std::max(input_frames_ - 1, 0);
    // The panel's own coordinates, in the renderer's pixels: its place is all that ImGui sees.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    // Replaces the position that the backend has just set. With a scale of 2 and the panel at X =
    // 1200, a mouse at 700 becomes 1400 - 1200 = 200 in the panel. Left at -FLT_MAX, ImGui takes
    // it that there is no mouse.
    if (mouse_) {
      io.MousePos = ImVec2(mouse_->x * scale - static_cast<float>(place.X),
                           mouse_->y * scale - static_cast<float>(place.Y));
    }
  } else {
    // ImGui requires a time step above zero, so two frames within the clock's resolution still get
    // a tenth of a millisecond.
    io.DeltaTime = std::max(std::chrono::duration<float>(now - last_frame_).count(), 1e-4f);
  }
  last_frame_ = now;
  // Set after the backend's NewFrame, which would have ImGui lay out for the whole window.
  // Coordinates are already the renderer's pixels, hence the framebuffer scale of 1.
  io.DisplaySize = ImVec2(static_cast<float>(place.Width), static_cast<float>(place.Height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  ImGui::NewFrame();
  // Has to stand between NewFrame and the widgets. A null name takes the focus away from all of
  // ImGui's windows.
  if (focus_changed_) {
    ImGui::SetWindowFocus(focused_ ? "panel" : nullptr);
    focus_changed_ = false;
  }
  // The view is copied to set Focused, which also holds while a text field has the keys without
  // SetFocused having been called.
  PanelView shown = view;
  shown.Focused = focused_ || io.WantTextInput;
  requests = panel_.Build(shown, static_cast<float>(place.Width), static_cast<float>(place.Height));
  ImGui::Render();
  // This frame is paid for here; a change found below raises the count to 1 again, so frames go on
  // until one repeats its predecessor.
  frames_wanted_ = std::max(frames_wanted_ - 1, 0);
  ImDrawData* data = ImGui::GetDrawData();
  // Worked out before Render, which takes over the new size and would hide the difference.
  const bool resized = !texture_ || texture_width_ != place.Width || texture_height_ != place.Height;
  // Runs on a resize too, though its result is then replaced: it also stores this frame's lists
  // for the next comparison.
  std::vector<WindowRect> changed = Changes(data, place);
  if (changed.empty() && !resized) return false;
  // One frame more, to see that the panel has settled.
  frames_wanted_ = std::max(frames_wanted_, 1);
  // A new texture has no defined content, so all of it has to be painted.
  if (resized) changed = {WindowRect{0, 0, place.Width, place.Height}};
  return Render(data, place, changed);
}

namespace {

// The smallest rectangle around both, gaps included: {0, 0, 10, 10} and {20, 5, 10, 10} give {0,
// 0, 30, 15}.
WindowRect Union(const WindowRect& a, const WindowRect& b) {
  const int right = std::max(a.X + a.Width, b.X + b.Width);
  const int bottom = std::max(a.Y + a.Height, b.Y + b.Height);
  const int x = std::min(a.X, b.X);
  const int y = std::min(a.Y, b.Y);
  return {x, y, right - x, bottom - y};
}

// Rectangles that merely share an edge don't overlap: one ending at x = 10 and one starting there
// stay apart.
bool Overlap(const WindowRect& a, const WindowRect& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// Adds r to rects, merged with those that it overlaps, cut to the panel's width x height.
void AddRect(std::vector<WindowRect>& rects, WindowRect r, int width, int height) {
  // The far edges are taken before X and Y move. For X = -5 and Width = 20 the right edge is 15,
  // so the cut rectangle is 15 wide, not 20.
  const int right = std::min(r.X + r.Width, width);
  const int bottom = std::min(r.Y + r.Height, height);
  r.X = std::max(r.X, 0);
  r.Y = std::max(r.Y, 0);
  r.Width = right - r.X;
  r.Height = bottom - r.Y;
  if (r.Width <= 0 || r.Height <= 0) return;
  // The search starts again after each merge, because the grown rectangle may reach ones already
  // passed. With {0, 0, 10, 10} and {20, 0, 10, 10} held, adding {5, 0, 20, 10} grows to {0, 0,
  // 25, 10} and then to {0, 0, 30, 10}. Each merge removes an entry, so it ends, and rectangles
  // that were apart stay apart.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t k = 0; k < rects.size(); ++k) {
      if (!Overlap(rects[k], r)) continue;
      r = Union(rects[k], r);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(k));
      merged = true;
      break;
    }
  }
  rects.push_back(r);
}

}  // namespace

// Turns each draw list into bytes and compares it with the list at the same index in the last
// frame. It replaces last_lists_, so it must run exactly once per built frame; a second call would
// find no difference.
std::vector<WindowRect> PanelWindow::Changes(const ImDrawData* data, const WindowRect& place) {
  next_lists_.resize(static_cast<size_t>(data->CmdListsCount));
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    DrawnList& drawn = next_lists_[static_cast<size_t>(n)];
    std::vector<uint8_t>& bytes = drawn.Bytes;
    // clear keeps the capacity, and the swap at the end hands the buffers back and forth, so a
    // steady panel needs few allocations.
    bytes.clear();
    Append(bytes, list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    Append(bytes, list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    float left = FLT_MAX, top = FLT_MAX, right = -FLT_MAX, bottom = -FLT_MAX;
    // Fields are added one by one, which keeps padding inside ImDrawCmd out of the comparison.
    // ClipRect holds left, top, right, bottom, not a size.
    for (const ImDrawCmd& command : list->CmdBuffer) {
      Append(bytes, &command.ClipRect, sizeof command.ClipRect);
      Append(bytes, &command.TextureId, sizeof command.TextureId);
      Append(bytes, &command.VtxOffset, sizeof command.VtxOffset);
      Append(bytes, &command.IdxOffset, sizeof command.IdxOffset);
      Append(bytes, &command.ElemCount, sizeof command.ElemCount);
      left = std::min(left, command.ClipRect.x);
      top = std::min(top, command.ClipRect.y);
      right = std::max(right, command.ClipRect.z);
      bottom = std::max(bottom, command.ClipRect.w);
    }
    // Whole pixels around what the list's commands may draw.
    drawn.Bounds = {};
    // Fails for a list without commands, whose limits are still reversed; its empty Bounds are
    // later dropped by AddRect. Otherwise edges go outwards: 10.4 to 20.2 becomes x = 10 with a
    // width of 11.
    if (right > left && bottom > top) {
      const int x = static_cast<int>(std::floor(left));
      const int y = static_cast<int>(std::floor(top));
      drawn.Bounds = {x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(bottom)) - y};
    }
  }
  std::vector<WindowRect> changed;
  // Windows that come or go, or move in the order of drawing, change what may lie under any other.
  if (next_lists_.size() != last_lists_.size()) {
    changed.push_back({0, 0, place.Width, place.Height});
  } else {
    for (size_t n = 0; n < next_lists_.size(); ++n) {
      const DrawnList& now = next_lists_[n];
      const DrawnList& before = last_lists_[n];
      if (now.Bytes == before.Bytes && now.Bounds == before.Bounds) continue;
      // Both places count: the old one to uncover what lay beneath, the new one to paint the list
      // where it is now.
      AddRect(changed, before.Bounds, place.Width, place.Height);
      AddRect(changed, now.Bounds, place.Width, place.Height);
    }
  }
  last_lists_.swap(next_lists_);
  return changed;
}

// Paints the changed areas into the texture, creating it anew when the size differs. It returns
// true even if SDL refuses, since the panel has changed all the same: direct_ then leaves the
// drawing to Draw.
bool PanelWindow::Render(ImDrawData* data, const WindowRect& place, const std::vector<WindowRect>& changed) {
  if (direct_) return true;
  const bool whole = changed.size() == 1 && changed[0] == WindowRect{0, 0, place.Width, place.Height};
  if (!texture_ || texture_width_ != place.Width || texture_height_ != place.Height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_width_ = place.Width;
    texture_height_ = place.Height;
    texture_ = SDL_CreateTexture(renderer_, SDL_GetWindowPixelFormat(window_), SDL_TEXTUREACCESS_TARGET,
                                 place.Width, place.Height);
    if (!texture_) {
      // Drawn afresh at each present instead.
      direct_ = true;
      return true;
    }
    // The panel is opaque, so copying replaces the window's pixels instead of blending with them.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  if (SDL_SetRenderTarget(renderer_, texture_) != 0) {
    direct_ = true;
    return true;
  }
  // The whole panel is about to be noted below, which covers any smaller areas still waiting.
  if (whole) unshown_.clear();
  for (const WindowRect& r : changed) {
    const SDL_Rect area{r.X, r.Y, r.Width, r.Height};
    // Old pixels are overwritten with the ground first. Without that, smooth edges and translucent
    // colours would be blended over their own earlier drawing and grow denser with each repaint.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(kBackground.x * 255),
                           static_cast<Uint8>(kBackground.y * 255), static_cast<Uint8>(kBackground.z * 255),
                           255);
    SDL_RenderFillRect(renderer_, &area);
    DrawPart(data, r);
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  // What the window has yet to take of the texture.
  for (const WindowRect& r : changed) AddRect(unshown_, r, place.Width, place.Height);
  return true;
}

// Walks the lists in their drawing order and skips what can't reach area. Upright rectangles of
// one colour go to SDL's fill and copy calls, other triangles are gathered in kept_ and sent
// together.
void PanelWindow::DrawPart(ImDrawData* data, const WindowRect& area) {
  const float left = static_cast<float>(area.X);
  const float top = static_cast<float>(area.Y);
  const float right = static_cast<float>(area.X + area.Width);
  const float bottom = static_cast<float>(area.Y + area.Height);
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    for (const ImDrawCmd& command : list->CmdBuffer) {
      if (command.UserCallback) continue;  // the panel sets none
      const float x0 = std::max(command.ClipRect.x, left);
      const float y0 = std::max(command.ClipRect.y, top);
      const float x1 = std::min(command.ClipRect.z, right);
      const float y1 = std::min(command.ClipRect.w, bottom);
      if (x1 <= x0 || y1 <= y0) continue;
      // Areas lie within the panel, so x0 and y0 aren't negative and the cast rounds down. With
      // the far edges rounded up, the clip covers pixels that are partly touched.
      const int cx = static_cast<int>(x0);
      const int cy = static_cast<int>(y0);
      const SDL_Rect clip{cx, cy, static_cast<int>(std::ceil(x1)) - cx, static_cast<int>(std::ceil(y1)) - cy};
      // Triangles may stick out of area; the clip keeps them from being blended a second time over
      // pixels that weren't cleared.
      SDL_RenderSetClipRect(renderer_, &clip);
      const ImDrawVert* vertices = list->VtxBuffer.Data + command.VtxOffset;
      const ImDrawIdx* indices = list->IdxBuffer.Data + command.IdxOffset;
      // Indices count from VtxOffset, so the number of vertices is what remains after it.
      const int count = list->VtxBuffer.Size - static_cast<int>(command.VtxOffset);
      // Sends the gathered triangles in one call. kept_ holds 16-bit values but the index size
      // passed is that of ImDrawIdx, so the two types must have the same width.
      auto flush = [&] {
        if (kept_.empty()) return;
        SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(command.GetTexID()), &vertices->pos.x,
                              sizeof(ImDrawVert), reinterpret_cast<const SDL_Color*>(&vertices->col),
                              sizeof(ImDrawVert), &vertices->uv.x, sizeof(ImDrawVert), count, kept_.data(),
                              static_cast<int>(kept_.size()), sizeof(ImDrawIdx));
        kept_.clear();
      };
      kept_.clear();
      for (unsigned i = 0; i + 2 < command.ElemCount; i += 3) {
        const ImDrawVert& a = vertices[indices[i]];
        const ImDrawVert& b = vertices[indices[i + 1]];
        const ImDrawVert& c = vertices[indices[i + 2]];
        // The two halves of an upright rectangle have the same bounding box, so they are skipped
        // together and the pairing below isn't broken.
        if (std::max({a.pos.x, b.pos.x, c.pos.x}) <= x0 || std::min({a.pos.x, b.pos.x, c.pos.x}) >= x1 ||
            std::max({a.pos.y, b.pos.y, c.pos.y}) <= y0 || std::min({a.pos.y, b.pos.y, c.pos.y}) >= y1)
          continue;
        // A rectangle of one colour, as ImGui's PrimRect and PrimRectUV make it (a, b, c then a, c, d): a
        // window's or a drawing's ground, a glyph, an image. It is copied as one: SDL's software renderer
        // blends and samples a triangle pixel by pixel.
        if (i + 5 < command.ElemCount && indices[i + 3] == indices[i] && indices[i + 4] == indices[i + 2]) {
          const ImDrawVert& d = vertices[indices[i + 5]];
          const bool one_colour = a.col == b.col && a.col == c.col && a.col == d.col;
          // Positions and texture coordinates must both follow the axes, with a opposite c.
          // Slanted shapes fail here and are drawn as triangles, as are mirrored or empty ones by
          // the size test that follows.
          const bool upright = a.pos.y == b.pos.y && b.pos.x == c.pos.x && c.pos.y == d.pos.y &&
                               d.pos.x == a.pos.x && a.uv.y == b.uv.y && b.uv.x == c.uv.x &&
                               c.uv.y == d.uv.y && d.uv.x == a.uv.x;
          if (one_colour && upright && a.pos.x < c.pos.x && a.pos.y < c.pos.y) {
            // Triangles gathered so far belong beneath this rectangle, so they have to be drawn
            // before it.
            flush();
            const SDL_FRect rect{a.pos.x, a.pos.y, c.pos.x - a.pos.x, c.pos.y - a.pos.y};
            // Red is in the lowest byte and alpha in the highest: 0x80FF0000 is blue at about half
            // opacity.
            const Uint8 red = static_cast<Uint8>(a.col & 0xFF);
            const Uint8 green = static_cast<Uint8>((a.col >> 8) & 0xFF);
            const Uint8 blue = static_cast<Uint8>((a.col >> 16) & 0xFF);
            const Uint8 alpha = static_cast<Uint8>(a.col >> 24);
            auto* texture = static_cast<SDL_Texture*>(command.GetTexID());
            // Both corners on the atlas's white pixel mean a plain colour, which needs no texture.
            // At full alpha blending is dropped as well.
            if (a.uv.x == white.x && a.uv.y == white.y && c.uv.x == white.x && c.uv.y == white.y) {
              SDL_SetRenderDrawBlendMode(renderer_, alpha == 0xFF ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
              SDL_SetRenderDrawColor(renderer_, red, green, blue, alpha);
              SDL_RenderFillRectF(renderer_, &rect);
            } else {
              int width = 0;
              int height = 0;
              SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
              // Texture coordinates run from 0 to 1, and SDL wants whole texels: in a texture 512
              // wide, 0.25 to 0.28125 becomes x = 128 with a width of 16. Rounding absorbs the
              // small errors of the floats.
              const float u0 = a.uv.x * static_cast<float>(width);
              const float v0 = a.uv.y * static_cast<float>(height);
              const SDL_Rect from{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                                  static_cast<int>(std::lround(c.uv.x * static_cast<float>(width) - u0)),
                                  static_cast<int>(std::lround(c.uv.y * static_cast<float>(height) - v0))};
              SDL_SetTextureColorMod(texture, red, green, blue);
              SDL_SetTextureAlphaMod(texture, alpha);
              SDL_RenderCopyF(renderer_, texture, &from, &rect);
              // The colour and alpha factors stay with the texture, so they are reset, or later
              // copies of it would be tinted.
              SDL_SetTextureColorMod(texture, 0xFF, 0xFF, 0xFF);
              SDL_SetTextureAlphaMod(texture, 0xFF);
            }
            // With the loop's own step of 3 this passes both triangles of the rectangle.
            i += 3;
            continue;
          }
        }
        kept_.insert(kept_.end(), {indices[i], indices[i + 1], indices[i + 2]});
      }
      // Sends the rest while this command's clip rectangle and texture still apply.
      flush();
    }
  }
  // A clip left behind would also cut the ground that Render fills for the next area.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// Draws points, x and y in turn in the image's pixels, as a line over a cross through the middle.
// Fewer than two points give null. The texture belongs to this class and is reused: the pointer
// holds until an image of another side is asked for or Close runs.
void* PanelWindow::PathImage(const std::vector<float>& points, int side) {
  if (!renderer_ || side <= 0 || points.size() < 4) return nullptr;
  if (path_ && side == path_side_ && points == path_points_) return path_;
  if (!path_ || side != path_side_) {
    if (path_) SDL_DestroyTexture(path_);
    path_ =
        SDL_CreateTexture(renderer_, SDL_GetWindowPixelFormat(window_), SDL_TEXTUREACCESS_TARGET, side, side);
    if (!path_) return nullptr;
    SDL_SetTextureBlendMode(path_, SDL_BLENDMODE_NONE);
    path_side_ = side;
  }
  path_points_ = points;
  // The caller may be drawing into a target of its own, so it is remembered and restored at the
  // end.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, path_) != 0) return nullptr;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const float middle = static_cast<float>(side) / 2;
  const float end = static_cast<float>(side);
  SDL_SetRenderDrawColor(renderer_, 0x55, 0x55, 0x55, 255);
  SDL_RenderDrawLineF(renderer_, middle, 0, middle, end);
  SDL_RenderDrawLineF(renderer_, 0, middle, end, middle);
  std::vector<SDL_FPoint> line;
  line.reserve(points.size() / 2);
  // A last x without its y is left out: five values make two points.
  for (size_t k = 0; k + 1 < points.size(); k += 2) line.push_back({points[k], points[k + 1]});
  SDL_SetRenderDrawColor(renderer_, 0x55, 0x55, 0xFF, 255);
  const int count = static_cast<int>(line.size());
  SDL_RenderDrawLinesF(renderer_, line.data(), count);
  if (side >= 256) {
    // The same line again, one pixel to the right, makes the stroke thicker on large images.
    for (SDL_FPoint& p : line) p.x += 1;
    SDL_RenderDrawLinesF(renderer_, line.data(), count);
  }
  SDL_SetRenderTarget(renderer_, target);
  return path_;
}

// Copies from the texture when it has place's size, otherwise replays the last frame in full,
// whatever whole says.
bool PanelWindow::Draw(const WindowRect& place, bool whole) {
  if (!context_ || place.Width <= 0 || place.Height <= 0) return false;
  if (!direct_ && texture_ && texture_width_ == place.Width && texture_height_ == place.Height) {
    // The window's old content can't be relied on, so the waiting areas give way to one that
    // covers the panel.
    if (whole) {
      unshown_.clear();
      unshown_.push_back({0, 0, place.Width, place.Height});
    }
    for (const WindowRect& part : unshown_) {
      const SDL_Rect from{part.X, part.Y, part.Width, part.Height};
      // Areas are relative to the panel; the window needs its position added.
      const SDL_Rect target{place.X + part.X, place.Y + part.Y, part.Width, part.Height};
      // On failure unshown_ is kept, so the next Draw tries the same areas again.
      if (SDL_RenderCopy(renderer_, texture_, &from, &target) != 0) return false;
    }
    unshown_.clear();
    return true;
  }
  // No texture of the panel's size: the last frame is drawn afresh, where it was built for this place.
  ImGui::SetCurrentContext(context_);
  ImDrawData* data = ImGui::GetDrawData();
  // Draw data laid out for another size would not fit place, so the caller is told to build a
  // frame first.
  if (!data || !data->Valid || data->DisplaySize.x != static_cast<float>(place.Width) ||
      data->DisplaySize.y != static_cast<float>(place.Height))
    return false;
  const SDL_Rect target{place.X, place.Y, place.Width, place.Height};
  SDL_RenderSetViewport(renderer_, &target);
  ImGui_ImplSDLRenderer_RenderDrawData(data);
  SDL_RenderSetViewport(renderer_, nullptr);
  return true;
}

}  // namespace vorti
