#include "shell_quote.h"

namespace vorlane::ui {
namespace {

bool StandsUnquoted(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  // Not '~' (a leading one expands), not '^' (a pipe in old shells), nor any
  // byte beyond ASCII, which a shell in another locale may read differently.
  return std::string_view("%+,-./:=@_").find(c) != std::string_view::npos;
}

}  // namespace

std::string ShellQuote(std::string_view text) {
  bool plain = !text.empty();
  for (char c : text) plain = plain && StandsUnquoted(c);
  if (plain) return std::string(text);
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace vorlane::ui
