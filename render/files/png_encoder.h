#pragma once
// PNG files of finished pictures, through libpng: greyscale, never a palette.
// A picture of black and white only is packed at 1 bit per pixel (0 black,
// 1 white), any other at 8 bits. The compression uses zlib's Huffman-only or
// run-length strategy, picked per picture from the packed rows: both cost a
// fraction of a full match search, and on stimulus pictures they give files
// no larger than a search at a middle level does. A black-and-white picture
// far from those is compressed again, and the smallest file kept: with rows
// filtered against the row above (dots taller than two rows, long lines), and
// with a full match search where that runs fast or the filter does not help
// (mostly white pictures, dots tens of rows tall, narrow canvases, dense
// grids).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drawing_surface.h"
#include "grey_picture.h"

namespace vorlane::render {

// PNG takes sides from 1 to 1,000,000 pixels (the PNG library's limit).
inline constexpr int32_t kMaxPngSide = 1'000'000;
inline bool PngTakesSize(int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPngSide && height <= kMaxPngSide;
}
// Fails for a size PNG does not take, naming the file.
void CheckPngSize(int32_t width, int32_t height, const std::string& file);

// Encodes picture after picture, keeping the memory libpng, zlib and the
// packed rows take from one picture to the next: a fresh allocation for
// each would be zeroed page by page again. One encoder per thread.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // Replace out's content with the PNG bytes; fail as the functions below.
  void Encode(const GreyPicture& picture, std::vector<uint8_t>& out);
  void Encode(const DrawingSurface& surface, std::vector<uint8_t>& out);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Text of a picture's record: keyword (Latin-1 letters, 1 to 79 bytes) and
// UTF-8 text.
using PngText = std::vector<std::pair<std::string, std::string>>;

// Adds each entry as an uncompressed iTXt chunk (UTF-8 text) before the
// file's end: pixels and compression stay as they are.
void AddPngText(std::vector<uint8_t>& png, const PngText& text);

// The picture as PNG bytes: 1-bit grey when picture.two_level is set (every
// level then must be 0 or 255; any level below 128 is taken as black), 8-bit
// grey otherwise. Fails with the write-error message for an empty picture, one
// whose levels do not fill it, or one whose side is beyond the format's
// limit, and with the out-of-resources message when memory runs out.
std::vector<uint8_t> EncodePng(const GreyPicture& picture);

// The surface as PNG bytes, packed straight from its pixels in one pass. A
// drawn pattern is black and white, so it goes out at 1 bit per pixel; a
// surface holding other colours (none the engine draws) is still written
// exactly, as 8-bit grey when every pixel is grey and as 8-bit RGB
// otherwise. Fails as EncodePng(GreyPicture) does.
std::vector<uint8_t> EncodePng(const DrawingSurface& surface);

}  // namespace vorlane::render
