#include "hosts/sdl/panel_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

namespace vorti {
namespace {

// What the panel's words need beyond Latin-1: dashes and quotes, sub- and superscripts, arrows, the minus.
constexpr ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2070, 0x209F, 0x2190,
                               0x21FF, 0x2212, 0x2212, 0x25A0, 0x25FF, 0};

const ImVec4 kBackground = {0.09f, 0.09f, 0.10f, 1.0f};

void Append(std::vector<uint8_t>& bytes, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

bool Readable(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

int PanelFontPixels(int usable_height) {
  return std::clamp((usable_height + 24) / 48, 13, 40);
}

PanelWindow::~PanelWindow() {
  Close();
}

bool PanelWindow::Open(SDL_Window* window, SDL_Renderer* renderer, int font_pixels, std::string& error) {
  window_ = window;
  renderer_ = renderer;
  font_pixels_ = font_pixels;
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Nothing of the panel is written to the working folder.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // A caret that blinks would need a frame of the panel every half second.
  io.ConfigInputTextCursorBlink = false;
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.WindowBorderSize = 2;
  style.FrameRounding = 3;
  style.Colors[ImGuiCol_WindowBg] = kBackground;
  style.ScaleAllSizes(static_cast<float>(font_pixels) / 13);
  if (Readable(kPanelFont)) {
    io.Fonts->AddFontFromFileTTF(kPanelFont, static_cast<float>(font_pixels), nullptr, kGlyphs);
  } else {
    std::fprintf(stderr,
                 "vortimagnetic: the panel's font %s is missing (Debian's fonts-dejavu-core): it shows Dear "
                 "ImGui's own, without accents\n",
                 kPanelFont);
    ImFontConfig config;
    config.SizePixels = static_cast<float>(font_pixels);
    io.Fonts->AddFontDefault(&config);
  }
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window) ||
      (backends_ = true, !ImGui_ImplSDLRenderer_Init(renderer))) {
    error = "the panel cannot start on this renderer";
    Close();
    return false;
  }
  direct_ = !SDL_RenderTargetSupported(renderer);
  frames_wanted_ = 2;
  return true;
}

void PanelWindow::Close() noexcept {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  if (backends_) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  backends_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  ImGui::DestroyContext(context_);
  context_ = nullptr;
  window_ = nullptr;
  renderer_ = nullptr;
}

void PanelWindow::Forget() noexcept {
  context_ = nullptr;
  backends_ = false;
  texture_ = nullptr;
  window_ = nullptr;
  renderer_ = nullptr;
}

void PanelWindow::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  focus_changed_ = true;
  AskFrame();
}

bool PanelWindow::EditingText() const {
  if (!context_) return false;
  ImGui::SetCurrentContext(context_);
  return ImGui::GetIO().WantTextInput;
}

bool PanelWindow::TakeEvent(const SDL_Event& event, const WindowRect& place, float scale) {
  if (!context_) return false;
  ImGui::SetCurrentContext(context_);
  const ImGuiIO& io = ImGui::GetIO();
  auto inside = [&](int x, int y) {
    return place.Contains(static_cast<int>(static_cast<float>(x) * scale),
                          static_cast<int>(static_cast<float>(y) * scale));
  };
  // A control that the mouse holds keeps it beyond the panel's edge (a slider dragged).
  const bool holding = ImGui::IsAnyMouseDown() && io.WantCaptureMouse;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (inside(event.motion.x, event.motion.y) || holding || io.WantCaptureMouse) {
        AskFrame();
        return inside(event.motion.x, event.motion.y) || holding;
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (!inside(event.button.x, event.button.y)) {
        // Elsewhere the click ends what the panel was doing with the mouse or a text field.
        if (io.WantCaptureMouse || io.WantTextInput) AskFrame();
        return false;
      }
      ImGui_ImplSDL2_ProcessEvent(&event);
      frames_wanted_ = std::max(frames_wanted_, 3);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (!holding && !inside(event.button.x, event.button.y)) return false;
      frames_wanted_ = std::max(frames_wanted_, 3);
      return true;
    case SDL_MOUSEWHEEL: {
      int x = 0;
      int y = 0;
      SDL_GetMouseState(&x, &y);
      if (!inside(x, y)) return false;
      ImGui_ImplSDL2_ProcessEvent(&event);
      frames_wanted_ = std::max(frames_wanted_, 2);
      return true;
    }
    case SDL_KEYUP:
      // Always: a key pressed while the panel had the focus is released in ImGui too.
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (focused_ || io.WantTextInput) AskFrame();
      return focused_ || io.WantTextInput;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
      if (!focused_ && !io.WantTextInput) return false;
      ImGui_ImplSDL2_ProcessEvent(&event);
      frames_wanted_ = std::max(frames_wanted_, 2);
      return true;
    case SDL_WINDOWEVENT:
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) AskFrame();
      return false;
    default:
      return false;
  }
}

bool PanelWindow::RunFrame(const PanelView& view, const WindowRect& place, float scale,
                           PanelRequests& requests) {
  if (!context_ || place.Width <= 0 || place.Height <= 0) return false;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The panel's own coordinates, in the renderer's pixels: its place is all that ImGui sees.
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  io.DisplaySize = ImVec2(static_cast<float>(place.Width), static_cast<float>(place.Height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  if (mouse.x != -FLT_MAX && mouse.y != -FLT_MAX) {
    io.MousePos =
        ImVec2(mouse.x * scale - static_cast<float>(place.X), mouse.y * scale - static_cast<float>(place.Y));
  }
  ImGui::NewFrame();
  if (focus_changed_) {
    ImGui::SetWindowFocus(focused_ ? "panel" : nullptr);
    focus_changed_ = false;
  }
  PanelView shown = view;
  shown.Focused = focused_ || io.WantTextInput;
  requests = panel_.Build(shown, static_cast<float>(place.Width), static_cast<float>(place.Height));
  ImGui::Render();
  frames_wanted_ = std::max(frames_wanted_ - 1, 0);
  ImDrawData* data = ImGui::GetDrawData();
  if (SameAsLast(data) && texture_width_ == place.Width && texture_height_ == place.Height) return false;
  // One frame more, to see that the panel has settled.
  frames_wanted_ = std::max(frames_wanted_, 1);
  return Render(data, place);
}

bool PanelWindow::SameAsLast(const ImDrawData* data) {
  next_.clear();
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    Append(next_, list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    Append(next_, list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& command : list->CmdBuffer) {
      Append(next_, &command.ClipRect, sizeof command.ClipRect);
      Append(next_, &command.TextureId, sizeof command.TextureId);
      Append(next_, &command.VtxOffset, sizeof command.VtxOffset);
      Append(next_, &command.IdxOffset, sizeof command.IdxOffset);
      Append(next_, &command.ElemCount, sizeof command.ElemCount);
    }
  }
  const bool same = next_ == last_;
  next_.swap(last_);
  return same;
}

bool PanelWindow::Render(ImDrawData* data, const WindowRect& place) {
  if (direct_) return true;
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
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  if (SDL_SetRenderTarget(renderer_, texture_) != 0) {
    direct_ = true;
    return true;
  }
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(kBackground.x * 255),
                         static_cast<Uint8>(kBackground.y * 255), static_cast<Uint8>(kBackground.z * 255),
                         255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(data);
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

bool PanelWindow::Draw(const WindowRect& place) {
  if (!context_ || place.Width <= 0 || place.Height <= 0) return false;
  const SDL_Rect target{place.X, place.Y, place.Width, place.Height};
  if (!direct_ && texture_ && texture_width_ == place.Width && texture_height_ == place.Height)
    return SDL_RenderCopy(renderer_, texture_, nullptr, &target) == 0;
  ImGui::SetCurrentContext(context_);
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return false;
  SDL_RenderSetViewport(renderer_, &target);
  ImGui_ImplSDLRenderer_RenderDrawData(data);
  SDL_RenderSetViewport(renderer_, nullptr);
  return true;
}

}  // namespace vorti
