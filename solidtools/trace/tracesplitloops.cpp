/*
 * Turns the boundary of one region of a split surface into straight segment records, and finished
 * loops into a surface blob. Both boundary walks share one routine that steps from corner to
 * corner round the unit parameter square; each run goes through UV_LINE_SEGMENT, which also widens
 * the caller's box. SPLIT_REGION_STORE then takes complete loops with their box, tries a
 * four-sided surface where it can and otherwise builds a trimmed one. Boxes are widened but not
 * reset here, so a caller must start one inverted, with its minimum above its maximum.
 */
#include "solidtools/trace/tracesplitloops.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/mappedsurface.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geotol.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmwrite.h"

namespace tracesplitloops_impl {

// A run of this parameter length or less counts as empty, so no degenerate segment enters a loop.
constexpr float kRun = 0.0001f;
constexpr float kDefaultGeoTol = 0.005f;

// The run along a side towards the next corner: clockwise runs v up on 1,
// u up on 2, v down on 3, u down on 4; counter-clockwise the reverse.
// Gives the corner, and how far (ub, vb) lies ahead of (u, v) on the side.
struct Walk {
  bool cw;
  // Counter-clockwise, (side + 2) % 4 + 1 takes 1 to 4 and 4 to 3.
  int next(int side) const { return cw ? side % 4 + 1 : (side + 2) % 4 + 1; }
  void corner(int side, float u, float v, float* cu, float* cv) const {
    *cu = u, *cv = v;
    switch (side) {
      case 1:
        *cv = cw ? 1.0f : 0.0f;
        break;
      case 2:
        *cu = cw ? 1.0f : 0.0f;
        break;
      case 3:
        *cv = cw ? 0.0f : 1.0f;
        break;
      default:
        *cu = cw ? 0.0f : 1.0f;
        break;
    }
  }
  // Negative when the end lies behind the start. Clockwise on side 3, where v falls, going from v
  // = 1 to v = 0.5 gives +0.5.
  float ahead(int side, float u, float v, float ub, float vb) const {
    const float s = cw ? 1.0f : -1.0f;
    switch (side) {
      case 1:
        return s * (vb - v);
      case 2:
        return s * (ub - u);
      case 3:
        return s * (v - vb);
      default:
        return s * (u - ub);
    }
  }
};

// Clockwise from (0, 0.25) on side 1 to (1, 0.5) on side 3 gives three segments: to (0, 1), to (1,
// 1) and to (1, 0.5). The longest way is three corners and a last run, so segs needs room for four
// records.
void walk(const Walk& w, int fromSide, float ua, float va, int toSide, float ub, float vb, float* box, int* count,
          float* segs) {
  *count = 0;
  if (fromSide < 1 || fromSide > 4 || toSide < 1 || toSide > 4) return;
  float u = ua, v = va;
  int side = fromSide;
  for (int turns = 0; turns < 4; ++turns) {
    if (side == toSide) {
      // An end behind the start on the same side does not send the walk round the square, so the
      // caller must pick the direction in which the end lies ahead.
      if (w.ahead(side, u, v, ub, vb) > kRun) {
        UV_LINE_SEGMENT(&u, &v, &ub, &vb, box, segs + UV_SEGMENT_REALS * *count);
        ++*count;
      }
      return;
    }
    float cu, cv;
    w.corner(side, u, v, &cu, &cv);
    if (std::fabs(cu - u) + std::fabs(cv - v) > kRun) {
      UV_LINE_SEGMENT(&u, &v, &cu, &cv, box, segs + UV_SEGMENT_REALS * *count);
      ++*count;
    }
    // The position moves to the corner even when the run was too short to write, so the next side
    // starts exactly there.
    u = cu, v = cv;
    side = w.next(side);
  }
}

}  // namespace tracesplitloops_impl

void UV_LINE_SEGMENT(const float* ua, const float* va, const float* ub, const float* vb, float* box, float* seg) {
  using namespace tracesplitloops_impl;
  const float du = *ub - *ua, dv = *vb - *va;
  const float s[UV_SEGMENT_REALS] = {*ua,
                                     *ub,
                                     du,
                                     du,
                                     *va,
                                     *vb,
                                     dv,
                                     dv,
                                     std::min(*ua, *ub),
                                     std::max(*ua, *ub),
                                     std::min(*va, *vb),
                                     std::max(*va, *vb)};
  std::copy(s, s + UV_SEGMENT_REALS, seg);
  box[0] = std::min(box[0], s[8]), box[1] = std::max(box[1], s[9]);
  box[2] = std::min(box[2], s[10]), box[3] = std::max(box[3], s[11]);
}

void UV_BOUNDARY_WALK_CW(const int* fromSide, const float* ua, const float* va, const int* toSide, const float* ub,
                         const float* vb, float* box, int* count, float* segs) {
  using namespace tracesplitloops_impl;
  walk(Walk{true}, *fromSide, *ua, *va, *toSide, *ub, *vb, box, count, segs);
}

void UV_BOUNDARY_WALK_CCW(const int* fromSide, const float* ua, const float* va, const int* toSide, const float* ub,
                          const float* vb, float* box, int* count, float* segs) {
  using namespace tracesplitloops_impl;
  walk(Walk{false}, *fromSide, *ua, *va, *toSide, *ub, *vb, box, count, segs);
}

void SPLIT_REGION_STORE(int* id, int* writeArgs, const int* loopCount, const int* groupCount, const int* segCount,
                        const int* groupCounts, float* segs, const int32_t* surface, const float* box,
                        const int* storeFlag, int32_t* result, int* status) {
  using namespace tracesplitloops_impl;
  *status = 0;
  float tol = 0.0f;
  if (SgmGetGeoTol(0, &tol) != 0) tol = kDefaultGeoTol;
  const int L = *loopCount;
  const int origin = GEOM_ORIGIN_OWN, transform = 0;
  auto store = [&]() {
    int st = 0;
    SgmDbWriteSurface(result, tol, id, &writeArgs[0], &writeArgs[1], &writeArgs[2], &writeArgs[3], &st);
    return st;
  };
  // One loop of four pieces: the four-sided surface.
  if (L == 1 && groupCount[0] == 4) {
    const int sides = 4;
    int st = 1;
    SGM_BUILD_SURFACE_BLOB(&sides, surface, groupCounts, segs, &origin, &transform, nullptr, result, &st);
    if (st == 0) {
      // A failed store is not reported from here: control drops to the trimmed build, which
      // overwrites result and sets the final status.
      if (*storeFlag != 1 || store() == 0) return;
    }
  }
  // The trimmed surface over the region box: the pieces' segment counts by
  // columns (piece j of loop k at k + (j - 1) L).
  int maxGroups = 1;
  for (int k = 0; k < L; ++k) maxGroups = std::max(maxGroups, groupCount[k]);
  // Loops with fewer pieces than the longest are padded with zeros. Loops of 4 and 1 pieces with
  // segment counts 1, 1, 1, 1 and 7 give 1, 7, 1, 0, 1, 0, 1, 0.
  std::vector<int> table(static_cast<size_t>(L) * static_cast<size_t>(maxGroups), 0);
  const int* pieces = groupCounts;
  for (int k = 0; k < L; ++k)
    for (int j = 0; j < groupCount[k]; ++j) table[static_cast<size_t>(k + j * L)] = *pieces++;
  std::vector<int> loopSegs(segCount, segCount + L), loopGroups(groupCount, groupCount + L);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(surface, &L, loopSegs.data(), loopGroups.data(), table.data(), &size);
  if (size <= 0) {
    *status = 1;
    return;
  }
  std::vector<int> flags(static_cast<size_t>(L), 0);
  SGM_BUILD_TRIMMED_SURFACE(surface, &L, loopSegs.data(), loopGroups.data(), table.data(), segs, &box[0], &box[1],
                            &box[2], &box[3], &origin, &transform, nullptr, flags.data(), result);
  if (*storeFlag == 1) *status = store();
}
