#pragma once
// The file of a drawn picture: a 32-bit BMP exactly as the window saves it,
// or PNG (png_encoder.h) for a name ending in ".png".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_surface.h"
#include "grey_picture.h"
#include "png_encoder.h"

namespace vorlane::render {

// True for a name ending in ".png", in any case.
bool IsPngName(std::string_view name);

// Encodes pictures for their files, keeping its memory from one picture to
// the next. One per thread.
class PictureEncoder {
 public:
  // Replaces bytes with the content of the file the name gets for the
  // surface: PNG for a ".png" name, the window's BMP otherwise. Fails as the
  // encoder does.
  void Encode(const DrawingSurface& surface, const std::string& file, std::vector<uint8_t>& bytes);
  // The same for a grey picture: PNG at 1 bit when it is two-level and 8 bits
  // otherwise; a BMP holds each level in all three colours.
  void Encode(const GreyPicture& picture, const std::string& file, std::vector<uint8_t>& bytes);

 private:
  PngEncoder png_;
  std::vector<uint32_t> pixels_;  // a grey picture's levels as the BMP writer takes them
};

// Writes the surface under the name, replacing an existing file only once
// the new one is complete. Fails as the window's save does.
void WritePicture(const DrawingSurface& surface, const std::string& file);

}  // namespace vorlane::render
