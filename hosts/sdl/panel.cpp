/*
 * Draws one frame of a side panel with Dear ImGui from a read-only view of the program's state,
 * and returns what the user asked for as a PanelRequests for the caller to act on. Build forgets
 * the last frame's places, refills the coil editor where that is due, and then runs the sections
 * from top to bottom, several of them writing into the same request. What must outlive a frame is
 * kept in members: the editor's text with its last check, the machine's settings, the toggles and
 * the language. Widgets are recorded by name with the rectangle of the item just submitted, so the
 * call that names one has to come before the next widget.
 */
#include "hosts/sdl/panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>

#include "classroom/panel_words.h"
#include "hosts/common/host_options.h"
#include "hosts/common/step_pacing.h"

namespace vorti {
namespace {

// The program's colours (the picture's palette), so that the explorer's vectors are the picture's.
constexpr ImU32 Rgb(uint32_t rgb) {
  // The literal is read as 0xRRGGBB and made opaque; IM_COL32 puts the bytes in the order that
  // ImGui draws with. 0xFFFF55 becomes red 255, green 255, blue 85.
  return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}
// Indexed by the coil from 0, modulo 3, so that a further coil would take the first colour again
// instead of reading past the end.
constexpr ImU32 kCoilColours[3] = {Rgb(0xFFFF55), Rgb(0xAA0000), Rgb(0x00AA00)};
// The editor's heads in the page's lighter colours of the coils, which read on the panel's dark ground.
constexpr ImU32 kCoilHeadColours[3] = {Rgb(0xFFFF55), Rgb(0xFF5555), Rgb(0x55FF55)};
constexpr ImU32 kWhite = Rgb(0xFFFFFF);
constexpr ImU32 kYellow = Rgb(0xFFFF55);
constexpr ImU32 kPathColour = Rgb(0x5555FF);
constexpr ImU32 kAxisColour = Rgb(0x555555);
constexpr ImU32 kForwardColour = Rgb(0x55FFFF);
constexpr ImU32 kBackwardColour = Rgb(0xFF55FF);
constexpr ImU32 kNorthColour = Rgb(0xFF5555);
constexpr ImU32 kSouthColour = Rgb(0x5555FF);
constexpr ImU32 kStatorColour = Rgb(0x444444);
constexpr ImU32 kRotorColour = Rgb(0x2A2A2A);
// The machine's poles are named up to so many pairs.
constexpr size_t kPoleLetters = 12;
// Four parts from 0 to 1, for ImGui's text and style calls. The packed colours above go to the
// draw lists and are converted where a text needs one of them.
const ImVec4 kEnglishColour = {0.62f, 0.62f, 0.62f, 1.0f};
const ImVec4 kNoteColour = {1.0f, 0.85f, 0.45f, 1.0f};
const ImVec4 kErrorColour = {1.0f, 0.45f, 0.45f, 1.0f};
const ImVec4 kRefusedColour = {0.55f, 0.12f, 0.12f, 1.0f};
const ImVec4 kFocusColour = {0.45f, 0.8f, 1.0f, 1.0f};

// Six significant digits without trailing zeros: 0.05 stays "0.05", 1500 stays "1500", and 1234567
// becomes "1.23457e+06". The editor's sliders also write their value into the answer's field with
// it.
std::string Number(double x) {
  // Negative zero compares equal to 0, so this assignment replaces it with the positive one.
  if (x == 0) x = 0;  // no "-0"
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

// Italian, and the English after it, dimmed, where it says something else; on a line of its own where the
// two do not fit on one.
void Words(std::string_view italian, std::string_view english) {
  // A string_view need not end in a zero byte, which ImGui's "%s" relies on; hence the copy. The
  // text goes through "%s" and not as the format, so that a percent sign in it is printed as it
  // is.
  const std::string it(italian);
  if (english.empty() || english == italian) {
    ImGui::TextWrapped("%s", it.c_str());
    return;
  }
  const std::string en = "(" + std::string(english) + ")";
  const float space = ImGui::GetStyle().ItemInnerSpacing.x;
  // Both widths are measured unwrapped and compared with what is left of the line or table column.
  // With 200 pixels left, texts of 120 and 70 and a gap of 4 make 194 and share the line; with 180
  // left the English goes below.
  const float both = ImGui::CalcTextSize(it.c_str()).x + space + ImGui::CalcTextSize(en.c_str()).x;
  if (both <= ImGui::GetContentRegionAvail().x) {
    ImGui::TextUnformatted(it.c_str());
    ImGui::SameLine(0, space);
    ImGui::TextColored(kEnglishColour, "%s", en.c_str());
    return;
  }
  ImGui::TextWrapped("%s", it.c_str());
  ImGui::PushStyleColor(ImGuiCol_Text, kEnglishColour);
  ImGui::TextWrapped("%s", en.c_str());
  ImGui::PopStyleColor();
}
void Words(const panel::Words& words) {
  Words(words.Italian, words.English);
}
void Words(const classroom::PanelWord& word) {
  Words(word.Italian, word.English);
}

// One language, as the help's button chose it.
void Said(const panel::Words& words, bool english, const ImVec4& colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextWrapped("%s", (english ? words.English : words.Italian).c_str());
  ImGui::PopStyleColor();
}

// ImGui shows what stands before "##" and makes the widget's ID from the whole string. The id
// keeps two buttons with the same words apart; a button whose words change, such as pause and go
// on, changes its ID with them.
std::string ButtonLabel(std::string_view italian, std::string_view english, std::string_view id) {
  return std::string(italian) + " (" + std::string(english) + ")##" + std::string(id);
}
std::string ButtonLabel(const classroom::PanelWord& word, std::string_view id) {
  return ButtonLabel(word.Italian, word.English, id);
}

// A section's head: its title, in both languages.
std::string Title(const classroom::PanelWord& word) {
  // There is no "##" part here, so the shown title is also the header's ID, under which ImGui
  // remembers whether the section is open.
  return std::string(word.Italian) + " (" + std::string(word.English) + ")";
}

// A square drawing of side pixels with the origin at its middle, on black with the axes unless ground is
// false; returns its top left.
ImVec2 Drawing(const char* id, float side, bool ground = true) {
  // The child window is left open for the caller to draw in: each call of Drawing needs its
  // ImGui::EndChild, also where nothing more is drawn. NoInputs lets the mouse through to the
  // panel behind it.
  ImGui::BeginChild(id, ImVec2(side, side), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // A child window has a draw list of its own, so the flags cleared below leave the panel's text
  // and widgets as they are.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Drawn anew at each step, and by the CPU where there is no GPU: plain triangles, a third of those of
  // smoothed edges.
  draw->Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                   ImDrawListFlags_AntiAliasedFill);
  if (!ground) return at;
  draw->AddRectFilled(at, ImVec2(at.x + side, at.y + side), IM_COL32(0, 0, 0, 255));
  draw->AddLine(ImVec2(at.x + side / 2, at.y), ImVec2(at.x + side / 2, at.y + side), kAxisColour);
  draw->AddLine(ImVec2(at.x, at.y + side / 2), ImVec2(at.x + side, at.y + side / 2), kAxisColour);
  return at;
}

// Turns the model's coordinates, with y upwards, into screen pixels, where y grows downwards.
struct Frame {
  ImVec2 Centre;
  float Scale = 1;  // pixels per A/m
  ImVec2 At(panel::Point p) const {
    // With the centre at (100, 100) and a scale of 2, the point (10, 5) lands at (120, 90).
    return ImVec2(Centre.x + static_cast<float>(p.X) * Scale, Centre.y - static_cast<float>(p.Y) * Scale);
  }
  // The angle runs anticlockwise from the right, and the radius is in pixels: Scale is not
  // applied. 90 degrees with a radius of 50 lies 50 pixels straight above the centre.
  ImVec2 Towards(double degrees, float radius) const {
    const double a = degrees * std::numbers::pi / 180;
    return ImVec2(Centre.x + radius * static_cast<float>(std::cos(a)),
                  Centre.y - radius * static_cast<float>(std::sin(a)));
  }
};

ImVec2 Less(ImVec2 a, ImVec2 b) {
  return ImVec2(a.x - b.x, a.y - b.y);
}

void Arrow(ImDrawList* draw, ImVec2 from, ImVec2 to, ImU32 colour, float thickness) {
  draw->AddLine(from, to, colour, thickness);
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float length = std::hypot(dx, dy);
  // A short arrow stays a bare line, as its head would hide it. This also keeps a length of 0 away
  // from the divisions below.
  if (length < 4 * thickness) return;
  // The head takes at most a third of the arrow. With a thickness of 2 a length of 60 gets a head
  // of 12 pixels, and a length of 24 gets one of 8.
  const float head = std::min(length / 3, 4 * thickness + 4);
  const float ux = dx / length;
  const float uy = dy / length;
  // (-uy, ux) is the direction at right angles to the arrow; the two rear corners lie half a head
  // to either side, so the head is as wide as it is long.
  draw->AddTriangleFilled(to, ImVec2(to.x - ux * head - uy * head / 2, to.y - uy * head + ux * head / 2),
                          ImVec2(to.x - ux * head + uy * head / 2, to.y - uy * head - ux * head / 2), colour);
}

}  // namespace

// The rates that the slider offers, with the rate in force among them even when it is not one of
// the fixed ones. Animation relies on finding it there.
std::vector<int> PanelRates(int rate) {
  std::vector<int> rates(std::begin(kStepRates), std::end(kStepRates));
  // 0 means as fast as possible and therefore stands last, after the numbers. It also ends the
  // search below: a rate larger than the others is put just before it.
  rates.push_back(0);
  if (std::find(rates.begin(), rates.end(), rate) == rates.end()) {
    // Keeps the order, given that kStepRates ascends: between 30 and 60 a rate of 45 goes before
    // the 60.
    const auto later = std::find_if(rates.begin(), rates.end(), [rate](int r) { return r == 0 || r > rate; });
    rates.insert(later, rate);
  }
  return rates;
}

Panel::Panel() = default;

// Answers from the latest Build. A widget that was not submitted in it, for example in a closed
// section, has no place, and nullopt is returned.
std::optional<Panel::Place> Panel::PlaceOf(std::string_view name) const {
  for (const auto& [n, place] : places_)
    if (n == name) return place;
  return std::nullopt;
}

// Takes the rectangle, in screen coordinates, of the item submitted last. Another widget between
// the item and this call would give its own rectangle to the name.
void Panel::Name(std::string name) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 size = ImGui::GetItemRectSize();
  places_.emplace_back(std::move(name), Place{min.x, min.y, size.x, size.y});
}

// False when the section is closed, upon which the callers return without submitting its contents.
// The open argument counts until ImGui has a state of its own for the header. The name is separate
// from the title, so a place can be looked up without knowing the words.
bool Panel::Section(const classroom::PanelWord& title, const char* name, bool open) {
  const bool shown = ImGui::CollapsingHeader(Title(title).c_str(), open ? ImGuiTreeNodeFlags_DefaultOpen : 0);
  Name(std::string("section:") + name);
  return shown;
}

// Called right after a drawing's EndChild, when the child window is the last item. One visible
// drawing is enough to set the flag for the whole frame; a later one that is scrolled out of sight
// does not clear it.
void Panel::FollowsTheStep() {
  shows_step_ = shows_step_ || ImGui::IsItemVisible();
}

// One call makes one whole frame of the panel, between ImGui's NewFrame and Render. The view's
// pointers may be null, and each section that uses one deals with that case.
PanelRequests Panel::Build(const PanelView& view, float width, float height) {
  places_.clear();
  shows_step_ = false;
  PanelRequests out;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoBringToFrontOnFocus;
  // The border is drawn within Begin, so its colour is pushed before it and popped right after, or
  // the tables and children inside would take it too.
  ImGui::PushStyleColor(ImGuiCol_Border,
                        view.Focused ? kFocusColour : ImGui::GetStyleColorVec4(ImGuiCol_Border));
  // The scroll bar keeps its room even when the contents fit; otherwise opening a section could
  // narrow the panel and wrap the texts anew.
  ImGui::Begin("panel", nullptr, kFlags | ImGuiWindowFlags_AlwaysVerticalScrollbar);
  ImGui::PopStyleColor();
  // Until a field turns, the first preset's coils, for the third coil to have values of its own.
  if (!editor_filled_ && view.Presets && !view.Presets->empty()) FillEditor(view.Presets->front().Coils);
  // A new pass fills the editor, unless it holds changes not yet applied.
  if (view.Pass && view.Pass->CoilList != editor_source_) {
    // FillEditor clears editor_edited_, so it must not be called while typed answers wait to be
    // applied.
    if (!editor_edited_) FillEditor(*view.Pass);
    // Noted even when the editor was left alone: the same pass then does not overwrite the answers
    // later, once they count as unedited. The refill button can still fetch it.
    editor_source_ = view.Pass->CoilList;
  }
  Header(view, out);
  Presets(view, out);
  Animation(view, out);
  Field(view);
  Explorer(view, out);
  CoilEditor(view, out);
  Questions();
  Shortcuts();
  ImGui::End();
  return out;
}

void Panel::Header(const PanelView& view, PanelRequests& out) {
  if (ImGui::Button(ButtonLabel("Nascondi", "hide", "hide").c_str())) out.Hide = true;
  Name("hide");
  ImGui::SameLine();
  ImGui::TextDisabled("F1");
  // Tells where the keys go; the focused wording has the colour of the focused border.
  if (view.Focused) {
    ImGui::PushStyleColor(ImGuiCol_Text, kFocusColour);
    ImGui::TextWrapped("Tasti al pannello (keys: the panel). F6 o Esc: al programma (to the program)");
    ImGui::PopStyleColor();
  } else {
    ImGui::PushStyleColor(ImGuiCol_Text, kEnglishColour);
    ImGui::TextWrapped("Tasti al programma (keys: the program). F6: al pannello (to the panel)");
    ImGui::PopStyleColor();
  }
}

void Panel::Presets(const PanelView& view, PanelRequests& out) {
  if (!Section(classroom::PanelWordOf("section.presets"), "presets", true)) return;
  if (!view.Presets || view.Presets->empty()) {
    ImGui::TextDisabled("—");
    return;
  }
  // Measured from the window's left edge, whereas the item rectangles below are in screen
  // coordinates; that is why the window's position is added in the comparison.
  const float right = ImGui::GetWindowContentRegionMax().x;
  const ImGuiStyle& style = ImGui::GetStyle();
  // While a field turns, its own scenario is marked, and otherwise the preset taken last.
  const std::string& current = view.Pass && view.Animating ? view.Pass->Scenario : view.TakenPreset;
  bool first = true;
  for (const panel::Preset& preset : *view.Presets) {
    // ImGui does not wrap buttons by itself, and the choice of line has to be made before the
    // button is submitted, so its width is worked out beforehand: the text and the padding on both
    // sides.
    const float button = ImGui::CalcTextSize(preset.Name.c_str()).x + 2 * style.FramePadding.x;
    // The button stays on the line if it ends within the right edge. With the edge at 400, the
    // last button ending at 310 and a spacing of 8, one of 82 pixels still fits and one of 90
    // starts a new line.
    if (!first && ImGui::GetItemRectMax().x + style.ItemSpacing.x + button <= right + ImGui::GetWindowPos().x)
      ImGui::SameLine();
    first = false;
    const bool chosen = preset.Name == current;
    if (chosen) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    const std::string label = preset.Name + "##preset";
    if (ImGui::Button(label.c_str())) {
      // The coils and the name travel together: the list says what to run, the name which preset
      // it was.
      out.Take = preset.Coils;
      out.TakePreset = preset.Name;
    }
    if (chosen) ImGui::PopStyleColor();
    // This and the hover test below both mean the button, so no other widget may come between.
    Name("preset:" + preset.Name);
    if (ImGui::IsItemHovered()) {
      ImGui::SetTooltip("%s\n(%s)\n%s", preset.Description.Italian.c_str(),
                        preset.Description.English.c_str(), preset.Coils.c_str());
    }
  }
}

void Panel::Animation(const PanelView& view, PanelRequests& out) {
  if (!Section(classroom::PanelWordOf("section.animation"), "animation", true)) return;
  // A disabled widget is still submitted, so it keeps its place in the layout and its name. Each
  // BeginDisabled needs its EndDisabled whatever the condition was.
  ImGui::BeginDisabled(!view.Animating);
  const std::string pause = view.Paused ? ButtonLabel(classroom::PanelWordOf("go_on"), "pause")
                                        : ButtonLabel(classroom::PanelWordOf("pause"), "pause");
  if (ImGui::Button(pause.c_str())) out.TogglePause = true;
  Name("pause");
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!view.Paused);
  if (ImGui::Button(ButtonLabel(classroom::PanelWordOf("step"), "step").c_str())) out.Step = true;
  Name("step");
  ImGui::EndDisabled();

  const std::vector<int> rates = PanelRates(view.Rate);
  // PanelRates has put view.Rate into the list, so the search succeeds and the index is within it.
  int index = static_cast<int>(std::find(rates.begin(), rates.end(), view.Rate) - rates.begin());
  const std::string shown =
      view.Rate == 0 ? std::string(classroom::PanelWordOf("speed.max").Italian) : std::to_string(view.Rate);
  Words(classroom::PanelWordOf("steps_per_second"));
  ImGui::SetNextItemWidth(-1);
  // The slider moves over positions in the list, not over rates, which makes unequal steps equally
  // wide. The rate's text is given as the format, so the user reads the rate instead of the index.
  // Typing is switched off because a typed number would be taken as a position.
  if (ImGui::SliderInt("##rate", &index, 0, static_cast<int>(rates.size()) - 1, shown.c_str(),
                       ImGuiSliderFlags_NoInput) &&
      rates[static_cast<size_t>(index)] != view.Rate)
    out.Rate = rates[static_cast<size_t>(index)];
  Name("rate");

  const std::string full = view.FullScreen ? ButtonLabel(classroom::PanelWordOf("leave_full_screen"), "full")
                                           : ButtonLabel(classroom::PanelWordOf("full_screen"), "full");
  if (ImGui::Button(full.c_str())) out.ToggleFullScreen = true;
  Name("full-screen");

  ImGui::BeginDisabled(!view.WritesFiles);
  if (ImGui::Button(ButtonLabel(classroom::PanelWordOf("save_picture"), "save").c_str()))
    out.SavePicture = true;
  Name("save");
  ImGui::EndDisabled();

  // A negative count means that nothing is being recorded; 0 is a recording that has no step yet.
  const bool recording = view.RecordedSteps >= 0;
  ImGui::BeginDisabled(!view.WritesFiles || !view.Animating || recording);
  if (ImGui::Button(ButtonLabel("Registra GIF", "record", "gif").c_str())) out.RecordSteps = gif_steps_;
  Name("gif");
  ImGui::SameLine();
  // Room for five digits, as many as the limit of 10000 has, and for the two square buttons that
  // step the number.
  ImGui::SetNextItemWidth(ImGui::CalcTextSize("00000").x + 2 * ImGui::GetFrameHeight());
  // The buttons change it by 10, or by 100 with Ctrl held. The clamp catches typed numbers too: 0
  // becomes 1, and 20000 becomes 10000.
  if (ImGui::InputInt("##gif-steps", &gif_steps_, 10, 100)) gif_steps_ = std::clamp(gif_steps_, 1, 10000);
  Name("gif-steps");
  ImGui::SameLine();
  Words("passi", "steps");
  ImGui::EndDisabled();
  if (recording) {
    Words("GIF: " + std::to_string(view.RecordedSteps) + " di " + std::to_string(view.RecordingSteps) +
              " passi",
          std::to_string(view.RecordedSteps) + " of " + std::to_string(view.RecordingSteps) + " steps");
  }
  if (!view.WritesFiles) ImGui::TextDisabled("Questa versione non scrive file (this build writes no files)");
  Message(view);
}

void Panel::Message(const PanelView& view) {
  if (view.Message.Italian.empty() && view.Message.English.empty()) return;
  ImGui::PushStyleColor(ImGuiCol_Text, view.MessageIsError ? kErrorColour : kNoteColour);
  ImGui::TextWrapped("%s", view.Message.Italian.c_str());
  // The English is pushed over the message's colour and popped first, so each pop takes back its
  // own colour. It is left out where it would repeat the Italian.
  if (!view.Message.English.empty() && view.Message.English != view.Message.Italian) {
    ImGui::PushStyleColor(ImGuiCol_Text, kEnglishColour);
    ImGui::TextWrapped("(%s)", view.Message.English.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::PopStyleColor();
}

void Panel::Field(const PanelView& view) {
  if (!Section(classroom::PanelWordOf("section.field"), "field", true)) return;
  const panel::Pass* pass = view.Pass;
  // Without a pass there are no readouts and no path; everything below relies on the pointer.
  if (!pass) {
    Words("Si analizza quando il campo ruota", "analysed while the field turns");
    return;
  }
  // BeginTable returns false when the table is out of sight, and EndTable may be called only when
  // it returned true.
  if (ImGui::BeginTable("readouts", 2, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_BordersInnerH)) {
    for (const panel::Readout& row : pass->Readouts) {
      if (row.Key == "step") continue;  // drawn with the path, where it changes at each step
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      Words(row.Label);
      ImGui::TableNextColumn();
      Words(row.Value);
    }
    ImGui::EndTable();
  }
  for (const panel::Words& note : pass->Notes) Said(note, english_, kNoteColour);

  // What changes at each step is drawn in windows of its own: a new step leaves the rest as it was.
  const float line = ImGui::GetTextLineHeightWithSpacing();
  ImGui::BeginChild("step", ImVec2(0, line), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs);
  if (view.Step >= 0 && view.Numbers) {
    const std::string step = std::to_string(view.Step) + ", t = " + Number(view.Numbers->Time) + " s";
    Words("Passo: " + step, "step");
  } else {
    Words("Passo: —", "step");
  }
  ImGui::EndChild();
  FollowsTheStep();

  // At most twelve font heights, so that the drawing grows with the text, and whole pixels: at a
  // font size of 16 it is 192 wide, or less in a narrow panel.
  const float side = std::floor(std::min(ImGui::GetContentRegionAvail().x, 12 * ImGui::GetFontSize()));
  double largest = 0;
  for (const panel::Point& p : pass->Path) largest = std::max(largest, std::hypot(p.X, p.Y));
  // An empty path, or one that stays at the origin, leaves largest at 0, by which the scale would
  // divide; an infinite one would shrink the rest to a point. Otherwise the farthest point lies at
  // 0.45 of the side: with a side of 192 and a largest of 100 the scale is 0.864, which puts it
  // 86.4 pixels from the centre.
  const bool drawn = largest > 0 && std::isfinite(largest);
  // The path in the drawing's own pixels, a point every two pixels or so: as smooth a curve at this size.
  const Frame local{ImVec2(side / 2, side / 2), drawn ? static_cast<float>(side * 0.45 / largest) : 1};
  // Flat pairs x, y, x, y, measured from the drawing's own corner and not the screen's, so that
  // scrolling the panel does not change them.
  std::vector<float> points;
  if (drawn) {
    points.reserve(2 * pass->Path.size());
    for (size_t k = 0; k < pass->Path.size(); ++k) {
      const ImVec2 p = local.At(pass->Path[k]);
      const size_t n = points.size();
      // The distance is taken from the last point kept, not the last one looked at, so that slow
      // stretches still add up to a new point. The path's final point is kept however near it is,
      // for the curve to reach its end.
      if (n > 0 && k + 1 < pass->Path.size() && std::hypot(p.x - points[n - 2], p.y - points[n - 1]) < 2)
        continue;
      points.insert(points.end(), {p.x, p.y});
    }
  }
  // Null when there is no maker of pictures, when it gives none or when there is no path; the
  // curve is then drawn as lines on the ordinary ground. An image covers the whole square, so
  // ground and axes are left out under it.
  void* image = drawn && pictures_ ? pictures_->PathImage(points, static_cast<int>(side)) : nullptr;
  const ImVec2 at = Drawing("path", side, image == nullptr);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (drawn) {
    // The same scale as the curve's, with the centre now on the screen, which puts the tip on the
    // curve.
    const Frame frame{ImVec2(at.x + side / 2, at.y + side / 2), local.Scale};
    if (image) {
      draw->AddImage(image, at, ImVec2(at.x + side, at.y + side));
    } else {
      std::vector<ImVec2> shown;
      for (size_t k = 0; k + 1 < points.size(); k += 2)
        shown.emplace_back(at.x + points[k], at.y + points[k + 1]);
      draw->AddPolyline(shown.data(), static_cast<int>(shown.size()), kPathColour, ImDrawFlags_None,
                        std::max(1.0f, side / 128));
    }
    // Drawn directly on top at each frame: the path stays the same during a pass, the vector does
    // not.
    if (view.Step >= 0 && view.Numbers) {
      const ImVec2 tip = frame.At(view.Numbers->Tip);
      draw->AddLine(frame.Centre, tip, kWhite, std::max(1.0f, side / 96));
      draw->AddCircleFilled(tip, std::max(2.0f, side / 40), kYellow);
    }
  } else {
    draw->AddText(ImVec2(at.x + side / 2 - ImGui::GetFontSize() / 2, at.y + side / 2 - ImGui::GetFontSize()),
                  kAxisColour, "—");
  }
  // Closes the child that Drawing opened, on both branches.
  ImGui::EndChild();
  FollowsTheStep();
}

void Panel::Explorer(const PanelView& view, PanelRequests& out) {
  if (!Section(classroom::PanelWordOf("section.explorer"), "explorer", false)) return;
  const panel::Pass* pass = view.Pass;
  // The id serves twice: "##frame" shows no text beside the box, and without its first two
  // characters it is the name "frame" under which the place is kept.
  auto toggle = [this](const char* id, bool* on, const classroom::PanelWord& word) {
    ImGui::Checkbox(id, on);
    Name(std::string(id).substr(2));
    ImGui::SameLine();
    Words(word);
  };
  toggle("##rotating-fields", &rotating_fields_, classroom::PanelWordOf("explorer.rotating_fields"));
  toggle("##frame", &frame_, classroom::PanelWordOf("explorer.frame"));
  toggle("##machine", &machine_shown_, classroom::PanelWordOf("explorer.machine"));
  if (machine_shown_) {
    // The widgets change a copy. Comparing it with machine_ afterwards gives one request for an
    // actual change, and none in the frames where nothing moved.
    panel::MachineSettings machine = machine_;
    Words(classroom::PanelWordOf("machine.pole_pairs"));
    ImGui::SetNextItemWidth(-1);
    if (ImGui::InputInt("##pole-pairs", &machine.PolePairs, 1, 1))
      machine.PolePairs = std::clamp(machine.PolePairs, 1, kMaxPolePairs);
    Name("pole-pairs");
    Words(classroom::PanelWordOf("machine.slip"));
    // ImGui's slider works on floats. The value is written back only when the slider reports a
    // change, so the double is not rounded by merely being shown.
    float slip = static_cast<float>(machine.Slip);
    ImGui::SetNextItemWidth(-1);
    if (ImGui::SliderFloat("##slip", &slip, 0.0f, 1.0f, "%.3f"))
      machine.Slip = std::clamp(double{slip}, 0.0, 1.0);
    Name("slip");
    if (!(machine == machine_)) {
      machine_ = machine;
      out.Settings = machine;
    }
  }
  // The switches and the machine's settings stand above this, so they can be set before a field
  // turns.
  if (!pass) {
    Words("Si disegna quando il campo ruota", "drawn while the field turns");
    return;
  }
  // A switch can be on while the pass has nothing for it; from here on these two decide, not the
  // switches.
  const bool frame = frame_ && !pass->FramePath.empty();
  const bool rotating = rotating_fields_ && pass->RotatingFields;
  if ((rotating_fields_ || frame_) && pass->RotatingFieldsNote)
    Said(*pass->RotatingFieldsNote, english_, kNoteColour);

  const float side = std::floor(std::min(ImGui::GetContentRegionAvail().x, 16 * ImGui::GetFontSize()));
  const ImVec2 at = Drawing("explorer", side);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // One scale for the path and the coils' vectors, taken from the larger, so that their lengths
  // can be compared.
  const double largest = std::max(pass->Largest, pass->LargestCoil);
  const ImVec2 centre(at.x + side / 2, at.y + side / 2);
  const float thickness = std::max(1.5f, side / 110);
  // One pointer instead of two conditions: null as long as there is no current step with numbers.
  const panel::StepNumbers* step = view.Numbers && view.Step >= 0 ? view.Numbers : nullptr;
  if (largest > 0 && std::isfinite(largest)) {
    const Frame frame_of{centre, static_cast<float>(side * 0.45 / largest)};
    // Seen from the frame turning with H+, everything is turned back by the frame's angle.
    const double back = frame && step && step->FrameDeg ? -*step->FrameDeg * std::numbers::pi / 180 : 0;
    // Turns a point by back and then maps it to the screen. At a frame angle of 90 degrees the
    // point (0, 10) is turned by -90 and becomes (10, 0), to the right of the centre.
    auto place = [&](panel::Point p) {
      const double c = std::cos(back);
      const double s = std::sin(back);
      return frame_of.At({p.X * c - p.Y * s, p.X * s + p.Y * c});
    };
    for (size_t k = 0; k < pass->CoilAxes.size(); ++k) {
      const panel::Point axis = pass->CoilAxes[k];
      // For an axis of length 1 the line runs to 1.2 x 0.45 = 0.54 of the side, past the edge,
      // where the child window clips it: it crosses the whole drawing.
      const panel::Point end{axis.X * largest * 1.2, axis.Y * largest * 1.2};
      // The top byte is the opacity; it is replaced by 0x60, 96 of 255, so that the axes stay
      // behind the vectors.
      draw->AddLine(place({-end.X, -end.Y}), place(end), (kCoilColours[k % 3] & 0x00FFFFFF) | 0x60000000);
    }
    // The path seen from the frame is the model's own, not the path turned.
    std::vector<ImVec2> path;
    for (const panel::Point& p : frame ? pass->FramePath : pass->Path) {
      const ImVec2 q = frame_of.At(p);
      // Points nearer than two pixels to the last one kept would add lines without a visible
      // difference.
      if (!path.empty() && std::hypot(q.x - path.back().x, q.y - path.back().y) < 2) continue;
      path.push_back(q);
    }
    draw->AddPolyline(path.data(), static_cast<int>(path.size()), kPathColour, ImDrawFlags_None, 1);
    if (step) {
      for (size_t k = 0; k < step->Coils.size(); ++k)
        Arrow(draw, centre, place(step->Coils[k]), kCoilColours[k % 3], thickness);
      // The two vectors are laid end to end: the backward one starts at the forward one's tip and
      // ends at their sum. Each circle has the length of its vector as radius and the vector's
      // start as centre.
      if (rotating && step->Forward && step->Backward) {
        const ImVec2 forward = place(*step->Forward);
        draw->AddCircle(centre, std::hypot(forward.x - centre.x, forward.y - centre.y), kForwardColour, 0, 1);
        // place gives a position and not a length, so the radius is worked out from the vector
        // itself; turning the view does not change it.
        const double backward = std::hypot(step->Backward->X, step->Backward->Y) * frame_of.Scale;
        draw->AddCircle(forward, static_cast<float>(backward), kBackwardColour, 0, 1);
        Arrow(draw, centre, forward, kForwardColour, thickness);
        Arrow(draw, forward,
              place({step->Forward->X + step->Backward->X, step->Forward->Y + step->Backward->Y}),
              kBackwardColour, thickness);
      }
      // Last and half as thick again, so that the resulting field lies over the other arrows.
      Arrow(draw, centre, place(step->Tip), kWhite, thickness * 1.5f);
    }
  }
  ImGui::EndChild();
  FollowsTheStep();
  // The legend under the drawing, in the drawing's colours. H+ and H− are listed only when the
  // pass has them and their switch is on.
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kWhite), "H");
  for (size_t k = 0; k < pass->CoilAxes.size(); ++k) {
    ImGui::SameLine();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kCoilColours[k % 3]), "h%zu", k + 1);
  }
  if (rotating) {
    ImGui::SameLine();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kForwardColour), "H+");
    ImGui::SameLine();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kBackwardColour), "H\u2212");
  }
  ImGui::SameLine();
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kPathColour), "%s", english_ ? "path" : "percorso");
  if (machine_shown_) Machine(view);
}

void Panel::Machine(const PanelView& view) {
  // Explorer calls this after its own test for a pass; the pointer is not tested again here.
  const panel::Pass& pass = *view.Pass;
  const panel::StepNumbers* step = view.Numbers && view.Step >= 0 ? view.Numbers : nullptr;
  if (pass.Machine) {
    const panel::Pass::MachineValues& m = *pass.Machine;
    if (ImGui::BeginTable("machine-values", 2, ImGuiTableFlags_SizingStretchProp)) {
      const std::string rpm = " " + std::string(classroom::PanelWordOf("unit.rpm").Italian);
      const std::pair<const classroom::PanelWord&, std::string> rows[] = {
          {classroom::PanelWordOf("machine.synchronous_speed"), Number(m.SynchronousRpm) + rpm},
          {classroom::PanelWordOf("machine.rotor_speed"), Number(m.RotorRpm) + rpm},
          {classroom::PanelWordOf("machine.slip"), Number(m.Slip)},
          {classroom::PanelWordOf("machine.rotor_frequency"), Number(m.RotorFrequency) + " Hz"},
      };
      for (const auto& [label, value] : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        Words(label);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(value.c_str());
      }
      ImGui::EndTable();
    }
  }
  if (pass.MachineNote) Said(*pass.MachineNote, english_, kNoteColour);

  // The stator's ring with its 2p poles, N and S by turns where the field points out of the rotor and back,
  // and the rotor with its mark.
  const float side = std::floor(std::min(ImGui::GetContentRegionAvail().x, 12 * ImGui::GetFontSize()));
  const ImVec2 at = Drawing("machine-drawing", side, false);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at, ImVec2(at.x + side, at.y + side), IM_COL32(0, 0, 0, 255));
  // Only the centre and Towards are used, with radii already in pixels, hence the scale of 1.
  const Frame frame{ImVec2(at.x + side / 2, at.y + side / 2), 1};
  // The ring reaches from 0.36 to 0.48 of the side and the rotor to 0.3, which leaves a gap of
  // 0.06 between them.
  const float outer = side * 0.48f;
  const float bore = side * 0.36f;
  const float rotor = side * 0.3f;
  draw->AddCircleFilled(frame.Centre, outer, kStatorColour, 64);
  // The ring is a full disc with a smaller black one over it, so the poles and the rotor must be
  // drawn after both.
  draw->AddCircleFilled(frame.Centre, bore, IM_COL32(0, 0, 0, 255), 64);
  if (pass.FieldPoles && step && !step->NorthDeg.empty()) {
    // The number of pole pairs, one north pole for each.
    const size_t p = step->NorthDeg.size();
    // Half the angle of a pole. 2p poles share the circle, so half a pole's share is 180/2p
    // degrees, and 0.7 of it leaves gaps between neighbours. Three pairs give 21 degrees and six
    // give 10.5; one pair would give 63 and is held at 25.
    const double half = std::min(0.7 * 180 / (2.0 * static_cast<double>(p)), 25.0);
    auto pole = [&](double degrees, ImU32 colour, const char* letter) {
      std::vector<ImVec2> arc;
      // Nine points from -half to +half in steps of a quarter of half, along the middle of the
      // ring; the line's thickness then fills 0.85 of the ring's width.
      for (int k = 0; k <= 8; ++k)
        arc.push_back(frame.Towards(degrees - half + k * half / 4, (outer + bore) / 2));
      draw->AddPolyline(arc.data(), static_cast<int>(arc.size()), colour, ImDrawFlags_None,
                        (outer - bore) * 0.85f);
      // With more than six pairs, that is more than twelve poles, the letters are left out and the
      // colours alone tell the poles apart.
      if (p > kPoleLetters / 2) return;
      // AddText takes the top left corner, so the letter is moved by about half its width and
      // height to stand centred on the pole.
      const ImVec2 middle = frame.Towards(degrees, (outer + bore) / 2);
      draw->AddText(Less(middle, ImVec2(ImGui::GetFontSize() / 3, ImGui::GetFontSize() / 2)),
                    IM_COL32(0, 0, 0, 255), letter);
    };
    for (const double north : step->NorthDeg) pole(north, kNorthColour, "N");
    for (const double south : step->SouthDeg) pole(south, kSouthColour, "S");
  }
  if (pass.Rotor && step && step->RotorDeg) {
    draw->AddCircleFilled(frame.Centre, rotor, kRotorColour);
    draw->AddCircle(frame.Centre, rotor, kAxisColour, 0, 1);
    // The mark ends at 0.92 of the radius, so its tip stays inside the rotor.
    Arrow(draw, frame.Centre, frame.Towards(*step->RotorDeg, rotor * 0.92f), kYellow,
          std::max(2.0f, side / 60));
  }
  ImGui::EndChild();
  FollowsTheStep();
}

// Copies a pass's coils into the editor. Answers longer than a field are cut to fit, and with two
// coils the third column keeps its text.
void Panel::FillEditor(const panel::Pass& pass) {
  // Set before the count is tested: a pass with another number of coils leaves the fields alone,
  // yet counts as having filled them, and the first preset does not come in afterwards.
  editor_filled_ = true;
  editor_edited_ = false;
  if (pass.Coils.size() != 2 && pass.Coils.size() != 3) return;
  editor_coils_ = static_cast<int>(pass.Coils.size());
  for (size_t k = 0; k < pass.Coils.size(); ++k)
    for (size_t a = 0; a < 4; ++a) std::snprintf(editor_[k][a], kAnswerSize, "%s", pass.Coils[k][a].c_str());
}

// Reads a list with "," between a coil's answers and ";" between coils: "1,2,3,4;5,6,7,8" fills
// two columns and sets the count to 2. An answer missing at the end of a coil becomes an empty
// field, and coils after the third are ignored.
void Panel::FillEditor(std::string_view list) {
  editor_filled_ = true;
  editor_edited_ = false;
  int k = 0;
  for (; k < 3 && !list.empty(); ++k) {
    const std::string_view coil = list.substr(0, list.find(';'));
    // The separator is removed with the coil; after the last coil there is none, and min keeps the
    // cut within the list.
    list.remove_prefix(std::min(list.size(), coil.size() + 1));
    std::string_view rest = coil;
    for (int a = 0; a < 4; ++a) {
      const std::string_view answer = rest.substr(0, rest.find(','));
      rest.remove_prefix(std::min(rest.size(), answer.size() + 1));
      // The answer is a piece of the list without a zero byte of its own, so its length is passed
      // along.
      std::snprintf(editor_[k][a], kAnswerSize, "%.*s", static_cast<int>(answer.size()), answer.data());
    }
  }
  // A list of fewer than two coils does not change the count, which the buttons offer as 2 or 3.
  if (k >= 2) editor_coils_ = k;
}

void Panel::CheckEditor(const PanelView& view) {
  // Without a checker there is no verdict: nothing is marked as refused, and ApplyEditor joins the
  // answers by itself.
  if (!view.CheckCoils) {
    check_.reset();
    return;
  }
  std::vector<std::string> answers;
  for (int k = 0; k < editor_coils_; ++k)
    for (int a = 0; a < 4; ++a) answers.emplace_back(editor_[k][a]);
  // The checker runs again only when the answers differ from those last checked. Going from two
  // coils to three also counts, since the list grows from 8 answers to 12.
  if (check_ && answers == checked_) return;
  check_ = view.CheckCoils(answers);
  checked_ = std::move(answers);
}

void Panel::ApplyEditor(const PanelView& view, PanelRequests& out) {
  // Enter in a field has just left it: the next Esc is for the panel, not the program.
  out.FocusPanel = true;
  // A field or slider may have changed in this very frame, after CoilEditor's check, so the
  // verdict is brought up to date before it decides.
  CheckEditor(view);
  std::string list;
  if (check_) {
    if (check_->Refused()) {
      // Coil counts from 1 and Value from 0: the second coil's last value gives (2 - 1) x 4 + 3 =
      // 7, which EditorValue compares with its own k * 4 + a. A refusal that names no single value
      // moves no focus.
      if (check_->Coil > 0 && check_->Value >= 0) focus_answer_ = (check_->Coil - 1) * 4 + check_->Value;
      return;
    }
    list = check_->List;
  } else {
    // Joins the coils in use in the form that FillEditor reads: "," before an answer within a
    // coil, ";" before each later coil.
    for (int k = 0; k < editor_coils_; ++k)
      for (int a = 0; a < 4; ++a) list += (a > 0 ? "," : k > 0 ? ";" : "") + std::string(editor_[k][a]);
  }
  out.Take = list;
  // The answers are handed over, so the next new pass may fill the editor again.
  editor_edited_ = false;
}

// The answer's field, and below it its slider over the table's range, which moves a step at a time.
void Panel::EditorValue(const PanelView& view, int k, int a, PanelRequests& out) {
  // CoilEditor has made sure that there is an Editor and that it has four values.
  const panel::EditorValue& value = view.Editor->Values[static_cast<size_t>(a)];
  char* answer = editor_[k][a];
  const bool refused = check_ && check_->Refused() && check_->Coil == k + 1 && check_->Value == a;
  // Three colours are pushed, for the field at rest, hovered and active, and the same condition
  // pops three below. It is held in a constant because the verdict can change before the function
  // ends.
  if (refused) {
    for (const ImGuiCol colour : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
      ImGui::PushStyleColor(colour, kRefusedColour);
  }
  if (focus_answer_ == k * 4 + a) {
    // Applies to the next widget, so it stands before the field. The request is then cleared, or
    // the field would seize the keys in each frame.
    ImGui::SetKeyboardFocusHere();
    focus_answer_ = -1;
  }
  ImGui::SetNextItemWidth(-1);
  // True on Enter and not on each key; that the text was changed is learned from IsItemEdited.
  const bool entered =
      ImGui::InputText("##answer", answer, kAnswerSize, ImGuiInputTextFlags_EnterReturnsTrue);
  if (ImGui::IsItemEdited()) editor_edited_ = true;
  Name("coil:" + std::to_string(k + 1) + ":" + std::to_string(a + 1));
  if (refused) ImGui::PopStyleColor(3);

  // The slider shows the field's number where its range has it, and otherwise stays at the last it showed:
  // at an end it would show a value that is not the field's.
  float& slider = sliders_[k][a];
  char* end = nullptr;
  // end tells how far the number went. "12 " moves the slider, while "12 A", an empty field or a
  // number out of range leaves it where it was.
  const double typed = std::strtod(answer, &end);
  if (end != answer && typed >= value.Min && typed <= value.Max &&
      std::strspn(end, " \t") == std::strlen(end))
    slider = static_cast<float>(typed);
  // The fewest decimals, up to 6, that show a step exactly: a step of 5 needs 0 and one of 0.25
  // needs 2, as 0.25 x 100 is whole. The tolerance allows for binary fractions.
  int decimals = 0;
  while (decimals < 6 && std::abs(value.Step * std::pow(10, decimals) -
                                  std::round(value.Step * std::pow(10, decimals))) > 1e-9)
    ++decimals;
  const std::string format = "%." + std::to_string(decimals) + "f";
  // Kept because SliderFloat writes its own movement into slider, which the keyboard branch has to
  // undo.
  const float before = slider;
  ImGui::SetNextItemWidth(-1);
  bool moved =
      ImGui::SliderFloat("##slider", &slider, static_cast<float>(value.Min), static_cast<float>(value.Max),
                         format.c_str(), ImGuiSliderFlags_AlwaysClamp);
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = ImGui::GetItemID();
  // Ctrl and a click turn the slider into a text field. A number typed there is kept as typed and
  // not rounded to a step.
  const bool typing = ImGui::TempInputIsActive(id);
  if (g.ActiveId == id && g.ActiveIdSource == ImGuiInputSource_Nav && !typing) {
    // Taken from the keyboard, each arrow moves it one step, not the share of its range that ImGui would.
    slider = before;
    double at = before;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow))) at += value.Step;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow))) at -= value.Step;
    slider = static_cast<float>(std::clamp(at, value.Min, value.Max));
    moved = slider != before;
  } else if (moved && !typing) {
    // The mouse stops at whole steps counted from Min, not from 0. With a Min of 10 and a step of
    // 5, 21 is 2.2 steps, rounded to 2, and becomes 20.
    const double steps = std::round((slider - value.Min) / value.Step);
    slider = static_cast<float>(std::clamp(value.Min + steps * value.Step, value.Min, value.Max));
  }
  if (moved) {
    // The text is what gets checked and applied; the slider reaches the coils by way of it.
    std::snprintf(answer, kAnswerSize, "%s", Number(slider).c_str());
    editor_edited_ = true;
  }
  // True once, when the slider is released after a change, so a drag is applied at its end and not
  // at each pixel.
  const bool let_go = ImGui::IsItemDeactivatedAfterEdit();
  Name("coil:" + std::to_string(k + 1) + ":" + std::to_string(a + 1) + ":slider");
  if (entered || let_go) ApplyEditor(view, out);
}

void Panel::CoilEditor(const PanelView& view, PanelRequests& out) {
  if (!Section(classroom::PanelWordOf("section.coils"), "coils", false)) return;
  // The code below goes over exactly four values a coil.
  if (!view.Editor || view.Editor->Values.size() != 4) {
    ImGui::TextDisabled("—");
    return;
  }
  const panel::Editor& editor = *view.Editor;
  ImGui::RadioButton("2", &editor_coils_, 2);
  Name("coils-2");
  ImGui::SameLine();
  ImGui::RadioButton("3", &editor_coils_, 3);
  Name("coils-3");
  ImGui::SameLine();
  Words("bobine", "coils");
  // Before the fields are drawn, so that a refused one is already marked in this frame.
  CheckEditor(view);
  // A row of heads, then each value's head over a row of its fields and sliders, a column a coil; the third
  // coil's are kept, switched off, with two coils.
  constexpr ImGuiTableFlags kColumns = ImGuiTableFlags_SizingStretchSame;
  if (ImGui::BeginTable("coil-heads", 3, kColumns)) {
    for (int k = 0; k < 3; ++k) {
      ImGui::TableNextColumn();
      const std::string n = " " + std::to_string(k + 1);
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(kCoilHeadColours[k]));
      ImGui::BeginDisabled(k >= editor_coils_);
      Words(editor.Coil.Italian + n, editor.Coil.English + n);
      ImGui::EndDisabled();
      ImGui::PopStyleColor();
    }
    ImGui::EndTable();
  }
  for (int a = 0; a < 4; ++a) {
    const panel::EditorValue& value = editor.Values[static_cast<size_t>(a)];
    Words(value.Label.Italian + " [" + value.Unit + "]", value.Label.English);
    // The fields and sliders have the same labels in each cell; the row's and the column's number
    // on the ID stack make them distinct.
    ImGui::PushID(a);
    if (ImGui::BeginTable("values", 3, kColumns)) {
      for (int k = 0; k < 3; ++k) {
        ImGui::TableNextColumn();
        ImGui::PushID(k);
        ImGui::BeginDisabled(k >= editor_coils_);
        EditorValue(view, k, a, out);
        ImGui::EndDisabled();
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
    ImGui::PopID();
  }
  if (ImGui::Button(ButtonLabel(editor.Apply.Italian, editor.Apply.English, "apply").c_str()))
    ApplyEditor(view, out);
  Name("apply");
  ImGui::SameLine();
  // Puts the turning field's coils back and drops the changes not yet applied, so it needs a pass.
  ImGui::BeginDisabled(!view.Pass);
  if (ImGui::Button(ButtonLabel(editor.FromField.Italian, editor.FromField.English, "refill").c_str()) &&
      view.Pass)
    FillEditor(*view.Pass);
  Name("refill");
  ImGui::EndDisabled();
  // Why the dialog would refuse the coils, naming the coil, below the editor so that nothing above it moves.
  if (check_ && check_->Refused()) {
    ImGui::PushStyleColor(ImGuiCol_Text, kErrorColour);
    ImGui::TextWrapped("%s", check_->Refusal.Italian.c_str());
    // Taken between the two languages: the place is that of the Italian text.
    Name("editor-error");
    ImGui::PopStyleColor();
    if (check_->Refusal.English != check_->Refusal.Italian) {
      ImGui::PushStyleColor(ImGuiCol_Text, kEnglishColour);
      ImGui::TextWrapped("(%s)", check_->Refusal.English.c_str());
      ImGui::PopStyleColor();
    }
  }
}

void Panel::Questions() {
  if (!Section(classroom::PanelWordOf("section.questions"), "questions", false)) return;
  // The language that the button switches to, in its own name.
  const classroom::PanelWord& language = classroom::PanelWordOf("language");
  // The answers below follow a click at once; the notes in the sections above were already drawn
  // and change with the next frame. Texts that show both languages are not affected.
  if (ImGui::Button((std::string(english_ ? language.Italian : language.English) + "##language").c_str()))
    english_ = !english_;
  Name("language");
  // The words are looked up while compiling, not at each frame.
  static constexpr const classroom::PanelWord* kAnswers[] = {
      &classroom::PanelWordOf("hint.point"),      &classroom::PanelWordOf("hint.units"),
      &classroom::PanelWordOf("hint.above_zero"), &classroom::PanelWordOf("hint.orientation"),
      &classroom::PanelWordOf("hint.clear_line"), &classroom::PanelWordOf("hint.stop_end"),
  };
  for (const classroom::PanelWord* answer : kAnswers) {
    const std::string_view said = english_ ? answer->English : answer->Italian;
    ImGui::Bullet();
    ImGui::TextWrapped("%.*s", static_cast<int>(said.size()), said.data());
  }
}

void Panel::Shortcuts() {
  if (!Section(classroom::PanelWordOf("section.keys"), "keys", false)) return;
  // Static because these hold strings: they are built at the first call and kept, instead of anew
  // in each frame that the section is open.
  static const panel::Words kKeys[] = {
      {"F1, clic destro sul disegno: mostra o nasconde il pannello",
       "F1, a right click on the picture: shows or hides the panel"},
      {"F6: i tasti al pannello o al programma", "F6: the keys to the panel or to the program"},
      {"Nel pannello: frecce e Tab per spostarsi, Spazio per premere, Esc per tornare al programma",
       "In the panel: arrows and Tab to move, Space to press, Esc back to the program"},
      {"F11, Alt+Invio: schermo intero", "F11, Alt+Enter: full screen"},
      {"Clic sul disegno mentre il campo ruota: pausa, e di nuovo per continuare",
       "A click on the picture while the field turns: pause, and again to go on"},
      {"Rotella del mouse: passi al secondo, allontanandola più veloce",
       "The mouse wheel: steps per second, away from you faster"},
      {"Ctrl+C, Ctrl+Pausa: interrompe il programma", "Ctrl+C, Ctrl+Break: break the program off"},
  };
  for (const panel::Words& key : kKeys) {
    ImGui::Bullet();
    ImGui::TextWrapped("%s", (english_ ? key.English : key.Italian).c_str());
  }
}

}  // namespace vorti
