// The option nearest to a name that is none: what "did you mean" offers.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "option_table.h"

namespace vorlane::render {

namespace {

// Edits to turn one name into the other (insertions, deletions,
// substitutions and swaps of neighbours).
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string NearestOption(std::string_view name, const std::vector<OptionScope>& scopes) {
  const auto counts = [&](const OptionSpec& entry) {
    return std::find(scopes.begin(), scopes.end(), entry.scope) != scopes.end();
  };
  if (name.empty()) return "";
  // A name that begins another, or that another begins ("sn" and "sn-ratio",
  // "output" and "out"): the one whose length is nearest.
  const OptionSpec* best = nullptr;
  size_t best_gap = 0;
  for (const OptionSpec& entry : OptionTable()) {
    if (!counts(entry)) continue;
    const std::string_view n = entry.name;
    const bool begins = n.substr(0, name.size()) == name || name.substr(0, n.size()) == n;
    const size_t gap = n.size() > name.size() ? n.size() - name.size() : name.size() - n.size();
    if (begins && (!best || gap < best_gap)) {
      best = &entry;
      best_gap = gap;
    }
  }
  if (best) return best->name;
  // Otherwise a misspelling: a few edits, and fewer than a third of the name.
  size_t best_distance = std::max<size_t>(2, name.size() / 3) + 1;
  for (const OptionSpec& entry : OptionTable()) {
    if (!counts(entry)) continue;
    const size_t distance = EditDistance(name, entry.name);
    if (distance < best_distance) {
      best = &entry;
      best_distance = distance;
    }
  }
  return best ? best->name : "";
}

}  // namespace vorlane::render
