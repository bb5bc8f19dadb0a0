// The parametric shape-function sets, node by node. Each function takes the
// node (0-based) and a parametric point and returns the node's value.
#include <cmath>

#include "fem/nodelayouts.h"
#include "fem/shapefn_1d.h"
#include "fem/shapefn_sets.h"

namespace elemshape {
namespace {

// Tensor-product Lagrange value of a node at `pos` on a grid of `order`
// points per axis, over `dim` axes.
float shapeTensor(const float* pos, int order, int dim, const float* p) {
  // The node's position picks one factor per axis: at order 3 a node at (0.5, 0) gets quad(1,
  // p[0]) * quad(0, p[1]).
  float v = lagrange(order, gridIndex(pos[0], order), p[0]);
  if (dim > 1) v *= lagrange(order, gridIndex(pos[1], order), p[1]);
  if (dim > 2) v *= lagrange(order, gridIndex(pos[2], order), p[2]);
  return v;
}

// Coordinate indices nearest to 2/3 (the nearer corner) and to 1/3 of a
// cubic edge node of an area- or volume-coordinate layout.
void shapeCubicEdge(const float* pos, int count, int* near, int* far) {
  *near = 0;
  *far = 0;
  // Without a match both indices stay 0, so pos must be an edge node with one coordinate at T2 and
  // one at T1.
  for (int k = 0; k < count; ++k) {
    if (std::fabs(pos[k] - T2) < 1e-4f) *near = k;
    if (std::fabs(pos[k] - T1) < 1e-4f) *far = k;
  }
}

// Indices of the two coordinates at 1/2 of a quadratic edge node.
void shapeMidEdge(const float* pos, int count, int* a, int* b) {
  *a = -1;
  *b = 0;
  // The -1 in *a tells the first hit from the second. Callers use both results as array indices,
  // so pos must hold two coordinates at 1/2.
  for (int k = 0; k < count; ++k) {
    if (std::fabs(pos[k] - H) < 1e-4f) {
      if (*a < 0) {
        *a = k;
      } else {
        *b = k;
      }
    }
  }
}

// Zero at l = 0, 1/3 and 2/3, and 0.5 * 2 * 1 = 1 at l = 1.
float shapeCubicCorner(float l) { return 0.5f * l * (3.f * l - 1.f) * (3.f * l - 2.f); }
// Not symmetric: li belongs to the nearer corner. At li = 2/3, lj = 1/3 the value is 1; with the
// two swapped, 3 * li - 1 makes it 0.
float shapeCubicEdgeValue(float li, float lj) { return 4.5f * li * lj * (3.f * li - 1.f); }

}  // namespace

float bar2(int i, const float* p) { return lin(i, p[0]); }
float bar3(int i, const float* p) { return quad(gridIndex(layoutB3[i][0], 3), p[0]); }
float bar4(int i, const float* p) { return cubic(gridIndex(layoutB4[i][0], 4), p[0]); }

// The third coordinate is derived and p[2] is not read. In contrast, tri9 reads p[2], so there the
// caller must supply it.
float tri3(int i, const float* p) { return i == 0 ? p[0] : i == 1 ? p[1] : 1.f - p[0] - p[1]; }

float tri4(int i, const float* p) {
  // The bubble is 1 at the centroid, where the linear functions are 1/3; taking a third of it from
  // the corners makes them vanish there and keeps the sum at 1.
  const float b = 27.f * p[0] * p[1] * (1.f - p[0] - p[1]);
  return i == 3 ? b : tri3(i, p) - b / 3.f;
}

float tri6(int i, const float* p) {
  const float l[3] = {p[0], p[1], 1.f - p[0] - p[1]};
  if (i < 3) return l[i] * (2.f * l[i] - 1.f);
  // Node 3 joins corners 0 and 1, node 4 joins 1 and 2, and node 5 wraps round to 2 and 0.
  return 4.f * l[i - 3] * l[(i - 2) % 3];
}

float tri7(int i, const float* p) {
  const float b = 27.f * p[0] * p[1] * (1.f - p[0] - p[1]);
  if (i == 6) return b;
  // At the centroid a tri6 corner function is -1/9 and an edge function 4/9, which these
  // corrections cancel.
  return tri6(i, p) + (i < 3 ? b / 9.f : -4.f * b / 9.f);
}

float tri9(int i, const float* p) {
  // The interior function 27 * l123 of the full cubic is spread over the nine nodes: 3 * -4.5 + 6
  // * 6.75 = 27, so the sum stays 1.
  const float l123 = p[0] * p[1] * p[2];
  if (i < 3) return shapeCubicCorner(p[i]) - 4.5f * l123;
  int a = 0, b = 0;
  shapeCubicEdge(layoutT13[i], 3, &a, &b);
  return shapeCubicEdgeValue(p[a], p[b]) + 6.75f * l123;
}

float tri10(int i, const float* p) {
  const float l[3] = {p[0], p[1], 1.f - p[0] - p[1]};
  if (i == 9) return 27.f * l[0] * l[1] * l[2];
  const float* pos = layoutT10[i];
  for (int k = 0; k < 3; ++k) {
    if (pos[k] == 1.f) return shapeCubicCorner(l[k]);
  }
  int a = 0, b = 0;
  shapeCubicEdge(pos, 3, &a, &b);
  return shapeCubicEdgeValue(l[a], l[b]);
}

void collapsedTriaToQuad(float l1, float l2, float* u, float* v) {
  // Near l1 = 1 the division below would break down. The whole side u = 0 maps to this vertex, so
  // v is free and 0 is used. Elsewhere (0.5, 0.25) gives u = 0.5, v = 0.5.
  if (std::fabs(l1 - 1.f) < 0.0001f) {
    *u = 0.f;
    *v = 0.f;
    return;
  }
  *u = 1.f - l1;
  *v = 1.f - l2 / (1.f - l1);
}

float tri13(int i, const float* p) {
  float q[4] = {0, 0, 0, 0};
  collapsedTriaToQuad(p[0], p[1], &q[0], &q[1]);
  // Triangle node -> square node (0-based); node 1 gathers the collapsed side.
  static constexpr int squareNode[13] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15};
  // Square nodes 0, 3, 10 and 11 lie on the collapsed side, so their functions add up to that of
  // the single vertex.
  if (i == 0) return quad16(0, q) + quad16(3, q) + quad16(10, q) + quad16(11, q);
  return quad16(squareNode[i], q);
}

float quad4(int i, const float* p) { return shapeTensor(layoutQ5[i], 2, 2, p); }

float quad5(int i, const float* p) {
  const float b = 16.f * p[0] * (1.f - p[0]) * p[1] * (1.f - p[1]);
  return i == 4 ? b : quad4(i, p) - b / 4.f;
}

float quad8(int i, const float* p) {
  const float s = 2.f * p[0] - 1.f, t = 2.f * p[1] - 1.f;
  // Points and node positions move from [0, 1] to [-1, 1]. A mid-side 0.5 becomes exactly 0, which
  // the equality test below depends on.
  const float si = 2.f * layoutQ9[i][0] - 1.f, ti = 2.f * layoutQ9[i][1] - 1.f;
  if (i < 4) return 0.25f * (1.f + s * si) * (1.f + t * ti) * (s * si + t * ti - 1.f);
  if (si == 0.f) return 0.5f * (1.f - s * s) * (1.f + t * ti);
  return 0.5f * (1.f + s * si) * (1.f - t * t);
}

float quad9(int i, const float* p) { return shapeTensor(layoutQ9[i], 3, 2, p); }

float quad12(int i, const float* p) {
  const float s = 2.f * p[0] - 1.f, t = 2.f * p[1] - 1.f;
  const float si = 2.f * layoutQ16[i][0] - 1.f, ti = 2.f * layoutQ16[i][1] - 1.f;
  if (i < 4) return (1.f / 32.f) * (1.f + s * si) * (1.f + t * ti) * (9.f * (s * s + t * t) - 10.f);
  // End coordinates 0 and 1 map to exactly -1 and 1, so this picks nodes on sides running along s.
  // For si = -1/3, ti = -1 the value at the node is 9/32 * 2 * 8/9 * 2 = 1.
  if (std::fabs(ti) == 1.f) return (9.f / 32.f) * (1.f + t * ti) * (1.f - s * s) * (1.f + 9.f * s * si);
  return (9.f / 32.f) * (1.f + s * si) * (1.f - t * t) * (1.f + 9.f * t * ti);
}

float quad16(int i, const float* p) { return shapeTensor(layoutQ16[i], 4, 2, p); }

float tet4(int i, const float* p) { return i < 3 ? p[i] : 1.f - p[0] - p[1] - p[2]; }

float tet10(int i, const float* p) {
  const float l[4] = {p[0], p[1], p[2], 1.f - p[0] - p[1] - p[2]};
  if (i < 4) return l[i] * (2.f * l[i] - 1.f);
  int a = 0, b = 0;
  shapeMidEdge(layoutP11[i], 4, &a, &b);
  return 4.f * l[a] * l[b];
}

float tet16(int i, const float* p) {
  if (i < 4) {
    float pairs = 0.f;
    for (int j = 0; j < 4; ++j) {
      for (int k = j + 1; k < 4; ++k) {
        if (j != i && k != i) pairs += p[j] * p[k];
      }
    }
    // pairs sums the products of the other three coordinates. On a face one of them is 0, a single
    // product remains, and this becomes the corner function of tri9.
    return shapeCubicCorner(p[i]) - 4.5f * p[i] * pairs;
  }
  int a = 0, b = 0;
  shapeCubicEdge(layoutP20[i], 4, &a, &b);
  float others = 0.f;
  for (int k = 0; k < 4; ++k) {
    if (k != a && k != b) others += p[k];
  }
  return shapeCubicEdgeValue(p[a], p[b]) + 6.75f * p[a] * p[b] * others;
}

// p[3] is the axial coordinate; i % 3 picks the triangle corner and i / 3 the end.
float wedge6(int i, const float* p) { return tri3(i % 3, p) * lin(i / 3, p[3]); }

float wedge15(int i, const float* p) {
  const float l[3] = {p[0], p[1], 1.f - p[0] - p[1]};
  const float w = 2.f * p[3] - 1.f;
  const float* pos = layoutW16[i];
  const float wi = 2.f * pos[3] - 1.f;
  if (i < 6) {
    const float li = l[i % 3];
    // The second term makes the corner function vanish at the mid-height node of its vertical
    // edge: li = 1, w = 0 gives 0.5 - 0.5 = 0.
    return 0.5f * li * (2.f * li - 1.f) * (1.f + w * wi) - 0.5f * li * (1.f - w * w);
  }
  if (wi == 0.f) return l[(i - 9) % 3] * (1.f - w * w);
  int a = 0, b = 0;
  shapeMidEdge(pos, 3, &a, &b);
  return 2.f * l[a] * l[b] * (1.f + w * wi);
}

float wedge18(int i, const float* p) {
  // Node -> (quadratic triangle node, level along the axis 0, 1/2, 1).
  static constexpr int triNode[18] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 3, 4, 5};
  static constexpr int level[18] = {0, 0, 0, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1};
  return tri6(triNode[i], p) * quad(level[i], p[3]);
}

float wedge24(int i, const float* p) {
  const float z = p[3];
  // Added to nine functions of a level, this makes up the 27 * L1 * L2 * L3 of the missing
  // interior node.
  const float l123 = 3.f * p[0] * p[1] * p[2];
  // q0 is 1 at z = 0 but still 2/9 at z = 1/3, a level with nodes of its own, so the corner
  // functions below also carry v1 and v2 terms.
  const float q0 = (1.f - z) * (1.f - 2.f * z), q1 = z * (2.f * z - 1.f);
  const float v1 = cubic(1, z), v2 = cubic(2, z);
  if (i < 3) return q0 * (shapeCubicCorner(p[i]) + l123) - N2 * p[i] * v1 + N1 * p[i] * v2;
  if (i < 6) return q1 * (shapeCubicCorner(p[i - 3]) + l123) - N2 * p[i - 3] * v2 + N1 * p[i - 3] * v1;
  if (i >= 12 && i < 15) return p[i - 12] * v1;
  if (i >= 15 && i < 18) return p[i - 15] * v2;
  int a = 0, b = 0;
  shapeCubicEdge(layoutW40[i], 3, &a, &b);
  return (i < 12 ? q0 : q1) * (shapeCubicEdgeValue(p[a], p[b]) + l123);
}

float hex8(int i, const float* p) { return shapeTensor(layoutH9[i], 2, 3, p); }

namespace {
float shapeHexBubble(const float* p) { return 64.f * p[0] * (1.f - p[0]) * p[1] * (1.f - p[1]) * p[2] * (1.f - p[2]); }
}  // namespace

float hex9(int i, const float* p) {
  const float b = shapeHexBubble(p);
  // At the centre the bubble is 1 and a hex8 function 1/8, so the corner functions vanish there.
  return i == 8 ? b : hex8(i, p) - b / 8.f;
}

float hex20(int i, const float* p) {
  const float s = 2.f * p[0] - 1.f, t = 2.f * p[1] - 1.f, u = 2.f * p[2] - 1.f;
  const float* pos = layoutH21[i];
  const float si = 2.f * pos[0] - 1.f, ti = 2.f * pos[1] - 1.f, ui = 2.f * pos[2] - 1.f;
  if (i < 8) return 0.125f * (1.f + s * si) * (1.f + t * ti) * (1.f + u * ui) * (s * si + t * ti + u * ui - 2.f);
  // The node coordinate that became 0 names the axis along which the edge runs.
  if (si == 0.f) return 0.25f * (1.f - s * s) * (1.f + t * ti) * (1.f + u * ui);
  if (ti == 0.f) return 0.25f * (1.f + s * si) * (1.f - t * t) * (1.f + u * ui);
  return 0.25f * (1.f + s * si) * (1.f + t * ti) * (1.f - u * u);
}

float hex21(int i, const float* p) {
  const float b = shapeHexBubble(p);
  if (i == 20) return b;
  // At the centre a hex20 corner function is -1/4 and an edge function 1/4; the bubble shares
  // cancel both.
  return hex20(i, p) + (i < 8 ? b / 4.f : -b / 4.f);
}

float hex27(int i, const float* p) { return shapeTensor(layoutH27[i], 3, 3, p); }

float hex26(int i, const float* p) {
  const float b = hex27(20, p);
  if (i < 8) return hex27(i, p) - b / 4.f;
  if (i < 20) return hex27(i, p) + b / 4.f;
  return hex27(i + 1, p) + b / 2.f;
}

float hex32(int i, const float* p) {
  const float s = 2.f * p[0] - 1.f, t = 2.f * p[1] - 1.f, u = 2.f * p[2] - 1.f;
  const float* pos = layoutH64[i];
  const float si = 2.f * pos[0] - 1.f, ti = 2.f * pos[1] - 1.f, ui = 2.f * pos[2] - 1.f;
  const float fs = 1.f + s * si, ft = 1.f + t * ti, fu = 1.f + u * ui;
  if (i < 8) return (1.f / 64.f) * fs * ft * fu * (9.f * (s * s + t * t + u * u) - 19.f);
  // Third points map to about -1/3 or 1/3 and ends to -1 or 1, so the 0.5 threshold finds the axis
  // of the node's edge.
  if (std::fabs(si) < 0.5f) return (9.f / 64.f) * (1.f - s * s) * (1.f + 9.f * s * si) * ft * fu;
  if (std::fabs(ti) < 0.5f) return (9.f / 64.f) * (1.f - t * t) * (1.f + 9.f * t * ti) * fs * fu;
  return (9.f / 64.f) * (1.f - u * u) * (1.f + 9.f * u * ui) * fs * ft;
}

float hex64(int i, const float* p) { return shapeTensor(layoutH64[i], 4, 3, p); }

}  // namespace elemshape
