#pragma once
// What a draw hands over while it draws: everything it knows of each cell's
// pair, as it goes. Research pictures, pairs files and the exact coherence
// rule are built on it, so nothing ever has to work a draw out again.
#include <cstdint>

#include "geometry.h"
#include "settings.h"

namespace vorlane {

class PairMaker;

// The end points before they are rounded to pixels (the parallel pattern's
// half shift already subtracted), as doubles.
struct ExactEnds {
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
};

// One cell's pair, in the draw's own terms.
struct CellPair {
  int32_t column = 0, row = 0;
  Point dot, partner;         // the cell's random dot and its partner point
  bool signal = false;        // ChoosePairAngle's branch (a noise angle may equal phi)
  int32_t angle = 0;          // whole degrees
  ExactEnds exact;            // before rounding
  PairEnds ends;              // as stored in the grids; P1 the turned partner, P2 the turned dot
  bool inside_field = false;  // passes the field mask, so it is drawn
};

// What the draw has read before its first cell.
struct DrawFrame {
  StimulusType type;
  StimulusSettings settings;  // as this draw read them
  int32_t columns, rows;      // both above 0
  Point centre;               // CenterX, CenterY of the dot field
  int32_t pair_style, field_shape;
  const PairMaker& maker;  // the draw's own pair rules, for pairs at other angles
  uint32_t seed;           // the clock reading of the draw's last new dot field
};

class PairReceiver {
 public:
  virtual ~PairReceiver() = default;
  // Before the first cell; not called when the grid has no cells (or the draw
  // fails before its cells).
  virtual void Begin(const DrawFrame& frame) = 0;
  // Each cell, column by column and rows inner, just after its pair is drawn
  // (or left out by the field mask).
  virtual void Take(const CellPair& pair) = 0;
};

}  // namespace vorlane
