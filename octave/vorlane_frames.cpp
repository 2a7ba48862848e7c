// f = vorlane_frames(n, name, value, ...): a dynamic Glass pattern, n frames
// each drawn from its own seed. Help: vorlane_frames.m.
#include <cmath>
#include <cstdio>
#include <string>

#include "frames.h"
#include "mex.h"
#include "mex_call.h"
#include "picture_arrays.h"

namespace {

// The frame count: a real or integer scalar. A count the core would not take
// (not whole, or beyond 32 bits) is refused in its words, named "frames".
uint32_t FrameCount(const mxArray* given) {
  using vorlane::mex::BadArgument;
  if (!mxIsNumeric(given) || mxIsComplex(given) || mxIsSparse(given) || mxGetNumberOfElements(given) != 1) {
    throw BadArgument("the number of frames must be a real number, not a " + vorlane::mex::ClassName(given));
  }
  const double n = mxGetScalar(given);
  if (n == std::floor(n) && n >= 0 && n <= 4294967295.0) return static_cast<uint32_t>(n);
  char text[32];
  std::snprintf(text, sizeof text, "%g", n);
  throw vorlane::render::OptionError("frames", std::string("'") + text +
                                                   "' is not a whole number of frames from 1 to " +
                                                   std::to_string(vorlane::render::kMaxFrames));
}

void Frames(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], vorlane::mex::Warnings& warnings) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_frames", nlhs, 3);
  if (nrhs < 1) throw mex::BadArgument("the number of frames comes first: vorlane_frames(n, name, value, ...)");
  const uint32_t count = FrameCount(prhs[0]);
  const render::PictureSettings settings = mex::ReadSettings(nrhs, prhs, 1);
  render::FrameSequence sequence = render::DrawFrames(settings, count);
  warnings = std::move(sequence.warnings);
  plhs[0] = mex::FrameArray(sequence.frames);
  if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(sequence.seed);
  if (nlhs > 2) {
    // Each frame's own seed: vorlane_render with it draws that frame alone.
    plhs[2] = mxCreateDoubleMatrix(1, count, mxREAL);
    double* seeds = static_cast<double*>(mxGetData(plhs[2]));
    for (uint32_t f = 0; f < count; ++f) seeds[f] = render::FrameSeed(sequence.seed, f);
  }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Frames, nlhs, plhs, nrhs, prhs);
}
