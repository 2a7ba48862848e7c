#pragma once
// The core's pictures and pairs as Octave's and MATLAB's arrays.
#include <cstdint>

#include "mex.h"
#include "vorlane/vorlane.h"

namespace vorlane::mex {

// The picture as a rows x columns uint8 matrix (0 black, 255 white): the
// core's rows run along the matrix's rows, stored column by column.
mxArray* PictureMatrix(const api::PictureView& picture);

// A rows x columns x frames uint8 array filled frame by frame as the frames
// are drawn: its storage is made first, so that no frame is held twice.
class FrameArray {
 public:
  explicit FrameArray(const api::FrameShape& shape);
  ~FrameArray();
  FrameArray(const FrameArray&) = delete;
  FrameArray& operator=(const FrameArray&) = delete;
  // Frame f's grey levels (rows top first) into its place.
  void Put(uint32_t frame, const uint8_t* grey);
  // The array, once every frame is in it; the caller owns it.
  mxArray* Finish();

 private:
  api::FrameShape shape_;
  mxArray* storage_ = nullptr;
};

// The pairs as a struct of column vectors with the pairs file's columns, in
// its order (api::PairColumns()): int32 (or double at exact positions),
// double, logical and uint8 codes, as each column's type says.
mxArray* PairStruct(const api::Pairs& pairs);

}  // namespace vorlane::mex
