/*
 * Cuts a surface along a curve into the surface with a hole and the piece inside it. The curve is
 * projected into the parameter square as segments in work; these serve first as the inner loop of
 * a trimmed surface whose outer loop is the whole square, then as the boundary of the inside
 * piece. Both public routines run the same sequence, one writing each result to the database as it
 * is made, the other leaving two blobs one behind the other in result. The surface with the hole
 * comes first, so a later failure can leave it stored alone.
 */
#include "solidtools/trace/tracesplithole.h"

#include <algorithm>
#include <vector>

#include "geom/build/mappedsurface.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geotol.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/looptables.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmcurveproject.h"
#include "solidtools/trace/tracesplitloops.h"

namespace {

// Used when the tolerance query reports failure; the tolerance only feeds the database writes.
constexpr float kHoleDefaultGeoTol = 0.005f;
constexpr int kHoleCompositeForm = 105;
// These two results end the split, while other failures of the four-sided write fall back to a
// trimmed surface.
constexpr int kHoleWriteKept = 1000040, kHoleWriteRefused = 1000064;

// What differs between storing and only building. ids[0] belongs to the surface with the hole,
// ids[1] to the inside piece; with store false both pointers stay null and must not be touched.
// count goes up only after a successful write.
struct HoleSplit {
  int* ids = nullptr;
  int* writeArgs = nullptr;
  bool store = false;
  int count = 0;
};

// Projects the curve (or member) into the square behind the segments so
// far: the segments it gives.
int holeProject(const int32_t* curve, const int32_t* surface, int closedU, int closedV, int direction, const int* flags,
                float* scratch, float* out) {
  // Word 1 of a blob is its length in words. The projection is handed non-const pointers, hence
  // the copies.
  std::vector<int32_t> c(curve, curve + curve[1]), s(surface, surface + surface[1]);
  int n = 0;
  CURVE_PROJECT_ONTO_SURFACE(c.data(), s.data(), &closedU, &closedV, &direction, flags, scratch, &n, out);
  // A negative count becomes 0, so callers see it as no segments.
  return std::max(n, 0);
}

// The trimmed surface of the loops (their segment and piece counts, the
// pieces' segment counts by loop) over the box, into blob.
int holeBuildTrimmed(const int32_t* surface, const std::vector<int>& segCounts, const std::vector<int>& groupCounts,
                     const std::vector<std::vector<int>>& pieces, std::vector<float> segs, const float box[4],
                     int32_t* blob) {
  const int n = static_cast<int>(segCounts.size());
  int columns = 1;
  for (int g : groupCounts) columns = std::max(columns, g);
  // Stored by columns with one row per loop: with 2 loops, piece 1 of loop 1 (both counted from 0)
  // sits at 1 + 1 x 2 = 3. Unused places stay 0.
  std::vector<int> table(static_cast<size_t>(n) * static_cast<size_t>(columns), 0);
  for (int k = 0; k < n; ++k)
    for (size_t j = 0; j < pieces[static_cast<size_t>(k)].size(); ++j)
      table[static_cast<size_t>(k) + j * static_cast<size_t>(n)] = pieces[static_cast<size_t>(k)][j];
  std::vector<int> sc(segCounts), gc(groupCounts);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(surface, &n, sc.data(), gc.data(), table.data(), &size);
  // The size serves only as a check here; the caller must supply room for the blob.
  if (size <= 0) return 1;
  const int origin = GEOM_ORIGIN_OWN, transform = 0;
  std::vector<int> flags(static_cast<size_t>(n), 0);
  SGM_BUILD_TRIMMED_SURFACE(surface, &n, sc.data(), gc.data(), table.data(), segs.data(), &box[0], &box[1], &box[2],
                            &box[3], &origin, &transform, nullptr, flags.data(), blob);
  return 0;
}

// work is divided by fixed offsets into outer loop, inner loop and projection scratch. result
// needs room for both blobs when nothing is stored.
void holeSplit(HoleSplit* split, const int32_t* curve, const int32_t* surface, const int* closedU, const int* closedV,
               const int* prop1, const int* prop2, const float* paramTol, float* work, int32_t* result, int* status) {
  *status = 0;
  float tol = 0.0f;
  if (SgmGetGeoTol(0, &tol) != 0) tol = kHoleDefaultGeoTol;
  // The outer loop: the square's sides counter-clockwise.
  float* outer = work + SPLIT_HOLE_OUTER_AT;
  float outerBox[4] = {2, -1, 2, -1};
  const float corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int k = 0; k < 4; ++k)
    UV_LINE_SEGMENT(&corners[k][0], &corners[k][1], &corners[k + 1][0], &corners[k + 1][1], outerBox, outer + 12 * k);
  // The inner loop: one piece per curve or member that gives segments.
  float* inner = work + SPLIT_HOLE_INNER_AT;
  float* scratch = work + 5000;
  std::vector<int> pieces;
  int total = 0;
  if (curve[0] == kHoleCompositeForm) {
    const int members = COMPOSITE_CURVE_MEMBER_COUNT(curve);
    std::vector<int32_t> member(static_cast<size_t>(std::max(curve[1], 1)), 0);
    for (int k = 1; k <= members; ++k) {
      int st = 0;
      COMPOSITE_CURVE_MEMBER(curve, &k, member.data(), &st);
      // A positive status abandons the split, a negative one just skips the member.
      if (st > 0) {
        *status = st;
        return;
      }
      if (st < 0) continue;
      // Each member goes behind the segments gathered so far; one that gives none adds no piece,
      // so pieces has no zero entries.
      const int n = holeProject(member.data(), surface, *closedU, *closedV, *prop1, prop2, scratch, inner + 12 * total);
      if (n > 0) pieces.push_back(n), total += n;
    }
  } else {
    const int n = holeProject(curve, surface, *closedU, *closedV, *prop1, prop2, scratch, inner);
    if (n > 0) pieces.push_back(n), total = n;
  }
  if (total < 1) {
    *status = 1;
    return;
  }
  float scanned[4];
  SEGMENT_TABLE_SCAN(&total, inner, scanned);
  // Copied after the scan, so the builds use the segments as it leaves them.
  const std::vector<float> innerSegs(inner, inner + 12 * total);
  // The surface with the hole.
  std::vector<float> both(outer, outer + 48);
  both.insert(both.end(), innerSegs.begin(), innerSegs.end());
  const float square[4] = {0, 1, 0, 1};
  const int pieceCount = static_cast<int>(pieces.size());
  // Two loops: the square as four pieces of one segment, then the curve. A curve of 3 pieces with
  // 2 segments each gives the counts {4, 6} and {4, 3}.
  if (int st = holeBuildTrimmed(surface, {4, total}, {4, pieceCount}, {{1, 1, 1, 1}, pieces}, both, square, result)) {
    *status = st;
    return;
  }
  // The word just past the first blob. When storing, that blob has been written out, and result is
  // used again for the second.
  int32_t* next = result + result[1];
  if (split->store) {
    int st = 0;
    SgmDbWriteTrimmedSurface(result, tol, &split->ids[0], &split->writeArgs[0], &split->writeArgs[1],
                             &split->writeArgs[2], &split->writeArgs[3], &st);
    if (st != 0) {
      *status = st;
      return;
    }
    ++split->count;
    next = result;
  }
  // The inner loop's box.
  float box[4] = {2, -1, 2, -1};
  // The box starts inverted at 2 and -1, so the first segment's bounds within 0 to 1 replace all
  // four values.
  for (int k = 0; k < total; ++k) {
    const float* s = inner + 12 * k;
    box[0] = std::min(box[0], s[8]), box[1] = std::max(box[1], s[9]);
    box[2] = std::min(box[2], s[10]), box[3] = std::max(box[3], s[11]);
  }
  // The hole must be wider than paramTol in both u and v. When storing, the first surface is
  // already written by now, so this status 1 comes with a count of 1.
  if (!(box[1] - box[0] > *paramTol) || !(box[3] - box[2] > *paramTol)) {
    *status = 1;
    return;
  }
  // The inside piece: four-sided when four pieces allow it.
  if (pieceCount == 4 && split->store) {
    // Tried only when storing; the build-only routine makes the inside piece as a trimmed surface
    // even with four pieces.
    const int sides = 4, origin = GEOM_ORIGIN_OWN, transform = 0;
    std::vector<float> segs(innerSegs);
    // Starts as failure, so a builder that leaves st alone is not taken for success.
    int st = 1;
    SGM_BUILD_SURFACE_BLOB(&sides, surface, pieces.data(), segs.data(), &origin, &transform, nullptr, next, &st);
    if (st == 0) {
      int wst = 0;
      SgmDbWriteSurface(next, tol, &split->ids[1], &split->writeArgs[0], &split->writeArgs[1], &split->writeArgs[2],
                        &split->writeArgs[3], &wst);
      if (wst == 0) {
        ++split->count;
        return;
      }
      // Any other write failure falls through, and the trimmed build below reuses next.
      if (wst == kHoleWriteKept || wst == kHoleWriteRefused) {
        *status = wst;
        return;
      }
    }
  }
  // A single loop over its own box: the curve's segments are now the outer boundary.
  if (int st = holeBuildTrimmed(surface, {total}, {pieceCount}, {pieces}, innerSegs, box, next)) {
    *status = st;
    return;
  }
  if (split->store) {
    int st = 0;
    SgmDbWriteTrimmedSurface(next, tol, &split->ids[1], &split->writeArgs[0], &split->writeArgs[1],
                             &split->writeArgs[2], &split->writeArgs[3], &st);
    if (st != 0) {
      *status = st;
      return;
    }
    ++split->count;
  }
}

}  // namespace

// count is copied out on failure too: 1 with a nonzero status means only the surface with the hole
// was stored.
void SPLIT_SURFACE_BY_HOLE(int* ids, int* writeArgs, const int32_t* curve, const int32_t* surface, const int* closedU,
                           const int* closedV, const int* prop1, const int* prop2, const float* paramTol, float* work,
                           int* count, int32_t* result, int* status) {
  *count = 0;
  HoleSplit split;
  split.ids = ids, split.writeArgs = writeArgs, split.store = true;
  holeSplit(&split, curve, surface, closedU, closedV, prop1, prop2, paramTol, work, result, status);
  *count = split.count;
}

void SPLIT_SURFACE_BY_HOLE_BUILD(const int32_t* curve, const int32_t* surface, const int* closedU, const int* closedV,
                                 const int* prop1, const int* prop2, const float* paramTol, float* work,
                                 int32_t* result, int* status) {
  // store keeps its default false, which guards each use of the null ids and writeArgs. The caller
  // finds the second blob at result + result[1].
  HoleSplit split;
  holeSplit(&split, curve, surface, closedU, closedV, prop1, prop2, paramTol, work, result, status);
}
