/*
 * Works on tables packed in int32_t words, with reals stored bit for bit among integers and moved
 * through wordReal and setWordReal. COMPOSITE_CURVE_MEMBER maps the composite's kept range onto
 * one member's own range. FACE_INNER_LOOP_APPEND tests a face loop against the first loop with
 * pointInLoop, then gives V one more row and puts the new records behind the old ones. The caller
 * supplies all arrays, with room for the growth.
 */
#include "sgm/intersect/looptables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sgm/sgmsurftrim.h"

namespace {

float wordReal(const int32_t* w, int k) {
  float f;
  std::memcpy(&f, w + k, 4);
  return f;
}
void setWordReal(int32_t* w, int k, float f) { std::memcpy(w + k, &f, 4); }

// Whether (u, v) lies inside the closed loop of n Hermite segment records,
// the segments taken as polygons of 16 pieces (crossing number).
bool pointInLoop(const int32_t* records, int n, double u, double v) {
  std::vector<double> pu, pv;
  for (int s = 0; s < n; ++s) {
    const int32_t* r = records + 12 * s;
    for (int q = 0; q < 16; ++q) {
      const double t = q / 16.0, t2 = t * t, t3 = t2 * t;
      const double h0 = 2 * t3 - 3 * t2 + 1, h1 = -2 * t3 + 3 * t2, h2 = t3 - 2 * t2 + t, h3 = t3 - t2;
      // Words 0 to 3 hold start, end, start tangent and end tangent in u, words 4 to 7 the same in
      // v. t = 1 is left out because the next segment's start supplies that corner.
      pu.push_back(h0 * wordReal(r, 0) + h1 * wordReal(r, 1) + h2 * wordReal(r, 2) + h3 * wordReal(r, 3));
      pv.push_back(h0 * wordReal(r, 4) + h1 * wordReal(r, 5) + h2 * wordReal(r, 6) + h3 * wordReal(r, 7));
    }
  }
  bool inside = false;
  const size_t count = pu.size();
  for (size_t i = 0, j = count - 1; i < count; j = i++) {
    // The first test makes pv[i] and pv[j] differ, so the division is never by zero.
    if ((pv[i] > v) != (pv[j] > v) && u < (pu[j] - pu[i]) * (v - pv[i]) / (pv[j] - pv[i]) + pu[i]) inside = !inside;
  }
  return inside;
}

}  // namespace

int COMPOSITE_CURVE_MEMBER_COUNT(const int32_t* composite) { return composite[composite[5] - 1]; }

void COMPOSITE_CURVE_MEMBER(const int32_t* composite, const int* i, int32_t* out, int* status) {
  const int h = composite[5];
  const int n = composite[h - 1];
  if (*i < 1 || *i > n) {
    *status = 1;
    return;
  }
  const float b = wordReal(composite, h + *i - 1), c = wordReal(composite, h + *i);
  const float d = wordReal(composite, 18), e = wordReal(composite, 19);
  if (c <= d || b >= e) {
    *status = -1;
    return;
  }
  *status = 0;
  // A divisor is used only where c > b: d > b comes with c > d, and c > e with b < e. Bounds 2 and
  // 4 with a kept range of 3 to 10 give f0 = 0.5 and f1 = 1, so a member range 0 to 1 becomes 0.5
  // to 1.
  const float f0 = d > b ? (d - b) / (c - b) : 0.0f;
  const float f1 = c > e ? (e - b) / (c - b) : 1.0f;
  // Member offsets follow the n + 1 bounds and count from 1 at the count word, index h - 1.
  const int32_t* member = composite + h + composite[h + n + *i] - 2;
  std::memcpy(out, member, sizeof(int32_t) * static_cast<size_t>(member[1]));
  const float l = wordReal(member, 18), r = wordReal(member, 19);
  setWordReal(out, 18, l + f0 * (r - l));
  setWordReal(out, 19, l + f1 * (r - l));
}

int FACE_INNER_LOOP_APPEND(const int32_t* face, const int* k, int* m, int* S, int* A, int* V, int* D,
                           int32_t* records) {
  SgmTrimData trim;
  if (!SgmTrimDataOf(face, &trim) || *k < 1 || *k > trim.loops || *m < 1) return 0;
  const SgmTrimLoopData& loop = trim.loop[static_cast<size_t>(*k - 1)];
  if (loop.count < 1) return 0;
  if (!pointInLoop(records, S[0], wordReal(loop.segments, 0), wordReal(loop.segments, 4))) return 0;
  // The loop's edges and their segment counts from the face's edge table;
  // without one the loop is one edge.
  std::vector<int> edges;
  if (trim.edges) {
    const int32_t* e = trim.edges;
    // Each loop's entry is an edge count followed by that many segment counts. In 2, 3, 1, 1, 4
    // loop 2 is reached by skipping three words and has one edge of 4 segments.
    for (int l = 0; l < *k - 1; ++l) e += 1 + std::max(0, *e);
    edges.assign(e + 1, e + 1 + std::max(0, *e));
  } else {
    edges.push_back(loop.count);
  }
  const int rows = *m;
  int columns = static_cast<int>(edges.size());
  for (int j = 0; j < rows; ++j) columns = std::max(columns, A[j]);
  // V's leading dimension grows from m to m + 1.
  for (int c = 0; c < columns; ++c)
    for (int j = 0; j < rows; ++j) D[j + rows * c] = c < A[j] ? V[j + rows * c] : 0;
  // The detour through D is needed because the wider stride overwrites unread entries: with two
  // rows, the new entry of column 0 lands on index 2, where column 1 began.
  for (int c = 0; c < columns; ++c) {
    for (int j = 0; j < rows; ++j) V[j + (rows + 1) * c] = D[j + rows * c];
    V[rows + (rows + 1) * c] = c < static_cast<int>(edges.size()) ? edges[static_cast<size_t>(c)] : 0;
  }
  int g = 0;
  for (int e : edges) g += e;
  A[rows] = static_cast<int>(edges.size());
  S[rows] = g;
  int before = 0;
  for (int j = 0; j < rows; ++j) before += S[j];
  std::memcpy(records + 12 * before, loop.segments, sizeof(int32_t) * 12 * static_cast<size_t>(g));
  ++*m;
  return 0;
}
