#pragma once
// One picture drawn in memory from typed settings: the Python module's one
// way to the core. The same settings give the same picture, pixel for pixel,
// as the PNG that vorlane-render writes for them, and the same pairs as its
// pairs file.
#include <cstdint>
#include <vector>

#include "messages.h"
#include "options.h"
#include "stimulus.h"

namespace vorlane::python {

struct OnePicture {
  render::Stimulus stimulus;  // the grey picture and, when asked for, the pair of every cell
  uint32_t seed = 0;          // the seed it was drawn from: given, or drawn from the entropy source
  // Settings that make no stimulus.
  std::vector<render::Warning> warnings;
};

// Checks the settings and draws their picture. Throws OptionError and Failure
// (for Python's ValueError) for a value that makes no picture, a list of
// stimulus types or an SN range among them. Touches no file and no shared
// state: any number of threads may call it at once.
OnePicture DrawOnePicture(const render::PictureSettings& settings, bool with_pairs);

}  // namespace vorlane::python
