// Curve-network surface (type 24): per patch a Coons blend of its four
// boundary curves with cubic Hermite functions, corner points subtracted
// and corner twists added; patches prepared on first use.
#include <cmath>

#include "geom/eval/evrec/evsurf.h"

namespace {

// Offsets of the four curves' polynomial groups in a patch block.
enum { kNetC0 = 0, kNetC1 = 10, kNetD0 = 20, kNetD1 = 30 };

// The prepared orders of patch (i, j): 0 unprepared, else 1 + a + 4 b.
int& evnMark(EvNetworkSurface* o, int i, int j) { return o->patchMarks[i][j]; }
double* evnBlock(EvNetworkSurface* o, int i, int j) {
  return o->work40 + 40 * (static_cast<size_t>(i) * (o->m - 1) + j);
}
const double* evnNode(const EvNetworkSurface* o, int i, int j) { return o->records[i] + 7 * j; }
const double* evnCorner(const EvNetworkSurface* o, int i, int j) { return o->points[i] + 3 * j; }

// The reparametrisation cubic in du (highest power first) and its
// derivative polynomials up to the order, in a group of ten.
void evnCubic(double* g, double t0, double t1, double d0, double d1, double h, double e, int order) {
  const double c3 = 2.0 * (t0 - t1) + h * (d0 + d1);
  const double c2 = -3.0 * (t0 - t1) - 2.0 * h * d0 - h * d1;
  const double c1 = h * d0;
  g[0] = c3 * e * e * e, g[1] = c2 * e * e, g[2] = c1 * e, g[3] = t0;
  if (order >= 1) g[4] = 3.0 * g[0], g[5] = 2.0 * g[1], g[6] = g[2];
  if (order >= 2) g[7] = 2.0 * g[4], g[8] = g[5];
  if (order >= 3) g[9] = g[7];
}

// A boundary curve at its reparametrised offset: value and derivatives with
// respect to the surface parameter up to the order.
void evnCurve(EvCurveRecord* c, const double* g, double d, int order, double out[4][3]) {
  const double tau = ((g[0] * d + g[1]) * d + g[2]) * d + g[3];
  double t1 = 0.0, t2 = 0.0, t3 = 0.0;
  if (order >= 1) t1 = (g[4] * d + g[5]) * d + g[6];
  if (order >= 2) t2 = g[7] * d + g[8];
  if (order >= 3) t3 = g[9];
  EvCurveResult r{};
  evcrve(c, order, tau, &r);
  for (int k = 0; k < 3; ++k) {
    out[0][k] = r.v[0][k];
    out[1][k] = order >= 1 ? t1 * r.v[1][k] : 0.0;
    out[2][k] = order >= 2 ? t1 * t1 * r.v[2][k] + t2 * r.v[1][k] : 0.0;
    out[3][k] = order >= 3 ? t1 * t1 * t1 * r.v[3][k] + 3.0 * t1 * t2 * r.v[2][k] + t3 * r.v[1][k] : 0.0;
  }
}

// The values of the point last evaluated that the derivative routines
// read: its patch, the four boundary curves with their derivatives in the
// surface parameters and the blending functions.
struct EvnScratch {
  EvNetworkSurface* o = nullptr;
  int i = 0, j = 0;
  double C[2][4][3] = {}, D[2][4][3] = {};
  double F[4][4] = {}, G[4][4] = {};
};
EvnScratch gEvn;

// A member with p derivatives along u and q along v: the exact partial of
// the point formula, the corner sums A_ab = C_b + D_a - P_ab weighted by
// F_a G_b plus the corner twists (C_b depends on u alone, D_a on v alone).
void evnMember(int p, int q, double* out) {
  static constexpr double kBin[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  const EvnScratch& w = gEvn;
  for (int k = 0; k < 3; ++k) {
    double s = 0.0;
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 2; ++y) {
        // C_b(u) F_a(u) G_b(v): Leibniz along u, G_b differentiated q times.
        double cu = 0.0;
        for (int l = 0; l <= p; ++l) cu += kBin[p][l] * w.C[y][l][k] * w.F[x][p - l];
        s += cu * w.G[y][q];
        double dv = 0.0;
        for (int l = 0; l <= q; ++l) dv += kBin[q][l] * w.D[x][l][k] * w.G[y][q - l];
        s += dv * w.F[x][p];
        s -= evnCorner(w.o, w.i + x, w.j + y)[k] * w.F[x][p] * w.G[y][q];
        s += evnNode(w.o, w.i + x, w.j + y)[4 + k] * w.F[2 + x][p] * w.G[2 + y][q];
      }
    out[k] = s;
  }
}

}  // namespace

void EvSurfType24HermiteBasis(double s, double e, double h, int order, double H0[4], double H1[4], double H2[4],
                              double H3[4]) {
  H1[0] = 3.0 * s * s - 2.0 * s * s * s;
  H0[0] = 1.0 - H1[0];
  H2[0] = h * s * (s - 1.0) * (s - 1.0);
  H3[0] = h * s * s * (s - 1.0);
  if (order >= 1) {
    H0[1] = 6.0 * s * (s - 1.0) * e, H1[1] = -H0[1];
    H2[1] = 3.0 * s * s - 4.0 * s + 1.0, H3[1] = 3.0 * s * s - 2.0 * s;
  }
  if (order >= 2) {
    H0[2] = (12.0 * s - 6.0) * e * e, H1[2] = -H0[2];
    H2[2] = (6.0 * s - 4.0) * e, H3[2] = (6.0 * s - 2.0) * e;
  }
  if (order >= 3) {
    H0[3] = 12.0 * e * e * e, H1[3] = -12.0 * e * e * e;
    H2[3] = H3[3] = 6.0 * e * e;
  }
}

void EvSurfType24PatchSetup(EvNetworkSurface* o, int i, int j, int a, int b) {
  evnMark(o, i, j) = 1 + a + 4 * b;
  double* g = evnBlock(o, i, j);
  const double* U = o->realsN;
  const double* V = o->realsM;
  const double hu = U[i + 1] - U[i], eu = 1.0 / hu, hv = V[j + 1] - V[j], ev = 1.0 / hv;
  const double *n00 = evnNode(o, i, j), *n01 = evnNode(o, i, j + 1), *n10 = evnNode(o, i + 1, j),
               *n11 = evnNode(o, i + 1, j + 1);
  evnCubic(g + kNetC0, n00[0], n10[0], n00[2], n10[2], hu, eu, a);
  evnCubic(g + kNetC1, n01[0], n11[0], n01[2], n11[2], hu, eu, a);
  evnCubic(g + kNetD0, n00[1], n01[1], n00[3], n01[3], hv, ev, b);
  evnCubic(g + kNetD1, n10[1], n11[1], n10[3], n11[3], hv, ev, b);
}

void EvSurfType24FirstDerivs(EvSurfRequest R, EvSurfResult* r) {
  if (R & kEvSu) evnMember(1, 0, r->v[kEvU]);
  if (R & kEvSv) evnMember(0, 1, r->v[kEvV]);
}

void EvSurfType24SecondDerivs(EvSurfRequest R, EvSurfResult* r) {
  if (R & kEvSuu) evnMember(2, 0, r->v[kEvUU]);
  if (R & kEvSuv) evnMember(1, 1, r->v[kEvUV]);
  if (R & kEvSvv) evnMember(0, 2, r->v[kEvVV]);
}

void EvSurfType24ThirdDerivs(EvSurfRequest R, EvSurfResult* r) {
  if (R & kEvSuuu) evnMember(3, 0, r->v[kEvUUU]);
  if (R & kEvSuuv) evnMember(2, 1, r->v[kEvUUV]);
  if (R & kEvSuvv) evnMember(1, 2, r->v[kEvUVV]);
  if (R & kEvSvvv) evnMember(0, 3, r->v[kEvVVV]);
}

void EvSurfType24(EvNetworkSurface* o, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  const double u = uv[0], v = uv[1];
  const int nu = o->n, nv = o->m;
  const double* U = o->realsN;
  const double* V = o->realsM;
  int i = o->zero[0], j = o->zero[1];
  if (i < 0 || i > nu - 2) i = 0;
  if (j < 0 || j > nv - 2) j = 0;
  while (u < U[i] && i > 0) --i;
  while (i < nu - 2 && u >= U[i + 1]) ++i;
  while (v < V[j] && j > 0) --j;
  while (j < nv - 2 && v >= V[j + 1]) ++j;
  o->zero[0] = i, o->zero[1] = j;
  const int a = EvSurfOrderU(R), b = EvSurfOrderV(R);
  const int mark = evnMark(o, i, j);
  if (mark == 0 || (mark - 1) % 4 < a || (mark - 1) / 4 < b) EvSurfType24PatchSetup(o, i, j, a, b);
  const double* g = evnBlock(o, i, j);
  const double du = u - U[i], dv = v - V[j];
  const double eu = 1.0 / (U[i + 1] - U[i]), ev = 1.0 / (V[j + 1] - V[j]);
  // Boundary curves: C_b along u at v_(j+b), D_a along v at u_(i+a).
  EvnScratch& w = gEvn;
  w.o = o, w.i = i, w.j = j;
  evnCurve(o->curvesM[j], g + kNetC0, du, a, w.C[0]);
  evnCurve(o->curvesM[j + 1], g + kNetC1, du, a, w.C[1]);
  evnCurve(o->curvesN[i], g + kNetD0, dv, b, w.D[0]);
  evnCurve(o->curvesN[i + 1], g + kNetD1, dv, b, w.D[1]);
  for (auto& f : w.F)
    for (double& x : f) x = 0.0;
  for (auto& g2 : w.G)
    for (double& x : g2) x = 0.0;
  EvSurfType24HermiteBasis(eu * du, eu, 1.0 / eu, a, w.F[0], w.F[1], w.F[2], w.F[3]);
  EvSurfType24HermiteBasis(ev * dv, ev, 1.0 / ev, b, w.G[0], w.G[1], w.G[2], w.G[3]);
  evnMember(0, 0, r->v[kEvP]);
  if (R == 0) return;
  EvSurfType24FirstDerivs(R, r);
  EvSurfType24SecondDerivs(R, r);
  EvSurfType24ThirdDerivs(R, r);
  if (!(R & (kEvUnitNormal | kEvNormal))) return;
  const double* Su = r->v[kEvU];
  const double* Sv = r->v[kEvV];
  const double N[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2], Su[0] * Sv[1] - Su[1] * Sv[0]};
  if (R & kEvNormal)
    for (int k = 0; k < 3; ++k) r->v[kEvN][k] = N[k];
  if (!(R & kEvUnitNormal)) return;
  double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  if (len >= 1e-10) {
    for (int k = 0; k < 3; ++k) r->v[kEvN1][k] = N[k] / len;
    return;
  }
  const double midU = (U[i] + U[i + 1]) / 2.0, midV = (V[j] + V[j + 1]) / 2.0;
  double at[2] = {u, v};
  for (int step = 0; step < 50; ++step) {
    at[0] = 0.99999999 * at[0] + 1e-8 * midU;
    at[1] = 0.99999999 * at[1] + 1e-8 * midV;
    EvSurfResult in{};
    EvSurfType24(o, kEvSu | kEvSv, at, &in);
    const double* a1 = in.v[kEvU];
    const double* b1 = in.v[kEvV];
    const double M[3] = {a1[1] * b1[2] - a1[2] * b1[1], a1[2] * b1[0] - a1[0] * b1[2], a1[0] * b1[1] - a1[1] * b1[0]};
    len = std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2]);
    if (len >= 1e-10) {
      for (int k = 0; k < 3; ++k) r->v[kEvN1][k] = M[k] / len;
      return;
    }
  }
  for (int k = 0; k < 3; ++k) r->v[kEvN1][k] = 0.0;
}
