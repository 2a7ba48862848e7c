/*
 * Picks an encoder from the file name's format and writes one picture into bytes. BMP, PNG and
 * TIFF are written here; stack formats throw. A PNG gets the record as text chunks after encoding;
 * a TIFF gets it as description and software tags through TiffRecord.
 */
#include "picture_encoder.h"

#include <stdexcept>

#include "bmp_file.h"
#include "tiff_encoder.h"

namespace vorlane::render {

// A null record leaves both strings as they are. The last "Software" entry wins; other entries are
// joined by a blank line, e.g. "A:\nx\n\nB:\ny".
void TiffRecord(const PngText* record, std::string& description, std::string& software) {
  if (record == nullptr) return;
  for (const auto& [keyword, text] : *record) {
    if (keyword == "Software") {
      software = text;
    } else {
      description += (description.empty() ? "" : "\n\n") + keyword + ":\n" + text;
    }
  }
}

void PictureEncoder::Encode(const DrawingSurface& surface, const std::string& file, std::vector<uint8_t>& bytes,
                            const PngText* record) {
  // An unknown extension (empty result) also gets the window's BMP, as a name without an extension
  // does.
  switch (PictureFormatOf(file).value_or(PictureFormat::Bmp)) {
    case PictureFormat::Bmp: EncodeBmp(surface.Width(), surface.Height(), surface.Pixels().data(), bytes); return;
    case PictureFormat::Png:
      png_.Encode(surface, bytes);
      if (record) AddPngText(bytes, *record);
      return;
    case PictureFormat::Tiff: {
      // TIFF is written from grey levels, so the surface is converted first.
      const GreyPicture grey = FromSurface(surface);
      std::string description, software;
      TiffRecord(record, description, software);
      EncodeTiff({&grey}, bytes, description, software);
      return;
    }
    case PictureFormat::Npy:
    case PictureFormat::Matroska:
    case PictureFormat::WebM: break;
  }
  // Only the stack formats break out of the switch to reach this.
  throw std::logic_error("a stack format holds a sequence's frames (StackEncoder), not one picture");
}

void PictureEncoder::Encode(const GreyPicture& picture, const std::string& file, std::vector<uint8_t>& bytes,
                            const PngText* record) {
  switch (PictureFormatOf(file).value_or(PictureFormat::Bmp)) {
    case PictureFormat::Bmp:
      pixels_.resize(picture.levels.size());
      // Each level fills red, green and blue, with alpha 0xFF: level 0x80 becomes 0xFF808080.
      for (size_t k = 0; k < pixels_.size(); ++k) pixels_[k] = 0xFF000000u | (uint32_t{picture.levels[k]} * 0x010101u);
      EncodeBmp(picture.width, picture.height, pixels_.data(), bytes);
      return;
    case PictureFormat::Png:
      png_.Encode(picture, bytes);
      if (record) AddPngText(bytes, *record);
      return;
    case PictureFormat::Tiff: {
      std::string description, software;
      TiffRecord(record, description, software);
      EncodeTiff({&picture}, bytes, description, software);
      return;
    }
    case PictureFormat::Npy:
    case PictureFormat::Matroska:
    case PictureFormat::WebM: break;
  }
  throw std::logic_error("a stack format holds a sequence's frames (StackEncoder), not one picture");
}

}  // namespace vorlane::render
