// The terminal host: shows the emulated PC in the terminal that the program was started in, also over SSH,
// and feeds its keyboard from it.
//
//  [X] text screen: each cell a character (code page 437 as UTF-8) in SGR colours, 24-bit where COLORTERM
//      is truecolor or 24bit, the 16 ANSI colours otherwise; only the cells that changed are sent again
//  [X] graphics screen: through chafa, centred: symbols (braille, in 24-bit or 16 colours) at 4:3 but at
//      least 80 columns wide where the terminal has them, sixels and kitty graphics at 4:3
//      (HostOptions::TerminalGraphics; "auto" also asks the terminal whether it has sixels); a picture only
//      when the framebuffer changed, and no more pictures than the terminal and a small share of a core take
//  [X] texts on the graphics screen: in symbols, from 80 columns on (80 x 24 and 80 x 25 too), as characters
//      in their colours, read from the framebuffer as a person sees them
//  [X] size: 80 x 24 shows rows 1 to 24 (rows 2 to 25 while a line is read in row 25); smaller asks to be
//      enlarged and goes on when it is; a resize (SIGWINCH) redraws
//  [X] cursor blink: the terminal's own cursor, hidden but where the console's cursor is while a line is read
//  [X] keyboard: UTF-8 to code page 437 (hosts/common/utf8.h, PrintableCp437), Enter, Backspace, Tab,
//      Ctrl-letters, ESC (told from a sequence's start within 25 ms)
//  [X] keys without a character: 0 and the second code: arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10
//  [X] Ctrl-Break: Ctrl-C (raw mode: a byte, no signal)
//  [X] pacing: StepsPerSecond steps a second (StepPacing; 0: as fast as it can), sleeping in poll(2) between
//      them; a key ends the sleep
//  [X] hand-back: raw mode off, cursor shown, main screen back, on every way out (EndProcess, RuntimeError,
//      atexit, every signal whose default action ends the process, crash signals); harmless twice
//  [X] no hang: a terminal gone (end of input, a hang-up, output no longer taken) ends the process with one
//      line and exit code kExitTerminalGone
//  [ ] mouse
//  [ ] sound
//  [ ] clipboard
//  [X] stop: the terminal handed back on SIGTSTP (kill -TSTP: in raw mode Ctrl-Z is a key, the PC's), set up
//      again and redrawn on SIGCONT (fg)
//  [ ] F11, F12: dropped; Alt with a key: ESC and then the key, as terminals send it
//  [ ] the terminal's own keyboard protocols (kitty's, xterm's modifyOtherKeys): ESC is told by its timeout
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/host_options.h"
#include "hosts/common/step_pacing.h"
#include "hosts/terminal/graphics_renderer.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_size.h"
#include "hosts/terminal/text_renderer.h"
#include "platform/host.h"

namespace vorti {

class TerminalHost : public Host {
 public:
  ~TerminalHost() override;

  // Shows the machine, then sleeps until the next step is due, or less when a key comes.
  void Poll(Machine& machine) override;
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override;
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override;

 private:
  friend std::unique_ptr<Host> OpenTerminalHost(const HostOptions& options, std::string& error);
  // typed: what came from the terminal before the host was there (keys typed while it was asked about).
  TerminalHost(int steps_per_second, GraphicsMode graphics, ColourDepth text_colours, std::string_view typed);

  void Show(const Machine& machine);
  // Sleeps in poll(2) until the time until (none: for ever) or until a key or a Ctrl-Break is in the machine,
  // keeping the terminal served meanwhile: output written as it takes it, a resize redrawn.
  void Wait(Machine& machine, std::optional<Clock::time_point> until);
  void ReadKeys(Machine& machine);
  void Flush();
  size_t Unsent() const { return pending_.size() - written_; }
  [[noreturn]] void TerminalGone(const char* why);

  int input_fd_ = 0;
  int output_fd_ = 1;
  StepPacing pacing_;
  KeyDecoder keys_;
  DecodedKeys typed_;  // before the first wait: for the machine, which is not there yet at the start
  TextRenderer text_;
  GraphicsRenderer graphics_;
  TerminalSize size_;
  std::optional<DisplayMode> shown_mode_;  // none after a resize or a stop: all drawn anew
  std::vector<uint8_t> shown_frame_;       // the framebuffer that the picture on the terminal shows
  bool picture_shown_ = false;
  bool picture_waiting_ = false;  // the framebuffer changed while the terminal could take no new picture
  Clock::time_point next_picture_{};
  std::string pending_;  // output the terminal has not taken yet; written_ bytes of it went out
  size_t written_ = 0;
  bool handed_back_ = false;
  bool break_delivered_ = false;  // a Ctrl-C was typed: the program ends with "^C" at its next console call
};

// Opens the host on standard input and output. nullptr, with a one-line reason in error, when they are not a
// terminal, when TERM is dumb or not set (no way to draw is known), when the terminal cannot be set up, or
// when options.TerminalGraphics names no mode. A mode that the person chose is taken as it is, unannounced
// or not; "auto" asks the terminal (ESC [ c, for at most 100 ms) where the environment tells of no pictures.
std::unique_ptr<Host> OpenTerminalHost(const HostOptions& options, std::string& error);

}  // namespace vorti
