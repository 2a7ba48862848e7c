#pragma once
// The core's pictures and pairs as Octave's and MATLAB's arrays.
#include <vector>

#include "drawing_surface.h"
#include "grey_picture.h"
#include "mex.h"
#include "stimulus.h"

namespace vorlane::mex {

// The picture as a rows x columns uint8 matrix (0 black, 255 white): the
// core's rows run along the matrix's rows, stored column by column.
mxArray* PictureMatrix(const render::GreyPicture& picture);
// The same of the engine's black-and-white surface: 0 where black, 255
// elsewhere, as the core's grey picture of it.
mxArray* PictureMatrix(const DrawingSurface& surface);

// The frames as a rows x columns x frames uint8 array; each frame's levels
// are given back as soon as they are copied, so the sequence is held twice
// for one frame only.
mxArray* FrameArray(std::vector<render::GreyPicture>& frames);

// The pairs as a struct of column vectors with the pairs file's columns, in
// its order: column, row, dot_x, dot_y, partner_x, partner_y, p1_x, p1_y,
// p2_x, p2_y (int32 pixels, or double at exact positions), angle (double),
// signal and drawn (logical), polarity (uint8 codes), p1_shown and p2_shown
// (logical).
mxArray* PairStruct(const render::Stimulus& stimulus);

}  // namespace vorlane::mex
