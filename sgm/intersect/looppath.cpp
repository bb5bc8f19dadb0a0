/*
 * Cuts a stretch out of a trimming loop by walking its edges forward between two points, wrapping
 * past the last edge when needed. A backward path is the forward one from end to start, with
 * pieces, segments and each segment's direction then reversed. Empty pieces and most pieces that
 * close up in space are dropped before the rest is written out flat. The ends are snapped before
 * the walk, which relies on exact 0 and 1 to skip empty parts.
 */
#include "sgm/intersect/looppath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/math/hermite.h"
#include "geom/math/uvchain.h"
#include "sgm/intersect/curveposition.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/sgmsurftrim.h"
#include "sgm/sgmtrimvertices.h"

namespace {

using LpSeg = std::array<float, 12>;
using LpPiece = std::vector<LpSeg>;

// The segment number counts through the whole loop, not within the edge, so less 1 it indexes the
// segment array directly.
struct LpPoint {
  int edge, segment;
  float t;
};

// The part of a segment from a to b (0 <= a < b <= 1).
LpSeg lpPart(const LpSeg& s, float a, float b) {
  // The split leaves the leading part in its first argument and puts the rest in its third, so the
  // first cut keeps second and the next keeps rec.
  LpSeg rec = s, second{};
  if (a > 0.0f) {
    PWC_SEGMENT_SPLIT(rec.data(), &a, second.data());
    rec = second;
  }
  if (b < 1.0f) {
    // After the cut at a, the remainder runs over [0, 1] again, so b must be rescaled: a = 0.25, b
    // = 0.75 gives 0.5 / 0.75 = 0.667.
    const float f = a > 0.0f ? (b - a) / (1.0f - a) : b;
    PWC_SEGMENT_SPLIT(rec.data(), &f, second.data());
  }
  return rec;
}

// The forward path from p to q over the loop's segments (0-based array of
// all its segments) whose edges run over the loop-wide ranges [first, last].
std::vector<LpPiece> lpForward(const std::vector<LpSeg>& segs, const std::vector<std::array<int, 2>>& ranges, LpPoint p,
                               LpPoint q) {
  std::vector<LpPiece> out;
  const int n = static_cast<int>(ranges.size());
  // Equal points give an empty path, not a full turn of the loop.
  if (p.edge == q.edge && p.segment == q.segment && p.t == q.t) return out;
  std::vector<int> edges;
  const bool within = p.edge == q.edge && (p.segment < q.segment || (p.segment == q.segment && p.t < q.t));
  if (within) {
    edges = {p.edge};
  } else {
    int e = p.edge;
    edges.push_back(e);
    // Testing after the step lets a path whose end lies behind its start on the same edge go right
    // round: with 4 edges, 3 to 1 gives 3, 4, 1, and 3 back to 3 gives 3, 4, 1, 2, 3.
    do {
      e = e % n + 1;
      edges.push_back(e);
    } while (e != q.edge);
  }
  for (size_t k = 0; k < edges.size(); ++k) {
    const int e = edges[k];
    const bool isStart = k == 0, isEnd = k + 1 == edges.size();
    const int first = ranges[e - 1][0], last = ranges[e - 1][1];
    LpPiece piece;
    if (isStart && isEnd) {
      for (int s = p.segment; s <= q.segment; ++s) {
        const float a = s == p.segment ? p.t : 0.0f, b = s == q.segment ? q.t : 1.0f;
        // Skips zero-length parts, as when the start is at t = 1 of one segment and the end at t =
        // 0 of the next; the piece may then stay empty.
        if (b > a) piece.push_back(lpPart(segs[s - 1], a, b));
      }
    } else if (isStart) {
      if (p.t < 1.0f) piece.push_back(lpPart(segs[p.segment - 1], p.t, 1.0f));
      for (int s = p.segment + 1; s <= last; ++s) piece.push_back(segs[s - 1]);
    } else if (isEnd) {
      for (int s = first; s < q.segment; ++s) piece.push_back(segs[s - 1]);
      if (q.t > 0.0f) piece.push_back(lpPart(segs[q.segment - 1], 0.0f, q.t));
    } else {
      for (int s = first; s <= last; ++s) piece.push_back(segs[s - 1]);
    }
    out.push_back(std::move(piece));
  }
  return out;
}

float lpSnap(float t) { return t < 0.001f ? 0.0f : (t > 0.999f ? 1.0f : t); }

}  // namespace

int TRIM_LOOP_MAX_EDGES(const int32_t* surface) {
  SgmTrimData trim;
  // The edge table holds, loop after loop, a count followed by that many words, hence the step of
  // 1 + e[0].
  if (surface[0] != 1002 || !SgmTrimDataOf(surface, &trim) || trim.edges == nullptr) return 0;
  int best = 0;
  const int32_t* e = trim.edges;
  for (int l = 0; l < trim.loops; ++l) {
    best = std::max(best, static_cast<int>(e[0]));
    e += 1 + e[0];
  }
  return best;
}

void TRIM_LOOP_PATH(const int32_t* surface, const int* loop, const int* endEdge, const int* endSegment, float* endParam,
                    const int* startEdge, const int* startSegment, float* startParam, const int* forward,
                    int* pieceCount, int* segmentCount, int* pieceSizes, float* segments, int* status) {
  const double tol = sgmix::geometryTolerance();
  *endParam = lpSnap(*endParam);
  *startParam = lpSnap(*startParam);
  *pieceCount = *segmentCount = 0;
  *status = 0;
  const int edges = SGM_DBQ_EDLP(surface, loop);
  std::vector<std::array<int, 2>> ranges;
  for (int e = 1; e <= edges; ++e) {
    int first = 0, last = 0;
    const int st = SGM_COMPOSITE_LOCATE_MEMBER(surface, loop, &e, &first, &last);
    if (st != 0) {
      *status = st;
      return;
    }
    // Entry e - 1 holds the loop-wide first and last segment of edge e, as lpForward expects.
    ranges.push_back({first, last});
  }
  SgmTrimData trim;
  if (edges < 1 || !SgmTrimDataOf(surface, &trim) || *loop < 1 || *loop > trim.loops) {
    *status = 1;
    return;
  }
  const SgmTrimLoopData& lp = trim.loop[*loop - 1];
  std::vector<LpSeg> segs(lp.count);
  for (int s = 0; s < lp.count; ++s) std::memcpy(segs[s].data(), lp.segments + 12 * s, sizeof(LpSeg));
  const LpPoint start{*startEdge, *startSegment, *startParam}, end{*endEdge, *endSegment, *endParam};
  // Guards the unchecked indexing in lpForward: each segment must belong to its stated edge.
  auto valid = [&](const LpPoint& p) {
    return p.edge >= 1 && p.edge <= edges && p.segment >= ranges[p.edge - 1][0] && p.segment <= ranges[p.edge - 1][1];
  };
  if (!valid(start) || !valid(end)) {
    *status = 1;
    return;
  }
  std::vector<LpPiece> pieces;
  if (*forward != 0) {
    pieces = lpForward(segs, ranges, start, end);
  } else {
    pieces = lpForward(segs, ranges, end, start);
    // Reversing pieces, then segments, then each segment makes the path run from start to end
    // again.
    std::reverse(pieces.begin(), pieces.end());
    for (LpPiece& piece : pieces) {
      std::reverse(piece.begin(), piece.end());
      for (LpSeg& s : piece) {
        LpSeg r{};
        PWC_SEGMENT_REVERSE(s.data(), r.data());
        s = r;
      }
    }
  }
  // Word 1 of the trim data is a 1-based position, hence the - 1.
  const int32_t* parent = trim.data + trim.data[1] - 1;
  const bool closedU = surface[22] == 1, closed = surface[22] != 0 || surface[23] != 0;
  for (const LpPiece& piece : pieces) {
    if (piece.empty()) continue;
    if (piece.size() == 1) {
      const LpSeg& s = piece[0];
      float a[40] = {}, b[40] = {};
      int sa = 0, sb = 0;
      SgmSurfaceEvaluate(parent, s[0], s[4], 0, a, &sa);
      SgmSurfaceEvaluate(parent, s[1], s[5], 0, b, &sb);
      if (std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) <= tol) {
        // Takes the parameter that is constant along the seam: u when closed in u, otherwise v.
        // Both ends must lie within 0.001 of 0 or 1 for the piece to be kept.
        const float x0 = closedU ? s[0] : s[4], x1 = closedU ? s[1] : s[5];
        const bool alongSeam = closed && (x0 <= 0.001f || x0 >= 0.999f) && (x1 <= 0.001f || x1 >= 0.999f);
        if (!alongSeam) continue;
      }
    }
    // Segments are packed 12 floats each without gaps; pieceSizes tells where each piece ends.
    for (const LpSeg& s : piece) std::copy(s.begin(), s.end(), segments + 12 * (*segmentCount)++);
    pieceSizes[(*pieceCount)++] = static_cast<int>(piece.size());
  }
}
