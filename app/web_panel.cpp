#include "app/web_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>

#include "analysis/field_report.h"
#include "app/program_arithmetic.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"
#include "textui/answer_syntax.h"

namespace vorti {
namespace {

// The animation's steps per PeriodScale: the program's StepsPerPeriod, fixed from its start.
constexpr int kStepsPerPeriod = 100;

// Where the dialog writes (screen rows and columns from 0; the dialog's window row r is screen row r): the
// count's prompt, then four per coil, one block of rows per coil.
constexpr int kCountRow = 9;
constexpr int kCoilBlockRow[4] = {0, 10, 15, 20};
constexpr int kPromptColumn = 1;
constexpr std::string_view kCountPrompt = "Quante bobine ( 2 o 3 ) ? ";
constexpr std::string_view kCoilPrompts[4] = {
    "Orientamento [\xF8] rispetto l'asse orizzontale della bobina ",
    "Intensit\x85 massima del campo [A/m] nella bobina ",
    "Frequenza [Hz] del campo nella bobina ",
    "Argomento iniziale [\xF8] del campo nella bobina ",
};

std::string RowText(const Machine& machine, int row, int from, int to) {
  std::string text;
  for (int column = from; column < to; ++column)
    text += static_cast<char>(machine.Cell(column, row).Character);
  return text;
}

// The answer after the prompt on row, or none when the row does not hold that prompt or may not hold the
// whole answer: a character in column 1 is the rest of a longer line moved up by the dialog's row deletion,
// and one in the last column may have had its rest cut off.
std::optional<std::string> AnswerAfter(const Machine& machine, int row, std::string_view prompt) {
  const int answer_column = kPromptColumn + static_cast<int>(prompt.size());
  if (RowText(machine, row, kPromptColumn, answer_column) != prompt) return std::nullopt;
  if (machine.Cell(0, row).Character != ' ' || machine.Cell(Machine::kColumns - 1, row).Character != ' ')
    return std::nullopt;
  std::string answer = RowText(machine, row, answer_column, Machine::kColumns);
  // An accepted answer ends in no blank: the blanks are the row's.
  answer.erase(answer.find_last_not_of(' ') + 1);
  return answer;
}

std::string Number(double x) {
  if (x == 0) x = 0;  // no "-0"
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::setprecision(6) << x;
  return out.str();
}

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Not in an accepted answer; shown, not lost, should a screen ever hold one.
      std::ostringstream hex;
      hex << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<int>(byte);
      out += hex.str();
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::vector<std::string_view> PresetNames() {
  std::vector<std::string_view> names;
  for (const scenario::Preset& preset : scenario::Presets()) names.push_back(preset.Name);
  return names;
}

std::string PresetsJson() {
  std::string json = "[";
  for (const scenario::Preset& preset : scenario::Presets()) {
    json += (json.size() > 1 ? ", " : "") + std::string("{\"name\": ") + JsonText(preset.Name) +
            ", \"coils\": " + JsonText(preset.Coils) + ", \"description\": " + JsonText(preset.Description) +
            "}";
  }
  return json + "]";
}

std::optional<std::string> DialogCoilList(const Machine& machine) {
  const std::optional<std::string> count_answer = AnswerAfter(machine, kCountRow, kCountPrompt);
  int16_t count = 0;
  if (!count_answer || !AcceptCoilCount(*count_answer, count)) return std::nullopt;
  std::string list;
  for (int coil = 1; coil <= count; ++coil) {
    for (int k = 0; k < 4; ++k) {
      const std::string prompt = std::string(kCoilPrompts[k]) + std::to_string(coil) + " ? ";
      const std::optional<std::string> answer = AnswerAfter(machine, kCoilBlockRow[coil] + k, prompt);
      if (!answer) return std::nullopt;
      list += (k > 0 ? "," : coil > 1 ? ";" : "") + *answer;
    }
  }
  return list;
}

std::optional<PanelPass> ReadPass(const Machine& machine) {
  std::optional<std::string> list = DialogCoilList(machine);
  if (!list) return std::nullopt;
  const scenario::CoilList coils = scenario::ParseCoilList(*list);
  if (!coils.Ok()) return std::nullopt;
  PanelPass pass;
  pass.CoilList = std::move(*list);
  pass.Scenario = "coils";
  for (const scenario::Preset& preset : scenario::Presets())
    if (preset.Coils == pass.CoilList) pass.Scenario = preset.Name;
  for (const scenario::CoilAnswers& c : coils.Coils) {
    pass.Coils.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
    pass.PeriodScale = std::max(pass.PeriodScale, 1 / c.Frequency.Value);
  }
  // The dialog's checks are AnalyseField's: every value finite, every field and frequency above 0.
  pass.Analysis = analysis::AnalyseField(pass.Coils, RunProgramArithmetic(coils.Coils));
  return pass;
}

double StepTime(double period_scale, int64_t step) {
  return static_cast<int16_t>(step) * period_scale / kStepsPerPeriod;
}

analysis::Vector2 TipAtStep(const PanelPass& pass, int64_t step) {
  return analysis::ResultantAt(pass.Analysis, StepTime(pass.PeriodScale, step));
}

std::string PassJson(const std::optional<PanelPass>& pass) {
  if (!pass) {
    return "{\"scenario\": null, \"coils\": null, \"period_scale_s\": null, \"analysis\": null, "
           "\"path_span_s\": null, \"path\": null, \"notes\": null}";
  }
  const double span = pass->Analysis.RepeatPeriod.value_or(10 * pass->PeriodScale);
  double fastest = 0;
  for (const analysis::Coil& c : pass->Coils) fastest = std::max(fastest, c.Frequency);
  // Enough points for a smooth curve on the panel's small drawing, and a bounded message.
  const double wanted = std::ceil(span * fastest * 64);
  const int points = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 256.0, 8192.0)) : 8192;
  // What the sum of sines leaves of a component that is 0: written as 0.
  double fields = 0;
  for (const analysis::Coil& c : pass->Coils) fields += c.FieldMax;
  auto component = [noise = fields * 1e-12](double v) { return Number(std::abs(v) < noise ? 0 : v); };
  std::string path = "[";
  bool finite = std::isfinite(span);
  for (int i = 0; i <= points && finite; ++i) {
    const analysis::Vector2 tip = analysis::ResultantAt(pass->Analysis, span * i / points);
    finite = std::isfinite(tip.X) && std::isfinite(tip.Y);
    path += (i > 0 ? ", [" : "[") + component(tip.X) + ", " + component(tip.Y) + "]";
  }
  path += "]";
  std::string notes = "[";
  for (const std::string& note : analysis::ProgramNotes(pass->Analysis))
    notes += (notes.size() > 1 ? ", " : "") + JsonText(note);
  return "{\"scenario\": " + JsonText(pass->Scenario) + ", \"coils\": " + JsonText(pass->CoilList) +
         ", \"period_scale_s\": " + Number(pass->PeriodScale) +
         ", \"analysis\": " + analysis::JsonReport(pass->Analysis) +
         ", \"path_span_s\": " + (finite ? Number(span) : "null") +
         ", \"path\": " + (finite ? path : "null") + ", \"notes\": " + notes + "]}";
}

}  // namespace vorti
