#include "png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "failure.h"

namespace vorlane::render {

void CheckPngSize(int32_t width, int32_t height, const std::string& file) {
  if (width < 1 || height < 1) throw Failure("a PNG picture needs a canvas of at least 1 x 1 pixels: '" + file + "'");
  if (!PngTakesSize(width, height)) {
    throw Failure("a PNG picture has at most " + std::to_string(kMaxPngSide) + " pixels a side: '" + file + "'");
  }
}

namespace {

// The rows of a picture as libpng takes them, packed to their bit depth, with
// what the packing learned about them on the way.
struct PackedRows {
  int32_t width = 0;
  int32_t height = 0;
  int bit_depth = 8;
  int color_type = PNG_COLOR_TYPE_GRAY;
  size_t stride = 0;  // bytes per row
  std::vector<uint8_t> bytes;
  // Of the packed bytes: how many differ from the byte before them in their
  // row, how many hold a dark pixel (are not all white), and how many equal
  // the byte above them.
  uint64_t changes = 0;
  uint64_t dark = 0;
  uint64_t same_above = 0;
};

// Huffman-only coding wins where the rows change often but are not noise;
// run-length coding wins on rows that are mostly one long run (sparse dots,
// big dots, blank canvas) and on dense rows whose bytes repeat. The bounds
// come from sets of every style, field, grid and dot size.
int Strategy(const PackedRows& rows) {
  const double share = double(rows.changes) / double(rows.stride * size_t(rows.height));
  return share >= 0.3 && share <= 0.7 ? Z_HUFFMAN_ONLY : Z_RLE;
}

// The attempts beyond that strategy worth their time on a black-and-white
// picture; on the window's stimulus pictures (dots of two rows, blocks of
// ten: 24 % dark, 42-44 % of the dark bytes as the byte above, 40 % changes)
// there are none.
struct OtherAttempts {
  // Rows filtered against the row above and Huffman-coded, where many dark
  // bytes repeat the byte above (dots taller than two rows) or nearly every
  // byte changes (long lines, dense grids): the repeats become zeros, at the
  // strategy's own cost. Where that does not win either, a full match search.
  bool up = false;
  // A full match search at once, where it runs fast or finds what the others
  // miss: most of the picture white (sparse dots, large blocks, a blank
  // canvas), dark bytes that almost all repeat (dots tens of rows tall), or
  // rows of at most 32 bytes (256 pixels), where a match one row up is a
  // short distance.
  bool search = false;
};

OtherAttempts AttemptsFor(const PackedRows& rows) {
  if (rows.bit_depth != 1) return {};
  const double bytes = double(rows.stride * size_t(rows.height));
  const double dark = double(rows.dark) / bytes;
  const double repeated = rows.dark == 0 ? 1.0 : double(rows.same_above) / double(rows.dark);
  const double changes = double(rows.changes) / bytes;
  return {repeated >= 0.46 || changes > 0.75, dark < 0.15 || repeated >= 0.9 || rows.stride <= 32};
}

// The blocks libpng and zlib ask for, kept when freed and handed out again
// for the same size: each picture asks for the same few blocks.
class BlockCache {
 public:
  ~BlockCache() {
    for (Block* b : free_) std::free(b);
  }
  void* Allocate(size_t size) {
    for (size_t i = 0; i < free_.size(); ++i) {
      if (free_[i]->size == size) {
        Block* b = free_[i];
        free_.erase(free_.begin() + std::ptrdiff_t(i));
        return b + 1;
      }
    }
    auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (b == nullptr) return nullptr;
    b->size = size;
    return b + 1;
  }
  void Free(void* p) noexcept {
    if (p == nullptr) return;
    Block* b = static_cast<Block*>(p) - 1;
    if (free_.size() < kMaxBlocks) {
      try {
        free_.push_back(b);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
    std::free(b);
  }

 private:
  struct alignas(16) Block {
    size_t size;
  };
  static constexpr size_t kMaxBlocks = 32;
  std::vector<Block*> free_;
};

struct Sink {
  std::vector<uint8_t>* out;
  BlockCache* memory;
  bool out_of_memory = false;
};

png_voidp OnMalloc(png_structp png, png_alloc_size_t size) {
  return static_cast<Sink*>(png_get_mem_ptr(png))->memory->Allocate(size);
}

void OnFree(png_structp png, png_voidp p) { static_cast<Sink*>(png_get_mem_ptr(png))->memory->Free(p); }

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  if (std::string_view(message).find("memory") != std::string_view::npos) sink->out_of_memory = true;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
  }
  // Outside the handler: libpng leaves by longjmp.
  if (sink->out_of_memory) png_error(png, "out of memory");
}

void OnFlush(png_structp) {}

// How the rows are compressed: the PNG row filter, a zlib strategy and level.
struct Compression {
  int filter;
  int strategy;
  int level;
};

// libpng reports failures by longjmp: nothing here owns a resource or has a
// destructor, so the jump skips no cleanup.
bool WriteWithLibpng(png_structp png, png_infop info, const PackedRows& rows, png_bytepp row_pointers,
                     Compression compression) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), rows.bit_depth, rows.color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, compression.filter);
  png_set_compression_strategy(png, compression.strategy);
  png_set_compression_level(png, compression.level);
  png_set_compression_mem_level(png, 9);           // larger blocks: Huffman tables fitted to more data
  png_set_compression_buffer_size(png, 1u << 16);  // fewer IDAT chunks, each with its 12 bytes of framing
  png_write_info(png, info);
  png_write_image(png, row_pointers);
  png_write_end(png, info);
  return true;
}

void CompressWith(const PackedRows& rows, Compression compression, std::vector<png_bytep>& row_pointers,
                  BlockCache& memory, std::vector<uint8_t>& out) {
  out.clear();
  Sink sink{&out, &memory};
  png_structp png =
      png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning, &sink, OnMalloc, OnFree);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::bad_alloc();
  }
  png_set_write_fn(png, &sink, OnWrite, OnFlush);
  const bool ok = WriteWithLibpng(png, info, rows, row_pointers.data(), compression);
  png_destroy_write_struct(&png, &info);
  if (sink.out_of_memory) throw std::bad_alloc();
  if (!ok) throw Failure(msg::kWriteError);
}

// The strategy picked for the rows, then the other attempts worth making;
// the smallest file is kept (second holds each other attempt).
void Compress(const PackedRows& rows, std::vector<png_bytep>& row_pointers, BlockCache& memory,
              std::vector<uint8_t>& out, std::vector<uint8_t>& second) {
  if (rows.width <= 0 || rows.height <= 0) throw Failure(msg::kWriteError);
  row_pointers.resize(size_t(rows.height));
  for (size_t y = 0; y < row_pointers.size(); ++y) {
    row_pointers[y] = const_cast<png_bytep>(rows.bytes.data() + y * rows.stride);
  }
  // Unfiltered rows: the strategies work on the bytes as packed. They search
  // nothing, so the fastest level loses nothing.
  CompressWith(rows, {PNG_FILTER_NONE, Strategy(rows), Z_BEST_SPEED}, row_pointers, memory, out);
  const OtherAttempts other = AttemptsFor(rows);
  const auto keep_smaller = [&](Compression compression) {
    CompressWith(rows, compression, row_pointers, memory, second);
    const bool smaller = second.size() < out.size();
    if (smaller) out.swap(second);
    return smaller;
  };
  const bool up_won = other.up && keep_smaller({PNG_FILTER_UP, Z_HUFFMAN_ONLY, Z_BEST_SPEED});
  // Where the filter was worth trying, the search is too, even when the
  // filter won: dots taller than two rows compress to about half with a full
  // match search, which finds a whole dot one row up.
  if (other.search || other.up) keep_smaller({PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 6});
  (void)up_won;
}

void Layout(PackedRows& rows, int32_t width, int32_t height, int bit_depth, int channels) {
  rows.width = width;
  rows.height = height;
  rows.bit_depth = bit_depth;
  rows.color_type = channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  rows.stride = bit_depth == 1 ? (size_t(width) + 7) / 8 : size_t(width) * size_t(channels);
  rows.bytes.assign(rows.stride * size_t(height), 0);
}

// Counts, over the packed rows, the bytes that differ from the one before
// them and, for black-and-white rows (the only ones the other attempts are
// made for), the dark ones (a pixel below white) and the dark ones equal to
// the byte above.
void Measure(PackedRows& rows) {
  const size_t stride = rows.stride;
  uint64_t changes = 0, dark = 0, same_above = 0;
  if (rows.bit_depth != 1) {
    for (int32_t y = 0; y < rows.height; ++y) {
      const uint8_t* row = rows.bytes.data() + size_t(y) * stride;
      for (size_t i = 1; i < stride; ++i) changes += row[i] != row[i - 1];
    }
    rows.changes = changes;
    rows.dark = rows.same_above = 0;
    return;
  }
  const unsigned used = unsigned(rows.width) % 8;
  const uint8_t padding = used == 0 ? 0 : uint8_t(0xFFu >> used);  // the last byte's unused bits
  for (int32_t y = 0; y < rows.height; ++y) {
    const uint8_t* row = rows.bytes.data() + size_t(y) * stride;
    // The first row compares with itself: a dark byte there counts as
    // repeated, which a row of 1 in some hundreds does not move.
    const uint8_t* above = y > 0 ? row - stride : row;
    // Plain sums without branches, which the compiler unrolls.
    uint32_t row_changes = 0, row_dark = 0, row_same = 0;
    for (size_t i = 0; i + 1 < stride; ++i) {
      const uint32_t is_dark = row[i] != 0xFF;
      row_changes += row[i] != row[i + 1];
      row_dark += is_dark;
      row_same += is_dark & uint32_t(row[i] == above[i]);
    }
    const uint32_t last_dark = uint8_t(row[stride - 1] | padding) != 0xFF;
    changes += row_changes;
    dark += row_dark + last_dark;
    same_above += row_same + (last_dark & uint32_t(row[stride - 1] == above[stride - 1]));
  }
  rows.changes = changes;
  rows.dark = dark;
  rows.same_above = same_above;
}

// The 8-bit rows of a surface that is not black and white only.
void SurfaceLevels(const DrawingSurface& surface, PackedRows& rows) {
  const auto& pixels = surface.Pixels();
  bool grey = true;
  for (uint32_t p : pixels) {
    const uint32_t r = (p >> 16) & 0xFFu, g = (p >> 8) & 0xFFu, b = p & 0xFFu;
    grey = grey && r == g && g == b;
  }
  Layout(rows, surface.Width(), surface.Height(), 8, grey ? 1 : 3);
  uint8_t* d = rows.bytes.data();
  for (uint32_t p : pixels) {
    if (grey) {
      *d++ = uint8_t(p);
    } else {
      *d++ = uint8_t(p >> 16);
      *d++ = uint8_t(p >> 8);
      *d++ = uint8_t(p);
    }
  }
}

// Bit-reversed bytes: the packing reads pixel 0 into bit 0, PNG wants it in bit 7.
constexpr std::array<uint8_t, 256> kReversed = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned r = 0;
    for (int k = 0; k < 8; ++k) r |= ((v >> k) & 1u) << (7 - k);
    table[v] = uint8_t(r);
  }
  return table;
}();

// Eight pixels as their bits (pixel 0 in bit 0, white 1); sets other when
// one of them is neither black nor white.
inline uint32_t EightPixels(const uint32_t* src, uint32_t& other) {
  constexpr uint32_t kB = ToPixel(kBlack), kW = ToPixel(kWhite);
#if defined(__SSE2__)
  const __m128i black = _mm_set1_epi32(int(kB)), white = _mm_set1_epi32(int(kW));
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4));
  const auto mask = [](__m128i a, __m128i b) {
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(a))) | uint32_t(_mm_movemask_ps(_mm_castsi128_ps(b))) << 4;
  };
  const uint32_t is_black = mask(_mm_cmpeq_epi32(lo, black), _mm_cmpeq_epi32(hi, black));
  const uint32_t is_white = mask(_mm_cmpeq_epi32(lo, white), _mm_cmpeq_epi32(hi, white));
  other |= (is_black | is_white) ^ 0xFFu;
  return is_black ^ 0xFFu;
#else
  uint32_t bits = 0;
  for (int k = 0; k < 8; ++k) {
    const uint32_t p = src[k];
    bits |= uint32_t(p != kB) << k;
    other |= uint32_t(p != kB) & uint32_t(p != kW);
  }
  return bits;
#endif
}

}  // namespace

struct PngEncoder::State {
  PackedRows rows;
  std::vector<png_bytep> row_pointers;
  BlockCache memory;
  std::vector<uint8_t> second;  // a second attempt's file
};

PngEncoder::PngEncoder() : state_(std::make_unique<State>()) {}
PngEncoder::~PngEncoder() = default;

void PngEncoder::Encode(const GreyPicture& picture, std::vector<uint8_t>& out) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.levels.size() != size_t(picture.width) * size_t(picture.height)) {
    throw Failure(msg::kWriteError);
  }
  PackedRows& rows = state_->rows;
  Layout(rows, picture.width, picture.height, picture.two_level ? 1 : 8, 1);
  const size_t width = size_t(picture.width);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* src = picture.levels.data() + size_t(y) * width;
    uint8_t* dst = rows.bytes.data() + size_t(y) * rows.stride;
    if (!picture.two_level) {
      std::memcpy(dst, src, width);
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      if (src[x] >= 128) dst[x >> 3] |= uint8_t(0x80u >> (x & 7));
    }
  }
  Measure(rows);
  Compress(rows, state_->row_pointers, state_->memory, out, state_->second);
}

void PngEncoder::Encode(const DrawingSurface& surface, std::vector<uint8_t>& out) {
  if (surface.Width() <= 0 || surface.Height() <= 0) throw Failure(msg::kWriteError);
  constexpr uint32_t kB = ToPixel(kBlack), kW = ToPixel(kWhite);
  PackedRows& rows = state_->rows;
  Layout(rows, surface.Width(), surface.Height(), 1, 1);
  const size_t width = size_t(surface.Width());
  const size_t whole = width / 8;
  uint32_t other = 0;  // set when a pixel is neither black nor white
  for (int32_t y = 0; y < surface.Height(); ++y) {
    const uint32_t* src = surface.Pixels().data() + size_t(y) * width;
    uint8_t* dst = rows.bytes.data() + size_t(y) * rows.stride;
    // One pass: each pixel becomes its bit (white 1) and is checked for
    // being black or white.
    for (size_t i = 0; i < whole; ++i, src += 8) dst[i] = kReversed[EightPixels(src, other)];
    if (whole < rows.stride) {
      uint32_t byte = 0;
      for (size_t k = 0; k < width - whole * 8; ++k) {
        const uint32_t p = src[k];
        byte |= uint32_t(p != kB) << (7 - k);
        other |= uint32_t(p != kB) & uint32_t(p != kW);
      }
      dst[whole] = uint8_t(byte);
    }
  }
  if (other != 0) SurfaceLevels(surface, rows);
  Measure(rows);
  Compress(rows, state_->row_pointers, state_->memory, out, state_->second);
}

namespace {

// One picture with an encoder of its own; running out of memory is the
// resource failure the program reports.
template <typename Picture>
std::vector<uint8_t> EncodeOne(const Picture& picture) {
  try {
    std::vector<uint8_t> out;
    PngEncoder().Encode(picture, out);
    return out;
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
}

}  // namespace

void AddPngText(std::vector<uint8_t>& png, const PngText& text) {
  // IEND is the last 12 bytes: length 0, type, CRC.
  if (text.empty() || png.size() < 12) return;
  std::vector<uint8_t> chunks;
  const auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) chunks.push_back(uint8_t(v >> shift));
  };
  for (const auto& [keyword, value] : text) {
    std::vector<uint8_t> data(keyword.begin(), keyword.end());
    // Keyword, no compression, no language tag, no translated keyword.
    const uint8_t after_keyword[] = {0, 0, 0, 0, 0};
    data.insert(data.end(), std::begin(after_keyword), std::end(after_keyword));
    data.insert(data.end(), value.begin(), value.end());
    put32(uint32_t(data.size()));
    const uint8_t type[] = {'i', 'T', 'X', 't'};
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, type, 4);
    crc = crc32(crc, data.data(), uInt(data.size()));
    chunks.insert(chunks.end(), std::begin(type), std::end(type));
    chunks.insert(chunks.end(), data.begin(), data.end());
    put32(uint32_t(crc));
  }
  png.insert(png.end() - 12, chunks.begin(), chunks.end());
}

std::vector<uint8_t> EncodePng(const GreyPicture& picture) { return EncodeOne(picture); }
std::vector<uint8_t> EncodePng(const DrawingSurface& surface) { return EncodeOne(surface); }

}  // namespace vorlane::render
