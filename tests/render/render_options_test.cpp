/*
 * Tests the render command-line parser and its usage text. Defaults come from the kFields table,
 * and each numeric field option keeps its argument text as given, in both the separate and the "="
 * form. Choice, seed, repeat and manifest options become typed values, and lengths ending in deg
 * are turned into pixels with the pixels-per-degree scale. Help and version win over errors, the
 * option table and the usage text agree both ways, and bad argument lists throw UsageError with
 * exact messages. Two parameterised suites draw their cases from tables, and the PrintTo overloads
 * name each case readably in gtest output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "option_parsing.h"
#include "option_table.h"
#include "options.h"

namespace vorlane::render {
namespace {

using Args = std::vector<std::string>;

TEST(RenderOptions, DefaultsAreTheWindowDefaults) {
  const Options o = ParseOptions({"--out", "x.bmp"});
  // Checked against kFields entry by entry, so a field added to the table is covered without
  // editing this test; the field's name tags any failure.
  for (const FieldInfo& info : kFields) EXPECT_EQ(o.picture.Text(info.field), info.default_text) << info.name;
  EXPECT_EQ(o.picture.stimuli, std::vector<StimulusType>{kSpiral});
  EXPECT_EQ(o.picture.pair_style, kDefaultPairStyle);
  EXPECT_EQ(o.picture.field_shape, kDefaultFieldShape);
  // No --seed leaves the seed empty rather than zero, because 0 is a seed the parser accepts.
  EXPECT_FALSE(o.picture.seed.has_value());
  EXPECT_EQ(o.set.repeat, 1u);
  EXPECT_EQ(o.set.out, "x.bmp");
  EXPECT_FALSE(o.set.manifest.has_value());
}

// One row per field option: the spelling the user types and the Field slot it must write.
struct FieldCase {
  const char* option;
  Field field;
};

// Without this overload gtest would print the case as raw bytes; the option spelling identifies
// it.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.option; }

class RenderFieldOption : public ::testing::TestWithParam<FieldCase> {};

// A number stays the text it was given, so the engine converts it exactly as
// it converts the window's field; a leading minus is a value, not an option.
TEST_P(RenderFieldOption, PassesItsTextToItsFieldUnchanged) {
  const FieldCase& c = GetParam();
  // None of these texts is refused: a leading space and '$', a minus, letters and the empty string
  // all pass through. Checking these fields is therefore not the parser's job.
  for (const std::string text : {" $1F", "-30", "abc", ""}) {
    const Options separate = ParseOptions({c.option, text, "--out", "x.bmp"});
    const Options joined = ParseOptions({std::string(c.option) + "=" + text, "--out", "x.bmp"});
    EXPECT_EQ(separate.picture.Text(c.field), text) << c.option;
    EXPECT_EQ(joined.picture.Text(c.field), text) << c.option;
    // Setting one field must leave every other field at its default; only the separate form is
    // checked for this.
    for (const FieldInfo& other : kFields) {
      if (other.field != c.field) {
        EXPECT_EQ(separate.picture.Text(other.field), other.default_text) << c.option;
      }
    }
  }
}

// A new field option needs a row here as well as in kFields, or its pass-through is untested.
INSTANTIATE_TEST_SUITE_P(Table, RenderFieldOption,
                         ::testing::Values(FieldCase{"--canvas-width", Field::CanvasWidth},
                                           FieldCase{"--canvas-height", Field::CanvasHeight},
                                           FieldCase{"--block-size-x", Field::BlockSizeX},
                                           FieldCase{"--block-size-y", Field::BlockSizeY},
                                           FieldCase{"--dot-size", Field::DotSize},
                                           FieldCase{"--shift-distance", Field::ShiftDistance},
                                           FieldCase{"--phi", Field::Phi}, FieldCase{"--sn-ratio", Field::SNRatio}));

TEST(RenderOptions, ChoicesSeedRepeatAndManifest) {
  // 4294967295 and 1000000 are the upper bounds of --seed and --repeat, the same bounds the
  // refusal table tests from the other side.
  const Options o = ParseOptions({"--stimulus", "hyperbolic,spiral", "--style", "lines", "--field", "square", "--seed",
                                  "4294967295", "--repeat", "1000000", "--manifest", "m.csv", "--out", "x.bmp"});
  // The stimuli keep the order they were named in (hyperbolic before spiral), not the order of the
  // enum.
  EXPECT_EQ(o.picture.stimuli, (std::vector<StimulusType>{kHyperbolic, kSpiral}));
  EXPECT_EQ(o.picture.pair_style, kLines);
  EXPECT_EQ(o.picture.field_shape, kSquare);
  EXPECT_EQ(o.picture.seed, 4294967295u);
  EXPECT_EQ(o.set.repeat, 1000000u);
  EXPECT_EQ(o.set.manifest, "m.csv");

  // Every choice in the "=" form, with seed 0 as the lower bound; the parser accepts an --out
  // without any extension.
  const Options p = ParseOptions({"--stimulus=parallel", "--style=dots", "--field=circular", "--seed=0", "--out=y"});
  EXPECT_EQ(p.picture.stimuli, std::vector<StimulusType>{kParallel});
  EXPECT_EQ(p.picture.pair_style, kDots);
  EXPECT_EQ(p.picture.field_shape, kCircular);
  EXPECT_EQ(p.picture.seed, 0u);
  EXPECT_EQ(p.set.out, "y");
}

TEST(RenderOptions, ResearchOptionsAndLengthsInDegrees) {
  EXPECT_FALSE(ParseOptions({"--out", "x"}).picture.research.ChangesPicture());
  // Research options that are given but equal their defaults still leave ChangesPicture false, so
  // it compares values, not presence; --pixels-per-degree and --pairs alone change nothing.
  EXPECT_FALSE(ParseOptions({"--out", "x", "--background", "255", "--polarity", "black", "--contrast", "1",
                             "--dot-shape", "square", "--coherence-rule", "per-pair", "--orientation-jitter", "0",
                             "--pixels-per-degree", "30", "--pairs", "p.csv"})
                   .picture.research.ChangesPicture());
  // --pixels-per-degree comes after the degree lengths that use it, so conversion waits until all
  // arguments are read.
  const Options o = ParseOptions({"--out",
                                  "x.png",
                                  "--background",
                                  "128",
                                  "--polarity",
                                  "opposite",
                                  "--contrast",
                                  "0.25",
                                  "--dot-shape",
                                  "disc",
                                  "--aperture-inner",
                                  "2deg",
                                  "--aperture-edge",
                                  "12",
                                  "--fixation",
                                  "0.5deg",
                                  "--pixels-per-degree",
                                  "30.5",
                                  "--orientation-jitter",
                                  "7.5",
                                  "--coherence-rule",
                                  "exact",
                                  "--pairs",
                                  "p{n}.csv",
                                  "--shift-distance=0.5deg",
                                  "--dot-size",
                                  "+0.1deg",
                                  "--canvas-width",
                                  "  600"});
  const ResearchOptions& r = o.picture.research;
  EXPECT_EQ(r.background, 128);
  EXPECT_EQ(r.polarity, Polarity::Opposite);
  EXPECT_EQ(r.contrast, 0.25);
  EXPECT_EQ(r.dot_shape, DotShape::Disc);
  // 2deg at 30.5 pixels per degree is 61 pixels, and the degree value is also kept.
  EXPECT_EQ(r.aperture_inner, 61);
  EXPECT_EQ(r.aperture_inner_deg, 2.0);
  EXPECT_EQ(r.aperture_edge, 12);
  // A plain number stays in pixels and records no degree value.
  EXPECT_FALSE(r.aperture_edge_deg.has_value());
  // 0.5deg × 30.5 = 15.25, stored as the whole pixel count 15.
  EXPECT_EQ(r.fixation, 15);  // 15.25
  EXPECT_EQ(r.pixels_per_degree, 30.5);
  EXPECT_EQ(r.orientation_jitter, 7.5);
  EXPECT_EQ(r.coherence_rule, CoherenceRule::Exact);
  EXPECT_EQ(o.set.pairs, "p{n}.csv");
  // A field given in degrees gets its pixel count written back as text, so the engine sees an
  // ordinary field.
  EXPECT_EQ(o.picture.Text(Field::ShiftDistance), "15");  // 15.25
  EXPECT_EQ(o.picture.field_degrees[size_t(Field::ShiftDistance)], 0.5);
  // A leading plus is accepted: 0.1 × 30.5 = 3.05, giving "3".
  EXPECT_EQ(o.picture.Text(Field::DotSize), "3");  // 3.05
  // A plain field text keeps its leading spaces and gets no degree value.
  EXPECT_EQ(o.picture.Text(Field::CanvasWidth), "  600");
  EXPECT_FALSE(o.picture.field_degrees[size_t(Field::CanvasWidth)].has_value());
  EXPECT_TRUE(r.ChangesPicture());
}

TEST(RenderOptions, HelpWinsOverEverythingElse) {
  EXPECT_TRUE(ParseOptions({"--help"}).help);
  // -h wins even with --out missing and an unknown option after it.
  EXPECT_TRUE(ParseOptions({"--phi", "1", "-h", "--bogus"}).help);
  EXPECT_TRUE(ParseOptions({"--phi", "1", "--version", "--bogus"}).version);
  const std::string usage = UsageText();
  // The usage must mention every option, the FROM:TO:STEP range form, each name placeholder, the
  // output formats, the manifest name and the exit status section.
  for (const char* word : {"--stimulus",
                           "--style",
                           "--field",
                           "--canvas-width",
                           "--canvas-height",
                           "--block-size-x",
                           "--block-size-y",
                           "--dot-size",
                           "--shift-distance",
                           "--phi",
                           "--sn-ratio",
                           "FROM:TO:STEP",
                           "--seed",
                           "--repeat",
                           "--out",
                           "--manifest",
                           "--help",
                           "{sn}",
                           "{seed}",
                           "{stimulus}",
                           "{n}",
                           ".png",
                           "manifest.csv",
                           "Exit status",
                           "--background",
                           "--polarity",
                           "--contrast",
                           "--dot-shape",
                           "--aperture-inner",
                           "--aperture-edge",
                           "--fixation",
                           "--pixels-per-degree",
                           "--orientation-jitter",
                           "--coherence-rule",
                           "--pairs",
                           "--version",
                           ".tiff"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

// Every option of the table is described by --help and taken by the parser,
// and every option --help starts a line with is one of the table's.
TEST(RenderOptions, TheTableIsTheParsersAndTheHelps) {
  const std::string usage = UsageText();
  std::set<std::string> names;
  for (const OptionSpec& entry : OptionTable()) {
    const std::string option = "--" + entry.name;
    // insert returns false for a name already in the set, which catches a table entry listed
    // twice.
    EXPECT_TRUE(names.insert(option).second) << option << " listed twice";
    // Each option must start a usage line: two spaces, the option, then its value name when it has
    // one.
    EXPECT_NE(usage.find("\n  " + option + (entry.value_name.empty() ? "" : " " + entry.value_name)), std::string::npos)
        << option << " is not described by --help";
    // Any refusal except "unknown option" is fine here, such as --out being required or "1" being
    // a bad value; only an option the parser does not know fails.
    try {
      ParseOptions({option, "1"});
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()).find("unknown option"), std::string::npos) << option << ": " << e.what();
    }
  }
  // Reverse check: every usage line starting with "  --" must name a table option. Adding 3 skips
  // the newline and the two spaces, and the name ends at a space, '=' or newline. A bare "--" is
  // the end-of-options marker.
  for (size_t pos = 0; (pos = usage.find("\n  --", pos)) != std::string::npos;) {
    pos += 3;
    const size_t end = usage.find_first_of(" =\n", pos);
    const std::string option = usage.substr(pos, end - pos);
    EXPECT_TRUE(option == "--" || names.count(option)) << option << " is not in the table";
  }
  // No line of --help is wider than a terminal.
  for (size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    // 79 characters at most; only lines ending in a newline are measured, so a final line without
    // one is not checked.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
}

struct UsageCase {
  Args args;
  const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  // An empty argument is printed as '' so it stays visible in the case name.
  for (const std::string& a : c.args) *os << (a.empty() ? "''" : a) << ' ';
}

class RenderUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(RenderUsageError, IsRefusedWithItsReason) {
  const UsageCase& c = GetParam();
  try {
    // Reaching FAIL means the arguments were accepted; an exception other than UsageError escapes
    // and fails the test too.
    ParseOptions(c.args);
    FAIL() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

// Edge cases in this table: after "--" even option-like words are stray arguments; "-p" counts as
// an argument, not an option. An unknown last option is reported as unknown, not as missing its
// value. --pixels-per-degree 0 is refused even where a degree length needs it. Stimulus names are
// case-sensitive, a trailing comma names the empty string, and repeats are refused. A seed with a
// leading space is refused, unlike field texts.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderUsageError,
    ::testing::Values(
        UsageCase{{}, "--out is required"}, UsageCase{{"--phi", "10"}, "--out is required"},
        UsageCase{{"--out", "x.bmp", "--colour", "red"}, "unknown option '--colour'"},
        UsageCase{{"--out", "x.bmp", "extra"}, "unexpected argument 'extra'"},
        UsageCase{{"--out", "x.bmp", "-p"}, "unexpected argument '-p'"},
        UsageCase{{"--out", "x.bmp", "--", "--phi"}, "unexpected argument '--phi'"},
        UsageCase{{"--", "--out", "x.bmp"}, "unexpected argument '--out'"},
        UsageCase{{"--out", "x.bmp", "--colour"}, "unknown option '--colour'"},
        UsageCase{{"--out", "x.bmp", "--out", "y.bmp"}, "--out is given more than once"},
        UsageCase{
            {"--out", "x.bmp", "--aperture-inner", "-3"},
            "--aperture-inner: '-3' is not a whole number of pixels from 0 to 2147483647 (or degrees, such as 0.5deg)"},
        UsageCase{{"--out", "x.bmp", "--pixels-per-degree", "0", "--fixation", "1deg"},
                  "--pixels-per-degree: '0' is not a number of pixels above 0 and at most 1000000000"},
        UsageCase{{"--out", "x.bmp", "--pixels-per-degree", "40", "--shift-distance", "0.2.5deg"},
                  "--shift-distance: '0.2.5deg' is not a number of degrees (such as 0.25deg)"},
        UsageCase{{"--out", "x.bmp", "--dot-shape", "circle"}, "--dot-shape: 'circle' is not square, disc or gaussian"},
        UsageCase{{"--out", "x.bmp", "--coherence-rule", "nested"},
                  "--coherence-rule: 'nested' is not per-pair or exact"},
        UsageCase{{"--out", "x.bmp", "--orientation-jitter", "-1"},
                  "--orientation-jitter: '-1' is not a number of degrees from 0 to 1000000"},
        UsageCase{{"--out", "x.bmp", "--phi"}, "--phi needs a value"}, UsageCase{{"--out"}, "--out needs a value"},
        UsageCase{{"--out", "x", "--stimulus", "circle"}, "--stimulus: 'circle' is not spiral, parallel or hyperbolic"},
        UsageCase{{"--out", "x", "--stimulus", "Spiral"}, "--stimulus: 'Spiral' is not spiral, parallel or hyperbolic"},
        UsageCase{{"--out", "x", "--stimulus", "spiral,"}, "--stimulus: '' is not spiral, parallel or hyperbolic"},
        UsageCase{{"--out", "x", "--stimulus", "spiral,parallel,spiral"}, "--stimulus: 'spiral' is named twice"},
        UsageCase{{"--out", "x", "--style", "dot"}, "--style: 'dot' is not dots or lines"},
        UsageCase{{"--out", "x", "--field", "round"}, "--field: 'round' is not square or circular"},
        UsageCase{{"--out", "x", "--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 4294967295"},
        UsageCase{{"--out", "x", "--seed", "4294967296"},
                  "--seed: '4294967296' is not a whole number from 0 to 4294967295"},
        UsageCase{{"--out", "x", "--seed", " 5"}, "--seed: ' 5' is not a whole number from 0 to 4294967295"},
        UsageCase{{"--out", "x", "--seed", ""}, "--seed: '' is not a whole number from 0 to 4294967295"},
        UsageCase{{"--out", "x", "--repeat", "0"}, "--repeat: '0' is not a whole number from 1 to 1000000"},
        UsageCase{{"--out", "x", "--repeat", "1000001"}, "--repeat: '1000001' is not a whole number from 1 to 1000000"},
        UsageCase{{"--out", "x", "--repeat", "2x"}, "--repeat: '2x' is not a whole number from 1 to 1000000"}));

}  // namespace
}  // namespace vorlane::render
