#include "picture_arrays.h"

#include <algorithm>
#include <cstdint>

namespace vorlane::mex {
namespace {

// Copies a picture's levels, top row first, into column-major storage of
// height rows.
void Transpose(const render::GreyPicture& picture, uint8_t* out) {
  const size_t width = static_cast<size_t>(picture.width), height = static_cast<size_t>(picture.height);
  const uint8_t* levels = picture.levels.data();
  // In strips of rows, so that the columns written stay in the cache.
  constexpr size_t kStrip = 64;
  for (size_t top = 0; top < height; top += kStrip) {
    const size_t bottom = std::min(height, top + kStrip);
    for (size_t c = 0; c < width; ++c) {
      uint8_t* column = out + c * height;
      for (size_t r = top; r < bottom; ++r) column[r] = levels[r * width + c];
    }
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

}  // namespace

mxArray* PictureMatrix(const render::GreyPicture& picture) {
  mxArray* matrix = mxCreateNumericMatrix(static_cast<size_t>(picture.height), static_cast<size_t>(picture.width),
                                          mxUINT8_CLASS, mxREAL);
  Transpose(picture, static_cast<uint8_t*>(mxGetData(matrix)));
  return matrix;
}

mxArray* FrameArray(std::vector<render::GreyPicture>& frames) {
  const size_t height = frames.empty() ? 0 : static_cast<size_t>(frames.front().height);
  const size_t width = frames.empty() ? 0 : static_cast<size_t>(frames.front().width);
  const mwSize dims[3] = {static_cast<mwSize>(height), static_cast<mwSize>(width), static_cast<mwSize>(frames.size())};
  mxArray* array = mxCreateNumericArray(3, dims, mxUINT8_CLASS, mxREAL);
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
  const int32_t PairRecord::*kWhole[] = {&PairRecord::dot_x,     &PairRecord::dot_y, &PairRecord::partner_x,
                                         &PairRecord::partner_y, &PairRecord::p1_x,  &PairRecord::p1_y,
                                         &PairRecord::p2_x,      &PairRecord::p2_y};
  const double ExactPair::*kExact[] = {&ExactPair::dot_x,     &ExactPair::dot_y, &ExactPair::partner_x,
                                       &ExactPair::partner_y, &ExactPair::p1_x,  &ExactPair::p1_y,
                                       &ExactPair::p2_x,      &ExactPair::p2_y};
  for (size_t k = 0; k < 8; ++k) {
    if (exact.empty()) {
      set(NumericColumn<int32_t>(mxINT32_CLASS, pairs, [m = kWhole[k]](const PairRecord& r) { return r.*m; }));
    } else {
      set(NumericColumn<double>(mxDOUBLE_CLASS, exact, [m = kExact[k]](const ExactPair& p) { return p.*m; }));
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
