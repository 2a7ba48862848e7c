#pragma once
// The version of the drawing at exact positions. A picture drawn at exact
// positions is the same, bit for bit, on every processor for one version;
// a change that moves any of its pixels raises the number, and every record
// of a picture (the manifest, a file's own settings record) names it, so a
// stimulus set can always be matched with the drawing that made it.
// Pictures at pixel positions are the window's and never change with it.

namespace vorlane::render {

// 1: the first drawing at exact positions. 2: every style at exact
// positions, linear-light accumulation, and a minimum distance that cannot
// see orientation.
inline constexpr int kExactDrawingVersion = 2;

}  // namespace vorlane::render
