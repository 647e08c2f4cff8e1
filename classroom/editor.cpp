/*
 * Turns the coil editor's constant table and the outcomes of the coil and machine checks into JSON
 * text. Each writer fills a JsonWriter of its own and ends by taking the finished text from it, so
 * calls need no order. Both checks report acceptance as a null "refusal"; otherwise that key holds
 * an object with the reason in two languages.
 */
#include "classroom/editor.h"

#include "classroom/json_writer.h"

namespace vorti::classroom {
namespace {

// The pair carries no language names, so a reader goes by position: Italian first, then English.
void WriteWords(JsonWriter& json, std::string_view key, std::string_view italian, std::string_view english) {
  json.Key(key).BeginArray().String(italian).String(english).EndArray();
}
void WriteWords(JsonWriter& json, std::string_view key, const FixedWords& words) {
  WriteWords(json, key, words.Italian, words.English);
}
void WriteRefusalWords(JsonWriter& json, const Words& words) {
  WriteWords(json, "words", words.Italian, words.English);
}

// The last flag is set apart from the minimum: the orientation has it true though its range starts
// at 0.
constexpr EditorValue kValues[] = {
    {{"Orientamento", "orientation"}, "°", 0, 360, 1, true},
    {{"Campo", "field"}, "A/m", 0.5, 20, 0.5, false},
    {{"Frequenza", "frequency"}, "Hz", 1, 100, 1, false},
    {{"Argomento iniziale", "initial phase"}, "°", -360, 360, 1, true},
};
constexpr EditorTable kEditor{
    kValues, {"Bobina", "coil"}, {"Applica", "apply"}, {"Dal campo", "from the field"}};

}  // namespace

const EditorTable& Editor() {
  return kEditor;
}

std::string EditorJson(const EditorTable& table) {
  JsonWriter json;
  json.BeginObject().Key("values").BeginArray();
  for (const EditorValue& value : table.Values) {
    json.BeginObject();
    WriteWords(json, "label", value.Label);
    json.Key("unit")
        .String(value.Unit)
        .Key("min")
        .Number(value.Min)
        .Key("max")
        .Number(value.Max)
        .Key("step")
        .Number(value.Step)
        .Key("negative")
        .Bool(value.Negative)
        .EndObject();
  }
  json.EndArray();
  WriteWords(json, "coil", table.Coil);
  WriteWords(json, "apply", table.Apply);
  WriteWords(json, "from_field", table.FromField);
  return json.EndObject().Take();
}

std::string CoilCheckJson(const scenario::CoilList& checked) {
  JsonWriter json;
  json.BeginObject().Key("list");
  const std::optional<Words> refusal = CoilRefusal(checked);
  // The key "list" is already written, so either branch must start with its value: null, or the
  // list rebuilt from the parsed coils.
  if (refusal) {
    json.Null()
        .Key("refusal")
        .BeginObject()
        .Key("coil")
        .Number(checked.Coil)
        .Key("value")
        .Number(checked.Value);
    WriteRefusalWords(json, *refusal);
    json.EndObject();
  } else {
    json.String(scenario::CoilListOf(checked.Coils)).Key("refusal").Null();
  }
  return json.EndObject().Take();
}

std::string MachineCheckJson(const std::optional<MachineRefusal>& refusal) {
  JsonWriter json;
  json.BeginObject().Key("refusal");
  if (refusal) {
    // Whatever is not PolePairs comes out as "slip", so a further MachineValue would need its own
    // name here.
    json.BeginObject().Key("value").String(refusal->Value == MachineValue::PolePairs ? "pole_pairs" : "slip");
    WriteRefusalWords(json, refusal->Why);
    json.EndObject();
  } else {
    json.Null();
  }
  return json.EndObject().Take();
}

}  // namespace vorti::classroom
