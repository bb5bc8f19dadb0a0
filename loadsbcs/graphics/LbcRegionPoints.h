// The region-point table of the load/BC display: the end points of curves,
// merged within the geometric tolerance, with the (at most two) curve uses
// that meet at each, for ordering curves into chains.
#pragma once

#include <cstdint>

// One use of a curve: two words given by the caller and the curve's
// geometry blob (null: no use).
struct RgCurveUse {
  std::int32_t words[2];
  const std::int32_t* geometry;
};

struct RgPointRecord {
  float position[3];
  float parameter1;
  float parameter2;
  RgCurveUse use1;
  RgCurveUse use2;  // geometry null while the point has one use
};

// Empties the table (keeping its memory) and reads the geometric tolerance
// (0.005 when it cannot be read); 0 or the status of that read.
int RgPointsReset();
// Releases the table.
void RgPointsFree();
int RgPointsCount();
const RgPointRecord* RgPointsTable();
int RgPointsCapacity();

// The ends of a curve, at parameters 0 and 1; of a composite curve the ends
// of each member instead (members of members alike), each member's use
// carrying the two words of the composite's use negated.
void RgPointsAddCurve(const RgCurveUse* use);
// The point of the curve at the parameter: a new point, or the second use of
// the first point within the tolerance. Nothing when the curve cannot be
// evaluated or memory runs out.
void RgPointsAddCurveEnd(const RgCurveUse* use, float parameter);
// The first two points with one use (-1 for each not found); the index after
// the last record scanned.
int RgPointsFreeEnds(int* first, int* second);
// The lower of points a and b by x, then y, then z; 109 (no output) when
// they are equal, else 0.
int RgPointsLower(int a, int b, int* lower);
// The first point with a use on the curve at a parameter other than the
// given one; the count when there is none.
int RgPointsFindOtherEnd(float parameter, const std::int32_t* geometry);
