#pragma once
// The file formats of pictures, chosen by the name's extension.
#include <optional>
#include <string_view>

namespace vorlane::render {

enum class PictureFormat { Bmp, Png, Tiff };

// .bmp, .png, .tif or .tiff in any case; a name without an extension is a
// BMP file, as the window saves it. Empty for any other extension.
std::optional<PictureFormat> PictureFormatOf(std::string_view name);

}  // namespace vorlane::render
