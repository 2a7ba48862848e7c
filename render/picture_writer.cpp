#include "picture_writer.h"

#include "bmp_file.h"
#include "safe_file.h"

namespace vorlane::render {

void PictureEncoder::Encode(const DrawingSurface& surface, const std::string& file, std::vector<uint8_t>& bytes) {
  if (IsPngName(file)) {
    png_.Encode(surface, bytes);
  } else {
    EncodeBmp(surface.Width(), surface.Height(), surface.Pixels().data(), bytes);
  }
}

void PictureEncoder::Encode(const GreyPicture& picture, const std::string& file, std::vector<uint8_t>& bytes) {
  if (IsPngName(file)) {
    png_.Encode(picture, bytes);
    return;
  }
  pixels_.resize(picture.levels.size());
  for (size_t k = 0; k < pixels_.size(); ++k) pixels_[k] = 0xFF000000u | (uint32_t{picture.levels[k]} * 0x010101u);
  EncodeBmp(picture.width, picture.height, pixels_.data(), bytes);
}

void WritePicture(const DrawingSurface& surface, const std::string& file) {
  if (IsPngName(file)) CheckPngSize(surface.Width(), surface.Height(), file);
  std::vector<uint8_t> bytes;
  PictureEncoder().Encode(surface, file, bytes);
  SafeFileWriter writer(file);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

}  // namespace vorlane::render
