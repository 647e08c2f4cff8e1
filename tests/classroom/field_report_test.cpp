/*
 * Checks how a field's analysis is put into words, as a text for reading and as JSON. Coil lists
 * go through AnalyseField, in one test together with what the program's own arithmetic makes of
 * them, and the result goes to TextReport or JsonReport with the machine's pole pairs and slip.
 * Most of the coil lists below serve both reports, so a change to one moves expected numbers in
 * two tests. Some cases compare the whole output, where order and spacing count; others look for
 * single entries.
 */
#include "classroom/field_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classroom/words.h"

namespace vorti::classroom {
namespace {

using analysis::AnalyseField;
using analysis::Coil;
using analysis::CoilAsComputed;
using analysis::FieldAnalysis;
using analysis::ProgramArithmetic;
using analysis::RuntimeStop;
using analysis::Vector2;

// {orientation, field, frequency, phase}
const std::vector<Coil> kElliptical = {{0, 10, 50, 0}, {90, 5, 50, 90}};
// In phase on perpendicular axes: both coils peak together, so the tip swings along 45 degrees up
// to 10 x sqrt(2) = 14.1421 A/m. The two rotating fields are each half of that, 7.07107.
const std::vector<Coil> kPulsating = {{0, 10, 50, 0}, {90, 10, 50, 0}};
// Opposite axes in phase: 10 - 10 = 0 at each instant. The text then ends at the kind, with no
// magnitude, speed, machine or period.
const std::vector<Coil> kCancelling = {{0, 10, 50, 0}, {180, 10, 50, 0}};
// The frequencies share no more than 0.01 Hz, so the path would close after 100 s, which is 2030
// turns of the 20.3 Hz coil. That is beyond the 1000 turns within which a period is sought.
const std::vector<Coil> kNoCommonPeriod = {{0, 10, 50, 0}, {90, 10, 50.01, 0}, {200, 2.5, 20.3, -7.25}};
// A balanced set of 10 A/m with 5 taken from its third coil. The positive sequence is (10 + 10 +
// 5) / 3 = 8.33333 and the missing 5 leaves 5 / 3 = 1.66667 in the negative and zero sequences.
// Times 1.5, that makes H+ = 12.5 and H- = 2.5, so the magnitude runs from 10 to 15.
const std::vector<Coil> kUnbalanced = {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 5, 50, -240}};
// Coil 2 is 100 times as fast as coil 1. At 100 steps per period of the slowest coil it gets one
// step per period of its own, within the warning's limit of two. The path still closes in 0.02 s.
const std::vector<Coil> kAliased = {{0, 10, 50, 0}, {90, 10, 5000, 0}};

// Compares whole texts, so a moved line or a changed line break fails too. In the elliptical case
// the tip is at (10 sin wt, 5 cos wt): it starts on the y axis and moves towards positive x, which
// is clockwise, so H- = (10 + 5) / 2 = 7.5 exceeds H+ = (10 - 5) / 2 = 2.5.
TEST(FieldReportTest, TextSaysWhatTheFieldDoes) {
  const struct {
    const std::vector<Coil>& coils;
    // Pole pairs, then slip; {} stands for 1 pole pair at slip 0. With {2, 0.04} at 50 Hz the
    // synchronous speed is 3000 / 2 = 1500 rpm, the rotor turns at 1500 x 0.96 = 1440 and its
    // frequency is 0.04 x 50 = 2 Hz. The direction's speed ranges from 1500 x 10 / 15 = 1000 to
    // 1500 x 15 / 10 = 2250.
    MachineSettings machine;
    std::string text;
  } cases[] = {
      {kElliptical,
       {},
       "2 coils (bobine):\n"
       "  coil 1: orientation 0 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "  coil 2: orientation 90 deg, field 5 A/m, frequency 50 Hz, initial phase 90 deg\n"
       "One frequency, 50 Hz: the field is the sum of two rotating fields (campi rotanti)\n"
       "  H+ = 2.5 A/m, the forward field (campo rotante diretto), turning counter-clockwise\n"
       "  H- = 7.5 A/m, the backward field (campo rotante inverso), turning clockwise\n"
       "Magnitude from 5 to 10 A/m, axial ratio (rapporto assiale) 0.5\n"
       "Kind: elliptical (ellittico), turning clockwise (orario), major axis (asse maggiore) at 0 deg\n"
       "Speed: 50 revolutions per second, 3000 per minute with one pole pair\n"
       "Machine with 1 pole pair (coppia polare): synchronous speed (sincronismo) n_s = 60 f / 1 = 3000 rpm\n"
       "  rotor at slip (scorrimento) 0: 3000 rpm, rotor frequency 0 Hz\n"
       "  the field's direction turns at 1500 to 6000 rpm over a period, 3000 on average\n"
       "The tip's path repeats every 0.02 s.\n"},
      {kPulsating,
       {},
       "2 coils (bobine):\n"
       "  coil 1: orientation 0 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "  coil 2: orientation 90 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "One frequency, 50 Hz: the field is the sum of two rotating fields (campi rotanti)\n"
       "  H+ = 7.07107 A/m, the forward field (campo rotante diretto), turning counter-clockwise\n"
       "  H- = 7.07107 A/m, the backward field (campo rotante inverso), turning clockwise\n"
       "Magnitude from 0 to 14.1421 A/m, axial ratio (rapporto assiale) 0\n"
       "Kind: pulsating (pulsante): the field does not turn, it swings along the line at 45 deg\n"
       "Machine with 1 pole pair (coppia polare): A pulsating field is the sum of two equal fields turning "
       "in\n"
       "  opposite senses (Leblanc): it has no synchronous speed and gives a rotor at rest no torque to "
       "start.\n"
       "The tip's path repeats every 0.02 s.\n"},
      {kCancelling,
       {},
       "2 coils (bobine):\n"
       "  coil 1: orientation 0 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "  coil 2: orientation 180 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "One frequency, 50 Hz: the field is the sum of two rotating fields (campi rotanti)\n"
       "  H+ = 0 A/m, the forward field (campo rotante diretto), turning counter-clockwise\n"
       "  H- = 0 A/m, the backward field (campo rotante inverso), turning clockwise\n"
       "Kind: none (campo nullo): the coils' fields cancel at every instant.\n"},
      // The values as given, however small.
      {kNoCommonPeriod,
       {},
       "3 coils (bobine):\n"
       "  coil 1: orientation 0 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "  coil 2: orientation 90 deg, field 10 A/m, frequency 50.01 Hz, initial phase 0 deg\n"
       "  coil 3: orientation 200 deg, field 2.5 A/m, frequency 20.3 Hz, initial phase -7.25 deg\n"
       "Mixed frequencies (frequenze diverse): no single ellipse, so no H+ and H- and no sense of rotation.\n"
       "The tip's path does not repeat within 1000 turns of coil 3, the slowest.\n"
       "Machine with 1 pole pair (coppia polare): The coils' frequencies differ: the field does not turn at "
       "one\n"
       "  speed and has no synchronous speed.\n"},
      // A three-phase set with a weak phase, on a machine of 2 pole pairs turning at a slip.
      {kUnbalanced,
       {2, 0.04},
       "3 coils (bobine):\n"
       "  coil 1: orientation 0 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "  coil 2: orientation 120 deg, field 10 A/m, frequency 50 Hz, initial phase -120 deg\n"
       "  coil 3: orientation 240 deg, field 5 A/m, frequency 50 Hz, initial phase -240 deg\n"
       "One frequency, 50 Hz: the field is the sum of two rotating fields (campi rotanti)\n"
       "  H+ = 12.5 A/m, the forward field (campo rotante diretto), turning counter-clockwise\n"
       "  H- = 2.5 A/m, the backward field (campo rotante inverso), turning clockwise\n"
       "Magnitude from 10 to 15 A/m, axial ratio (rapporto assiale) 0.666667\n"
       "Kind: elliptical (ellittico), turning counter-clockwise (antiorario), major axis (asse maggiore) at "
       "150 "
       "deg\n"
       "Speed: 50 revolutions per second, 3000 per minute with one pole pair\n"
       "Machine with 2 pole pairs (coppie polari): synchronous speed (sincronismo) n_s = 60 f / 2 = 1500 "
       "rpm\n"
       "  rotor at slip (scorrimento) 0.04: 1440 rpm, rotor frequency 2 Hz\n"
       "  the field's direction turns at 1000 to 2250 rpm over a period, 1500 on average\n"
       "Symmetrical components (componenti simmetriche) of the currents, each coil's field at its phase:\n"
       "  positive sequence (diretta) 8.33333 A/m, negative (inversa) 1.66667 A/m, zero (omopolare) 1.66667 "
       "A/m\n"
       "  unbalance (squilibrio), negative / positive: 0.2\n"
       "  The axes are 120 degrees apart, counter-clockwise in the order typed: the positive sequence makes "
       "the\n"
       "  forward field (H+ = 1.5 x 8.33333 A/m), the negative sequence the backward one (H- = 1.5 x 1.66667 "
       "A/m),\n"
       "  the zero sequence no field at all.\n"
       "The tip's path repeats every 0.02 s.\n"},
      // A coil that the animation samples twice a period or less.
      {kAliased,
       {},
       "2 coils (bobine):\n"
       "  coil 1: orientation 0 deg, field 10 A/m, frequency 50 Hz, initial phase 0 deg\n"
       "  coil 2: orientation 90 deg, field 10 A/m, frequency 5000 Hz, initial phase 0 deg\n"
       "Mixed frequencies (frequenze diverse): no single ellipse, so no H+ and H- and no sense of rotation.\n"
       "The tip's path repeats every 0.02 s (1 turn of coil 1, the slowest).\n"
       "Machine with 1 pole pair (coppia polare): The coils' frequencies differ: the field does not turn at "
       "one\n"
       "  speed and has no synchronous speed.\n"
       "Careful (attenzione): Coil 2 changes 50 or more times as fast as the slowest coil. The animation "
       "draws 100\n"
       "  steps per period of the slowest coil, which is 2 or fewer per period of coil 2: the screen shows "
       "some\n"
       "  other, slower field, not the real one (aliasing).\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextReport(AnalyseField(c.coils), c.machine), c.text);

  // The slowest coil is typed second here, so the turns must be counted on coil 2 and not on the
  // first one. In 0.1 s the 60 Hz coil makes 6 turns and the 50 Hz coil 5.
  const std::string mixed = TextReport(AnalyseField(std::vector<Coil>{{0, 10, 60, 0}, {90, 10, 50, 0}}));
  EXPECT_NE(mixed.find("The tip's path repeats every 0.1 s (5 turns of coil 2, the slowest).\n"),
            std::string::npos)
      << mixed;
}

// The first two fields are compared as whole JSON texts, which fixes the order of the keys and
// shows that a value that does not apply is written as null rather than left out. The later cases
// look only for the entries that matter to them.
TEST(FieldReportTest, JsonHasEveryKeyInItsOrderAndNullWhereItDoesNotApply) {
  // From the runtime error on, both fields below read the same: no stop, and the default machine, which
  // neither of them turns one way.
  const std::string no_stop_no_machine =
      "  \"runtime_error\": null,\n"
      "  \"runtime_error_step\": null,\n"
      "  \"pole_pairs\": 1,\n"
      "  \"slip\": 0,\n"
      "  \"synchronous_rpm\": null,\n"
      "  \"rotor_rpm\": null,\n"
      "  \"rotor_frequency_hz\": null,\n"
      "  \"angular_speed_rpm_min\": null,\n"
      "  \"angular_speed_rpm_max\": null,\n"
      "  \"positive_sequence_a_m\": null,\n"
      "  \"negative_sequence_a_m\": null,\n"
      "  \"zero_sequence_a_m\": null,\n"
      "  \"unbalance\": null,\n"
      "  \"aliased_coils\": []\n"
      "}\n";
  // Neither field here has a speed of rotation: one swings on a line, the other mixes frequencies.
  // That is why one ending serves both.
  const struct {
    const char* name;
    const std::vector<Coil>& coils;
    std::string json;  // up to the runtime error
  } whole[] = {
      {"pulsating", kPulsating,
       "{\n"
       "  \"format\": 1,\n"
       "  \"coils\": [\n"
       "    {\"orientation_deg\": 0, \"field_max_a_m\": 10, \"frequency_hz\": 50, \"phase_deg\": 0, "
       "\"axis_as_computed\": null, \"adds_no_field\": false, \"phase_departure\": null},\n"
       "    {\"orientation_deg\": 90, \"field_max_a_m\": 10, \"frequency_hz\": 50, \"phase_deg\": 0, "
       "\"axis_as_computed\": null, \"adds_no_field\": false, \"phase_departure\": null}\n"
       "  ],\n"
       "  \"one_frequency\": true,\n"
       "  \"kind\": \"pulsating\",\n"
       "  \"rotation\": null,\n"
       "  \"frequency_hz\": 50,\n"
       "  \"h_plus_a_m\": 7.07106781187,\n"
       "  \"h_minus_a_m\": 7.07106781187,\n"
       "  \"largest_a_m\": 14.1421356237,\n"
       "  \"smallest_a_m\": 0,\n"
       "  \"axial_ratio\": 0,\n"
       "  \"major_axis_deg\": 45,\n"
       "  \"revolutions_per_second\": null,\n"
       "  \"rpm_one_pole_pair\": null,\n"
       "  \"repeat_period_s\": 0.02,\n"},
      {"no common period", kNoCommonPeriod,
       "{\n"
       "  \"format\": 1,\n"
       "  \"coils\": [\n"
       "    {\"orientation_deg\": 0, \"field_max_a_m\": 10, \"frequency_hz\": 50, \"phase_deg\": 0, "
       "\"axis_as_computed\": null, \"adds_no_field\": false, \"phase_departure\": null},\n"
       "    {\"orientation_deg\": 90, \"field_max_a_m\": 10, \"frequency_hz\": 50.01, \"phase_deg\": 0, "
       "\"axis_as_computed\": null, \"adds_no_field\": false, \"phase_departure\": null},\n"
       "    {\"orientation_deg\": 200, \"field_max_a_m\": 2.5, \"frequency_hz\": 20.3, \"phase_deg\": "
       "-7.25, \"axis_as_computed\": null, "
       "\"adds_no_field\": false, \"phase_departure\": null}\n"
       "  ],\n"
       "  \"one_frequency\": false,\n"
       "  \"kind\": \"mixed-frequencies\",\n"
       "  \"rotation\": null,\n"
       "  \"frequency_hz\": null,\n"
       "  \"h_plus_a_m\": null,\n"
       "  \"h_minus_a_m\": null,\n"
       "  \"largest_a_m\": null,\n"
       "  \"smallest_a_m\": null,\n"
       "  \"axial_ratio\": null,\n"
       "  \"major_axis_deg\": null,\n"
       "  \"revolutions_per_second\": null,\n"
       "  \"rpm_one_pole_pair\": null,\n"
       "  \"repeat_period_s\": null,\n"},
  };
  // Without a second argument the report takes the default machine, which is where the ending's 1
  // pole pair and slip 0 come from.
  for (const auto& c : whole)
    EXPECT_EQ(JsonReport(AnalyseField(c.coils)), c.json + no_stop_no_machine) << c.name;
  const struct {
    // The last case binds this reference to a list written in place. The braces of the array's
    // initialisation extend that list's life to the array's own; filling the cases through a
    // constructor or a function would not.
    const std::vector<Coil>& coils;
    MachineSettings machine;
    // Pieces to be found anywhere in the JSON. A comma at the end of a piece marks the end of the
    // number, so that "0.2," does not match 0.25; the closing brace after aliased_coils shows that
    // it is the last key. With 4 pole pairs at slip 0.25, 3000 / 4 = 750 rpm gives a rotor at
    // 562.5, while rpm_one_pole_pair stays at 3000.
    std::vector<std::string> entries;
  } cases[] = {
      {kElliptical,
       {},
       {"\"kind\": \"elliptical\"", "\"rotation\": \"clockwise\"", "\"axial_ratio\": 0.5",
        "\"revolutions_per_second\": 50", "\"rpm_one_pole_pair\": 3000", "\"synchronous_rpm\": 3000",
        "\"angular_speed_rpm_min\": 1500", "\"angular_speed_rpm_max\": 6000",
        "\"positive_sequence_a_m\": null"}},
      {kUnbalanced,
       {4, 0.25},
       {"\"pole_pairs\": 4", "\"slip\": 0.25", "\"synchronous_rpm\": 750", "\"rotor_rpm\": 562.5",
        "\"rotor_frequency_hz\": 12.5", "\"angular_speed_rpm_min\": 500", "\"angular_speed_rpm_max\": 1125",
        "\"positive_sequence_a_m\": 8.33333333333", "\"negative_sequence_a_m\": 1.66666666667",
        "\"zero_sequence_a_m\": 1.66666666667", "\"unbalance\": 0.2,", "\"rpm_one_pole_pair\": 3000"}},
      {kAliased, {}, {"\"aliased_coils\": [2]\n}"}},
      // In phase: the zero sequence alone, so no unbalance to speak of.
      {std::vector<Coil>{{0, 10, 50, 0}, {120, 10, 50, 0}, {240, 10, 50, 0}},
       {},
       {"\"positive_sequence_a_m\": 0,", "\"zero_sequence_a_m\": 10,", "\"unbalance\": null",
        "\"synchronous_rpm\": null"}},
  };
  for (const auto& c : cases) {
    // For the three coils in phase, the positive and negative sequences are both 0, so their ratio
    // has no value and the unbalance is null. Their axes, 120 degrees apart, cancel the field as
    // well, hence no synchronous speed.
    const std::string json = JsonReport(AnalyseField(c.coils), c.machine);
    for (const std::string& entry : c.entries)
      EXPECT_NE(json.find(entry), std::string::npos) << entry << " in\n" << json;
  }
}

// Where the program computes another field than the typed coils give, or stops: the notes, after the coils.
TEST(FieldReportTest, SaysWhereTheProgramDepartsFromTheTypedCoils) {
  // Equal coils a quarter turn apart in axis and phase. Only coil 2 has the phase -90, which lets
  // the search below recognise the end of the last coil's line.
  const std::vector<Coil> two = {{0, 10, 50, 0}, {90, 10, 50, -90}};
  // Left at its defaults: a coil that the program computes as typed. The first case expects no
  // note from two of these.
  const CoilAsComputed typed;
  const struct {
    const char* name;
    // One entry per coil, then the stop if there is one. A stop holds the error's number and the
    // step it falls in, with no step when it comes before the first. Steps count from 0, so a stop
    // in step 19 leaves 19 steps shown and a stop in step 0 none.
    ProgramArithmetic program;
    // The English notes in full and in order. One coil's axis and phase share a single note, as
    // the last case shows: its axis has length sqrt(0.19509^2 + 0.985278^2) = 1.00441 and points
    // to 281.2 degrees, and the departure 0.0211753 is rounded to 2.12 %.
    std::vector<std::string> notes;
    std::vector<std::string> json;
  } cases[] = {
      {"as typed",
       {{typed, typed}, std::nullopt},
       {},
       {"\"runtime_error\": null,\n  \"runtime_error_step\": null,\n"}},
      {"stops in the scene",
       {{}, RuntimeStop{205, std::nullopt}},
       {"The program will stop with runtime error 205 (floating-point overflow) while it draws the graphics "
        "screen, before its first step."},
       {"\"runtime_error\": 205,\n  \"runtime_error_step\": null,\n"}},
      {"stops in step 0",
       {{}, RuntimeStop{205, 0}},
       {"The program will stop with runtime error 205 (floating-point overflow) in its first step (step 0): "
        "it shows none."},
       {"\"runtime_error\": 205,\n  \"runtime_error_step\": 0,\n"}},
      {"stops in step 1",
       {{}, RuntimeStop{200, 1}},
       {"The program will stop with runtime error 200 (division by zero) in its step 1: it shows 1 step "
        "first."},
       {"\"runtime_error\": 200,\n  \"runtime_error_step\": 1,\n"}},
      {"stops in step 19",
       {{}, RuntimeStop{205, 19}},
       {"The program will stop with runtime error 205 (floating-point overflow) in its step 19: it shows 19 "
        "steps first."},
       {"\"runtime_error_step\": 19,\n"}},
      {"no axis",
       {{typed, {Vector2{0, 0}, true, std::nullopt}}, std::nullopt},
       {"Coil 2 adds no field in the program: its orientation 90 deg is beyond the program's precision, "
        "whose cosine and sine of it are both 0 (the screen shows no vector for the coil). The analysis "
        "leaves the coil out."},
       {"\"axis_as_computed\": [0, 0], \"adds_no_field\": true, \"phase_departure\": null}"}},
      {"a sine 0 at every step",
       {{{std::nullopt, true, 1.0}, typed}, std::nullopt},
       {"Coil 1 adds no field in the program: its initial phase 0 deg is beyond the program's precision, "
        "whose sine of 2 pi f t + phase is 0 at every step (the screen shows h1 = 0). The analysis leaves "
        "the coil out."},
       {"\"axis_as_computed\": null, \"adds_no_field\": true, \"phase_departure\": 1}"}},
      {"a value 0 at every step",
       {{typed, {std::nullopt, true, std::nullopt}}, std::nullopt},
       {"Coil 2 adds no field in the program: its value, h2, is 0 at every step (the program's 40-bit "
        "numbers hold nothing of its sine's argument, 2 pi f t + phase, or the value is below their "
        "smallest). The analysis leaves the coil out."},
       {}},
      {"an axis of its own and a phase off by 2 %",
       {{typed, {Vector2{0.19509032201613, -0.98527764238894}, false, 0.0211753}}, std::nullopt},
       {"Coil 2's orientation 90 deg is beyond the program's precision: its cosine and sine of it are "
        "0.19509 and -0.985278, an axis at 281.2 deg of length 1.00441 where the typed angle is 90 deg. The "
        "analysis takes that axis, as the screen does. Coil 2's initial phase -90 deg is beyond the "
        "program's precision: its sine of 2 pi f t + phase departs from a clean sine by up to 2.12 % of the "
        "field maximum, in steps, and so does the curve h2 on the screen. The analysis takes the phase as "
        "typed."},
       {"\"axis_as_computed\": [0.195090322016, -0.985277642389], \"adds_no_field\": false, "
        "\"phase_departure\": 0.0211753}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the program computes goes in with the analysis, not with the reports, so the notes, the
    // text and the JSON below all draw on the same result.
    const FieldAnalysis a = AnalyseField(two, c.program);
    std::vector<std::string> english;
    for (const Words& note : ProgramNotes(a)) {
      english.push_back(note.English);
      // The Italian is only checked to be there; its wording is not compared.
      EXPECT_FALSE(note.Italian.empty());
    }
    EXPECT_EQ(english, c.notes);
    // Built to span from the end of the last coil's line to the line on the frequency, so the
    // notes must stand directly between the two, one to a line. Where no note is expected, those
    // two lines must touch. A coil left out does not disturb this, as the other one still has a
    // single frequency.
    std::string after_coils = "initial phase -90 deg\n";
    for (const std::string& note : c.notes) after_coils += note + "\n";
    const std::string text = TextReport(a);
    EXPECT_NE(text.find(after_coils + "One frequency"), std::string::npos) << text;
    const std::string json = JsonReport(a);
    for (const std::string& part : c.json)
      EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

// Given values are written so that they read back exactly; huge and tiny ones in exponent form.
TEST(FieldReportTest, GivenValuesReadBackExactly) {
  // The frequency has twelve significant digits, which a six-digit form would cut to 123457. The
  // other values try both ends of the scale, with a negative number and a decimal fraction that
  // binary cannot hold exactly.
  const std::vector<Coil> coils = {{-0.1, 1e-30, 123456.789012, 1e20}, {1e15, 0.3, 123456.789012, 1e-7}};
  const std::string json = JsonReport(AnalyseField(coils));
  EXPECT_NE(
      json.find("{\"orientation_deg\": -0.1, \"field_max_a_m\": 1e-30, \"frequency_hz\": 123456.789012, "
                "\"phase_deg\": 1e+20, "),
      std::string::npos)
      << json;
  // The exponent has a sign and at least two digits: 1e15 is written 1e+15 and 1e-7 is written
  // 1e-07. The comma after each number shows that no further digits follow.
  EXPECT_NE(json.find("{\"orientation_deg\": 1e+15, \"field_max_a_m\": 0.3, \"frequency_hz\": 123456.789012, "
                      "\"phase_deg\": 1e-07, "),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace vorti::classroom
