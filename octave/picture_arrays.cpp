#include "picture_arrays.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "one_picture.h"
#include "place_columns.h"

namespace vorlane::mex {
namespace {

#if defined(__SSE2__)
// Sixteen rows of sixteen levels, one register each, stored as the sixteen
// columns they make at out (stride out_stride): four rounds of interleaving
// the bytes of register j with those of register j + 8 turn rows into
// columns.
void StoreColumns(__m128i (&rows)[16], uint8_t* out, size_t out_stride) {
  __m128i mixed[16];
  for (int round = 0; round < 4; ++round) {
    for (int j = 0; j < 8; ++j) {
      mixed[2 * j] = _mm_unpacklo_epi8(rows[j], rows[j + 8]);
      mixed[2 * j + 1] = _mm_unpackhi_epi8(rows[j], rows[j + 8]);
    }
    for (int i = 0; i < 16; ++i) rows[i] = mixed[i];
  }
  for (int i = 0; i < 16; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * out_stride), rows[i]);
}

// A 16 x 16 block of levels from rows in (stride in_stride) to columns out.
void TransposeBlock(const uint8_t* in, size_t in_stride, uint8_t* out, size_t out_stride) {
  __m128i rows[16];
  for (int i = 0; i < 16; ++i) rows[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * in_stride));
  StoreColumns(rows, out, out_stride);
}

// The same for a 16 x 16 block of the engine's pixels, each turned into its
// level on the way: 0 where it is black, 255 elsewhere.
void TransposeSurfaceBlock(const uint32_t* in, size_t in_stride, uint32_t black, uint8_t* out, size_t out_stride) {
  const __m128i black4 = _mm_set1_epi32(static_cast<int>(black));
  __m128i rows[16];
  for (int i = 0; i < 16; ++i) {
    const __m128i* row = reinterpret_cast<const __m128i*>(in + i * in_stride);
    // All ones where black; packed with saturation, -1 stays -1 (0xFF).
    const __m128i b0 = _mm_cmpeq_epi32(_mm_loadu_si128(row), black4);
    const __m128i b1 = _mm_cmpeq_epi32(_mm_loadu_si128(row + 1), black4);
    const __m128i b2 = _mm_cmpeq_epi32(_mm_loadu_si128(row + 2), black4);
    const __m128i b3 = _mm_cmpeq_epi32(_mm_loadu_si128(row + 3), black4);
    const __m128i is_black = _mm_packs_epi16(_mm_packs_epi32(b0, b1), _mm_packs_epi32(b2, b3));
    rows[i] = _mm_xor_si128(is_black, _mm_set1_epi8(-1));
  }
  StoreColumns(rows, out, out_stride);
}
#endif

// Copies width x height values, top row first (at in, stride width), into
// column-major storage of height rows, each turned into a level by level_of.
// Value by value this pass took a third as long as the drawing itself (each
// value read from a cache line of its own), and Octave copies the result
// once more; in blocks of 16 x 16 (block, where the processor has SSE2), it
// takes an eighth. Value by value elsewhere and at the right and bottom
// edges.
template <typename T, typename Block, typename LevelOf>
void Transpose(const T* in, size_t width, size_t height, uint8_t* out, Block block, LevelOf level_of) {
  size_t block_width = 0, block_height = 0;
#if defined(__SSE2__)
  block_width = width / 16 * 16;
  block_height = height / 16 * 16;
  // Down each band of 16 columns: the 16 columns written are each written
  // in order, so their cache lines fill before they leave the cache.
  for (size_t c = 0; c < block_width; c += 16) {
    for (size_t r = 0; r < block_height; r += 16) block(in + r * width + c, width, out + c * height + r, height);
  }
#else
  (void)block;
#endif
  for (size_t c = 0; c < width; ++c) {
    uint8_t* column = out + c * height;
    for (size_t r = c < block_width ? block_height : 0; r < height; ++r) column[r] = level_of(in[r * width + c]);
  }
}

void Transpose(const render::GreyPicture& picture, uint8_t* out) {
#if defined(__SSE2__)
  const auto block = TransposeBlock;
#else
  const auto block = nullptr;
#endif
  Transpose(picture.levels.data(), static_cast<size_t>(picture.width), static_cast<size_t>(picture.height), out, block,
            [](uint8_t level) { return level; });
}

void Transpose(const DrawingSurface& surface, uint8_t* out) {
  const uint32_t black = ToPixel(kBlack);
#if defined(__SSE2__)
  const auto block = [black](const uint32_t* in, size_t in_stride, uint8_t* to, size_t to_stride) {
    TransposeSurfaceBlock(in, in_stride, black, to, to_stride);
  };
#else
  const auto block = nullptr;
#endif
  Transpose(surface.Pixels().data(), static_cast<size_t>(surface.Width()), static_cast<size_t>(surface.Height()), out,
            block, [black](uint32_t pixel) -> uint8_t { return pixel == black ? 0 : 255; });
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
// drawing itself costs, on every call, since the matrix Octave returns is a
// block of its own too (LevelArray). Freeing one such block raises the
// threshold (mallopt(3), M_MMAP_THRESHOLD: "adjusted upward to the size of
// the freed block"), after which blocks up to that size come from the heap
// and are used again. One block of a large picture's size (2000 x 2000) does
// so for the pictures of a staircase; it is never written, so it takes no
// memory.
void KeepPictureBlocksOnTheHeap() {
#ifdef __GLIBC__
  static const bool raised = [] {
    // volatile: the compiler would drop a block freed unused.
    void* volatile block = std::malloc(size_t{4'000'000} + 1);
    std::free(block);
    return true;
  }();
  (void)raised;
#endif
}

#if defined(HAVE_OCTAVE)
// The one result of an Octave function. Its arguments are all made by the
// caller, so memory is all the call can lack: bad_alloc when it fails.
mxArray* CallOctave(const char* function, std::vector<mxArray*> args) {
  mxArray* result = nullptr;
  mxArray* failure = mexCallMATLABWithTrap(1, &result, static_cast<int>(args.size()), args.data(), function);
  for (mxArray* arg : args) mxDestroyArray(arg);
  if (failure != nullptr) {
    mxDestroyArray(failure);
    throw std::bad_alloc();
  }
  return result;
}
#endif

// A uint8 array of the given size, its levels written by fill into the
// array's storage (column-major), every one of them.
//
// Octave copies a MEX function's integer array into an array of its own
// level by level, a byte at a time (a sixth of a call for a picture of the
// default size), but hands back an array that Octave itself made as it is.
// So under Octave the levels are written into doubles, which typecast turns
// into an Octave array of bytes by two fast copies (memset and memcpy), and
// reshape gives that its size without copying. Sizes that do not fill
// whole doubles take the copy. MATLAB takes the function's own array as it
// is.
template <typename Fill>
mxArray* LevelArray(mwSize ndims, const mwSize* dims, Fill fill) {
  KeepPictureBlocksOnTheHeap();
  size_t count = 1;
  for (mwSize k = 0; k < ndims; ++k) count *= dims[k];
#if defined(HAVE_OCTAVE)
  if (count > 0 && count % sizeof(double) == 0) {
    mxArray* words = mxCreateUninitNumericMatrix(count / sizeof(double), 1, mxDOUBLE_CLASS, mxREAL);
    if (words == nullptr) throw std::bad_alloc();
    fill(static_cast<uint8_t*>(mxGetData(words)));
    std::vector<mxArray*> shape{CallOctave("typecast", {words, mxCreateString("uint8")})};
    for (mwSize k = 0; k < ndims; ++k) shape.push_back(mxCreateDoubleScalar(static_cast<double>(dims[k])));
    return CallOctave("reshape", std::move(shape));
  }
#endif
  mxArray* array = mxCreateUninitNumericArray(ndims, const_cast<mwSize*>(dims), mxUINT8_CLASS, mxREAL);
  if (array == nullptr) throw std::bad_alloc();
  fill(static_cast<uint8_t*>(mxGetData(array)));
  return array;
}

}  // namespace

mxArray* PictureMatrix(const render::GreyPicture& picture) {
  const mwSize dims[2] = {static_cast<mwSize>(picture.height), static_cast<mwSize>(picture.width)};
  return LevelArray(2, dims, [&](uint8_t* out) { Transpose(picture, out); });
}

mxArray* PictureMatrix(const DrawingSurface& surface) {
  const mwSize dims[2] = {static_cast<mwSize>(surface.Height()), static_cast<mwSize>(surface.Width())};
  return LevelArray(2, dims, [&](uint8_t* out) { Transpose(surface, out); });
}

mxArray* FrameArray(std::vector<render::GreyPicture>& frames) {
  const size_t height = frames.empty() ? 0 : static_cast<size_t>(frames.front().height);
  const size_t width = frames.empty() ? 0 : static_cast<size_t>(frames.front().width);
  const mwSize dims[3] = {static_cast<mwSize>(height), static_cast<mwSize>(width), static_cast<mwSize>(frames.size())};
  return LevelArray(3, dims, [&](uint8_t* out) {
    for (render::GreyPicture& frame : frames) {
      Transpose(frame, out);
      out += height * width;
      std::vector<uint8_t>().swap(frame.levels);
    }
  });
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
