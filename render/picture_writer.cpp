#include "picture_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <algorithm>

#include "failure.h"
#include "safe_file.h"

namespace vorlane::render {

std::vector<char> EncodePng(const DrawingSurface& surface) {
  // The surface's pixels are 0xFFRRGGBB words, top row first: the layout of
  // Format_RGB32, so the image only wraps them.
  const QImage image(reinterpret_cast<const uchar*>(surface.Pixels().data()), surface.Width(), surface.Height(),
                     qsizetype{surface.Width()} * 4, QImage::Format_RGB32);
  // Every picture of the engine is black and white: a 1-bit PNG holds it
  // exactly, is a fraction of the size and is written several times faster.
  const auto& pixels = surface.Pixels();
  const bool black_and_white = std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) {
    return p == ToPixel(kBlack) || p == ToPixel(kWhite);
  });
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // PNG is lossless at every setting; this one picks a quicker compression
  // than Qt's default, for files a few percent larger.
  writer.setQuality(50);
  if (image.isNull() ||
      !writer.write(black_and_white ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : image)) {
    throw Failure(msg::kWriteError);
  }
  return std::vector<char>(bytes.begin(), bytes.end());
}

void WritePicture(const DrawingSurface& surface, const std::string& file) {
  if (!IsPngName(file)) {
    surface.SaveToFile(file);
    return;
  }
  const std::vector<char> png = EncodePng(surface);
  SafeFileWriter writer(file);
  writer.Write(png.data(), png.size());
  writer.Commit();
}

}  // namespace vorlane::render
