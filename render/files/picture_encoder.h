#pragma once
// The file of a drawn picture, in the format its name's extension chooses
// (picture_format.h): a 32-bit BMP exactly as the window saves it, PNG
// through libpng (png_encoder.h) or TIFF through libtiff (tiff_encoder.h).
#include <cstdint>
#include <string>
#include <vector>

#include "drawing_surface.h"
#include "grey_picture.h"
#include "picture_format.h"
#include "png_encoder.h"

namespace vorlane::render {

// The record as TIFF tags: the software's name, and every other entry as a
// "keyword: text" paragraph of the description.
void TiffRecord(const PngText* record, std::string& description, std::string& software);

// Encodes pictures for their files, keeping its memory from one picture to
// the next. One per thread.
class PictureEncoder {
 public:
  // Replaces bytes with the content of the file the name gets for the
  // surface in its format (a name of no format this writes gets the
  // window's BMP). Fails as the encoder does.
  // A record, when given, goes into the file where its format has room for
  // text (PNG text chunks, TIFF's description and software tags; a BMP has
  // none, and stays the window's bytes).
  void Encode(const DrawingSurface& surface, const std::string& file, std::vector<uint8_t>& bytes,
              const PngText* record = nullptr);
  // The same for a grey picture: PNG and TIFF at 1 bit when it is two-level
  // and 8 bits otherwise; a BMP holds each level in all three colours.
  void Encode(const GreyPicture& picture, const std::string& file, std::vector<uint8_t>& bytes,
              const PngText* record = nullptr);

 private:
  PngEncoder png_;
  std::vector<uint32_t> pixels_;  // a grey picture's levels as the BMP writer takes them
};

}  // namespace vorlane::render
