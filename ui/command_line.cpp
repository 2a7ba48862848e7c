/*
 * Handles the informational options: with exactly one argument, "--help" writes the usage text and
 * "--version" writes the program name and version, and either returns an exit code; any other
 * command line yields no value.
 */
#include "command_line.h"

#include <ostream>
#include <string_view>

#include "version.h"

namespace vorlane::ui {
namespace {

constexpr std::string_view kHelp = R"(Usage: vorlane [--help | --version]

Opens the Vorlane window, which draws Glass patterns for vision research:
pairs of dots, or short lines, whose orientations follow a spiral, parallel or
hyperbolic geometry. Everything is set in the window; it reads no
configuration and keeps nothing between runs.

After each draw the window writes one line on standard output: the
vorlane-render command that makes the same picture again, for example
  vorlane-render --stimulus spiral --style dots --field circular ... --seed 46800123 --out vorlane.bmp

  --help      show this text and exit
  --version   show the version and exit

Any other arguments are Qt's own options (such as -platform) or are ignored.
)";

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out) {
  // Only a lone argument counts, so no arguments, or "--help" followed by Qt options, yield no
  // value.
  if (argc != 2) return std::nullopt;
  const std::string_view arg = argv[1];
  if (arg == "--help") {
    out << kHelp;
  } else if (arg == "--version") {
    out << "vorlane " << kVersion << '\n';
  } else {
    return std::nullopt;
  }
  out.flush();
  // 0 when writing and flushing left the stream good, 1 when it failed.
  return out ? 0 : 1;
}

}  // namespace vorlane::ui
