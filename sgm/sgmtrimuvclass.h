// Classification of a parameter point of a trimmed surface (form 1002) or
// composite trim surface (form 1030) by crossing intervals: the horizontal
// and the vertical parameter line through the point are crossed with each
// trimming loop (loop 1 the outer loop, the others holes), each loop's
// crossings become intervals along each line, and the point is tested
// against them. A point found outside is moved to the nearest point of the
// loop that excluded it.
#pragma once

#include <cstdint>

// One crossing of a scan line with a trimming segment: the crossing's other
// coordinate normalised to the loop box, whether the segment lies along the
// line, the sign of the derivative used (+1 or -1) and two marks.
struct SgmTrimCrossing {
  double value = 0.0;
  int16_t onLine = 0;
  int16_t direction = 1;
  int16_t mark[2] = {0, 0};
};

// Result 0 inside (also for a blob of another form), 1 outside the outer
// loop (and for a type other than 1, 2, 11, 12), -1 inside a hole. type 1
// looks at the outer loop only, 2 at all loops; 11 and 12 as 1 and 2 and
// also write the interval end values into list (u values then v values,
// nU and nV of them; sorted after the last loop; room for two values per
// crossing of every loop), 12 going on over all loops after the point has
// been moved. u and v are clamped to [0, 1]; (uOut, vOut) is that point,
// or the nearest boundary point of the loop that excluded it. A point
// within tol of the outer loop or of a hole counts as inside.
int TrmSfuvioo(int type, const int32_t* blob, double u, double v, double tol, int* nU, int* nV, double* list,
               double* uOut, double* vOut);

// Appends the interval end values of one loop's n crossings of a scan line
// (in loop order; m the loop's segment count) to out and sets count to
// their number: the values sorted in pairs when n <= 2 or n is even without
// a crossing along the line, else one interval from the first to the last
// value of the crossings reordered to start at the smallest. Returns 0.
int TrmSfuvsrt(int loop, int m, int n, const SgmTrimCrossing* records, int* count, double* out);

// n = 0: the loop count and a pointer to the loop box (u min, u max, v min,
// v max); n >= 1: the segment count of loop n and its first segment word.
// 0; 1 for a form other than 1002 and 1030 or trimming data that run past
// the blob; -1 with count 0 when n exceeds the loop count.
int SgmTrimLoopSegments(int n, const int32_t* blob, int* count, const int32_t** pointer);

// *pointer = value.
void SgmStoreInt(int* pointer, int value);

// By-reference entry of TrmSfuvioo: type, blob, u, v, tol, nU, nV, list,
// uOut, vOut; its result.
int SGM_TRM_SF_UV_IN_OUT_ON(const int* type, const int32_t* blob, const double* u, const double* v, const double* tol,
                            int* nU, int* nV, double* list, double* uOut, double* vOut);
