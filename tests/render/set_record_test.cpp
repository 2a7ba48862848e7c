// A set's record is true whatever stops the run: the manifest lists exactly
// the pictures the run has put in place, each as it is on disk, and is always
// a CSV a reader takes; an old manifest of other pictures is never replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "failure.h"
#include "run_registry.h"
#include "safe_file.h"
#include "test_support.h"
#include "version.h"

namespace vorlane::render {
namespace {

using testing::CsvRows;
using testing::ReadAll;
using testing::RunInProcess;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteAll;

// The manifest's lines by column name; every line as many fields as the
// header, the file ending in a line break (a reader takes it whole).
std::vector<std::map<std::string, std::string>> ManifestLines(const std::string& file) {
  const std::string text = ReadAll(file);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto rows = CsvRows(text);
  std::vector<std::map<std::string, std::string>> lines;
  for (size_t r = 1; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), rows[0].size()) << "line " << r;
    std::map<std::string, std::string> line;
    for (size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c) line[rows[0][c]] = rows[r][c];
    lines.push_back(std::move(line));
  }
  return lines;
}

// The picture a manifest line describes, made again alone in this process
// from the set's options and the line's type, level and seed.
std::string Remade(const std::vector<std::string>& set_options, const std::map<std::string, std::string>& line,
                   const TempDir& scratch, const std::string& extension) {
  std::vector<std::string> args = set_options;
  const std::string out = scratch / ("remade." + extension);
  args.insert(args.end(), {"--stimulus", line.at("stimulus"), "--sn-ratio", line.at("sn_ratio"), "--seed",
                           line.at("seed"), "--out", out});
  EXPECT_EQ(RunInProcess(args).status, 0);
  return ReadAll(out);
}

// Starts vorlane-render with its output and errors in files of the folder;
// returns its process.
pid_t Start(const std::vector<std::string>& args, const TempDir& dir) {
  return testing::StartProgram(std::getenv("VORLANE_RENDER"), args, dir.path().string() + ".out",
                               dir.path().string() + ".err");
}

// The lines of a manifest after its header so far (0 when there is none).
size_t ManifestLinesCount(const std::string& file) {
  const std::string text = std::filesystem::exists(file) ? ReadAll(file) : "";
  const size_t breaks = size_t(std::count(text.begin(), text.end(), '\n'));
  return breaks > 0 ? breaks - 1 : 0;
}

const std::vector<std::string> kSmallSet = {
    "--canvas-width", "120",      "--canvas-height", "90", "--stimulus", "spiral,parallel,hyperbolic",
    "--sn-ratio",     "0:100:10", "--repeat",        "2"};

// kill -9 as the run goes, in twenty sets of two jobs: each kill waits for
// a number of manifest lines drawn from a fixed seed (0 to all but the last
// picture's), then a moment drawn from 0 to 2 ms, so that it lands while
// pictures are made and landed however slow the machine. Every time the
// manifest is a whole CSV whose every line is a picture in place, byte for
// byte the picture its settings make. No temporary file is left. (The exact
// instants of a landing are hit on purpose in set_landing_test.)
TEST(SetRecord, AKillAtAnyMomentLeavesAManifestWhoseLinesAreItsPictures) {
  std::mt19937 random(20261215);
  TempDir scratch;
  size_t lines_checked = 0;
  for (int set = 0; set < 20; ++set) {
    TempDir dir;
    std::vector<std::string> args = kSmallSet;
    args.insert(args.end(),
                {"--seed", std::to_string(1000 + set), "--jobs", "2", "--out", dir / "{stimulus}{sn}_{n}.bmp"});
    const size_t wait_lines = std::uniform_int_distribution<size_t>(0, 3 * 11 * 2 - 2)(random);
    const int moment_us = std::uniform_int_distribution<int>(0, 2000)(random);
    const pid_t pid = Start(args, dir);
    int status = 0;
    bool ended = false;
    while (ManifestLinesCount(dir / "manifest.csv") < wait_lines) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us));
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    std::filesystem::remove(dir.path().string() + ".out");
    std::filesystem::remove(dir.path().string() + ".err");
    if (!std::filesystem::exists(dir / "manifest.csv")) continue;  // killed before its header was in place
    std::vector<std::string> set_options(kSmallSet.begin(), kSmallSet.begin() + 4);
    const auto lines = ManifestLines(dir / "manifest.csv");
    EXPECT_GE(lines.size(), wait_lines);
    for (const auto& line : lines) {
      ASSERT_TRUE(std::filesystem::exists(dir / line.at("file"))) << line.at("file");
      EXPECT_TRUE(ReadAll(dir / line.at("file")) == Remade(set_options, line, scratch, "bmp")) << line.at("file");
      ++lines_checked;
    }
    for (const std::string& name : dir.Listing()) EXPECT_EQ(name.find(".vorlane-save-"), std::string::npos) << name;
  }
  EXPECT_GT(lines_checked, 0u);
}

// A finished set, then the same names with other settings, stopped by a
// signal: the manifest lists only the second run's pictures, each as it now
// is; the run says it was interrupted and exits 128 + the signal.
TEST(SetRecord, AStoppedRerunListsOnlyThePicturesItMade) {
  for (const int signal : {SIGTERM, SIGINT}) {
    TempDir dir, scratch;
    std::vector<std::string> first = kSmallSet;
    first.insert(first.end(), {"--seed", "7", "--background", "128", "--out", dir / "{stimulus}{sn}_{n}.png"});
    ASSERT_EQ(RunProgram(first, dir).status, 0);

    // At the default canvas (600 x 600), with smooth dots: slow enough to be
    // stopped in the middle.
    std::vector<std::string> second(kSmallSet.begin() + 4, kSmallSet.end());
    second.insert(second.end(), {"--seed", "8", "--background", "0", "--polarity", "white", "--dot-shape", "gaussian",
                                 "--jobs", "1", "--out", dir / "{stimulus}{sn}_{n}.png"});
    const pid_t pid = Start(second, dir);
    // Once a few pictures of the second run are listed (the first run's
    // manifest is there until the second's header replaces it).
    for (int wait = 0; wait < 2000; ++wait) {
      const std::string text = ReadAll(dir / "manifest.csv");
      if (ManifestLinesCount(dir / "manifest.csv") >= 3 && text.find(",128,black,") == std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string err = ReadAll(dir.path().string() + ".err");
    const auto lines = ManifestLines(dir / "manifest.csv");
    EXPECT_NE(err.find("vorlane-render: interrupted after " + std::to_string(lines.size()) +
                       " of 66 pictures; "
                       "the manifest lists them\n"),
              std::string::npos)
        << err;
    ASSERT_GE(lines.size(), 3u);
    ASSERT_LT(lines.size(), 66u);
    for (const auto& line : lines) {
      EXPECT_EQ(line.at("background"), "0");
      EXPECT_TRUE(testing::WithoutPngText(ReadAll(dir / line.at("file"))) ==
                  testing::WithoutPngText(Remade(
                      {"--background", "0", "--polarity", "white", "--dot-shape", "gaussian"}, line, scratch, "png")))
          << line.at("file");
    }
    for (const std::string& name : dir.Listing()) EXPECT_EQ(name.find(".vorlane-save-"), std::string::npos) << name;
    std::filesystem::remove(dir.path().string() + ".out");
    std::filesystem::remove(dir.path().string() + ".err");
  }
}

// A second set in the same folder would replace the first set's manifest,
// the only record of how its pictures were made: refused before anything is
// drawn, naming the manifest and --manifest. The same set again, or an
// empty manifest, is replaced; a file that is no manifest is refused.
TEST(SetRecord, AManifestOfOtherPicturesIsNotReplaced) {
  TempDir dir;
  const auto set = [&](const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--canvas-width", "40", "--canvas-height", "30",     "--sn-ratio", "0:100:50",
                                     "--seed",         "3",  "--out",           dir / out};
    args.insert(args.end(), more.begin(), more.end());
    return RunProgram(args, dir);
  };
  ASSERT_EQ(set("a{sn}.png").status, 0);
  const std::string first = ReadAll(dir / "manifest.csv");
  const auto second = set("b{sn}.png");
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err, "vorlane-render: --manifest: '" + (dir / "manifest.csv") +
                            "' describes 'a0.png', which this set does not write; choose another name with "
                            "--manifest, or remove it\nTry 'vorlane-render --help'\n");
  EXPECT_EQ(ReadAll(dir / "manifest.csv"), first);
  EXPECT_FALSE(std::filesystem::exists(dir / "b0.png"));
  // With a manifest of its own, the second set is made.
  ASSERT_EQ(set("b{sn}.png", {"--manifest", dir / "b.csv"}).status, 0);
  EXPECT_EQ(ReadAll(dir / "manifest.csv"), first);
  // The same set again replaces its own manifest.
  ASSERT_EQ(set("a{sn}.png", {"--background", "100"}).status, 0);
  EXPECT_EQ(ManifestLines(dir / "manifest.csv").at(0).at("background"), "100");
  // Its pictures again with other pairs files: the old pairs files would
  // lose their record, so it is refused, naming one.
  ASSERT_EQ(set("a{sn}.png", {"--pairs", dir / "a{sn}.csv"}).status, 0);
  const auto other_pairs = set("a{sn}.png", {"--pairs", dir / "pairs{sn}.csv"});
  EXPECT_EQ(other_pairs.status, 2);
  EXPECT_NE(other_pairs.err.find("describes 'a0.csv', which this set does not write"), std::string::npos)
      << other_pairs.err;
  // An empty file (a run killed before its header) is replaced; a CSV of
  // someone else's is not.
  WriteAll(dir / "empty.csv", "");
  EXPECT_EQ(set("c{sn}.png", {"--manifest", dir / "empty.csv"}).status, 0);
  WriteAll(dir / "notes.csv", "subject,threshold\ns1,35\n");
  const auto notes = set("d{sn}.png", {"--manifest", dir / "notes.csv"});
  EXPECT_EQ(notes.status, 2);
  EXPECT_NE(notes.err.find("'" + (dir / "notes.csv") + "' is there and is no manifest of vorlane-render"),
            std::string::npos)
      << notes.err;
  EXPECT_EQ(ReadAll(dir / "notes.csv"), "subject,threshold\ns1,35\n");
}

// The manifest is written from the start: one that cannot be (a pipe that
// nobody reads) stops the run before its first picture.
TEST(SetRecord, AManifestThatCannotBeWrittenStopsTheRunBeforeItsFirstPicture) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "list.csv").c_str(), 0666), 0);
  const auto run = RunProgram({"--canvas-width", "40", "--canvas-height", "30", "--repeat", "3", "--seed", "1", "--out",
                               dir / "p{n}.png", "--manifest", dir / "list.csv"},
                              dir, [] { ::alarm(30); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vorlane-render: --manifest: " + msg::CannotCreate(dir / "list.csv") +
                         " (the file cannot be created: its folder is missing, it is a folder, or it may not be "
                         "written)\n");
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"list.csv"});
}

// A signal while many jobs write through named temporary files (as on a
// file system without unnamed ones): the run ends as a run, its progress
// line ended, and no temporary file is left, however many are in flight.
TEST(SetRecord, ASignalLeavesNoTemporaryFileAtAnyJobCount) {
  SafeFileCalls& calls = SafeFileCallsForTesting();
  const SafeFileCalls saved = calls;
  calls.unnamed_temporary = false;
  TempDir dir;
  std::thread signaller([&] {
    // Once the first pictures are in place.
    for (int wait = 0; wait < 4000 && !std::filesystem::exists(dir / "p3.png"); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(::getpid(), SIGTERM);
  });
  const auto run = RunInProcess({"--canvas-width", "300", "--canvas-height", "300", "--repeat", "3000", "--seed", "1",
                                 "--jobs", "64", "--out", dir / "p{n}.png", "--pairs", dir / "p{n}.csv"},
                                true);
  signaller.join();
  calls = saved;
  EXPECT_EQ(run.status, 128 + SIGTERM);
  const auto lines = ManifestLines(dir / "manifest.csv");
  EXPECT_NE(run.err.find("\nvorlane-render: interrupted after " + std::to_string(lines.size()) +
                         " of 3000 pictures; the manifest lists them\n"),
            std::string::npos)
      << run.err.substr(run.err.size() > 200 ? run.err.size() - 200 : 0);
  size_t pictures = 0;
  for (const std::string& name : dir.Listing()) {
    EXPECT_EQ(name.find(".vorlane-save-"), std::string::npos) << name;
    pictures += name.size() > 4 && name.substr(name.size() - 4) == ".png";
  }
  EXPECT_EQ(pictures, lines.size());
}

// A set of a million names takes minutes to lay out: Ctrl-C during the
// layout ends the run at once (well within the ten seconds waited here), as
// an interrupted run, before anything is written.
TEST(SetRecord, CtrlCWhileAHugeSetIsLaidOutEndsTheRun) {
  TempDir dir;
  const pid_t pid = Start({"--repeat", "1000000", "--seed", "1", "--out", dir / "{n}.bmp"}, dir);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::kill(pid, SIGINT);
  int status = 0;
  bool ended = false;
  for (int wait = 0; wait < 1000 && !ended; ++wait) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended) << "still laying out ten seconds after Ctrl-C";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
  EXPECT_EQ(ReadAll(dir.path().string() + ".err"), "vorlane-render: interrupted before the first picture\n");
  EXPECT_TRUE(dir.Listing().empty());
  std::filesystem::remove(dir.path().string() + ".out");
  std::filesystem::remove(dir.path().string() + ".err");
}

// A named temporary file left by a save that kill -9 ended is removed by the
// next run that writes into its folder; one whose save still runs (its lock
// held) stays.
TEST(SetRecord, TemporaryFilesOfKilledRunsAreRemovedByTheNext) {
  TempDir dir;
  WriteAll(dir / ".vorlane-save-Abc123", "left by a killed run");
  WriteAll(dir / ".vorlane-save-Def456", "a save that still runs");
  const int held = ::open((dir / ".vorlane-save-Def456").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_EQ(
      RunInProcess({"--canvas-width", "20", "--canvas-height", "20", "--seed", "1", "--out", dir / "p.png"}).status, 0);
  ::close(held);
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{".vorlane-save-Def456", "p.png"}));
}

// Two runs in one folder on a file system without unnamed temporary files:
// a set, and single pictures written beside it as it goes, whose runs each
// clean the folder of dead saves' temporary files. The set's own live
// temporary files are never taken: it ends whole, twenty times.
TEST(SetRecord, RunsBesideASetNeverTakeItsTemporaryFiles) {
  ::setenv("VORLANE_TEST_NAMED_TEMPORARIES", "1", 1);
  for (int round = 0; round < 20; ++round) {
    TempDir dir, scratch;
    const pid_t set = Start({"--canvas-width", "100", "--canvas-height", "80", "--repeat", "30", "--seed", "1",
                             "--jobs", "2", "--out", dir / "p{n}.png"},
                            dir);
    int status = 0, singles = 0;
    while (::waitpid(set, &status, WNOHANG) != set) {
      const auto single = RunProgram({"--canvas-width", "20", "--canvas-height", "20", "--seed",
                                      std::to_string(singles), "--out", dir / ("single" + std::to_string(singles) + ".png")},
                                     scratch);
      EXPECT_EQ(single.status, 0) << single.err;
      ++singles;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "round " << round << ": " << ReadAll(dir.path().string() + ".err");
    EXPECT_EQ(ManifestLines(dir / "manifest.csv").size(), 30u);
    for (const std::string& name : dir.Listing()) EXPECT_EQ(name.find(".vorlane-save-"), std::string::npos) << name;
    std::filesystem::remove(dir.path().string() + ".out");
    std::filesystem::remove(dir.path().string() + ".err");
  }
  ::unsetenv("VORLANE_TEST_NAMED_TEMPORARIES");
}

// A run ended by kill -9 leaves its record of files; the next run that
// would write one of them finds the record's lock free, removes it, and
// goes on. A record whose run still holds its lock refuses.
TEST(SetRecord, ARecordOfAKilledRunDoesNotRefuseTheNext) {
  TempDir dir;
  const std::string picture = dir / "p.png";
  const std::string folder = RunRegistry::Folder();
  std::filesystem::create_directories(folder);
  const auto write_record = [&](const std::string& name) {
    const uint64_t hash = KeyHash(picture);
    WriteAll(folder + "/" + name, std::string(reinterpret_cast<const char*>(&hash), 8));
    return folder + "/" + name;
  };
  const std::string dead = write_record("run-999999991-1");
  ASSERT_EQ(RunInProcess({"--canvas-width", "20", "--canvas-height", "20", "--seed", "1", "--out", picture}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dead));

  const std::string alive = write_record("run-999999992-1");
  const int held = ::open(alive.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto refused = RunInProcess({"--canvas-width", "20", "--canvas-height", "20", "--seed", "1", "--out", picture});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vorlane-render: another run is writing '" + picture + "'; try again when it has ended\n");
  ::close(held);
  std::filesystem::remove(alive);
}

// Each PNG carries its record: the program, its settings and seed, and the
// run's command line; its pixels are those of the picture.
TEST(SetRecord, EachPngCarriesItsRecord) {
  TempDir dir;
  ASSERT_EQ(RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--sn-ratio", "0:100:50", "--seed", "11",
                          "--background", "90", "--out", dir / "p{sn}.png"})
                .status,
            0);
  const std::string png = ReadAll(dir / "p50.png");
  EXPECT_EQ(testing::PngText(png, "Software"), "vorlane-render " + std::string(kVersion));
  const std::string settings = testing::PngText(png, "Vorlane settings");
  for (const char* expected :
       {"stimulus=spiral\n", "canvas_width=40\n", "sn_ratio=50\n", "seed=11\n", "background=90\n"}) {
    EXPECT_NE(settings.find(expected), std::string::npos) << expected << " in " << settings;
  }
  EXPECT_NE(testing::PngText(png, "Source").find("--background 90"), std::string::npos);
  // Without its record, the file is the encoder's bytes of the picture.
  ASSERT_EQ(RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--sn-ratio", "50", "--seed", "11",
                          "--background", "90", "--out", dir / "alone.png"})
                .status,
            0);
  EXPECT_TRUE(testing::WithoutPngText(png) == testing::WithoutPngText(ReadAll(dir / "alone.png")));
}

}  // namespace
}  // namespace vorlane::render
