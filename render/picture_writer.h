#pragma once
// Writes a drawn picture: a 32-bit BMP file exactly as the window saves it,
// PNG (greyscale: 1 bit for a black-and-white picture, 8 bits otherwise) or
// TIFF through Qt's image writer, chosen by the name's extension.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_surface.h"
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

// True for a name ending in ".png", in any case.
bool IsPngName(std::string_view name);

// The surface as PNG bytes: 1 bit per pixel when it holds only black and
// white (as every drawn pattern does), 8-bit RGB otherwise. Fails with the write-error message when Qt cannot
// encode it (an empty surface).
std::vector<char> EncodePng(const DrawingSurface& surface);

// Writes the surface under the name, replacing an existing file only once
// the new one is complete. Fails as the window's save does.
void WritePicture(const DrawingSurface& surface, const std::string& file);

// Writes a grey picture in the name's format; a BMP holds each level in all
// three colours.
void WritePicture(const GreyPicture& picture, const std::string& file);

}  // namespace vorlane::render
