/*
 * Turns the boundary curves of a surface into closed loops of uv segments. One shared routine
 * behind the trimming entry points can narrow the surface's ranges first, then fits the outer
 * curve or takes the whole square, closes and chains it, and fits each inner curve and places it
 * against the outer loop. It runs in two modes: one reads the degenerate-edge record from a
 * property block behind a handle, the other gets it as arguments and projects curves instead of
 * fitting them. The results overwrite the input arrays, so the curves have to be consumed before
 * anything is written out.
 */
#include "geom/build/trimboundary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/samplefit.h"
#include "geom/build/spansample.h"
#include "geom/build/surfclosure.h"
#include "geom/build/uvproject.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/placement.h"
#include "geom/math/uvboxchain.h"
#include "geom/math/uvchain.h"
#include "geom/math/uvclose.h"
#include "geom/math/uvinner.h"
#include "geom/math/uvloops.h"
#include "geom/math/uvseamjoin.h"
#include "utilities/memory/mempool.h"

namespace {

// A segment record is 12 floats: the u values at start and end and the u slopes there in words 0
// to 3, the same for v in 4 to 7, then u min, u max, v min, v max in 8 to 11. Moving a segment by
// a period therefore changes words 0, 1, 8, 9 for u or 4, 5, 10, 11 for v and leaves the slopes
// alone.
constexpr int kW = UV_SEGMENT_WORDS;
constexpr int kComposite = 105;
constexpr int kRefineRounds = 10;

// The counts add up to the number of records, and the pieces lie in segs in the same order. Code
// that adds, drops or reverses records has to treat both vectors alike.
struct LoopData {
  std::vector<float> segs;  // records
  std::vector<int> counts;  // records per piece
  int seamPiece = 0;        // 1-based piece along the seam at 0 (outer composite)
  int records() const { return static_cast<int>(segs.size()) / kW; }
};

// The loops as the by-reference routines take them: records one loop
// after the other and the piece-count table with leading dimension n.
struct Flat {
  int n = 0;
  std::vector<int> np, ns, table;
  std::vector<float> segs;
  // The extra arguments reserve room for routines that add records or pieces in place. The count
  // for piece p of loop l, both from 0, is at p * n + l: with two loops, the third piece of the
  // second loop is entry 2 * 2 + 1 = 5.
  explicit Flat(const std::vector<LoopData>& loops, int extraRecords = 0, int extraPieces = 0) {
    n = static_cast<int>(loops.size());
    int maxPieces = 0;
    for (const LoopData& l : loops) maxPieces = std::max(maxPieces, static_cast<int>(l.counts.size()));
    const int cols = maxPieces + extraPieces + 8;
    np.assign(n + 1, 0), ns.assign(n + 1, 0);
    table.assign(static_cast<size_t>(cols) * static_cast<size_t>(n + 1) + static_cast<size_t>(extraPieces * n), 0);
    for (int l = 0; l < n; ++l) {
      np[l] = static_cast<int>(loops[l].counts.size());
      ns[l] = loops[l].records();
      for (int p = 0; p < np[l]; ++p) table[p * n + l] = loops[l].counts[p];
      segs.insert(segs.end(), loops[l].segs.begin(), loops[l].segs.end());
    }
    segs.resize(segs.size() + static_cast<size_t>(kW) * static_cast<size_t>(extraRecords + 16), 0.0f);
  }
  // Reads back through the current n, np and ns, which a called routine may have changed. After a
  // merge has lowered n, the table is read with the new n as its leading dimension.
  std::vector<LoopData> loops() const {
    std::vector<LoopData> out(n);
    int offset = 0;
    for (int l = 0; l < n; ++l) {
      for (int p = 0; p < np[l]; ++p) out[l].counts.push_back(table[p * n + l]);
      out[l].segs.assign(segs.begin() + kW * offset, segs.begin() + kW * (offset + ns[l]));
      offset += ns[l];
    }
    return out;
  }
};

// Boxes are ordered u min, u max, v min, v max. The extents of the narrowing code use another
// order: u min, v min, u max, v max.
void widenBox(float* box, const float* b) {
  box[0] = std::min(box[0], b[0]), box[1] = std::max(box[1], b[1]);
  box[2] = std::min(box[2], b[2]), box[3] = std::max(box[3], b[3]);
}

// The scan works on a copy, so the loops themselves stay as they are. With no records at all the
// box stays inverted, from 1e8 down to -1e8.
void scanAll(const std::vector<LoopData>& loops, float* box) {
  box[0] = box[2] = 1e8f, box[1] = box[3] = -1e8f;
  for (const LoopData& l : loops) {
    std::vector<float> copy = l.segs;
    const int m = l.records();
    float b[4];
    if (m > 0) SEGMENT_TABLE_SCAN(&m, copy.data(), b), widenBox(box, b);
  }
}

struct Context {
  int32_t* surface;
  const MemWordIndex* handle;
  // cu and cv are the closure flags. e is 0 when no side is collapsed; 1 means the two edge flags
  // speak of the sides u = 0 and u = 1, another value of v = 0 and v = 1.
  int cu, cv, e;
  bool periodic;
  float* box;
  // Runs along the seam at 0 are noted (the outer composite's members).
  bool noteSeam = false;
  // Chains projected onto the surface (the twin's way) instead of fitted,
  // with the degenerate-edge flags given.
  bool projected = false;
  int flags[2] = {0, 0};
};

// Fits one curve (or member) and appends its runs as pieces of the loop.
// false when it gave no segment.
bool fitInto(const Context& cx, const int32_t* curve, LoopData& loop, bool align, bool outer = true) {
  std::vector<float> segs(static_cast<size_t>(kW) * std::max(GEOM_SAMPLE_FIT_MAX_SEGMENTS, GEOM_PROJECT_SEGMENT_ROOM));
  int J = 0;
  if (cx.projected) {
    // The projection gets a copy cut to the blob's own length word, since the curve is const here.
    std::vector<int32_t> copy(curve, curve + curve[GEOM_BLOB_LENGTH]);
    GeomBuildCurveProjectOntoSurface(copy.data(), cx.surface, &cx.cu, &cx.cv, &cx.e, cx.flags, &J, segs.data());
  } else {
    SGM_FIT_PWC_THROUGH_SAMPLES(curve, cx.surface, cx.handle, &J, segs.data());
  }
  if (J > 0 && !cx.projected) {
    const int rounds = kRefineRounds;
    float dev = 0.0f;
    UV_FIT_REFINE(curve, cx.surface, cx.handle, &J, segs.data(), &rounds, &dev);
  }
  if (J <= 0) return false;
  // The last record already in the loop is the reference for the new chain, so this has to happen
  // before the new segments are appended.
  if (align && loop.records() > 0)
    UV_CHAIN_ALIGN(&cx.cu, &cx.cv, &J, segs.data(), loop.segs.data() + kW * (loop.records() - 1));
  std::vector<int> runs{J};
  if (cx.projected && !outer) {
    // An inner curve (or member) is one piece and leaves the box alone.
    loop.counts.push_back(J);
    loop.segs.insert(loop.segs.end(), segs.begin(), segs.begin() + kW * J);
    return true;
  }
  // On a closed surface the chain can be cut into many runs, and each becomes a piece of its own.
  // The branch after it is reached with two or more segments only when neither direction is
  // closed; there a collapsed side allows a single cut into runs of a and b records.
  if (cx.periodic && J > 1) {
    std::vector<int> lengths(UV_CHAIN_MAX_RUNS);
    int count = 0, split = 0;
    UV_CHAIN_SPLIT_AT_JUMPS(&cx.cu, &cx.cv, &J, segs.data(), &count, lengths.data(), &split);
    if (split) runs.assign(lengths.begin(), lengths.begin() + count);
  } else if (cx.e >= 1 && J >= 2) {
    int a = 0, b = 0, found = 0;
    UV_CHAIN_FIND_BIG_JUMP(&J, segs.data(), &a, &b, &found);
    if (found) runs = {a, b};
  }
  int at = 0;
  for (int len : runs) {
    if (len <= 0) continue;
    float rb[4];
    SEGMENT_TABLE_SCAN(&len, segs.data() + kW * at, rb);
    widenBox(cx.box, rb);
    // A run lies on the seam when its whole range in a closed direction stays within 1e-5 of 0.
    // Its number is taken before the count is pushed, hence the + 1: with two pieces present it
    // becomes piece 3. A later run on the seam replaces an earlier one.
    const auto onSeam = [](float lo, float hi) { return lo >= -1e-5f && hi <= 1e-5f; };
    if (cx.noteSeam && ((cx.cu == 1 && onSeam(rb[0], rb[1])) || (cx.cv == 1 && onSeam(rb[2], rb[3]))))
      loop.seamPiece = static_cast<int>(loop.counts.size()) + 1;
    loop.counts.push_back(len);
    loop.segs.insert(loop.segs.end(), segs.begin() + kW * at, segs.begin() + kW * (at + len));
    at += len;
  }
  return true;
}

// Fits a curve: a composite member by member. false when nothing fitted.
bool fitCurve(const Context& cx, int32_t* curve, LoopData& loop, bool outer) {
  // A plain curve is fitted with noteSeam still false, so its seamPiece stays 0 and the seam piece
  // fix is not run for it.
  if (curve[GEOM_BLOB_FORM] != kComposite) return fitInto(cx, curve, loop, false, outer);
  Context mx = cx;
  mx.noteSeam = outer && !cx.projected;
  const int H = curve[GEOM_BLOB_BODY_START];
  const int members = curve[H - 1];
  const bool placed = curve[GEOM_BLOB_TRANSFORM] != 0, reversed = curve[GEOM_BLOB_DIRECTION] != 0;
  float matrix[12];
  GeomBlobGetReals(curve, GEOM_BLOB_MATRIX, matrix, 12);
  bool any = false, first = true;
  for (int k = 0; k < members; ++k) {
    // Entry k of the member directory sits at H + members + 1 + k. With H = 40, three members and
    // k = 1 that is word 45; an entry of 60 there puts the member's header at word 40 + 60 - 2 =
    // 98.
    int32_t* member = curve + H + curve[H + members + 1 + k] - 2;
    if (placed) {
      float own[12], composed[12];
      GeomBlobGetReals(member, GEOM_BLOB_MATRIX, own, 12);
      // The composed placement is stored in the member itself, inside the caller's array. Fitting
      // the same composite a second time would apply its placement twice.
      XFORM_COMPOSE(matrix, own, composed);
      GeomBlobSetReals(member, GEOM_BLOB_MATRIX, composed, 12);
      member[GEOM_BLOB_TRANSFORM] = 1;
    }
    // An inner composite is reversed through the direction flag of each member before fitting,
    // while an outer one is fitted as it stands and reversed as a whole after the loop.
    if (!outer && reversed) member[GEOM_BLOB_DIRECTION] = 1 - member[GEOM_BLOB_DIRECTION];
    // An outer composite is aligned member to member only when no side is collapsed, an inner one
    // on any closed surface. first is cleared even if the first member gave no segment, which is
    // why fitInto checks again that the loop holds a record.
    const bool align = !first && cx.periodic && (outer ? cx.e == 0 : true);
    if (fitInto(mx, member, loop, align, outer)) any = true;
    first = false;
  }
  if (outer && reversed && loop.records() > 0) {
    int m = loop.records(), st = 0;
    UV_CHAIN_REVERSE(&m, loop.segs.data(), &st);
    // The piece counts have to turn round with the records, and so does the noted piece: number 2
    // of 5 becomes 5 + 1 - 2 = 4.
    std::reverse(loop.counts.begin(), loop.counts.end());
    if (loop.seamPiece > 0) loop.seamPiece = static_cast<int>(loop.counts.size()) + 1 - loop.seamPiece;
  }
  return any;
}

// Chains a loop with BOX_OF_SEGMENTS; status of the chaining, seam flag out.
int structure(LoopData& loop, int cu, int cv, bool* seamMatch) {
  // The loop is passed as the only row of a one-row table, so its counts can be used as they are.
  // Besides the status, the sign of the first work word comes back as a second result, the seam
  // match.
  const int n = loop.records(), p = static_cast<int>(loop.counts.size()), ld = 1, row = 1;
  std::vector<float> ends(4 * std::max(p, 1)), work(UvBoxChainWorkWords(n, p) + 1);
  int st = 0;
  BOX_OF_SEGMENTS(&ld, &row, &n, &p, loop.counts.data(), &cu, &cv, loop.segs.data(), ends.data(), work.data(), &st);
  *seamMatch = work[0] < 0.0f;
  return st;
}

// Relies on the bounds stored in words 8 to 11 instead of scanning the segments, so a shift that
// left those words behind would give a wrong box here.
void loopBox(const LoopData& loop, float* b) {
  b[0] = b[2] = 1e8f, b[1] = b[3] = -1e8f;
  for (int i = 0; i < loop.records(); ++i) {
    const float* s = loop.segs.data() + kW * i;
    b[0] = std::min(b[0], s[8]), b[1] = std::max(b[1], s[9]);
    b[2] = std::min(b[2], s[10]), b[3] = std::max(b[3], s[11]);
  }
}

// Hands over a single loop that begins at the first record of inner. A failed test counts as not
// inside, just like a count other than 1.
bool startsInside(const LoopData& outer, const LoopData& inner) {
  const int n = outer.records(), one = 1, pos = 1;
  int count = 0, inside[2] = {0, 0}, st = 0;
  UV_LOOPS_INSIDE_LOOP(&n, outer.segs.data(), &one, &pos, inner.segs.data(), &count, inside, &st);
  return st == 0 && count == 1;
}

}  // namespace

// Moves a loop by at most one period in each closed direction, judged by its lower bound alone,
// and keeps loopBox in step. A loop from 0.1 to 0.3 against an outer box from 0.6 to 1.4 starts
// below 0.6, so it moves to 1.1 to 1.3. One that starts above the outer box's upper bound moves
// down by 1.
void UV_LOOP_PLACE_IN_BOX(float* loopBox, const float* outerBox, const int* n, float* segments, const int* closedU,
                          const int* closedV) {
  for (int dir = 0; dir < 2; ++dir) {
    if ((dir == 0 ? *closedU : *closedV) != 1) continue;
    const int lo = 2 * dir;
    float shift = 0.0f;
    if (loopBox[lo] < outerBox[lo])
      shift = 1.0f;
    else if (loopBox[lo] > outerBox[lo + 1])
      shift = -1.0f;
    if (shift == 0.0f) continue;
    const int vw = dir == 0 ? 0 : 4, bw = dir == 0 ? 8 : 10;
    for (int i = 0; i < *n; ++i)
      for (int w : {vw, vw + 1, bw, bw + 1}) segments[kW * i + w] += shift;
    loopBox[lo] += shift, loopBox[lo + 1] += shift;
  }
}

// Decides whether the piece lying along the seam at 0 belongs at 1. It measures the range lo to hi
// of the other pieces in the closed direction, u first when both are closed, and moves the piece
// when they come nearer to 1 than to 0. Others from 0.3 to 0.9 leave gaps of 0.3 and 0.1, so the
// piece moves; from 0.1 to 0.6 it stays unless the point q says otherwise.
void UV_LOOP_SEAM_PIECE_FIX(const int* n, int32_t* surface, const float* q, const MemWordIndex* handle,
                            const int* closedU, const int* closedV, float* box, const int* np, const int* seamPiece,
                            const int* segmentCount, const int* table, float* segments) {
  if (*n < 1 || *seamPiece < 1 || *seamPiece > *np || (*closedU != 1 && *closedV != 1)) return;
  const int d = *closedU == 1 ? 0 : 1;
  int first = 0, count = 0;
  float lo = 1e30f, hi = -1e30f;
  for (int p = 0, at = 0; p < *np; ++p) {
    const int c = table[p * *n];
    if (p + 1 == *seamPiece) {
      first = at, count = c;
    } else {
      for (int r = at; r < at + c && r < *segmentCount; ++r)
        lo = std::min(lo, segments[kW * r + 8 + 2 * d]), hi = std::max(hi, segments[kW * r + 9 + 2 * d]);
    }
    at += c;
  }
  // Without any other piece lo stays above hi, and there is nothing to judge by.
  if (count < 1 || lo > hi) return;
  bool across = 1.0f - hi < lo;
  // The point decides only for a rest of the loop within the square.
  if (!across && *n > 1 && lo >= -1e-4f && hi <= 1.0f + 1e-4f) {
    float u = -1.0f, v = -1.0f, r[12];
    // q is a point of the first inner curve. If it projects beyond hi, the loop can only enclose
    // it by reaching further up, so the seam piece belongs at 1. A failed projection leaves the
    // piece where it is.
    if (GeomBuildSurfaceNearestPoint(q, surface, *handle, &u, &v, r) == 0) across = (d == 0 ? u : v) > hi + 1e-4f;
  }
  if (!across) return;
  const int vw = d == 0 ? 0 : 4, bw = d == 0 ? 8 : 10;
  for (int r = first; r < first + count; ++r)
    for (int w : {vw, vw + 1, bw, bw + 1}) segments[kW * r + w] += 1.0f;
  box[2 * d + 1] = std::max(box[2 * d + 1], 1.0f);
  // The old lower bound came in part from the piece that has just left 0. It is therefore rebuilt
  // from the other pieces and then from the records, with the moved bounds included.
  box[2 * d] = std::min(lo, box[2 * d + 1]);
  for (int r = 0; r < *segmentCount; ++r) box[2 * d] = std::min(box[2 * d], segments[kW * r + 8 + 2 * d]);
}

namespace {

// The property block begins with the direction and the two side flags. Handle 0 leaves the record
// as constructed.
UvEdgeRecord edgeRecordOf(MemWordIndex handle) {
  UvEdgeRecord r;
  if (handle != 0) {
    const int* rec = MemElementAddress(handle);
    r.direction = rec[0], r.flagAt0 = rec[1], r.flagAt1 = rec[2];
  }
  return r;
}

// Narrows the surface's ranges to the outer curve's extent (see
// TRIM_BOUNDARY_TO_UV).
void narrowRanges(int32_t* surface, MemWordIndex* handle, const int32_t* curve) {
  const int32_t orientation = surface[GEOM_BLOB_DIRECTION];
  // The direction flag is held at 0 while the extent and the new properties are computed. The
  // function has no early return, so the last statement restores the flag on every path; a return
  // added in between would lose it.
  surface[GEOM_BLOB_DIRECTION] = 0;
  float ext[4];
  int st = 0;
  CURVE_UV_EXTENT_FROM_PROPERTIES(surface, handle, curve, ext, &st);
  const float du = ext[2] - ext[0], dv = ext[3] - ext[1];
  if (st == 0 && du != 0.0f && dv != 0.0f && ((du > 0.0f && du < 0.1f) || (dv > 0.0f && dv < 0.1f))) {
    const int e = edgeRecordOf(*handle).direction;
    const bool periodic = surface[GEOM_SURFACE_CLOSED_U] != 0 || surface[GEOM_SURFACE_CLOSED_V] != 0;
    float r[4];
    GeomBlobGetReals(surface, GEOM_BLOB_RANGE, r, 4);
    float nr[4] = {r[0], r[1], r[2], r[3]};
    bool changed = false;
    // The u range is kept when the curve runs right round in v on a closed surface whose collapsed
    // side lies in u, that is with dv at 0.999 or more. The v range below has the mirrored
    // exception.
    if (du > 0.0f && du < 0.1f && !(periodic && e == 1 && dv >= 0.999f)) {
      // The new range leaves a margin that grows with the extent's width. For a range from 0 to 10
      // and an extent from 0.40 to 0.45, du is 0.05, the lower end becomes 10 * 0.95 * 0.40 = 3.8
      // and the upper 10 * 1.05 * 0.45 = 4.725. If the scaled upper end reaches 1, the old upper
      // limit stays.
      nr[0] = r[0] + (r[1] - r[0]) * (1.0f - du) * ext[0];
      if ((1.0f + du) * ext[2] < 1.0f) nr[1] = r[0] + (r[1] - r[0]) * (1.0f + du) * ext[2];
      changed = true;
    }
    if (dv > 0.0f && dv < 0.1f && !(periodic && e == 2 && du >= 0.999f)) {
      nr[2] = r[2] + (r[3] - r[2]) * (1.0f - dv) * ext[1];
      if ((1.0f + dv) * ext[3] < 1.0f) nr[3] = r[2] + (r[3] - r[2]) * (1.0f + dv) * ext[3];
      changed = true;
    }
    if (changed) {
      GeomBlobSetReals(surface, GEOM_BLOB_RANGE, nr, 4);
      MemWordIndex fresh = 0;
      // The new properties are built before the old block is released. On failure the old range
      // goes back, and the handle still matches the surface.
      if (GeomBuildSurfaceProperties(surface, &fresh) != 0 || fresh == 0) {
        GeomBlobSetReals(surface, GEOM_BLOB_RANGE, r, 4);
      } else {
        MEM_FREE_REAL(handle);
        *handle = fresh;
        // The stored area of the old range is wiped before the new one is computed. The closure
        // flags follow because they too describe the old range: a surface cut down to a strip need
        // no longer meet itself.
        GeomBlobSetReal(surface, GEOM_SURFACE_AREA, -1.0f);
        GeomBlobSetReal(surface, GEOM_SURFACE_AREA, static_cast<float>(GeomBuildSurfaceArea(surface)));
        int cu = 0, cv = 0;
        SGM_SURFACE_IS_CLOSED_UV(surface, &cu, &cv);
        surface[GEOM_SURFACE_CLOSED_U] = cu;
        surface[GEOM_SURFACE_CLOSED_V] = cv;
      }
    }
  }
  surface[GEOM_BLOB_DIRECTION] = orientation;
}

// What the projecting twin receives as arguments instead of reading a
// property block: the closure flags and the degenerate-edge record (E and
// its flags, both renewed when the ranges are narrowed).
struct TwinArgs {
  int cu, cv;
  int* e;
  int* flags;
};

// Narrows the surface's ranges to the outer curve's extent on the surface
// in each direction where it covers less than a tenth of the square.
void narrowRangesProjected(int32_t* surface, const TwinArgs& t, const int32_t* curve) {
  std::vector<float> samples(3 * GEOM_SAMPLE_FIT_MAX_SAMPLES);
  float ext[4];
  CURVE_UV_EXTENT_ON_SURFACE(surface, &t.cu, &t.cv, t.e, t.flags, curve, samples.data(), ext);
  const float du = ext[2] - ext[0], dv = ext[3] - ext[1];
  const bool narrowU = du > 0.0f && du<0.1f, narrowV = dv> 0.0f && dv < 0.1f;
  // Both directions are judged alone here, without the exception that narrowRanges makes for
  // closed surfaces.
  if (!narrowU && !narrowV) return;
  float r[4];
  GeomBlobGetReals(surface, GEOM_BLOB_RANGE, r, 4);
  float nr[4] = {r[0], r[1], r[2], r[3]};
  if (narrowU) {
    nr[0] = r[0] + (r[1] - r[0]) * (1.0f - du) * ext[0];
    if ((1.0f + du) * ext[2] < 1.0f) nr[1] = r[0] + (r[1] - r[0]) * (1.0f + du) * ext[2];
  }
  if (narrowV) {
    nr[2] = r[2] + (r[3] - r[2]) * (1.0f - dv) * ext[1];
    if ((1.0f + dv) * ext[3] < 1.0f) nr[3] = r[2] + (r[3] - r[2]) * (1.0f + dv) * ext[3];
  }
  GeomBlobSetReals(surface, GEOM_BLOB_RANGE, nr, 4);
  // Which sides are collapsed depends on the ranges, so the record is scanned again. If the scan
  // fails, the old ranges return, because the old record holds only for them.
  if (*t.e != 0) {
    int e = 0, f0 = 0, f1 = 0, st = 0;
    GeomBuildSurfaceUvBoxScan(surface, &e, &f0, &f1, &st);
    if (st != 0) {
      GeomBlobSetReals(surface, GEOM_BLOB_RANGE, r, 4);
    } else {
      *t.e = e, t.flags[0] = f0, t.flags[1] = f1;
    }
  }
}

// The steps depend on their order. Ranges are narrowed before the closure flags are read into cx,
// since narrowing can change both the flags and the handle. The outer loop is settled before any
// inner loop is placed against it. Nothing goes into positions or over the curve blobs as output
// until all fits are done, because both are still being read.
void trimBody(bool narrow, int* n, int* positions, const int* capacity, int32_t* curves, int32_t* surface,
              MemWordIndex* handle, const int* wholeSquare, int* segmentCount, float* box, int* pieces,
              int* pieceCounts, int* status, const TwinArgs* twin = nullptr) {
  if (twin && *wholeSquare == 0 && *n >= 1) narrowRangesProjected(surface, *twin, curves + positions[0] - 1);
  if (!twin && narrow && *wholeSquare == 0 && *n >= 1) narrowRanges(surface, handle, curves + positions[0] - 1);
  *status = TRIM_UV_OK;
  *segmentCount = 0;
  const int nCurves = *n;
  Context cx{surface, handle, surface[GEOM_SURFACE_CLOSED_U], surface[GEOM_SURFACE_CLOSED_V], 0, false, box};
  int edgeFlags[2] = {0, 0};
  if (twin) {
    cx.cu = twin->cu, cx.cv = twin->cv, cx.e = *twin->e, cx.projected = true;
    edgeFlags[0] = cx.flags[0] = twin->flags[0], edgeFlags[1] = cx.flags[1] = twin->flags[1];
  } else if (*handle != 0) {
    const int* rec = MemElementAddress(*handle);
    cx.e = rec[0], edgeFlags[0] = rec[1], edgeFlags[1] = rec[2];
  }
  cx.periodic = cx.cu != 0 || cx.cv != 0;
  // A. The middle of the first inner curve, for the seam piece of a
  // composite outer curve.
  float q[12] = {};
  // A failure here is only remembered. The loops are still built, and a failure among them is
  // reported in its place.
  int pointStatus = 0;
  if (!twin && cx.periodic && nCurves > 1) SgmCurveEvaluate(curves + positions[1] - 1, 0.5f, 0, q, &pointStatus);
  box[0] = box[2] = 1e4f, box[1] = box[3] = -1e4f;
  std::vector<LoopData> loops(1);
  LoopData& outer = loops[0];
  int firstInner = 1;
  const bool square = *wholeSquare != 0;
  // B. The outer loop.
  if (square) {
    // Four straight records run counter-clockwise, (0, 0) to (1, 0) to (1, 1) to (0, 1) and back,
    // with slopes of 1 or -1 in the direction of travel.
    const float unit[48] = {0, 1, 1,  1,  0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1,  1,  1, 1, 0, 1,
                            1, 0, -1, -1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 0, 0, 1};
    outer.segs.assign(unit, unit + 48);
    outer.counts = {1, 1, 1, 1};
    box[0] = 0, box[1] = 1, box[2] = 0, box[3] = 1;
    // With the square as the outer loop no curve has been used up, so curve 0 is already an inner
    // one.
    firstInner = 0;
  } else if (nCurves < 1 || !fitCurve(cx, curves + positions[0] - 1, outer, true)) {
    *status = TRIM_UV_NO_SEGMENT;
    return;
  }
  if (!square && nCurves > 1 && outer.seamPiece > 0) {
    // Loop 1's row of the piece-count table, leading dimension the loop
    // count.
    const int np = static_cast<int>(outer.counts.size()), nseg = outer.records();
    std::vector<int> table(static_cast<size_t>(np) * static_cast<size_t>(nCurves), 0);
    for (int p = 0; p < np; ++p) table[static_cast<size_t>(p) * static_cast<size_t>(nCurves)] = outer.counts[p];
    UV_LOOP_SEAM_PIECE_FIX(&nCurves, surface, q, handle, &cx.cu, &cx.cv, box, &np, &outer.seamPiece, &nseg,
                           table.data(), outer.segs.data());
  }
  // D. Closing loop 1.
  int seamShift = 0;
  // chained means the first chaining succeeded, settled that a later repair did. Either one keeps
  // the loop out of the closing along the boundary further down.
  bool settled = false, chained = false;
  if (cx.periodic) {
    std::vector<float> ends(4 * outer.counts.size() + 4);
    std::vector<int> order(outer.counts.size() + 1);
    int one = 1, ld = 1, np = static_cast<int>(outer.counts.size()), nseg = outer.records(), result = 0;
    UV_PIECES_CHAIN_LOOP(&ld, &one, &nseg, &np, outer.counts.data(), outer.segs.data(), ends.data(), order.data(),
                         &cx.cu, &cx.cv, &result);
    // Pieces across the seam moved by a period, then chained again.
    const auto shiftAcrossSeam = [&]() {
      const int dir = cx.cu == 1 ? 1 : 2;
      int moved = 0;
      UV_SEAM_PIECES_SHIFT(&ld, &np, outer.counts.data(), &dir, nullptr, outer.segs.data(), ends.data(), &moved);
      seamShift = moved;
      settled = moved != 0;
      if (moved) {
        UV_PIECES_CHAIN_LOOP(&ld, &one, &nseg, &np, outer.counts.data(), outer.segs.data(), ends.data(), order.data(),
                             &cx.cu, &cx.cv, &result);
        // Moving pieces settles the loop only if the second chaining returns 0. The shift stays in
        // seamShift either way, for the inner loops to be reconciled with.
        if (result != 0) settled = false;
      }
    };
    if (result == 0) {
      UV_SEGMENTS_SHIFT_INTO_UNIT(&nseg, outer.segs.data(), box, &cx.cu, &cx.cv);
      chained = true;
    } else if (result == 1 && twin) {
      // Pieces a period apart joined, then those across the seam moved.
      UV_LOOP_JOIN_PIECES_ACROSS_SEAM(&ld, &one, &np, outer.counts.data(), &cx.cu, &cx.cv, outer.segs.data(), box);
      if (cx.e > 0) shiftAcrossSeam();
    } else if (result == 1 && cx.cu + cx.cv == 2) {
      // The loop is not chained again in this branch, so settled stays false and a collapsed side
      // still leads to the closing along the boundary.
      UV_LOOP_SETTLE_BOTH_CLOSED(&ld, &one, &np, outer.counts.data(), outer.segs.data(), box);
    } else if (result == 1) {
      UV_LOOP_SETTLE_ONE_CLOSED(&ld, &one, &np, outer.counts.data(), &cx.cu, &cx.cv, &cx.e, edgeFlags,
                                outer.segs.data(), box);
      UV_PIECES_CHAIN_LOOP(&ld, &one, &nseg, &np, outer.counts.data(), outer.segs.data(), ends.data(), order.data(),
                           &cx.cu, &cx.cv, &result);
      settled = result == 0;
      if (!settled && cx.e != 0) shiftAcrossSeam();
    }
  }
  if (!chained && !square && cx.e != 0 && !settled) {
    const int ld = 1, one = 1, before = outer.records();
    int np = static_cast<int>(outer.counts.size()), nseg = before;
    // Room for 4 more pieces and 8 more records is made first, because the closing writes in
    // place; afterwards both vectors are cut to the sizes it returned. If the record count
    // changed, seamShift is dropped and the inner loops are reconciled without it.
    outer.counts.resize(outer.counts.size() + 4, 0);
    outer.segs.resize(outer.segs.size() + static_cast<size_t>(kW) * (nseg + 8), 0.0f);
    UV_LOOP_CLOSE_ALONG_BOUNDARY(&ld, &one, &np, outer.counts.data(), &cx.e, edgeFlags, &cx.cu, &cx.cv, &nseg,
                                 outer.segs.data(), box);
    outer.counts.resize(np);
    outer.segs.resize(static_cast<size_t>(kW) * nseg);
    if (nseg != before) seamShift = 0;
  }
  // E. Finishing loop 1.
  if (outer.records() < 1) {
    *status = TRIM_UV_NO_SEGMENT;
    return;
  }
  bool seamMatch = false;
  if (structure(outer, cx.cu, cx.cv, &seamMatch) != 0) {
    *status = TRIM_UV_NO_SEGMENT;
    return;
  }
  if (seamMatch) scanAll(loops, box);
  bool outOfRange = false;
  for (int dir = 0; dir < 2 && !twin; ++dir) {
    if ((dir == 0 ? cx.cu : cx.cv) != 1) continue;
    const int lo = 2 * dir;
    // A loop that lies at or beyond 1 comes down by a period, so 1.1 to 1.4 becomes 0.1 to 0.4.
    // One that still leaves the unit range by more than 0.001 sets outOfRange, which selects the
    // other way of placing the inner loops.
    if (box[lo] >= 0.999f) {
      const int vw = dir == 0 ? 0 : 4, bw = dir == 0 ? 8 : 10;
      for (int i = 0; i < outer.records(); ++i)
        for (int w : {vw, vw + 1, bw, bw + 1}) outer.segs[kW * i + w] -= 1.0f;
      scanAll(loops, box);
    }
    if (box[lo] < -0.001f || box[lo + 1] > 1.001f) outOfRange = true;
  }
  // F. Inner loops.
  for (int c = firstInner; c < nCurves; ++c) {
    LoopData inner;
    if (!fitCurve(cx, curves + positions[c] - 1, inner, false)) {
      *status = TRIM_UV_NO_SEGMENT;
      return;
    }
    loops.push_back(inner);
    const int L = static_cast<int>(loops.size());
    bool chainedInner = true;
    if (cx.periodic) {
      // The arrays are rebuilt for each inner curve, with spare room because reconciling may add
      // records and pieces to them.
      Flat f(loops, 2 * inner.records() + 64, 210);
      // Placed against the outer loop's own box: the running box has taken
      // in this loop's fitted runs, which lie anywhere in the square.
      float outerBox[4];
      loopBox(loops[0], outerBox);
      if (outOfRange) {
        float scratch[4];
        UV_LOOP_SHIFT_BEFORE_BOX(&f.n, &L, f.np.data(), f.table.data(), f.ns.data(), &cx.cu, &cx.cv, outerBox,
                                 f.segs.data(), scratch);
      } else {
        int st = 0;
        UV_INNER_LOOP_RECONCILE(&f.n, &L, f.np.data(), f.table.data(), f.ns.data(), &cx.cu, &cx.cv, outerBox, &cx.e,
                                edgeFlags, f.segs.data(), &seamShift, &st);
        if (st != 0) {
          *status = (st == 99 && !twin) ? TRIM_UV_NO_SEGMENT : TRIM_UV_RECONCILE;
          return;
        }
      }
      // Fewer loops than before means the new one no longer stands by itself. The changed outer
      // loop is chained again, and the steps below are skipped because loops[L - 1] does not exist
      // any more.
      const bool merged = f.n < L;
      loops = f.loops();
      if (merged) {
        bool seam = false;
        structure(loops[0], cx.cu, cx.cv, &seam);
        continue;
      }
      bool seam = false;
      // On a closed surface a failed chaining only skips the placement, and the inside test
      // decides. Without a closed direction it ends the work with a status of its own.
      chainedInner = structure(loops[L - 1], cx.cu, cx.cv, &seam) == 0;
      if (chainedInner && !twin) {
        float lb[4], ob[4];
        loopBox(loops[L - 1], lb);
        loopBox(loops[0], ob);
        int m = loops[L - 1].records();
        UV_LOOP_PLACE_IN_BOX(lb, ob, &m, loops[L - 1].segs.data(), &cx.cu, &cx.cv);
      }
    } else {
      bool seam = false;
      if (structure(loops[L - 1], cx.cu, cx.cv, &seam) != 0) {
        *status = TRIM_UV_INNER_STRUCTURE;
        return;
      }
    }
    if (!startsInside(loops[0], loops[L - 1])) {
      *status = TRIM_UV_NOT_INSIDE;
      return;
    }
  }
  // G. Results: none when the first inner curve could not be evaluated.
  if (pointStatus != 0) {
    *status = pointStatus;
    return;
  }
  // A lone outer loop of three pieces gets a fourth, a segment of zero length at the loop's start
  // point: equal end values, slopes of 0 and a box shrunk to the point.
  if (!twin && loops.size() == 1 && loops[0].counts.size() == 3) {
    const float u = loops[0].segs[0], v = loops[0].segs[4];
    const float degenerate[12] = {u, u, 0, 0, v, v, 0, 0, u, u, v, v};
    loops[0].segs.insert(loops[0].segs.end(), degenerate, degenerate + 12);
    loops[0].counts.push_back(1);
  }
  const int nl = static_cast<int>(loops.size());
  int total = 0;
  for (int l = 0; l < nl; ++l) {
    // From here on positions holds record counts instead of curve starts, so no curve may be
    // looked up after this. pieceCounts has the loop count as its leading dimension: with two
    // loops, the second piece of the first loop is entry 2.
    positions[l] = loops[l].records();
    pieces[l] = static_cast<int>(loops[l].counts.size());
    for (size_t p = 0; p < loops[l].counts.size(); ++p) pieceCounts[static_cast<int>(p) * nl + l] = loops[l].counts[p];
    total += loops[l].records();
  }
  *n = nl;
  *segmentCount = total;
  scanAll(loops, box);
  // The counts and the box are already set at this point, so after TRIM_UV_NO_ROOM the caller can
  // work out the size needed from segmentCount.
  if (*capacity < kW * total) {
    *status = TRIM_UV_NO_ROOM;
    return;
  }
  int at = 0;
  for (const LoopData& l : loops) {
    std::memcpy(curves + at, l.segs.data(), sizeof(float) * l.segs.size());
    at += static_cast<int>(l.segs.size());
  }
}

}  // namespace

void TRIM_BOUNDARY_TO_UV_FIXED(int* n, int* positions, const int* capacity, int32_t* curves, int32_t* surface,
                               const MemWordIndex* handle, const int* wholeSquare, int* segmentCount, float* box,
                               int* pieces, int* pieceCounts, int* status) {
  // Narrowing is off in this call, so the handle is not replaced and a local copy is enough.
  MemWordIndex h = *handle;
  trimBody(false, n, positions, capacity, curves, surface, &h, wholeSquare, segmentCount, box, pieces, pieceCounts,
           status);
}

// Narrowing may release the property block and store another one in *handle, so the caller has to
// go on with the returned value.
void TRIM_BOUNDARY_TO_UV(int* n, int* positions, const int* capacity, int32_t* curves, int32_t* surface,
                         MemWordIndex* handle, const int* wholeSquare, int* segmentCount, float* box, int* pieces,
                         int* pieceCounts, int* status) {
  trimBody(true, n, positions, capacity, curves, surface, handle, wholeSquare, segmentCount, box, pieces, pieceCounts,
           status);
}

// Samples the curve, projects all samples in one call that turns pts from space points into uv
// pairs in place, and takes their bounds. status stays 1 until the end, and extent is not written
// on failure.
void CURVE_UV_EXTENT_FROM_PROPERTIES(int32_t* surface, const MemWordIndex* handle, const int32_t* curve, float* extent,
                                     int* status) {
  *status = 1;
  const float t0 = 0.0f, t1 = 1.0f, tol = 10.0f * GeomBuildGeometryTolerance();
  const int room = GEOM_SAMPLE_FIT_MAX_SAMPLES;
  std::vector<float> pts(3 * room), tans(3 * room);
  std::vector<int> flags(room);
  int m = 0;
  GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, curve, &room, pts.data(), tans.data(), &m);
  if (m < 1) return;
  if (UvSamplesProject(surface, *handle, edgeRecordOf(*handle), m, pts.data(), tans.data(), flags.data()) != 0) return;
  extent[0] = extent[1] = 1e30f, extent[2] = extent[3] = -1e30f;
  for (int i = 0; i < m; ++i) {
    extent[0] = std::min(extent[0], pts[3 * i]), extent[2] = std::max(extent[2], pts[3 * i]);
    extent[1] = std::min(extent[1], pts[3 * i + 1]), extent[3] = std::max(extent[3], pts[3 * i + 1]);
  }
  *status = 0;
}

void TRIM_BOUNDARY_PROJECT_TO_UV(int* n, int* positions, const int* capacity, int32_t* curves, int32_t* surface,
                                 const int* closedU, const int* closedV, int* edgeDirection, int* edgeFlags,
                                 const int* wholeSquare, const int* /*workCapacity*/, float* /*work*/,
                                 int* segmentCount, float* box, int* pieces, int* pieceCounts, int* status) {
  // There is no property block in this mode. The edge direction and flags are passed on as
  // pointers because narrowing the ranges can renew them for the caller.
  MemWordIndex none = 0;
  const TwinArgs twin{*closedU, *closedV, edgeDirection, edgeFlags};
  trimBody(false, n, positions, capacity, curves, surface, &none, wholeSquare, segmentCount, box, pieces, pieceCounts,
           status, &twin);
}

// Projects the curve sample by sample and returns the bounds with a margin, or the whole square
// once two compared samples lie on opposite sides of a seam. samples must have room for three
// floats per sample and receives the uv pairs, which later steps read back.
void CURVE_UV_EXTENT_ON_SURFACE(int32_t* surface, const int* closedU, const int* closedV, const int* edgeDirection,
                                const int* edgeFlags, const int32_t* curve, float* samples, float* extent) {
  const float t0 = 0.0f, t1 = 1.0f, tol = 10.0f * GeomBuildGeometryTolerance();
  const int room = GEOM_SAMPLE_FIT_MAX_SAMPLES;
  std::vector<float> pts(3 * room);
  int m = 0;
  GEOM_SPAN_SUBDIVIDE(&t0, &t1, &tol, curve, &room, pts.data(), &m);
  // A curve that yields fewer than 21 samples is sampled afresh at even steps of 0.05, from 0 to
  // 20 * 0.05 = 1.
  if (m < 21) {
    m = 21;
    for (int i = 0; i < m; ++i) {
      float r[12] = {};
      int st = 0;
      SgmCurveEvaluate(curve, 0.05f * static_cast<float>(i), 0, r, &st);
      std::copy(r, r + 3, &pts[3 * i]);
    }
  }
  const int E = *edgeDirection, F0 = edgeFlags[0], F1 = edgeFlags[1];
  // Y is the parameter of the collapsed side: 0 when the flag at 0 is 1, otherwise 1 if there is a
  // collapsed side at all.
  const float Y = (E != 0 && F0 != 1) ? 1.0f : 0.0f;
  const int32_t noClampEntry = surface[GEOM_SURFACE_NO_CLAMP];
  const auto project = [&](int i, float* u, float* v) {
    float r[12];
    *u = -1.0f, *v = -1.0f;
    // A failed projection counts as the middle of the square, so the sampling goes on.
    if (GeomBuildSurfaceNearestPoint(&pts[3 * i], surface, 0, u, v, r) != 0) *u = *v = 0.5f;
  };
  const auto across = [E](float u, float v) { return E == 1 ? u : v; };
  const auto whole = [&]() {
    extent[0] = 0.0f, extent[1] = 0.0f, extent[2] = 1.0f, extent[3] = 1.0f;
    surface[GEOM_SURFACE_NO_CLAMP] = noClampEntry == 1 ? 1 : 0;
  };
  // On a closed direction a step of more than 0.75 is read as crossing the seam: 0.95 to 0.05 is
  // 0.9 apart. The v test applies only when u is not closed. The whole square returned in that
  // case has widths of 1, so the caller narrows nothing.
  const auto wraps = [&](float au, float av, float bu, float bv) {
    return (*closedU == 1 && std::fabs(au - bu) > 0.75f) ||
           (*closedU != 1 && *closedV == 1 && std::fabs(av - bv) > 0.75f);
  };
  for (int i = 0; i < m; ++i) {
    // Once a sample has come within a quarter of the collapsed side, the no-clamp word stays 0 for
    // the remaining samples. Both ways out set it back to its entry state.
    if (noClampEntry == 1 && E != 0 && i > 0 &&
        std::fabs(across(samples[3 * (i - 1)], samples[3 * (i - 1) + 1]) - Y) <= 0.25f)
      surface[GEOM_SURFACE_NO_CLAMP] = 0;
    float u = 0.0f, v = 0.0f;
    project(i, &u, &v);
    if (E != 0 && (i == 0 || i == m - 1)) {
      const float a = across(u, v);
      if ((a <= 0.0001f && F0 >= 1) || (a >= 0.9999f && F1 > 0)) {
        // An end on the collapsed side: its other parameter from a sample
        // further in (from the one before for the last sample).
        const int32_t saved = surface[GEOM_SURFACE_NO_CLAMP];
        surface[GEOM_SURFACE_NO_CLAMP] = 0;
        const int step = i == 0 ? 1 : -1;
        int j = i + step;
        float ou = u, ov = v;
        if (j >= 0 && j < m) {
          project(j, &ou, &ov);
          // If the neighbour sits on the collapsed side too, the sample one further in is tried: 1
          // and then 2 for the first sample, m - 2 and then m - 3 for the last. Only the parameter
          // along the side is taken over; the one across it is kept.
          if (std::fabs(across(ou, ov) - Y) <= 0.001f && j + step >= 0 && j + step < m) project(j + step, &ou, &ov);
        }
        surface[GEOM_SURFACE_NO_CLAMP] = saved;
        if (E == 1)
          v = ov;
        else
          u = ou;
      }
    }
    samples[3 * i] = u, samples[3 * i + 1] = v, samples[3 * i + 2] = 0.0f;
    if (i > 0 && wraps(u, v, samples[3 * (i - 1)], samples[3 * (i - 1) + 1])) return whole();
  }
  // The two ends are compared as well, which catches a curve that goes round in steps too small
  // for the test above.
  if (wraps(samples[0], samples[1], samples[3 * (m - 1)], samples[3 * (m - 1) + 1])) return whole();
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < 2; ++c)
      lo[c] = std::min(lo[c], samples[3 * i + c]), hi[c] = std::max(hi[c], samples[3 * i + c]);
  const float du = hi[0] - lo[0], dv = hi[1] - lo[1];
  // A quarter of the width is added on each side and cut off at the square. Samples from 0.40 to
  // 0.44 give 0.39 to 0.45, so the caller compares 0.06, not 0.04, with its limit of 0.1.
  extent[0] = std::max(0.0f, lo[0] - du / 4), extent[1] = std::max(0.0f, lo[1] - dv / 4);
  extent[2] = std::min(1.0f, hi[0] + du / 4), extent[3] = std::min(1.0f, hi[1] + dv / 4);
  surface[GEOM_SURFACE_NO_CLAMP] = noClampEntry == 1 ? 1 : 0;
}
