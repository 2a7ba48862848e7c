#pragma once
// What the MEX functions of Vorlane share: reading settings given as
// name-value pairs, and handing errors and warnings to Octave or MATLAB.
// Written against the MEX API alone (mex.h), which both share, so that the
// same source builds with Octave's `mkoctfile --mex` and MATLAB's `mex`.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "mex.h"
#include "vorlane/vorlane.h"

namespace vorlane::mex {

// An argument that is not what the function takes (a count, a type, a name
// without a value): the error vorlane:badArgument.
class BadArgument : public std::runtime_error {
 public:
  explicit BadArgument(const std::string& message) : std::runtime_error(message) {}
};

// The settings of the name-value pairs prhs[first], prhs[first + 1], ...:
// each name a setting of vorlane-render with underscores ("sn_ratio"), in any
// case; each value a real number (a whole one is a whole number, as the
// option takes it), an integer of any class, or text (a char row vector or a
// string scalar) as the command line would hold it. Throws BadArgument.
api::Call ReadSettings(int nrhs, const mxArray* prhs[], int first);

// The class of an argument as a message names it ("cell", "logical").
std::string ClassName(const mxArray* value);

// An argument as a message names it: "a cell", "a 1x2 double", "a 1x1
// complex double".
std::string Described(const mxArray* value);

// A real numeric scalar's value; nothing for any other argument.
bool ReadNumber(const mxArray* value, api::Value& number);

// Refuses more outputs than the function has.
void CheckOutputs(const char* function, int nlhs, int most);

// The warnings a call's drawing gave, raised once its C++ is done.
using Warnings = std::vector<std::string>;

// A function's work: reads prhs, sets plhs, adds the drawing's warnings.
using Body = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], Warnings& warnings);

// Runs body and turns what it throws into an error with an identifier:
//   vorlane:badArgument     BadArgument (wrong counts, types, unpaired names)
//   vorlane:unknownSetting  a name that is no setting, with the nearest one
//   vorlane:badValue        a value the renderer refuses (its message, the
//                           setting spelled as a keyword: "sn_ratio: ...")
//   vorlane:outOfMemory     a picture or frames larger than the memory at hand
// (the core's refusals, api::Refused, by their kind)
// and its warnings into warnings vorlane:noStimulus. An error or warning
// leaves the MEX function at once (a warning too, where the caller made it an
// error), so both are raised only after every C++ object of the call is gone.
void Run(Body body, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace vorlane::mex
