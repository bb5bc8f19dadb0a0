/*
 * Projects a point onto a shell element by Newton iteration on the element's natural coordinates,
 * and computes shell tangents and normals from shape-function derivatives. The solver walks a list
 * of starting points; each step rebuilds position and derivatives from the nodes, and an
 * acceptance test decides between returning and trying the next start. Projection along a frame
 * axis reads a process-wide table, which has to be filled beforehand. The tangent routine shares
 * the corner tables but has its own function sets, evaluated with numbers that carry their two
 * partial derivatives.
 */
#include "fem/connector/util/connproject.h"

#include <cmath>
#include <vector>

#include "geom/math/mathvec.h"

namespace {

// ---- element functions on the projection's natural coordinates ----------------------------

struct ConnProjEval {
  // Position and its first and second derivatives by r and s, summed over the nodes; the second
  // derivatives enter only the closest-point iteration.
  double x[3], xr[3], xs[3], xrr[3], xss[3], xrs[3];
};

// Values, first and second derivatives of node i's function at (r, s).
struct ConnProjFn {
  double n, dr, ds, drr, dss, drs;
};

// Corners run round the square and mid-side i lies between corners i and i + 1, so these tables
// fix the node order for both the solver and the tangent sets.
const double connProjQuadCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const double connProjQuadMids[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// Triangles use r, s >= 0 with r + s <= 1, quadrilaterals use [-1, 1] in both. A count other than
// 3, 6 or 8 falls through to the bilinear form.
ConnProjFn connProjFunction(int nodeCount, int i, double r, double s) {
  ConnProjFn f{};
  if (nodeCount == 3) {
    // One row per node: value, d/dr, d/ds. The second derivatives stay at the zeros set by f{}.
    const double v[3][3] = {{1 - r - s, -1, -1}, {r, 1, 0}, {s, 0, 1}};
    f.n = v[i][0];
    f.dr = v[i][1];
    f.ds = v[i][2];
    return f;
  }
  if (nodeCount == 6) {
    // c is the third area coordinate and falls by 1 per unit of r and of s, which gives the minus
    // signs below. At r = s = 0, c = 1: node 0 has value 1 and both slopes -3.
    const double c = 1 - r - s;
    switch (i) {
      case 0:
        return {c * (2 * c - 1), -(4 * c - 1), -(4 * c - 1), 4, 4, 4};
      case 1:
        return {r * (2 * r - 1), 4 * r - 1, 0, 4, 0, 0};
      case 2:
        return {s * (2 * s - 1), 0, 4 * s - 1, 0, 4, 0};
      case 3:
        return {4 * r * c, 4 * c - 4 * r, -4 * r, -8, 0, -4};
      case 4:
        return {4 * r * s, 4 * s, 4 * r, 0, 0, 4};
      default:
        return {4 * s * c, -4 * s, 4 * c - 4 * s, 0, -8, -4};
    }
  }
  if (nodeCount == 8) {
    if (i < 4) {
      const double ri = connProjQuadCorners[i][0], si = connProjQuadCorners[i][1];
      // a and g both have r-derivative ri, b and g both have s-derivative si; the compact
      // derivatives below follow from that. At the node's own corner a = b = 2 and g = 1, so the
      // value is 0.25 * 4 = 1.
      const double a = 1 + r * ri, b = 1 + s * si, g = r * ri + s * si - 1;
      return {0.25 * a * b * g,  0.25 * ri * b * (g + a), 0.25 * si * a * (g + b),
              0.5 * ri * ri * b, 0.5 * si * si * a,       0.25 * ri * si * (g + a + b)};
    }
    const double ri = connProjQuadMids[i - 4][0], si = connProjQuadMids[i - 4][1];
    // With ri == 0 the node sits in the middle of an edge s = si, so its function is quadratic in
    // r and linear in s; otherwise the roles swap.
    if (ri == 0)
      return {0.5 * (1 - r * r) * (1 + s * si), -r * (1 + s * si), 0.5 * (1 - r * r) * si, -(1 + s * si), 0, -r * si};
    return {0.5 * (1 + r * ri) * (1 - s * s), 0.5 * ri * (1 - s * s), -s * (1 + r * ri), 0, -(1 + r * ri), -s * ri};
  }
  // Four corners: bilinear (node counts 5 and 7 use their corners only).
  if (i >= 4) return f;
  const double ri = connProjQuadCorners[i][0], si = connProjQuadCorners[i][1];
  return {0.25 * (1 + r * ri) * (1 + s * si), 0.25 * ri * (1 + s * si), 0.25 * si * (1 + r * ri), 0, 0, 0.25 * ri * si};
}

void connProjEvaluate(int nodeCount, const double* nodes, double r, double s, ConnProjEval& e, double* shape) {
  // The sums below accumulate, so the record is cleared first. shape may be null; otherwise it
  // needs room for nodeCount values.
  e = ConnProjEval{};
  for (int i = 0; i < nodeCount; ++i) {
    const ConnProjFn f = connProjFunction(nodeCount, i, r, s);
    if (shape) shape[i] = f.n;
    for (int k = 0; k < 3; ++k) {
      const double x = nodes[3 * i + k];
      e.x[k] += f.n * x;
      e.xr[k] += f.dr * x;
      e.xs[k] += f.ds * x;
      e.xrr[k] += f.drr * x;
      e.xss[k] += f.dss * x;
      e.xrs[k] += f.drs * x;
    }
  }
}

double connProjDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double connProjDist(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(connProjDot(d, d));
}

// Centre first, then the corners in node order, then the mid-sides. The solver starts at index
// corner + 1 when the point is near a corner, so this order must be kept in both tables.
const double connProjTriStarts[7][2] = {{0.3333, 0.3333}, {0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
const double connProjQuadStarts[9][2] = {{0, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// Acceptance of a converged point, with the clamping of the bands.
bool connProjAccept(bool triangle, bool exact, double a, double b, double& r, double& s) {
  // Leaves 1e-7 for rounding in a point that converged onto an edge.
  const double lim = 1.0000001;
  if (!triangle) {
    if (!exact) {
      // A coordinate inside the band is pulled back to the edge, one beyond it is left to fail the
      // test. With a = 1.05, r = 1.03 becomes 1 and passes, while r = 1.08 is rejected.
      if (r > 1 && r <= a) r = 1;
      if (r < -1 && r >= -a) r = -1;
      if (s > 1 && s <= a) s = 1;
      if (s < -1 && s >= -a) s = -1;
    }
    return std::fabs(r) <= lim && std::fabs(s) <= lim;
  }
  if (exact) {
    const double t = 1 - r - s;
    return r >= 0 && r <= lim && s >= 0 && s <= lim && t >= 0 && t <= lim;
  }
  if (r > 1 && r <= a) r = 1;
  if (r < 0 && r >= -b) r = 0;
  if (s > 1 && s <= a) s = 1;
  if (s < 0 && s >= -b) s = 0;
  // The third area coordinate is taken after r and s were clamped and is itself only tested. With
  // b = 0.05, r = 0.6 and s = 0.43 give t = -0.03, which is accepted.
  const double t = 1 - r - s;
  return r >= 0 && r <= lim && s >= 0 && s <= lim && t >= -b && t <= a;
}

// ---- frame table -----------------------------------------------------------------------------

struct ConnFrameTable {
  // rows holds four ints per frame, data the doubles that the fourth int points into.
  std::vector<int> rows;
  std::vector<double> data;
};

// One instance serves the setter and the lookup, so filling it replaces the frames for later
// projections too.
ConnFrameTable& connFrameTable() {
  static ConnFrameTable table;
  return table;
}

// ---- derivative sets of the tangent routine ------------------------------------------------

// A value with its two partial derivatives.
struct ConnDual {
  double v, a, b;
};
// These operators apply the sum and product rules, so a polynomial of seeded arguments carries its
// exact partials. With t = {0.5, 1, 0}, t * t gives {0.25, 1, 0}. No operator takes a dual minus a
// number, hence the "+ -1.0" forms further down.
ConnDual operator+(ConnDual x, ConnDual y) { return {x.v + y.v, x.a + y.a, x.b + y.b}; }
ConnDual operator-(ConnDual x, ConnDual y) { return {x.v - y.v, x.a - y.a, x.b - y.b}; }
ConnDual operator*(ConnDual x, ConnDual y) { return {x.v * y.v, x.a * y.v + x.v * y.a, x.b * y.v + x.v * y.b}; }
ConnDual operator*(double k, ConnDual x) { return {k * x.v, k * x.a, k * x.b}; }
ConnDual operator+(ConnDual x, double k) { return {x.v + k, x.a, x.b}; }
ConnDual operator-(double k, ConnDual x) { return {k - x.v, -x.a, -x.b}; }

// One-dimensional Lagrange factors on [0, 1] at the node positions k/(order - 1).
ConnDual connLagrange(int order, int k, ConnDual t) {
  // order is the number of nodes along the line. Each factor is 1 at its own node and 0 at the
  // others; for order 4, k = 1 at t = 1/3 this is 4.5 * 1/3 * 2/3 * 1 = 1.
  if (order == 2) return k == 0 ? 1.0 - t : t;
  if (order == 3) {
    if (k == 0) return (1.0 - t) * (1.0 - 2.0 * t);
    if (k == 1) return 4.0 * t * (1.0 - t);
    return t * (2.0 * t + -1.0);
  }
  if (k == 0) return 0.5 * (1.0 - t) * (1.0 - 3.0 * t) * (2.0 - 3.0 * t);
  if (k == 1) return 4.5 * t * (1.0 - t) * (2.0 - 3.0 * t);
  if (k == 2) return 4.5 * t * (1.0 - t) * (3.0 * t + -1.0);
  return 0.5 * t * (3.0 * t + -1.0) * (3.0 * t + -2.0);
}

// Grid positions (i, j) of the tensor sets: QUAD4, QUAD9 (order 3) and QUAD16 (order 4).
const int connQuad9Grid[9][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 1}};
// Corners, then two nodes per edge going round, then the four inner nodes. Entries 4 to 11 also
// place the edge nodes of the 12-node set.
const int connQuad16Grid[16][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 0}, {2, 0}, {3, 1}, {3, 2},
                                   {2, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};

// Quadrilateral functions at (xi, eta) in [0, 1] (seeded with d/dxi' = 1/2).
bool connQuadSet(int n, ConnDual xi, ConnDual eta, ConnDual* out) {
  // xi arrives with partial 1/2, so x carries partial 1. Sets written in xi and sets written in x
  // therefore return derivatives on the same [-1, 1] scale.
  const ConnDual x = 2.0 * xi + -1.0, y = 2.0 * eta + -1.0;  // on [-1, 1]
  switch (n) {
    case 4:
      // The first four entries of the 9-node grid are the corners with positions 0 or 2; halving
      // them gives the node index 0 or 1 of the linear factors.
      for (int i = 0; i < 4; ++i)
        out[i] = connLagrange(2, connQuad9Grid[i][0] / 2, xi) * connLagrange(2, connQuad9Grid[i][1] / 2, eta);
      return true;
    case 5: {
      // q is 1 at the centre and 0 at the corners. Each corner function gives up a quarter of it,
      // so it vanishes at the centre (0.25 - 0.25) and the five functions still sum to 1.
      const ConnDual q = 1.0 - 0.5 * (x * x + y * y);
      for (int i = 0; i < 4; ++i) {
        const double xi0 = connProjQuadCorners[i][0], yi0 = connProjQuadCorners[i][1];
        out[i] = 0.25 * ((1.0 - (-xi0) * x) * (1.0 - (-yi0) * y)) - 0.25 * q;
      }
      out[4] = q;
      return true;
    }
    case 8:
      for (int i = 0; i < 4; ++i) {
        const double xi0 = connProjQuadCorners[i][0], yi0 = connProjQuadCorners[i][1];
        out[i] = 0.25 * ((xi0 * x + 1.0) * (yi0 * y + 1.0) * (xi0 * x + yi0 * y + -1.0));
      }
      for (int i = 0; i < 4; ++i) {
        const double xi0 = connProjQuadMids[i][0], yi0 = connProjQuadMids[i][1];
        out[4 + i] = xi0 == 0 ? 0.5 * ((1.0 - x * x) * (yi0 * y + 1.0)) : 0.5 * ((xi0 * x + 1.0) * (1.0 - y * y));
      }
      return true;
    case 9:
      for (int i = 0; i < 9; ++i)
        out[i] = connLagrange(3, connQuad9Grid[i][0], xi) * connLagrange(3, connQuad9Grid[i][1], eta);
      return true;
    case 12: {
      for (int i = 0; i < 4; ++i) {
        const double xi0 = connProjQuadCorners[i][0], yi0 = connProjQuadCorners[i][1];
        // The last factor is 9 * 2 - 10 = 8 at a corner, so the value there is 4 * 8 / 32 = 1. At
        // an edge node, such as x = 1/3, y = 1, it is 9 * 10/9 - 10 = 0.
        out[i] = (1.0 / 32.0) * ((xi0 * x + 1.0) * (yi0 * y + 1.0) * (9.0 * (x * x + y * y) + -10.0));
      }
      for (int i = 0; i < 8; ++i) {
        // Grid positions 0 to 3 become -1, -1/3, 1/3 and 1. The ends come out exact, which the
        // comparison with 1.0 below relies on to tell the edges y = -1 and y = 1 from the other
        // two.
        const double px = connQuad16Grid[4 + i][0] * 2.0 / 3.0 - 1.0, py = connQuad16Grid[4 + i][1] * 2.0 / 3.0 - 1.0;
        if (std::fabs(py) == 1.0)
          out[4 + i] = (9.0 / 32.0) * ((py * y + 1.0) * (1.0 - x * x) * (9.0 * px * x + 1.0));
        else
          out[4 + i] = (9.0 / 32.0) * ((px * x + 1.0) * (1.0 - y * y) * (9.0 * py * y + 1.0));
      }
      return true;
    }
    case 16:
      for (int i = 0; i < 16; ++i)
        out[i] = connLagrange(4, connQuad16Grid[i][0], xi) * connLagrange(4, connQuad16Grid[i][1], eta);
      return true;
    default:
      return false;
  }
}

// Triangle functions of the area coordinates.
bool connTriSet(int n, ConnDual l1, ConnDual l2, ConnDual l3, ConnDual* out) {
  const ConnDual l[3] = {l1, l2, l3};
  // The bubble is 1 at the centroid (27 * 1/27) and 0 on the three edges, so adding multiples of
  // it leaves values on the edges unchanged.
  const ConnDual b3 = 27.0 * (l1 * l2 * l3);
  switch (n) {
    case 3:
      for (int i = 0; i < 3; ++i) out[i] = l[i];
      return true;
    case 4:
      // Each linear function is 1/3 at the centroid; taking off a third of the bubble makes it
      // zero there and keeps the sum at 1.
      for (int i = 0; i < 3; ++i) out[i] = l[i] - (1.0 / 3.0) * b3;
      out[3] = b3;
      return true;
    case 6:
    case 7:
      for (int i = 0; i < 3; ++i) out[i] = l[i] * (2.0 * l[i] + -1.0);
      out[3] = 4.0 * (l1 * l2);
      out[4] = 4.0 * (l2 * l3);
      out[5] = 4.0 * (l3 * l1);
      if (n == 7) {
        // At the centroid the quadratic corner functions are -1/9 and the mid-side functions 4/9.
        // These corrections bring them to zero there, leaving the value to the seventh node.
        for (int i = 0; i < 3; ++i) out[i] = out[i] + (1.0 / 9.0) * b3;
        for (int i = 3; i < 6; ++i) out[i] = out[i] - (4.0 / 9.0) * b3;
        out[6] = b3;
      }
      return true;
    case 9:
    case 10:
    case 13: {
      for (int i = 0; i < 3; ++i) out[i] = 0.5 * (l[i] * (3.0 * l[i] + -1.0) * (3.0 * l[i] + -2.0));
      // The first index names the nearer corner: the function is 1 where its coordinate is 2/3 and
      // the other 1/3 (4.5 * 2/9 * 1). Each edge thus has its two nodes in walking order.
      const int pairs[6][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0}, {0, 2}};
      for (int k = 0; k < 6; ++k) {
        const ConnDual& li = l[pairs[k][0]];
        out[3 + k] = 4.5 * (li * l[pairs[k][1]] * (3.0 * li + -1.0));
      }
      if (n == 10) out[9] = b3;
      // Without a centre node the bubble is shared by the nine functions, a ninth each, so that
      // they still sum to 1.
      if (n == 9)
        for (int i = 0; i < 9; ++i) out[i] = out[i] + (1.0 / 9.0) * b3;
      // Four extra functions each take a quarter of the bubble, which keeps the sum at 1.
      if (n == 13)
        for (int i = 9; i < 13; ++i) out[i] = 0.25 * b3;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Starting points are tried in turn. An accepted point or a singular matrix ends the routine at
// once; no convergence or a point outside moves on to the next start, so a later result overwrites
// the status of an earlier one.
void FEM_CONN_PROJECT_SOLVE(int* status, const int* sizeMode, const int* directionMode, const int* nodeCount,
                            const float* naturalTolerance, const double* nodes, const double* point, double* projected,
                            double* direction, double* tangentR, double* tangentS, double* shapeValues,
                            double* sizeTolerance) {
  *status = CONN_PROJ_OK;
  const double t = *naturalTolerance;
  const bool exact = t < 1e-10;
  // a is the upper limit and b the overshoot below zero: a tolerance of 0.05 gives a = 1.05 and b
  // = 0.05. Tolerances below 1e-10 select the exact test, which ignores both.
  const double a = exact ? 0.0 : 1.0 + t;
  const double b = exact ? 0.0 : t;
  const int n = *nodeCount;
  const bool triangle = n == 3 || n == 6;
  const int corners = triangle ? 3 : 4;
  const int starts = triangle ? 7 : 9;
  const double(*start)[2] = triangle ? connProjTriStarts : connProjQuadStarts;
  if (*sizeMode < 1) {
    const double* x = nodes;
    // For 4 and 8 nodes the size is the mean of the two diagonals, otherwise the mean distance
    // between the first three nodes. A unit square gives 1.414 * 0.01 = 0.0141.
    if (n == 4 || n == 8)
      *sizeTolerance = 0.5 * (connProjDist(x, x + 6) + connProjDist(x + 3, x + 9)) * 0.01;
    else
      *sizeTolerance = (connProjDist(x, x + 3) + connProjDist(x + 3, x + 6) + connProjDist(x, x + 6)) / 3.0 * 0.01;
  }
  // A point within the size tolerance of a corner starts the iteration at that corner; the starts
  // before it in the table are then not tried.
  int first = 0;
  for (int c = 0; c < corners; ++c) {
    if (connProjDist(nodes + 3 * c, point) < *sizeTolerance) {
      first = c + 1;
      break;
    }
  }
  ConnProjEval e{};
  // Called after each evaluation, so that returns with a failure status also leave the last
  // evaluated position and tangents.
  auto output = [&]() {
    for (int k = 0; k < 3; ++k) {
      projected[k] = e.x[k];
      tangentR[k] = e.xr[k];
      tangentS[k] = e.xs[k];
    }
  };

  if (*directionMode == CONN_PROJ_CLOSEST) {
    for (int si = first; si < starts; ++si) {
      double r = start[si][0], s = start[si][1];
      for (int evals = 0;; ++evals) {
        connProjEvaluate(n, nodes, r, s, e, shapeValues);
        output();
        double res[3];
        for (int k = 0; k < 3; ++k) res[k] = point[k] - e.x[k];
        // L and M are the components of the residual along the two tangents, both zero at the foot
        // of the perpendicular. D, E and C are their derivatives by r and s.
        const double L = connProjDot(res, e.xr), M = connProjDot(res, e.xs);
        const double D = connProjDot(res, e.xrr) - connProjDot(e.xr, e.xr);
        const double E = connProjDot(res, e.xss) - connProjDot(e.xs, e.xs);
        const double C = connProjDot(res, e.xrs) - connProjDot(e.xr, e.xs);
        const double det = D * E - C * C;
        if (std::fabs(det) < 1e-15) {
          *status = CONN_PROJ_SINGULAR;
          return;
        }
        // Solves D dr + C ds = -L and C dr + E ds = -M. On a unit square from the centre, a point
        // 0.25 off along x gives L = 0.125, D = E = -0.25, C = 0 and dr = 0.5, which lands on it
        // in one step.
        const double dr = -(E * L - C * M) / det, ds = -(D * M - C * L) / det;
        // Step and residual must both be small. The step just computed is not applied, so r and s
        // still match the evaluation already written out.
        if (std::fabs(dr) + std::fabs(ds) < 0.001 && std::fabs(L) + std::fabs(M) < 0.001) {
          if (connProjAccept(triangle, exact, a, b, r, s)) {
            *status = CONN_PROJ_OK;
            return;
          }
          *status = CONN_PROJ_OUTSIDE;
          break;
        }
        // Allows 20 steps per start; the 21st evaluation is only tested.
        if (evals == 20) {
          *status = CONN_PROJ_NO_CONVERGENCE;
          break;
        }
        r += dr;
        s += ds;
      }
    }
    return;
  }

  double d[3];
  if (*directionMode == 0) {
    d[0] = d[1] = 0.0;
    d[2] = 1.0;
    for (int k = 0; k < 3; ++k) direction[k] = d[k];
  } else if (*directionMode > 0) {
    int type = 0;
    double origin[3], m[9];
    FEM_CONN_FRAME_LOOKUP(status, directionMode, &type, origin, m);
    if (*status != 0) return;
    // The matrix is stored row by row, so entries 2, 5 and 8 form its third column, the frame's
    // third axis.
    d[0] = m[2];
    d[1] = m[5];
    d[2] = m[8];
    for (int k = 0; k < 3; ++k) direction[k] = d[k];
  } else {
    // The given direction is used at its own length, so tau counts multiples of that vector.
    for (int k = 0; k < 3; ++k) d[k] = direction[k];
  }
  for (int si = first; si < starts; ++si) {
    double r = start[si][0], s = start[si][1], tau = 1.0;
    // Starting steps of 1 keep the test below from passing before a first Newton step has been
    // made.
    double dr = 1.0, ds = 1.0, dt = 1.0;
    for (int evals = 0;; ++evals) {
      connProjEvaluate(n, nodes, r, s, e, shapeValues);
      output();
      double f[3];
      // Zero where the line point + tau * d meets the surface; the unknowns are r, s and tau.
      for (int k = 0; k < 3; ++k) f[k] = e.x[k] - point[k] - tau * d[k];
      if (std::fabs(dr) + std::fabs(ds) + std::fabs(dt) < 0.001 &&
          std::fabs(f[0]) + std::fabs(f[1]) + std::fabs(f[2]) < 0.001) {
        if (connProjAccept(triangle, exact, a, b, r, s)) {
          *status = CONN_PROJ_OK;
          return;
        }
        *status = CONN_PROJ_OUTSIDE;
        break;
      }
      if (evals == 20) {
        *status = CONN_PROJ_NO_CONVERGENCE;
        break;
      }
      // Columns Xr, Xs, -d; right-hand side -F (Cramer's rule).
      const double c0[3] = {e.xr[0], e.xr[1], e.xr[2]};
      const double c1[3] = {e.xs[0], e.xs[1], e.xs[2]};
      const double c2[3] = {-d[0], -d[1], -d[2]};
      const double rhs[3] = {-f[0], -f[1], -f[2]};
      auto det3 = [](const double* u, const double* v, const double* w) {
        return u[0] * (v[1] * w[2] - v[2] * w[1]) - v[0] * (u[1] * w[2] - u[2] * w[1]) +
               w[0] * (u[1] * v[2] - u[2] * v[1]);
      };
      // Vanishes when the direction lies in the tangent plane or the tangents are parallel; there
      // is then no unique step.
      const double det = det3(c0, c1, c2);
      if (std::fabs(det) < 1e-15) {
        *status = CONN_PROJ_SINGULAR;
        return;
      }
      dr = det3(rhs, c1, c2) / det;
      ds = det3(c0, rhs, c2) / det;
      dt = det3(c0, c1, rhs) / det;
      r += dr;
      s += ds;
      tau += dt;
    }
  }
}

int FEM_CONN_FIND_ID(const int* key, const int* table, const int* width, const int* rows, int* position) {
  const int w = *width, n = *rows;
  if (n <= 0) return 1;
  int lo = 0, hi = n;  // first row whose key is not below *key
  while (lo < hi) {
    // Rows before lo have keys below *key and rows from hi on do not, so equal keys yield the
    // first of them. With keys 2, 5, 9 and width 4, key 5 gives position 5, and key 6 gives
    // position 9 with return 1.
    const int mid = lo + (hi - lo) / 2;
    if (table[mid * w] < *key)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < n && table[lo * w] == *key) {
    *position = lo * w + 1;
    return 0;
  }
  *position = lo * w + 1;
  return 1;
}

void FemConnFrameTableSet(int count, const int* rows, const double* data, int dataCount) {
  ConnFrameTable& t = connFrameTable();
  // A count of 0 or less makes both ranges empty, whatever dataCount says. The lookup bisects, so
  // ids must ascend.
  t.rows.assign(rows, rows + (count > 0 ? 4 * count : 0));
  t.data.assign(data, data + (count > 0 ? dataCount : 0));
}

void FEM_CONN_FRAME_LOOKUP(int* status, const int* frameId, int* type, double origin[3], double matrix[9]) {
  // Answered before the table is consulted, so the global frame is available while the table is
  // empty.
  if (*frameId == 0) {
    *type = 1;
    for (int k = 0; k < 3; ++k) origin[k] = 0.0;
    for (int k = 0; k < 9; ++k) matrix[k] = k % 4 == 0 ? 1.0 : 0.0;
    *status = 0;
    return;
  }
  const ConnFrameTable& t = connFrameTable();
  const int count = static_cast<int>(t.rows.size() / 4);
  if (count == 0) {
    *status = 1;
    return;
  }
  if (*frameId < 0) {
    *status = 2;
    return;
  }
  const int width = 4;
  int position = 0;
  if (FEM_CONN_FIND_ID(frameId, t.rows.data(), &width, &count, &position) != 0) {
    *status = 3;
    return;
  }
  // position is the 1-based index of an int, not of a row.
  const int* row = t.rows.data() + position - 1;
  *type = row[1];
  if (row[1] < 1 || row[1] > 3) {
    *status = 4;
    return;
  }
  // A second frame stored directly after the first has row[3] = 13, so at = 12 and data needs 24
  // entries. A block that does not fit is reported like a missing id.
  const int at = row[3] - 1;
  if (at < 0 || at + 12 > static_cast<int>(t.data.size())) {
    *status = 3;
    return;
  }
  for (int k = 0; k < 3; ++k) origin[k] = t.data[at + k];
  for (int k = 0; k < 9; ++k) matrix[k] = t.data[at + 3 + k];
  *status = 0;
}

int FemConnUProjectPoint(int shape, int nodeCount, const float* nodes, const float natural[3], float normal[3],
                         float* tangent1, float* tangent2) {
  // Sized for the largest set; the count checks below must keep larger node counts out.
  ConnDual fn[16];
  bool known = false;
  if (shape == 4) {
    const ConnDual xi{natural[0], 0.5, 0.0}, eta{natural[1], 0.0, 0.5};
    known = nodeCount == 4 || nodeCount == 5 || nodeCount == 8 || nodeCount == 9 || nodeCount == 12 || nodeCount == 16;
    if (known) connQuadSet(nodeCount, xi, eta, fn);
  } else if (shape == 3) {
    known = nodeCount == 3 || nodeCount == 4 || nodeCount == 6 || nodeCount == 7 || nodeCount == 9 || nodeCount == 10 ||
            nodeCount == 13;
    if (known) {
      const double l1 = natural[0], l2 = natural[1];
      if (nodeCount == 6) {
        // (L1, L2, L3) = (1 - xi' - eta', xi', eta') with xi' = L2, eta' = L3.
        connTriSet(6, ConnDual{l1, -1, -1}, ConnDual{l2, 1, 0}, ConnDual{natural[2], 0, 1}, fn);
      } else {
        const double r3 = 1.0 / std::sqrt(3.0);
        // Each seed column sums to zero, so the area coordinates keep their sum of 1. On an
        // equilateral triangle the two tangents come out perpendicular and equally long, side /
        // sqrt(3). The third entry of natural is read only for 6 nodes.
        connTriSet(nodeCount, ConnDual{l1, -1.0 / 3.0, -r3}, ConnDual{l2, 2.0 / 3.0, 0.0},
                   ConnDual{1.0 - l1 - l2, -1.0 / 3.0, r3}, fn);
      }
    }
  }
  if (!known) return -1;
  float t1[3] = {0.f, 0.f, 0.f}, t2[3] = {0.f, 0.f, 0.f};
  for (int i = 0; i < nodeCount; ++i) {
    const float da = static_cast<float>(fn[i].a), db = static_cast<float>(fn[i].b);
    for (int k = 0; k < 3; ++k) {
      t1[k] += da * nodes[3 * i + k];
      t2[k] += db * nodes[3 * i + k];
    }
  }
  float nrm[3];
  MathVecCross(t1, t2, nrm, 1);
  float unit[3] = {nrm[0], nrm[1], nrm[2]};
  // If MathVecNormalize returns nonzero, the normal stays the raw cross product.
  if (MathVecNormalize(unit) == 0)
    for (int k = 0; k < 3; ++k) nrm[k] = unit[k];
  for (int k = 0; k < 3; ++k) normal[k] = nrm[k];
  if (tangent1)
    for (int k = 0; k < 3; ++k) tangent1[k] = t1[k];
  if (tangent2)
    for (int k = 0; k < 3; ++k) tangent2[k] = t2[k];
  return 0;
}
