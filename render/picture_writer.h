#pragma once
// Writes a drawn picture: a 32-bit BMP file exactly as the window saves it,
// or PNG (through Qt's image writer) for a name ending in ".png".
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_surface.h"

namespace vorlane::render {

// True for a name ending in ".png", in any case. Inline: the set plan uses it,
// and the plan is part of the Qt-free core that the Python module links.
inline bool IsPngName(std::string_view name) {
  constexpr std::string_view kSuffix = ".png";
  if (name.size() < kSuffix.size()) return false;
  return std::equal(kSuffix.begin(), kSuffix.end(), name.end() - kSuffix.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The surface as PNG bytes: 1 bit per pixel when it holds only black and
// white (as every drawn pattern does), 8-bit RGB otherwise. Fails with the write-error message when Qt cannot
// encode it (an empty surface).
std::vector<char> EncodePng(const DrawingSurface& surface);

// Writes the surface under the name, replacing an existing file only once
// the new one is complete. Fails as the window's save does.
void WritePicture(const DrawingSurface& surface, const std::string& file);

}  // namespace vorlane::render
