#pragma once
// TIFF files of finished pictures, through libtiff: greyscale, uncompressed,
// 1 bit per pixel for a black-and-white picture (0 black) and 8 bits
// otherwise, one page per picture, written to memory.
#include <cstdint>
#include <string>
#include <vector>

#include "grey_picture.h"

namespace vorlane::render {

// Replaces bytes with a TIFF file of the pages, in order. description, when
// not empty, goes into each page's ImageDescription tag and software into
// Software. Fails with the write-error message for a page that is empty or
// whose levels do not fill it, and with the out-of-resources message when
// memory runs out.
void EncodeTiff(const std::vector<const GreyPicture*>& pages, std::vector<uint8_t>& bytes,
                const std::string& description = "", const std::string& software = "");

}  // namespace vorlane::render
