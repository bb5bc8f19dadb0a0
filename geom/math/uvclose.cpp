/*
 * Closes a trimming loop held as a flat array of 12-real records plus a row of piece counts. The
 * entry routine first tries the collapsed boundaries, where a straight record joins the two pieces
 * that touch the same side of the square, and goes on to the seam of a closed direction only if
 * neither boundary applied. Both paths edit the caller's arrays in place through one UvCloseLoop
 * view. Every record added must be matched by a change in the piece counts, since the counts alone
 * tell where a piece begins.
 */
#include "geom/math/uvclose.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/math/cubicroots.h"
#include "geom/math/uvchain.h"

namespace {

constexpr float kUvCloseTouch = 0.0001f;
constexpr float kUvCloseTouchHigh = 1.0f - 0.0001f;

struct UvCloseLoop {
  int ld, row;
  int* np;
  int* counts;
  int* nseg;
  float* segs;
  // Rows are loops and columns are pieces, stored column by column: with ld 5 and row 2, piece 3
  // is at index 2 * 5 + 2 - 1 = 11.
  int& count(int k) { return counts[(k - 1) * ld + row - 1]; }        // piece k, 1-based
  float* record(int r) { return segs + UV_SEGMENT_WORDS * (r - 1); }  // record r, 1-based
  // Inserts a record so that it becomes record `at`, shifting the tail.
  void insertRecord(int at, const float* rec) {
    float* base = segs + UV_SEGMENT_WORDS * (at - 1);
    // Source and target overlap, so the tail is copied from its back end; a forward copy would
    // overwrite records not yet moved. With at = *nseg + 1 the tail is empty and the record is
    // simply appended.
    std::copy_backward(base, segs + UV_SEGMENT_WORDS * *nseg, segs + UV_SEGMENT_WORDS * (*nseg + 1));
    std::copy(rec, rec + UV_SEGMENT_WORDS, base);
    ++*nseg;
  }
  // Inserts a piece of `n` records after piece h (0: first).
  void insertPieceAfter(int h, int n) {
    // Runs from the last piece down so that no count is overwritten before it has moved up.
    for (int k = *np; k > h; --k) count(k + 1) = count(k);
    count(h + 1) = n;
    ++*np;
  }
};

// Straight record from (a, b) to (c, d). Both end tangents equal the difference of the ends, which
// makes the cubic linear: from (0, 0.2) to (0, 0.7) the v words are 0.2, 0.7, 0.5, 0.5.
void uvCloseStraight(float a, float b, float c, float d, float* r) {
  r[0] = a, r[1] = c, r[2] = r[3] = c - a;
  r[4] = b, r[5] = d, r[6] = r[7] = d - b;
  r[8] = std::min(a, c), r[9] = std::max(a, c), r[10] = std::min(b, d), r[11] = std::max(b, d);
}

// Extents of a record's u and v cubics over their Bezier control values.
void uvCloseBoxOf(float* r) {
  for (int c = 0; c < 2; ++c) {
    const float* h = r + 4 * c;
    // The cubic stays within the hull of these four values, so the box encloses it but may be
    // loose: values 0, 0 with tangents 3, -3 give controls 0, 1, 1, 0 and a box up to 1, while the
    // curve peaks at 0.75.
    const float cp[4] = {h[0], h[0] + h[2] / 3.0f, h[1] - h[3] / 3.0f, h[1]};
    r[8 + 2 * c] = *std::min_element(cp, cp + 4);
    r[9 + 2 * c] = *std::max_element(cp, cp + 4);
  }
}

// One side of a collapsed boundary: `a` the tested coordinate (0 u, 4 v).
void uvCloseCollapsed(UvCloseLoop& L, int a, bool high) {
  const int b = 4 - a;
  auto touches = [&](float x) { return high ? x >= kUvCloseTouchHigh : x <= kUvCloseTouch; };
  int contacts = 0, firstPiece = 0, firstFlag = 0;
  float values[2] = {};
  int first = 1;
  for (int k = 1; k <= *L.np && contacts < 2; ++k) {
    const int n = L.count(k);
    if (n > 0) {
      const float* s1 = L.record(first);
      const float* sl = L.record(first + n - 1);
      int flag = -1;
      float value = 0.0f;
      // The start is tested first, so a piece touching with both ends counts as one contact, taken
      // at its start.
      if (touches(s1[a]))
        flag = 0, value = s1[b];
      else if (touches(sl[a + 1]))
        flag = 1, value = sl[b + 1];
      if (flag >= 0) {
        if (contacts == 0) firstPiece = k, firstFlag = flag;
        values[contacts++] = value;
      }
    }
    first += n;
  }
  // Contacts that already meet within the tolerance need no joining record.
  if (contacts < 2 || std::fabs(values[0] - values[1]) <= kUvCloseTouch) return;
  const float side = high ? 1.0f : 0.0f;
  float rec[UV_SEGMENT_WORDS];
  if (a == 0)
    uvCloseStraight(side, values[0], side, values[1], rec);
  else
    uvCloseStraight(values[0], side, values[1], side, rec);
  // The new piece goes after the first contact if that piece touches with its end, otherwise
  // before it; before piece 1 means the end of the loop, which is cyclic.
  const int h = firstFlag == 1 ? firstPiece : (firstPiece == 1 ? *L.np : firstPiece - 1);
  int Y = 0;
  // Y is the number of records up to piece h. With counts 2, 3 and h = 1 the record becomes number
  // 3 and the counts 2, 1, 3.
  for (int k = 1; k <= h; ++k) Y += L.count(k);
  L.insertPieceAfter(h, 1);
  L.insertRecord(Y + 1, rec);
}

void uvCloseWiden(float* box, const float* r) {
  box[0] = std::min(box[0], r[8]), box[1] = std::max(box[1], r[9]);
  box[2] = std::min(box[2], r[10]), box[3] = std::max(box[3], r[11]);
}

void uvCloseSeam(UvCloseLoop& L, int edgeDirection, const int* edgeFlags, int closedU, int closedV, float* box) {
  if (closedU == 0 && closedV == 0) return;
  if (closedU != 0 && edgeDirection != 2) {
    box[0] = box[2] = 10.0f;
    box[1] = box[3] = -10.0f;
    return;
  }
  // When both directions are closed, u is the one treated.
  const int c = closedU != 0 ? 0 : 4, d = 4 - c;  // word of the closed and the other direction
  const int cb = c == 0 ? 8 : 10, db = d == 0 ? 8 : 10;
  const int H = edgeFlags[0] == 1 ? 0 : 1;
  float A = 0.0f, S = 0.0f;
  int sideMark = -1;
  float Dmin = 10.0f, Dmax = -10.0f;
  box[0] = box[2] = 10.0f;
  box[1] = box[3] = -10.0f;
  int first = 1;
  for (int k = 1; k <= *L.np; ++k) {
    float dmin = 10.0f, dmax = -10.0f;
    // Taken before the loop because a split raises the piece's count while its records are being
    // walked.
    const int original = L.count(k);
    int r = first;
    for (int e = 0; e < original; ++e, ++r) {
      float* rec = L.record(r);
      dmin = std::min(dmin, rec[db]), dmax = std::max(dmax, rec[db + 1]);
      A = static_cast<float>(A + (rec[c + 2] + rec[c + 3]));
      // Keeps the latest other-direction value found exactly on the seam, read before any
      // wrapping; S stays 0 if no record end is exactly 0 or 1.
      auto seamValue = [&](const float* x) {
        if (x[c] == 0.0f || x[c] == 1.0f) S = x[d];
        if (x[c + 1] == 0.0f || x[c + 1] == 1.0f) S = x[d + 1];
      };
      seamValue(rec);
      const float c0 = rec[c], c1 = rec[c + 1];
      if (c0 <= 1.0f && c1 <= 1.0f) {
      } else if (c0 >= 1.0f && c1 >= 1.0f) {
        // Tangents do not change under a shift, so only the end values and the box move: 1.1 to
        // 1.3 becomes 0.1 to 0.3.
        rec[c] -= 1.0f, rec[c + 1] -= 1.0f, rec[cb] -= 1.0f, rec[cb + 1] -= 1.0f;
      } else {
        const int kk = c == 0 ? 1 : 2;
        const float one = 1.0f;
        int count = 0;
        float other[3], params[3];
        PWC_SOLVE_FOR_COORDINATE(rec, &kk, &one, &count, other, params, nullptr);
        // A crossing closer than 0.001 to either end leaves the record whole, which avoids sliver
        // records.
        if (count >= 1 && params[0] >= 0.001f && params[0] <= 0.999f) {
          float second[UV_SEGMENT_WORDS];
          PWC_SEGMENT_SPLIT(rec, &params[0], second);
          uvCloseBoxOf(rec);
          uvCloseBoxOf(second);
          L.insertRecord(r + 1, second);
          ++L.count(k);
          seamValue(L.record(r + 1));
          rec = L.record(r);
          uvCloseWiden(box, rec);
          ++r;  // the inserted part is not examined
          continue;
        }
      }
      uvCloseWiden(box, rec);
    }
    first += L.count(k);
    Dmin = std::min(Dmin, dmin), Dmax = std::max(Dmax, dmax);
    if (dmax <= kUvCloseTouch) sideMark = 0;
    if (dmin >= kUvCloseTouchHigh) sideMark = 1;
  }
  box[c == 0 ? 0 : 2] = 0.0f;
  box[c == 0 ? 1 : 3] = 1.0f;
  // An S left at 0 also selects the boundary layout.
  const bool boundary = (H == 1 && Dmax <= 0.001f) || (H == 0 && Dmin >= 0.999f) || S <= 0.001f || S >= 0.999f;
  const float D = sideMark == -1 ? A : (sideMark == 0 ? -1.0f : 1.0f);
  const float h = static_cast<float>(H), g = 1.0f - h;
  float pts[3][4];  // (u0, v0, u1, v1) of the three records
  auto set = [&](int i, float a, float b, float x, float y) {
    pts[i][0] = a, pts[i][1] = b, pts[i][2] = x, pts[i][3] = y;
  };
  // Each layout is a path whose records join end to start. Closed in v with S = 0.4 and D > 0 it
  // runs (0.4, 1), (0, 1), (0, 0), (0.4, 0); otherwise it goes round by u = 1, starting at v = 0.
  if (c == 4) {  // closed in v
    if (boundary)
      set(0, g, 1, h, 1), set(1, h, 1, h, 0), set(2, h, 0, g, 0);
    else if (D > 0)
      set(0, S, 1, 0, 1), set(1, 0, 1, 0, 0), set(2, 0, 0, S, 0);
    else
      set(0, S, 0, 1, 0), set(1, 1, 0, 1, 1), set(2, 1, 1, S, 1);
  } else {
    if (boundary)
      set(0, 1, g, 1, h), set(1, 1, h, 0, h), set(2, 0, h, 0, g);
    else if (D > 0)
      set(0, 1, S, 1, 1), set(1, 1, 1, 0, 1), set(2, 0, 1, 0, S);
    else
      set(0, 1, S, 1, 0), set(1, 1, 0, 0, 0), set(2, 0, 0, 0, S);
  }
  // Each straight record becomes a piece of its own at the end of the loop. Only the other
  // direction's extent is widened, as the closed one is already 0 to 1.
  for (auto& p : pts) {
    float rec[UV_SEGMENT_WORDS];
    uvCloseStraight(p[0], p[1], p[2], p[3], rec);
    L.insertRecord(*L.nseg + 1, rec);
    L.insertPieceAfter(*L.np, 1);
    box[db == 8 ? 0 : 2] = std::min(box[db == 8 ? 0 : 2], rec[db]);
    box[db == 8 ? 1 : 3] = std::max(box[db == 8 ? 1 : 3], rec[db + 1]);
  }
}

}  // namespace

void UV_LOOP_CLOSE_ALONG_BOUNDARY(const int* ld, const int* loop, int* np, int* pieceCounts, const int* edgeDirection,
                                  const int* edgeFlags, const int* closedU, const int* closedV, int* nseg,
                                  float* segments, float* box) {
  UvCloseLoop L{*ld, *loop, np, pieceCounts, nseg, segments};
  const int g1 = *edgeDirection;
  if (g1 == 1 || g1 == 2) {
    const int a = g1 == 1 ? 0 : 4;
    const float lo = g1 == 1 ? box[0] : box[2], hi = g1 == 1 ? box[1] : box[3];
    bool goOn = true;
    // Handling the low side does not end the routine at once, because the high side may collapse
    // as well; it only rules out the seam step.
    if (!(edgeFlags[0] <= 0 || lo > kUvCloseTouch)) {
      uvCloseCollapsed(L, a, false);
      goOn = false;
    }
    if (edgeFlags[1] > 0 && hi >= kUvCloseTouchHigh) {
      uvCloseCollapsed(L, a, true);
      return;
    }
    if (!goOn) return;
  }
  uvCloseSeam(L, g1, edgeFlags, *closedU, *closedV, box);
}
