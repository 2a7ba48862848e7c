// PNG files through libpng: greyscale at 1 bit for black and white, 8 bits
// otherwise, pixels exactly as drawn, and files no larger than the 1-bit
// files Qt's writer made of the same pictures.
#include "png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <string>
#include <vector>

#include "picture_encoder.h"
#include "test_support.h"

namespace vorlane::render {
namespace {

using testing::WindowDraw;
using testing::WindowSettings;

QImage Decode(const std::vector<uint8_t>& png) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(png.data(), int(png.size()), "png"));
  return image;
}

// Bit depth and colour type from the header.
std::pair<int, int> DepthAndType(const std::vector<uint8_t>& png) {
  EXPECT_GE(png.size(), 26u);
  return {png[24], png[25]};
}

std::vector<uint32_t> Pixels(const QImage& decoded) {
  const QImage image = decoded.convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    pixels.insert(pixels.end(), row, row + image.width());
  }
  return pixels;
}

// Widths around the packing's groups of eight, with every pixel set from a
// pattern that differs per row.
TEST(PngEncoder, BlackAndWhiteSurfaceIsOneBitGreyWithTheSamePixels) {
  for (int32_t width : {1, 7, 8, 9, 16, 61}) {
    DrawingSurface surface(width, 5);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if ((x * 3 + y * 5) % 7 < 3) {
          surface.Pen.Color = surface.Brush.Color = kBlack;
          surface.Rectangle(x, y, x + 1, y + 1);
        }
      }
    }
    const std::vector<uint8_t> png = EncodePng(surface);
    EXPECT_EQ(DepthAndType(png), std::make_pair(1, 0)) << width;
    EXPECT_TRUE(Pixels(Decode(png)) == surface.Pixels()) << width;
  }
}

TEST(PngEncoder, GreyPictureIsOneBitWhenTwoLevelAndEightBitsOtherwise) {
  GreyPicture picture{11, 3, {}, true};
  for (int i = 0; i < 33; ++i) picture.levels.push_back(i % 3 == 0 ? 0 : 255);
  std::vector<uint8_t> png = EncodePng(picture);
  EXPECT_EQ(DepthAndType(png), std::make_pair(1, 0));
  QImage decoded = Decode(png).convertToFormat(QImage::Format_Grayscale8);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(decoded.pixelColor(i % 11, i / 11).red(), picture.levels[size_t(i)]) << i;

  picture.two_level = false;
  for (int i = 0; i < 33; ++i) picture.levels[size_t(i)] = uint8_t(i * 7);
  png = EncodePng(picture);
  EXPECT_EQ(DepthAndType(png), std::make_pair(8, 0));
  decoded = Decode(png);
  EXPECT_EQ(decoded.format(), QImage::Format_Grayscale8);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(decoded.pixelColor(i % 11, i / 11).red(), i * 7) << i;
}

// A surface that is not black and white (none the engine draws) is found out
// by the packing itself and still written exactly: grey as grey, colour as RGB.
TEST(PngEncoder, OtherSurfacesAreWrittenExactly) {
  for (Color colour : {Color{0x808080}, Color{0x3366CC}}) {
    DrawingSurface surface(10, 4);
    surface.Pen.Color = surface.Brush.Color = colour;
    surface.Rectangle(9, 3, 10, 4);  // only the last pixel
    const std::vector<uint8_t> png = EncodePng(surface);
    EXPECT_EQ(DepthAndType(png), std::make_pair(8, colour == 0x808080 ? 0 : 2));
    EXPECT_TRUE(Pixels(Decode(png)) == surface.Pixels()) << std::hex << colour;
  }
}

// A grey picture as BMP is the window's BMP of the surface with those levels.
TEST(PictureEncoder, GreyPictureAsBmpHoldsEachLevelInAllThreeColours) {
  DrawingSurface surface(6, 2);
  GreyPicture picture{6, 2, std::vector<uint8_t>(12, 255), false};
  for (int32_t x = 0; x < 6; ++x) {
    const uint8_t level = uint8_t(x * 50);
    surface.Pen.Color = surface.Brush.Color = level * 0x010101u;
    surface.Rectangle(x, 1, x + 1, 2);
    picture.levels[size_t(6 + x)] = level;
  }
  PictureEncoder encoder;
  std::vector<uint8_t> from_grey, from_surface;
  encoder.Encode(picture, "p.bmp", from_grey);
  encoder.Encode(surface, "p.bmp", from_surface);
  EXPECT_EQ(from_grey, from_surface);
  encoder.Encode(picture, "p.png", from_grey);
  EXPECT_EQ(DepthAndType(from_grey), std::make_pair(8, 0));
  EXPECT_TRUE(Pixels(Decode(from_grey)) == surface.Pixels());
}

TEST(PngEncoder, EmptyPictureIsAWriteError) {
  EXPECT_THROW(EncodePng(DrawingSurface(0, 5)), Failure);
  EXPECT_THROW(EncodePng(GreyPicture{3, 0, {}, true}), Failure);
  EXPECT_THROW(EncodePng(GreyPicture{3, 2, {0, 255, 0}, true}), Failure);  // levels short of the size
}

// The 1-bit file Qt's writer makes of the surface at the setting the
// renderer used before: the size not to exceed.
size_t QtPngSize(const DrawingSurface& surface) {
  const QImage image(reinterpret_cast<const uchar*>(surface.Pixels().data()), surface.Width(), surface.Height(),
                     qsizetype{surface.Width()} * 4, QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setQuality(50);
  EXPECT_TRUE(writer.write(image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)));
  return size_t(bytes.size());
}

TEST(PngEncoder, StimulusFilesAreNoLargerThanBefore) {
  PngEncoder encoder;  // one encoder for all: its kept memory must not leak into the next picture
  std::vector<uint8_t> png;
  for (int32_t stimulus : {kSpiral, kParallel, kHyperbolic}) {
    for (int32_t style : {kDots, kLines}) {
      for (const char* sn : {"0", "50", "100"}) {
        DrawingSurface surface;
        WindowDraw({{{Field::SNRatio, sn}}, stimulus, style, kCircular, 36000000}, surface);
        encoder.Encode(surface, png);
        EXPECT_LE(png.size(), QtPngSize(surface)) << stimulus << ' ' << style << ' ' << sn;
        EXPECT_TRUE(Pixels(Decode(png)) == surface.Pixels());
      }
    }
  }
}

// Settings far from the window's defaults, where the strategies alone once
// gave files up to five times larger: dots taller than two rows, sparse and
// dense grids, long lines, narrow canvases. Qt's files were palette images
// with white as 0, so a white row was one run of zeros; in greyscale white is
// 1 and each row starts with its filter byte, which a nearly blank picture
// pays for in a few dozen bytes (allowance in bytes, or for the narrow canvas
// 5 %).
TEST(PngEncoder, FilesOfOtherSettingsAreNoLargerThanBefore) {
  struct Case {
    const char* name;
    WindowSettings settings;
    size_t allowance;
  };
  const auto texts = [](std::vector<std::pair<Field, std::string>> t) { return t; };
  const std::vector<Case> cases = {
      {"dot size 1", {texts({{Field::DotSize, "1"}})}, 0},
      {"dot size 3", {texts({{Field::DotSize, "3"}})}, 0},
      {"dot size 4", {texts({{Field::DotSize, "4"}})}, 0},
      {"dot size 8", {texts({{Field::DotSize, "8"}})}, 0},
      {"dot size 40", {texts({{Field::DotSize, "40"}})}, 0},
      {"dot size -40", {texts({{Field::DotSize, "-40"}})}, 0},
      {"dot size 600", {texts({{Field::DotSize, "600"}})}, 0},
      {"blocks 3", {texts({{Field::BlockSizeX, "3"}, {Field::BlockSizeY, "3"}})}, 0},
      {"blocks 3, dot size 1", {texts({{Field::BlockSizeX, "3"}, {Field::BlockSizeY, "3"}, {Field::DotSize, "1"}})}, 0},
      {"blocks 5, square", {texts({{Field::BlockSizeX, "5"}, {Field::BlockSizeY, "5"}}), kParallel, kDots, kSquare}, 0},
      {"blocks 20", {texts({{Field::BlockSizeX, "20"}, {Field::BlockSizeY, "20"}})}, 0},
      {"blocks 50", {texts({{Field::BlockSizeX, "50"}, {Field::BlockSizeY, "50"}})}, 0},
      {"lines, shift 30", {texts({{Field::ShiftDistance, "30"}}), kSpiral, kLines, kSquare}, 0},
      {"lines, shift 100", {texts({{Field::ShiftDistance, "100"}}), kParallel, kLines, kSquare}, 0},
      {"canvas 2000", {texts({{Field::CanvasWidth, "2000"}, {Field::CanvasHeight, "2000"}})}, 0},
      {"blank: every pair outside the field", {texts({{Field::ShiftDistance, "10000"}})}, 100},
      {"blocks 100", {texts({{Field::BlockSizeX, "100"}, {Field::BlockSizeY, "100"}})}, 100},
      {"blocks 200, lines", {texts({{Field::BlockSizeX, "200"}, {Field::BlockSizeY, "200"}}), kSpiral, kLines}, 100},
      {"canvas 100 x 2000",
       {texts({{Field::CanvasWidth, "100"}, {Field::CanvasHeight, "2000"}}), kSpiral, kDots, kSquare},
       400},
  };
  PngEncoder encoder;
  std::vector<uint8_t> png;
  for (Case c : cases) {
    c.settings.seed = 36000000;
    DrawingSurface surface;
    WindowDraw(c.settings, surface);
    encoder.Encode(surface, png);
    EXPECT_LE(png.size(), QtPngSize(surface) + c.allowance) << c.name;
    EXPECT_TRUE(Pixels(Decode(png)) == surface.Pixels()) << c.name;
  }
}

// A PNG file's rows as stored: each with its filter byte, the image data
// inflated; and the size of the compressed image data.
struct StoredRows {
  size_t stride = 0;  // bytes of a row, its filter byte not counted
  std::vector<std::string> rows;
  size_t compressed = 0;
};
StoredRows Stored(const std::vector<uint8_t>& png_bytes) {
  const std::string png(png_bytes.begin(), png_bytes.end());
  StoredRows stored;
  std::string idat;
  uint32_t width = 0, height = 0, depth = 0;
  for (const auto& [type, data] : testing::PngChunks(png)) {
    // A reference of its own: clang 14 lets no lambda capture a binding.
    const std::string& bytes = data;
    const auto word = [&bytes](size_t at) {
      return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
             uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    if (type == "IHDR") width = word(0), height = word(4), depth = uint8_t(data[8]);
    if (type == "IDAT") idat += data;
  }
  stored.stride = (size_t(width) * depth + 7) / 8;
  stored.compressed = idat.size();
  std::string raw((stored.stride + 1) * height, '\0');
  uLongf size = raw.size();
  EXPECT_EQ(
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
      Z_OK);
  for (uint32_t y = 0; y < height; ++y) stored.rows.push_back(raw.substr(y * (stored.stride + 1), stored.stride + 1));
  return stored;
}

// The same rows, each filtered against the row above (PNG's "Up") and
// Huffman-coded: what the encoder's filtered attempt makes of them.
size_t UpFilteredHuffmanSize(const StoredRows& stored) {
  std::string raw_above(stored.stride, '\0'), filtered;
  for (const std::string& row : stored.rows) {
    // Undo the row's own filter (None or Up, the ones the encoder uses).
    std::string raw = row.substr(1);
    EXPECT_TRUE(row[0] == 0 || row[0] == 2) << int(row[0]);
    if (row[0] == 2) {
      for (size_t i = 0; i < raw.size(); ++i) raw[i] = char(uint8_t(raw[i]) + uint8_t(raw_above[i]));
    }
    filtered += char(2);
    for (size_t i = 0; i < raw.size(); ++i) filtered += char(uint8_t(raw[i]) - uint8_t(raw_above[i]));
    raw_above = raw;
  }
  z_stream z{};
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 9, Z_HUFFMAN_ONLY);
  std::string out(deflateBound(&z, filtered.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(filtered.data());
  z.avail_in = uInt(filtered.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  const size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

// The attempts beyond the strategy each count where they win: dots a few
// rows tall (6) store every row filtered against the row above; dots much
// taller (12, blocks of 30) take the full search, which finds whole dots one
// row up and gives about half the filtered file.
TEST(PngEncoder, TallDotsTakeTheFilterOrTheSearchWhicheverIsSmaller) {
  PngEncoder encoder;
  std::vector<uint8_t> png;
  DrawingSurface six;
  WindowDraw({{{Field::DotSize, "6"}}, kSpiral, kDots, kCircular, 3}, six);
  encoder.Encode(six, png);
  const StoredRows filtered = Stored(png);
  for (const std::string& row : filtered.rows) ASSERT_EQ(row[0], 2) << "each row filtered against the row above";

  DrawingSurface twelve;
  WindowDraw(
      {{{Field::DotSize, "12"}, {Field::BlockSizeX, "30"}, {Field::BlockSizeY, "30"}}, kSpiral, kDots, kCircular, 3},
      twelve);
  encoder.Encode(twelve, png);
  const StoredRows searched = Stored(png);
  EXPECT_LT(double(searched.compressed), 0.7 * double(UpFilteredHuffmanSize(searched)));
  EXPECT_TRUE(Pixels(Decode(png)) == twelve.Pixels());
}

}  // namespace
}  // namespace vorlane::render
