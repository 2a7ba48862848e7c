#pragma once
// TIFF files of finished pictures, through libtiff: greyscale, uncompressed,
// 1 bit per pixel for a black-and-white picture (0 black) and 8 bits
// otherwise, one page per picture, written to memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grey_picture.h"
#include "spill_file.h"

namespace vorlane::render {

// Replaces bytes with a TIFF file of the pages, in order. description, when
// not empty, goes into each page's ImageDescription tag and software into
// Software. Fails with the write-error message for a page that is empty or
// whose levels do not fill it, and with the out-of-resources message when
// memory runs out.
void EncodeTiff(const std::vector<const GreyPicture*>& pages, std::vector<uint8_t>& bytes,
                const std::string& description = "", const std::string& software = "");

// A TIFF file of a stack of frames, a page at a time, every page at 8 bits
// (one depth for the whole stack, as image tools read stacks), written into
// a spill file as the pages come: libtiff goes back to link each page to the
// next, so the file is handed on only once it ends.
class TiffPages {
 public:
  // pixels: of all the pages, for the choice of classic TIFF or BigTIFF.
  TiffPages(uint64_t pixels, uint32_t pages, std::string description, std::string software, SpillFile& file);
  ~TiffPages();
  TiffPages(const TiffPages&) = delete;
  TiffPages& operator=(const TiffPages&) = delete;
  // Fails as EncodeTiff does.
  void Add(const GreyPicture& page);
  // Ends the file, in the spill file.
  void Finish();

 private:
  struct File;
  std::unique_ptr<File> file_;
  uint32_t pages_;
  uint32_t written_ = 0;
  std::string description_, software_;
};

}  // namespace vorlane::render
