#include "picture_arrays.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "one_picture.h"
#include "place_columns.h"

namespace vorlane::mex {
namespace {

#if defined(__SSE2__)
// A 16 x 16 block of levels from rows in (stride in_stride) to columns out
// (stride out_stride): four rounds of interleaving the bytes of register j
// with those of register j + 8 turn rows into columns.
void TransposeBlock(const uint8_t* in, size_t in_stride, uint8_t* out, size_t out_stride) {
  __m128i rows[16], mixed[16];
  for (int i = 0; i < 16; ++i) rows[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * in_stride));
  for (int round = 0; round < 4; ++round) {
    for (int j = 0; j < 8; ++j) {
      mixed[2 * j] = _mm_unpacklo_epi8(rows[j], rows[j + 8]);
      mixed[2 * j + 1] = _mm_unpackhi_epi8(rows[j], rows[j + 8]);
    }
    for (int i = 0; i < 16; ++i) rows[i] = mixed[i];
  }
  for (int i = 0; i < 16; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * out_stride), rows[i]);
}
#endif

// Copies a picture's levels, top row first, into column-major storage of
// height rows. Level by level this pass took a third as long as the drawing
// itself (each level read from a cache line of its own), and Octave copies
// the result once more; in blocks of 16 x 16, where the processor has SSE2,
// it takes an eighth. Level by level elsewhere and at the right and bottom
// edges.
void Transpose(const render::GreyPicture& picture, uint8_t* out) {
  const size_t width = static_cast<size_t>(picture.width), height = static_cast<size_t>(picture.height);
  const uint8_t* levels = picture.levels.data();
  size_t block_width = 0, block_height = 0;
#if defined(__SSE2__)
  block_width = width / 16 * 16;
  block_height = height / 16 * 16;
  for (size_t r = 0; r < block_height; r += 16) {
    for (size_t c = 0; c < block_width; c += 16) {
      TransposeBlock(levels + r * width + c, width, out + c * height + r, height);
    }
  }
#endif
  for (size_t c = 0; c < width; ++c) {
    uint8_t* column = out + c * height;
    for (size_t r = c < block_width ? block_height : 0; r < height; ++r) column[r] = levels[r * width + c];
  }
}

// A column of n values read from every record, in a numeric class.
template <typename T, typename Record, typename Read>
mxArray* NumericColumn(mxClassID id, const std::vector<Record>& records, Read read) {
  mxArray* column = mxCreateNumericMatrix(records.size(), 1, id, mxREAL);
  T* cells = static_cast<T*>(mxGetData(column));
  for (size_t i = 0; i < records.size(); ++i) cells[i] = read(records[i]);
  return column;
}

template <typename Record, typename Read>
mxArray* LogicalColumn(const std::vector<Record>& records, Read read) {
  mxArray* column = mxCreateLogicalMatrix(records.size(), 1);
  mxLogical* cells = mxGetLogicals(column);
  for (size_t i = 0; i < records.size(); ++i) cells[i] = read(records[i]);
  return column;
}

// With glibc, a block the size of a picture is mapped afresh from the system
// at first, each of its pages faulting in when written: more than the
// drawing itself costs, on every call, since Octave copies the returned
// matrix into a block of its own too. Freeing one such block raises the
// threshold (mallopt(3), M_MMAP_THRESHOLD: "adjusted upward to the size of
// the freed block"), after which blocks up to that size come from the heap
// and are used again. One block of the size below which the drawer keeps its
// memory does so for the pictures of a staircase; it is never written, so it
// takes no memory.
void KeepPictureBlocksOnTheHeap() {
#ifdef __GLIBC__
  static const bool raised = [] {
    // volatile: the compiler would drop a block freed unused.
    void* volatile block = std::malloc(static_cast<size_t>(render::kKeptPixels) + 1);
    std::free(block);
    return true;
  }();
  (void)raised;
#endif
}

}  // namespace

mxArray* PictureMatrix(const render::GreyPicture& picture) {
  KeepPictureBlocksOnTheHeap();
  // Uninitialised: every level is written below.
  mxArray* matrix = mxCreateUninitNumericMatrix(static_cast<size_t>(picture.height), static_cast<size_t>(picture.width),
                                                mxUINT8_CLASS, mxREAL);
  Transpose(picture, static_cast<uint8_t*>(mxGetData(matrix)));
  return matrix;
}

mxArray* FrameArray(std::vector<render::GreyPicture>& frames) {
  const size_t height = frames.empty() ? 0 : static_cast<size_t>(frames.front().height);
  const size_t width = frames.empty() ? 0 : static_cast<size_t>(frames.front().width);
  KeepPictureBlocksOnTheHeap();
  const mwSize dims[3] = {static_cast<mwSize>(height), static_cast<mwSize>(width), static_cast<mwSize>(frames.size())};
  mxArray* array = mxCreateUninitNumericArray(3, dims, mxUINT8_CLASS, mxREAL);
  uint8_t* out = static_cast<uint8_t*>(mxGetData(array));
  for (render::GreyPicture& frame : frames) {
    Transpose(frame, out);
    out += height * width;
    std::vector<uint8_t>().swap(frame.levels);
  }
  return array;
}

mxArray* PairStruct(const render::Stimulus& stimulus) {
  using render::ExactPair;
  using render::PairRecord;
  const std::vector<PairRecord>& pairs = stimulus.pairs;
  const std::vector<ExactPair>& exact = stimulus.exact;
  static const char* const kNames[] = {"column", "row",      "dot_x",    "dot_y",   "partner_x", "partner_y",
                                       "p1_x",   "p1_y",     "p2_x",     "p2_y",    "angle",     "signal",
                                       "drawn",  "polarity", "p1_shown", "p2_shown"};
  constexpr int kFields = sizeof kNames / sizeof kNames[0];
  mxArray* columns = mxCreateStructMatrix(1, 1, kFields, const_cast<const char**>(kNames));
  int field = 0;
  auto set = [&](mxArray* column) { mxSetFieldByNumber(columns, 0, field++, column); };
  set(NumericColumn<int32_t>(mxINT32_CLASS, pairs, [](const PairRecord& r) { return r.column; }));
  set(NumericColumn<int32_t>(mxINT32_CLASS, pairs, [](const PairRecord& r) { return r.row; }));
  // Places as whole pixels, or at exact positions as reals.
  for (const render::PlaceColumn& place : render::kPlaceColumns) {
    if (exact.empty()) {
      set(NumericColumn<int32_t>(mxINT32_CLASS, pairs, [m = place.whole](const PairRecord& r) { return r.*m; }));
    } else {
      set(NumericColumn<double>(mxDOUBLE_CLASS, exact, [m = place.exact](const ExactPair& p) { return p.*m; }));
    }
  }
  set(NumericColumn<double>(mxDOUBLE_CLASS, pairs, [](const PairRecord& r) { return r.angle; }));
  set(LogicalColumn(pairs, [](const PairRecord& r) { return r.signal; }));
  set(LogicalColumn(pairs, [](const PairRecord& r) { return r.drawn; }));
  // Codes as vorlane_polarities() names them: one byte a pair.
  set(NumericColumn<uint8_t>(mxUINT8_CLASS, pairs, [](const PairRecord& r) { return r.polarity; }));
  if (exact.empty()) {
    set(LogicalColumn(pairs, [](const PairRecord& r) { return r.drawn; }));
    set(LogicalColumn(pairs, [](const PairRecord& r) { return r.drawn; }));
  } else {
    set(LogicalColumn(exact, [](const ExactPair& p) { return p.p1_shown; }));
    set(LogicalColumn(exact, [](const ExactPair& p) { return p.p2_shown; }));
  }
  return columns;
}

}  // namespace vorlane::mex
