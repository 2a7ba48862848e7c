#include "picture_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <new>

#include "failure.h"
#include "safe_file.h"

namespace vorlane::render {

namespace {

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

std::vector<char> Encode(const DrawingSurface& surface) {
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

std::vector<char> EncodePng(const DrawingSurface& surface) {
  try {
    return Encode(surface);
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
}

void WritePicture(const DrawingSurface& surface, const std::string& file) {
  if (!IsPngName(file)) {
    surface.SaveToFile(file);
    return;
  }
  CheckPngSize(surface.Width(), surface.Height(), file);
  const std::vector<char> png = EncodePng(surface);
  SafeFileWriter writer(file);
  writer.Write(png.data(), png.size());
  writer.Commit();
}

}  // namespace vorlane::render
