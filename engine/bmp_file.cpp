#include "bmp_file.h"

#include <algorithm>

#include "drawing_surface.h"
#include "safe_file.h"

namespace vorlane {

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
      PackBmpPixels(src + x0, n, buffer.data());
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
