#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/quoted.h"
#include "hosts/common/exit_codes.h"
#include "scenario/presets.h"

namespace vorti {
namespace {

struct Option {
  std::string_view Name;
  std::string_view Value;      // as the usage writes it; empty for a flag, which takes none
  bool ValueOptional = false;  // the value only as --name=value, so that a word after it is not taken
};
constexpr Option kOptions[] = {{"--host", "NAME"},    {"--rate", "N"},
                               {"--keys", "SCRIPT"},  {"--keys-file", "FILE"},
                               {"--full-screen", ""}, {"--terminal-graphics", "MODE"},
                               {"--scale", "MODE"},   {"--preset", "NAME"},
                               {"--coils", "LIST"},   {"--analyse", "FORMAT", true},
                               {"--pole-pairs", "P"}, {"--slip", "S"},
                               {"--help", ""},        {"--version", ""}};
constexpr std::string_view kTerminalGraphics[] = {"auto", "symbols", "symbols16", "sixels", "kitty"};

// getopt_long's codes: kOptions[i] is kFirstLong + i; the short options are their own character.
constexpr int kFirstLong = 256;
constexpr int kNotAnOption = 1;  // what getopt_long returns for a word that is not an option, in order

CommandLine Refuse(std::string message) {
  CommandLine refused;
  refused.Result = CommandLine::Outcome::Refused;
  refused.Message = std::move(message) + " (try --help)";
  return refused;
}

// Stores the value of the option name (one that takes a value) in line, or says why it is refused.
std::optional<std::string> StoreValue(std::string_view name, std::string_view value, CommandLine& line) {
  HostOptions& options = line.Options;
  if (name == "--host") {
    if (value.empty()) return "--host needs the name of a host";
    options.Host = std::string(value);
  } else if (name == "--rate") {
    const std::optional<int> rate = ParseStepsPerSecond(value);
    if (!rate) return "--rate needs a whole number of steps per second from 0, not " + Quoted(value);
    options.StepsPerSecond = *rate;
  } else if (name == "--terminal-graphics") {
    bool known = false;
    for (std::string_view mode : kTerminalGraphics) known = known || mode == value;
    if (!known)
      return "--terminal-graphics is one of auto, symbols, symbols16, sixels, kitty, not " + Quoted(value);
    options.TerminalGraphics = std::string(value);
  } else if (name == "--scale") {
    if (value == "sharp") {
      options.Scale = WindowScale::Sharp;
    } else if (value == "integer") {
      options.Scale = WindowScale::Integer;
    } else {
      return "--scale is sharp or integer, not " + Quoted(value);
    }
  } else if (name == "--keys") {
    options.KeyScript = std::string(value);
    options.KeyScriptName = "--keys";
  } else if (name == "--preset") {
    options.Preset = std::string(value);
  } else if (name == "--coils") {
    options.Coils = std::string(value);
  } else if (name == "--pole-pairs") {
    const std::optional<int> pairs = ParsePolePairs(value);
    if (!pairs)
      return "--pole-pairs needs a whole number of pole pairs from 1 to " + std::to_string(kMaxPolePairs) +
             ", not " + Quoted(value);
    options.PolePairs = *pairs;
  } else if (name == "--slip") {
    const std::optional<double> slip = ParseSlip(value);
    if (!slip)
      return "--slip needs a fraction from 0 (the rotor turns with the field) to 1 (the rotor at rest), "
             "such as 0.03, not " +
             Quoted(value);
    options.Slip = *slip;
  } else if (name == "--analyse") {
    if (value == "text") {
      line.Analyse = CommandLine::Analysis::Text;
    } else if (value == "json") {
      line.Analyse = CommandLine::Analysis::Json;
    } else {
      return "--analyse is written --analyse (a report to read) or --analyse=json, not " + Quoted(value);
    }
  } else {
    if (value.empty()) return "--keys-file needs a file name";
    options.KeyScriptFile = std::string(value);
    options.KeyScriptName = Quoted(value);
  }
  return std::nullopt;
}

// The long options whose names start with the given one: getopt_long takes an abbreviation that only one
// of them has.
std::string Candidates(std::string_view name) {
  std::string list;
  for (const Option& option : kOptions)
    if (option.Name.substr(2).starts_with(name))
      list += (list.empty() ? "" : ", ") + std::string(option.Name);
  return list;
}

// Why getopt_long refused the word at argv[index] (its code c: '?' or ':'; optopt as it set it).
std::string DescribeRefusal(int c, int option_code, std::string_view word) {
  if (option_code >= kFirstLong) {
    const Option& option = kOptions[option_code - kFirstLong];
    const std::string name(option.Name);
    if (c == ':')
      return "option " + name + " needs a value: " + name + "=" + std::string(option.Value) + " or " + name +
             " " + std::string(option.Value);
    return "option " + name + " takes no value";
  }
  if (option_code != 0)
    return "unknown option " + Quoted("-" + std::string(1, static_cast<char>(option_code)));
  const std::string_view name = word.substr(0, word.find('='));
  if (name == "--") return "unknown option " + Quoted(word);  // "--=x": no name, every option begins so
  const std::string candidates = Candidates(name.substr(2));
  // The name begins two options' names, so it is theirs, not anything typed.
  if (candidates.find(',') != std::string::npos)
    return "option " + std::string(name) + " is ambiguous: " + candidates;
  return "unknown option " + Quoted(name);
}

// One line for each preset: its name and what its field does.
// Each preset's name and description, the description broken between words into lines of at most kHelpWidth
// columns, its further lines under its first.
std::string PresetListing() {
  constexpr size_t kHelpWidth = 110;
  size_t width = 0;
  for (const scenario::Preset& preset : scenario::Presets()) width = std::max(width, preset.Name.size());
  const size_t indent = 2 + width + 2;
  std::string text;
  for (const scenario::Preset& preset : scenario::Presets()) {
    std::string line = "  " + std::string(preset.Name);
    line.resize(indent, ' ');
    std::string_view rest = preset.Description;
    while (!rest.empty()) {
      size_t cut = rest.size();
      if (indent + rest.size() > kHelpWidth) {
        cut = rest.rfind(' ', kHelpWidth - indent);
        if (cut == std::string_view::npos || cut == 0) cut = std::min(rest.find(' '), rest.size());
      }
      line += rest.substr(0, cut);
      text += line + "\n";
      rest.remove_prefix(std::min(rest.size(), cut + 1));
      line.assign(indent, ' ');
    }
  }
  return text;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
  // getopt_long wants a program name in front and writable words; with "-" it keeps their order, whatever
  // POSIXLY_CORRECT says, and hands a word that is no option over instead of moving it to the end.
  std::vector<std::string> words{"vortimagnetic"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<option> long_options;
  for (const Option& o : kOptions) {
    const int has_arg = o.Value.empty()   ? no_argument
                        : o.ValueOptional ? optional_argument
                                          : required_argument;
    long_options.push_back({o.Name.data() + 2, has_arg, nullptr, kFirstLong + int(long_options.size())});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  // First every word is read, and nothing is done: --help or --version, wherever it stands, is done instead
  // of the rest, even of words that would be refused.
  struct Given {
    std::string_view Name;
    std::string Value;
  };
  std::vector<Given> given;
  std::optional<std::string> refusal;
  std::optional<CommandLine::Outcome> instead;
  const int argc = static_cast<int>(words.size());
  optind = 0;  // a fresh start, as the glibc manual has it, since a process may read more than one line
  opterr = 0;
  const Option* bare_optional = nullptr;  // the word before was an option that may take a value, without it
  for (;;) {
    const int c = getopt_long(argc, argv.data(), "-:h", long_options.data(), nullptr);
    if (c == -1) break;
    const Option* before = std::exchange(bare_optional, nullptr);
    if (c == kNotAnOption) {
      if (!refusal) {
        refusal = "unexpected argument " + Quoted(optarg);
        if (before)
          *refusal += "; " + std::string(before->Name) + " takes its value only as " +
                      std::string(before->Name) + "=" + Quoted(optarg);
      }
    } else if (c == '?' || c == ':') {
      if (!refusal) refusal = DescribeRefusal(c, optopt, argv[optind - 1]);
    } else if (c == 'h' || kOptions[c - kFirstLong].Name == "--help") {
      if (!instead) instead = CommandLine::Outcome::Help;
    } else if (kOptions[c - kFirstLong].Name == "--version") {
      if (!instead) instead = CommandLine::Outcome::Version;
    } else {
      const Option& option = kOptions[c - kFirstLong];
      if (option.Value.empty()) {
        given.push_back({option.Name, ""});
      } else {
        // An optional value left out is the plain form.
        given.push_back({option.Name, optarg ? optarg : option.ValueOptional ? "text" : ""});
        if (!optarg) bare_optional = &option;
      }
    }
  }
  // The words after "--".
  if (!refusal && optind < argc) refusal = "unexpected argument " + Quoted(words[optind]);

  CommandLine line;
  if (instead) {
    line.Result = *instead;
    return line;
  }
  if (refusal) return Refuse(std::move(*refusal));
  // A second key script or a second set of coils would silently replace the first.
  struct OneOf {
    std::string_view First, Second;
    std::string_view Plural, Singular;  // what they give: "the coils", "one set of coils"
    std::string_view Given = {};        // the option that gave it
  };
  OneOf script{"--keys", "--keys-file", "the key script", "one key script"};
  OneOf coils{"--coils", "--preset", "the coils", "one set of coils"};
  for (const Given& g : given) {
    if (g.Name == "--full-screen") {
      line.Options.FullScreen = true;
      continue;
    }
    for (OneOf* one : {&script, &coils}) {
      if (g.Name != one->First && g.Name != one->Second) continue;
      if (one->Given == g.Name)
        return Refuse(std::string(g.Name) + " is given twice: give " + std::string(one->Singular));
      if (!one->Given.empty())
        return Refuse("give " + std::string(one->Plural) + " with " + std::string(one->First) + " or " +
                      std::string(one->Second) + ", not both");
      one->Given = g.Name;
    }
    if (std::optional<std::string> why = StoreValue(g.Name, g.Value, line)) return Refuse(std::move(*why));
  }
  return line;
}

std::string UsageText(std::span<const std::string_view> hosts) {
  std::string names;
  for (std::string_view host : hosts) names += (names.empty() ? "" : ", ") + std::string(host);
  std::string text = R"(Usage: vortimagnetic [OPTION]...
Shows how coils with sinusoidal currents make a rotating magnetic field, on an emulated PC.

  --host=NAME       what shows the program: sdl (a window), terminal, headless (no screen, scripted);
                    without it, a window where there is a display, else this terminal;
                    this build has: )" +
                     (names.empty() ? "none" : names) +
                     R"(
  --rate=N          animation steps per second where the host paces them (default 60; 0: as fast as it can);
                    headless: the frame delay of a {gif}
  --full-screen     sdl: start in full screen (F11 or Alt+Enter toggles it; F1 shows and hides the panel)
  --scale=MODE      sdl: sharp (default: as large as the window allows, smoothed only at the pixels' edges)
                    or integer (whole multiples of the picture only)
  --terminal-graphics=MODE
                    terminal: how the graphics screen is drawn: auto (default), symbols (24-bit colour),
                    symbols16 (the 16 ANSI colours), sixels, kitty
  --keys=SCRIPT     headless: the keys to type, as a key script (refused without --host=headless)
  --keys-file=FILE  headless: the key script, read from FILE (at most 16 MiB; refused likewise)
  --coils=LIST      the first pass's answers, typed for you, then the graphics start; from the next pass
                    on you type them. LIST: 2 or 3 coils separated by ;, each orientation,field,frequency,
                    phase as the dialog takes them, e.g. --coils='0,10,50,0;90,10,50,-90'
  --preset=NAME     the same with a named set of coils (below)
  --analyse[=json]  what the field of --coils or --preset does as the program computes it, and where the
                    program would stop with a runtime error: a short report, or JSON; no host opens
  --pole-pairs=P    with --analyse and in the window's panel: the field as a machine with P pole pairs makes
                    it (1 to 1000, default 1), its synchronous speed 60 f / P in rpm; the program's screens
                    stay the same
  --slip=S          with --analyse and in the window's panel: the rotor's slip, from 0 (it turns with the
                    field, the default) to 1 (at rest), e.g. 0.03: its speed (1 - S) 60 f / P, its currents'
                    frequency S f
  -h, --help        this text
  --version         the program's name and version

An option's value also follows it as the next word: --rate 30 is --rate=30 (not so --analyse's).
At most one key script (--keys or --keys-file) and one set of coils (--coils or --preset): a second is refused.

Presets (--preset=NAME):
)" + PresetListing() +
                     R"(
Key script: every character is its key (UTF-8, typed as code page 437), a line end is Enter, {{ is a {;
  {enter} {esc} {bs} {tab} {ctrl-a}..{ctrl-z} {ctrl-break} {up} {down} {left} {right} {home} {end}
  {pgup} {pgdn} {ins} {del} {f1}..{f10}: named keys;
  {steps N}: the next N key polls of the animation find no key;
  {snap FILE.png} {text FILE.txt}: the display, saved when the program next asks for a key;
  {gif FILE.gif N} {csv FILE.csv N}: the next N steps of the animation as an animated GIF (its frame
  delay from --rate) and as a table of their numbers, at most 64 at once, each into a file of its own.
  A file replaced keeps its permissions; one that you may not write is refused (exit code 5).

Exit codes:
)" + ExitCodeLines(ExitCodeReader::CommandLine);
  return text;
}

}  // namespace vorti
