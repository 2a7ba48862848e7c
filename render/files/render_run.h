#pragma once
// The whole batch run of vorlane-render, apart from the process: arguments
// in, files out, messages to the given streams, an exit status back.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vorlane::render {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a value or a file the window would refuse
inline constexpr int kExitUsage = 2;    // a command line that cannot be understood

// Where a run without --seed takes its seed.
class SeedSource {
 public:
  virtual ~SeedSource() = default;
  virtual uint32_t NewSeed() = 0;
};

// The system's entropy source (std::random_device, which reads the kernel's
// random numbers): two runs started in the same millisecond draw different
// sets.
class EntropySeedSource : public SeedSource {
 public:
  uint32_t NewSeed() override;
};

// Always the same seed: for tests and benchmarks.
class FixedSeedSource : public SeedSource {
 public:
  explicit FixedSeedSource(uint32_t seed = 0) : seed_(seed) {}
  uint32_t NewSeed() override { return seed_; }

 private:
  uint32_t seed_;
};

// Runs vorlane-render with the arguments (without the program name). A seed
// is taken from seeds once, only when no --seed is given. Progress goes to
// err when show_progress is set and the set has more than one picture (its
// pictures), or is one stack of frames (its frames).
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, SeedSource& seeds,
              bool show_progress);

}  // namespace vorlane::render
