#include "bmp_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "drawing_surface.h"
#include "safe_file.h"

namespace vorlane {

namespace {
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
// Each pixel is blue, green, red, 0: the stored 0xFFRRGGBB without its top
// byte, in little-endian order.
void PackPixels(const uint32_t* src, size_t n, uint8_t* d) {
  if constexpr (std::endian::native == std::endian::little) {
    // The same bytes, a word at a time.
    for (size_t x = 0; x < n; ++x, d += 4) {
      const uint32_t p = src[x] & 0x00FFFFFFu;
      std::memcpy(d, &p, 4);
    }
  } else {
    for (size_t x = 0; x < n; ++x, d += 4) {
      const uint32_t p = src[x];
      d[0] = uint8_t(p);
      d[1] = uint8_t(p >> 8);
      d[2] = uint8_t(p >> 16);
      d[3] = 0;
    }
  }
}
}  // namespace

std::array<uint8_t, kBmpHeaderSize> BmpHeader(int32_t width, int32_t height) {
  const uint32_t image_size = uint32_t(width) * uint32_t(height) * 4u;
  std::array<uint8_t, kBmpHeaderSize> h{};
  h[0] = 'B';
  h[1] = 'M';
  Put32(&h[2], kBmpHeaderSize + image_size);
  Put32(&h[10], kBmpHeaderSize);
  Put32(&h[14], 40);
  Put32(&h[18], uint32_t(width));
  Put32(&h[22], uint32_t(height));
  Put16(&h[26], 1);
  Put16(&h[28], 32);
  Put32(&h[34], image_size);
  return h;
}

void EncodeBmp(int32_t width, int32_t height, const uint32_t* pixels, std::vector<uint8_t>& bytes) {
  const auto header = BmpHeader(width, height);
  const size_t row_bytes = size_t(width) * 4u;
  bytes.resize(header.size() + row_bytes * size_t(height));
  std::copy(header.begin(), header.end(), bytes.begin());
  uint8_t* d = bytes.data() + header.size();
  for (int32_t y = height - 1; y >= 0; --y, d += row_bytes) {
    PackPixels(pixels + size_t(y) * size_t(width), size_t(width), d);
  }
}

void WriteBmpFile(const std::string& file_name, int32_t width, int32_t height, const uint32_t* pixels) {
  SafeFileWriter out(file_name);
  const auto header = BmpHeader(width, height);
  out.Write(header.data(), header.size());
  // Rows go out bottom row first, through a buffer of fixed size so that a
  // large picture needs no second copy.
  constexpr size_t kChunkPixels = 16384;
  std::vector<uint8_t> buffer(kChunkPixels * 4u);
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint32_t* src = pixels + size_t(y) * size_t(width);
    for (size_t x0 = 0; x0 < size_t(width); x0 += kChunkPixels) {
      const size_t n = std::min(kChunkPixels, size_t(width) - x0);
      PackPixels(src + x0, n, buffer.data());
      out.Write(buffer.data(), n * 4u);
    }
  }
  out.Commit();
}

// Here rather than with the surface, so that drawing needs no file code.
void DrawingSurface::SaveToFile(const std::string& file_name) const {
  WriteBmpFile(file_name, width_, height_, pixels_.data());
}

}  // namespace vorlane
