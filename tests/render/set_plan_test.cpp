/*
 * Tests how a set of pictures is planned from command-line options. SnLevels turns an SN-ratio
 * text into levels. PlanSet lays out each picture's file, stimulus, level, seed and repeat index,
 * and names the manifest. Planning refusals are checked two ways: against exact command-line
 * messages, and against the message a window's PatternEngine gives for the same field texts.
 * Spelled turns either kind of exception into the text the command line prints. TempDir supplies
 * real folders, so name collisions through links and ".." can be checked.
 */
#include "set_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "messages.h"
#include "option_parsing.h"
#include "seeds.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

// A refusal as the command line prints it.
std::string Spelled(const std::runtime_error& e) {
  // An OptionError is spelled as the command line spells options; any other runtime_error is
  // compared by its what() text alone.
  if (const auto* option = dynamic_cast<const OptionError*>(&e)) {
    return DescribeOptionError(*option, Spelling::CommandLine);
  }
  return e.what();
}

using testing::TempDir;

// A SN-ratio text and the exact levels SnLevels must return, each level being the text shown and
// its integer value.
struct LevelCase {
  const char* text;
  std::vector<SnLevel> levels;
};

// Quotes the text so leading spaces, as in " 50", stay visible when gtest prints the parameter.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class RenderSnLevels : public ::testing::TestWithParam<LevelCase> {};

// The whole vector is compared, so order and count matter. For example, "0:10:3" gives 0, 3, 6, 9
// and stops before passing 10. "10:0:3" counts down 10, 7, 4, 1. "0:3:10" keeps only FROM.
// "2147483600:2147483647:20" stops at 2147483640 without overflowing.
TEST_P(RenderSnLevels, StepTowardToInclusive) { EXPECT_EQ(SnLevels(GetParam().text), GetParam().levels); }

// A single text stays as typed (the window's field shows it so); the values of
// a range are shown as decimal text.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderSnLevels,
    ::testing::Values(LevelCase{"100", {{"100", 100}}}, LevelCase{" 50", {{" 50", 50}}},
                      LevelCase{"$32", {{"$32", 50}}}, LevelCase{"-5", {{"-5", -5}}},
                      LevelCase{"0:100:25", {{"0", 0}, {"25", 25}, {"50", 50}, {"75", 75}, {"100", 100}}},
                      LevelCase{"100:0:25", {{"100", 100}, {"75", 75}, {"50", 50}, {"25", 25}, {"0", 0}}},
                      LevelCase{"0:10:3", {{"0", 0}, {"3", 3}, {"6", 6}, {"9", 9}}},
                      LevelCase{"10:0:3", {{"10", 10}, {"7", 7}, {"4", 4}, {"1", 1}}}, LevelCase{"5:5:1", {{"5", 5}}},
                      LevelCase{"0:3:10", {{"0", 0}}}, LevelCase{"-10:10:10", {{"-10", -10}, {"0", 0}, {"10", 10}}},
                      LevelCase{"$0: 100:x32", {{"0", 0}, {"50", 50}, {"100", 100}}},
                      LevelCase{"2147483600:2147483647:20",
                                {{"2147483600", 2147483600}, {"2147483620", 2147483620}, {"2147483640", 2147483640}}},
                      LevelCase{"-2147483647:-2147483648:5", {{"-2147483647", -2147483647}}},
                      LevelCase{"0:2147483647:2147483647", {{"0", 0}, {"2147483647", 2147483647}}}));

// Part faults give msg::NotANumber with the offending part exactly as typed, spaces included ("0
// :10:5" reports "0 ") and an empty part as empty. Shape, step and size faults give option-style
// messages. The last case spans the whole int32 range in steps of 1, giving 4294967296 levels
// against the 1000000 limit.
TEST(RenderSnLevelsRefused, BadPartsAndSteps) {
  // A part the window would refuse: its message, as the field would give it.
  for (const auto& [text, bad_part] : std::vector<std::pair<std::string, std::string>>{
           {"abc", "abc"}, {"0:abc:5", "abc"}, {"0 :10:5", "0 "}, {"0::5", ""}, {"0:10:5.0", "5.0"}, {"12 ", "12 "}}) {
    try {
      SnLevels(text);
      // ADD_FAILURE rather than FAIL, so one accepted text does not hide the results for the rest
      // of the table.
      ADD_FAILURE() << text << " accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.what(), msg::NotANumber(bad_part)) << text;
    }
  }
  // Catches std::runtime_error, the wider base, and compares through Spelled, so a refusal raised
  // as an OptionError is checked by its printed form.
  for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
           {"0:10:0", "--sn-ratio: STEP must be above 0 in '0:10:0'"},
           {"10:0:-5", "--sn-ratio: STEP must be above 0 in '10:0:-5'"},
           {"0:10", "--sn-ratio: '0:10' is not FROM:TO:STEP"},
           {"0:10:5:1", "--sn-ratio: '0:10:5:1' is not FROM:TO:STEP"},
           {"-2147483648:2147483647:1",
            "--sn-ratio: '-2147483648:2147483647:1' gives 4294967296 levels; a set has at most 1000000 pictures"}}) {
    try {
      SnLevels(text);
      ADD_FAILURE() << text << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(Spelled(e), message);
    }
  }
}

Options SetOptions(const std::vector<std::string>& args) { return ParseOptions(args); }

// One picture's expected file name, stimulus, SN value, seed and repeat index.
struct Expected {
  std::string file;
  StimulusType stimulus;
  int32_t sn;
  uint32_t seed;
  uint32_t n;
};

void ExpectPictures(const SetPlan& plan, const std::vector<Expected>& expected) {
  // ASSERT stops the helper on a size mismatch, so the loop never indexes past the shorter vector;
  // each later mismatch is tagged with its index.
  ASSERT_EQ(plan.pictures.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Picture& p = plan.pictures[i];
    const Expected& e = expected[i];
    EXPECT_EQ(p.file, e.file) << i;
    EXPECT_EQ(p.stimulus, e.stimulus) << i;
    EXPECT_EQ(p.sn.value, e.sn) << i;
    EXPECT_EQ(p.seed, e.seed) << i;
    EXPECT_EQ(p.n, e.n) << i;
  }
}

// Types in the order given, then levels, then repeats; every level and type
// reuses the repeats' seeds, derived from S (a single picture's seed is S).
TEST(RenderSetPlan, LaysOutTypesLevelsAndRepeatsWithDerivedSeeds) {
  TempDir dir;
  const std::string d = dir.path().string() + "/";
  // "10:0:10" gives the levels 10 and 0, so 2 types × 2 levels × 3 repeats make 12 pictures. The
  // seed 4294967294 sits just under the uint32 maximum.
  const SetPlan plan = PlanSet(SetOptions({"--stimulus", "hyperbolic,parallel", "--sn-ratio", "10:0:10", "--repeat",
                                           "3", "--out", d + "{stimulus}-{sn}-{n}-{seed}.bmp"}),
                               4294967294u);
  std::vector<Expected> expected;
  // Loops nest as the plan must order pictures: type outermost, then level, then repeat. The seeds
  // depend only on the repeat index, so the same three recur in each of the four type and level
  // groups.
  for (StimulusType t : {kHyperbolic, kParallel}) {
    for (int32_t sn : {10, 0}) {
      const uint32_t seeds[] = {DerivedSeed(4294967294u, 0, SeedUse::Repeat),
                                DerivedSeed(4294967294u, 1, SeedUse::Repeat),
                                DerivedSeed(4294967294u, 2, SeedUse::Repeat)};
      for (uint32_t n = 0; n < 3; ++n) {
        expected.push_back({d + std::string(StimulusName(t)) + "-" + std::to_string(sn) + "-" + std::to_string(n) +
                                "-" + std::to_string(seeds[n]) + ".bmp",
                            t, sn, seeds[n], n});
      }
    }
  }
  ExpectPictures(plan, expected);
  // For range levels the shown text is the decimal value; only a single typed text keeps its own
  // spelling.
  for (const Picture& p : plan.pictures) EXPECT_EQ(p.sn.text, std::to_string(p.sn.value));
  // With several pictures and no --manifest, the manifest is manifest.csv in the pictures' folder.
  EXPECT_EQ(plan.manifest, d + "manifest.csv");
}

TEST(RenderSetPlan, OnePictureGetsNoManifestUnlessAskedFor) {
  TempDir dir;
  // One picture: its seed is S itself (12345), n is 0 and the stimulus is kSpiral. {sn} in the
  // name takes the value 7, not the typed " 7".
  const SetPlan one = PlanSet(SetOptions({"--sn-ratio", " 7", "--out", dir / "p{sn}_{seed}.bmp"}), 12345);
  ExpectPictures(one, {{dir / "p7_12345.bmp", kSpiral, 7, 12345, 0}});
  EXPECT_EQ(one.pictures[0].sn.text, " 7");  // the field shows the text as given
  // An empty manifest name means no manifest is written for a lone picture unless --manifest is
  // given.
  EXPECT_EQ(one.manifest, "");
  const SetPlan asked = PlanSet(SetOptions({"--out", dir / "p.bmp", "--manifest", dir / "m.csv"}), 1);
  EXPECT_EQ(asked.manifest, dir / "m.csv");
}

TEST(RenderSetPlan, ConvertsEveryTextAsTheWindowWould) {
  TempDir dir;
  // Each text uses a form the window accepts: a leading space, a plus sign, hex written with "$",
  // "0x", "X" or "x", a minus sign and leading zeros. For example, "$1E0" must give 480 and "X5A"
  // 90.
  const SetPlan plan = PlanSet(SetOptions({"--canvas-width", " 640", "--canvas-height", "$1E0", "--block-size-x", "+8",
                                           "--block-size-y", "0x0C", "--dot-size", "-3", "--shift-distance", "007",
                                           "--phi", "X5A", "--sn-ratio", "x28", "--out", dir / "p.bmp"}),
                               0);
  const StimulusSettings& v = plan.values;
  EXPECT_EQ(v.CanvasWidth, 640);
  EXPECT_EQ(v.CanvasHeight, 480);
  EXPECT_EQ(v.BlockSizeX, 8);
  EXPECT_EQ(v.BlockSizeY, 12);
  EXPECT_EQ(v.DotSize, -3);
  EXPECT_EQ(v.ShiftDistance, 7);
  EXPECT_EQ(v.Phi, 90);
  EXPECT_EQ(v.SNRatio, 40);
}

// Of several texts the window would refuse, the one its draw reads first is
// reported: block sizes, dot size, canvas, SN ratio, shift distance, phi.
TEST(RenderSetPlan, ReportsTheFirstBadTextInTheWindowsReadOrder) {
  // Listed in the order the window's draw reads its fields, which is the order the planner must
  // report in.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"--block-size-x", "bx"},  {"--block-size-y", "by"}, {"--dot-size", "ds"},       {"--canvas-width", "cw"},
      {"--canvas-height", "ch"}, {"--sn-ratio", "sn"},     {"--shift-distance", "sd"}, {"--phi", "ph"}};
  // For each starting index, only the fields from there to the end are made bad, and they are
  // given in reverse. With first at 2, for example, the arguments run from phi down to dot size,
  // yet "ds" must be reported: read order, not argument order, decides.
  for (size_t first = 0; first < bad.size(); ++first) {
    // Options given in reverse order, from the last field read down to `first`.
    std::vector<std::string> args{"--out", "x.bmp"};
    // "k-- > first" counts down from the last index to first inclusive without the unsigned index
    // wrapping below zero.
    for (size_t k = bad.size(); k-- > first;) {
      args.push_back(bad[k].first);
      args.push_back(bad[k].second);
    }
    try {
      PlanSet(SetOptions(args), 0);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.what(), msg::NotANumber(bad[first].second));
    }
  }
}

// The message the window shows for those field texts: a fresh window (its
// start-up picture of 600 x 600), one draw.
std::string WindowMessage(const std::vector<std::pair<Field, std::string>>& texts) {
  // Builds a window-like draw from field texts alone: a memory form, a 600 by 600 surface, and
  // randomness from a fixed clock. It returns the Failure text, or an empty string if the draw
  // succeeds.
  vorlane::MemoryForm form;
  for (const auto& [field, text] : texts) form.Set(field, text);
  DrawingSurface surface(600, 600);
  FixedClock clock(1);
  RandomSource random(clock);
  PatternEngine engine(form, surface, random);
  try {
    engine.DrawSpiral();
  } catch (const Failure& f) {
    return f.what();
  }
  return "";
}

// A division that fails, or a grid or picture too large, stops the window's
// draw before it reads the SN ratio, the shift distance and phi; a bad text
// among the first five stops it before the divisions. Every combination gives
// the window's own message.
TEST(RenderSetPlan, ReportsWhatTheWindowReportsForEveryCombinationOfFaults) {
  using Texts = std::vector<std::pair<Field, std::string>>;
  // Texts that stop the draw before the later fields are read, with the message that stop gives.
  struct Early {
    Texts texts;
    std::string message;
  };
  // Dividing -2147483648 by -1 overflows int32, hence kIntOverflow. Adding BlockSizeX "0" to the
  // height case changes the expected message to division by zero.
  const std::vector<Early> early = {
      {{{Field::BlockSizeX, "0"}}, msg::kDivisionByZero},
      {{{Field::BlockSizeY, "0"}}, msg::kDivisionByZero},
      {{{Field::BlockSizeX, "0"}, {Field::BlockSizeY, "0"}}, msg::kDivisionByZero},
      {{{Field::CanvasWidth, "-2147483648"}, {Field::BlockSizeX, "-1"}}, msg::kIntOverflow},
      {{{Field::CanvasHeight, "-2147483648"}, {Field::BlockSizeY, "-1"}}, msg::kIntOverflow},
      {{{Field::CanvasHeight, "-2147483648"}, {Field::BlockSizeY, "-1"}, {Field::BlockSizeX, "0"}},
       msg::kDivisionByZero},
      // Room for the grid (2^25 + 4096 cells) and the picture come before the divisions: the new
      // width is applied at the start-up picture's height first.
      {{{Field::CanvasWidth, "8193"},
        {Field::CanvasHeight, "4096"},
        {Field::BlockSizeX, "1"},
        {Field::BlockSizeY, "1"}},
       msg::kOutOfResources},
      {{{Field::CanvasWidth, "500000"}, {Field::CanvasHeight, "1"}, {Field::BlockSizeX, "0"}}, msg::kOutOfResources},
      {{{Field::CanvasWidth, "20000"}, {Field::CanvasHeight, "20000"}, {Field::BlockSizeY, "0"}}, msg::kOutOfResources},
      // A bad text among the five the dot field reads comes before everything else.
      {{{Field::DotSize, "ds"}, {Field::BlockSizeX, "0"}}, msg::NotANumber("ds")},
      {{{Field::CanvasHeight, "ch"}, {Field::BlockSizeY, "0"}}, msg::NotANumber("ch")},
      {{{Field::CanvasWidth, "cw"}, {Field::CanvasHeight, "100000"}}, msg::NotANumber("cw")},
  };
  // Faults in the fields read after the early stop. The empty first entry checks each early case
  // alone; the rest must not change its message.
  const std::vector<Texts> later = {{},
                                    {{Field::SNRatio, "sn"}},
                                    {{Field::SNRatio, "0:abc:5"}},
                                    {{Field::ShiftDistance, "sd"}},
                                    {{Field::Phi, "abc"}},
                                    {{Field::SNRatio, "sn"}, {Field::ShiftDistance, "sd"}, {Field::Phi, "abc"}}};
  // Maps each field to its command-line option so the same texts can be fed to PlanSet; the
  // trailing return is reached only for a value outside the listed cases.
  const auto option = [](Field f) -> std::string {
    switch (f) {
      case Field::CanvasWidth: return "--canvas-width";
      case Field::CanvasHeight: return "--canvas-height";
      case Field::BlockSizeX: return "--block-size-x";
      case Field::BlockSizeY: return "--block-size-y";
      case Field::DotSize: return "--dot-size";
      case Field::ShiftDistance: return "--shift-distance";
      case Field::Phi: return "--phi";
      case Field::SNRatio: return "--sn-ratio";
    }
    return "";
  };
  // 12 early cases × 6 later sets make 72 combinations. Each one is checked against both the
  // window's draw and PlanSet, so the expected message is pinned to real window behaviour.
  for (const Early& e : early) {
    for (const Texts& l : later) {
      Texts texts = e.texts;
      texts.insert(texts.end(), l.begin(), l.end());
      std::vector<std::string> args{"--out", "x.bmp"};
      std::string shown;
      for (const auto& [field, text] : texts) {
        args.push_back(option(field));
        args.push_back(text);
        // Builds a trace such as "--phi 'abc' " so a failing combination names its inputs.
        shown += args[args.size() - 2] + " '" + text + "' ";
      }
      SCOPED_TRACE(shown);
      EXPECT_EQ(WindowMessage(texts), e.message);
      try {
        PlanSet(SetOptions(args), 0);
        ADD_FAILURE() << "accepted";
      } catch (const Failure& f) {
        EXPECT_EQ(f.what(), e.message);
      }
    }
  }
}

struct CollisionCase {
  // "@" may appear several times in an argument; every occurrence is replaced.
  std::vector<std::string> args;  // "@" stands for the temporary folder
  std::string message;            // likewise
};

void PrintTo(const CollisionCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

class RenderNameCollision : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(RenderNameCollision, IsRefusedWhilePlanning) {
  TempDir dir;
  const auto at = [&](std::string s) {
    for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir.path().string());
    return s;
  };
  testing::fs::create_directory(dir / "real");
  // Two links to one folder, so "{stimulus}/x.bmp" names one file under two spellings.
  testing::fs::create_directory_symlink(dir / "real", dir / "spiral");
  testing::fs::create_directory_symlink(dir / "real", dir / "parallel");
  // Folders that ".." leaves again: each name must reach its file.
  testing::fs::create_directory(dir / "d0");
  testing::fs::create_directory(dir / "d1");
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(at(a));
  try {
    // Planned with the largest uint32 seed.
    PlanSet(SetOptions(args), 4294967295u);
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(Spelled(e), at(GetParam().message));
  }
  // After the refusal only the folders made here remain, so planning wrote no picture or manifest.
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"real", "spiral", "parallel", "d0", "d1"}));
}

// Pictures are numbered from 1 in plan order. With levels 0, 5 and 10 and two repeats, pictures 1
// and 3 both have n 0 and meet at x0.bmp. With two types and three levels, picture 4 is the second
// type at level 0 and meets picture 1. Each message lists only the placeholders that would tell
// the colliding pictures apart.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderNameCollision,
    ::testing::Values(
        CollisionCase{{"--repeat", "2", "--out", "@/x.bmp"},
                      "--out: pictures 1 and 2 would both be written to '@/x.bmp' (first '@/x.bmp'); name each "
                      "picture apart with {n} or {seed}"},
        CollisionCase{{"--sn-ratio", "0:10:5", "--repeat", "2", "--out", "@/x{n}.bmp"},
                      "--out: pictures 1 and 3 would both be written to '@/x0.bmp' (first '@/x0.bmp'); name each "
                      "picture apart with {sn} {n} or {seed}"},
        CollisionCase{{"--stimulus", "spiral,hyperbolic", "--sn-ratio", "0:10:5", "--out", "@/{sn}.bmp"},
                      "--out: pictures 1 and 4 would both be written to '@/0.bmp' (first '@/0.bmp'); name each "
                      "picture apart with {sn} {stimulus}"},
        // Different names for one file: a folder and back, links to one folder.
        CollisionCase{{"--repeat", "2", "--out", "@/d{n}/../x.bmp"},
                      "--out: pictures 1 and 2 would both be written to '@/d1/../x.bmp' (first '@/d0/../x.bmp'); "
                      "name each picture apart with {n} or {seed}"},
        CollisionCase{{"--stimulus", "spiral,parallel", "--out", "@/{stimulus}/x.bmp"},
                      "--out: pictures 1 and 2 would both be written to '@/parallel/x.bmp' (first '@/spiral/x.bmp'); "
                      "name each picture apart with {stimulus}"},
        // The manifest never takes the place of a picture.
        CollisionCase{{"--repeat", "2", "--out", "@/x{n}.bmp", "--manifest", "@/./x1.bmp"},
                      "the manifest '@/./x1.bmp' would overwrite picture 2 '@/x1.bmp'; choose another name with "
                      "--manifest"}));

TEST(RenderSetPlan, DefaultManifestBesideAPictureNamedLikeItIsRefused) {
  TempDir dir;
  testing::fs::create_directory(dir / "sub0");
  testing::fs::create_directory(dir / "sub1");
  try {
    // Two pictures named sub{n}/manifest.csv; the format check refuses the first name before any
    // clash with the manifest is looked for.
    PlanSet(SetOptions({"--repeat", "2", "--out", dir / "sub{n}/manifest.csv"}), 0);
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    // A picture named as the default manifest is no picture format: it is
    // refused as such, before it could meet the manifest.
    EXPECT_EQ(
        Spelled(e),
        "--out: '" + (dir / "sub0/manifest.csv") +
            "' is not a format vorlane-render writes; end the name in .bmp, .png, .tif, .tiff, .npy, .mkv or .webm");
  }
}

TEST(RenderSetPlan, RefusesBadPatternsAndTooLargeSets) {
  // Only the placeholders named in the message are known; an empty or unclosed brace is refused
  // with its own wording.
  for (const auto& [out, message] : std::vector<std::pair<std::string, std::string>>{
           {"x{N}.bmp",
            "--out: unknown placeholder '{N}'; the placeholders are {sn}, {seed}, {stimulus}, {n} and {frame}"},
           {"x{}.bmp",
            "--out: unknown placeholder '{}'; the placeholders are {sn}, {seed}, {stimulus}, {n} and {frame}"},
           {"x{sn.bmp", "--out: '{' without '}' in 'x{sn.bmp'"}}) {
    try {
      PlanSet(SetOptions({"--out", out}), 0);
      ADD_FAILURE() << out << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(Spelled(e), message);
    }
  }
  try {
    // 2 types × 1001 levels × 500 repeats make 1001000 pictures. The pattern has no picture
    // extension, yet the count is what is reported.
    PlanSet(SetOptions({"--stimulus", "spiral,parallel", "--sn-ratio", "0:1000:1", "--repeat", "500", "--out",
                        "{stimulus}{sn}{n}"}),
            0);
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(Spelled(e), "the set would have 1001000 pictures; a set has at most 1000000");
  }
}

}  // namespace
}  // namespace vorlane::render
