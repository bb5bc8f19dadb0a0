/*
 * Cuts a surface into three regions along a curve whose parameter image jumps from one seam side
 * to the opposite one. The segments are divided at that jump into two parts, and the sides and
 * positions of the parts' ends choose the closing walks along the square. A loop over the regions
 * then joins parts and walks, chains them and hands the result to SPLIT_REGION_STORE. The caller's
 * segment array is overwritten for each region, so the parts are first saved in the work area and
 * read from there.
 */
#include "solidtools/trace/tracesplitseam.h"

#include <algorithm>
#include <vector>

#include "geom/math/uvboxchain.h"
#include "solidtools/trace/tracesplitloops.h"

namespace {

constexpr float kSeamNear = 0.0001f;
constexpr int kSeamWalkRoom = 4;

int seamCw(int x) { return x % 4 + 1; }
int seamCcw(int x) { return (x + 2) % 4 + 1; }
int seamOpp(int x) { return (x + 1) % 4 + 1; }

struct SeamPoint {
  float u = 0, v = 0;
};

// One closing walk: its direction and its two ends on their sides.
struct SeamWalk {
  bool cw;
  int fromSide;
  SeamPoint from;
  int toSide;
  SeamPoint to;
};

// A region's loop in the making: segments and the segment count of each
// piece in loop order, and its box (u min, u max, v min, v max).
struct SeamLoop {
  std::vector<float> segs;
  std::vector<int> pieces;
  float box[4] = {2, -2, 2, -2};

  void addPart(const float* first, int segments, const std::vector<int>& partPieces, const float partBox[4]) {
    segs.insert(segs.end(), first, first + 12 * segments);
    pieces.insert(pieces.end(), partPieces.begin(), partPieces.end());
    box[0] = std::min(box[0], partBox[0]), box[1] = std::max(box[1], partBox[1]);
    box[2] = std::min(box[2], partBox[2]), box[3] = std::max(box[3], partBox[3]);
  }
  // A walk adds one piece per segment.
  void addWalk(const SeamWalk& w) {
    float out[12 * kSeamWalkRoom];
    int n = 0;
    (w.cw ? UV_BOUNDARY_WALK_CW : UV_BOUNDARY_WALK_CCW)(&w.fromSide, &w.from.u, &w.from.v, &w.toSide, &w.to.u, &w.to.v,
                                                        box, &n, out);
    for (int k = 0; k < n; ++k) {
      segs.insert(segs.end(), out + 12 * k, out + 12 * (k + 1));
      pieces.push_back(1);
    }
  }
};

}  // namespace

void SPLIT_SURFACE_ACROSS_SEAM(int* ids, int* writeArgs, const int32_t* surface, const float* /*tol*/,
                               const int* startSide, const int* endSide, const int* segCount, const int* pieceCount,
                               const int* pieceCounts, const int* orient, const int* closedU, const int* closedV,
                               float* segs, float* work, int* count, int32_t* result, int* status) {
  *count = 0;
  *status = 1;
  // Status 1 stands for the early returns below; it is cleared only after the third region or
  // replaced by a callee's status.
  const int nSeg = *segCount, nPiece = *pieceCount;
  if (nSeg < 1 || nPiece < 2) return;
  const bool seamU = *closedU == 1;
  // Piece k's first segment and its end point.
  std::vector<int> firstSeg(static_cast<size_t>(nPiece) + 1, 0);
  // Running sum: piece counts 2 and 3 give 0, 2, 5, so the last entry must equal the segment
  // count.
  for (int k = 0; k < nPiece; ++k)
    firstSeg[static_cast<size_t>(k) + 1] = firstSeg[static_cast<size_t>(k)] + pieceCounts[k];
  if (firstSeg.back() != nSeg) return;
  const auto endOf = [&](int k) {
    const float* s = segs + 12 * (firstSeg[static_cast<size_t>(k) + 1] - 1);
    return SeamPoint{s[1], s[5]};
  };
  const auto onSeam = [&](const SeamPoint& p) {
    const float c = seamU ? p.u : p.v;
    return c <= kSeamNear || c >= 1.0f - kSeamNear;
  };
  int seamEnds = 0, lastA = -1;
  for (int k = 0; k < nPiece; ++k)
    if (onSeam(endOf(k))) {
      ++seamEnds;
      // The first piece that ends on the seam closes part A; later ones only count towards the
      // limit of two.
      if (lastA < 0) lastA = k;
    }
  if (seamEnds > 2 || lastA < 0 || lastA == nPiece - 1) return;
  const SeamPoint A = endOf(lastA);
  const float cA = seamU ? A.u : A.v;
  // M is the side part A ends on, L the side across from it, where part B is taken to start. With
  // the seam in u and A at u = 1, M is 3 and L is 1.
  int M, L;
  if (seamU)
    M = cA <= kSeamNear ? 1 : 3, L = cA <= kSeamNear ? 3 : 1;
  else
    M = cA <= kSeamNear ? 4 : 2, L = cA <= kSeamNear ? 2 : 4;
  const int r = *startSide, s = *endSide;
  const int segsA = firstSeg[static_cast<size_t>(lastA) + 1], segsB = nSeg - segsA;
  const SeamPoint S0{segs[0], segs[4]};
  const SeamPoint E = endOf(nPiece - 1);
  const SeamPoint B{segs[12 * segsA], segs[12 * segsA + 4]};
  // The two parts' boxes and pieces.
  float boxA[4] = {2, -2, 2, -2}, boxB[4] = {2, -2, 2, -2};
  for (int k = 0; k < nSeg; ++k) {
    float* b = k < segsA ? boxA : boxB;
    const float* sg = segs + 12 * k;
    b[0] = std::min(b[0], sg[8]), b[1] = std::max(b[1], sg[9]);
    b[2] = std::min(b[2], sg[10]), b[3] = std::max(b[3], sg[11]);
  }
  const std::vector<int> piecesA(pieceCounts, pieceCounts + lastA + 1),
      piecesB(pieceCounts + lastA + 1, pieceCounts + nPiece);
  // The untouched copy of all segments.
  float* copy = work;
  std::copy(segs, segs + 12 * nSeg, copy);
  const float* partA = copy;
  const float* partB = copy + 12 * segsA;

  // The walks of the three regions.
  std::vector<SeamWalk> walks[3];
  if (M == r) {
    if (s != seamOpp(r)) return;
    const bool alongV = r == 1 || r == 3;
    const float a = alongV ? A.v : A.u, c = alongV ? S0.v : S0.u;
    // True when A lies level with or ahead of S0 in the walking direction. With orient 1, r = 1,
    // S0 at v = 0.2 and A at v = 0.6 it holds: the first walk goes up from A, along side 2 and
    // down side 3 to B.
    bool first;
    if (*orient != 0)
      first = (r == 1 || r == 2) ? a >= c : a <= c;
    else
      first = (r == 1 || r == 2) ? a <= c : a >= c;
    const bool cw = *orient != 0;
    if (first) {
      walks[0] = {{cw, M, A, L, B}, {cw, L, E, M, S0}};
    } else {
      // This loop closes with both parts run backwards: walk from S0 to E, part B from E to B,
      // walk from B to A, part A from A to S0.
      walks[0] = {{cw, M, S0, L, E}, {cw, L, B, M, A}};
    }
    // A walk within one side gives no segment when its end lies behind its start, so the two
    // points are put in order first. Clockwise runs v up on side 1, so S0 leads there when A is
    // higher.
    const bool s0First = (r == 1 || r == 2) ? a > c : a < c;
    walks[1] = {s0First ? SeamWalk{true, r, S0, r, A} : SeamWalk{true, r, A, r, S0}};
    const bool sAlongV = s == 1 || s == 3;
    const float e = sAlongV ? E.v : E.u, b = sAlongV ? B.v : B.u;
    const bool eFirst = (s == 1 || s == 2) ? e >= b : e <= b;
    // The same ordering for E and B, but counter-clockwise, so the larger coordinate leads on
    // sides 1 and 2.
    walks[2] = {eFirst ? SeamWalk{false, s, E, s, B} : SeamWalk{false, s, B, s, E}};
  } else if (M == seamCw(r) || M == seamCcw(r)) {
    // The walks of the clockwise case; the other case turns them round.
    const bool cw = M == seamCw(r);
    if (s == r) {
      walks[0] = {{cw, M, A, L, B}, {cw, r, E, r, S0}};
      walks[2] = {{!cw, r, E, L, B}};
    } else {
      // Part B is run backwards in this loop: the first walk reaches its end E and the second
      // leaves from its start B.
      walks[0] = {{cw, M, A, seamOpp(r), E}, {cw, L, B, r, S0}};
      walks[2] = {{!cw, L, B, s, E}};
    }
    // Going from M to r this way turns only the corner they share. With r = 4, M = 1, A at (0,
    // 0.5) and S0 at (0.3, 0), the walk goes down to (0, 0) and then along side 4 to S0.
    walks[1] = {{!cw, M, A, r, S0}};
  }
  // The regions: part A, walk, part B, walk; part A and a walk; part B and
  // a walk.
  const bool hasA[3] = {true, true, false}, hasB[3] = {true, false, true};
  std::vector<float> ends;
  for (int region = 0; region < 3; ++region) {
    SeamLoop loop;
    size_t w = 0;
    if (hasA[region]) {
      loop.addPart(partA, segsA, piecesA, boxA);
      if (w < walks[region].size()) loop.addWalk(walks[region][w++]);
    }
    if (hasB[region]) {
      loop.addPart(partB, segsB, piecesB, boxB);
      if (w < walks[region].size()) loop.addWalk(walks[region][w++]);
    }
    int n = static_cast<int>(loop.pieces.size()), segments = static_cast<int>(loop.segs.size() / 12);
    // Two walks add at most eight segments to the curve's own, within the sixteen spare ones that
    // SplitSeamSegmentRoom asks for.
    std::copy(loop.segs.begin(), loop.segs.end(), segs);
    ends.assign(4 * static_cast<size_t>(n), 0.0f);
    std::vector<float> chainWork(static_cast<size_t>(UvBoxChainWorkWords(segments, n)), 0.0f);
    std::copy(segs, segs + 12 * segments, chainWork.begin());
    const int one = 1;
    int st = 0;
    BOX_OF_SEGMENTS(&one, &one, &segments, &n, loop.pieces.data(), closedU, closedV, segs, ends.data(),
                    chainWork.data(), &st);
    if (st != 0) {
      *status = st;
      return;
    }
    const int loops = 1, store = 1;
    SPLIT_REGION_STORE(&ids[region], writeArgs, &loops, &n, &segments, loop.pieces.data(), segs, surface, loop.box,
                       &store, result, &st);
    if (st != 0) {
      *status = st;
      return;
    }
    ++*count;
  }
  *status = 0;
}
