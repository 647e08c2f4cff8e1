#include "classroom/editor.h"

#include "classroom/json_writer.h"

namespace vorti::classroom {
namespace {

void WriteRefusalWords(JsonWriter& json, const Words& words) {
  json.Key("words").BeginArray().String(words.Italian).String(words.English).EndArray();
}

}  // namespace

std::string CoilCheckJson(const scenario::CoilList& checked) {
  JsonWriter json;
  json.BeginObject().Key("list");
  const std::optional<Words> refusal = CoilRefusal(checked);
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
    json.BeginObject().Key("value").String(refusal->Value == MachineValue::PolePairs ? "pole_pairs" : "slip");
    WriteRefusalWords(json, refusal->Why);
    json.EndObject();
  } else {
    json.Null();
  }
  return json.EndObject().Take();
}

}  // namespace vorti::classroom
