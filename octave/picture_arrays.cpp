#include "picture_arrays.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <string>
#include <vector>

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

void Transpose(const uint8_t* grey, int32_t width, int32_t height, uint8_t* out) {
#if defined(__SSE2__)
  const auto block = TransposeBlock;
#else
  const auto block = nullptr;
#endif
  Transpose(grey, static_cast<size_t>(width), static_cast<size_t>(height), out, block,
            [](uint8_t level) { return level; });
}

// The engine's own picture: 0 where a pixel is black, 255 elsewhere.
void Transpose(const api::PictureView& view, uint8_t* out) {
  if (view.grey != nullptr) {
    Transpose(view.grey, view.width, view.height, out);
    return;
  }
  const uint32_t black = view.black;
#if defined(__SSE2__)
  const auto block = [black](const uint32_t* in, size_t in_stride, uint8_t* to, size_t to_stride) {
    TransposeSurfaceBlock(in, in_stride, black, to, to_stride);
  };
#else
  const auto block = nullptr;
#endif
  Transpose(view.pixels, static_cast<size_t>(view.width), static_cast<size_t>(view.height), out, block,
            [black](uint32_t pixel) -> uint8_t { return pixel == black ? 0 : 255; });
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

// A uint8 array of the given size: its storage, made first, then its levels
// written, every one of them, then the array handed to the caller.
//
// Octave copies a MEX function's integer array into an array of its own
// level by level, a byte at a time (a sixth of a call for a picture of the
// default size), but hands back an array that Octave itself made as it is.
// So under Octave the levels are written into doubles, which typecast turns
// into an Octave array of bytes by two fast copies (memset and memcpy), and
// reshape gives that its size without copying. Sizes that do not fill
// whole doubles take the copy. MATLAB takes the function's own array as it
// is.
mxArray* LevelStorage(const std::vector<mwSize>& dims) {
  KeepPictureBlocksOnTheHeap();
  size_t count = 1;
  for (mwSize d : dims) count *= d;
  mxArray* storage = nullptr;
#if defined(HAVE_OCTAVE)
  if (count > 0 && count % sizeof(double) == 0) {
    storage = mxCreateUninitNumericMatrix(count / sizeof(double), 1, mxDOUBLE_CLASS, mxREAL);
  } else
#endif
  {
    storage = mxCreateUninitNumericArray(dims.size(), const_cast<mwSize*>(dims.data()), mxUINT8_CLASS, mxREAL);
  }
  if (storage == nullptr) throw std::bad_alloc();
  return storage;
}

mxArray* LevelArray(mxArray* storage, const std::vector<mwSize>& dims) {
#if defined(HAVE_OCTAVE)
  if (mxIsDouble(storage)) {
    std::vector<mxArray*> shape{CallOctave("typecast", {storage, mxCreateString("uint8")})};
    for (mwSize d : dims) shape.push_back(mxCreateDoubleScalar(static_cast<double>(d)));
    return CallOctave("reshape", std::move(shape));
  }
#else
  (void)dims;
#endif
  return storage;
}

template <typename Fill>
mxArray* LevelArray(const std::vector<mwSize>& dims, Fill fill) {
  mxArray* storage = LevelStorage(dims);
  fill(static_cast<uint8_t*>(mxGetData(storage)));
  return LevelArray(storage, dims);
}

}  // namespace

mxArray* PictureMatrix(const api::PictureView& picture) {
  return LevelArray({static_cast<mwSize>(picture.height), static_cast<mwSize>(picture.width)},
                    [&](uint8_t* out) { Transpose(picture, out); });
}

FrameArray::FrameArray(const api::FrameShape& shape)
    : shape_(shape),
      storage_(LevelStorage({static_cast<mwSize>(shape.height), static_cast<mwSize>(shape.width),
                             static_cast<mwSize>(shape.count)})) {}

FrameArray::~FrameArray() {
  if (storage_ != nullptr) mxDestroyArray(storage_);
}

void FrameArray::Put(uint32_t frame, const uint8_t* grey) {
  const size_t size = size_t(shape_.width) * size_t(shape_.height);
  Transpose(grey, shape_.width, shape_.height, static_cast<uint8_t*>(mxGetData(storage_)) + frame * size);
}

mxArray* FrameArray::Finish() {
  mxArray* storage = storage_;
  storage_ = nullptr;
  return LevelArray(storage, {static_cast<mwSize>(shape_.height), static_cast<mwSize>(shape_.width),
                              static_cast<mwSize>(shape_.count)});
}

mxArray* PairStruct(const api::Pairs& pairs) {
  std::vector<const char*> names;
  for (const api::PairColumn& column : pairs.columns) names.push_back(column.info->name.data());
  mxArray* columns = mxCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
  for (size_t field = 0; field < pairs.columns.size(); ++field) {
    const api::PairColumn& column = pairs.columns[field];
    mxArray* cells = nullptr;
    switch (column.type) {
      case api::ColumnType::Int32:
        cells = mxCreateNumericMatrix(pairs.count, 1, mxINT32_CLASS, mxREAL);
        std::copy(column.whole.begin(), column.whole.end(), static_cast<int32_t*>(mxGetData(cells)));
        break;
      case api::ColumnType::Float64:
        cells = mxCreateNumericMatrix(pairs.count, 1, mxDOUBLE_CLASS, mxREAL);
        std::copy(column.real.begin(), column.real.end(), static_cast<double*>(mxGetData(cells)));
        break;
      case api::ColumnType::Bool:
        cells = mxCreateLogicalMatrix(pairs.count, 1);
        std::copy(column.small.begin(), column.small.end(), mxGetLogicals(cells));
        break;
      case api::ColumnType::Code:
        cells = mxCreateNumericMatrix(pairs.count, 1, mxUINT8_CLASS, mxREAL);
        std::copy(column.small.begin(), column.small.end(), static_cast<uint8_t*>(mxGetData(cells)));
        break;
    }
    mxSetFieldByNumber(columns, 0, static_cast<int>(field), cells);
  }
  return columns;
}

}  // namespace vorlane::mex
