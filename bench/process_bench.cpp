// Whole vorlane-render processes against the floor writer (floors/floor.c, a
// minimal C program that writes the same PNG file), in one run, interleaved:
// what a script that calls the program once per trial pays, and how a
// stack's memory grows with its frames.
//  - BM_Start: the processor time (user and system, of the child) of
//    `vorlane-render --version` and of one default picture, each over the
//    floor writer's process for that picture (version_over_floor,
//    picture_over_floor).
//  - BM_StackMemory: the peak resident memory of a stack of 1000 frames of
//    600 x 600 with its pairs file over that of a stack of 10 (as .npy and
//    as .tif): thousand_over_ten.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Child {
  double cpu_seconds = 0;
  double peak_kb = 0;
  bool ok = false;
};

// Runs the program with the arguments, its output thrown away.
Child Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Child child;
  int status = 0;
  rusage usage{};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    const auto s = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    child.cpu_seconds = s(usage.ru_utime) + s(usage.ru_stime);
    child.peak_kb = double(usage.ru_maxrss);
    child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return child;
}

class Scratch {
 public:
  Scratch() {
    std::string templ = (fs::temp_directory_path() / "vorlane-process-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void BM_Start(benchmark::State& state) {
  Scratch scratch;
  const std::string picture = scratch / "picture.png";
  if (!Run({VORLANE_RENDER, "--seed", "1", "--out", picture}).ok) {
    state.SkipWithError("vorlane-render did not write its picture");
    return;
  }
  fs::create_directory(scratch / "floor");
  double floor = 0, version = 0, one = 0;
  for (auto _ : state) {
    const Child f = Run({VORLANE_FLOOR, "png", picture, scratch / "floor", "1", "1", "huff"});
    const Child v = Run({VORLANE_RENDER, "--version"});
    const Child p = Run({VORLANE_RENDER, "--seed", "1", "--out", scratch / "again.png"});
    if (!f.ok || !v.ok || !p.ok) {
      state.SkipWithError("a process failed");
      return;
    }
    floor += f.cpu_seconds;
    version += v.cpu_seconds;
    one += p.cpu_seconds;
  }
  const double n = double(state.iterations());
  state.counters["floor_ms"] = 1e3 * floor / n;
  state.counters["version_ms"] = 1e3 * version / n;
  state.counters["picture_ms"] = 1e3 * one / n;
  state.counters["version_over_floor"] = version / floor;
  state.counters["picture_over_floor"] = one / floor;
}
BENCHMARK(BM_Start)->Unit(benchmark::kMillisecond)->Iterations(20);

// The README's 630-picture PNG set written by vorlane-render against the
// floor writer writing 630 copies of one of its pictures, with as many jobs,
// to the same disk: set_over_floor in processor time (the children's user
// and system time) and wall_over_floor in wall-clock time.
void BM_PngSet(benchmark::State& state) {
  const std::string jobs = std::to_string(state.range(0));
  Scratch scratch;
  const std::string one = scratch / "one.png";
  if (!Run({VORLANE_RENDER, "--seed", "36000000", "--out", one}).ok) {
    state.SkipWithError("vorlane-render did not write its picture");
    return;
  }
  fs::create_directory(scratch / "floor");
  double set_cpu = 0, floor_cpu = 0, set_wall = 0, floor_wall = 0;
  const auto wall = [] { return double(std::chrono::steady_clock::now().time_since_epoch().count()) * 1e-9; };
  for (auto _ : state) {
    double t0 = wall();
    const Child set = Run({VORLANE_RENDER, "--stimulus", "spiral,parallel,hyperbolic", "--sn-ratio", "0:100:5",
                           "--repeat", "10", "--seed", "36000000", "--jobs", jobs, "--out",
                           scratch / "{stimulus}_sn{sn}_{n}.png"});
    double t1 = wall();
    const Child floor = Run({VORLANE_FLOOR, "png", one, scratch / "floor", "630", jobs, "huff"});
    const double t2 = wall();
    if (!set.ok || !floor.ok) {
      state.SkipWithError("a process failed");
      return;
    }
    set_cpu += set.cpu_seconds;
    floor_cpu += floor.cpu_seconds;
    set_wall += t1 - t0;
    floor_wall += t2 - t1;
  }
  state.counters["set_cpu_ms_per_picture"] = 1e3 * set_cpu / 630 / double(state.iterations());
  state.counters["floor_cpu_ms_per_picture"] = 1e3 * floor_cpu / 630 / double(state.iterations());
  state.counters["set_over_floor"] = set_cpu / floor_cpu;
  state.counters["wall_over_floor"] = set_wall / floor_wall;
  state.SetLabel(jobs + (jobs == "1" ? " job" : " jobs"));
}
BENCHMARK(BM_PngSet)->Arg(1)->Arg(2)->ArgName("jobs")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StackMemory(benchmark::State& state) {
  const std::string extension = state.range(0) == 0 ? ".npy" : ".tif";
  Scratch scratch;
  double ten = 0, thousand = 0;
  const auto stack = [&](int frames) {
    return Run({VORLANE_RENDER, "--seed", "1", "--frames", std::to_string(frames), "--pairs",
                scratch / "stack.csv", "--out", scratch / ("stack" + extension)});
  };
  for (auto _ : state) {
    const Child small = stack(10), large = stack(1000);
    if (!small.ok || !large.ok) {
      state.SkipWithError("a stack failed");
      return;
    }
    ten = std::max(ten, small.peak_kb);
    thousand = std::max(thousand, large.peak_kb);
  }
  state.counters["ten_frames_mb"] = ten / 1024;
  state.counters["thousand_frames_mb"] = thousand / 1024;
  state.counters["thousand_over_ten"] = thousand / ten;
  state.SetLabel(extension.substr(1) + " with pairs");
}
BENCHMARK(BM_StackMemory)->Arg(0)->Arg(1)->ArgName("tiff")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
