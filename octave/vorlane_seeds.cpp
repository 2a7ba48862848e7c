// seeds = vorlane_seeds(seed, n): the seeds of a set's n repeats (or, with
// 'frames', of a sequence's n frames), as vorlane-render derives them.
// Help: vorlane_seeds.m.
#include <cmath>
#include <cstring>
#include <string>

#include "frames.h"
#include "mex.h"
#include "mex_call.h"
#include "seeds.h"

namespace {

// A whole number from low to high, or the argument is refused.
double WholeArgument(const mxArray* value, const char* name, double low, double high) {
  if (!mxIsNumeric(value) || mxIsComplex(value) || mxGetNumberOfElements(value) != 1) {
    throw vorlane::mex::BadArgument(std::string(name) + " must be a number");
  }
  const double v = mxGetScalar(value);
  if (!(v >= low && v <= high) || v != std::floor(v)) {
    throw vorlane::mex::BadArgument(std::string(name) + " must be a whole number from " +
                                    std::to_string(int64_t(low)) + " to " + std::to_string(int64_t(high)));
  }
  return v;
}

void Seeds(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], vorlane::mex::Warnings& /*warnings*/) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_seeds", nlhs, 1);
  if (nrhs != 2 && nrhs != 3) throw mex::BadArgument("takes a seed, a count and optionally 'frames'");
  const auto seed = static_cast<uint32_t>(WholeArgument(prhs[0], "seed", 0, 4294967295.0));
  const auto n = static_cast<uint32_t>(WholeArgument(prhs[1], "n", 0, 1000000));
  bool frames = false;
  if (nrhs == 3) {
    char word[16] = {0};
    if (!mxIsChar(prhs[2]) || mxGetString(prhs[2], word, sizeof word) != 0 || std::strcmp(word, "frames") != 0) {
      throw mex::BadArgument("the third argument may only be 'frames'");
    }
    frames = true;
  }
  plhs[0] = mxCreateDoubleMatrix(1, n, mxREAL);
  double* out = mxGetPr(plhs[0]);
  for (uint32_t k = 0; k < n; ++k) {
    out[k] = frames ? render::FrameSeed(seed, k) : render::DerivedSeed(seed, k, render::SeedUse::Repeat);
  }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Seeds, nlhs, plhs, nrhs, prhs);
}
