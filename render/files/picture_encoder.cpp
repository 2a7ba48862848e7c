#include "picture_encoder.h"

#include "bmp_file.h"
#include "tiff_encoder.h"

namespace vorlane::render {

void PictureEncoder::Encode(const DrawingSurface& surface, const std::string& file, std::vector<uint8_t>& bytes) {
  switch (PictureFormatOf(file).value_or(PictureFormat::Bmp)) {
    case PictureFormat::Bmp: EncodeBmp(surface.Width(), surface.Height(), surface.Pixels().data(), bytes); return;
    case PictureFormat::Png: png_.Encode(surface, bytes); return;
    case PictureFormat::Tiff: {
      const GreyPicture grey = FromSurface(surface);
      EncodeTiff({&grey}, bytes);
      return;
    }
  }
}

void PictureEncoder::Encode(const GreyPicture& picture, const std::string& file, std::vector<uint8_t>& bytes) {
  switch (PictureFormatOf(file).value_or(PictureFormat::Bmp)) {
    case PictureFormat::Bmp:
      pixels_.resize(picture.levels.size());
      for (size_t k = 0; k < pixels_.size(); ++k) pixels_[k] = 0xFF000000u | (uint32_t{picture.levels[k]} * 0x010101u);
      EncodeBmp(picture.width, picture.height, pixels_.data(), bytes);
      return;
    case PictureFormat::Png: png_.Encode(picture, bytes); return;
    case PictureFormat::Tiff: EncodeTiff({&picture}, bytes); return;
  }
}

}  // namespace vorlane::render
