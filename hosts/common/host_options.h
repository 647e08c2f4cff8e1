// What the command line, or the web page's query, says about the host: the options themselves, the outcome
// of reading them, and the rate that both take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
  // headless: the key script of --keys, or the file of --keys-file that the host reads it from instead
  std::string KeyScript;
  std::string KeyScriptFile;
  std::string KeyScriptName;  // where the script came from, for messages
  // terminal: how the graphics screen is drawn: "auto", "symbols", "symbols16", "sixels", "kitty"
  std::string TerminalGraphics = "auto";
  // sdl: start in full screen
  bool FullScreen = false;
  // sdl: --scale
  WindowScale Scale = WindowScale::Sharp;
  // The answers of the first pass's dialog, typed for the person: a preset's name or a coil list
  // ("0,10,50,0;90,10,50,-90"), as given. RunApp checks them, for every host alike.
  std::optional<std::string> Preset;
  std::optional<std::string> Coils;
  // The machine that the panels and --analyse work out the field for; the emulated program knows nothing of
  // it. Pole pairs from 1 to kMaxPolePairs; the slip from 0 (synchronous) to 1 (the rotor at rest).
  int PolePairs = 1;
  double Slip = 0;
};

inline constexpr int kMaxPolePairs = 1000;

// The options as read from a command line or the page's query.
struct CommandLine {
  enum class Outcome { Run, Help, Version, Refused };
  Outcome Result = Outcome::Run;
  HostOptions Options;
  // Instead of running: what the field of the preset or the coils does, as text or as JSON.
  enum class Analysis { None, Text, Json };
  Analysis Analyse = Analysis::None;
  std::string Message;  // Refused: what is wrong, one line
};

// The value of --rate, also that of the web page's ?rate: a whole number of steps per second from 0.
std::optional<int> ParseStepsPerSecond(std::string_view value);
// The value of --pole-pairs and ?pole-pairs: a whole number from 1 to kMaxPolePairs.
std::optional<int> ParsePolePairs(std::string_view value);
// The value of --slip and ?slip: a decimal from 0 to 1 with a point ("0.03", ".5", "1"), no sign or exponent,
// at most 15 digits.
std::optional<double> ParseSlip(std::string_view value);

}  // namespace vorti
