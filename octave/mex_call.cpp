#include "mex_call.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <utility>


namespace vorlane::mex {
namespace {

// The text of a char row vector ('' too) or of a string scalar (MATLAB's
// strings, which the MEX API reads only through `char`); nothing for any
// other value.
bool ReadText(const mxArray* value, std::string& text) {
  if (mxIsClass(value, "string") && mxGetNumberOfElements(value) == 1) {
    mxArray* in = const_cast<mxArray*>(value);
    mxArray* chars = nullptr;
    if (mexCallMATLAB(1, &chars, 1, &in, "char") != 0 || chars == nullptr) return false;
    const bool read = ReadText(chars, text);
    mxDestroyArray(chars);
    return read;
  }
  if (!mxIsChar(value) || mxGetNumberOfDimensions(value) != 2 ||
      (mxGetM(value) != 1 && mxGetNumberOfElements(value) != 0)) {
    return false;
  }
  char* chars = mxArrayToString(value);
  if (chars == nullptr) throw std::bad_alloc();
  text = chars;
  mxFree(chars);
  return true;
}

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What a call leaves to raise once its C++ is done. Static, so that its texts
// outlive the jump out of the function that raising an error makes: nothing
// of the call's own is left behind.
struct Outcome {
  std::string error_id;
  std::string error_text;
  Warnings warnings;
};

Outcome& LastOutcome() {
  static Outcome outcome;
  return outcome;
}

// Octave names the function in front of the text itself (MATLAB above it).
void Fail(Outcome& outcome, const char* id, const std::string& text) {
  outcome.error_id = id;
  outcome.error_text = text;
}

// Runs body, catching everything it throws: an exception must not cross into
// Octave's or MATLAB's own frames.
void Capture(Body body, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], Outcome& outcome) {
  try {
    body(nlhs, plhs, nrhs, prhs, outcome.warnings);
  } catch (const BadArgument& e) {
    Fail(outcome, "vorlane:badArgument", e.what());
  } catch (const api::Refused& e) {
    const char* id = "vorlane:badValue";
    switch (e.refusal().kind) {
      case api::RefusalKind::UnknownSetting: id = "vorlane:unknownSetting"; break;
      case api::RefusalKind::BadType: id = "vorlane:badArgument"; break;
      case api::RefusalKind::OutOfMemory: id = "vorlane:outOfMemory"; break;
      case api::RefusalKind::BadValue:
      case api::RefusalKind::BadArgument: break;
    }
    Fail(outcome, id, e.refusal().message);
  } catch (const std::bad_alloc&) {
    Fail(outcome, "vorlane:outOfMemory", "out of memory for the picture");
  } catch (const std::exception& e) {
    Fail(outcome, "vorlane:failed", e.what());
  }
  if (!outcome.error_id.empty()) {
    // The outputs made before the failure are not returned.
    for (int k = 0; k < std::max(nlhs, 1); ++k) {
      if (plhs[k] != nullptr) {
        mxDestroyArray(plhs[k]);
        plhs[k] = nullptr;
      }
    }
  }
}

}  // namespace

std::string ClassName(const mxArray* value) { return mxGetClassName(value); }

std::string Described(const mxArray* value) {
  if (mxIsNumeric(value) || mxIsLogical(value) || mxIsChar(value)) {
    return "a " + std::to_string(mxGetM(value)) + "x" + std::to_string(mxGetN(value)) + " " +
           (mxIsComplex(value) ? "complex " : "") + ClassName(value);
  }
  return "a " + ClassName(value);
}

// A numeric scalar as the option takes it: integers of every class exactly
// (a uint64 beyond int64 as its digits, refused as the option refuses them),
// reals as doubles.
bool ReadNumber(const mxArray* value, api::Value& number) {
  if (!mxIsNumeric(value) || mxIsComplex(value) || mxIsSparse(value) || mxGetNumberOfElements(value) != 1) {
    return false;
  }
  switch (mxGetClassID(value)) {
    case mxDOUBLE_CLASS:
    case mxSINGLE_CLASS: number = mxGetScalar(value); return true;
    case mxINT64_CLASS: number = static_cast<int64_t>(*static_cast<const int64_t*>(mxGetData(value))); return true;
    case mxUINT64_CLASS: {
      const uint64_t n = *static_cast<const uint64_t*>(mxGetData(value));
      if (n > static_cast<uint64_t>(INT64_MAX)) {
        number = std::to_string(n);
      } else {
        number = static_cast<int64_t>(n);
      }
      return true;
    }
    default:
      // int8 to int32 and uint8 to uint32: every value a double holds exactly.
      number = static_cast<int64_t>(mxGetScalar(value));
      return true;
  }
}


void CheckOutputs(const char* function, int nlhs, int most) {
  if (nlhs > most) {
    throw BadArgument(std::string(function) + " returns at most " + std::to_string(most) + " values, not " +
                      std::to_string(nlhs));
  }
}

api::Call ReadSettings(int nrhs, const mxArray* prhs[], int first) {
  api::Call call;
  for (int k = first; k < nrhs; k += 2) {
    std::string name;
    if (!ReadText(prhs[k], name)) {
      throw BadArgument("argument " + std::to_string(k + 1) + " must be the name of a setting (text), not a " +
                        ClassName(prhs[k]));
    }
    name = Lowercase(name);
    if (k + 1 == nrhs) throw BadArgument("setting '" + name + "' has no value: settings come as name-value pairs");
    const mxArray* given = prhs[k + 1];
    std::string text;
    api::Value value;
    if (ReadText(given, text)) {
      value = std::move(text);
    } else if (!ReadNumber(given, value)) {
      throw BadArgument("the value of '" + name + "' must be a real number or text, not " + Described(given));
    }
    call.keywords.emplace_back(std::move(name), std::move(value));
  }
  return call;
}

void Run(Body body, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  Outcome& outcome = LastOutcome();
  outcome.error_id.clear();
  outcome.error_text.clear();
  outcome.warnings.clear();
  Capture(body, nlhs, plhs, nrhs, prhs, outcome);
  // From here on only the static outcome holds memory.
  if (!outcome.error_id.empty()) mexErrMsgIdAndTxt(outcome.error_id.c_str(), "%s", outcome.error_text.c_str());
  for (const std::string& warning : outcome.warnings) {
    outcome.error_text = warning;
    mexWarnMsgIdAndTxt("vorlane:noStimulus", "%s", outcome.error_text.c_str());
  }
}

}  // namespace vorlane::mex
