// img = vorlane_render(name, value, ...): one picture as a uint8 matrix, the
// PNG that vorlane-render writes for the same settings. Help: vorlane_render.m.
#include "mex.h"
#include "mex_call.h"
#include "picture_arrays.h"
#include "vorlane/vorlane.h"

namespace {

void Render(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], vorlane::mex::Warnings& warnings) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_render", nlhs, 2);
  const api::Call call = mex::ReadSettings(nrhs, prhs, 0);
  // The drawer's own picture (the engine's pixels where it is plain) turned
  // straight into the matrix's columns: one pass over the pixels, not one
  // into grey levels and one more to copy them.
  mxArray* matrix = nullptr;
  api::Picture drawn = api::LookAtPicture(call, [&](const api::PictureView& view) { matrix = mex::PictureMatrix(view); });
  warnings = std::move(drawn.warnings);
  plhs[0] = matrix;
  if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(drawn.seed);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Render, nlhs, plhs, nrhs, prhs);
}
