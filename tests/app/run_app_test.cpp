// What RunApp makes of the arguments before a host opens: the answers typed for the person, checked for
// every host alike, and --analyse.
#include "app/run_app.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "analysis/field_analysis.h"
#include "app/command_line.h"
#include "app/version.h"
#include "classroom/field_report.h"
#include "hosts/common/exit_codes.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"

namespace vorti {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in vorti itself,
// the namespace of AppPlan. Inside the unnamed namespace below it would not be found, and a failed
// comparison would show the action without its name.
void PrintTo(AppPlan::Action action, std::ostream* out) {
  // The action's numeric value is the index, so the names must keep the order of the enumerators.
  // A new action needs its name here, or the lookup reads past the array.
  constexpr const char* kNames[] = {"Print", "Refuse", "Run"};
  *out << kNames[static_cast<int>(action)];
}

namespace {

using Action = AppPlan::Action;

// No test here opens a host.
std::unique_ptr<Host> NoHost(const HostOptions&, std::string& error) {
  error = "no host in this test";
  return nullptr;
}

// The last two members are left to their defaults. With them the messages name options as
// "--coils" and end in "(try --help)"; the page's entry further down gives "?" and "?help"
// instead.
const EntryPoint kCommandLine{ParseCommandLine, UsageText, NoHost};

// Plans a command line given without a program name: args holds the options alone. Another entry
// point can stand in for the command line's own.
AppPlan Plan(const std::vector<std::string>& args, const EntryPoint& entry = kCommandLine) {
  std::vector<const char*> argv;
  // The pointers are borrowed from args, which must stay unchanged until PlanApp returns. Looping
  // by reference matters: a copied string would end with its turn of the loop and leave its
  // pointer dangling.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return PlanApp(argv, entry);
}

// The expected keys are the number of coils and then four answers a coil, each ended by a carriage
// return: two coils make 1 + 2 * 4 = 9 answers. Without coils nothing is typed, and the keys are
// empty.
TEST(RunAppTest, AcceptedCoilsAreTypedAsTheDialogsAnswers) {
  const struct {
    std::vector<std::string> Args;
    std::string Keys;
  } cases[] = {
      {{}, ""},
      {{"--host=headless", "--rate=5"}, ""},
      {{"--coils=0,10,50,0;90,10,50,-90"}, "2\r0\r10\r50\r0\r90\r10\r50\r-90\r"},
      {{"--coils", "0,1,1,0;120,1,1,-120;240,1,1,-240"}, "3\r0\r1\r1\r0\r120\r1\r1\r-120\r240\r1\r1\r-240\r"},
      // Every answer typed as written, blanks and the dialog's own forms included.
      {{"--coils= 90,+10, 5e1,-0;0,1.5E2,.5,."}, "2\r 90\r+10\r 5e1\r-0\r0\r1.5E2\r.5\r.\r"},
      {{"--preset=two-phase"}, "2\r0\r10\r50\r0\r90\r10\r50\r90\r"},
      {{"--preset", "three-phase"}, "3\r0\r10\r50\r0\r120\r10\r50\r-120\r240\r10\r50\r-240\r"},
  };
  for (const auto& c : cases) {
    const AppPlan plan = Plan(c.Args);
    // A refused plan ends the whole test here and shows its message, which says more than a
    // mismatch of keys would.
    ASSERT_EQ(plan.Do, Action::Run) << plan.Text;
    EXPECT_EQ(plan.TypedKeys, c.Keys);
  }
  // Giving coils must leave the other options as they were: the rate of 5 is still in the plan.
  EXPECT_EQ(Plan({"--host=headless", "--rate=5", "--preset=pulsating"}).Options.StepsPerSecond, 5);
  // The expected keys come from DialogKeys itself, so this loop checks which list each preset name
  // selects. The form of the keys is fixed by the literal rows above.
  for (const scenario::Preset& preset : scenario::Presets()) {
    EXPECT_EQ(Plan({"--preset=" + std::string(preset.Name)}).TypedKeys,
              scenario::DialogKeys(scenario::ParseCoilList(preset.Coils).Coils))
        << preset.Name;
  }
}

// Messages are compared whole. Positions count from 1: in "50Hz" the H is character 3. A long
// value is cut to its first 40 characters and "...", and control characters appear as \x and two
// hex digits.
TEST(RunAppTest, RefusedCoilsSayWhichCoilAndWhichValueAndWhy) {
  // Written out by hand, in the order in which the message lists them, so a new or renamed preset
  // has to be entered here too.
  const std::string presets =
      "three-phase, three-phase-reversed, two-phase, elliptical, pulsating, two-frequencies, open-phase, "
      "unbalanced";
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"--coils="}, "--coils: no coils: the list is empty"},
      {{"--coils=0,10,50,0"}, "--coils: 1 coil: the dialog takes 2 or 3"},
      {{"--coils=0,1,1,0;1,1,1,0;2,1,1,0;3,1,1,0"}, "--coils: 4 coils: the dialog takes 2 or 3"},
      {{"--coils=0,10,50;90,10,50,0"},
       "--coils: coil 1: 3 values, expected 4 (orientation,field,frequency,phase); the phase is missing"},
      {{"--coils=0,10,50"},
       "--coils: coil 1: 3 values, expected 4 (orientation,field,frequency,phase); the phase is missing"},
      {{"--coils=0,10,50,0;90,0,50,0"}, "--coils: coil 2, field \"0\": must be greater than 0"},
      {{"--coils", "0,10,50,0;90,10,-5,0;180,10,50,0"},
       "--coils: coil 2, frequency \"-5\": must be greater than 0"},
      {{"--coils=0,10,50,0;90,10,50,1e"}, "--coils: coil 2, phase \"1e\": not a number: it ends too early"},
      {{"--coils=0,10,50Hz,0;90,10,50,0"},
       "--coils: coil 1, frequency \"50Hz\": not a number: character 3 ('H') is not allowed there"},
      {{"--coils=0,10,50,0;0,10,50,0"},
       "--coils: coil 2, orientation \"0\": the same as coil 1's orientation \"0\"; neighbouring coils need "
       "different orientations"},
      {{"--preset=three"}, "no preset \"three\"; the presets are " + presets},
      {{"--preset="}, "no preset \"\"; the presets are " + presets},
      // What was typed, quoted safely and short.
      {{"--preset=a\x1b[31mRED\a\rZ"}, "no preset \"a\\x1B[31mRED\\x07\\x0DZ\"; the presets are " + presets},
      {{"--preset=" + std::string(130 * 1024, 'p')},
       "no preset \"" + std::string(40, 'p') + "...\"; the presets are " + presets},
      {{"--preset=two-phase", "--coils=0,10,50,0;90,10,50,0"},
       "give the coils with --coils or --preset, not both"},
      {{"--analyse"}, "--analyse needs the coils: give --coils=LIST or --preset=NAME"},
      {{"--analyse=json", "--host=headless"},
       "--analyse needs the coils: give --coils=LIST or --preset=NAME"},
      // A bad list is refused before the analysis, too.
      {{"--analyse", "--coils=0,10,50,0"}, "--coils: 1 coil: the dialog takes 2 or 3"},
  };
  for (const auto& c : cases) {
    const AppPlan plan = Plan(c.Args);
    ASSERT_EQ(plan.Do, Action::Refuse) << c.Args[0];
    EXPECT_EQ(plan.ExitCode, kExitCommandLine);
    // The closing hint is the same for every refusal, so the rows leave it out.
    EXPECT_EQ(plan.Text, c.Message + " (try --help)");
  }
}

// Only the headless host types a key script: for the window, the terminal or the host chosen by what is there
// it is refused before any opens, whatever else the line holds.
TEST(RunAppTest, AKeyScriptIsRefusedWithoutTheHeadlessHost) {
  // The rows put the key option before and after the host, with an empty script, and with an
  // unknown host, where the refusal of the script comes first. Option is the name alone, as the
  // message quotes it.
  const struct {
    std::vector<std::string> Args;
    std::string Option;
  } refused[] = {
      {{"--keys={esc}"}, "--keys"},
      {{"--host=sdl", "--keys={esc}"}, "--keys"},
      {{"--host=terminal", "--keys="}, "--keys"},
      {{"--keys-file=demo.keys", "--host=sdl"}, "--keys-file"},
      {{"--host=terminal", "--keys-file=demo.keys", "--preset=two-phase"}, "--keys-file"},
      {{"--host=nowhere", "--keys=x"}, "--keys"},
  };
  for (const auto& c : refused) {
    const AppPlan plan = Plan(c.Args);
    ASSERT_EQ(plan.Do, Action::Refuse) << c.Args[0];
    EXPECT_EQ(plan.ExitCode, kExitCommandLine);
    EXPECT_EQ(plan.Text,
              c.Option + " needs --host=headless, the one host that types a key script (try --help)");
  }
  // The counterpart: with the headless host both options are accepted, whichever comes first.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--host=headless", "--keys={esc}"}, {"--keys-file=demo.keys", "--host=headless"}})
    EXPECT_EQ(Plan(args).Do, Action::Run) << args[0];
  // A bad coil list is said first, as for every host.
  EXPECT_EQ(Plan({"--host=sdl", "--keys=x", "--coils=0,10,50,0"}).Text,
            "--coils: 1 coil: the dialog takes 2 or 3 (try --help)");
}

// The page passes its query's ?coils and ?preset in the same options: refused in the page's terms.
TEST(RunAppTest, ThePagesCoilsAreCheckedInItsOwnTerms) {
  // Being static, it can be used by the lambda without a capture, and a lambda without captures
  // still converts to a plain function pointer. The parser reads it when Plan is called, so it is
  // set before each call.
  static std::optional<std::string> coils;
  auto page = [](std::span<const char* const>) {
    CommandLine query;
    query.Options.Coils = coils;
    return query;
  };
  const EntryPoint entry{page, UsageText, NoHost, "?", "?help"};
  // "+90" and "90" are written differently but are the same number: neighbours are compared by
  // value, while the message quotes each as it was typed.
  coils = "0,10,50,0;90,10,50,0;+90,1,1,1";
  AppPlan plan = Plan({}, entry);
  EXPECT_EQ(plan.Do, Action::Refuse);
  EXPECT_EQ(plan.ExitCode, kExitCommandLine);
  EXPECT_EQ(
      plan.Text,
      "?coils: coil 3, orientation \"+90\": the same as coil 2's orientation \"90\"; neighbouring coils "
      "need different orientations (try ?help)");
  coils = "0,10,50,0;90,10,50,0";
  plan = Plan({}, entry);
  ASSERT_EQ(plan.Do, Action::Run) << plan.Text;
  EXPECT_EQ(plan.TypedKeys, "2\r0\r10\r50\r0\r90\r10\r50\r0\r");
}

TEST(RunAppTest, AnalyseReportsTheFieldAndStartsNothing) {
  for (const scenario::Preset& preset : scenario::Presets()) {
    SCOPED_TRACE(std::string(preset.Name));
    std::vector<analysis::Coil> coils;
    for (const scenario::CoilAnswers& c : scenario::ParseCoilList(preset.Coils).Coils)
      coils.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
    // No program arithmetic is passed in here, so equal reports also mean that it changes nothing
    // for the presets.
    const analysis::FieldAnalysis expected = analysis::AnalyseField(coils);
    for (const bool json : {false, true}) {
      const AppPlan plan =
          Plan({json ? "--analyse=json" : "--analyse", "--preset=" + std::string(preset.Name)});
      ASSERT_EQ(plan.Do, Action::Print) << plan.Text;
      EXPECT_EQ(plan.ExitCode, 0);
      EXPECT_EQ(plan.Text, json ? classroom::JsonReport(expected) : classroom::TextReport(expected));
    }
  }
  AppPlan plan = Plan({"--coils", "0,10,50,0;90,10,50,-90", "--analyse"});
  ASSERT_EQ(plan.Do, Action::Print) << plan.Text;
  // Coil 1 gives 10 sin(wt) at 0 degrees and coil 2 gives 10 sin(wt - 90) at 90 degrees. The tip
  // goes from (0, -10) to (10, 0) in a quarter period at constant length, which is
  // counter-clockwise.
  EXPECT_NE(plan.Text.find("circular (circolare), turning counter-clockwise"), std::string::npos)
      << plan.Text;
  // The machine's options reach the report.
  plan = Plan({"--analyse=json", "--preset=three-phase", "--pole-pairs=2", "--slip=0.04"});
  ASSERT_EQ(plan.Do, Action::Print) << plan.Text;
  // At 50 Hz, 2 pole pairs give 60 * 50 / 2 = 1500 rpm; a slip of 0.04 leaves 1500 * 0.96 = 1440
  // rpm and a rotor frequency of 0.04 * 50 = 2 Hz. The comma in each entry keeps 2 from matching
  // 20 or 2.5.
  for (const char* entry : {"\"pole_pairs\": 2,", "\"slip\": 0.04,", "\"synchronous_rpm\": 1500,",
                            "\"rotor_rpm\": 1440,", "\"rotor_frequency_hz\": 2,"})
    EXPECT_NE(plan.Text.find(entry), std::string::npos) << entry << " in\n" << plan.Text;
}

// The report describes what the program computes, also where that is not what the coils say; it still
// ends with 0: it reports, it is not the program.
TEST(RunAppTest, AnalyseReportsWhatTheProgramComputes) {
  // In the second row the square of 2e19 is 4e38, too large for the program's Reals, so step 0
  // fails. In the third the period 1 / 3e-39 is about 3.3e38, which overflows before any step,
  // hence the null step.
  const struct {
    const char* coils;
    std::vector<const char*> text, json;
  } cases[] = {
      {"0,10,50,0;90,10,50,1e17",
       {"\nCoil 2 adds no field in the program: its initial phase 1e+17 deg is beyond the program's "
        "precision",
        "Magnitude from 0 to 10 A/m", "Kind: pulsating (pulsante)"},
       {"\"adds_no_field\": true", "\"kind\": \"pulsating\"", "\"runtime_error\": null"}},
      {"0,2e19,50,0;90,2e19,50,-90",
       {"\nThe program will stop with runtime error 205 (floating-point overflow) in its first step (step 0)",
        "Kind: circular"},
       {"\"runtime_error\": 205,\n  \"runtime_error_step\": 0,\n"}},
      {"0,10,50,0;90,10,3e-39,0",
       {"\nThe program will stop with runtime error 205 (floating-point overflow) while it draws the "
        "graphics "
        "screen"},
       {"\"runtime_error\": 205,\n  \"runtime_error_step\": null,\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coils);
    for (const bool json : {false, true}) {
      const AppPlan plan = Plan({json ? "--analyse=json" : "--analyse", std::string("--coils=") + c.coils});
      ASSERT_EQ(plan.Do, Action::Print) << plan.Text;
      EXPECT_EQ(plan.ExitCode, 0);
      for (const char* part : json ? c.json : c.text)
        EXPECT_NE(plan.Text.find(part), std::string::npos) << part << "\n" << plan.Text;
    }
  }
}

TEST(RunAppTest, HelpAndVersionArePrinted) {
  AppPlan plan = Plan({"-h"});
  ASSERT_EQ(plan.Do, Action::Print);
  EXPECT_EQ(plan.ExitCode, 0);
  EXPECT_TRUE(plan.Text.starts_with("Usage: vortimagnetic")) << plan.Text;
  // Asking for the version wins over a coil list that would otherwise be refused.
  plan = Plan({"--version", "--coils=nonsense"});
  ASSERT_EQ(plan.Do, Action::Print);
  EXPECT_EQ(plan.Text, VersionText());
}

}  // namespace
}  // namespace vorti
