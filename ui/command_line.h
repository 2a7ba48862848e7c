#pragma once
// The window's command line. The window takes no settings from it: the one
// argument --help or --version is answered on standard output without opening
// a window (so with no display at all), and every other command line goes to
// Qt as it is, which takes its own options (-platform, -style ...) and leaves
// the rest unused.
#include <iosfwd>
#include <optional>

namespace vorlane::ui {

// The exit status when the command line is `--help` or `--version` alone,
// after printing the answer to `out` (0, or 1 when it could not be written);
// none for any other command line, which starts the window.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out);

}  // namespace vorlane::ui
