// f = vorlane_frames(n, name, value, ...): a dynamic Glass pattern, n frames
// each drawn from its own seed (lifetime among the settings). Help:
// vorlane_frames.m.
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "mex.h"
#include "mex_call.h"
#include "picture_arrays.h"
#include "vorlane/vorlane.h"

namespace {

// The frame count: a real or integer scalar, checked by the core as every
// front end's count is.
vorlane::api::Value FrameCount(const mxArray* given) {
  vorlane::api::Value count;
  if (!vorlane::mex::ReadNumber(given, count)) {
    throw vorlane::mex::BadArgument("the number of frames must be a real number, not " +
                                    vorlane::mex::Described(given));
  }
  return count;
}

// Whether the system gives that much memory at all. Octave's own allocator
// does not refuse a block too large: it would draw every frame first, or
// fail far from the cause; the frames' size is known before the first one.
void CheckMemory(uint64_t bytes) {
  if (bytes > SIZE_MAX) throw std::bad_alloc();
  // volatile: the compiler would drop a block freed unused.
  void* volatile block = std::malloc(static_cast<size_t>(bytes));
  if (block == nullptr) throw std::bad_alloc();
  std::free(block);
}

void Frames(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], vorlane::mex::Warnings& warnings) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_frames", nlhs, 3);
  if (nrhs < 1) throw mex::BadArgument("the number of frames comes first: vorlane_frames(n, name, value, ...)");
  const api::Value count = FrameCount(prhs[0]);
  const api::Call call = mex::ReadSettings(nrhs, prhs, 1);
  std::optional<mex::FrameArray> array;
  const api::Frames drawn = api::DrawFrames(
      count, call,
      [&](const api::FrameShape& shape) {
        CheckMemory(shape.bytes);
        array.emplace(shape);
      },
      [&](uint32_t f, const uint8_t* grey) { array->Put(f, grey); });
  warnings = drawn.warnings;
  plhs[0] = array->Finish();
  if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(drawn.seed);
  if (nlhs > 2) {
    // Each frame's own seed: vorlane_render with it draws that frame alone
    // (without a lifetime).
    const std::vector<uint32_t> seeds =
        api::FrameSeeds(int64_t{drawn.seed}, int64_t{0}, int64_t(drawn.pairs_drawn.size()), api::Spelling::Keyword);
    plhs[2] = mxCreateDoubleMatrix(1, seeds.size(), mxREAL);
    std::copy(seeds.begin(), seeds.end(), static_cast<double*>(mxGetData(plhs[2])));
  }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Frames, nlhs, plhs, nrhs, prhs);
}
