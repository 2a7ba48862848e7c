// A kill at each instant of a picture's landing, made on purpose through the
// program's kill points: what the kill leaves is what the README says, and
// the next run that writes the manifest settles it before anything else, so
// that the manifest lists exactly the pictures in place, each with its pairs
// file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "landing_record.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

using testing::RunProgram;
using testing::TempDir;

// The files the manifest's lines name, in order.
std::vector<std::string> Listed(const std::string& manifest) {
  std::vector<std::string> files;
  const auto rows = testing::CsvRows(testing::ReadAll(manifest));
  for (size_t r = 1; r < rows.size(); ++r) files.push_back(rows[r].at(0));
  return files;
}

std::set<std::string> WithExtension(const TempDir& dir, const std::string& extension) {
  std::set<std::string> names;
  for (const std::string& name : dir.Listing()) {
    if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension) {
      names.insert(name);
    }
  }
  return names;
}

struct LandingCase {
  const char* instant;
  bool named_temporaries;
  // Right after the kill: the manifest's lines, whether picture 1 and its
  // pairs file are in place.
  size_t lines_at_kill;
  bool picture_at_kill, pairs_at_kill;
  // Once the next run has settled the landing.
  size_t lines_settled;
};

void PrintTo(const LandingCase& c, std::ostream* os) {
  *os << c.instant << (c.named_temporaries ? ", named temporaries" : "");
}

class KilledWhileLanding : public ::testing::TestWithParam<LandingCase> {};

TEST_P(KilledWhileLanding, LeavesWhatTheReadmeSaysAndTheNextRunSettlesIt) {
  const LandingCase& c = GetParam();
  TempDir dir, scratch;
  const std::string manifest = dir / "manifest.csv";
  const std::vector<std::string> set = {"--canvas-width", "60", "--canvas-height", "40",          "--repeat",
                                        "4",              "--seed", "5",             "--jobs",         "2",
                                        "--out",          dir / "p{n}.png",          "--pairs",        dir / "p{n}.csv"};
  const auto killed = RunProgram(set, scratch, [&] {
    ::setenv("VORLANE_KILL_AT", (std::string(c.instant) + "@1").c_str(), 1);
    if (c.named_temporaries) ::setenv("VORLANE_TEST_NAMED_TEMPORARIES", "1", 1);
  });
  ASSERT_EQ(killed.status, -1) << "not killed: " << killed.err;

  // At the kill: picture 0 listed and whole; picture 1 as the instant
  // leaves it; the landing record beside the manifest.
  EXPECT_EQ(Listed(manifest).size(), c.lines_at_kill);
  EXPECT_TRUE(std::filesystem::exists(dir / "p0.png") && std::filesystem::exists(dir / "p0.csv"));
  EXPECT_EQ(std::filesystem::exists(dir / "p1.png"), c.picture_at_kill);
  EXPECT_EQ(std::filesystem::exists(dir / "p1.csv"), c.pairs_at_kill);
  EXPECT_TRUE(std::filesystem::exists(LandingRecordName(manifest)));

  // The next run that writes the manifest settles the landing first, even
  // one that is then refused (another set naming the same manifest).
  const auto next = RunProgram({"--canvas-width", "60", "--canvas-height", "40", "--repeat", "4", "--seed", "5",
                                "--out", dir / "q{n}.png", "--manifest", manifest},
                               scratch);
  EXPECT_EQ(next.status, 2) << next.err;
  EXPECT_NE(next.err.find("which this set does not write"), std::string::npos) << next.err;
  const std::vector<std::string> listed = Listed(manifest);
  EXPECT_EQ(listed.size(), c.lines_settled);
  EXPECT_EQ(WithExtension(dir, ".png"), std::set<std::string>(listed.begin(), listed.end()));
  std::set<std::string> pairs = {"manifest.csv"};
  for (const std::string& picture : listed) pairs.insert(picture.substr(0, picture.size() - 4) + ".csv");
  EXPECT_EQ(WithExtension(dir, ".csv"), pairs);
  EXPECT_FALSE(std::filesystem::exists(LandingRecordName(manifest)));
  for (const std::string& name : dir.Listing()) EXPECT_EQ(name.find(".vorlane-save-"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Instants, KilledWhileLanding,
    ::testing::Values(LandingCase{"landing-recorded", false, 1, false, false, 1},
                      LandingCase{"between-files", false, 1, true, false, 1},
                      LandingCase{"between-files", true, 1, true, false, 1},
                      LandingCase{"files-placed", false, 1, true, true, 2},
                      LandingCase{"files-placed", true, 1, true, true, 2},
                      LandingCase{"line-written", false, 2, true, true, 2}),
    [](const auto& info) {
      std::string name = std::string(info.param.instant) + (info.param.named_temporaries ? "_named" : "");
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace
}  // namespace vorlane::render
