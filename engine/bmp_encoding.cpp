// The BMP file's bytes in memory, apart from writing them, so that a front end
// without files (the browser build) saves the window's bytes too.
#include <algorithm>
#include <bit>
#include <cstring>

#include "bmp_file.h"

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
}  // namespace

void PackBmpPixels(const uint32_t* src, size_t n, uint8_t* d) {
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
    PackBmpPixels(pixels + size_t(y) * size_t(width), size_t(width), d);
  }
}

}  // namespace vorlane
