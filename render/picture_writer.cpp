#include "picture_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "bmp_file.h"
#include "failure.h"
#include "safe_file.h"

namespace vorlane::render {

namespace {

bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The picture's levels as an image Qt writes as grey: 8 bits per pixel, or
// one bit when only black and white occur and one_bit is set. (Qt writes a
// 1-bit PNG with a palette, so PNG takes 8 bits.)
QImage GreyImage(const GreyPicture& picture, bool one_bit) {
  QImage grey(picture.width, picture.height, QImage::Format_Grayscale8);
  if (grey.isNull()) return grey;
  for (int32_t y = 0; y < picture.height; ++y) {
    std::memcpy(grey.scanLine(y), picture.levels.data() + size_t(y) * size_t(picture.width), size_t(picture.width));
  }
  if (!picture.two_level || !one_bit) return grey;
  return grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

std::vector<char> Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // PNG is lossless at every setting; this one picks a quicker compression
  // than Qt's default, for files a few percent larger.
  if (std::string_view(format) == "png") writer.setQuality(50);
  if (image.isNull() || !writer.write(image)) throw Failure(msg::kWriteError);
  return std::vector<char>(bytes.begin(), bytes.end());
}

void WriteBytes(const std::vector<char>& bytes, const std::string& file) {
  SafeFileWriter writer(file);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

// The 1-bit picture Qt's threshold conversion gives, made here so that a
// failed allocation is a bad_alloc rather than a null image: index 0 white,
// 1 black, rows padded to 32 bits, leftmost pixel in the highest bit.
QImage MonoImage(const DrawingSurface& surface, std::vector<uchar>& bits) {
  const size_t width = size_t(surface.Width());
  const size_t height = size_t(surface.Height());
  const size_t bytes_per_line = (width + 31) / 32 * 4;
  bits.assign(bytes_per_line * height, 0);
  const uint32_t* pixel = surface.Pixels().data();
  const uint32_t black = ToPixel(kBlack);
  for (size_t y = 0; y < height; ++y) {
    uchar* row = &bits[y * bytes_per_line];
    for (size_t x = 0; x < width; ++x, ++pixel) {
      if (*pixel == black) row[x / 8] |= uchar(0x80u >> (x % 8));
    }
  }
  QImage mono(bits.data(), int(width), int(height), qsizetype(bytes_per_line), QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  return mono;
}

std::vector<char> EncodeSurface(const DrawingSurface& surface) {
  // The surface's pixels are 0xFFRRGGBB words, top row first: the layout of
  // Format_RGB32, so the image only wraps them.
  const QImage image(reinterpret_cast<const uchar*>(surface.Pixels().data()), surface.Width(), surface.Height(),
                     qsizetype{surface.Width()} * 4, QImage::Format_RGB32);
  if (image.isNull()) throw Failure(msg::kWriteError);
  // Every picture of the engine is black and white: a 1-bit PNG holds it
  // exactly, is a fraction of the size and is written several times faster.
  const auto& pixels = surface.Pixels();
  const bool black_and_white = std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) {
    return p == ToPixel(kBlack) || p == ToPixel(kWhite);
  });
  std::vector<uchar> mono_bits;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // PNG is lossless at every setting; this one picks a quicker compression
  // than Qt's default, for files a few percent larger.
  writer.setQuality(50);
  if (!writer.write(black_and_white ? MonoImage(surface, mono_bits) : image)) throw Failure(msg::kWriteError);
  return std::vector<char>(bytes.begin(), bytes.end());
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

std::vector<char> EncodePng(const DrawingSurface& surface) {
  try {
    return EncodeSurface(surface);
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
}

void WritePicture(const DrawingSurface& surface, const std::string& file) {
  switch (PictureFormatOf(file).value_or(PictureFormat::Bmp)) {
    case PictureFormat::Bmp: surface.SaveToFile(file); return;
    case PictureFormat::Png:
      CheckPngSize(surface.Width(), surface.Height(), file);
      WriteBytes(EncodePng(surface), file);
      return;
    case PictureFormat::Tiff: WritePicture(FromSurface(surface), file); return;
  }
}

void WritePicture(const GreyPicture& picture, const std::string& file) {
  switch (PictureFormatOf(file).value_or(PictureFormat::Bmp)) {
    case PictureFormat::Bmp: {
      std::vector<uint32_t> pixels(picture.levels.size());
      for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = 0xFF000000u | (uint32_t{picture.levels[k]} * 0x010101u);
      WriteBmpFile(file, picture.width, picture.height, pixels.data());
      return;
    }
    case PictureFormat::Png: CheckPngSize(picture.width, picture.height, file); break;
    case PictureFormat::Tiff: break;
  }
  const bool png = PictureFormatOf(file) == PictureFormat::Png;
  std::vector<char> bytes;
  try {
    bytes = Encode(GreyImage(picture, !png), png ? "png" : "tiff");
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
  WriteBytes(bytes, file);
}

}  // namespace vorlane::render
