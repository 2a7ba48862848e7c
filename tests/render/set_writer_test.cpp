// A set drawn on several threads is the set drawn on one: the same files,
// manifest and progress, and on a failure the same message with exactly the
// pictures before the failing one in place.
#include "set_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "failure.h"
#include "save_signals.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

using testing::ReadAll;
using testing::RunInProcess;
using testing::TempDir;
using testing::WriteAll;

// Every file of the folder with its content.
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.Listing()) files[name] = ReadAll(dir / name);
  return files;
}

// The same text with every occurrence of from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The engine's pictures as PNG and BMP, and research pictures (grey, from the
// pairs) with a pairs file each.
TEST(RenderJobs, ManyJobsWriteTheFilesManifestAndProgressOfOne) {
  struct Case {
    const char* extension;
    std::vector<std::string> research;
  };
  for (const Case& c : {Case{"png", {}}, Case{"bmp", {}},
                        Case{"png", {"--dot-shape", "disc", "--background", "128", "--polarity", "opposite"}}}) {
    TempDir one, many;
    const auto args = [&](const TempDir& dir, const char* jobs) {
      std::vector<std::string> a{"--stimulus",      "hyperbolic,spiral",
                                 "--style",         "lines",
                                 "--canvas-width",  "97",
                                 "--canvas-height", "61",
                                 "--sn-ratio",      "0:100:25",
                                 "--repeat",        "3",
                                 "--seed",          "4294967294",
                                 "--jobs",          jobs,
                                 "--out",           dir / (std::string("{stimulus}_{sn}_{n}.") + c.extension)};
      if (!c.research.empty()) {
        a.insert(a.end(), c.research.begin(), c.research.end());
        a.insert(a.end(), {"--pairs", dir / "{stimulus}_{sn}_{n}.csv"});
      }
      return a;
    };
    const auto run_one = RunInProcess(args(one, "1"), true);
    // More workers than processors, so that pictures finish out of order.
    const auto run_many = RunInProcess(args(many, "7"), true);
    ASSERT_EQ(run_one.status, 0) << run_one.err;
    ASSERT_EQ(run_many.status, 0) << run_many.err;
    EXPECT_EQ(run_many.err, run_one.err);
    EXPECT_EQ(run_many.out, run_one.out);
    const auto files_one = Contents(one), files_many = Contents(many);
    EXPECT_EQ(files_one.size(), (c.research.empty() ? 1u : 2u) * 2u * 5u * 3u + 1u) << c.extension;
    ASSERT_EQ(files_one.size(), files_many.size());
    const auto same_run = [&](const std::string& text) {
      return Replaced(Replaced(text, many / "", one / ""), "--jobs 7", "--jobs 1");
    };
    for (const auto& [name, content] : files_one) {
      // The manifest and each PNG's record hold the command line, which
      // differs only in the folder and the jobs.
      const std::string& other = files_many.at(name);
      if (name == "manifest.csv") {
        EXPECT_TRUE(same_run(other) == content) << name;
      } else if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
        EXPECT_TRUE(testing::WithoutPngText(other) == testing::WithoutPngText(content)) << name;
        EXPECT_EQ(same_run(testing::PngText(other, "Source")), testing::PngText(content, "Source")) << name;
        EXPECT_EQ(testing::PngText(other, "Vorlane settings"), testing::PngText(content, "Vorlane settings")) << name;
      } else {
        EXPECT_TRUE(other == content) << name;
      }
    }
  }
}

// New files take the mode the process's mask leaves, whichever thread made
// them: reading the mask on one thread must not show another thread a mask
// of 0.
TEST(RenderJobs, NewFilesFollowTheMaskOnEveryThread) {
  TempDir dir;
  const mode_t old_mask = ::umask(027);
  const auto run = RunInProcess({"--canvas-width", "16", "--canvas-height", "16", "--repeat", "60", "--seed", "0",
                                 "--jobs", "8", "--out", dir / "p{seed}.bmp"});
  ::umask(old_mask);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& name : dir.Listing()) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
  }
}

// Makes picture bytes from the picture's seed, after a pause that makes later
// pictures finish first, and fails at the given pictures.
class FakeMaker : public PictureMaker {
 public:
  explicit FakeMaker(std::vector<uint32_t> failing) : failing_(std::move(failing)) {}
  void Make(const Picture& p, size_t, std::vector<OutputFile>& files) override {
    std::this_thread::sleep_for(std::chrono::milliseconds((p.seed * 7) % 5));
    for (uint32_t f : failing_) {
      if (p.seed == f) throw Failure("picture " + std::to_string(f) + " failed");
    }
    const std::string text = "picture " + std::to_string(p.seed);
    files.resize(1);
    files[0].name = p.file;
    files[0].bytes.assign(text.begin(), text.end());
  }

 private:
  std::vector<uint32_t> failing_;
};

std::vector<Picture> Pictures(const TempDir& dir, uint32_t count) {
  std::vector<Picture> pictures;
  for (uint32_t i = 0; i < count; ++i) {
    pictures.push_back({dir / ("p" + std::to_string(i)), "", kSpiral, {"100", 100}, i, 0, "", ""});
  }
  return pictures;
}

struct FailureCase {
  std::vector<uint32_t> failing;  // pictures whose making fails
  int jobs;
  size_t window;
  uint32_t expect_first;  // the failure reported: the first in set order
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << "failing";
  for (uint32_t f : c.failing) *os << ' ' << f;
  *os << ", jobs " << c.jobs << ", window " << c.window;
}

class RenderJobsFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RenderJobsFailure, EndsTheSetWithExactlyThePicturesBeforeTheFirstFailure) {
  const FailureCase& c = GetParam();
  constexpr uint32_t kCount = 40;
  TempDir dir;
  // Old files of every picture: those from the failing one on keep their content.
  for (uint32_t i = 0; i < kCount; ++i) WriteAll(dir / ("p" + std::to_string(i)), "old");
  std::vector<size_t> progress;
  SetWriterOptions options;
  options.jobs = c.jobs;
  options.window = c.window;
  try {
    WriteSet(
        Pictures(dir, kCount), options, [&] { return std::make_unique<FakeMaker>(c.failing); },
        [&](size_t n) { progress.push_back(n); });
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(std::string(e.what()), "picture " + std::to_string(c.expect_first) + " failed");
  }
  ASSERT_EQ(progress.size(), c.expect_first);
  for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);
  std::set<std::string> expected;
  for (uint32_t i = 0; i < kCount; ++i) {
    const std::string name = "p" + std::to_string(i);
    expected.insert(name);
    EXPECT_EQ(ReadAll(dir / name), i < c.expect_first ? "picture " + std::to_string(i) : "old") << name;
  }
  // No temporary file is left behind.
  EXPECT_EQ(dir.Listing(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RenderJobsFailure,
                         ::testing::Values(FailureCase{{0}, 1, 0, 0}, FailureCase{{0}, 4, 0, 0},
                                           FailureCase{{17}, 1, 0, 17}, FailureCase{{17}, 4, 0, 17},
                                           FailureCase{{17}, 3, 2, 17}, FailureCase{{39}, 4, 0, 39},
                                           // A later failure met first still waits for the earlier one.
                                           FailureCase{{21, 9}, 4, 0, 9}, FailureCase{{10, 11, 12}, 8, 0, 10}));

// No more pictures are in flight (made but not yet in place) than the window
// holds, whatever the jobs: picture i is made only once picture i - window
// is in place. Each in flight holds its slot, its files and their places
// among the files a signal removes.
class WindowCheckingMaker : public PictureMaker {
 public:
  WindowCheckingMaker(const std::vector<Picture>& pictures, size_t window, std::atomic<size_t>& too_early)
      : pictures_(pictures), window_(window), too_early_(too_early) {}
  void Make(const Picture& p, size_t index, std::vector<OutputFile>& files) override {
    if (index >= window_ && !std::filesystem::exists(pictures_[index - window_].file)) ++too_early_;
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (index % 3)));
    files.resize(1);
    files[0] = {p.file, {'P'}, {}};
  }

 private:
  const std::vector<Picture>& pictures_;
  size_t window_;
  std::atomic<size_t>& too_early_;
};

TEST(RenderJobs, NoMorePicturesInFlightThanTheWindow) {
  for (const auto& [jobs, window] : std::vector<std::pair<int, size_t>>{{1, 1}, {4, 3}, {8, 5}, {3, 16}}) {
    TempDir dir;
    const std::vector<Picture> pictures = Pictures(dir, 60);
    std::atomic<size_t> too_early{0};
    size_t written = 0;
    SetWriterOptions options;
    options.jobs = jobs;
    options.window = window;
    WriteSet(
        pictures, options,
        [&, window = window] { return std::make_unique<WindowCheckingMaker>(pictures, window, too_early); },
        [&](size_t n) { written = n; });
    EXPECT_EQ(written, 60u);
    EXPECT_EQ(too_early.load(), 0u) << jobs << " jobs, window " << window;
  }
  EXPECT_GE(WindowLimit(2), 16u);
  EXPECT_LE(WindowLimit(1), size_t(kTemporaryFilePlaces) / 2);
}

// A picture with a second file (as a record of its pairs would be): both are
// put in place together, and a failure of the second leaves neither (the
// picture's old file keeps its content) and nothing after.
class TwoFileMaker : public PictureMaker {
 public:
  void Make(const Picture& p, size_t index, std::vector<OutputFile>& files) override {
    std::this_thread::sleep_for(std::chrono::milliseconds((index * 3) % 4));
    files.resize(2);
    files[0] = {p.file, {'P', uint8_t('0' + index % 10)}, {}};
    files[1] = {p.file + ".pairs", {'Q', uint8_t('0' + index % 10)}, {}};
  }
};

TEST(RenderJobs, APicturesSecondFileFollowsItInItsTurn) {
  for (int jobs : {1, 4}) {
    TempDir dir;
    std::filesystem::create_directory(dir / "p6.pairs");  // cannot be replaced by a file
    WriteAll(dir / "p6", "old");
    std::vector<size_t> progress;
    std::vector<std::pair<size_t, size_t>> failed_files;
    SetWriterOptions options;
    options.jobs = jobs;
    try {
      WriteSet(
          Pictures(dir, 12), options, [] { return std::make_unique<TwoFileMaker>(); },
          [&](size_t n) { progress.push_back(n); }, [&](size_t i, size_t j) { failed_files.emplace_back(i, j); });
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(std::string(e.what()), msg::CannotCreate(dir / "p6.pairs"));
    }
    EXPECT_EQ(progress.size(), 6u);
    EXPECT_EQ(failed_files, (std::vector<std::pair<size_t, size_t>>{{6, 1}}));
    std::set<std::string> expected{"p6", "p6.pairs"};
    for (int i = 0; i < 6; ++i) expected.insert({"p" + std::to_string(i), "p" + std::to_string(i) + ".pairs"});
    EXPECT_EQ(dir.Listing(), expected) << jobs;
    EXPECT_EQ(ReadAll(dir / "p6"), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "p6.pairs"));
    EXPECT_EQ(ReadAll(dir / "p5"), "P5");
    EXPECT_EQ(ReadAll(dir / "p5.pairs"), "Q5");
  }
}

// A write that fails at its target (here a device that is always full) ends
// the program's set the same way with one job and with many, and the
// device, written in place, is only written in its turn.
TEST(RenderJobs, AWriteFailureLeavesThePicturesBeforeIt) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string reference_err;
  for (const char* jobs : {"1", "2", "5"}) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir / "p3.png");
    WriteAll(dir / "p4.png", "old");
    const auto run = RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--repeat", "8", "--seed", "0",
                                   "--jobs", jobs, "--out", dir / "p{n}.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vorlane-render: --out: " + std::string(msg::kWriteError) +
                           " (writing the file failed, for instance on a full disk)\n"
                           "vorlane-render: stopped after 3 of 8 pictures; the manifest lists them\n");
    EXPECT_EQ(dir.Listing(), (std::set<std::string>{"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "manifest.csv"}))
        << jobs;
    EXPECT_EQ(testing::CsvRows(ReadAll(dir / "manifest.csv")).size(), 1u + 3u);
    EXPECT_EQ(ReadAll(dir / "p4.png"), "old");
  }
}

// A pairs file that fails to be written is named by its option, and its
// picture is not put in place.
TEST(RenderJobs, APairsFileFailureNamesItsOption) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* jobs : {"1", "3"}) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir / "p2.csv");
    const auto run =
        RunInProcess({"--canvas-width", "40", "--canvas-height", "30", "--repeat", "6", "--seed", "0", "--background",
                      "100", "--jobs", jobs, "--out", dir / "p{n}.png", "--pairs", dir / "p{n}.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vorlane-render: --pairs: " + std::string(msg::kWriteError) +
                           " (writing the file failed, for instance on a full disk)\n"
                           "vorlane-render: stopped after 2 of 6 pictures; the manifest lists them\n");
    EXPECT_EQ(dir.Listing(), (std::set<std::string>{"p0.png", "p0.csv", "p1.png", "p1.csv", "p2.csv", "manifest.csv"}))
        << jobs;
  }
}

}  // namespace
}  // namespace vorlane::render
