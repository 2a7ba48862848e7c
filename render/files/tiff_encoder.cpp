/*
 * Makes TIFF files with libtiff through client callbacks that read, write and seek in a
 * MemoryFile. For a single picture or a set of pages, EncodeTiff writes into a byte vector. For a
 * stack, TiffPages points the same callbacks at a SpillFile. WritePage sets one page's tags and
 * writes its rows as scanlines, then ends the page's directory. Failures inside the callbacks
 * cannot throw through libtiff, so they set flags that the callers check after closing.
 */
#include "tiff_encoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "failure.h"
#include "spill_file.h"

namespace vorlane::render {

namespace {

// The file in memory that libtiff writes to (and reads back from, to link
// its pages); or, for a stack, a file on disk.
struct MemoryFile {
  std::vector<uint8_t>* bytes;
  uint64_t pos = 0;
  // Set by a failed resize, so that a libtiff error can be reported as running out of memory.
  bool out_of_memory = false;
  SpillFile* spill = nullptr;
  // Set by a failed spill read or write; checked by TiffPages::Finish once the file is closed.
  bool write_failed = false;
};

tsize_t OnRead(thandle_t handle, tdata_t data, tsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (file->spill) {
    try {
      const size_t n = file->spill->ReadAt(file->pos, data, size_t(size));
      file->pos += n;
      return tsize_t(n);
    } catch (const Failure&) {
      file->write_failed = true;
      return -1;
    }
  }
  // Reading at or past the end gives 0 bytes rather than failing: with 100 bytes and pos 120,
  // available is 0.
  const uint64_t available = file->pos < file->bytes->size() ? file->bytes->size() - file->pos : 0;
  const uint64_t n = std::min<uint64_t>(available, static_cast<uint64_t>(size));
  if (n > 0) std::memcpy(data, file->bytes->data() + file->pos, n);
  file->pos += n;
  return static_cast<tsize_t>(n);
}

tsize_t OnWrite(thandle_t handle, tdata_t data, tsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (file->spill) {
    try {
      file->spill->WriteAt(file->pos, data, size_t(size));
    } catch (const Failure&) {
      file->write_failed = true;
      return -1;
    }
    // pos moves past the written bytes; the spill file records its own new size.
    file->pos += uint64_t(size);
    return size;
  }
  try {
    // A seek past the end followed by a write grows the vector, and the gap is filled with zeros.
    if (file->pos + uint64_t(size) > file->bytes->size()) file->bytes->resize(file->pos + uint64_t(size));
  } catch (const std::bad_alloc&) {
    file->out_of_memory = true;
    return -1;
  }
  std::memcpy(file->bytes->data() + file->pos, data, static_cast<size_t>(size));
  file->pos += uint64_t(size);
  return size;
}

uint64_t FileSize(const MemoryFile& file) { return file.spill ? file.spill->Size() : file.bytes->size(); }

toff_t OnSeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  switch (whence) {
    case SEEK_SET: file->pos = offset; break;
    case SEEK_CUR: file->pos += offset; break;
    // Any other whence leaves pos as it is.
    case SEEK_END: file->pos = FileSize(*file) + offset; break;
  }
  return file->pos;
}

int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t handle) { return FileSize(*static_cast<MemoryFile*>(handle)); }
// Returning 0 maps nothing, so libtiff reads through OnRead instead.
int OnMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void OnUnmap(thandle_t, tdata_t, toff_t) {}

// libtiff's messages would go to standard error; a failure is reported as
// the program's own message instead.
void Quiet() {
  static std::once_flag once;
  // Done once per process, even when several threads encode at once.
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

void WritePage(TIFF* tiff, const GreyPicture& picture, const std::string& description, const std::string& software,
               size_t page, size_t pages, std::vector<uint8_t>& row, bool eight_bit = false) {
  // Two-level pictures are packed at 1 bit unless the caller asks for 8, as TiffPages does.
  const bool one_bit = picture.two_level && !eight_bit;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, one_bit ? 1 : 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One strip holds the whole page.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(picture.height));
  // Page tags appear only in files of more than one page.
  if (pages > 1) {
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pages));
  }
  if (!description.empty()) TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
  if (!software.empty()) TIFFSetField(tiff, TIFFTAG_SOFTWARE, software.c_str());
  const size_t width = size_t(picture.width);
  row.assign(one_bit ? (width + 7) / 8 : width, 0);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* levels = picture.levels.data() + size_t(y) * width;
    if (one_bit) {
      std::fill(row.begin(), row.end(), 0);
      for (size_t x = 0; x < width; ++x) {
        // Bit 7 of each byte is the leftmost pixel: for x = 9, byte 1 gets 0x80 >> 1, which is
        // 0x40. A width of 10 takes (10 + 7) / 8 = 2 bytes a row.
        if (levels[x] >= 128) row[x / 8] |= uint8_t(0x80u >> (x % 8));
      }
    } else {
      std::memcpy(row.data(), levels, width);
    }
    if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0) throw Failure(msg::kWriteError);
  }
  // Ends this page's directory, so the next fields set begin a new page.
  if (!TIFFWriteDirectory(tiff)) throw Failure(msg::kWriteError);
}

bool Fills(const GreyPicture& page) {
  // The levels must hold exactly width x height bytes; a page of 0 rows or 0 columns is refused.
  return page.width >= 1 && page.height >= 1 && page.levels.size() == size_t(page.width) * size_t(page.height);
}

// "w": classic TIFF, which every reader takes; a file past 4 GB asks for
// BigTIFF ("w8").
const char* ModeFor(uint64_t pixels) { return pixels >= (uint64_t{1} << 32) - (uint64_t{1} << 24) ? "w8" : "w"; }

}  // namespace

struct TiffPages::File {
  std::vector<uint8_t> bytes;  // unused: the pages go to the spill file
  MemoryFile memory{&bytes};
  TIFF* tiff = nullptr;
  std::vector<uint8_t> row;
};

TiffPages::TiffPages(uint64_t pixels, uint32_t pages, std::string description, std::string software, SpillFile& file)
    : file_(std::make_unique<File>()),
      pages_(pages),
      description_(std::move(description)),
      software_(std::move(software)) {
  Quiet();
  // Set before the open, since libtiff may use the callbacks while opening.
  file_->memory.spill = &file;
  file_->tiff = TIFFClientOpen("stack", ModeFor(pixels), &file_->memory, OnRead, OnWrite, OnSeek, OnClose, OnSize,
                               OnMap, OnUnmap);
  if (file_->tiff == nullptr) throw Failure(msg::kOutOfResources);
}

TiffPages::~TiffPages() {
  if (file_->tiff != nullptr) TIFFClose(file_->tiff);
}

void TiffPages::Add(const GreyPicture& page) {
  // The page is checked before anything of it is written.
  if (!Fills(page)) throw Failure(msg::kWriteError);
  try {
    WritePage(file_->tiff, page, description_, software_, written_, pages_, file_->row, true);
  } catch (...) {
    // Only set for memory files, so a failure in a spill file rethrows the original error.
    if (file_->memory.out_of_memory) throw Failure(msg::kOutOfResources);
    throw;
  }
  ++written_;
}

void TiffPages::Finish() {
  TIFFClose(file_->tiff);
  file_->tiff = nullptr;
  // TIFFClose returns nothing, so a failed write during its final flush is seen only through the
  // flag.
  if (file_->memory.write_failed) throw Failure(msg::kWriteError);
}

void EncodeTiff(const std::vector<const GreyPicture*>& pages, std::vector<uint8_t>& bytes,
                const std::string& description, const std::string& software) {
  Quiet();
  // Every page is checked before bytes is cleared, so a bad page leaves the caller's bytes as they
  // were.
  for (const GreyPicture* page : pages) {
    if (!Fills(*page)) throw Failure(msg::kWriteError);
  }
  bytes.clear();
  MemoryFile file{&bytes};
  uint64_t size = 0;
  // The sum of all levels, the pixel count that picks classic TIFF or BigTIFF.
  for (const GreyPicture* page : pages) size += page->levels.size();
  TIFF* tiff =
      TIFFClientOpen("picture", ModeFor(size), &file, OnRead, OnWrite, OnSeek, OnClose, OnSize, OnMap, OnUnmap);
  if (tiff == nullptr) throw Failure(msg::kOutOfResources);
  try {
    std::vector<uint8_t> row;
    for (size_t k = 0; k < pages.size(); ++k) WritePage(tiff, *pages[k], description, software, k, pages.size(), row);
  } catch (...) {
    // Closed before rethrowing, so libtiff's handle does not outlive the MemoryFile on the stack.
    TIFFClose(tiff);
    if (file.out_of_memory) throw Failure(msg::kOutOfResources);
    throw;
  }
  TIFFClose(tiff);
  // The final writes during the close can also run out of memory.
  if (file.out_of_memory) throw Failure(msg::kOutOfResources);
}

}  // namespace vorlane::render
