#pragma once
// The radial partner search: the point about S pixels beyond the dot on the ray
// from the centre through the dot. Candidate k is the dot moved k thousandths
// of its offset from the centre outward; the search walks k = 0, 1, 2, ... while
// |S - distance| does not rise and returns the last candidate before the first
// rise. A best error above 10000 at candidate 0 (|S| > 10000) leaves (0, 0).
#include <cstdint>

#include "geometry.h"

namespace vorlane {

// The walk, step by step. A dot exactly at the centre, whose walk would never
// end, takes itself as its partner, as for S = 0. max_steps bounds the walk for
// dots so far out that the products wrap; 0 means no bound.
Point RadialPartnerWalk(Point dot, Point centre, double S, uint64_t max_steps = 0);

// The partner the walk returns for S = shift, found without walking (see
// partner_search.cpp).
Point RadialPartner(Point dot, Point centre, int32_t shift);

// The walk's last decision, for 0 < shift <= 10000: whether the error of a
// candidate at squared distance b > shift^2 exceeds that of the one before it,
// at squared distance a <= shift^2, exactly as the walk computes the two.
bool WalkStopsBeforeK(int32_t shift, int64_t a, int64_t b);

}  // namespace vorlane
