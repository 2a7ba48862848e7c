#pragma once
// The file formats of pictures, chosen by the name's extension.
#include <optional>
#include <string_view>

namespace vorlane::render {

// Npy, Matroska and WebM hold the frames of a sequence as one stack (a
// TIFF file may too, a page a frame).
enum class PictureFormat { Bmp, Png, Tiff, Npy, Matroska, WebM };

// .bmp, .png, .tif, .tiff, .npy, .mkv or .webm in any case; a name without
// an extension is a BMP file, as the window saves it. Empty for any other
// extension.
std::optional<PictureFormat> PictureFormatOf(std::string_view name);

// Whether a file of the format holds the frames of a sequence, and whether
// it holds nothing else.
inline bool HoldsStack(PictureFormat f) {
  return f == PictureFormat::Tiff || f == PictureFormat::Npy || f == PictureFormat::Matroska ||
         f == PictureFormat::WebM;
}
inline bool StackOnly(PictureFormat f) { return HoldsStack(f) && f != PictureFormat::Tiff; }
inline bool IsVideo(PictureFormat f) { return f == PictureFormat::Matroska || f == PictureFormat::WebM; }

}  // namespace vorlane::render
