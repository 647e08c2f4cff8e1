/*
 * Checks character for character the text that JsonWriter builds: escaped strings, numbers at each
 * precision, containers spread over lines or kept on one, and the calls it refuses. A test chains
 * calls on a writer and ends with Take, which hands over the text and throws while the document is
 * empty or a container is still open. No test shares a writer with another, so each starts from an
 * empty document.
 */
#include "classroom/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace vorti::classroom {
namespace {

// A string alone is a whole document, so Take accepts it without a container. The view carries its
// length, so a zero byte inside the text reaches the writer.
std::string Quoted(std::string_view text) {
  return JsonWriter().String(text).Take();
}

TEST(JsonWriterTest, StringsEscapeWhatJsonMustAndKeepUtf8) {
  const struct {
    // std::string rather than a plain literal, because a zero byte needs an explicit length: 8
    // counts the zero between nul and here.
    std::string text, json;
  } cases[] = {
      {"three-phase", R"("three-phase")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"line\nnext\ttab\rback", R"("line\nnext\ttab\rback")"},
      {"\b\f", R"("\b\f")"},
      {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
      {std::string("nul\0here", 8), R"("nul\u0000here")"},
      {"velocità × 1.5 — H−", "\"velocità × 1.5 — H−\""},
      {"/ and '", R"("/ and '")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.json);
}

// Twelve and Six round to significant digits, not decimals: 7.0710678118654755 becomes 7.07107 at
// six. Negative zero loses its sign, and NaN and the infinities become null, since JSON has no
// number for them.
TEST(JsonWriterTest, NumbersInTheirForms) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    Digits digits;
    std::string json;
  } cases[] = {
      {50, Digits::Shortest, "50"},
      {0.02, Digits::Shortest, "0.02"},
      {-0.1, Digits::Shortest, "-0.1"},
      {-0.0, Digits::Shortest, "0"},
      {1e-5, Digits::Shortest, "0.00001"},
      {1e-7, Digits::Shortest, "1e-07"},
      {123456789012345, Digits::Shortest, "123456789012345"},
      {1e15, Digits::Shortest, "1e+15"},
      {1.5e20, Digits::Shortest, "1.5e+20"},
      {1.0 / 3, Digits::Shortest, "0.3333333333333333"},
      {14.142135623730951, Digits::Twelve, "14.1421356237"},
      {0.666666666666666630, Digits::Twelve, "0.666666666667"},
      {3000, Digits::Twelve, "3000"},
      {-0.0, Digits::Twelve, "0"},
      {7.0710678118654755, Digits::Six, "7.07107"},
      {nan, Digits::Shortest, "null"},
      {inf, Digits::Twelve, "null"},
      {-inf, Digits::Six, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonWriter().Number(c.x, c.digits).Take(), c.json) << c.x;
    EXPECT_EQ(NumberText(c.x, c.digits), c.json);
  }
  EXPECT_EQ(JsonWriter().Number(-42).Take(), "-42");
  EXPECT_EQ(JsonWriter().Number(std::optional<double>(), Digits::Twelve).Take(), "null");
}

TEST(JsonWriterTest, ContainersLaidOutInLinesOrInline) {
  JsonWriter lines;
  lines.BeginObject(Layout::Lines).Key("format").Number(1).Key("coils").BeginArray(Layout::Lines);
  for (int k = 0; k < 2; ++k) lines.BeginObject().Key("a").Number(k).Key("b").Bool(k == 1).EndObject();
  lines.EndArray().Key("empty").BeginArray(Layout::Lines).EndArray().Key("none").Null();
  // The object is inline, so the array inside it stays on the same line although it asks for
  // Layout::Lines.
  lines.Key("nested")
      .BeginObject()
      .Key("x")
      .BeginArray(Layout::Lines)
      .Number(1)
      .Number(2)
      .EndArray()
      .EndObject();
  lines.EndObject();
  EXPECT_EQ(lines.Take(),
            "{\n"
            "  \"format\": 1,\n"
            "  \"coils\": [\n"
            "    {\"a\": 0, \"b\": false},\n"
            "    {\"a\": 1, \"b\": true}\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"none\": null,\n"
            "  \"nested\": {\"x\": [1, 2]}\n"
            "}");
  EXPECT_EQ(JsonWriter().BeginObject().EndObject().Take(), "{}");
  EXPECT_EQ(JsonWriter().BeginArray().String("a").BeginArray().EndArray().Null().EndArray().Take(),
            R"(["a", [], null])");
  EXPECT_EQ(JsonWriter().BeginObject().Key("k\"ey").String("v").EndObject().Take(), R"({"k\"ey": "v"})");
}

TEST(JsonWriterTest, MisuseIsRefused) {
  const std::function<void(JsonWriter&)> misuses[] = {
      [](JsonWriter& j) { j.BeginObject().Number(1); },
      [](JsonWriter& j) { j.BeginArray().Key("a"); },
      [](JsonWriter& j) { j.Key("a"); },
      [](JsonWriter& j) { j.BeginObject().Key("a").Key("b"); },
      [](JsonWriter& j) { j.BeginObject().Key("a").EndObject(); },
      [](JsonWriter& j) { j.BeginObject().EndArray(); },
      [](JsonWriter& j) { j.EndObject(); },
      [](JsonWriter& j) { j.Null().Null(); },
      [](JsonWriter& j) { j.BeginArray().Take(); },
      [](JsonWriter& j) { j.Take(); },
  };
  for (const auto& misuse : misuses) {
    // A fresh writer for each case: one left over from an earlier misuse could throw because of
    // its old state, and hide that the case's own call was accepted.
    JsonWriter json;
    EXPECT_THROW(misuse(json), std::logic_error);
  }
}

}  // namespace
}  // namespace vorti::classroom
