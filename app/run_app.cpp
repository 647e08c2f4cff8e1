#include "app/run_app.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/field_analysis.h"
#include "app/command_line.h"
#include "app/program_arithmetic.h"
#include "app/version.h"
#include "classroom/field_report.h"
#include "core/fatal_error.h"
#include "core/program.h"
#include "core/quoted.h"
#include "hosts/common/exit_codes.h"
#include "platform/host.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"

namespace vorti {
namespace {

AppPlan Refuse(int exit_code, std::string message) {
  AppPlan plan;
  plan.Do = AppPlan::Action::Refuse;
  plan.ExitCode = exit_code;
  plan.Text = std::move(message);
  return plan;
}

AppPlan Print(std::string text) {
  AppPlan plan;
  plan.Do = AppPlan::Action::Print;
  plan.Text = std::move(text);
  return plan;
}

// The coils of --coils or --preset, or why they are refused (then coils is left empty).
std::string ReadCoils(const HostOptions& options, const EntryPoint& entry,
                      std::vector<scenario::CoilAnswers>& coils) {
  const std::string preset_option = std::string(entry.OptionPrefix) + "preset";
  const std::string coils_option = std::string(entry.OptionPrefix) + "coils";
  // The one would silently replace the other.
  if (options.Preset && options.Coils)
    return "give the coils with " + coils_option + " or " + preset_option + ", not both";
  std::string_view list;
  std::string option = coils_option;
  if (options.Preset) {
    const scenario::Preset* preset = scenario::FindPreset(*options.Preset);
    if (!preset) {
      std::string names;
      for (const scenario::Preset& p : scenario::Presets())
        names += (names.empty() ? "" : ", ") + std::string(p.Name);
      return "no preset " + Quoted(*options.Preset) + "; the presets are " + names;
    }
    list = preset->Coils;
    option = preset_option + "=" + *options.Preset;
  } else if (options.Coils) {
    list = *options.Coils;
  } else {
    return "";
  }
  scenario::CoilList parsed = scenario::ParseCoilList(list);
  if (!parsed.Ok()) return option + ": " + parsed.Error;
  coils = std::move(parsed.Coils);
  return "";
}

std::string Analysis(const std::vector<scenario::CoilAnswers>& answers, const CommandLine& line) {
  std::vector<analysis::Coil> coils;
  for (const scenario::CoilAnswers& c : answers)
    coils.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
  const analysis::FieldAnalysis result = analysis::AnalyseField(coils, RunProgramArithmetic(answers));
  const classroom::MachineSettings machine{line.Options.PolePairs, line.Options.Slip};
  return line.Analyse == CommandLine::Analysis::Json ? classroom::JsonReport(result, machine)
                                                     : classroom::TextReport(result, machine);
}

// A line on standard error, in the program's name.
void Say(const std::string& line) {
  std::fputs(("vortimagnetic: " + line + "\n").c_str(), stderr);
}

// Writes text and closes standard output, so that a failed write (a full disk, a closed descriptor, an error
// that shows only when the last buffer goes out or the file closes) is said, not lost with a 0.
int WriteStandardOutput(const std::string& text, int exit_code) {
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), stdout);
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  int failure = errno;
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    failure = errno;
  }
  if (!failed) return exit_code;
  if (failure == 0) failure = EIO;
#ifdef __EMSCRIPTEN__
  // The page's standard output is its console, which takes every write; the C library's words for the errors
  // would cost the page 1 KB gzipped.
  Say("cannot write to standard output: error " + std::to_string(failure));
#else
  Say(std::string("cannot write to standard output: ") + std::strerror(failure));
#endif
  return kExitOutputFailed;
}

}  // namespace

AppPlan PlanApp(std::span<const char* const> args, const EntryPoint& entry) {
  const CommandLine line = entry.Parse(args);
  switch (line.Result) {
    case CommandLine::Outcome::Help: {
      std::vector<std::string_view> names;
      for (const HostEntry& host : BuiltHosts()) names.push_back(host.Name);
      return Print(entry.Usage(names));
    }
    case CommandLine::Outcome::Version:
      return Print(VersionText());
    case CommandLine::Outcome::Refused:
      // The web page starts again without its query on this exit code: keep it for refused arguments alone.
      return Refuse(kExitCommandLine, line.Message);
    case CommandLine::Outcome::Run:
      break;
  }

  const std::string help_hint = " (try " + std::string(entry.HelpOption) + ")";
  std::vector<scenario::CoilAnswers> coils;
  if (std::string why = ReadCoils(line.Options, entry, coils); !why.empty())
    return Refuse(kExitCommandLine, why + help_hint);
  if (line.Analyse != CommandLine::Analysis::None) {
    if (coils.empty()) {
      return Refuse(kExitCommandLine, std::string(entry.OptionPrefix) + "analyse needs the coils: give " +
                                          std::string(entry.OptionPrefix) + "coils=LIST or " +
                                          std::string(entry.OptionPrefix) + "preset=NAME" + help_hint);
    }
    return Print(Analysis(coils, line));
  }

  // The other hosts take their keys from the person: a script given to them would be dropped without a word.
  const HostOptions& options = line.Options;
  if (!options.KeyScriptName.empty() && options.Host != "headless") {
    const std::string option =
        std::string(entry.OptionPrefix) + (options.KeyScriptFile.empty() ? "keys" : "keys-file");
    return Refuse(kExitCommandLine, option + " needs " + std::string(entry.OptionPrefix) +
                                        "host=headless, the one host that types a key script" + help_hint);
  }

  AppPlan plan;
  plan.Options = line.Options;
  if (!coils.empty()) plan.TypedKeys = scenario::DialogKeys(coils);
  return plan;
}

int RunApp(std::span<const char* const> args, const EntryPoint& entry) {
  const AppPlan plan = PlanApp(args, entry);
  if (plan.Do == AppPlan::Action::Print) return WriteStandardOutput(plan.Text, plan.ExitCode);
  if (plan.Do == AppPlan::Action::Refuse) {
    Say(plan.Text);
    return plan.ExitCode;
  }

  std::string error;
  std::unique_ptr<Host> host;
  int refusal = kExitNoHost;
  if (plan.Options.Host.empty()) {
    host = entry.OpenDefault(plan.Options, error);
  } else if (const HostEntry* named = FindHost(plan.Options.Host)) {
    host = named->Open(plan.Options, error);
    refusal = named->RefusalExitCode;
  } else {
    std::string list;
    for (const HostEntry& built : BuiltHosts()) list += (list.empty() ? "" : ", ") + std::string(built.Name);
    Say("no host " + Quoted(plan.Options.Host) + " in this build; it has: " + list);
    return kExitCommandLine;
  }
  if (!host) {
    Say(error);
    return refusal;
  }
  AttachHost(*host);
  // Ahead of whatever the host delivers: no host empties the queue, and the headless host queues its
  // script's keys only once the program finds it empty, so the script's keys follow these.
  Machine& machine = TheMachine();
  for (const char key : plan.TypedKeys) machine.Keys.push_back(static_cast<uint8_t>(key));
  // The regular end goes out through the same door as every other, so that the host hands the screen back.
  EndProcess(RunProgram());
}

}  // namespace vorti
