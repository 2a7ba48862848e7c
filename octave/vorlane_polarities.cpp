// words = vorlane_polarities(): the words of vorlane_pairs' polarity codes.
// Help: vorlane_polarities.m.
#include "mex.h"
#include "mex_call.h"
#include "stimulus.h"

namespace {

void Polarities(int nlhs, mxArray* plhs[], int nrhs, const mxArray* /*prhs*/[], vorlane::mex::Warnings& /*warnings*/) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_polarities", nlhs, 1);
  if (nrhs != 0) throw mex::BadArgument("takes no arguments");
  constexpr int kCodes = 4;
  plhs[0] = mxCreateCellMatrix(1, kCodes);
  for (int code = 0; code < kCodes; ++code) {
    mxSetCell(plhs[0], code, mxCreateString(render::PolarityWord(static_cast<uint8_t>(code))));
  }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Polarities, nlhs, plhs, nrhs, prhs);
}
