/*
 * Turns the page's query into host options, a request for the help, or a refusal with its reason.
 * One table of options drives both the parsing and the help, so that what is accepted and what is
 * explained come from the same entries. The parser decodes the pairs, looks for help, then takes
 * the pairs in order and hands each value to its option's store function, which writes it into the
 * options or returns the reason for refusing it. The first refusal ends the parsing, and no state
 * is kept between calls.
 */
#include "hosts/web/page_query.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/quoted.h"
#include "hosts/common/exit_codes.h"

namespace vorti {
namespace {

// Stores the option's value in options, or says why it is refused.
using StoreValue = std::optional<std::string> (*)(std::string_view value, HostOptions& options);

// An empty Value makes the parser skip Store, which is why Store may be null there; an entry with
// a Value must have one.
struct PageOption {
  std::string_view Name;
  std::string_view Value;    // as the help writes it; empty for a flag, which takes none
  std::string_view Meaning;  // its line in the help
  StoreValue Store;          // none for ?help, which is looked for before the rest
};

// The test is on the optional, not on the number, so a rate parsed as 0 is stored rather than
// refused.
std::optional<std::string> StoreRate(std::string_view value, HostOptions& options) {
  const std::optional<int> rate = ParseStepsPerSecond(value);
  if (!rate) {
    std::string why = "?rate needs a whole number of steps per second from 0, as in ?rate=30";
    if (!value.empty()) why += ", not " + Quoted(value);
    return why;
  }
  options.StepsPerSecond = *rate;
  return std::nullopt;
}

// The name or the list is stored as given: the app checks it against the presets and the dialog's rules.
std::optional<std::string> StorePreset(std::string_view value, HostOptions& options) {
  if (value.empty()) return "?preset needs the name of a preset, as in ?preset=three-phase";
  options.Preset = std::string(value);
  return std::nullopt;
}

std::optional<std::string> StoreCoils(std::string_view value, HostOptions& options) {
  if (value.empty()) return "?coils needs a list of coils, as in ?coils=0,10,50,0;90,10,50,90";
  options.Coils = std::string(value);
  return std::nullopt;
}

std::optional<std::string> StorePolePairs(std::string_view value, HostOptions& options) {
  const std::optional<int> pairs = ParsePolePairs(value);
  if (!pairs) {
    return "?pole-pairs needs a whole number of pole pairs from 1 to " + std::to_string(kMaxPolePairs) +
           ", as in ?pole-pairs=2" + (value.empty() ? "" : ", not " + Quoted(value));
  }
  options.PolePairs = *pairs;
  return std::nullopt;
}

std::optional<std::string> StoreSlip(std::string_view value, HostOptions& options) {
  const std::optional<double> slip = ParseSlip(value);
  if (!slip) {
    return "?slip needs a fraction from 0 (the rotor turns with the field) to 1 (the rotor at rest), as in "
           "?slip=0.03" +
           (value.empty() ? std::string() : ", not " + Quoted(value));
  }
  options.Slip = *slip;
  return std::nullopt;
}

// Entries stand in the order in which the help lists them. The ranges and defaults in the texts
// are written by hand: 1 to 1000 has to follow kMaxPolePairs, which the refusal quotes.
constexpr PageOption kPageOptions[] = {
    {"rate", "N", "animation steps per second (default 60; 0: as fast as the browser lets it)", StoreRate},
    {"preset", "NAME", "the first pass's answers typed for you: the coils of a preset (below)", StorePreset},
    {"coils", "LIST", "the first pass's answers typed for you: these coils (below)", StoreCoils},
    {"pole-pairs", "P", "the panel's machine: P pole pairs (1 to 1000, default 1)", StorePolePairs},
    {"slip", "S", "the panel's machine: its rotor's slip, 0 to 1 (default 0)", StoreSlip},
    {"help", "", "this text", nullptr},
};

// Matches the whole name, case included. The pointer leads into the static table, so two equal
// pointers mean the same option; the check for repeats relies on this.
const PageOption* FindOption(std::string_view name) {
  for (const PageOption& option : kPageOptions)
    if (option.Name == name) return &option;
  return nullptr;
}

// The bytes that encodeURIComponent encoded as text, or none when text is not of that form.
std::optional<std::string> PercentDecoded(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    // Anything but % is copied as it is, so a + stays a plus and does not become a blank.
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // Both digits must lie within the text: "%4" has size 2, and 0 + 2 < 2 fails, so it is
    // refused. The second digit is read only after a good first one, which keeps it in bounds too.
    const int high = i + 2 < text.size() ? digit(text[i + 1]) : -1;
    const int low = high >= 0 ? digit(text[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, an A. A character of several UTF-8 bytes comes out byte by
    // byte.
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

// Starts from a new CommandLine, so options stored from earlier pairs do not leave with a refusal.
CommandLine Refuse(std::string message) {
  CommandLine refused;
  refused.Result = CommandLine::Outcome::Refused;
  refused.Message = std::move(message) + " (try ?help)";
  return refused;
}

}  // namespace

CommandLine ParsePageQuery(std::span<const char* const> args) {
  CommandLine query;
  // An odd count means at least one entry, so back() is valid; past this check, args[i + 1] below
  // always exists.
  if (args.size() % 2 != 0)
    return Refuse("the page passed the program its query without the value of " +
                  Quoted("?" + std::string(args.back())));
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < args.size(); i += 2) {
    std::optional<std::string> name = PercentDecoded(args[i]), value = PercentDecoded(args[i + 1]);
    if (!name || !value) return Refuse("the page passed the program its query not percent-encoded");
    pairs.emplace_back(std::move(*name), std::move(*value));
  }
  // Help wins wherever it stands, even beside a bad option: rate=abc with help gives the help.
  // Encoding errors have already been refused by then.
  for (const auto& [name, value] : pairs) {
    if (name == "help" && value.empty()) {
      query.Result = CommandLine::Outcome::Help;
      return query;
    }
  }
  std::vector<const PageOption*> given;
  for (const auto& [name, value] : pairs) {
    if (name.find('\0') != std::string::npos) return Refuse("the query has a NUL (%00) in a name");
    if (name.empty()) return Refuse("the query has a value without a name, " + Quoted("=" + value));
    const PageOption* option = FindOption(name);
    if (!option) return Refuse(Quoted("?" + name) + " is not an option of the page");
    // A repeat is refused even when both values are the same.
    if (std::find(given.begin(), given.end(), option) != given.end())
      return Refuse("?" + name + " is given more than once");
    given.push_back(option);
    if (value.find('\0') != std::string::npos) return Refuse("?" + name + " has a NUL (%00) in its value");
    // The table's one flag is help, which without a value has returned above; with one, as in
    // ?help=x, it is refused here.
    if (option->Value.empty()) {
      if (!value.empty()) return Refuse("?" + name + " takes no value");
      continue;
    }
    if (std::optional<std::string> why = option->Store(value, query.Options)) return Refuse(std::move(*why));
  }
  // An empty query skips both loops and comes here with its options untouched.
  return query;
}

std::string PageUsageText(std::span<const std::string_view> presets) {
  std::string text =
      "The page's options go at the end of its address, after a ? and joined by &, as in ?rate=30 or\n"
      "?preset=three-phase&rate=30.\n"
      "It shows how coils with sinusoidal currents make a rotating magnetic field, on an emulated PC.\n\n";
  // The widest name with its value, the 1 being for the = sign: "pole-pairs=P" makes it 12.
  size_t width = 0;
  for (const PageOption& option : kPageOptions)
    width = std::max(width, option.Name.size() + (option.Value.empty() ? 0 : option.Value.size() + 1));
  for (const PageOption& option : kPageOptions) {
    std::string written = "?" + std::string(option.Name);
    if (!option.Value.empty()) written += "=" + std::string(option.Value);
    // The 3 is the ? and two blanks of gap: "?pole-pairs=P" has 13 characters and is padded to 15,
    // so the meanings line up and no entry is cut.
    written.resize(width + 3, ' ');
    text += "  " + written + std::string(option.Meaning) + "\n";
  }
  text += "Each option once at most, and no NUL (%00) in a name or a value.\n";
  text += "\nThe presets:";
  for (size_t i = 0; i < presets.size(); ++i) text += (i == 0 ? " " : ", ") + std::string(presets[i]);
  text +=
      ".\nA list has 2 or 3 coils separated by ;, each orientation,field,frequency,phase (degrees, A/m, Hz,\n"
      "degrees) written as the dialog takes them, as in ?coils=0,10,50,0;90,10,50,90.\n";
  text +=
      "\nType the answers, each followed by Enter. While the field turns, any key stops it; ESC ends the\n"
      "program, Ctrl+C or Ctrl+Pause breaks it off.\n\n"
      "The exit code, shown when the program has ended:\n";
  text += ExitCodeLines(ExitCodeReader::Page);
  return text;
}

}  // namespace vorti
