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
#include <time.h>

#include <string>
#include <utility>
#include <vector>

#include "frames.h"
#include "lean_frame.h"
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

// Processor time of the calling thread, in seconds: what one call costs,
// which the other helpers of a shared machine inflate less than the clock.
double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

vorlane::render::PictureSettings Settings(std::vector<std::pair<std::string, OptionValue>> keywords) {
  return vorlane::render::SettingsOfKeywords(keywords);
}

// A picture of render() against a frame of frames() at 4800 x 4800 (the
// default pattern), interleaved: render_over_frame is their ratio. A
// render() call draws on the thread's kept drawer as frames() does, so the
// ratio is near 1 unless a call makes its drawer afresh.
void BM_RenderOverFrame(benchmark::State& state) {
  vorlane::render::PictureSettings settings =
      Settings({{"canvas_width", int64_t{4800}}, {"canvas_height", int64_t{4800}}});
  constexpr uint32_t kFrames = 3;
  uint32_t seed = 36000000;
  double render = 0, frames = 0;
  // The thread's drawer made first, as a session's first call makes it.
  vorlane::render::DrawOnePicture(settings, false);
  for (auto _ : state) {
    settings.seed = seed++;
    double t0 = ThreadCpuSeconds();
    vorlane::render::OnePicture picture = vorlane::render::DrawOnePicture(settings, false);
    benchmark::DoNotOptimize(picture.stimulus.picture.levels.data());
    double t1 = ThreadCpuSeconds();
    render += t1 - t0;
    vorlane::render::FrameSequence sequence = vorlane::render::DrawFrames(settings, kFrames);
    benchmark::DoNotOptimize(sequence.frames.data());
    frames += (ThreadCpuSeconds() - t1) / kFrames;
  }
  state.counters["render_ms"] = 1e3 * render / double(state.iterations());
  state.counters["frame_ms"] = 1e3 * frames / double(state.iterations());
  state.counters["render_over_frame"] = render / frames;
}
BENCHMARK(BM_RenderOverFrame)->Unit(benchmark::kMillisecond)->Iterations(4);

// Per frame, a 1-frame frames() call against a 100-frame call, interleaved
// (the README's settings in degrees): one_over_hundred is their ratio, what
// an experiment that draws a short sequence per trial pays over a long one.
void BM_OneFrameCall(benchmark::State& state) {
  vorlane::render::PictureSettings settings = Settings(DegreeSettings());
  uint32_t seed = 36000000;
  double one = 0, hundred = 0;
  for (auto _ : state) {
    double t0 = ThreadCpuSeconds();
    for (int k = 0; k < 10; ++k) {
      settings.seed = seed++;
      vorlane::render::FrameSequence sequence = vorlane::render::DrawFrames(settings, 1);
      benchmark::DoNotOptimize(sequence.frames.data());
    }
    double t1 = ThreadCpuSeconds();
    one += (t1 - t0) / 10;
    settings.seed = seed++;
    vorlane::render::FrameSequence sequence = vorlane::render::DrawFrames(settings, 100);
    benchmark::DoNotOptimize(sequence.frames.data());
    hundred += (ThreadCpuSeconds() - t1) / 100;
  }
  state.counters["one_frame_call_us"] = 1e6 * one / double(state.iterations());
  state.counters["per_frame_of_100_us"] = 1e6 * hundred / double(state.iterations());
  state.counters["one_over_hundred"] = one / hundred;
}
BENCHMARK(BM_OneFrameCall)->Unit(benchmark::kMillisecond)->Iterations(5);

std::vector<std::pair<std::string, OptionValue>> HdGaussianSettings() {
  return {{"canvas_width", int64_t{1920}}, {"canvas_height", int64_t{1080}}, {"dot_shape", "gaussian"},
          {"background", int64_t{128}},    {"polarity", "mixed"},            {"stimulus", "spiral"}};
}

// A research frame (Gaussian dots at exact positions) against the lean
// renderer of floors/lean_frame.c drawing as many dots of the same size on a
// canvas of the same size, interleaved: frame_over_lean is their ratio.
void BM_ResearchOverLean(benchmark::State& state) {
  const bool hd = state.range(0) != 0;
  vorlane::render::PictureSettings settings = Settings(hd ? HdGaussianSettings() : DegreeSettings());
  const vorlane::render::CheckedPicture checked = vorlane::render::CheckOnePicture(settings);
  const int32_t width = checked.values.CanvasWidth, height = checked.values.CanvasHeight;
  uint32_t seed = 36000000;
  double frame = 0, lean = 0, dots = 0;
  for (auto _ : state) {
    settings.seed = seed++;
    const double t0 = ThreadCpuSeconds();
    vorlane::render::OnePicture picture = vorlane::render::DrawOnePicture(settings, false);
    frame += ThreadCpuSeconds() - t0;
    benchmark::DoNotOptimize(picture.stimulus.picture.levels.data());
    const int shown = int(2 * picture.stimulus.pairs_drawn);
    dots += shown;
    lean += LeanFrameSeconds(width, height, shown, checked.values.DotSize, int64_t{width} * height > (1 << 21));
  }
  const double n = double(state.iterations());
  state.counters["frame_ms"] = 1e3 * frame / n;
  state.counters["lean_ms"] = 1e3 * lean / n;
  state.counters["dots"] = dots / n;
  state.counters["frame_over_lean"] = frame / lean;
  state.SetLabel(hd ? "1920 x 1080 gaussian" : "480 x 480 in degrees");
}
BENCHMARK(BM_ResearchOverLean)->Arg(0)->Arg(1)->ArgName("hd")->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 1920 x 1080 Gaussian frames drawn on one thread and on two (each its own
// frames, as a sequence split between threads): the wall-clock time per
// frame is the time over the threads' frames.
void BM_HdFrame(benchmark::State& state) {
  vorlane::render::PictureSettings settings = Settings(HdGaussianSettings());
  uint32_t seed = 36000000 + 1000 * uint32_t(state.thread_index());
  for (auto _ : state) {
    settings.seed = seed++;
    vorlane::render::OnePicture frame = vorlane::render::DrawOnePicture(settings, false);
    benchmark::DoNotOptimize(frame.stimulus.picture.levels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HdFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(2)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
