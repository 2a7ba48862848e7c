// p = vorlane_pairs(name, value, ...): the pairs of the picture that
// vorlane_render draws for the same settings, as the columns of
// vorlane-render's pairs file. Help: vorlane_pairs.m.
#include "mex.h"
#include "mex_call.h"
#include "picture_arrays.h"
#include "vorlane/vorlane.h"

namespace {

void Pairs(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], vorlane::mex::Warnings& warnings) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_pairs", nlhs, 2);
  const api::Pairs drawn = api::DrawPairs(mex::ReadSettings(nrhs, prhs, 0));
  warnings = drawn.warnings;
  plhs[0] = mex::PairStruct(drawn);
  if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(drawn.seed);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Pairs, nlhs, plhs, nrhs, prhs);
}
