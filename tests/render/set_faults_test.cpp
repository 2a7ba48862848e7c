// vorlane-render attacked as a hostile or unlucky user would: links that make
// two names one file, folders that fail part-way through a set, memory and
// standard output that give out, a reader that quits, two runs on one set.
// Each is refused before the first picture, or reported, and no picture of
// the set is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "failure.h"
#include "picture_encoder.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

using testing::ReadAll;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteAll;
using testing::fs::create_directory;
using testing::fs::create_symlink;

// The first line of standard error.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A link, and a second hard link, make two names of the set one file; a
// manifest named as a link to a picture would overwrite it. All are refused
// before anything is written, dangling links included.
TEST(RenderSetFaults, NamesThatReachOneFileAreRefused) {
  TempDir dir;
  create_symlink("x0.bmp", dir / "x1.bmp");
  WriteAll(dir / "h0.bmp", "a picture");
  testing::fs::create_hard_link(dir / "h0.bmp", dir / "h1.bmp");
  create_symlink("p1.bmp", dir / "m.csv");
  // A picture and a pairs file, and a pairs file and the manifest, as two
  // hard links of one file.
  WriteAll(dir / "a0.png", "a picture");
  testing::fs::create_hard_link(dir / "a0.png", dir / "b0.csv");
  WriteAll(dir / "q1.csv", "pairs");
  testing::fs::create_hard_link(dir / "q1.csv", dir / "m2.csv");
  const std::string d = dir.path().string();
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--out", d + "/x{n}.bmp"},
       "--out: pictures 1 and 2 would both be written to '" + d + "/x1.bmp' (first '" + d +
           "/x0.bmp'); name each picture apart with {n} or {seed}"},
      {{"--out", d + "/h{n}.bmp"},
       "--out: pictures 1 and 2 would both be written to '" + d + "/h1.bmp' (first '" + d +
           "/h0.bmp'); name each picture apart with {n} or {seed}"},
      {{"--out", d + "/p{n}.bmp", "--manifest", d + "/m.csv"},
       "the manifest '" + d + "/m.csv' would overwrite picture 2 '" + d +
           "/p1.bmp'; choose another name with --manifest"},
      {{"--out", d + "/a{n}.png", "--pairs", d + "/b{n}.csv"},
       "--pairs: '" + d + "/b0.csv' would overwrite picture '" + d +
           "/a0.png'; name each pairs file apart with the placeholders of --out"},
      {{"--out", d + "/p{n}.bmp", "--pairs", d + "/q{n}.csv", "--manifest", d + "/m2.csv"},
       "--pairs: '" + d + "/q1.csv' would overwrite the manifest '" + d +
           "/m2.csv'; name each pairs file apart with the placeholders of --out"},
  };
  for (const auto& [args, message] : refused) {
    std::vector<std::string> set = {"--seed", "10", "--repeat", "2", "--canvas-width", "30"};
    set.insert(set.end(), args.begin(), args.end());
    const auto run = RunProgram(set, dir);
    EXPECT_EQ(run.status, 2) << message;
    EXPECT_EQ(FirstLine(run.err), "vorlane-render: " + message);
  }
  EXPECT_EQ(dir.Listing(),
            (std::set<std::string>{"h0.bmp", "h1.bmp", "m.csv", "x1.bmp", "a0.png", "b0.csv", "q1.csv", "m2.csv"}));
  EXPECT_EQ(ReadAll(dir / "h0.bmp"), "a picture");
  EXPECT_EQ(ReadAll(dir / "a0.png"), "a picture");
  EXPECT_EQ(ReadAll(dir / "m2.csv"), "pairs");
}

// A refused name is refused as it is laid out, whatever the set's size: a
// million pictures do not have to be planned first. (The refusal names the
// first picture, which only a check as it comes can.)
TEST(RenderSetFaults, ARefusedNameAnswersAtTheFirstPicture) {
  TempDir dir;
  const auto jpeg = RunProgram({"--sn-ratio", "0:999999:1", "--out", dir / "x{sn}.jpg"}, dir);
  EXPECT_EQ(jpeg.status, 2);
  EXPECT_EQ(FirstLine(jpeg.err), "vorlane-render: --out: '" + (dir / "x0.jpg") +
                                     "' is not a format vorlane-render writes; end the name in .bmp, .png, .tif, "
                                     ".tiff, .npy, .mkv or .webm");
  const auto missing = RunProgram({"--sn-ratio", "0:999999:1", "--out", dir / "missing/x{sn}.png"}, dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(FirstLine(missing.err), "vorlane-render: --out: " + msg::CannotCreate(dir / "missing/x0.png") +
                                        " (the file cannot be created: its folder is missing, it is a folder, or it "
                                        "may not be written)");
  EXPECT_TRUE(dir.Listing().empty());
}

// A set that fits in the memory the process may use with one job fits with
// many: the jobs are as many as fit beside each other.
TEST(RenderSetFaults, JobsFitTheAddressSpaceTheProcessMayUse) {
  TempDir dir;
  const auto run = RunProgram({"--repeat", "40", "--jobs", "256", "--seed", "1", "--out", dir / "p{n}.png"}, dir, [] {
    const rlimit one_gigabyte{rlim_t{1} << 30, rlim_t{1} << 30};
    ::setrlimit(RLIMIT_AS, &one_gigabyte);
  });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Listing().size(), 41u);
}

// A TIFF stack holds its pages in memory until it ends: jobs are chosen with
// them counted, so that stacks that fit one at a time under a limit on the
// address space are not drawn four at once beyond it (a 160 MB stack takes
// twice that while it is written: one fits in 1 GB, four do not).
TEST(RenderSetFaults, JobsCountTheTiffStacksTheyHold) {
  TempDir dir;
  const auto run = RunProgram({"--canvas-width", "800", "--canvas-height", "800", "--block-size-x", "40",
                               "--block-size-y", "40", "--frames", "250", "--repeat", "4", "--jobs", "4", "--seed",
                               "1", "--out", dir / "s{n}.tif"},
                              dir, [] {
                                const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
                                ::setrlimit(RLIMIT_AS, &limit);
                              });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Listing().size(), 5u);
}

// Runs the program as an ordinary user where the tests run as root.
void AsOrdinaryUser() {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
}

// Each name is followed as the save will follow it, and each folder must
// take a new file, before the first picture: no set is left half-written.
TEST(RenderSetFaults, EveryFolderIsCheckedBeforeTheFirstPicture) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  create_directory(dir / "spiral");
  create_directory(dir / "0");
  create_directory(dir / "1");
  ::chmod((dir / "0").c_str(), 0777);
  ::chmod((dir / "1").c_str(), 0555);
  const std::string d = dir.path().string();
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--stimulus", "spiral,parallel", "--out", d + "/{stimulus}/../{stimulus}.bmp"},
       msg::CannotCreate(d + "/parallel/../parallel.bmp")},
      {{"--repeat", "2", "--out", d + "/{n}/x.bmp"}, msg::CannotCreate(d + "/1/x.bmp")},
  };
  for (const auto& [args, message] : refused) {
    std::vector<std::string> set = {"--seed", "3", "--canvas-width", "30"};
    set.insert(set.end(), args.begin(), args.end());
    const auto run = RunProgram(set, dir, AsOrdinaryUser);
    EXPECT_EQ(run.status, 1) << message;
    EXPECT_EQ(run.err, "vorlane-render: --out: " + message +
                           " (the file cannot be created: its folder is missing, it is a folder, or it may not be "
                           "written)\n");
  }
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"0", "1", "spiral"}));
}

TEST(RenderSetFaults, MemoryThatGivesOutWhilePlanningIsReported) {
  TempDir dir;
  const auto run = RunProgram({"--seed", "1", "--repeat", "1000000", "--out", dir / "{n}.bmp"}, dir, [] {
    const rlimit data{64u << 20, 64u << 20};
    ::setrlimit(RLIMIT_DATA, &data);
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vorlane-render: システム リソースが足りません (not enough memory for the picture)\n");
  EXPECT_TRUE(dir.Listing().empty());
}

// The seed read from the clock is the only way to make the set again: when
// it cannot be shown, nothing is written.
TEST(RenderSetFaults, ASeedThatCannotBeShownStopsTheRun) {
  TempDir dir;
  const std::vector<std::string> set = {"--canvas-width", "30", "--repeat", "2", "--out", dir / "x{n}.bmp"};
  const std::vector<std::function<void()>> lost_outputs = {
      [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); },
      [] { ::close(STDOUT_FILENO); },
  };
  for (const auto& lose_output : lost_outputs) {
    const auto run = RunProgram(set, dir, lose_output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vorlane-render: the seed could not be written to standard output\n");
    EXPECT_TRUE(dir.Listing().empty());
  }
  // A given seed is not printed: standard output does not matter then.
  std::vector<std::string> seeded = set;
  seeded.insert(seeded.begin(), {"--seed", "4"});
  EXPECT_EQ(RunProgram(seeded, dir, lost_outputs[0]).status, 0);
}

// vorlane-render --out /dev/stdout | head -c 100: the reader quits early,
// the program reports the write error instead of dying of SIGPIPE.
TEST(RenderSetFaults, AReaderThatQuitsEarlyGivesTheWriteError) {
  TempDir dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    ::alarm(30);
    ::close(pipe_fds[1]);
    char buffer[100];
    for (size_t got = 0; got < sizeof buffer;) {
      const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[0]);
  const int write_end = pipe_fds[1];
  const auto run = RunProgram({"--seed", "1", "--out", "/dev/stdout"}, dir, [write_end] {
    ::alarm(30);
    ::dup2(write_end, STDOUT_FILENO);
  });
  ::close(write_end);
  ::waitpid(reader, nullptr, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vorlane-render: --out: ストリームへの書き込みエラー (writing the file failed, for instance on a full "
            "disk)\n");
}

// vorlane-render --help | head -1: the reader had what it wanted, so the
// help ends quietly; into a full disk it is still an error.
TEST(RenderSetFaults, HelpIntoAClosedPipeIsQuiet) {
  TempDir dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);  // a reader that has already gone
  const int write_end = pipe_fds[1];
  const auto run = RunProgram({"--help"}, dir, [write_end] {
    ::alarm(30);
    ::dup2(write_end, STDOUT_FILENO);
  });
  ::close(write_end);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const auto full = RunProgram({"--help"}, dir, [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); });
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "vorlane-render: the usage could not be written to standard output\n");
}

// Starts the program with the arguments, its output and errors thrown away,
// ended by an alarm if the test never lets it go.
pid_t StartQuietly(const char* program, const std::vector<std::string>& args) {
  return testing::StartProgram(program, args, "/dev/null", "/dev/null", 60);
}

// Two runs that would write one file: the second is refused while the first
// writes, whatever names the two give their manifests, and a refused run
// leaves the first's record alone (a third is refused too). The first is
// held at its first picture, a pipe that the test reads nothing from; it
// ends when the test lets go of the pipe (a write error) or by a signal,
// and either way leaves its manifest listing no picture.
TEST(RenderSetFaults, ASecondRunOnAnyOfItsFilesIsRefusedWhileTheFirstWrites) {
  const char* program = std::getenv("VORLANE_RENDER");
  ASSERT_NE(program, nullptr);
  TempDir dir;
  const std::string fifo = dir / "x0.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string out = dir / "x{n}.bmp";
  for (const int end_by_signal : {0, SIGTERM, SIGINT}) {
    const int held = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const pid_t first = StartQuietly(program, {"--seed", "1", "--repeat", "3", "--out", out});
    pollfd ready{held, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 30000), 1) << "the first run never wrote";

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--seed", "2", "--repeat", "3", "--out", out},
             {"--seed", "2", "--repeat", "3", "--out", out, "--manifest", dir / "other.csv"},
             {"--seed", "2", "--out", dir / "x2.bmp"}}) {
      const auto second = RunProgram(args, dir, [] { ::alarm(60); });
      EXPECT_EQ(second.status, 1);
      EXPECT_EQ(second.err, "vorlane-render: another run is writing '" +
                                (dir / (args.size() == 4 ? "x2.bmp" : "x0.bmp")) + "'; try again when it has ended\n");
    }
    if (end_by_signal != 0) ::kill(first, end_by_signal);
    ::close(held);
    int status = 0;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), end_by_signal == 0 ? 1 : 128 + end_by_signal);
    EXPECT_EQ(dir.Listing(), (std::set<std::string>{"x0.bmp", "manifest.csv"})) << "ended by signal " << end_by_signal;
    EXPECT_EQ(testing::CsvRows(ReadAll(dir / "manifest.csv")).size(), 1u);  // the header: no picture is in place
  }
  // The first has ended: its files may be written again.
  EXPECT_EQ(RunProgram({"--seed", "2", "--out", dir / "x2.bmp"}, dir).status, 0);
}

// A device is no file of a set: while one run writes its pairs to /dev/null,
// another may too (a pipe would be refused, as any file is).
TEST(RenderSetFaults, RunsShareADevice) {
  const char* program = std::getenv("VORLANE_RENDER");
  ASSERT_NE(program, nullptr);
  TempDir dir;
  const std::string fifo = dir / "x0.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const int held = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const pid_t first = StartQuietly(program, {"--seed", "1", "--out", fifo, "--pairs", "/dev/null"});
  pollfd ready{held, POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 30000), 1) << "the first run never wrote";
  const auto second =
      RunProgram({"--seed", "2", "--out", dir / "y.bmp", "--pairs", "/dev/null"}, dir, [] { ::alarm(60); });
  EXPECT_EQ(second.status, 0) << second.err;
  ::close(held);
  int status = 0;
  ::waitpid(first, &status, 0);
}

// The limits of the format are checked before anything is written, and a
// picture too large for memory is reported as such.
TEST(RenderSetFaults, PngLimitsAndMemory) {
  TempDir dir;
  const auto run =
      RunProgram({"--canvas-width", "1", "--canvas-height", "1000001", "--seed", "1", "--out", dir / "tall.png"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vorlane-render: a PNG picture has at most 1000000 pixels a side: '" + (dir / "tall.png") + "'\n");
  EXPECT_TRUE(dir.Listing().empty());

  // The memory half runs in a fresh copy of this program: memory that earlier
  // tests freed stays mapped here and would let the encoder's copy fit under any
  // limit taken from this process's size.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("VORLANE_PNG_MEMORY_PROBE", "1", 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
    ::execl("/proc/self/exe", "render_tests", "--gtest_filter=RenderSetFaults.PngMemoryProbe", nullptr);
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Run only by PngLimitsAndMemory in a fresh process: the encoder's copy of a
// large picture is refused memory and reported as resources running out.
TEST(RenderSetFaults, PngMemoryProbe) {
  if (std::getenv("VORLANE_PNG_MEMORY_PROBE") == nullptr) GTEST_SKIP() << "run by PngLimitsAndMemory";
  const DrawingSurface large(6000, 6000);
  EncodePng(DrawingSurface(8, 8));  // the encoder's libraries set up
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // Room for a little, not for the 1-bit copy of the picture (4.5 MB).
  const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (1u << 16);
  const rlimit as{limit, limit};
  ::setrlimit(RLIMIT_AS, &as);
  try {
    EncodePng(large);
  } catch (const Failure& f) {
    ::_exit(f.message() == msg::kOutOfResources ? 0 : 1);
  }
  ::_exit(2);
}

}  // namespace
}  // namespace vorlane::render
