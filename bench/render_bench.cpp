// Writing the README's coherence-threshold set with vorlane-render: 630
// pictures of 600 x 600 (three geometries, SN 0 to 100 in steps of 5, ten
// repeats), as the program does it, as PNG and as BMP, with one job and with
// one per processor, to a folder on disk and to one in memory (/dev/shm), and
// the same set as research pictures (Gaussian dots on grey) in memory.
// items_per_second is pictures per second; cpu_us_per_picture the processor
// time of all the program's threads (user and system) per picture, which
// other work on a shared machine does not inflate the way it does the wall
// clock. Every run after the first replaces the files of the one before, as
// a rerun of a set does.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "picture_encoder.h"
#include "render_run.h"
#include "stimulus.h"

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& parent) {
    std::string templ = (parent / "vorlane-render-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

constexpr int kPictures = 630;

// Processor time of the whole process so far, in microseconds.
double ProcessCpuMicroseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

void BM_RenderSet(benchmark::State& state) {
  const bool png = state.range(0) != 0;
  const int jobs = int(state.range(1));  // 0: the program's default, one per processor
  const bool memory = state.range(2) != 0;
  // Gaussian dots of mixed polarity on a mid-grey background: the research
  // picture, drawn from the engine's pairs.
  const bool gaussian = state.range(3) != 0;
  const fs::path parent = memory ? fs::path("/dev/shm") : fs::temp_directory_path();
  ScratchFolder folder(parent);
  if (folder.path().empty()) {
    state.SkipWithError(("no temporary folder in " + parent.string()).c_str());
    return;
  }
  std::vector<std::string> args = {
      "--stimulus", "spiral,parallel,hyperbolic",
      "--sn-ratio", "0:100:5",
      "--repeat",   "10",
      "--seed",     "36000000",
      "--out",      (folder.path() / (png ? "{stimulus}_sn{sn}_{n}.png" : "{stimulus}_sn{sn}_{n}.bmp")).string()};
  if (jobs > 0) args.insert(args.end(), {"--jobs", std::to_string(jobs)});
  if (gaussian) args.insert(args.end(), {"--dot-shape", "gaussian", "--background", "128", "--polarity", "mixed"});
  vorlane::render::FixedSeedSource clock;
  const double cpu_start = ProcessCpuMicroseconds();
  for (auto _ : state) {
    std::ostringstream out, err;
    if (vorlane::render::RunRender(args, out, err, clock, false) != vorlane::render::kExitOk) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
  state.counters["cpu_us_per_picture"] =
      (ProcessCpuMicroseconds() - cpu_start) / double(state.iterations() * kPictures);
  state.SetLabel(std::string(png ? "png" : "bmp") + (jobs == 1 ? ", 1 job" : ", all cores") +
                 (memory ? ", /dev/shm" : ", disk " + parent.string()) + (gaussian ? ", gaussian on grey" : ""));
}

BENCHMARK(BM_RenderSet)
    ->ArgsProduct({{1, 0}, {1, 0}, {1, 0}, {0}})
    ->Args({1, 1, 1, 1})
    ->Args({1, 0, 1, 1})
    ->ArgNames({"png", "jobs", "shm", "gaussian"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// One picture's file in memory, by format: the window's default picture
// (black and white), and a research picture (Gaussian dots on grey).
void BM_Encode(benchmark::State& state) {
  const int format = int(state.range(0));  // 0 BMP, 1 PNG, 2 TIFF
  const bool grey = state.range(1) != 0;
  vorlane::render::PictureSettings settings;
  if (grey) {
    settings.research.dot_shape = vorlane::render::DotShape::Gaussian;
    settings.research.background = 128;
    settings.research.polarity = vorlane::render::Polarity::Mixed;
  }
  vorlane::render::StimulusDrawer drawer(settings);
  const vorlane::render::Stimulus& stimulus = drawer.Draw({vorlane::kSpiral, {"100", 100}, 36000000}, false, false);
  const std::string file = format == 0 ? "x.bmp" : format == 1 ? "x.png" : "x.tif";
  vorlane::render::PictureEncoder encoder;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    if (grey) {
      encoder.Encode(stimulus.picture, file, bytes);
    } else {
      encoder.Encode(drawer.Surface(), file, bytes);
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = double(bytes.size());
  state.SetLabel(file.substr(2) + (grey ? ", gaussian on grey" : ", black and white"));
}
BENCHMARK(BM_Encode)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"format", "grey"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
