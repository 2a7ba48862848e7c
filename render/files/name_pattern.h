#pragma once
// The name of each file of a set, from a pattern with placeholders:
// {sn}, {seed}, {stimulus}, {n} and {frame}.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings.h"

namespace vorlane::render {

class NamePattern {
 public:
  // Parses the pattern once; throws OptionError, naming the option the
  // pattern was given to, for an unknown or unterminated placeholder.
  NamePattern(const std::string& pattern, std::string_view option);
  // frame: the frame of a sequence written a file a frame (--frames).
  std::string Expand(StimulusType stimulus, int32_t sn, uint32_t seed, uint32_t n, uint32_t frame = 0) const;
  bool Uses(std::string_view placeholder) const;

 private:
  enum class Part { Literal, Sn, Seed, Stimulus, N, Frame };
  std::vector<std::pair<Part, std::string>> parts_;
};

}  // namespace vorlane::render
