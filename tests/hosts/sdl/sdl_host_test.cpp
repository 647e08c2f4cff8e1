// The window host on SDL's dummy video driver, which needs no display: start-up, the two screens as the
// window shows them, the keys from SDL's events, the pacing and the hand-back. The last tests run without a
// display and expect a refusal.
#define SDL_MAIN_HANDLED
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace vorti {
namespace {

using namespace std::chrono_literals;
using Clock = Host::Clock;

class SdlHostTest : public ::testing::Test {
 protected:
  void Open(int steps_per_second = 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    HostOptions options;
    options.StepsPerSecond = steps_per_second;
    std::string error;
    host_ = OpenSdlHost(options, error);
    ASSERT_NE(host_, nullptr) << error;
    sdl_ = dynamic_cast<SdlHost*>(host_.get());
    ASSERT_NE(sdl_, nullptr);
  }
  void SetUp() override { Open(); }

  std::vector<uint8_t> Keys() const { return {machine_->Keys.begin(), machine_->Keys.end()}; }

  std::unique_ptr<Host> host_;
  SdlHost* sdl_ = nullptr;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
};

// One event as the test sends it: a key (with its modifiers), a text, or the window's closing.
struct Input {
  enum class Kind { Key, Text, Quit } What = Kind::Key;
  SDL_Keycode Sym = SDLK_UNKNOWN;
  Uint16 Mod = KMOD_NONE;
  const char* Utf8 = "";
};
Input Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  return {Input::Kind::Key, sym, mod, ""};
}
Input Text(const char* utf8) {
  return {Input::Kind::Text, SDLK_UNKNOWN, KMOD_NONE, utf8};
}
Input Quit() {
  return {Input::Kind::Quit, SDLK_UNKNOWN, KMOD_NONE, ""};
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
    case Input::Kind::Text:
      event.type = SDL_TEXTINPUT;
      SDL_strlcpy(event.text.text, input.Utf8, sizeof event.text.text);
      break;
    case Input::Kind::Quit:
      event.type = SDL_QUIT;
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
    {"F1", {Key(SDLK_F1)}, {0, 59}},
    {"F10", {Key(SDLK_F10)}, {0, 68}},
    {"KeypadUpWithoutNumLock", {Key(SDLK_KP_8)}, {0, 72}},
    {"KeypadDigitWithNumLock", {Key(SDLK_KP_8, KMOD_NUM), Text("8")}, {'8'}},
    {"F11NotDelivered", {Key(SDLK_F11), Key(SDLK_F11)}, {}},
    {"AltEnterNotDelivered", {Key(SDLK_RETURN, KMOD_LALT), Key(SDLK_RETURN, KMOD_LALT)}, {}},
    {"LetterKeyAlone", {Key(SDLK_a), Text("a")}, {'a'}},
    {"CtrlC", {Key(SDLK_c, KMOD_LCTRL), Text("c")}, {}, true},
    {"CtrlBreak", {Key(SDLK_PAUSE, KMOD_RCTRL)}, {}, true},
    {"WindowClosed", {Quit()}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Keys, SdlHostKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& test_case) { return std::string(test_case.param.Name); });

TEST_F(SdlHostTest, F11AndAltEnterToggleFullScreen) {
  ASSERT_FALSE(sdl_->FullScreen());
  Push(Key(SDLK_F11));
  host_->Poll(*machine_);
  EXPECT_TRUE(sdl_->FullScreen());
  Push(Key(SDLK_KP_ENTER, KMOD_RALT));
  host_->Poll(*machine_);
  EXPECT_FALSE(sdl_->FullScreen());
}

TEST(FitPictureTest, LargestWholeFactorCentred) {
  struct Case {
    int Width, Height;
    PictureArea Expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},  {1920, 1080, {320, 60, 1280, 960}},
      {2560, 1440, {320, 0, 1920, 1440}}, {1000, 480, {180, 0, 640, 480}}, {800, 1200, {80, 360, 640, 480}},
      {1279, 959, {319, 239, 640, 480}},  {320, 240, {0, 0, 320, 240}},  // below 1x: 4:3 kept
      {400, 100, {133, 0, 133, 100}},     {100, 400, {0, 162, 100, 75}},
  };
  for (const Case& c : cases) {
    const PictureArea area = FitPicture(c.Width, c.Height);
    EXPECT_EQ(area.X, c.Expected.X) << c.Width << "x" << c.Height;
    EXPECT_EQ(area.Y, c.Expected.Y) << c.Width << "x" << c.Height;
    EXPECT_EQ(area.Width, c.Expected.Width) << c.Width << "x" << c.Height;
    EXPECT_EQ(area.Height, c.Expected.Height) << c.Width << "x" << c.Height;
  }
}

// The window shows what the machine's mode says, decoded through the palette and stretched to 4:3.
TEST_F(SdlHostTest, ShowsTheTextScreenAtFourToThree) {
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

TEST_F(SdlHostTest, ShowsTheFramebufferLetterboxedByWholeFactors) {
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

TEST_F(SdlHostTest, CursorBlinksWhileALineIsRead) {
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
