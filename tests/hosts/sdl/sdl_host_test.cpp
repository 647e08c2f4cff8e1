// The window host on SDL's dummy video driver, which needs no display (its desktop is 1024 x 768): start-up,
// the two screens as the window shows them at either scale, the keys from SDL's events, the pacing, the
// mouse's pause and speed, a close request, the size kept between runs, and the hand-back. The state folder
// is each test's own (XDG_STATE_HOME). The last tests run without a display and expect a refusal.
#define SDL_MAIN_HANDLED
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/hosts/sdl/test_editor.h"

namespace vorti {
namespace {

using namespace std::chrono_literals;
using Clock = Host::Clock;

namespace fs = std::filesystem;

class SdlHostTest : public ::testing::Test {
 protected:
  // The panel hidden unless asked for (none: as the state has it): most tests look at the picture in the
  // whole window.
  void Open(int steps_per_second = 0, WindowScale scale = WindowScale::Sharp,
            std::optional<bool> panel = false) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (state_home_.empty()) {
      std::string name = (fs::temp_directory_path() / "vorti-sdl-host-XXXXXX").string();
      ASSERT_NE(mkdtemp(name.data()), nullptr);
      state_home_ = name;
      setenv("XDG_STATE_HOME", name.c_str(), 1);
    }
    HostOptions options;
    options.StepsPerSecond = steps_per_second;
    options.Scale = scale;
    std::string error;
    host_ = OpenSdlHost(options, error, model_);
    ASSERT_NE(host_, nullptr) << error;
    sdl_ = dynamic_cast<SdlHost*>(host_.get());
    ASSERT_NE(sdl_, nullptr);
    if (panel) sdl_->ShowPanel(*panel);
  }
  void SetUp() override { Open(); }
  void TearDown() override {
    host_.reset();  // which keeps the state: before its folder goes
    if (!state_home_.empty()) fs::remove_all(state_home_);
  }

  std::string StateFile() const { return (state_home_ / "vortimagnetic" / "window").string(); }
  void PutState(const std::string& text) const {
    fs::create_directories(state_home_ / "vortimagnetic");
    std::ofstream(StateFile(), std::ios::binary) << text;
  }
  std::string State() const {
    std::ifstream in(StateFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  WindowSize Size() const {
    WindowSize size;
    SDL_GetWindowSize(sdl_->Window(), &size.Width, &size.Height);
    return size;
  }

  std::vector<uint8_t> Keys() const { return {machine_->Keys.begin(), machine_->Keys.end()}; }
  std::string Title() const { return SDL_GetWindowTitle(sdl_->Window()); }

  // The window at width x height as it shows the machine now, 0xRRGGBB.
  struct Screen {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  };
  Screen ShowAt(int width, int height) {
    SDL_SetWindowSize(sdl_->Window(), width, height);
    host_->Poll(*machine_);
    Screen screen;
    screen.Pixels = sdl_->ReadWindow(*machine_, screen.Width, screen.Height);
    EXPECT_EQ(screen.Width, width);
    EXPECT_EQ(screen.Height, height);
    return screen;
  }

  fs::path state_home_;
  panel::Model* model_ = nullptr;  // for the panel, where a test gives one
  std::unique_ptr<Host> host_;
  SdlHost* sdl_ = nullptr;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
};

// One event as the test sends it: a key (with its modifiers), a text, SDL's quit (of a signal), a close
// request, a mouse button pressed (Button) or the wheel turned (Button notches, Mod: flipped or not).
struct Input {
  enum class Kind { Key, KeyUp, Text, Quit, Close, Click, Wheel } What = Kind::Key;
  SDL_Keycode Sym = SDLK_UNKNOWN;
  Uint16 Mod = KMOD_NONE;
  const char* Utf8 = "";
  int Button = 0;
};
Input Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  return {Input::Kind::Key, sym, mod, ""};
}
Input KeyUp(SDL_Keycode sym) {
  return {Input::Kind::KeyUp, sym, KMOD_NONE, ""};
}
Input Text(const char* utf8) {
  return {Input::Kind::Text, SDLK_UNKNOWN, KMOD_NONE, utf8};
}
Input Quit() {
  return {Input::Kind::Quit, SDLK_UNKNOWN, KMOD_NONE, ""};
}
Input Close() {
  return {Input::Kind::Close, SDLK_UNKNOWN, KMOD_NONE, ""};
}
Input Click(int button = SDL_BUTTON_LEFT) {
  return {Input::Kind::Click, SDLK_UNKNOWN, KMOD_NONE, "", button};
}
Input Wheel(int notches, bool flipped = false) {
  return {Input::Kind::Wheel, SDLK_UNKNOWN,
          flipped ? Uint16{SDL_MOUSEWHEEL_FLIPPED} : Uint16{SDL_MOUSEWHEEL_NORMAL}, "", notches};
}

void Push(const Input& input) {
  SDL_Event event{};
  switch (input.What) {
    case Input::Kind::Key:
      event.type = SDL_KEYDOWN;
      event.key.state = SDL_PRESSED;
      event.key.keysym.sym = input.Sym;
      event.key.keysym.scancode = SDL_GetScancodeFromKey(input.Sym);
      event.key.keysym.mod = input.Mod;
      break;
    case Input::Kind::KeyUp:
      event.type = SDL_KEYUP;
      event.key.state = SDL_RELEASED;
      event.key.keysym.sym = input.Sym;
      event.key.keysym.scancode = SDL_GetScancodeFromKey(input.Sym);
      break;
    case Input::Kind::Text:
      event.type = SDL_TEXTINPUT;
      SDL_strlcpy(event.text.text, input.Utf8, sizeof event.text.text);
      break;
    case Input::Kind::Quit:
      event.type = SDL_QUIT;
      break;
    case Input::Kind::Close:
      event.type = SDL_WINDOWEVENT;
      event.window.event = SDL_WINDOWEVENT_CLOSE;
      break;
    case Input::Kind::Click:
      event.type = SDL_MOUSEBUTTONDOWN;
      event.button.button = static_cast<Uint8>(input.Button);
      event.button.state = SDL_PRESSED;
      event.button.clicks = 1;
      event.button.x = 320;
      event.button.y = 240;
      break;
    case Input::Kind::Wheel:
      event.type = SDL_MOUSEWHEEL;
      event.wheel.y = input.Button;
      event.wheel.preciseY = static_cast<float>(input.Button);
      event.wheel.direction = input.Mod;
      break;
  }
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

struct KeyCase {
  const char* Name;
  std::vector<Input> Events;
  std::vector<uint8_t> Keys;
  bool CtrlBreak = false;
};
void PrintTo(const KeyCase& key_case, std::ostream* out) {
  *out << key_case.Name;
}

class SdlHostKeyTest : public SdlHostTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SdlHostKeyTest, EventsBecomeTheConsolesKeys) {
  for (const Input& input : GetParam().Events) Push(input);
  host_->Poll(*machine_);
  EXPECT_EQ(Keys(), GetParam().Keys);
  EXPECT_EQ(machine_->CtrlBreak, GetParam().CtrlBreak);
}

const KeyCase kKeyCases[] = {
    // Text typed on an Italian keyboard, in code page 437; what code page 437 lacks is dropped.
    {"Degree", {Text("°")}, {248}},
    {"AccentedLetters", {Text("àè")}, {133, 138}},
    {"EuroDropped", {Text("a€b")}, {'a', 'b'}},
    // A graphic symbol of the control range would pass for Ctrl+A.
    {"ControlRangeSymbolDropped", {Text("☺")}, {}},
    {"OrderKept", {Text("1"), Key(SDLK_RETURN), Text("2")}, {'1', 13, '2'}},
    {"Enter", {Key(SDLK_RETURN)}, {13}},
    {"KeypadEnter", {Key(SDLK_KP_ENTER)}, {13}},
    {"Backspace", {Key(SDLK_BACKSPACE)}, {8}},
    {"Escape", {Key(SDLK_ESCAPE)}, {27}},
    {"Tab", {Key(SDLK_TAB)}, {9}},
    {"CtrlA", {Key(SDLK_a, KMOD_LCTRL), Text("a")}, {1}},
    {"CtrlZ", {Key(SDLK_z, KMOD_RCTRL)}, {26}},
    {"AltGrAsCtrlAlt", {Key(SDLK_q, KMOD_LCTRL | KMOD_RALT), Text("@")}, {'@'}},
    {"Up", {Key(SDLK_UP)}, {0, 72}},
    {"Delete", {Key(SDLK_DELETE)}, {0, 83}},
    {"Home", {Key(SDLK_HOME)}, {0, 71}},
    {"PageDown", {Key(SDLK_PAGEDOWN)}, {0, 81}},
    {"F2", {Key(SDLK_F2)}, {0, 60}},
    {"F10", {Key(SDLK_F10)}, {0, 68}},
    {"KeypadUpWithoutNumLock", {Key(SDLK_KP_8)}, {0, 72}},
    {"KeypadDigitWithNumLock", {Key(SDLK_KP_8, KMOD_NUM), Text("8")}, {'8'}},
    {"F11NotDelivered", {Key(SDLK_F11), Key(SDLK_F11)}, {}},
    {"AltEnterNotDelivered", {Key(SDLK_RETURN, KMOD_LALT), Key(SDLK_RETURN, KMOD_LALT)}, {}},
    {"LetterKeyAlone", {Key(SDLK_a), Text("a")}, {'a'}},
    {"CtrlC", {Key(SDLK_c, KMOD_LCTRL), Text("c")}, {}, true},
    {"CtrlBreak", {Key(SDLK_PAUSE, KMOD_RCTRL)}, {}, true},
    {"QuitOfASignal", {Quit()}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Keys, SdlHostKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& test_case) { return std::string(test_case.param.Name); });

// A write to an X server that went away must come back as a failure, which Xlib takes for the display lost
// (exit code 8): SIGPIPE would end the process with no word. Its action is given back as the host closes.
TEST_F(SdlHostTest, AWriteToAClosedPipeFailsWhileTheWindowIsOpen) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  errno = 0;
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);
  struct sigaction before {};
  sigaction(SIGPIPE, nullptr, &before);
  EXPECT_EQ(before.sa_handler, SIG_IGN);
  host_.reset();
  struct sigaction after {};
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

TEST_F(SdlHostTest, F11AndAltEnterToggleFullScreen) {
  ASSERT_FALSE(sdl_->FullScreen());
  Push(Key(SDLK_F11));
  host_->Poll(*machine_);
  EXPECT_TRUE(sdl_->FullScreen());
  Push(Key(SDLK_KP_ENTER, KMOD_RALT));
  host_->Poll(*machine_);
  EXPECT_FALSE(sdl_->FullScreen());
}

TEST(PlanPictureTest, AreaAndWholeFactors) {
  struct Case {
    int Width, Height, Rows;
    WindowScale Scale;
    PictureArea Area;
    int FactorX, FactorY;
    bool Linear;
  };
  constexpr WindowScale kSharp = WindowScale::Sharp;
  constexpr WindowScale kInteger = WindowScale::Integer;
  const Case cases[] = {
      // Sharp, the graphics: the largest 4:3 area, the whole factor just above, straight where it is exact.
      {640, 480, 480, kSharp, {0, 0, 640, 480}, 1, 1, false},
      {1280, 960, 480, kSharp, {0, 0, 1280, 960}, 2, 2, false},
      {2560, 1440, 480, kSharp, {320, 0, 1920, 1440}, 3, 3, false},
      {1366, 768, 480, kSharp, {171, 0, 1024, 768}, 2, 2, true},
      {1920, 1080, 480, kSharp, {240, 0, 1440, 1080}, 3, 3, true},
      {1400, 1000, 480, kSharp, {33, 0, 1333, 1000}, 3, 3, true},
      {1600, 1200, 480, kSharp, {0, 0, 1600, 1200}, 3, 3, true},
      {800, 1200, 480, kSharp, {0, 300, 800, 600}, 2, 2, true},
      {641, 481, 480, kSharp, {0, 0, 641, 480}, 2, 1, true},
      {320, 240, 480, kSharp, {0, 0, 320, 240}, 1, 1, true},  // below 1x: smoothly down
      {400, 100, 480, kSharp, {133, 0, 133, 100}, 1, 1, true},
      {0, 0, 480, kSharp, {0, 0, 0, 0}, 1, 1, true},
      // Sharp, the text screen: its 400 rows by a whole factor of their own.
      {640, 480, 400, kSharp, {0, 0, 640, 480}, 1, 2, true},
      {1366, 768, 400, kSharp, {171, 0, 1024, 768}, 2, 2, true},
      {1280, 960, 400, kSharp, {0, 0, 1280, 960}, 2, 3, true},
      {1920, 1080, 400, kSharp, {240, 0, 1440, 1080}, 3, 3, true},
      {1600, 1200, 400, kSharp, {0, 0, 1600, 1200}, 3, 3, true},
      {3200, 2400, 400, kSharp, {0, 0, 3200, 2400}, 5, 6, false},
      // Integer: the largest whole multiple of 640 x 480 for both screens, letterboxed.
      {640, 480, 480, kInteger, {0, 0, 640, 480}, 1, 1, false},
      {1366, 768, 480, kInteger, {363, 144, 640, 480}, 1, 1, false},
      {1366, 768, 400, kInteger, {363, 144, 640, 480}, 1, 1, false},
      {1920, 1080, 480, kInteger, {320, 60, 1280, 960}, 2, 2, false},
      {2560, 1440, 400, kInteger, {320, 0, 1920, 1440}, 3, 3, false},
      {1000, 480, 480, kInteger, {180, 0, 640, 480}, 1, 1, false},
      {800, 1200, 480, kInteger, {80, 360, 640, 480}, 1, 1, false},
      {1279, 959, 480, kInteger, {319, 239, 640, 480}, 1, 1, false},
      {320, 240, 480, kInteger, {0, 0, 320, 240}, 1, 1, false},  // below 1x: 4:3 kept
      {400, 100, 480, kInteger, {133, 0, 133, 100}, 1, 1, false},
      {100, 400, 400, kInteger, {0, 162, 100, 75}, 1, 1, false},
  };
  for (const Case& c : cases) {
    const PicturePlan plan = PlanPicture(c.Width, c.Height, c.Rows, c.Scale);
    const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " from 640x" +
                             std::to_string(c.Rows) + (c.Scale == kSharp ? " sharp" : " integer");
    EXPECT_EQ(plan.Area.X, c.Area.X) << name;
    EXPECT_EQ(plan.Area.Y, c.Area.Y) << name;
    EXPECT_EQ(plan.Area.Width, c.Area.Width) << name;
    EXPECT_EQ(plan.Area.Height, c.Area.Height) << name;
    EXPECT_EQ(plan.FactorX, c.FactorX) << name;
    EXPECT_EQ(plan.FactorY, c.FactorY) << name;
    EXPECT_EQ(plan.Linear, c.Linear) << name;
  }
}

// The picture tests run both ways: scaled by the host, as for SDL's software renderer of the dummy driver,
// and by the renderer, as on a GPU.
enum class Way { Here, ByTheRenderer };
class SdlHostPictureTest : public SdlHostTest, public ::testing::WithParamInterface<Way> {
 protected:
  void SetUp() override { OpenThisWay(); }
  void OpenThisWay(int steps_per_second = 0, WindowScale scale = WindowScale::Sharp) {
    host_.reset();
    Open(steps_per_second, scale);
    ASSERT_TRUE(sdl_->ScalesHere()) << "a renderer that draws on the CPU scales the picture itself";
    if (GetParam() == Way::ByTheRenderer) sdl_->LetTheRendererScale();
  }
};
INSTANTIATE_TEST_SUITE_P(Ways, SdlHostPictureTest, ::testing::Values(Way::Here, Way::ByTheRenderer),
                         [](const auto& way) { return way.param == Way::Here ? "Here" : "ByTheRenderer"; });

// The window shows what the machine's mode says, decoded through the palette and stretched to 4:3.
TEST_P(SdlHostPictureTest, ShowsTheTextScreenAtFourToThree) {
  OpenThisWay(0, WindowScale::Integer);
  SDL_SetWindowSize(sdl_->Window(), 640, 480);
  for (TextCell& cell : machine_->Text) cell = {' ', 0x1F};  // white on blue
  machine_->Cell(0, 0) = {219, 0x1E};                        // a yellow full block
  machine_->Cell(79, 24) = {' ', 0x4F};                      // on red
  host_->Poll(*machine_);
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = sdl_->ReadWindow(*machine_, width, height);
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  EXPECT_EQ(at(4, 10), 0xFFFF55u);
  EXPECT_EQ(at(320, 240), 0x0000AAu);
  // The text screen's last row fills the window's last rows: stretched, not letterboxed.
  EXPECT_EQ(at(320, 470), 0x0000AAu);
  EXPECT_EQ(at(636, 479), 0xAA0000u);
  EXPECT_EQ(at(636, 462), 0xAA0000u);  // row 24 begins at text row 384, 460.8 in the window
  EXPECT_EQ(at(636, 459), 0x0000AAu);
}

TEST_P(SdlHostPictureTest, ShowsTheFramebufferLetterboxedByWholeFactors) {
  OpenThisWay(0, WindowScale::Integer);
  machine_->Mode = DisplayMode::Graphics;
  machine_->Pixel(0, 0) = 15;
  machine_->Pixel(639, 479) = 14;
  machine_->Pixel(320, 240) = 9;
  SDL_SetWindowSize(sdl_->Window(), 1400, 1000);
  host_->Poll(*machine_);
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = sdl_->ReadWindow(*machine_, width, height);
  ASSERT_EQ(width, 1400);
  ASSERT_EQ(height, 1000);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  // 1280 x 960 at (60, 20): each framebuffer pixel a 2 x 2 block, black around.
  EXPECT_EQ(at(59, 20), 0x000000u);
  EXPECT_EQ(at(60, 19), 0x000000u);
  EXPECT_EQ(at(60, 20), 0xFFFFFFu);
  EXPECT_EQ(at(61, 21), 0xFFFFFFu);
  EXPECT_EQ(at(62, 20), 0x000000u);
  EXPECT_EQ(at(60 + 640, 20 + 480), 0x5555FFu);
  EXPECT_EQ(at(60 + 641, 20 + 481), 0x5555FFu);
  EXPECT_EQ(at(1339, 979), 0xFFFF55u);
  EXPECT_EQ(at(1338, 978), 0xFFFF55u);
  EXPECT_EQ(at(1340, 979), 0x000000u);
  EXPECT_EQ(at(1339, 980), 0x000000u);
}

// What a screen pixel is between two palette colours: one of them, within a little rounding, or a blend.
enum class Shade { First, Second, Blend };
Shade ShadeOf(uint32_t pixel, uint32_t first, uint32_t second) {
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d < -4 || d > 4) return false;
    }
    return true;
  };
  if (near(pixel, first)) return Shade::First;
  if (near(pixel, second)) return Shade::Second;
  return Shade::Blend;
}

// Along a line of screen pixels that crosses blocks of alternating colours: how many blocks show, each with
// at least one pixel of its own colour, and the longest run of blended pixels between them. Sharp scaling
// blends at most one pixel at each edge; a plain linear stretch would blend across whole blocks.
struct Crossing {
  int Blocks = 0;
  int LongestBlend = 0;
};
Crossing Cross(const std::vector<uint32_t>& line, uint32_t first, uint32_t second) {
  Crossing crossing;
  std::optional<Shade> block;
  int blend = 0;
  for (const uint32_t pixel : line) {
    const Shade shade = ShadeOf(pixel, first, second);
    if (shade == Shade::Blend) {
      crossing.LongestBlend = std::max(crossing.LongestBlend, ++blend);
      continue;
    }
    blend = 0;
    if (block != shade) ++crossing.Blocks;
    block = shade;
  }
  return crossing;
}

TEST_P(SdlHostPictureTest, SharpFillsTheWindowWithEvenBlocks) {
  machine_->Mode = DisplayMode::Graphics;
  // Columns 0-15 of rows 0-15 alternate white and black: the finest detail the framebuffer has.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) machine_->Pixel(x, y) = x % 2 == 0 ? 15 : 0;
  machine_->Pixel(639, 479) = 14;
  for (int x = 0; x < 640; ++x) machine_->Pixel(x, 240) = 9;  // a line across the middle
  // 2.5 times 640 x 480: each pixel a block of 2.5 screen pixels.
  const Screen screen = ShowAt(1600, 1200);
  ASSERT_FALSE(screen.Pixels.empty());
  for (const int y : {1, 20, 38}) {
    std::vector<uint32_t> line;
    for (int x = 0; x < 40; ++x) line.push_back(screen.At(x, y));
    const Crossing crossing = Cross(line, 0xFFFFFFu, 0x000000u);
    EXPECT_EQ(crossing.Blocks, 16) << "row " << y;
    EXPECT_LE(crossing.LongestBlend, 1) << "row " << y;
  }
  // The whole window, to the last pixel.
  EXPECT_EQ(screen.At(1599, 1199), 0xFFFF55u);
  EXPECT_EQ(screen.At(0, 0), 0xFFFFFFu);
  // Framebuffer row 240 covers screen rows 600 to 602.5: its middle blue, the rows beside it black.
  std::vector<uint32_t> column;
  for (int y = 595; y < 610; ++y) column.push_back(screen.At(800, y));
  const Crossing across = Cross(column, 0x000000u, 0x5555FFu);
  EXPECT_EQ(across.Blocks, 3);
  EXPECT_LE(across.LongestBlend, 1);
  EXPECT_EQ(screen.At(800, 601), 0x5555FFu);
}

TEST_P(SdlHostPictureTest, SharpAtAWholeMultipleIsThatMultiple) {
  machine_->Mode = DisplayMode::Graphics;
  for (int i = 0; i < Machine::kWidth * Machine::kHeight; ++i)
    machine_->Frame[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + i / 640 * 3) % 16);
  const Screen screen = ShowAt(1280, 960);
  ASSERT_FALSE(screen.Pixels.empty());
  int wrong = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 1280; ++x) wrong += screen.At(x, y) != kPalette[machine_->Pixel(x / 2, y / 2)];
  EXPECT_EQ(wrong, 0);
}

TEST_P(SdlHostPictureTest, SharpTextScreenAtFourToThreeLetterboxed) {
  for (TextCell& cell : machine_->Text) cell = {' ', 0x1F};  // white on blue
  machine_->Cell(0, 0) = {219, 0x1E};                        // a yellow full block
  machine_->Cell(0, 1) = {219, 0x1C};                        // a light red one below it
  machine_->Cell(79, 24) = {' ', 0x4F};                      // on red
  // 1024 x 768 at x 171: each cell 12.8 x 30.72 pixels, from a texture with 2 x 2 pixels for each.
  const Screen screen = ShowAt(1366, 768);
  ASSERT_FALSE(screen.Pixels.empty());
  for (const int y : {0, 400, 767}) {
    EXPECT_EQ(screen.At(170, y), 0x000000u) << y;
    EXPECT_EQ(screen.At(1195, y), 0x000000u) << y;
  }
  EXPECT_EQ(screen.At(171, 0), 0xFFFF55u);
  EXPECT_EQ(screen.At(1194, 767), 0xAA0000u);
  EXPECT_EQ(screen.At(1194, 738), 0xAA0000u);  // row 24 begins at 737.28
  EXPECT_EQ(screen.At(1194, 736), 0x0000AAu);
  // Down the first column: yellow, then red from 30.72, then blue from 61.44, blended by a row at most.
  std::vector<uint32_t> yellow_red;
  std::vector<uint32_t> red_blue;
  for (int y = 0; y < 46; ++y) yellow_red.push_back(screen.At(177, y));
  for (int y = 31; y < 76; ++y) red_blue.push_back(screen.At(177, y));
  const Crossing first = Cross(yellow_red, 0xFFFF55u, 0xFF5555u);
  const Crossing second = Cross(red_blue, 0xFF5555u, 0x0000AAu);
  EXPECT_EQ(first.Blocks, 2);
  EXPECT_LE(first.LongestBlend, 1);
  EXPECT_EQ(second.Blocks, 2);
  EXPECT_LE(second.LongestBlend, 1);
  EXPECT_EQ(screen.At(177, 29), 0xFFFF55u);
  EXPECT_EQ(screen.At(177, 32), 0xFF5555u);
  EXPECT_EQ(screen.At(177, 60), 0xFF5555u);
  EXPECT_EQ(screen.At(177, 63), 0x0000AAu);
}

TEST_P(SdlHostPictureTest, CursorBlinksWhileALineIsRead) {
  SDL_SetWindowSize(sdl_->Window(), 640, 480);
  for (TextCell& cell : machine_->Text) cell = {' ', 0x17};
  machine_->CursorColumn = 10;
  machine_->CursorRow = 5;
  machine_->ReadingLine = true;
  // The cursor's two bottom rows of the cell (text rows 94-95), 112.8-115.2 in the window.
  const int x = 10 * 8 + 3;
  const int y = 114;
  bool seen_on = false;
  bool seen_off = false;
  const Clock::time_point end = Clock::now() + 2s;
  while (!(seen_on && seen_off) && Clock::now() < end) {
    host_->WaitForKey(*machine_, Clock::now() + 20ms);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = sdl_->ReadWindow(*machine_, width, height);
    ASSERT_EQ(width, 640);
    const uint32_t colour = pixels[static_cast<size_t>(y) * width + x];
    seen_on = seen_on || colour == 0xAAAAAAu;
    seen_off = seen_off || colour == 0x0000AAu;
  }
  EXPECT_TRUE(seen_on);
  EXPECT_TRUE(seen_off);
}

// A machine that shows something in every pixel: a framebuffer of random colours, a text screen of random
// characters in random colours.
void FillAtRandom(Machine& machine, DisplayMode mode, unsigned seed) {
  std::mt19937 random(seed);
  machine.Mode = mode;
  for (uint8_t& pixel : machine.Frame) pixel = static_cast<uint8_t>(random() % 16);
  for (TextCell& cell : machine.Text)
    cell = {static_cast<uint8_t>(random() % 256), static_cast<uint8_t>(random() % 128)};
}

// The largest difference in a channel between two 0xRRGGBB colours.
int Deviation(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most,
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

// Where the renderer draws on the CPU, only what changed is drawn again: the window shows each change, all of
// the picture as it is, black around it.
TEST_F(SdlHostTest, ChangesReachTheWindowAsTheyAreMade) {
  ASSERT_TRUE(sdl_->ScalesHere());
  FillAtRandom(*machine_, DisplayMode::Graphics, 5);
  ShowAt(1366, 768);
  const PicturePlan plan = PlanPicture(1366, 768, 480, WindowScale::Sharp);
  const PictureArea& area = plan.Area;
  struct Change {
    const char* Name;
    PictureArea Painted;
  };
  const Change changes[] = {
      {"the top left corner", {0, 0, 1, 1}},
      {"the bottom right corner", {639, 479, 1, 1}},
      {"a line across", {0, 240, 640, 1}},
      {"the vector diagram", {0, 216, 321, 264}},
      {"a point of the time graph", {400, 100, 1, 1}},
  };
  std::mt19937 random(6);
  for (const Change& change : changes) {
    const PictureArea& r = change.Painted;
    for (int y = r.Y; y < r.Y + r.Height; ++y)
      for (int x = r.X; x < r.X + r.Width; ++x)
        machine_->Pixel(x, y) = static_cast<uint8_t>(machine_->Pixel(x, y) ^ (1 + random() % 15));
    std::this_thread::sleep_for(20ms);  // past the display's frame: Poll draws and presents
    host_->Poll(*machine_);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> window = sdl_->ReadWindow(*machine_, width, height);
    ASSERT_EQ(width, 1366);
    ASSERT_EQ(height, 768);
    ScaledPicture picture;
    picture.Plan(area.Width, area.Height, 480, plan.FactorX, plan.FactorY, plan.Linear);
    std::vector<uint32_t> expected(static_cast<size_t>(area.Width) * area.Height);
    picture.Draw(machine_->Frame, {0, 0, area.Width, area.Height}, expected.data(),
                 static_cast<size_t>(area.Width));
    long wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= area.X && x < area.X + area.Width && y >= area.Y && y < area.Y + area.Height;
        const uint32_t want =
            inside ? expected[static_cast<size_t>(y - area.Y) * area.Width + (x - area.X)] & 0xFFFFFF : 0;
        wrong += window[static_cast<size_t>(y) * width + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0) << "after " << change.Name;
  }
}

// The picture scaled here is the one that SDL's renderer makes of it, within a little rounding; by whole
// factors, to the pixel.
TEST_F(SdlHostTest, ScaledHereAsTheRendererScalesIt) {
  struct Case {
    int Width, Height;
    WindowScale Scale;
  };
  const Case cases[] = {
      {1366, 768, WindowScale::Sharp},   {1920, 1080, WindowScale::Sharp},   {800, 600, WindowScale::Sharp},
      {641, 481, WindowScale::Sharp},    {3840, 2160, WindowScale::Sharp},   {500, 400, WindowScale::Sharp},
      {1366, 768, WindowScale::Integer}, {1400, 1000, WindowScale::Integer},
  };
  for (const Case& c : cases) {
    for (const DisplayMode mode : {DisplayMode::Text, DisplayMode::Graphics}) {
      const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Height) +
                               (c.Scale == WindowScale::Sharp ? " sharp" : " integer") +
                               (mode == DisplayMode::Text ? ", the text screen" : ", the graphics");
      host_.reset();
      Open(0, c.Scale);
      FillAtRandom(*machine_, mode, 7);
      const Screen here = ShowAt(c.Width, c.Height);
      sdl_->LetTheRendererScale();
      const Screen renderer = ShowAt(c.Width, c.Height);
      ASSERT_EQ(here.Pixels.size(), renderer.Pixels.size()) << name;
      int most = 0;
      for (size_t i = 0; i < here.Pixels.size(); ++i)
        most = std::max(most, Deviation(here.Pixels[i], renderer.Pixels[i]));
      // SDL's software renderer steps through the enlarged picture in fixed point, a little off at large
      // factors: 13 of 255 at 4.5 times, where the window's test allows 64 at a pixel's centre.
      EXPECT_LE(most, c.Scale == WindowScale::Sharp ? 16 : 0) << name;
    }
  }
}

TEST_F(SdlHostTest, PacedStepsTakeTheirTime) {
  host_.reset();
  Open(20);
  const Clock::time_point start = Clock::now();
  for (int step = 0; step < 6; ++step) host_->Poll(*machine_);
  // The first step waits for nothing; each of the five after it waits 50 ms.
  EXPECT_GE(Clock::now() - start, 245ms);
}

TEST_F(SdlHostTest, AKeyEndsThePacedWaitAtOnce) {
  host_.reset();
  Open(1);
  host_->Poll(*machine_);
  std::thread typist([] {
    std::this_thread::sleep_for(100ms);
    Push(Key(SDLK_ESCAPE));
  });
  const Clock::time_point start = Clock::now();
  host_->Poll(*machine_);
  const Clock::duration waited = Clock::now() - start;
  typist.join();
  EXPECT_EQ(Keys(), std::vector<uint8_t>{27});
  EXPECT_LT(waited, 800ms);  // the step's second is not waited out
}

TEST_F(SdlHostTest, WaitForKeyReturnsAtTheDeadlineOrWithAKey) {
  const Clock::time_point start = Clock::now();
  host_->WaitForKey(*machine_, start + 100ms);
  EXPECT_GE(Clock::now() - start, 100ms);
  EXPECT_TRUE(machine_->Keys.empty());

  std::thread typist([] {
    std::this_thread::sleep_for(50ms);
    Push(Text("x"));
  });
  host_->WaitForKey(*machine_, std::nullopt);
  typist.join();
  EXPECT_EQ(Keys(), std::vector<uint8_t>{'x'});
}

TEST_F(SdlHostTest, AClickPausesUntilTheNextClick) {
  machine_->Mode = DisplayMode::Graphics;
  host_->Poll(*machine_);
  EXPECT_EQ(Title(), "vortimagnetic - as fast as it can");
  Push(Click());
  std::string title_while_paused;
  std::thread person([&] {
    // On a loaded machine the pause may show late: the click comes 300 ms after it shows.
    for (int i = 0; i < 100 && Title() != "vortimagnetic - paused"; ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(300ms);
    title_while_paused = Title();
    Push(Click());
  });
  const Clock::time_point start = Clock::now();
  host_->Poll(*machine_);
  const Clock::duration held = Clock::now() - start;
  person.join();
  EXPECT_GE(held, 300ms);
  EXPECT_EQ(title_while_paused, "vortimagnetic - paused");
  EXPECT_FALSE(sdl_->Paused());
  EXPECT_EQ(Title(), "vortimagnetic - as fast as it can");
  EXPECT_TRUE(machine_->Keys.empty());
  // Going on: the next poll holds nothing (a held one would wait for a click that never comes).
  const Clock::time_point again = Clock::now();
  host_->Poll(*machine_);
  EXPECT_LT(Clock::now() - again, 2s);
}

TEST_F(SdlHostTest, AKeyEndsThePauseAndReachesTheProgram) {
  machine_->Mode = DisplayMode::Graphics;
  for (const Input& key : {Key(SDLK_ESCAPE), Text("x")}) {
    machine_->Keys.clear();
    Push(Click());
    std::thread typist([&key] {
      std::this_thread::sleep_for(100ms);
      Push(key);
    });
    host_->Poll(*machine_);
    typist.join();
    EXPECT_FALSE(sdl_->Paused());
    EXPECT_EQ(Keys(), std::vector<uint8_t>{key.What == Input::Kind::Key ? uint8_t{27} : uint8_t{'x'}});
  }
  // A signal's quit too.
  machine_->Keys.clear();
  Push(Click());
  Push(Quit());
  host_->Poll(*machine_);
  EXPECT_TRUE(machine_->CtrlBreak);
}

TEST_F(SdlHostTest, OnlyTheLeftButtonPausesAndOnlyWhileTheGraphicsShow) {
  // In the text phase a click is only the window's focus; the wheel changes nothing either.
  Push(Click());
  Push(Wheel(-3));
  host_->WaitForKey(*machine_, Clock::now() + 30ms);
  EXPECT_FALSE(sdl_->Paused());
  EXPECT_EQ(Title(), "vortimagnetic");
  machine_->Mode = DisplayMode::Graphics;
  Push(Click(SDL_BUTTON_RIGHT));
  Push(Click(SDL_BUTTON_MIDDLE));
  const Clock::time_point start = Clock::now();
  host_->Poll(*machine_);
  EXPECT_LT(Clock::now() - start, 2s);  // not held until a click
  EXPECT_FALSE(sdl_->Paused());
  EXPECT_EQ(sdl_->StepsPerSecond(), 0);
}

TEST_F(SdlHostTest, TheWheelStepsTheRateAlongTheList) {
  host_.reset();
  Open(60);
  machine_->Mode = DisplayMode::Graphics;
  struct Turn {
    int Notches;
    bool Flipped;
    int Rate;
    const char* Title;
  };
  const Turn turns[] = {
      {1, false, 120, "vortimagnetic - 120 steps/s"},     {2, false, 0, "vortimagnetic - as fast as it can"},
      {1, false, 0, "vortimagnetic - as fast as it can"}, {-1, false, 240, "vortimagnetic - 240 steps/s"},
      {1, true, 120, "vortimagnetic - 120 steps/s"},  // natural scrolling: the same way on the screen
      {-4, false, 15, "vortimagnetic - 15 steps/s"},      {-9, false, 1, "vortimagnetic - 1 step/s"},
      {6, false, 30, "vortimagnetic - 30 steps/s"},
  };
  for (const Turn& turn : turns) {
    Push(Wheel(turn.Notches, turn.Flipped));
    host_->Poll(*machine_);
    EXPECT_EQ(sdl_->StepsPerSecond(), turn.Rate) << turn.Title;
    EXPECT_EQ(Title(), turn.Title);
  }
  // While paused, the title keeps the rate in view.
  Push(Click());
  Push(Wheel(1));
  std::string title_while_paused;
  std::thread person([&] {
    std::this_thread::sleep_for(100ms);
    title_while_paused = Title();
    Push(Click());
  });
  host_->Poll(*machine_);
  person.join();
  EXPECT_EQ(title_while_paused, "vortimagnetic - paused");
  // Back in the text phase, the title is the program's name alone.
  machine_->Mode = DisplayMode::Text;
  host_->WaitForKey(*machine_, Clock::now() + 10ms);
  EXPECT_EQ(Title(), "vortimagnetic");
}

TEST_F(SdlHostTest, AFasterRateShortensTheStepWaitedFor) {
  host_.reset();
  Open(1);
  machine_->Mode = DisplayMode::Graphics;
  host_->Poll(*machine_);
  std::thread person([] {
    std::this_thread::sleep_for(100ms);
    Push(Wheel(7));  // 1 to 60 steps per second
  });
  const Clock::time_point start = Clock::now();
  host_->Poll(*machine_);
  const Clock::duration waited = Clock::now() - start;
  person.join();
  EXPECT_EQ(sdl_->StepsPerSecond(), 60);
  EXPECT_LT(waited, 600ms);  // not the rest of the second
  // And the steps after it go at the new rate: the first at once (it is late), five more 1/60 s apart.
  const Clock::time_point next = Clock::now();
  for (int step = 0; step < 6; ++step) host_->Poll(*machine_);
  EXPECT_GE(Clock::now() - next, 80ms);
}

// A close request ends the program with 0 in either phase, whether the program polls or waits for a key, also
// behind a key that would stop the animation first; SDL's quit, which follows it as on a desktop, changes
// nothing. The way out keeps the window's size.
TEST_F(SdlHostTest, ACloseRequestEndsTheProgramWithZero) {
  struct Case {
    const char* Name;
    DisplayMode Mode;
    bool Waits;
    std::vector<Input> Events;
  };
  const Case cases[] = {
      {"text phase, a line read", DisplayMode::Text, true, {Close(), Quit()}},
      {"text phase, behind an answer's keys",
       DisplayMode::Text,
       true,
       {Text("5"), Key(SDLK_ESCAPE), Close(), Quit()}},
      {"graphics phase", DisplayMode::Graphics, false, {Close(), Quit()}},
      {"graphics phase, behind a key", DisplayMode::Graphics, false, {Text("x"), Close(), Quit()}},
      {"graphics phase, paused", DisplayMode::Graphics, false, {Click(), Close(), Quit()}},
  };
  for (const Case& c : cases) {
    machine_->Mode = c.Mode;
    fs::remove(StateFile());
    EXPECT_EXIT(
        {
          AttachHost(*host_);  // as the program has it: the way out hands the window back
          for (const Input& input : c.Events) Push(input);
          if (c.Waits) {
            host_->WaitForKey(*machine_, std::nullopt);
          } else {
            host_->Poll(*machine_);
          }
          std::exit(99);  // the process went on
        },
        ::testing::ExitedWithCode(0), "")
        << c.Name;
    EXPECT_EQ(State(), "# vortimagnetic's window as it was left\nwidth=992\nheight=480\npanel=hidden\n")
        << c.Name;
  }
}

TEST_F(SdlHostTest, TheWindowOpensAsItWasLeft) {
  // The first run: the picture at 4:3 beside the panel, in 85 % of the dummy's desktop where that holds
  // the picture's own 640 x 480, which it does not here.
  EXPECT_EQ(Size(), (WindowSize{992, 480}));
  host_.reset();
  EXPECT_EQ(State(), "# vortimagnetic's window as it was left\nwidth=992\nheight=480\npanel=hidden\n");
  PutState("width=700\nheight=500\nlater=kept\n");
  Open();
  EXPECT_EQ(Size(), (WindowSize{700, 500}));
  SDL_SetWindowSize(sdl_->Window(), 800, 600);
  host_->Poll(*machine_);
  host_.reset();
  EXPECT_EQ(State(),
            "# vortimagnetic's window as it was left\nwidth=800\nheight=600\npanel=hidden\nlater=kept\n");
  // The panel as it was left, and a first size without it where it was hidden.
  PutState("panel=hidden\n");
  Open(0, WindowScale::Sharp, std::nullopt);
  EXPECT_FALSE(sdl_->PanelShown());
  EXPECT_EQ(Size(), (WindowSize{869, 652}));
  host_.reset();
  PutState("panel=shown\n");
  Open(0, WindowScale::Sharp, std::nullopt);
  EXPECT_TRUE(sdl_->PanelShown());
  host_.reset();
  // Larger than the desktop of today: cut down to it.
  PutState("width=2560\nheight=600\n");
  Open();
  EXPECT_EQ(Size(), (WindowSize{1024, 600}));
}

TEST_F(SdlHostTest, FullScreenKeepsTheWindowsSize) {
  SDL_SetWindowSize(sdl_->Window(), 720, 540);
  host_->Poll(*machine_);
  Push(Key(SDLK_F11));
  host_->Poll(*machine_);
  ASSERT_TRUE(sdl_->FullScreen());
  host_.reset();
  EXPECT_EQ(State(), "# vortimagnetic's window as it was left\nwidth=720\nheight=540\npanel=hidden\n");
}

TEST_F(SdlHostTest, ABrokenStateIsPassedOverInOneLine) {
  host_.reset();
  PutState("width=800\n");
  ::testing::internal::CaptureStderr();
  Open();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vortimagnetic: the window's state " + StateFile() +
                " is ignored: line 1: width is given without height\n");
  EXPECT_EQ(Size(), (WindowSize{992, 480}));
  host_.reset();
  EXPECT_EQ(State(), "# vortimagnetic's window as it was left\nwidth=992\nheight=480\npanel=hidden\n");
}

TEST_F(SdlHostTest, HandBackTwiceIsHarmless) {
  host_->HandBack();
  EXPECT_EQ(SDL_WasInit(0), 0u);
  host_->HandBack();
  host_->Poll(*machine_);
  host_.reset();
}

TEST_F(SdlHostTest, WaitingForAKeyAfterTheHandBackIsAFault) {
  host_->HandBack();
  EXPECT_DEATH(host_->WaitForKey(*machine_, std::nullopt), "window was closed");
}

// The panel with a model of the test's own: what the host asks of it and does with its answers.
struct Recorded {
  int Taken = 0;
  bool Finished = false;
  bool Abandoned = false;
};
class FakeRecording : public panel::Recording {
 public:
  explicit FakeRecording(Recorded& recorded) : recorded_(recorded) {}
  bool Take(const Machine&, std::string&) override { return ++recorded_.Taken > 0; }
  bool Finish(std::string&) override { return recorded_.Finished = true; }
  void Abandon() noexcept override { recorded_.Abandoned = true; }

 private:
  Recorded& recorded_;
};
class FakeModel : public panel::Model {
 public:
  std::vector<panel::Preset> Presets() override {
    return {{"three-phase", "0,10,50,0;120,10,50,-120", {"tre", "three"}}};
  }
  std::optional<panel::Pass> PassOfAnimation(const Machine&, const panel::MachineSettings&) override {
    panel::Pass pass;
    pass.Scenario = Scenario;
    pass.CoilList = "0,10,50,0;90,10,50,-90";
    return pass;
  }
  panel::StepNumbers StepOf(int64_t step, const panel::MachineSettings&) override {
    panel::StepNumbers numbers;
    numbers.Time = static_cast<double>(step);
    return numbers;
  }
  panel::Editor CoilEditor() override { return TestEditor(); }
  // As the dialog would, for the one refusal that the tests need: a field of 0 for coil 1.
  panel::CoilCheck CheckCoils(const std::vector<std::string>& answers) override {
    panel::CoilCheck check;
    if (answers.size() > 1 && answers[1] == "0") {
      check.Coil = 1;
      check.Value = 1;
      check.Refusal = {"bobina 1: campo nullo", "coil 1: no field"};
      return check;
    }
    for (size_t i = 0; i < answers.size(); ++i) check.List += (i == 0 ? "" : i % 4 ? "," : ";") + answers[i];
    return check;
  }
  panel::Take TakeCoils(const Machine&, std::string_view coil_list) override {
    Lists.emplace_back(coil_list);
    return {"K", {}};
  }
  bool WritesFiles() const override { return true; }
  bool SavePicture(const Machine&, const std::string& path, std::string&) override {
    Saved.push_back(path);
    return true;
  }
  std::unique_ptr<panel::Recording> RecordGif(const std::string& path, int, std::string&) override {
    Gifs.push_back(path);
    return std::make_unique<FakeRecording>(Recording);
  }

  std::string Scenario = "three-phase";
  std::vector<std::string> Lists;
  std::vector<std::string> Saved;
  std::vector<std::string> Gifs;
  Recorded Recording;
};

class SdlPanelTest : public SdlHostTest {
 protected:
  void SetUp() override {
    model_ = &model;
    Open(0, WindowScale::Sharp, true);
  }
  // Lets the window take its events and draw for a while, as it does between the program's calls.
  void Settle(std::chrono::milliseconds how_long = 100ms) {
    const Clock::time_point until = Clock::now() + how_long;
    while (Clock::now() < until) host_->WaitForKey(*machine_, Clock::now() + 20ms);
  }
  // A click with the left button on the panel's control of that name, where its last frame drew it.
  void ClickOn(const std::string& name) {
    Settle();
    const std::optional<Panel::Place> place = sdl_->PanelOfWindow().Widgets().PlaceOf(name);
    ASSERT_TRUE(place) << name;
    const WindowRect& panel = sdl_->Layout().Panel;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = panel.X + static_cast<int>(place->X + place->Width / 2);
    event.motion.y = panel.Y + static_cast<int>(place->Y + place->Height / 2);
    SDL_PushEvent(&event);
    Settle(50ms);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event button{};
      button.type = type;
      button.button.button = SDL_BUTTON_LEFT;
      button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      button.button.clicks = 1;
      button.button.x = event.motion.x;
      button.button.y = event.motion.y;
      SDL_PushEvent(&button);
    }
  }

  FakeModel model;
};

TEST_F(SdlPanelTest, ThePanelIsBesideThePictureAndF1OrARightClickHidesIt) {
  Settle();
  ASSERT_EQ(sdl_->Layout().Place, PanelPlace::Beside);
  EXPECT_EQ(sdl_->Layout().Panel.X + sdl_->Layout().Panel.Width, Size().Width);
  for (const Input& input : {Key(SDLK_F1), Click(SDL_BUTTON_RIGHT)}) {
    Push(input);
    Settle();
    EXPECT_FALSE(sdl_->PanelShown());
    EXPECT_EQ(sdl_->Layout().Place, PanelPlace::Hidden);
    Push(input);
    Settle();
    EXPECT_TRUE(sdl_->PanelShown());
  }
  // The window's, not the program's.
  EXPECT_TRUE(machine_->Keys.empty());
}

TEST_F(SdlPanelTest, F6GivesThePanelTheKeysAndEscGivesThemBack) {
  Push(Key(SDLK_F6));
  Settle();
  EXPECT_TRUE(sdl_->PanelOfWindow().Focused());
  Push(Text("x"));
  Push(Key(SDLK_DOWN));
  Push(Key(SDLK_SPACE));
  Settle();
  EXPECT_TRUE(machine_->Keys.empty());
  Push(Key(SDLK_ESCAPE));
  Settle();
  EXPECT_FALSE(sdl_->PanelOfWindow().Focused());
  EXPECT_TRUE(machine_->Keys.empty());
  Push(Text("y"));
  Push(Key(SDLK_ESCAPE));
  host_->WaitForKey(*machine_, Clock::now() + 100ms);
  Settle();
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{'y', 27}));
  // F6 while hidden shows the panel, with the keys.
  sdl_->ShowPanel(false);
  Push(Key(SDLK_F6));
  Settle();
  EXPECT_TRUE(sdl_->PanelShown());
  EXPECT_TRUE(sdl_->PanelOfWindow().Focused());
}

TEST_F(SdlPanelTest, APresetClickedIsTypedAsTheModelSays) {
  ClickOn("preset:three-phase");
  Settle();
  EXPECT_EQ(model.Lists, (std::vector<std::string>{"0,10,50,0;120,10,50,-120"}));
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{'K'}));
}

// Esc in a field of the coil editor only leaves the field; after an apply from the editor the panel keeps
// the keys, so that the next Esc only gives them back to the program, and the one after reaches it.
TEST_F(SdlPanelTest, EscInOrAfterTheCoilEditorStaysWithThePanel) {
  // Each key held for a frame of the panel's, which reads the keys down at its frame.
  auto tap = [this](SDL_Keycode key) {
    Push(Key(key));
    Settle();
    Push(KeyUp(key));
    Settle();
  };
  for (const char* section : {"section:animation", "section:field", "section:coils"}) ClickOn(section);
  ClickOn("coil:1:2");
  Settle();
  ASSERT_TRUE(sdl_->PanelOfWindow().EditingText());
  Push(Text("6"));
  tap(SDLK_ESCAPE);
  EXPECT_FALSE(sdl_->PanelOfWindow().EditingText());
  EXPECT_TRUE(machine_->Keys.empty());

  ClickOn("coil:1:2");
  Settle();
  Push(Text("6"));
  tap(SDLK_RETURN);
  ASSERT_EQ(model.Lists.size(), 1u);
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{'K'}));
  // Read by the program, which starts the new field.
  machine_->Keys.clear();
  Settle();
  EXPECT_FALSE(sdl_->PanelOfWindow().EditingText());
  EXPECT_TRUE(sdl_->PanelOfWindow().Focused());
  tap(SDLK_ESCAPE);
  EXPECT_FALSE(sdl_->PanelOfWindow().Focused());
  EXPECT_TRUE(machine_->Keys.empty());
  tap(SDLK_ESCAPE);
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{27}));
}

TEST_F(SdlPanelTest, ThePanelWorksWithTheKeyboard) {
  // F6, then down past the hide button and the presets' heading to the first preset, and Space.
  Push(Key(SDLK_F6));
  Settle();
  for (const SDL_Keycode key : {SDLK_DOWN, SDLK_DOWN, SDLK_SPACE}) {
    for (const bool down : {true, false}) {
      SDL_Event event{};
      event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.sym = key;
      event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
      SDL_PushEvent(&event);
      Settle(60ms);
    }
  }
  EXPECT_EQ(model.Lists, (std::vector<std::string>{"0,10,50,0;120,10,50,-120"}));
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{'K'}));
}

TEST_F(SdlPanelTest, TheTitleNamesThePass) {
  machine_->Mode = DisplayMode::Graphics;
  host_->Poll(*machine_);
  EXPECT_EQ(Title(), "vortimagnetic - three-phase - as fast as it can");
  Push(Text("x"));
  host_->Poll(*machine_);  // the key ends the animation, and the program takes it
  machine_->Keys.clear();
  model.Scenario = "coils";
  host_->Poll(*machine_);
  EXPECT_EQ(Title(), "vortimagnetic - coils 0,10,50,0;90,10,50,-90 - as fast as it can");
}

TEST_F(SdlPanelTest, ThePictureIsSavedInThePicturesFolderByItsStep) {
  const fs::path config = state_home_ / "config";
  fs::create_directories(config);
  std::ofstream(config / "user-dirs.dirs")
      << "XDG_PICTURES_DIR=\"" << (state_home_ / "Immagini").string() << "\"\n";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  machine_->Mode = DisplayMode::Graphics;
  for (int step = 0; step < 3; ++step) host_->Poll(*machine_);
  ClickOn("save");
  Settle();
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(model.Saved, (std::vector<std::string>{
                             (state_home_ / "Immagini" / "vortimagnetic-three-phase-step-2.png").string()}));
}

TEST_F(SdlPanelTest, AGifTakesItsStepsAndIsNotLeftHalfWritten) {
  machine_->Mode = DisplayMode::Graphics;
  host_->Poll(*machine_);
  ClickOn("gif");
  Settle();
  ASSERT_EQ(model.Gifs.size(), 1u);
  EXPECT_TRUE(model.Gifs[0].ends_with("/vortimagnetic-three-phase-step-0-100-steps.gif")) << model.Gifs[0];
  for (int step = 0; step < 5; ++step) host_->Poll(*machine_);
  EXPECT_EQ(model.Recording.Taken, 5);
  // A key ends the animation: the GIF keeps what it has.
  Push(Text("x"));
  host_->Poll(*machine_);
  EXPECT_TRUE(model.Recording.Finished);
  EXPECT_FALSE(model.Recording.Abandoned);

  // One that the window's end breaks off is removed.
  model.Recording = {};
  machine_->Keys.clear();
  host_->Poll(*machine_);
  ClickOn("gif");
  Settle();
  host_->Poll(*machine_);
  host_->HandBack();
  EXPECT_TRUE(model.Recording.Abandoned);
  EXPECT_FALSE(model.Recording.Finished);
}

struct RefusalCase {
  const char* Name;
  // nullptr: unset
  const char* VideoDriver;
  const char* Display;
  const char* WaylandDisplay;
  const char* Reason;       // what follows "no display for a window: "
  bool WholeReason = true;  // false: how it begins (the rest is the words of a library)
};
void PrintTo(const RefusalCase& refusal, std::ostream* out) {
  *out << refusal.Name;
}

void SetOrUnset(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

class SdlHostRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The reason names the display that is missing, and the libraries that SDL tries on the way print nothing of
// their own: the refusal is the one line that the program writes.
TEST_P(SdlHostRefusalTest, NoDisplayIsRefusedWithItsReasonAlone) {
  const RefusalCase& c = GetParam();
  // Without XDG_RUNTIME_DIR, Wayland's client library would complain of it, and cannot find a default socket.
  unsetenv("XDG_RUNTIME_DIR");
  SetOrUnset("SDL_VIDEODRIVER", c.VideoDriver);
  SetOrUnset("DISPLAY", c.Display);
  SetOrUnset("WAYLAND_DISPLAY", c.WaylandDisplay);
  std::string error;
  ::testing::internal::CaptureStderr();
  std::unique_ptr<Host> host = OpenSdlHost(HostOptions{}, error);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  if (host) {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
    host->HandBack();
    if (driver == "KMSDRM") GTEST_SKIP() << "this machine has a console display (KMSDRM)";
    FAIL() << "opened on the video driver " << driver;
  }
  const std::string expected = std::string("no display for a window: ") + c.Reason;
  if (c.WholeReason) {
    EXPECT_EQ(error, expected);
  } else {
    EXPECT_EQ(error.substr(0, expected.size()), expected);
  }
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(printed, "");
  EXPECT_EQ(SDL_WasInit(0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusal, SdlHostRefusalTest,
    ::testing::Values(
        RefusalCase{"NoDisplayNamed", nullptr, nullptr, nullptr,
                    "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        RefusalCase{"X11AskedWithoutDisplay", "x11", nullptr, nullptr, "DISPLAY is not set"},
        RefusalCase{"XServerNotThere", nullptr, ":999", nullptr, "cannot open display :999"},
        RefusalCase{"X11AskedServerNotThere", "x11", ":999", nullptr, "cannot open display :999"},
        RefusalCase{"WaylandNotThere", nullptr, nullptr, "vorti-none",
                    "cannot connect to the Wayland display vorti-none: XDG_RUNTIME_DIR", false},
        RefusalCase{
            "NeitherThere", nullptr, ":999", "/nonexistent/vorti-none",
            "cannot open display :999; cannot connect to the Wayland display /nonexistent/vorti-none: No "
            "such file or directory"}),
    [](const auto& test_case) { return std::string(test_case.param.Name); });

}  // namespace
}  // namespace vorti
