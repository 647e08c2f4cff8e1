// What the command line says about the host.
#pragma once

#include <string>

namespace vorti {

// How the window enlarges the picture to its size.
enum class WindowScale {
  Sharp,    // as large as fits: by the whole factor just above, then smoothly down to the size
  Integer,  // by whole factors only, letterboxed
};

struct HostOptions {
  std::string Host;  // "sdl", "terminal", "headless", or empty to choose by what is there
  // Animation steps per second for the hosts that pace; 0 runs as fast as the machine can.
  int StepsPerSecond = 60;
  // headless: the key script, from --keys or read from --keys-file
  std::string KeyScript;
  std::string KeyScriptName;  // where the script came from, for messages
  // terminal: how the graphics screen is drawn: "auto", "symbols", "symbols16", "sixels", "kitty"
  std::string TerminalGraphics = "auto";
  // sdl: start in full screen
  bool FullScreen = false;
  // sdl: --scale
  WindowScale Scale = WindowScale::Sharp;
};

}  // namespace vorti
