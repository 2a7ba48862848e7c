#include "picture_writer.h"

#include <algorithm>
#include <cctype>

#include "bmp_file.h"
#include "safe_file.h"

namespace vorlane::render {

bool IsPngName(std::string_view name) {
  constexpr std::string_view kSuffix = ".png";
  if (name.size() < kSuffix.size()) return false;
  return std::equal(kSuffix.begin(), kSuffix.end(), name.end() - kSuffix.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::vector<uint8_t> EncodePicture(const DrawingSurface& surface, const std::string& file) {
  if (IsPngName(file)) return EncodePng(surface);
  return EncodeBmp(surface.Width(), surface.Height(), surface.Pixels().data());
}

void WritePicture(const DrawingSurface& surface, const std::string& file) {
  const std::vector<uint8_t> bytes = EncodePicture(surface, file);
  SafeFileWriter writer(file);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit();
}

}  // namespace vorlane::render
