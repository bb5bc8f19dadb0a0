/*
 * Conditions lists of surface parameters, held as triples whose first two values are u and v,
 * where a curve meets a closed seam or a flagged edge. One routine thins a polyline and cuts it at
 * seams, another splits it at one flagged edge and keeps a tangent list in step, and the last
 * reverses a table. The first two rewrite the caller's list and describe the pieces as 1-based
 * (first, last) index pairs.
 */
#include "geom/math/paramcondition.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Distance from 0, and below from 1, within which a parameter counts as lying on the edge.
constexpr float kSnapEdge = 0.001f;
constexpr float kSnapEdgeHigh = 1.0f - 0.001f;

}  // namespace

// Greedy thinning: from the last output point R the window is widened until a point between strays
// from the chord by more than the tolerance, then the point before the window's end is output.
// Jumps across a closed direction start a new piece. On success *n, *pieceCount and the table are
// replaced, and the third value of each triple is not rewritten.
void SGM_SNAP_CLOSED_PARAMS(int* n, const int* edgeDirection, const int* edgeFlags, const int* closedU,
                            const int* closedV, float* points, const float* tolerance, int* pieceCount, int* pieceTable,
                            const int* capacity) {
  const int np = *n;
  const int dir = *edgeDirection;
  const bool edges = dir == 1 || dir == 2;
  // ia is the coordinate measured against the edge, ib the one that runs along it.
  const int ia = dir == 1 ? 0 : 1, ib = 1 - ia;
  auto P = [&](int i) { return points + 3 * (i - 1); };
  // 1. The leading run on a degenerate edge takes b of the first point off it.
  if (edges && np >= 1) {
    for (int side = 0; side < 2; ++side) {
      if (edgeFlags[side] == 0) continue;
      auto onEdge = [&](int i) { return side == 0 ? P(i)[ia] <= kSnapEdge : P(i)[ia] >= kSnapEdgeHigh; };
      auto offEdge = [&](int i) { return side == 0 ? P(i)[ia] >= kSnapEdge : P(i)[ia] <= kSnapEdgeHigh; };
      if (!onEdge(1)) continue;
      int k = np;
      for (int i = 1; i <= np; ++i)
        if (offEdge(i)) {
          k = i;
          break;
        }
      // Nothing changes if no point, or only the last one, is off the edge.
      if (k != np && k > 1)
        for (int j = 1; j < k; ++j)
          if (std::fabs(P(j)[ib] - P(k)[ib]) >= kSnapEdge) P(j)[ib] = P(k)[ib];
    }
  }
  // Failure is signalled by a 0 as the end of the last piece, counted by the *pieceCount passed
  // in. *n stays as it was, but the changes of step 1 remain in the list.
  auto fail = [&]() {
    if (*pieceCount >= 1) pieceTable[2 * (*pieceCount - 1) + 1] = 0;
  };
  if (np < 2) {
    *pieceCount = 1;
    pieceTable[0] = 1, pieceTable[1] = np;
    return;
  }
  // 2. Scratch copy S; the output is written over the caller's list.
  std::vector<float> scratch;
  try {
    scratch.assign(points, points + 3 * np);
  } catch (const std::bad_alloc&) {
    fail();
    return;
  }
  auto S = [&](int i) { return scratch.data() + 3 * (i - 1); };
  const int cap = std::max(*capacity, 0);
  std::vector<float> out;   // u, v of each output point
  std::vector<int> pieces;  // (first, last) pairs
  out.push_back(P(1)[0]), out.push_back(P(1)[1]);
  // m counts output points, q0 is the input index of the last one taken, and p is the current
  // piece.
  int m = 1, q0 = 1, p = 1;
  pieces.push_back(1), pieces.push_back(0);
  bool snapU = false, snapV = false;
  float R[2] = {out[0], out[1]};
  bool overflow = false;
  // Outputs input point i and makes it the new R. A pending snap moves it to 0 or 1, whichever
  // side it is on, so that a piece begins exactly on the seam. True means that only the last point
  // remains, which is added after the loop.
  auto emit = [&](int i) {
    float u = S(i)[0], v = S(i)[1];
    if (snapU) u = u > 0.5f ? 1.0f : 0.0f, snapU = false;
    if (snapV) v = v > 0.5f ? 1.0f : 0.0f, snapV = false;
    out.push_back(u), out.push_back(v);
    ++m;
    q0 = i;
    R[0] = u, R[1] = v;
    return i == np - 1;
  };
  // Ends the current piece at a point on the seam and opens the next, whose end stays 0 until it
  // is known.
  auto seamPoint = [&](float u, float v) {
    out.push_back(u), out.push_back(v);
    ++m;
    pieces[2 * (p - 1) + 1] = m;
    ++p;
    pieces.push_back(m + 1), pieces.push_back(0);
  };
  bool finished = false;
  while (!finished) {
    // One pass can add two points, a seam point and the point after it.
    if (m + 2 > cap) {
      overflow = true;
      break;
    }
    for (int j = 2;; ++j) {
      // Caps the step at 20 input points, however straight the path is.
      if (j == 21) {
        finished = emit(q0 + 20);
        break;
      }
      const float* E = S(q0 + j);
      bool emitted = false;
      for (int c = 1; c <= j - 1 && !emitted; ++c) {
        float* Q = S(q0 + c);
        // Points on a flagged edge take part in neither the seam test nor the chord test.
        if (edges &&
            ((edgeFlags[0] == 1 && Q[ia] <= kSnapEdge) || (edgeFlags[1] == 1 && std::fabs(1.0f - Q[ia]) <= kSnapEdge)))
          continue;
        bool cut = false;
        for (int w = 0; w < 2 && !cut; ++w) {
          if ((w == 0 ? *closedU : *closedV) != 1) continue;
          const int o = 1 - w;
          // Crossing example: from R = (0.95, 0.5) to Q = (0.05, 0.52) the jump in u is 0.9, so A
          // = 0.1 exceeds B = 0.02. The piece ends at (1, 0.52) and the next begins at (0, 0.52).
          if (!(std::fabs(Q[w] - R[w]) > 0.75f)) continue;
          // The gap the other way round the seam against the change in the
          // other parameter: a path across the seam has a small wrapped gap
          // beside its change along it, a path along the seam the reverse.
          const float A = std::fabs(1.0f - std::fabs(Q[w] - R[w])), B = std::fabs(Q[o] - R[o]);
          if (A > B) {
            const float seam = R[w] < 0.5f ? 0.0f : 1.0f;
            if (w == 0)
              seamPoint(seam, Q[1]), snapU = true;
            else
              seamPoint(Q[0], seam), snapV = true;
            cut = true;
          } else {
            // The path runs along the seam, so Q is moved to R's side in the scratch copy, where
            // later tests and output see it.
            Q[w] = R[w];
          }
        }
        if (cut) {
          finished = emit(q0 + j - 1);
          emitted = true;
          break;
        }
        const float du = E[0] - R[0], dv = E[1] - R[1];
        const float L = du * du + dv * dv;
        // R and E almost coincide and define no chord to measure from.
        if (L < 1e-9f) continue;
        // s places the foot of the perpendicular from Q on the line through R and E.
        const float s = ((Q[0] - R[0]) * du + (Q[1] - R[1]) * dv) / L;
        const float fu = R[0] + s * du, fv = R[1] + s * dv;
        if (std::sqrt((Q[0] - fu) * (Q[0] - fu) + (Q[1] - fv) * (Q[1] - fv)) > *tolerance) {
          finished = emit(q0 + j - 1);
          emitted = true;
        }
      }
      if (emitted) break;
      if (q0 + j == np) {
        finished = true;
        break;
      }
    }
  }
  if (overflow || m + 1 > cap) {
    fail();
    return;
  }
  // 6. The last point closes the last piece.
  out.push_back(S(np)[0]), out.push_back(S(np)[1]);
  ++m;
  pieces[2 * (p - 1) + 1] = m;
  for (int i = 0; i < m; ++i) {
    points[3 * i] = out[2 * i];
    points[3 * i + 1] = out[2 * i + 1];
  }
  *n = m;
  *pieceCount = p;
  // Copied only now, so a run that fails leaves the table's other entries alone.
  std::copy(pieces.begin(), pieces.end(), pieceTable);
}

// Splits the list at the first place where it touches the edge a = C or where b jumps by half the
// range or more, then returns. A split adds one point, so both arrays need room for np + 1
// triples.
void SGM_SNAP_BOUNDARY_PARAMS(const int* edgeDirection, const int* edgeFlags, int* n, float* points, float* tangents,
                              int* pieceCount, int* pieceTable) {
  const int np = *n;
  const float C = edgeFlags[0] == 1 ? 0.0f : 1.0f;
  const bool dirU = *edgeDirection == 1;
  const int ia = dirU ? 0 : 1, ib = 1 - ia;
  auto P = [&](int i) { return points + 3 * (i - 1); };
  auto T = [&](int i) { return tangents + 3 * (i - 1); };
  pieceTable[0] = 1;
  // Opens a gap of one point at position i of both lists.
  auto hole = [&](int i) {
    // Source and destination overlap towards the end, so copying has to run backwards. Position i
    // keeps its old contents as well.
    std::copy_backward(points + 3 * (i - 1), points + 3 * np, points + 3 * (np + 1));
    std::copy_backward(tangents + 3 * (i - 1), tangents + 3 * np, tangents + 3 * (np + 1));
  };
  // A split at i = 4 of 10 points gives the pieces 1 to 4 and 5 to 11.
  auto twoPieces = [&](int i) {
    *pieceCount = 2;
    pieceTable[1] = i;
    pieceTable[2] = i + 1;
    pieceTable[3] = np + 1;
    *n = np + 1;
  };
  for (int i = dirU ? 2 : 1; i <= np - 1; ++i) {
    if (std::fabs(P(i)[ia] - C) <= 0.0001f) {
      const float oldB = P(i)[ib];
      P(i)[ia] = C;
      float b;
      if (i > 2) {
        // Continues b linearly from the two points before: 0.2 and 0.3 give 0.4.
        b = 2.0f * P(i - 1)[ib] - P(i - 2)[ib];
        T(i)[0] = T(i - 1)[0], T(i)[1] = T(i - 1)[1];
      } else {
        const bool third = i + 2 <= np;
        // Near the start there are too few points behind, so b comes from those ahead: from beyond
        // a jump if one follows, otherwise extrapolated backwards, 0.3 and 0.4 giving 0.2.
        if (std::fabs(P(i + 1)[ib] - P(i)[ib]) > 0.5f) {
          b = P(i + 1)[ib];
        } else if (third && std::fabs(P(i + 2)[ib] - P(i)[ib]) > 0.5f) {
          b = P(i + 2)[ib];
          P(i + 1)[ib] = P(i + 2)[ib];
        } else {
          b = third ? 2.0f * P(i + 1)[ib] - P(i + 2)[ib] : P(i + 1)[ib];
        }
        T(i)[0] = T(i + 1)[0], T(i)[1] = T(i + 1)[1];
      }
      P(i)[ib] = std::clamp(b, 0.0f, 1.0f);
      // The adjusted point moves to i + 1 and starts the second piece, while position i is
      // refilled with the original b and ends the first.
      hole(i);
      P(i)[ia] = C, P(i)[ib] = oldB, P(i)[2] = 0.0f;
      for (int c = 0; c < 3; ++c) T(i)[c] = T(i + 1)[c];
      // Away from the ends of the list, the extrapolated b gives way to that of the following
      // point.
      if (i > 2 && i < np - 2) P(i + 1)[ib] = P(i + 2)[ib];
      twoPieces(i);
      return;
    }
    // The path passed the edge between two samples: point i is pulled onto it, and a new edge
    // point carrying the next b starts the second piece.
    if (std::fabs(P(i)[ib] - P(i + 1)[ib]) >= 0.5f) {
      if (i > 1) {
        P(i)[ia] = C;
        const float nextB = P(i + 1)[ib];
        hole(i + 1);
        P(i + 1)[ia] = C, P(i + 1)[ib] = nextB, P(i + 1)[2] = 0.0f;
        // The tangent list already holds the old tangent of point i + 1 at
        // i + 1 and i + 2.
        twoPieces(i);
        return;
      }
      // i = 1, edge direction other than 1: a is v.
      const float v1 = P(1)[1];
      // The first piece becomes a straight run in v from point 1 to the edge, with C - v1 as its
      // tangent, and the old second point is moved onto the edge.
      hole(2);
      P(2)[0] = P(1)[0], P(2)[1] = C, P(2)[2] = 0.0f;
      P(3)[1] = C;
      for (int k = 1; k <= 2; ++k) T(k)[0] = 0.0f, T(k)[1] = C - v1, T(k)[2] = 0.0f;
      *pieceCount = 2;
      pieceTable[1] = 2;
      pieceTable[2] = 3;
      pieceTable[3] = np + 1;
      *n = np + 1;
      return;
    }
  }
  *pieceCount = 1;
  pieceTable[1] = np;
}

// A single column is reversed as parameters, each t becoming 1 - t, so (0, 0.2, 1) gives (0, 0.8,
// 1) and signs is not read. Wider tables have their rows exchanged and each column multiplied by
// its sign.
void PARAM_LIST_REVERSE(const int* c, const int* r, float* table, const float* signs) {
  const int cols = *c, rows = *r, h = rows / 2;
  if (cols == 1) {
    for (int i = 0; i < h; ++i) {
      const float a = table[i], b = table[rows - 1 - i];
      table[i] = 1.0f - b;
      table[rows - 1 - i] = 1.0f - a;
    }
    if (rows % 2 == 1) table[h] = 1.0f - table[h];
    return;
  }
  for (int i = 0; i < h; ++i)
    for (int k = 0; k < cols; ++k) {
      float& a = table[cols * i + k];
      float& b = table[cols * (rows - 1 - i) + k];
      const float oldA = a;
      a = signs[k] * b;
      b = signs[k] * oldA;
    }
  // The middle row of an odd count has no partner and only takes the signs.
  if (rows % 2 == 1)
    for (int k = 0; k < cols; ++k) table[cols * h + k] *= signs[k];
}
