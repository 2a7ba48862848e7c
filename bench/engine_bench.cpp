// How long the engine takes for the pictures users ask for, against the floor
// of any draw: clearing the surface and drawing 3600 pairs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "pair_rules.h"
#include "partner_search.h"
#include "pattern_engine.h"

namespace vorlane {
namespace {

// A form as lean as the window's own lookups: texts and selections indexed
// by what they mean.
class BenchForm : public SettingsForm {
 public:
  BenchForm() {
    for (const FieldInfo& info : kFields) Set(info.field, std::string(info.default_text));
  }
  void Set(Field f, std::string text) { texts_[size_t(f)] = std::move(text); }
  std::string FieldText(Field f) const override { return texts_[size_t(f)]; }
  int32_t SelectorIndex(Selector s) const override { return selectors_[size_t(s)]; }
  void SetStimulusType(int32_t type) override { selectors_[size_t(Selector::StimulusType)] = type; }

 private:
  std::array<std::string, kFieldCount> texts_;
  std::array<int32_t, kSelectorCount> selectors_ = kSelectorDefaults;
};

struct Bench {
  BenchForm form;
  DrawingSurface surface{600, 600};
  FixedClock clock{4321};
  RandomSource random{clock};
  PatternEngine engine{form, surface, random};
};

void Draw(benchmark::State& state, StimulusType type, int32_t shift) {
  Bench b;
  b.form.Set(Field::ShiftDistance, std::to_string(shift));
  b.form.SetStimulusType(type);
  for (auto _ : state) {
    b.engine.Draw(type);
    benchmark::DoNotOptimize(b.surface.Pixels().data());
  }
}

void BM_DefaultSpiral(benchmark::State& state) { Draw(state, kSpiral, 10); }
void BM_Spiral(benchmark::State& state) { Draw(state, kSpiral, int32_t(state.range(0))); }
void BM_Hyperbolic(benchmark::State& state) { Draw(state, kHyperbolic, int32_t(state.range(0))); }
void BM_Parallel(benchmark::State& state) { Draw(state, kParallel, 10); }

// The floor: clear the surface and draw the 3600 pairs of a default draw from
// their stored end points.
void BM_Floor(benchmark::State& state) {
  Bench b;
  b.engine.DrawSpiral();
  const DotField& d = b.engine.Dots();
  for (auto _ : state) {
    b.surface.Fill(kWhite);
    for (int32_t e = 0; e < 60; ++e)
      for (int32_t i = 0; i < 60; ++i)
        DrawPair(b.surface, {{d.P1X(e, i), d.P1Y(e, i)}, {d.P2X(e, i), d.P2Y(e, i)}}, 2, kDots);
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
void BM_PartnerWalk(benchmark::State& state) { PartnerSearch<true>(state); }
void BM_PartnerFast(benchmark::State& state) { PartnerSearch<false>(state); }

BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefaultSpiral)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spiral)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hyperbolic)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parallel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveBmp600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartnerWalk)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartnerFast)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlane

BENCHMARK_MAIN();
