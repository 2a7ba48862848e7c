// words = vorlane_polarities(): the words of vorlane_pairs' polarity codes.
// Help: vorlane_polarities.m.
#include "mex.h"
#include "mex_call.h"
#include "vorlane/vorlane.h"

namespace {

// Refuses a second output and any argument, then returns one 1 x n cell row of the core's words.
void Polarities(int nlhs, mxArray* plhs[], int nrhs, const mxArray* /*prhs*/[], vorlane::mex::Warnings& /*warnings*/) {
  using namespace vorlane;
  mex::CheckOutputs("vorlane_polarities", nlhs, 1);
  if (nrhs != 0) throw mex::BadArgument("takes no arguments");
  const std::vector<std::string> words = api::PolarityWords();
  plhs[0] = mxCreateCellMatrix(1, words.size());
  // The cell's index is the code itself, so code c from vorlane_pairs is words{c + 1} in one-based
  // indexing.
  for (size_t code = 0; code < words.size(); ++code) mxSetCell(plhs[0], code, mxCreateString(words[code].c_str()));
}

}  // namespace

// Run turns the BadArgument thrown above into the error vorlane:badArgument.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  vorlane::mex::Run(&Polarities, nlhs, plhs, nrhs, prhs);
}
