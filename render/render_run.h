#pragma once
// The whole batch run of vorlane-render, apart from the process: arguments
// in, files out, messages to the given streams, an exit status back.
#include <ostream>
#include <string>
#include <vector>

#include "random_source.h"

namespace vorlane::render {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a value or a file the window would refuse
inline constexpr int kExitUsage = 2;    // a command line that cannot be understood

// Runs vorlane-render with the arguments (without the program name). The
// clock is read once, only when no --seed is given. Progress goes to err when
// show_progress is set and the set has more than one picture.
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock,
              bool show_progress);

}  // namespace vorlane::render
