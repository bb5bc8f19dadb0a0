// Scan-line crossing test of parameter points against the trimming loops of
// a trimmed surface. Trimming data, words from 0: loop count, parent
// offset, loop box (u min, u max, v min, v max), then per loop its segment
// count and 12-word segments (u cubic P0 P1 T0 T1, v cubic, segment box u
// min, u max, v min, v max; single-precision reals). Classification codes:
// 0 inside, -10 on the boundary, -20 outside.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/memory/membase.h"

struct SgmTrimLoopData {
  int count = 0;                      // segments
  const int32_t* segments = nullptr;  // 12 words each
};

// The loops of trimming data, located once.
struct TrimLoopSet {
  int loops = 0;
  double umin = 0.0, umax = 1.0, vmin = 0.0, vmax = 1.0;
  std::vector<SgmTrimLoopData> loop;
  const int32_t* data = nullptr;  // the trimming data (loop count first)
};

// Locates the loops of trimming data whose extent the caller vouches for.
void TrimLoopSetOf(const int32_t* data, TrimLoopSet* set);

// Value, first and second derivative at t of one Hermite coordinate of a
// segment (words P0 P1 T0 T1).
void TrimLoopHermite(const int32_t* words, double t, double out[3]);

// Parameters t in [0, 1] at which coordinate `fixed` (1 u, 2 v) of a
// 12-word segment equals value, and the other coordinate there: the cubic
// is solved with tolerance 1e-5 and roots within 1e-5 of [0, 1] clamped
// onto it. A coordinate equal to the value throughout gives no root.
void CUBIC_SEGMENT_ROOTS(const int32_t* segment, const int* fixed, const double* value, int* count, double* others,
                         double* roots);

// Loop boxes of a loop-box table in the memory pool (record at word index
// h: counts p and q in words 3 and 4, then from word 5 + p + q + 9 p q four
// single-precision reals per loop: u min, u max, v min, v max).
const int32_t* TrimLoopBoxTable(MemWordIndex h);

// Crossings of the line on which coordinate `fixed` (1 u, 2 v) equals value
// (loop-box units) with loops [first, last): the other coordinate at each
// crossing, sorted, near duplicates dropped; a crossing at a joint of two
// segments counts once, one where the loop touches the line and turns back
// not at all. Every crossing of every loop is kept, however many the loops
// hold. Loops whose box of `boxes` (four
// reals per loop, may be null) misses the line by more than 0.002 are
// skipped. Returns 1 when an odd count remains that no adjacent pair within
// 10 x 0.002 x the smaller box side could be merged to even, or when a
// straight piece of the boundary runs along the line (the count there says
// nothing of the inside), else 0.
int TrimLoopLineCrossings(const TrimLoopSet& set, int first, int last, int fixed, double value, const int32_t* boxes,
                          std::vector<double>* list);

// Crossing classification of (u, v), loop-box fractions clamped to [0, 1],
// against loops [first, last): -10 within 0.00005 of the box's sides of the
// nearest boundary point or of a crossing on the scan line, 0 when an odd
// number of crossings lies before the point, -20 outside or when two scans
// leave it undecided.
int TrimLoopClassifyRange(const TrimLoopSet& set, int first, int last, double u, double v,
                          const int32_t* boxes = nullptr);

// By-reference entries over all loops of the trimming data. The crossing
// entries write at most 1000 values to list with the status of
// TrimLoopLineCrossings; a line with more crossings gets the first 1000 of
// them and status 2, or 3 when the status was 1 (both faults).
void TRIM_LOOP_LINE_CROSSINGS(const int32_t* data, const int* fixed, const double* value, int* count, double* list,
                              int* status);
void TRIM_LOOP_LINE_CROSSINGS_B(const int32_t* data, const int* fixed, const double* value, const MemWordIndex* h,
                                int* count, double* list, int* status);
void TRIM_LOOP_CLASSIFY(const int32_t* data, const double* u, const double* v, int* code);
void TRIM_LOOP_CLASSIFY_B(const int32_t* data, const double* u, const double* v, const MemWordIndex* h, int* code);
void TRIM_LOOP_CLASSIFY_F(const int32_t* data, const float* u, const float* v, int* code);
void TRIM_LOOP_CLASSIFY_B_F(const int32_t* data, const float* u, const float* v, const MemWordIndex* h, int* code);
