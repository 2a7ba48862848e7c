// vorlane-render as a program: exit status, messages, and nothing written
// when a run is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "failure.h"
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
  std::string message;            // likewise; the whole of standard error
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << (a.empty() ? "''" : a) << ' ';
}

std::string At(std::string s, const TempDir& dir) {
  for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir.path().string());
  return s;
}

class RenderBadValue : public ::testing::TestWithParam<RefusalCase> {};

// The window's message, status 1, and no file touched: an existing picture
// of the set keeps its content.
TEST_P(RenderBadValue, PrintsTheWindowsMessageAndWritesNothing) {
  TempDir dir;
  testing::fs::create_directory(dir / "0");
  testing::fs::create_directory(dir / "1");
  WriteAll(dir / "0/x0.bmp", "old picture");
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(At(a, dir));
  const auto run = RunProgram(args, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, At(GetParam().message, dir) + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"0", "1", "0/x0.bmp"}));
  EXPECT_EQ(ReadAll(dir / "0/x0.bmp"), "old picture");
}

const std::vector<std::string> kSet = {"--sn-ratio", "0:100:50", "--repeat", "2", "--seed", "5", "--out",
                                       "@/{n}/x{sn}.bmp"};

std::vector<std::string> SetWith(std::vector<std::string> more) {
  more.insert(more.end(), kSet.begin(), kSet.end());
  return more;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderBadValue,
    ::testing::Values(
        RefusalCase{SetWith({"--dot-size", "abc"}), msg::NotANumber("abc")},
        RefusalCase{SetWith({"--canvas-width", "600 "}), msg::NotANumber("600 ")},
        RefusalCase{SetWith({"--block-size-y", "-$10"}), msg::NotANumber("-$10")},
        RefusalCase{SetWith({"--phi", "2147483648"}), msg::NotANumber("2147483648")},
        RefusalCase{SetWith({"--shift-distance", ""}), msg::NotANumber("")},
        RefusalCase{{"--sn-ratio", "0:1OO:5", "--out", "@/0/x.bmp"}, msg::NotANumber("1OO")},
        RefusalCase{{"--sn-ratio", "fifty", "--out", "@/0/x.bmp"}, msg::NotANumber("fifty")},
        // Failures of the draw itself come before the first file is written.
        RefusalCase{SetWith({"--block-size-x", "0"}), msg::kDivisionByZero},
        RefusalCase{SetWith({"--canvas-height", "-2147483648", "--block-size-y", "-1"}), msg::kIntOverflow},
        // A folder that does not exist, for any picture of the set, or a folder as the name.
        RefusalCase{{"--out", "@/none/x.bmp"}, msg::CannotCreate("@/none/x.bmp")},
        RefusalCase{{"--sn-ratio", "0:100:50", "--repeat", "3", "--out", "@/{n}/x{sn}.bmp"}, msg::CannotCreate("@/2/x0.bmp")},
        RefusalCase{{"--out", "@/0"}, msg::CannotCreate("@/0")},
        RefusalCase{{"--out", ""}, msg::CannotCreate("")},
        RefusalCase{{"--out", "@/0/x.bmp", "--manifest", "@/none/m.csv"}, msg::CannotCreate("@/none/m.csv")}));

class RenderUsage : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RenderUsage, PrintsTheReasonAndTheUsageAndWritesNothing) {
  TempDir dir;
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(At(a, dir));
  const auto run = RunProgram(args, dir);
  EXPECT_EQ(run.status, 2);
  const std::string first_line = run.err.substr(0, run.err.find('\n'));
  EXPECT_EQ(first_line, "vorlane-render: " + At(GetParam().message, dir));
  EXPECT_NE(run.err.find("\nUsage: vorlane-render [OPTION]... --out FILE\n"), std::string::npos);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(dir.Listing().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderUsage,
    ::testing::Values(
        RefusalCase{{}, "--out is required"}, RefusalCase{{"--out", "@/x.bmp", "--size", "3"}, "unknown option '--size'"},
        RefusalCase{{"--out", "@/x.bmp", "--stimulus", "radial"},
                    "--stimulus: 'radial' is not spiral, parallel or hyperbolic"},
        RefusalCase{{"--out", "@/x.bmp", "--seed", "now"}, "--seed: 'now' is not a whole number from 0 to 4294967295"},
        RefusalCase{{"--out", "@/x{n}.bmp", "--sn-ratio", "0:100:0"}, "--sn-ratio: STEP must be above 0 in '0:100:0'"},
        RefusalCase{{"--out", "@/x{sn}.bmp", "--sn-ratio", "0:100:5", "--repeat", "3"},
                    "--out: pictures 1 and 2 would both be written to '@/x0.bmp' (first '@/x0.bmp'); name each "
                    "picture apart with {sn} {n} or {seed}"},
        RefusalCase{{"--out", "@/x{n}.bmp", "--repeat", "2", "--manifest", ""}, "--manifest: the file name is empty"},
        RefusalCase{{"--out", "@/x{level}.bmp"},
                    "--out: unknown placeholder '{level}'; the placeholders are {sn}, {seed}, {stimulus} and {n}"}));

TEST(RenderProgram, HelpGoesToStandardOutput) {
  TempDir dir;
  const auto run = RunProgram({"--help"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("Usage: vorlane-render [OPTION]... --out FILE\n", 0), 0u);
}

TEST(RenderProgram, VersionIsTheProjectsVersion) {
  TempDir dir;
  const auto run = RunProgram({"--version"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "vorlane-render " + std::string(kVersion) + "\n");
}

// Without --seed the clock is read once; the printed seed makes the same
// picture again.
TEST(RenderProgram, PrintsTheClocksSeedWhichRemakesThePicture) {
  TempDir dir;
  const auto first = RunProgram({"--stimulus", "hyperbolic", "--out", dir / "clock.bmp"}, dir);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(first.out.size() > 7 && first.out.rfind("seed: ", 0) == 0 && first.out.back() == '\n') << first.out;
  const std::string seed = first.out.substr(6, first.out.size() - 7);
  ASSERT_TRUE(std::all_of(seed.begin(), seed.end(), [](char c) { return c >= '0' && c <= '9'; })) << first.out;
  EXPECT_LT(std::stoul(seed), 86400000u);  // milliseconds since midnight

  const auto again = RunProgram({"--stimulus", "hyperbolic", "--seed", seed, "--out", dir / "again.bmp"}, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_TRUE(ReadAll(dir / "clock.bmp") == ReadAll(dir / "again.bmp"));
}

TEST(RenderProgram, ASetFromTheClockUsesOneReadingForAllItsSeeds) {
  TempDir dir;
  const auto run = RunInProcess({"--canvas-width", "30", "--repeat", "3", "--out", dir / "{seed}.bmp"}, false, 86399999);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "seed: 86399999\n");
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"86399999.bmp", "86400000.bmp", "86400001.bmp", "manifest.csv"}));
}

// Progress only for a set, only on a terminal; the program's standard error
// here is a file, so it stays quiet.
TEST(RenderProgram, ProgressOnlyForASetOnATerminal) {
  TempDir dir;
  const std::vector<std::string> set = {"--canvas-width", "30", "--repeat", "3", "--seed", "1", "--out",
                                        dir / "{n}.bmp"};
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
