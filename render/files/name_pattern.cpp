/*
 * Turns a file-name pattern into a list of literal pieces and placeholders once, so that Expand
 * only joins them for each picture. For example "s{sn}_{seed}.png" parses to "s", sn, "_", seed,
 * ".png", and Expand with sn 3 and seed 7 gives "s3_7.png". A bad pattern throws OptionError under
 * the given option's name. A '}' without a '{' stays literal text.
 */
#include "name_pattern.h"

#include "options.h"

namespace vorlane::render {

NamePattern::NamePattern(const std::string& pattern, std::string_view option) {
  size_t pos = 0;
  while (pos < pattern.size()) {
    const size_t open = pattern.find('{', pos);
    // No empty literal is stored when a brace opens right at pos. When no brace is left, the rest
    // becomes one literal and parsing ends.
    if (open != pos) {
      parts_.emplace_back(Part::Literal, pattern.substr(pos, open - pos));
      if (open == std::string::npos) break;
    }
    const size_t close = pattern.find('}', open);
    if (close == std::string::npos) throw OptionError(option, "'{' without '}' in '" + pattern + "'");
    // An empty pair, "{}", names no placeholder and is refused below.
    const std::string name = pattern.substr(open + 1, close - open - 1);
    Part part;
    if (name == "sn") {
      part = Part::Sn;
    } else if (name == "seed") {
      part = Part::Seed;
    } else if (name == "stimulus") {
      part = Part::Stimulus;
    } else if (name == "n") {
      part = Part::N;
    } else if (name == "frame") {
      part = Part::Frame;
    } else {
      throw OptionError(option, "unknown placeholder '{" + name +
                                    "}'; the placeholders are {sn}, {seed}, {stimulus}, {n} and {frame}");
    }
    parts_.emplace_back(part, std::string());
    pos = close + 1;
  }
}

bool NamePattern::Uses(std::string_view placeholder) const {
  // An unknown name maps to Literal, which the loop never accepts, so it gives false.
  const Part wanted = placeholder == "sn"         ? Part::Sn
                      : placeholder == "seed"     ? Part::Seed
                      : placeholder == "stimulus" ? Part::Stimulus
                      : placeholder == "n"        ? Part::N
                      : placeholder == "frame"    ? Part::Frame
                                                  : Part::Literal;
  for (const auto& [part, text] : parts_) {
    if (part == wanted && part != Part::Literal) return true;
  }
  return false;
}

std::string NamePattern::Expand(StimulusType stimulus, int32_t sn, uint32_t seed, uint32_t n, uint32_t frame) const {
  std::string name;
  for (const auto& [part, text] : parts_) {
    switch (part) {
      case Part::Literal: name += text; break;
      case Part::Sn: name += std::to_string(sn); break;
      case Part::Seed: name += std::to_string(seed); break;
      case Part::Stimulus: name += StimulusName(stimulus); break;
      case Part::N: name += std::to_string(n); break;
      case Part::Frame: name += std::to_string(frame); break;
    }
  }
  return name;
}

}  // namespace vorlane::render
