// seeds = vorlane_seeds(seed, n): the seeds of a set's n repeats (or, with
// 'frames', of a sequence's n frames), as vorlane-render derives them.
// Help: vorlane_seeds.m.
#include <cstring>
#include <string>
#include <vector>

#include "mex.h"
#include "mex_call.h"

namespace {

// A numeric argument as the core takes it; the core checks its range.
vorlane::api::Value NumberArgument(const mxArray* value, const char* name) {
  vorlane::api::Value number;
  if (!vorlane::mex::ReadNumber(value, number)) {
    throw vorlane::mex::BadArgument(std::string(name) + " must be a real number, not " +
                                    vorlane::mex::Described(value));
  }
  return number;
}

void Seeds(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], vorlane::mex::Warnings& /*warnings*/) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_seeds", nlhs, 1);
  if (nrhs != 2 && nrhs != 3) throw mex::BadArgument("takes a seed, a count and optionally 'frames'");
  const api::Value seed = NumberArgument(prhs[0], "seed");
  const api::Value n = NumberArgument(prhs[1], "n");
  bool frames = false;
  if (nrhs == 3) {
    char word[16] = {0};
    if (!mxIsChar(prhs[2]) || mxGetString(prhs[2], word, sizeof word) != 0 || std::strcmp(word, "frames") != 0) {
      throw mex::BadArgument("the third argument may only be 'frames'");
    }
    frames = true;
  }
  const std::vector<uint32_t> seeds = frames ? api::FrameSeeds(seed, int64_t{0}, n, api::Spelling::Keyword)
                                             : api::RepeatSeeds(seed, n, api::Spelling::Keyword);
  plhs[0] = mxCreateDoubleMatrix(1, seeds.size(), mxREAL);
  double* out = mxGetPr(plhs[0]);
  for (size_t k = 0; k < seeds.size(); ++k) out[k] = seeds[k];
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Seeds, nlhs, plhs, nrhs, prhs);
}
