// Closest points of two Hermite space segments (12 reals: x, y and z
// blocks of start value, end value, start tangent, end tangent; parameters
// s on the first and t on the second in [0, 1]): a start over the whole
// square, a bounded steepest descent with a cubic line search, and a Newton
// refinement. Single precision, every argument by reference; each returns
// the best pair it found.
#pragma once

// The closest pair of the two segments over the whole parameter square:
// the squared distance's Bernstein coefficients (degree 6 in s and in t)
// bound it from below, and pieces are halved, nearest bound first, until
// none lies below the best pair found (to 1e-12 of its distance or 1e-10 of
// the data's size); Newton steps polish it. Out: the distance, s, t and the
// points on A and B; status (when given) 0, or 1 when the search spent its
// budget of halvings (pieces) with pieces left whose bound lies below the
// pair found: the pair is the nearest found, not shown to be the nearest.
constexpr long long kSegmentPairPieces = 200000;
void SEGMENT_PAIR_CLOSEST_SAMPLES(const float* a, const float* b, float* distance, float* s, float* t, float* pa,
                                  float* pb, int* status = nullptr, long long pieces = kSegmentPairPieces);
// Descent from (s, t) for at most n iterations: squared distance in (the
// best known), the distance itself out; s, t and the points of the best
// pair out. Hands over to SEGMENT_PAIR_CLOSEST_NEWTON inside the square.
void SEGMENT_PAIR_CLOSEST_POINTS(const float* a, const float* b, float* distance2, float* s, float* t, float* pa,
                                 float* pb, const int* n);
// Newton refinement from (s, t), at most n iterations; the squared distance
// stays squared.
void SEGMENT_PAIR_CLOSEST_NEWTON(const float* a, const float* b, float* distance2, float* s, float* t, float* pa,
                                 float* pb, const int* n);
