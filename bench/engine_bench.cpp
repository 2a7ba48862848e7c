// How long the engine takes for the pictures users ask for, against the floor
// of any draw: clearing the surface and drawing 3600 pairs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "memory_form.h"
#include "pair_maker.h"
#include "pair_rules.h"
#include "partner_search.h"
#include "pattern_engine.h"

namespace vorlane {
namespace {

struct Bench {
  MemoryForm form;
  DrawingSurface surface{600, 600};
  FixedClock clock{4321};
  RandomSource random{clock};
  PatternEngine engine{form, surface, random};
};

// One user's picture: a pattern, its shift distance and pair style; lines are
// drawn in the square field, where every stored line is drawn.
struct Picture {
  StimulusType type;
  int32_t shift;
  int32_t style;
};

void Configure(Bench& b, const Picture& p) {
  b.form.Set(Field::ShiftDistance, std::to_string(p.shift));
  b.form.Set(Selector::PairStyle, p.style);
  if (p.style == kLines) b.form.Set(Selector::FieldShape, kSquare);
  b.form.SetStimulusType(p.type);
}

void Draw(benchmark::State& state, Picture p) {
  Bench b;
  Configure(b, p);
  for (auto _ : state) {
    b.engine.Draw(p.type);
    benchmark::DoNotOptimize(b.surface.Pixels().data());
  }
}

// The same draw with a receiver that takes every cell's pair (as research
// pictures and pairs files do), against the draw without one.
class TakeEveryPair : public PairReceiver {
 public:
  void Begin(const DrawFrame&) override {}
  void Take(const CellPair& pair) override { benchmark::DoNotOptimize(pair); }
};
void DrawWithReceiver(benchmark::State& state, Picture p) {
  Bench b;
  Configure(b, p);
  TakeEveryPair receiver;
  for (auto _ : state) {
    b.engine.Draw(p.type, &receiver);
    benchmark::DoNotOptimize(b.surface.Pixels().data());
  }
}

// The floor of any draw: clear the surface and draw 3600 pairs from their
// stored end points, all of them, in the draw's pair style. For dots the pairs
// of a default draw; for lines the very lines that the draw of the same
// picture stores, so that the floor paints what the draw paints.
void Floor(benchmark::State& state, Picture p) {
  Bench b;
  if (p.style == kLines) Configure(b, p);
  b.engine.Draw(p.type);
  const DotField& d = b.engine.Dots();
  std::vector<PairEnds> pairs;
  for (int32_t e = 0; e < 60; ++e)
    for (int32_t i = 0; i < 60; ++i) pairs.push_back({{d.P1X(e, i), d.P1Y(e, i)}, {d.P2X(e, i), d.P2Y(e, i)}});
  for (auto _ : state) {
    b.surface.Fill(kWhite);
    for (const PairEnds& ends : pairs) DrawPair(b.surface, ends, 2, p.style);
    benchmark::DoNotOptimize(b.surface.Pixels().data());
  }
}

// Settings far from the defaults that once cost far more than the pixels they
// paint: long lines that mostly miss a large canvas, and huge dots of either
// sign. Each pair of these should take about the same time.
void Extreme(benchmark::State& state, int32_t canvas, int32_t shift, int32_t style, int32_t dot_size) {
  Bench b;
  b.form.Set(Field::CanvasWidth, std::to_string(canvas));
  b.form.Set(Field::CanvasHeight, std::to_string(canvas));
  b.form.Set(Field::DotSize, std::to_string(dot_size));
  Configure(b, {kSpiral, shift, style});
  b.form.Set(Selector::FieldShape, kSquare);
  for (auto _ : state) {
    b.engine.Draw(kSpiral);
    benchmark::DoNotOptimize(b.surface.Pixels().data());
  }
}

void BM_SaveBmp600(benchmark::State& state) {
  Bench b;
  b.engine.DrawSpiral();
  char templ[] = "/tmp/vorlane-bench-XXXXXX";
  const std::string dir = ::mkdtemp(templ);
  const std::string file = dir + "/picture.bmp";
  for (auto _ : state) b.surface.SaveToFile(file);
  std::remove(file.c_str());
  ::rmdir(dir.c_str());
}

// The partner search alone over a default field's dots (every 100th for the
// walk, which is far too slow for all of them), by walking step by step and by
// the fast search.
template <bool kWalk>
void PartnerSearch(benchmark::State& state) {
  Bench b;
  b.engine.NewDotField();
  const DotField& d = b.engine.Dots();
  const int32_t shift = int32_t(state.range(0));
  for (auto _ : state) {
    for (int32_t n = 0; n < 3600; n += kWalk ? 100 : 1) {
      const Point dot{d.DotX(n / 60, n % 60), d.DotY(n / 60, n % 60)};
      benchmark::DoNotOptimize(kWalk ? RadialPartnerWalk(dot, {300, 300}, shift)
                                     : RadialPartner(dot, {300, 300}, shift));
    }
  }
}
// The other parts of a draw's own work, each over a default field's 3600
// dots: making the dot field, and turning each stored pair (dot and partner
// at a noise angle) into its end points in extended precision.
void BM_DotField(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.engine.NewDotField();
    benchmark::DoNotOptimize(b.engine.Dots().DotX(0, 0));
  }
}
void BM_PairEnds(benchmark::State& state) {
  Bench b;
  b.engine.NewDotField();
  const DotField& d = b.engine.Dots();
  const PairMaker maker(kSpiral, {300, 300}, 10);
  struct Cell {
    Point dot, partner;
    int32_t angle;
  };
  std::vector<Cell> cells;
  for (int32_t n = 0; n < 3600; ++n) {
    const Point dot{d.DotX(n / 60, n % 60), d.DotY(n / 60, n % 60)};
    cells.push_back({dot, maker.Partner(dot), n % 180});
  }
  const AngleTable angles(60);
  for (auto _ : state) {
    for (const Cell& c : cells) benchmark::DoNotOptimize(maker.Ends(c.dot, c.partner, angles.For(c.angle)));
  }
}
BENCHMARK(BM_DotField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairEnds)->Unit(benchmark::kMicrosecond);

void BM_PartnerWalk(benchmark::State& state) { PartnerSearch<true>(state); }
void BM_PartnerFast(benchmark::State& state) { PartnerSearch<false>(state); }

const char* TypeName(StimulusType t) { return t == kSpiral ? "spiral" : t == kParallel ? "parallel" : "hyperbolic"; }

void Register() {
  using benchmark::RegisterBenchmark;
  const auto micro = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
  micro(RegisterBenchmark("floor/dots", Floor, Picture{kSpiral, 10, kDots}));
  for (int32_t style : {kDots, kLines}) {
    for (StimulusType type : {kSpiral, kParallel, kHyperbolic}) {
      for (int32_t shift : {10, 1000, 10000}) {
        const std::string name =
            std::string(TypeName(type)) + (style == kDots ? "/dots" : "/lines") + "/shift:" + std::to_string(shift);
        if (style == kLines) micro(RegisterBenchmark(("floor/" + name).c_str(), Floor, Picture{type, shift, style}));
        micro(RegisterBenchmark(name.c_str(), Draw, Picture{type, shift, style}));
      }
    }
  }
  for (StimulusType type : {kSpiral, kParallel, kHyperbolic}) {
    micro(RegisterBenchmark(("receiver/" + std::string(TypeName(type)) + "/dots/shift:10").c_str(), DrawWithReceiver,
                            Picture{type, 10, kDots}));
  }
  const auto milli = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
  milli(RegisterBenchmark("extreme/canvas:600/dots/shift:10000", Extreme, 600, 10000, kDots, 2));
  milli(RegisterBenchmark("extreme/canvas:600/lines/shift:10000", Extreme, 600, 10000, kLines, 2));
  milli(RegisterBenchmark("extreme/canvas:4800/lines/shift:10", Extreme, 4800, 10, kLines, 2));
  milli(RegisterBenchmark("extreme/canvas:4800/lines/shift:10000", Extreme, 4800, 10000, kLines, 2));
  milli(RegisterBenchmark("extreme/canvas:4000/dot_size:4000", Extreme, 4000, 10, kDots, 4000));
  milli(RegisterBenchmark("extreme/canvas:4000/dot_size:-4000", Extreme, 4000, 10, kDots, -4000));
}

BENCHMARK(BM_SaveBmp600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartnerWalk)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartnerFast)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlane

int main(int argc, char** argv) {
  vorlane::Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
