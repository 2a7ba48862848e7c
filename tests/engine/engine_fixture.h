#pragma once
// A pattern engine wired to an in-memory form and a fixed clock.
#include <string>

#include "failure.h"
#include "memory_form.h"
#include "pattern_engine.h"

namespace vorlane::testing {

struct EngineFixture {
  EngineFixture() { form.log_reads = true; }
  MemoryForm form;
  DrawingSurface surface{600, 600};
  FixedClock clock{12345678};
  RandomSource random{clock};
  PatternEngine engine{form, surface, random};

  // Runs a command as the window does: a failure ends it; its message is
  // returned ("" when it ran to its end).
  template <class F>
  std::string Run(F&& command) {
    try {
      command();
    } catch (const Failure& f) {
      return f.what();
    }
    return "";
  }
};

// The seed after n steps of the generator.
inline uint32_t SeedAfter(uint32_t seed, uint64_t steps) {
  for (uint64_t i = 0; i < steps; ++i) seed = seed * 134775813u + 1u;
  return seed;
}

}  // namespace vorlane::testing
