// vorlane-render as a program: exit status, messages, and nothing written
// when a run is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "failure.h"
#include "seeds.h"
#include "test_support.h"
#include "version.h"

namespace vorlane::render {
namespace {

using testing::ReadAll;
using testing::RunInProcess;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteAll;

struct RefusalCase {
  std::vector<std::string> args;  // "@" stands for the temporary folder
  std::string message;            // likewise; standard error's first line, after "vorlane-render: "
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << (a.empty() ? "''" : a) << ' ';
}

std::string At(std::string s, const TempDir& dir) {
  for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir.path().string());
  return s;
}

class RenderBadValue : public ::testing::TestWithParam<RefusalCase> {};

// The option, the window's message and an English explanation in
// parentheses, status 1, and no file touched: an existing picture of the set
// keeps its content.
TEST_P(RenderBadValue, PrintsTheWindowsMessageAndWritesNothing) {
  TempDir dir;
  testing::fs::create_directory(dir / "0");
  testing::fs::create_directory(dir / "1");
  WriteAll(dir / "0/x0.bmp", "old picture");
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(At(a, dir));
  const auto run = RunProgram(args, dir);
  EXPECT_EQ(run.status, 1);
  const std::string prefix = "vorlane-render: " + At(GetParam().message, dir) + " (";
  EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - 2), ")\n") << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"0", "1", "0/x0.bmp"}));
  EXPECT_EQ(ReadAll(dir / "0/x0.bmp"), "old picture");
}

const std::vector<std::string> kSet = {"--sn-ratio", "0:100:50", "--repeat", "2",
                                       "--seed",     "5",        "--out",    "@/{n}/x{sn}.bmp"};

std::vector<std::string> SetWith(std::vector<std::string> more) {
  more.insert(more.end(), kSet.begin(), kSet.end());
  return more;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderBadValue,
    ::testing::Values(
        RefusalCase{SetWith({"--dot-size", "abc"}), "--dot-size: " + msg::NotANumber("abc")},
        RefusalCase{SetWith({"--canvas-width", "600 "}), "--canvas-width: " + msg::NotANumber("600 ")},
        RefusalCase{SetWith({"--block-size-y", "-$10"}), "--block-size-y: " + msg::NotANumber("-$10")},
        RefusalCase{SetWith({"--phi", "2147483648"}), "--phi: " + msg::NotANumber("2147483648")},
        RefusalCase{SetWith({"--shift-distance", ""}), "--shift-distance: " + msg::NotANumber("")},
        RefusalCase{{"--sn-ratio", "0:1OO:5", "--out", "@/0/x.bmp"}, "--sn-ratio: " + msg::NotANumber("1OO")},
        RefusalCase{{"--sn-ratio", "fifty", "--out", "@/0/x.bmp"}, "--sn-ratio: " + msg::NotANumber("fifty")},
        // Failures of the draw itself come before the first file is written.
        RefusalCase{SetWith({"--block-size-x", "0"}), std::string("--block-size-x: ") + msg::kDivisionByZero},
        RefusalCase{SetWith({"--canvas-height", "-2147483648", "--block-size-y", "-1"}),
                    std::string("--canvas-height: ") + msg::kIntOverflow},
        // A folder that does not exist, for any picture of the set, or a folder as the name.
        RefusalCase{{"--out", "@/none/x.bmp"}, "--out: " + msg::CannotCreate("@/none/x.bmp")},
        RefusalCase{{"--sn-ratio", "0:100:50", "--repeat", "3", "--out", "@/{n}/x{sn}.bmp"},
                    "--out: " + msg::CannotCreate("@/2/x0.bmp")},
        RefusalCase{{"--out", "@/0"}, "--out: " + msg::CannotCreate("@/0")},
        RefusalCase{{"--out", ""}, "--out: " + msg::CannotCreate("")},
        RefusalCase{{"--out", "@/0/x.bmp", "--manifest", "@/none/m.csv"},
                    "--manifest: " + msg::CannotCreate("@/none/m.csv")}));

class RenderUsage : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RenderUsage, PrintsTheReasonAndWhereToLookAndWritesNothing) {
  TempDir dir;
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(At(a, dir));
  const auto run = RunProgram(args, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "vorlane-render: " + At(GetParam().message, dir) + "\nTry 'vorlane-render --help'\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(dir.Listing().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderUsage,
    ::testing::Values(
        RefusalCase{{}, "--out is required"},
        RefusalCase{{"--out", "@/x.bmp", "--size", "3"}, "unknown option '--size'"},
        RefusalCase{{"--out", "@/x.bmp", "--size"}, "unknown option '--size'"},
        RefusalCase{{"--out", "@/x.bmp", "--phi", "3", "--phi=4"}, "--phi is given more than once"},
        RefusalCase{{"--out", "@/x.bmp", "--", "@/y.bmp"}, "unexpected argument '@/y.bmp'"},
        RefusalCase{{"--out", "@/x.jpg"},
                    "--out: '@/x.jpg' is not a format vorlane-render writes; end the name in .bmp, .png, .tif, .tiff, "
                    ".npy, .mkv or .webm"},
        RefusalCase{{"--out", "@/x{sn}.gif", "--sn-ratio", "0:10:10"},
                    "--out: '@/x0.gif' is not a format vorlane-render writes; end the name in .bmp, .png, .tif, .tiff, "
                    ".npy, .mkv or .webm"},
        RefusalCase{{"--out", "@/x.bmp", "--dot-size", "0.1deg"}, "--dot-size: '0.1deg' needs --pixels-per-degree"},
        RefusalCase{{"--out", "@/x.bmp", "--background", "256"},
                    "--background: '256' is not a whole number from 0 to 255"},
        RefusalCase{{"--out", "@/x.bmp", "--contrast", "1.5"}, "--contrast: '1.5' is not a number from 0 to 1"},
        RefusalCase{{"--out", "@/x.bmp", "--polarity", "grey"},
                    "--polarity: 'grey' is not black, white, mixed or opposite"},
        RefusalCase{{"--out", "@/x{sn}.bmp", "--sn-ratio", "0:1:1", "--pairs", "@/p.csv"},
                    "--pairs: '@/p.csv' would overwrite the pairs file '@/p.csv'; name each pairs file apart with "
                    "the placeholders of --out"},
        RefusalCase{{"--out", "@/x.bmp", "--manifest", "@/m.csv", "--pairs", "@/m.csv"},
                    "--pairs: '@/m.csv' would overwrite the manifest '@/m.csv'; name each pairs file apart with "
                    "the placeholders of --out"},
        RefusalCase{
            {"--out", "@/x.bmp", "--pairs", "@/p{level}.csv"},
            "--pairs: unknown placeholder '{level}'; the placeholders are {sn}, {seed}, {stimulus}, {n} and {frame}"},
        RefusalCase{{"--out", "@/x.bmp", "--pairs", "@/x.bmp"},
                    "--pairs: '@/x.bmp' would overwrite picture '@/x.bmp'; name each pairs file apart with the "
                    "placeholders of --out"},
        RefusalCase{{"--out", "@/x.bmp", "--stimulus", "radial"},
                    "--stimulus: 'radial' is not spiral, parallel or hyperbolic"},
        RefusalCase{{"--out", "@/x.bmp", "--seed", "now"}, "--seed: 'now' is not a whole number from 0 to 4294967295"},
        RefusalCase{{"--out", "@/x.bmp", "--jobs", "0"}, "--jobs: '0' is not a whole number from 1 to 256"},
        RefusalCase{{"--out", "@/x{n}.bmp", "--sn-ratio", "0:100:0"}, "--sn-ratio: STEP must be above 0 in '0:100:0'"},
        RefusalCase{{"--out", "@/x{sn}.bmp", "--sn-ratio", "0:100:5", "--repeat", "3"},
                    "--out: pictures 1 and 2 would both be written to '@/x0.bmp' (first '@/x0.bmp'); name each "
                    "picture apart with {sn} {n} or {seed}"},
        RefusalCase{{"--out", "@/x{n}.bmp", "--repeat", "2", "--manifest", ""}, "--manifest: the file name is empty"},
        RefusalCase{
            {"--out", "@/x{level}.bmp"},
            "--out: unknown placeholder '{level}'; the placeholders are {sn}, {seed}, {stimulus}, {n} and {frame}"}));

TEST(RenderProgram, VersionGoesToStandardOutput) {
  TempDir dir;
  const auto run = RunProgram({"--phi", "3", "--version", "--bogus"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "vorlane-render " + std::string(kVersion) + "\n");
}

// Settings that give no pixels are refused in every format; values the
// window takes but that make no stimulus draw with one warning each.
TEST(RenderProgram, EmptyCanvasRefusedNonsenseWarned) {
  TempDir dir;
  for (const char* name : {"x.bmp", "x.png", "x.tif"}) {
    for (const char* size : {"--canvas-width", "--canvas-height"}) {
      const auto run = RunInProcess({size, "0", "--out", dir / name});
      EXPECT_EQ(run.status, 1) << name;
      EXPECT_EQ(run.err.rfind(std::string("vorlane-render: ") + size + ": 0 (a picture needs a canvas", 0), 0u)
          << run.err;
    }
  }
  const auto huge = RunInProcess({"--dot-shape", "gaussian", "--dot-size", "-1025", "--out", dir / "x.png"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.err, "vorlane-render: --dot-size: -1025 (gaussian dots are drawn up to 1024 pixels)\n");
  EXPECT_TRUE(dir.Listing().empty());

  const auto warned = RunInProcess({"--canvas-width", "40", "--canvas-height", "40", "--sn-ratio", "-10:110:120",
                                    "--dot-size", "0", "--seed", "1", "--out", dir / "w{sn}.bmp"});
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err,
            "vorlane-render: warning: --sn-ratio: -10 is below 0; it draws as 0, all pairs noise\n"
            "vorlane-render: warning: --sn-ratio: 110 is above 100; it draws as 100, all pairs signal\n"
            "vorlane-render: warning: --dot-size: 0 draws no dots at all\n"
            "vorlane-render: warning: --positions: pixels: the mean luminance of pictures on whole pixels varies "
            "with the signal level (the rounded pairs' ink and overlap follow their orientation), a cue besides "
            "orientation; --positions exact draws every style without it\n");
  const auto far = RunInProcess({"--stimulus", "parallel", "--canvas-width", "40", "--canvas-height", "40",
                                 "--shift-distance", "50", "--seed", "1", "--out", dir / "far.bmp"});
  EXPECT_EQ(far.status, 0);
  EXPECT_EQ(far.err, "vorlane-render: warning: --shift-distance: 50 puts every partner point outside the canvas\n");
  const auto invisible = RunInProcess({"--canvas-width", "40", "--canvas-height", "40", "--polarity", "white", "--seed",
                                       "1", "--out", dir / "white.png"});
  EXPECT_EQ(invisible.status, 0);
  EXPECT_EQ(invisible.err, "vorlane-render: warning: --polarity: white dots on a background of 255 do not show\n");
  const auto blank = RunInProcess({"--canvas-width", "40", "--canvas-height", "40", "--aperture-inner", "30",
                                   "--background", "128", "--seed", "1", "--out", dir / "blank.png"});
  EXPECT_EQ(blank.status, 0);
  EXPECT_EQ(blank.err,
            "vorlane-render: warning: --aperture-inner: 30 leaves no room for a pair: the picture shows no dot\n");
}

TEST(RenderProgram, HelpGoesToStandardOutput) {
  TempDir dir;
  const auto run = RunProgram({"--help"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("Usage: vorlane-render [OPTION]... --out FILE\n", 0), 0u);
}

// Without --seed the seed comes from the system's entropy source; the
// printed seed makes the same picture again, and two runs draw apart.
TEST(RenderProgram, PrintsTheDrawnSeedWhichRemakesThePicture) {
  TempDir dir;
  const auto first = RunProgram({"--stimulus", "hyperbolic", "--out", dir / "clock.bmp"}, dir);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(first.out.size() > 7 && first.out.rfind("seed: ", 0) == 0 && first.out.back() == '\n') << first.out;
  const std::string seed = first.out.substr(6, first.out.size() - 7);
  ASSERT_TRUE(std::all_of(seed.begin(), seed.end(), [](char c) { return c >= '0' && c <= '9'; })) << first.out;
  const auto other = RunProgram({"--stimulus", "hyperbolic", "--out", dir / "other.bmp"}, dir);
  EXPECT_NE(other.out, first.out);  // a chance of 1 in 2^32

  const auto again = RunProgram({"--stimulus", "hyperbolic", "--seed", seed, "--out", dir / "again.bmp"}, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_TRUE(ReadAll(dir / "clock.bmp") == ReadAll(dir / "again.bmp"));
}

TEST(RenderProgram, ASetWithoutSeedDrawsOneSeedForAll) {
  TempDir dir;
  const auto run =
      RunInProcess({"--canvas-width", "30", "--repeat", "3", "--out", dir / "{seed}.bmp"}, false, 86399999);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "seed: 86399999\n");
  // The repeats' seeds are derived from the one drawn.
  std::set<std::string> names{"manifest.csv"};
  for (uint32_t n = 0; n < 3; ++n) names.insert(std::to_string(DerivedSeed(86399999, n, SeedUse::Repeat)) + ".bmp");
  EXPECT_EQ(dir.Listing(), names);
}

// Progress only for a set, only on a terminal; the program's standard error
// here is a file, so it stays quiet.
TEST(RenderProgram, ProgressOnlyForASetOnATerminal) {
  TempDir dir;
  const std::vector<std::string> set = {"--canvas-width", "30", "--repeat", "3",
                                        "--seed",         "1",  "--out",    dir / "{n}.bmp"};
  EXPECT_EQ(RunInProcess(set, true).err,
            "\rvorlane-render: picture 1 of 3\rvorlane-render: picture 2 of 3\rvorlane-render: picture 3 of 3\n");
  EXPECT_EQ(RunInProcess({"--canvas-width", "30", "--seed", "1", "--out", dir / "one.bmp"}, true).err, "");
  const auto quiet = RunProgram(set, dir);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
}

}  // namespace
}  // namespace vorlane::render
