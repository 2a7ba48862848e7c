#pragma once
// Writes a drawn picture: a 32-bit BMP file exactly as the window saves it,
// PNG (greyscale: 1 bit for a black-and-white picture, 8 bits otherwise) or
// TIFF through Qt's image writer, chosen by the name's extension.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_surface.h"
#include "failure.h"
#include "grey_picture.h"

namespace vorlane::render {

enum class PictureFormat { Bmp, Png, Tiff };

// The format of a name: .bmp, .png, .tif or .tiff in any case; a name
// without an extension is a BMP file, as the window saves it. Empty for any
// other extension.
std::optional<PictureFormat> PictureFormatOf(std::string_view name);

// Whether Qt's TIFF plugin is there to write .tif and .tiff.
bool TiffAvailable();

// "bmp, png, tif or tiff": the extensions this installation writes.
std::string WritableExtensions();

// True for a name ending in ".png", in any case. Inline, as the size checks
// below: the set plan uses them, and the plan is part of the Qt-free core that
// the Python module links.
inline bool IsPngName(std::string_view name) {
  constexpr std::string_view kSuffix = ".png";
  if (name.size() < kSuffix.size()) return false;
  return std::equal(kSuffix.begin(), kSuffix.end(), name.end() - kSuffix.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// PNG takes sides from 1 to 1,000,000 pixels (the PNG library's limit).
inline constexpr int32_t kMaxPngSide = 1'000'000;
inline bool PngTakesSize(int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPngSide && height <= kMaxPngSide;
}
// Fails for a size PNG does not take, naming the file.
inline void CheckPngSize(int32_t width, int32_t height, const std::string& file) {
  if (width < 1 || height < 1) throw Failure("a PNG picture needs a canvas of at least 1 x 1 pixels: '" + file + "'");
  if (!PngTakesSize(width, height)) {
    throw Failure("a PNG picture has at most " + std::to_string(kMaxPngSide) + " pixels a side: '" + file + "'");
  }
}

// The surface as PNG bytes: 1 bit per pixel when it holds only black and
// white (as every drawn pattern does), 8-bit RGB otherwise. Fails with
// "システム リソースが足りません" when memory runs out, with the write-error
// message when Qt cannot encode it.
std::vector<char> EncodePng(const DrawingSurface& surface);

// Writes the surface under the name, replacing an existing file only once
// the new one is complete. Fails as the window's save does, and, before the
// file is touched, for a PNG size out of range (CheckPngSize).
void WritePicture(const DrawingSurface& surface, const std::string& file);

// Writes a grey picture in the name's format; a BMP holds each level in all
// three colours. Fails as WritePicture above does.
void WritePicture(const GreyPicture& picture, const std::string& file);

}  // namespace vorlane::render
