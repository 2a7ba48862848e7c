#pragma once
// How a dot becomes a pair. The three patterns share one frame and differ
// only in these three ways:
//
//   pattern      partner of the dot          end points             offset
//   spiral       radial partner search       turned (TurnPair)      none
//   parallel     dot moved ShiftDistance     turned (TurnPair)      half the shift, from all four coordinates
//                to the right
//   hyperbolic   radial partner search       mirrored (MirrorPair)  none
//
// PairMaker holds that choice for one draw; TurnPair and MirrorPair are the two
// end-point rules.
#include <cstdint>

#include "geometry.h"
#include "int32_math.h"
#include "pair_receiver.h"
#include "pair_rules.h"
#include "partner_search.h"
#include "real_math.h"
#include "settings.h"

namespace vorlane {

namespace detail {
// The half vector from dot to partner and the midpoint: the integer difference
// or sum first, then halved as a real.
struct HalfAndMid {
  Real hx, hy, mx, my;
};
inline HalfAndMid Halves(Point dot, Point partner) {
  return {Half(WrapSub(partner.x, dot.x)), Half(WrapSub(partner.y, dot.y)), Half(WrapAdd(dot.x, partner.x)),
          Half(WrapAdd(dot.y, partner.y))};
}
// The end points midpoint +- (u, w) before rounding, less the offset.
inline ExactEnds Exact(const HalfAndMid& h, Real u, Real w, int32_t offset) {
  return {ToDouble(h.mx + u) - offset, ToDouble(h.my + w) - offset, ToDouble(h.mx - u) - offset,
          ToDouble(h.my - w) - offset};
}
// The end points midpoint +- (u, w), each coordinate rounded on its own.
// The halves are below 2^31 and |u|, |w| below 2^32 (a cosine and a sine
// times the halves), so no sum can leave the range of the rounding.
inline PairEnds Ends(const HalfAndMid& h, Real u, Real w) {
  return {{RoundInRangeToPixel(h.mx + u), RoundInRangeToPixel(h.my + w)},
          {RoundInRangeToPixel(h.mx - u), RoundInRangeToPixel(h.my - w)}};
}
}  // namespace detail

// The pair of dot and partner turned about its midpoint by the angle
// (counter-clockwise as the surface is seen): P1 the partner, P2 the dot.
// Both products are formed first, then added.
inline PairEnds TurnPair(Point dot, Point partner, const AngleTrig& t) {
  const detail::HalfAndMid h = detail::Halves(dot, partner);
  const Real cx = t.c * h.hx, sy = t.s * h.hy, cy = t.c * h.hy, sx = t.s * h.hx;
  return detail::Ends(h, cx + sy, cy - sx);
}
// The pair mirrored across a line through its midpoint (hyperbolic pattern).
inline PairEnds MirrorPair(Point dot, Point partner, const AngleTrig& t) {
  const detail::HalfAndMid h = detail::Halves(dot, partner);
  const Real sy = t.s * h.hy, cx = t.c * h.hx, sx = t.s * h.hx, cy = t.c * h.hy;
  return detail::Ends(h, sy - cx, sx + cy);
}

// The table above for one draw. The parallel pattern's offset is subtracted
// after rounding, from both end points.
class PairMaker {
 public:
  PairMaker(StimulusType type, Point centre, int32_t shift_distance);
  Point Partner(Point dot) const {
    return type_ == kParallel ? Point{WrapAdd(dot.x, shift_), dot.y} : RadialPartner(dot, centre_, shift_);
  }
  PairEnds Ends(Point dot, Point partner, const AngleTrig& trig) const {
    const PairEnds ends = type_ == kHyperbolic ? MirrorPair(dot, partner, trig) : TurnPair(dot, partner, trig);
    if (offset_ == 0) return ends;
    return {{WrapSub(ends.p1.x, offset_), WrapSub(ends.p1.y, offset_)},
            {WrapSub(ends.p2.x, offset_), WrapSub(ends.p2.y, offset_)}};
  }
  PairEnds operator()(Point dot, const AngleTrig& trig) const { return Ends(dot, Partner(dot), trig); }
  // The end points that Ends rounds, as doubles: where the pair lies before
  // it is put on pixels.
  ExactEnds Exact(Point dot, Point partner, const AngleTrig& t) const {
    const detail::HalfAndMid h = detail::Halves(dot, partner);
    if (type_ == kHyperbolic) return detail::Exact(h, t.s * h.hy - t.c * h.hx, t.s * h.hx + t.c * h.hy, offset_);
    return detail::Exact(h, t.c * h.hx + t.s * h.hy, t.c * h.hy - t.s * h.hx, offset_);
  }
  // The amount subtracted from all four end-point coordinates (the parallel
  // pattern's half shift; 0 for the others).
  int32_t Offset() const { return offset_; }

 private:
  StimulusType type_;
  Point centre_;
  int32_t shift_;
  int32_t offset_;
};

}  // namespace vorlane
