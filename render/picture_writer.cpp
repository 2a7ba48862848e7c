#include "picture_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstring>
#include <new>

#include "bmp_file.h"
#include "safe_file.h"

namespace vorlane::render {

namespace {

bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The picture's levels as an image Qt writes as grey: one bit per pixel when
// only black and white occur, 8 bits otherwise.
QImage GreyImage(const GreyPicture& picture) {
  QImage grey(picture.width, picture.height, QImage::Format_Grayscale8);
  if (grey.isNull()) return grey;
  for (int32_t y = 0; y < picture.height; ++y) {
    std::memcpy(grey.scanLine(y), picture.levels.data() + size_t(y) * size_t(picture.width), size_t(picture.width));
  }
  if (!picture.two_level) return grey;
  return grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

void EncodeTiff(const GreyPicture& picture, std::vector<uint8_t>& bytes) {
  try {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    const QImage image = GreyImage(picture);
    if (image.isNull() || !writer.write(image)) throw Failure(msg::kWriteError);
    bytes.assign(encoded.begin(), encoded.end());
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
}

void WriteBytes(const std::vector<uint8_t>& bytes, const std::string& file) {
  SafeFileWriter writer(file);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(std::string_view name) {
  if (EndsWith(name, ".bmp")) return PictureFormat::Bmp;
  if (EndsWith(name, ".png")) return PictureFormat::Png;
  if (EndsWith(name, ".tif") || EndsWith(name, ".tiff")) return PictureFormat::Tiff;
  const size_t slash = name.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  // No extension (a dot only in front, as in ".hidden", is none): the
  // window's BMP.
  if (dot == std::string_view::npos || dot == 0) return PictureFormat::Bmp;
  return std::nullopt;
}

bool TiffAvailable() {
  static const bool available = QImageWriter::supportedImageFormats().contains("tiff");
  return available;
}

std::string WritableExtensions() { return TiffAvailable() ? "bmp, png, tif or tiff" : "bmp or png"; }

void PictureEncoder::Encode(const DrawingSurface& surface, const std::string& file, std::vector<uint8_t>& bytes) {
  switch (PictureFormatOf(file).value_or(PictureFormat::Bmp)) {
    case PictureFormat::Bmp: EncodeBmp(surface.Width(), surface.Height(), surface.Pixels().data(), bytes); return;
    case PictureFormat::Png: png_.Encode(surface, bytes); return;
    case PictureFormat::Tiff: EncodeTiff(FromSurface(surface), bytes); return;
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
    case PictureFormat::Tiff: EncodeTiff(picture, bytes); return;
  }
}

void WritePicture(const DrawingSurface& surface, const std::string& file) {
  if (IsPngName(file)) CheckPngSize(surface.Width(), surface.Height(), file);
  std::vector<uint8_t> bytes;
  PictureEncoder().Encode(surface, file, bytes);
  WriteBytes(bytes, file);
}

void WritePicture(const GreyPicture& picture, const std::string& file) {
  if (IsPngName(file)) CheckPngSize(picture.width, picture.height, file);
  std::vector<uint8_t> bytes;
  PictureEncoder().Encode(picture, file, bytes);
  WriteBytes(bytes, file);
}

}  // namespace vorlane::render
