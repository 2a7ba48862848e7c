#include "png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string_view>

#include "failure.h"

namespace vorlane::render {

namespace {

// The rows of a picture as libpng takes them, packed to their bit depth, with
// what the packing learned about them on the way.
struct PackedRows {
  int32_t width = 0;
  int32_t height = 0;
  int bit_depth = 8;
  int color_type = PNG_COLOR_TYPE_GRAY;
  size_t stride = 0;  // bytes per row
  std::vector<uint8_t> bytes;
  // How many packed bytes differ from the byte before them in their row.
  uint64_t changes = 0;
};

// Huffman-only coding wins where the rows change often but are not noise;
// run-length coding wins on rows that are mostly one long run (sparse dots,
// big dots, blank canvas) and on dense rows whose bytes repeat. The bounds
// come from sets of every style, field, grid and dot size.
int Strategy(const PackedRows& rows) {
  const double share = double(rows.changes) / double(rows.stride * size_t(rows.height));
  return share >= 0.3 && share <= 0.7 ? Z_HUFFMAN_ONLY : Z_RLE;
}

struct Sink {
  std::vector<uint8_t>* out;
  bool out_of_memory = false;
};

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  if (std::string_view(message).find("memory") != std::string_view::npos) sink->out_of_memory = true;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
  }
  // Outside the handler: libpng leaves by longjmp.
  if (sink->out_of_memory) png_error(png, "out of memory");
}

void OnFlush(png_structp) {}

// libpng reports failures by longjmp: nothing here owns a resource or has a
// destructor, so the jump skips no cleanup.
bool WriteWithLibpng(png_structp png, png_infop info, const PackedRows& rows, png_bytepp row_pointers) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), rows.bit_depth, rows.color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Unfiltered rows: the strategies above work on the bytes as packed.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, Strategy(rows));
  png_set_compression_level(png, Z_BEST_SPEED);  // the two strategies search nothing at any level
  png_set_compression_mem_level(png, 9);         // larger blocks: Huffman tables fitted to more data
  png_set_compression_buffer_size(png, 1u << 16);  // fewer IDAT chunks, each with its 12 bytes of framing
  png_write_info(png, info);
  png_write_image(png, row_pointers);
  png_write_end(png, info);
  return true;
}

std::vector<uint8_t> Compress(const PackedRows& rows) {
  if (rows.width <= 0 || rows.height <= 0) throw Failure(msg::kWriteError);
  std::vector<png_bytep> row_pointers(size_t(rows.height));
  for (size_t y = 0; y < row_pointers.size(); ++y) {
    row_pointers[y] = const_cast<png_bytep>(rows.bytes.data() + y * rows.stride);
  }
  std::vector<uint8_t> out;
  out.reserve(rows.bytes.size() / 4 + 1024);
  Sink sink{&out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::bad_alloc();
  }
  png_set_write_fn(png, &sink, OnWrite, OnFlush);
  const bool ok = WriteWithLibpng(png, info, rows, row_pointers.data());
  png_destroy_write_struct(&png, &info);
  if (sink.out_of_memory) throw std::bad_alloc();
  if (!ok) throw Failure(msg::kWriteError);
  return out;
}

PackedRows Layout(int32_t width, int32_t height, int bit_depth, int channels) {
  PackedRows rows;
  rows.width = width;
  rows.height = height;
  rows.bit_depth = bit_depth;
  rows.color_type = channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  rows.stride = bit_depth == 1 ? (size_t(width) + 7) / 8 : size_t(width) * size_t(channels);
  rows.bytes.resize(rows.stride * size_t(height));
  return rows;
}

// Counts the bytes of each row that differ from the one before them.
void CountChanges(PackedRows& rows) {
  uint64_t changes = 0;
  for (int32_t y = 0; y < rows.height; ++y) {
    const uint8_t* row = rows.bytes.data() + size_t(y) * rows.stride;
    for (size_t i = 1; i < rows.stride; ++i) changes += row[i] != row[i - 1];
  }
  rows.changes = changes;
}

// The 8-bit rows of a surface that is not black and white only.
PackedRows SurfaceLevels(const DrawingSurface& surface) {
  const auto& pixels = surface.Pixels();
  bool grey = true;
  for (uint32_t p : pixels) {
    const uint32_t r = (p >> 16) & 0xFFu, g = (p >> 8) & 0xFFu, b = p & 0xFFu;
    grey = grey && r == g && g == b;
  }
  PackedRows rows = Layout(surface.Width(), surface.Height(), 8, grey ? 1 : 3);
  uint8_t* d = rows.bytes.data();
  for (uint32_t p : pixels) {
    if (grey) {
      *d++ = uint8_t(p);
    } else {
      *d++ = uint8_t(p >> 16);
      *d++ = uint8_t(p >> 8);
      *d++ = uint8_t(p);
    }
  }
  CountChanges(rows);
  return rows;
}

}  // namespace

std::vector<uint8_t> EncodePng(const GreyPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) throw Failure(msg::kWriteError);
  PackedRows rows = Layout(picture.width, picture.height, picture.two_level ? 1 : 8, 1);
  const size_t width = size_t(picture.width);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* src = picture.levels.data() + size_t(y) * width;
    uint8_t* dst = rows.bytes.data() + size_t(y) * rows.stride;
    if (!picture.two_level) {
      std::memcpy(dst, src, width);
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      if (src[x] >= 128) dst[x >> 3] |= uint8_t(0x80u >> (x & 7));
    }
  }
  CountChanges(rows);
  return Compress(rows);
}

std::vector<uint8_t> EncodePng(const DrawingSurface& surface) {
  if (surface.Width() <= 0 || surface.Height() <= 0) throw Failure(msg::kWriteError);
  constexpr uint32_t kB = ToPixel(kBlack), kW = ToPixel(kWhite);
  PackedRows rows = Layout(surface.Width(), surface.Height(), 1, 1);
  const size_t width = size_t(surface.Width());
  const size_t whole = width / 8;
  uint32_t other = 0;  // set when a pixel is neither black nor white
  uint64_t changes = 0;
  for (int32_t y = 0; y < surface.Height(); ++y) {
    const uint32_t* src = surface.Pixels().data() + size_t(y) * width;
    uint8_t* dst = rows.bytes.data() + size_t(y) * rows.stride;
    // One pass: each pixel becomes its bit (white 1), is checked for being
    // black or white, and each byte is compared with the one before it for
    // the choice of compression.
    for (size_t i = 0; i < whole; ++i, src += 8) {
      uint32_t byte = 0;
      for (int k = 0; k < 8; ++k) {
        const uint32_t p = src[k];
        byte = (byte << 1) | uint32_t(p != kB);
        other |= uint32_t(p != kB) & uint32_t(p != kW);
      }
      dst[i] = uint8_t(byte);
      changes += i > 0 && dst[i] != dst[i - 1];
    }
    if (whole < rows.stride) {
      uint32_t byte = 0;
      for (size_t k = 0; k < width - whole * 8; ++k) {
        const uint32_t p = src[k];
        byte |= uint32_t(p != kB) << (7 - k);
        other |= uint32_t(p != kB) & uint32_t(p != kW);
      }
      dst[whole] = uint8_t(byte);
      changes += whole > 0 && dst[whole] != dst[whole - 1];
    }
  }
  if (other != 0) return Compress(SurfaceLevels(surface));
  rows.changes = changes;
  return Compress(rows);
}

}  // namespace vorlane::render
