// Writing a stimulus set with vorlane-render: 100 pictures of 600 x 600
// (SN 0 to 95 in steps of 5, 5 repeats each), drawn and written to a
// temporary folder, as the program does it. items_per_second is pictures per
// second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "random_source.h"
#include "render_options.h"
#include "render_run.h"

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string templ = (fs::temp_directory_path() / "vorlane-render-bench-XXXXXX").string();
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

constexpr int kPictures = 100;

void BM_RenderSet(benchmark::State& state) {
  const auto stimulus = static_cast<vorlane::StimulusType>(state.range(0));
  const bool png = state.range(1) != 0;
  // Gaussian dots of mixed polarity on a mid-grey background: the research
  // picture, drawn from the engine's pairs.
  const bool gaussian = state.range(2) != 0;
  ScratchFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::vector<std::string> args = {
      "--stimulus", std::string(vorlane::render::StimulusName(stimulus)), "--sn-ratio", "0:95:5", "--repeat", "5",
      "--seed",     "1",
      "--out",      (folder.path() / (png ? "sn{sn}_{n}.png" : "sn{sn}_{n}.bmp")).string()};
  std::vector<std::string> run_args = args;
  if (gaussian) {
    run_args.insert(run_args.end(), {"--dot-shape", "gaussian", "--background", "128", "--polarity", "mixed"});
  }
  vorlane::render::FixedSeedSource clock;
  for (auto _ : state) {
    std::ostringstream out, err;
    if (vorlane::render::RunRender(run_args, out, err, clock, false) != vorlane::render::kExitOk) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
  state.SetLabel(std::string(vorlane::render::StimulusName(stimulus)) + (png ? " png" : " bmp") +
                 (gaussian ? " gaussian on grey" : ""));
}

BENCHMARK(BM_RenderSet)
    ->ArgsProduct({{vorlane::kSpiral, vorlane::kParallel, vorlane::kHyperbolic}, {0, 1}, {0}})
    ->Args({vorlane::kSpiral, 0, 1})
    ->Args({vorlane::kSpiral, 1, 1})
    ->ArgNames({"stimulus", "png", "gaussian"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
