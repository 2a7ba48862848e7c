/*
 * Maps a file name to a picture format by its extension, in any case. A name with no extension
 * counts as a BMP; any other unknown extension gives an empty result.
 */
#include "picture_format.h"

#include <algorithm>
#include <cctype>

namespace vorlane::render {

namespace {
bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  // Only the name's characters are lowered, so each suffix must be written in lower case: "A.PNG"
  // matches ".png".
  return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}
}  // namespace

std::optional<PictureFormat> PictureFormatOf(std::string_view name) {
  if (EndsWith(name, ".bmp")) return PictureFormat::Bmp;
  if (EndsWith(name, ".png")) return PictureFormat::Png;
  if (EndsWith(name, ".tif") || EndsWith(name, ".tiff")) return PictureFormat::Tiff;
  if (EndsWith(name, ".npy")) return PictureFormat::Npy;
  if (EndsWith(name, ".mkv")) return PictureFormat::Matroska;
  if (EndsWith(name, ".webm")) return PictureFormat::WebM;
  // Only the part after the last slash counts, so "dir.v1/picture" has no extension.
  const size_t slash = name.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  // No extension (a dot only in front, as in ".hidden", is none): the
  // window's BMP.
  if (dot == std::string_view::npos || dot == 0) return PictureFormat::Bmp;
  // Such as "x.jpg".
  return std::nullopt;
}

}  // namespace vorlane::render
