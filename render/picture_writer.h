#pragma once
// The file of a drawn picture: a 32-bit BMP exactly as the window saves it,
// or PNG (png_encoder.h) for a name ending in ".png".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_surface.h"
#include "png_encoder.h"

namespace vorlane::render {

// True for a name ending in ".png", in any case.
bool IsPngName(std::string_view name);

// The bytes of the file the name gets for the surface: PNG for a ".png" name,
// the window's BMP otherwise. Fails as the encoder does.
std::vector<uint8_t> EncodePicture(const DrawingSurface& surface, const std::string& file);

// Writes the surface under the name, replacing an existing file only once
// the new one is complete. Fails as the window's save does.
void WritePicture(const DrawingSurface& surface, const std::string& file);

}  // namespace vorlane::render
