// One frame of a dynamic pattern, drawn in memory as the Python module, the
// browser build and the Octave function draw it: the default 600 x 600
// picture (black and white squares), and the README's set in degrees (480 x
// 480, Gaussian dots of mixed polarity on grey in an annulus with soft edges
// around a fixation mark). Each frame is a fresh pattern (a new seed), as in
// a dynamic Glass pattern; the settings stay, so what a sequence shares is
// computed once. cpu_us_per_frame is the processor time of the process per
// frame, which other work on a shared machine inflates less than the wall
// clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "one_picture.h"

namespace {

using vorlane::render::OptionValue;

double ProcessCpuMicroseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

std::vector<std::pair<std::string, OptionValue>> DegreeSettings() {
  return {{"pixels_per_degree", int64_t{40}}, {"canvas_width", "12deg"},
          {"canvas_height", "12deg"},         {"block_size_x", "0.25deg"},
          {"block_size_y", "0.25deg"},        {"dot_size", "0.1deg"},
          {"shift_distance", "0.25deg"},      {"phi", int64_t{90}},
          {"background", int64_t{128}},       {"polarity", "mixed"},
          {"dot_shape", "gaussian"},          {"aperture_inner", "1.5deg"},
          {"aperture_edge", "0.5deg"},        {"fixation", "0.2deg"},
          {"coherence_rule", "exact"},        {"stimulus", "spiral"},
          {"sn_ratio", int64_t{60}}};
}

void BM_Frame(benchmark::State& state) {
  const bool degrees = state.range(0) != 0;
  auto keywords = degrees ? DegreeSettings() : std::vector<std::pair<std::string, OptionValue>>{};
  vorlane::render::PictureSettings settings = vorlane::render::SettingsOfKeywords(keywords);
  uint32_t seed = 36000000;
  const double cpu_start = ProcessCpuMicroseconds();
  for (auto _ : state) {
    settings.seed = seed++;
    vorlane::render::OnePicture frame = vorlane::render::DrawOnePicture(settings, false);
    benchmark::DoNotOptimize(frame.stimulus.picture.levels.data());
  }
  state.counters["cpu_us_per_frame"] = (ProcessCpuMicroseconds() - cpu_start) / double(state.iterations());
  state.SetLabel(degrees ? "480 x 480 in degrees, gaussian on grey" : "600 x 600 default");
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->ArgName("degrees")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->ArgName("degrees")->Unit(benchmark::kMicrosecond)->Threads(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
