#pragma once
// The seed of a picture whose settings give none: drawn from the system's
// entropy source, so that runs started in the same millisecond (a set's
// parallel jobs, an experiment's threads) still draw different pictures.
// vorlane-render and the Python module draw their seeds here.
#include <cstdint>

namespace vorlane::render {

uint32_t EntropySeed();

}  // namespace vorlane::render
