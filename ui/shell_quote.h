#pragma once
// Quoting for a POSIX shell, so that a command line the program prints can be
// pasted into a shell and hands each argument over exactly as it was.
#include <string>
#include <string_view>

namespace vorlane::ui {

// The text as one shell word that the shell reads back as exactly this text.
// A text of only letters, digits and "%+,-./:=@_" (nothing a shell expands or
// splits on) stands as it is; any other, the empty one included, goes in
// single quotes, inside which only the single quote itself needs care: it is
// written as '\'' (end the quotes, an escaped quote, quote again).
std::string ShellQuote(std::string_view text);

}  // namespace vorlane::ui
