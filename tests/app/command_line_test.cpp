/*
 * Checks how a list of words becomes a CommandLine, and what the help and version texts say. The
 * words go through Parse to ParseCommandLine; a test then looks at Result before it trusts the
 * rest, since Options matter after Run and Message after Refused. Most tests walk a table whose
 * rows pair the words with the expected outcome, options or message. The tests keep no shared
 * state of their own, except that one sets an environment variable and removes it again before
 * checking anything. The last test takes the help text apart and compares it with the exit code
 * lines and the presets it is meant to list.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/version.h"
#include "core/quoted.h"
#include "hosts/common/exit_codes.h"
#include "scenario/presets.h"

namespace vorti {

// By name in a failure, not as bytes (found by argument-dependent lookup, hence outside the unnamed
// namespace).
void PrintTo(CommandLine::Outcome outcome, std::ostream* out) {
  // Indexed by the numeric value of the outcome, so the names have to stand in the order of the
  // enumerators, counted from 0. An enumerator added without a name here would read past the end
  // of the array.
  constexpr const char* kNames[] = {"Run", "Help", "Version", "Refused"};
  *out << kNames[static_cast<int>(outcome)];
}

namespace {

using Outcome = CommandLine::Outcome;

// Passes on just the words given, with no program name in front and no null pointer at the end, so
// Parse({}) is an empty command line. The pointers borrow the strings in args, which live at least
// until the call returns.
CommandLine Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseCommandLine(argv);
}

// The words and the options they should give. KeyScriptName is what tells an empty script from
// none: "--keys=" leaves KeyScript empty but sets the name to "--keys", while without the option
// both are empty.
struct RunCase {
  std::vector<std::string> Args;
  std::string Host;
  int StepsPerSecond;
  std::string KeyScript;
  std::string KeyScriptName;
};

TEST(CommandLineTest, OptionsFillTheHostOptions) {
  // The first row fixes the defaults: no host named, 60 steps a second, no script. A repeated
  // --host is allowed and the last one counts, so sdl followed by terminal gives terminal. Only
  // the first "=" parts name from value, which is why "--keys=a=b" gives the script "a=b".
  const RunCase cases[] = {
      {{}, "", 60, "", ""},
      {{"--host=headless"}, "headless", 60, "", ""},
      {{"--host=sdl", "--host=terminal"}, "terminal", 60, "", ""},
      {{"--rate=0"}, "", 0, "", ""},
      {{"--rate=250", "--host=headless"}, "headless", 250, "", ""},
      {{"--keys=2\n{esc}"}, "", 60, "2\n{esc}", "--keys"},
      {{"--keys="}, "", 60, "", "--keys"},
      {{"--keys=a=b"}, "", 60, "a=b", "--keys"},
      // The value as the next word, taken as it stands even when it looks like an option.
      {{"--rate", "30", "--host", "headless"}, "headless", 30, "", ""},
      {{"--keys", "--rate=5"}, "", 60, "--rate=5", "--keys"},
      {{"--keys", ""}, "", 60, "", "--keys"},
      // An abbreviation that only one option has is that option.
      {{"--ra=5", "--hos", "sdl"}, "sdl", 5, "", ""},
      // Nothing after the end of the options.
      {{"--rate=7", "--"}, "", 7, "", ""},
  };
  for (const RunCase& c : cases) {
    const CommandLine line = Parse(c.Args);
    // Stops at the first row that is not a Run and prints the refusal, as comparing options after
    // a refusal would only bury the cause.
    ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
    EXPECT_EQ(line.Options.Host, c.Host);
    EXPECT_EQ(line.Options.StepsPerSecond, c.StepsPerSecond);
    EXPECT_EQ(line.Options.KeyScript, c.KeyScript);
    EXPECT_EQ(line.Options.KeyScriptName, c.KeyScriptName);
  }
}

TEST(CommandLineTest, HostSettings) {
  CommandLine line = Parse({"--full-screen", "--terminal-graphics=sixels", "--scale=integer"});
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_TRUE(line.Options.FullScreen);
  EXPECT_EQ(line.Options.TerminalGraphics, "sixels");
  EXPECT_EQ(line.Options.Scale, WindowScale::Integer);
  // An empty command line shows the defaults of the same three settings, so the values above are
  // known to come from the options.
  line = Parse({});
  EXPECT_FALSE(line.Options.FullScreen);
  EXPECT_EQ(line.Options.TerminalGraphics, "auto");
  EXPECT_EQ(line.Options.Scale, WindowScale::Sharp);
  // The last --scale counts. Sharp is also the default, so it is given second: a parser that kept
  // the first value would answer Integer here.
  EXPECT_EQ(Parse({"--scale=integer", "--scale=sharp"}).Options.Scale, WindowScale::Sharp);
}

// Words that must be refused, with at least one word in a row because the loops print Args[0] when
// a row fails.
struct RefusedCase {
  std::vector<std::string> Args;
  // The test of second scripts and coils is stricter: there this is the whole message except for
  // the closing " (try --help)".
  std::string Message;  // a part of it
};

TEST(CommandLineTest, BadCommandLinesAreRefused) {
  // An abbreviation has to be the beginning of exactly one option. "--full" can only be
  // --full-screen, and the message gives the full name; "--key" begins both --keys and
  // --keys-file, so it is ambiguous, though "--keys" written out is an exact match and is taken.
  // "--hosts" is longer than --host and so abbreviates nothing. The value of --analyse is optional
  // and has to be attached with "=", so a separate "json" is a stray word, and the message shows
  // the form that works.
  const RefusedCase cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--host=headless", "--hosts=x"}, "unknown option \"--hosts\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"headless"}, "unexpected argument \"headless\""},
      // Not moved behind the options, nor taken for the end of them.
      {{"--host=headless", "x", "--rate=5"}, "unexpected argument \"x\""},
      {{"--", "--rate=5"}, "unexpected argument \"--rate=5\""},
      {{"-"}, "unexpected argument \"-\""},
      {{"--host"}, "option --host needs a value: --host=NAME or --host NAME"},
      {{"--keys"}, "option --keys needs a value: --keys=SCRIPT or --keys SCRIPT"},
      {{"--host=headless", "--rate"}, "option --rate needs a value: --rate=N or --rate N"},
      {{"--full-screen=yes"}, "option --full-screen takes no value"},
      {{"--full=yes"}, "option --full-screen takes no value"},
      {{"--key=x"}, "option --key is ambiguous: --keys, --keys-file"},
      {{"--h"}, "option --h is ambiguous: --host, --help"},
      {{"--=x"}, "unknown option \"--=x\""},
      {{"--analyse=xml"}, "--analyse is written --analyse (a report to read) or --analyse=json, not \"xml\""},
      {{"--analyse", "json"},
       "unexpected argument \"json\"; --analyse takes its value only as --analyse=\"json\""},
      {{"--terminal-graphics=ascii"}, "one of auto, symbols, symbols16, sixels, kitty, not \"ascii\""},
      {{"--scale=smooth"}, "--scale is sharp or integer, not \"smooth\""},
      {{"--scale"}, "option --scale needs a value: --scale=MODE or --scale MODE"},
      {{"--host="}, "--host needs the name of a host"},
      {{"--rate=-1"}, "not \"-1\""},
      {{"--rate="}, "--rate needs a whole number"},
      {{"--rate=1.5"}, "not \"1.5\""},
      {{"--rate=+5"}, "not \"+5\""},
      {{"--rate=99999999999"}, "not \"99999999999\""},
      {{"--keys-file="}, "--keys-file needs a file name"},
      {{"--pole-pairs=0"}, "--pole-pairs needs a whole number of pole pairs from 1 to 1000, not \"0\""},
      {{"--pole-pairs=1001"}, "not \"1001\""},
      {{"--pole-pairs=2.5"}, "not \"2.5\""},
      {{"--pole-pairs=-2"}, "not \"-2\""},
      {{"--pole-pairs="}, "not \"\""},
      {{"--pole-pairs"}, "option --pole-pairs needs a value: --pole-pairs=P or --pole-pairs P"},
      {{"--slip=1.5"},
       "--slip needs a fraction from 0 (the rotor turns with the field) to 1 (the rotor at rest), "
       "such as 0.03, not \"1.5\""},
      {{"--slip=-0.1"}, "not \"-0.1\""},
      {{"--slip=3%"}, "not \"3%\""},
      {{"--slip=0,03"}, "not \"0,03\""},
      {{"--slip=1e-2"}, "not \"1e-2\""},
      {{"--slip=."}, "not \".\""},
      {{"--slip=0.0000000000000001"}, "not \"0.0000000000000001\""},
  };
  for (const RefusedCase& c : cases) {
    const CommandLine line = Parse(c.Args);
    ASSERT_EQ(line.Result, Outcome::Refused) << c.Args[0];
    EXPECT_NE(line.Message.find(c.Message), std::string::npos) << line.Message;
    // Whatever the reason for the refusal, the message has to point to the help.
    EXPECT_NE(line.Message.find("--help"), std::string::npos) << line.Message;
  }
}

// A second key script, or a second set of coils, would silently replace the first.
TEST(CommandLineTest, ASecondScriptOrSetOfCoilsIsRefused) {
  // What counts is that the option was given, not its value: the same file named twice is refused,
  // and so is an empty "--keys=" after --keys-file. Abbreviations count as the option they stand
  // for, so "--keys-f" and "--keys-file" are the same one twice. This differs from --host and
  // --scale, where a later value replaces the earlier one.
  const RefusedCase cases[] = {
      {{"--keys=a", "--keys=b"}, "--keys is given twice: give one key script"},
      {{"--keys-file=a.keys", "--keys-file", "b.keys"}, "--keys-file is given twice: give one key script"},
      {{"--keys-f=a.keys", "--keys-file=a.keys"}, "--keys-file is given twice: give one key script"},
      {{"--keys=a", "--keys-file=b.keys"}, "give the key script with --keys or --keys-file, not both"},
      {{"--keys-file=b.keys", "--host=headless", "--keys="},
       "give the key script with --keys or --keys-file, not both"},
      {{"--preset=two-phase", "--preset=three-phase"}, "--preset is given twice: give one set of coils"},
      {{"--coils=0,1,1,0;90,1,1,0", "--coils", "0,1,1,0;90,1,1,0"},
       "--coils is given twice: give one set of coils"},
      {{"--preset=two-phase", "--coils=0,1,1,0;90,1,1,0"},
       "give the coils with --coils or --preset, not both"},
      {{"--coils=0,1,1,0;90,1,1,0", "--analyse", "--preset=two-phase"},
       "give the coils with --coils or --preset, not both"},
  };
  for (const RefusedCase& c : cases) {
    const CommandLine line = Parse(c.Args);
    // Prints Args[1] too, so a row in this table needs at least two words.
    ASSERT_EQ(line.Result, Outcome::Refused) << c.Args[0] << " " << c.Args[1];
    // Compares the whole message, so nothing may stand before the reason or between it and the
    // hint.
    EXPECT_EQ(line.Message, c.Message + " (try --help)");
  }
}

// What the person typed comes back in a message as Quoted shows it: no byte that a terminal would take for a
// command, and a line, however long the value.
TEST(CommandLineTest, RefusalsQuoteWhatWasTypedSafely) {
  // Holds the bytes escape, bell and carriage return among plain letters; they must come back as
  // the visible text \x1B, \x07 and \x0D, and the letters unchanged.
  const std::string hostile = "a\x1b[31mRED\a\rZ";
  const std::string shown = "\"a\\x1B[31mRED\\x07\\x0DZ\"";
  // 133120 escape bytes. Written out at four characters each they would fill 532480, so the limit
  // of 300 below can hold only if Quoted shortens what it shows.
  const std::string huge(130 * 1024, '\x1b');
  const RefusedCase cases[] = {
      {{"--rate=" + hostile}, "not " + shown},
      {{"--scale=" + hostile}, "not " + shown},
      {{"--terminal-graphics=" + hostile}, "not " + shown},
      {{"--analyse=" + hostile}, "not " + shown},
      {{"--scale=" + huge}, "not " + Quoted(huge)},
      {{hostile}, "unexpected argument " + shown},
      {{"--", hostile}, "unexpected argument " + shown},
      {{huge}, "unexpected argument " + Quoted(huge)},
      {{"--analyse", hostile},
       "unexpected argument " + shown + "; --analyse takes its value only as --analyse=" + shown},
      {{"--bogus" + hostile}, "unknown option " + Quoted("--bogus" + hostile)},
      {{"--" + huge}, "unknown option " + Quoted("--" + huge)},
      {{"-\x1b"}, "unknown option \"-\\x1B\""},
      {{"--=" + hostile}, "unknown option " + Quoted("--=" + hostile)},
  };
  for (const RefusedCase& c : cases) {
    const CommandLine line = Parse(c.Args);
    // The test quotes its own failure output as well, or a failing row would send the raw bytes to
    // the terminal of whoever runs it.
    ASSERT_EQ(line.Result, Outcome::Refused) << Quoted(c.Args[0]);
    EXPECT_NE(line.Message.find(c.Message), std::string::npos) << Quoted(line.Message);
    EXPECT_LT(line.Message.size(), 300u) << Quoted(line.Message);
    // Line breaks fail this too, which keeps the message on one line. Bytes above 127 fail whether
    // char is signed or not: as negative numbers they are below the space, as positive ones they
    // are not below 127.
    for (const char byte : line.Message) ASSERT_TRUE(byte >= ' ' && byte < 127) << Quoted(line.Message);
  }
}

TEST(CommandLineTest, HelpAndVersionWinOverEverythingElse) {
  // A request for help or the version is found even after words that would be refused by
  // themselves: an unknown option, a stray word, or the unknown letter x in the cluster "-xh". So
  // an error cannot be reported as soon as it is met; the rest of the words have to be looked at
  // first.
  const std::pair<std::vector<std::string>, Outcome> cases[] = {
      {{"--help"}, Outcome::Help},
      {{"-h"}, Outcome::Help},
      {{"--bogus", "--help", "--rate=x"}, Outcome::Help},
      {{"stray", "-h"}, Outcome::Help},
      {{"-xh"}, Outcome::Help},
      {{"--version"}, Outcome::Version},
      {{"--host=nowhere", "--version", "--keys-file=/nonexistent"}, Outcome::Version},
      // The first of them is the one that is done.
      {{"--version", "-h"}, Outcome::Version},
      {{"-h", "--version"}, Outcome::Help},
      // Done before any file is read.
      {{"--keys-file=/dev/zero", "--help"}, Outcome::Help},
  };
  for (const auto& [args, outcome] : cases) EXPECT_EQ(Parse(args).Result, outcome) << args[0];
  // The next word is the value of an option that takes one, whatever it looks like: not a rate, so refused.
  EXPECT_EQ(Parse({"--rate", "-h"}).Result, Outcome::Refused);
}

TEST(CommandLineTest, VersionNamesTheProgramAndItsVersion) {
  const std::string text = VersionText();
  EXPECT_TRUE(text.starts_with("vortimagnetic " VORTI_PROJECT_VERSION)) << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;
  // The first line break is the last character, so the text is one line. Empty text would pass
  // this check alone, since size() - 1 wraps round to npos, which find returns as well; the two
  // checks before it rule that out.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

// The order of the words is kept whatever the environment asks of getopt.
TEST(CommandLineTest, PosixlyCorrectChangesNothing) {
  // With this variable set, GNU getopt stops at the first word that is not an option, so "--help"
  // after "x" would go unseen. All three parses are done before the variable is removed and the
  // checks come after that, so a failed ASSERT cannot leave it set for later tests.
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  const CommandLine stray = Parse({"x", "--rate=5"});
  const CommandLine help = Parse({"x", "--help"});
  const CommandLine rate = Parse({"--rate", "5", "--host=headless"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(stray.Result, Outcome::Refused);
  EXPECT_EQ(help.Result, Outcome::Help);
  ASSERT_EQ(rate.Result, Outcome::Run) << rate.Message;
  EXPECT_EQ(rate.Options.StepsPerSecond, 5);
  EXPECT_EQ(rate.Options.Host, "headless");
}

// The parser passes the coils and the preset on without judging them: even the preset "nonsense"
// is a Run. "--coils=" has to stay distinct from no --coils at all, the first being a given but
// empty list and the second no value.
TEST(CommandLineTest, CoilsPresetAndAnalyseAreTakenAsGiven) {
  CommandLine line = Parse({"--coils", "0,10,50,0;90,10,50,-90", "--analyse=json"});
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_EQ(line.Options.Coils, "0,10,50,0;90,10,50,-90");
  EXPECT_FALSE(line.Options.Preset);
  EXPECT_EQ(line.Analyse, CommandLine::Analysis::Json);
  line = Parse({"--preset=nonsense", "--analyse"});
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_EQ(line.Options.Preset, "nonsense");
  EXPECT_EQ(line.Analyse, CommandLine::Analysis::Text);
  line = Parse({"--coils="});
  EXPECT_EQ(line.Options.Coils, "");
  EXPECT_EQ(line.Analyse, CommandLine::Analysis::None);
  EXPECT_FALSE(Parse({}).Options.Coils);
}

// Without options the machine has one pole pair and slip 0. The ends of the ranges, 1000 pole
// pairs and slips 0 and 1, are accepted; the refused cases hold the values just outside, such as
// 1001.
TEST(CommandLineTest, PolePairsAndSlipAreTheMachinesForTheAnalysis) {
  const struct {
    std::vector<std::string> Args;
    int PolePairs;
    double Slip;
  } cases[] = {
      {{}, 1, 0},
      {{"--pole-pairs=2"}, 2, 0},
      {{"--pole-pairs", "1000", "--slip", "1"}, 1000, 1},
      {{"--slip=0.03", "--analyse", "--preset=unbalanced"}, 1, 0.03},
      {{"--slip=.5"}, 1, 0.5},
      {{"--slip=0"}, 1, 0},
      {{"--slip=1.000"}, 1, 1},
      {{"--slip=0.12345678901234"}, 1, 0.12345678901234},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.Args);
    ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
    EXPECT_EQ(line.Options.PolePairs, c.PolePairs);
    // Compares doubles exactly, so the parsed decimal has to be the same double as the compiler
    // makes of the literal, with no rounding error from adding up digits.
    EXPECT_EQ(line.Options.Slip, c.Slip);
  }
}

// The file is the headless host's to read, as it opens.
TEST(CommandLineTest, KeysFileIsTakenAsAName) {
  // The path need not exist for the result to be Run. KeyScriptName is the file name in quotes,
  // where --keys would put "--keys", and KeyScript stays empty because nothing has been read.
  const CommandLine line = Parse({"--host=headless", "--keys-file=/nonexistent/demo.keys"});
  ASSERT_EQ(line.Result, Outcome::Run) << line.Message;
  EXPECT_EQ(line.Options.KeyScriptFile, "/nonexistent/demo.keys");
  EXPECT_EQ(line.Options.KeyScriptName, "\"/nonexistent/demo.keys\"");
  EXPECT_EQ(line.Options.KeyScript, "");

  const CommandLine both = Parse({"--keys-file=demo.keys", "--keys=x"});
  EXPECT_EQ(both.Result, Outcome::Refused);
  EXPECT_NE(both.Message.find("not both"), std::string::npos) << both.Message;
}

TEST(CommandLineTest, HelpListsTheHostsAndTheExitCodes) {
  // The hosts are passed in, so the expected line "this build has: headless, terminal" does not
  // depend on which hosts are built.
  const std::string_view hosts[] = {"headless", "terminal"};
  const std::string text = UsageText(hosts);
  for (const char* part : {"--host=NAME",
                           "--rate=N",
                           "--keys=SCRIPT",
                           "--keys-file=FILE",
                           "--help",
                           "this build has: headless, terminal",
                           "2    a bad command line",
                           "3    headless: the key script was used up",
                           "4    headless: the program waited",
                           "5    headless: a snapshot",
                           "7    the chosen host cannot start",
                           "8    sdl: the display went away",
                           "255  Ctrl-Break",
                           "-h, --help",
                           "--version",
                           "--coils=LIST",
                           "--preset=NAME",
                           "--analyse[=json]",
                           "--pole-pairs=P",
                           "--slip=S"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_TRUE(text.ends_with("\nExit codes:\n" + ExitCodeLines(ExitCodeReader::CommandLine))) << text;
  // Each preset on a line of its own, with what its field does: the description in one column, broken
  // between words into lines that are no wider than the rest of the help.
  for (const scenario::Preset& preset : scenario::Presets()) {
    // The space at the end keeps a preset from matching the line of another whose longer name
    // begins with the same letters.
    const std::string line = "\n  " + std::string(preset.Name) + " ";
    size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << preset.Name;
    at += line.size();
    const size_t column = text.find_first_not_of(' ', at);
    // As long as the line break and the blanks in front of the description together. If 20
    // characters stand before the description, column is 21 past the line break and indent has 21
    // blanks.
    const std::string indent(column - text.rfind('\n', at), ' ');
    std::string description;
    for (size_t from = column;;) {
      const size_t end = text.find('\n', from);
      // Measures the whole line, from its own line break to the next, so the blanks or the name
      // before the description count towards the 110.
      EXPECT_LE(end - text.rfind('\n', from) - 1, 110u) << preset.Name;
      description += (description.empty() ? "" : " ") + text.substr(from, end - from);
      // Replacing one blank with the line break gives what a continuation line must start with: in
      // the example, a break and 20 blanks. A line indented less belongs to something else and
      // ends the description.
      if (text.compare(end, indent.size(), "\n" + indent.substr(1)) != 0) break;
      from = end + indent.size();
    }
    // The pieces were joined with single spaces, so this holds only if the help broke the
    // description at its spaces and lost or added nothing.
    EXPECT_EQ(description, preset.Description);
  }
}

}  // namespace
}  // namespace vorti
