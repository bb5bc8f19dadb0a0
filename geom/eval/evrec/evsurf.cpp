// Surface evaluator records by type: the dispatcher, the ruled, extruded
// and plane surfaces, the surfaces of revolution and the rational B-spline
// surface with its four-entry span cache.
#include "geom/eval/evrec/evsurf.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/evrec/evbezier.h"

namespace {

using Vec = double[3];

inline void evsSet(double* d, const double* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }
inline void evsZero(double* d) { d[0] = d[1] = d[2] = 0.0; }
inline void evsCross(const double* a, const double* b, double* c) {
  // The components pass through x, y and z first, so c may be the same array as a or b.
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}
inline double evsDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double evsNorm(const double* a) { return std::sqrt(evsDot(a, a)); }
// d = a A + b B
inline void evsLin(double* d, double a, const double* A, double b, const double* B) {
  for (int i = 0; i < 3; ++i) d[i] = a * A[i] + b * B[i];
}
inline void evsScaled(double* d, double s, const double* a) {
  for (int i = 0; i < 3; ++i) d[i] = s * a[i];
}

// Unit normal of N when |N| >= 1e-10; false otherwise.
bool evsUnit(const double* N, double* out, double floor = 1e-10) {
  const double n = evsNorm(N);
  // Testing with a negated >= makes a NaN length fail as well. On failure out keeps its old
  // contents, so a caller that needs a defined normal has to write one itself.
  if (!(n >= floor)) return false;
  evsScaled(out, 1.0 / n, N);
  return true;
}

// The normals of Su and Sv that the request asks for; the unit normal only
// when |N| reaches the threshold. Returns |N| >= 1e-10, or true when no
// unit normal was asked for.
bool evsNormals(EvSurfRequest R, EvSurfResult* r, const double* Su, const double* Sv) {
  if (!(R & (kEvUnitNormal | kEvNormal))) return true;
  Vec N;
  evsCross(Su, Sv, N);
  // The raw normal is stored whatever its length. A false return makes the callers replace the
  // unit normal alone, so a degenerate point keeps its near-zero raw normal beside a substituted
  // unit normal.
  if (R & kEvNormal) evsSet(r->v[kEvN], N);
  if (!(R & kEvUnitNormal)) return true;
  return evsUnit(N, r->v[kEvN1]);
}

// ---- Ruled surface (types 16 and 21) ----

void evsRuled(EvCurveRecord* const* pair, EvSurfRequest R, const double uv[2], EvSurfResult* r, bool mapped) {
  EvCurveRecord *c1 = pair[0], *c2 = pair[1];
  const double u = uv[0], v = uv[1];
  // k1 and k2 are the chain-rule factors from u to each curve's own parameter, one power per u
  // derivative. With start 2, scale 3 and u = 0.5 the mapped curve is taken at 3.5, its first
  // derivative is multiplied by 3 and its second by 9.
  const double k1 = mapped ? c1->scale : 1.0, k2 = mapped ? c2->scale : 1.0;
  const double t1 = mapped ? c1->start + u * c1->scale : u, t2 = mapped ? c2->start + u * c2->scale : u;
  const int order = EvSurfOrderU(R);
  // Both blocks start at zero because Su below reads the first derivatives even when the order for
  // u is 0.
  EvCurveResult a{}, b{};
  evcrve(c1, order, t1, &a);
  evcrve(c2, order, t2, &b);
  const double w = 1.0 - v;
  for (int i = 0; i < 3; ++i) r->v[kEvP][i] = a.v[0][i] + v * (b.v[0][i] - a.v[0][i]);
  if (R == 0) return;
  Vec Su, Sv;
  evsLin(Su, w * k1, a.v[1], v * k2, b.v[1]);
  evsLin(Sv, -1.0, a.v[0], 1.0, b.v[0]);
  if (R & 0x511) evsSet(r->v[kEvU], Su);
  if (R & kEvSv) evsSet(r->v[kEvV], Sv);
  if (R & kEvSuu) evsLin(r->v[kEvUU], w * k1 * k1, a.v[2], v * k2 * k2, b.v[2]);
  // The v derivative of Su: the weights 1 - v and v become -1 and 1. The surface is linear in v,
  // so members with two or more v derivatives are zero.
  if (R & kEvSuv) evsLin(r->v[kEvUV], -k1, a.v[1], k2, b.v[1]);
  if (R & kEvSvv) evsZero(r->v[kEvVV]);
  if (R & kEvSuuu) evsLin(r->v[kEvUUU], w * k1 * k1 * k1, a.v[3], v * k2 * k2 * k2, b.v[3]);
  if (R & kEvSuuv) evsLin(r->v[kEvUUV], -k1 * k1, a.v[2], k2 * k2, b.v[2]);
  if (R & kEvSuvv) evsZero(r->v[kEvUVV]);
  if (R & kEvSvvv) evsZero(r->v[kEvVVV]);
  if (evsNormals(R, r, Su, Sv)) return;
  // Degenerate normal: a cone apex, curves that meet, or a nearby point.
  Vec Np;
  // Su at v = 0 takes nothing from the second curve, so a vanishing first-curve derivative leaves
  // no normal there. The second curve's derivative stands in for Su. It is taken in that curve's
  // own parameter, so in the mapped form a negative scale means u runs against it and the sign is
  // turned.
  if (c1->type == 2) {
    evsCross(b.v[1], Sv, Np);
    if (c2->scale < 0.0) evsScaled(Np, -1.0, Np);
  } else if (evsNorm(Sv) < 1e-10) {
    // Where the curves meet, Sv is zero but its direction nearby follows from the tangents. With
    // positive scales, just after a meeting at the start Sv points along b' - a', which gives a' x
    // b'; just before a meeting at the end it points the other way, which gives b' x a'. Hence the
    // flip below the middle: u = 0.25 turns the sign, u = 0.75 keeps it.
    evsCross(b.v[1], a.v[1], Np);
    const double m = mapped ? 0.5 : c1->start + c1->scale / 2.0;
    if ((u - m) * c1->scale * c2->scale < 0.0) evsScaled(Np, -1.0, Np);
  } else {
    const double g = 1e-8;
    // Both parameters move 1e-8 of the way to 0.5, so u = 0 becomes 5e-9 and u = 1 becomes 1 -
    // 5e-9. The curves are evaluated again there, and the point and derivatives already stored
    // stay those of the requested position.
    const double up = 0.5 * g + (1.0 - g) * u, vp = 0.5 * g + (1.0 - g) * v;
    EvCurveResult a2{}, b2{};
    evcrve(c1, 1, mapped ? c1->start + up * c1->scale : up, &a2);
    evcrve(c2, 1, mapped ? c2->start + up * c2->scale : up, &b2);
    Vec D, Sup;
    evsLin(D, -1.0, a2.v[0], 1.0, b2.v[0]);
    evsLin(Sup, (1.0 - vp) * k1, a2.v[1], vp * k2, b2.v[1]);
    evsCross(Sup, D, Np);
  }
  const double n = evsNorm(Np);
  // A zero vector as unit normal tells the caller that no direction was found, so it must not be
  // assumed to have length 1.
  if (n > 1e-10)
    evsScaled(r->v[kEvN1], 1.0 / n, Np);
  else
    evsZero(r->v[kEvN1]);
}

// ---- Extruded surface (type 20) ----

void evsExtruded(const EvExtrudedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r, bool mapped) {
  EvCurveRecord* c = d->curve;
  const double k = mapped ? c->scale : 1.0;
  const double t = mapped ? c->start + uv[0] * c->scale : uv[0];
  EvCurveResult a{};
  evcrve(c, EvSurfOrderU(R), t, &a);
  for (int i = 0; i < 3; ++i) r->v[kEvP][i] = a.v[0][i] + uv[1] * d->vector[i];
  Vec Su;
  // The chain factor k enters once per u derivative. The v direction is the constant vector, which
  // is why the mixed members and the higher v members below are plain zeros.
  evsScaled(Su, k, a.v[1]);
  if (R & (kEvSu | kEvNormal)) evsSet(r->v[kEvU], Su);
  if (R & (kEvSv | kEvNormal)) evsSet(r->v[kEvV], d->vector);
  if (R & kEvSuu) evsScaled(r->v[kEvUU], k * k, a.v[2]);
  if (R & kEvSuuu) evsScaled(r->v[kEvUUU], k * k * k, a.v[3]);
  if (R & kEvSuv) evsZero(r->v[kEvUV]);
  if (R & kEvSvv) evsZero(r->v[kEvVV]);
  if (R & kEvSuuv) evsZero(r->v[kEvUUV]);
  if (R & kEvSuvv) evsZero(r->v[kEvUVV]);
  if (R & kEvSvvv) evsZero(r->v[kEvVVV]);
  // Here a degenerate normal means the curve's tangent vanishes or runs parallel to the vector, or
  // the vector itself is near zero. No neighbouring point is tried and the unit normal becomes
  // zero.
  if (!evsNormals(R, r, Su, d->vector)) evsZero(r->v[kEvN1]);
}

// ---- Surfaces of revolution (types 17, 18, 19) ----

// Rotation of x about the unit axis a by theta and its derivatives in theta.
struct EvsRotation {
  const double* a;
  double s, c;
  // Splits x into the part along the axis, which rotation leaves alone, and the part across it,
  // which turns. The axial part drops out of the derivatives. With axis z, x = (1, 0, 5) and a
  // quarter turn (s = 1, c = 0), j = 0 gives (0, 1, 5) and j = 1 gives (-1, 0, 0). The axis must
  // have unit length, or the projection par comes out wrong.
  void apply(int j, const double* x, double* out) const {
    const double d = evsDot(x, a);
    Vec par, perp, ax;
    evsScaled(par, d, a);
    for (int i = 0; i < 3; ++i) perp[i] = x[i] - par[i];
    evsCross(a, x, ax);
    switch (j) {
      case 0:
        for (int i = 0; i < 3; ++i) out[i] = par[i] + c * perp[i] + s * ax[i];
        break;
      case 1:
        for (int i = 0; i < 3; ++i) out[i] = -s * perp[i] + c * ax[i];
        break;
      case 2:
        for (int i = 0; i < 3; ++i) out[i] = -c * perp[i] - s * ax[i];
        break;
      default:
        for (int i = 0; i < 3; ++i) out[i] = s * perp[i] - c * ax[i];
        break;
    }
  }
};

// kind 17 (line), 18 (circle) or 19 (curve); P the profile and its
// derivatives in p; mid the middle of the profile range and at the profile
// position compared with it.
void evsRevolved(int kind, const double* A0, const double* axis, const EvCurveResult& P, bool pIsU, double theta,
                 EvSurfRequest R, EvSurfResult* r, double at, double mid) {
  EvsRotation rot{axis, 0.0, 0.0};
  SinCosPair(theta, &rot.s, &rot.c);
  Vec rel;
  // The rotation is about a line through A0, so positions are taken relative to A0 and shifted
  // back afterwards. Profile derivatives are free vectors and are rotated without that shift.
  for (int i = 0; i < 3; ++i) rel[i] = P.v[0][i] - A0[i];
  Vec pt;
  rot.apply(0, rel, pt);
  for (int i = 0; i < 3; ++i) r->v[kEvP][i] = A0[i] + pt[i];
  if (R == 0) return;
  const int op = pIsU ? EvSurfOrderU(R) : EvSurfOrderV(R);
  Vec Sp = {}, St;
  // Sp stays zero when the request needs no profile derivative. St is formed regardless, because
  // the third angle derivative and the normals are built from it.
  if (op >= 1) rot.apply(0, P.v[1], Sp);
  rot.apply(1, rel, St);
  const int su = pIsU ? kEvU : kEvV, sv = pIsU ? kEvV : kEvU;
  // The bits of the profile-direction and angle-direction members.
  const EvSurfRequest pBits = kind == 17 ? (pIsU ? 0x001u : 0x002u) : (pIsU ? 0x101u : 0x082u);
  const EvSurfRequest tBits = pIsU ? 0x202u : 0x041u;
  if (R & pBits) evsSet(r->v[su], Sp);
  if (R & tBits) evsSet(r->v[sv], St);
  // Second and third members by the roles of p and theta.
  const EvSurfRequest bPP = pIsU ? kEvSuu : kEvSvv, bTT = pIsU ? kEvSvv : kEvSuu;
  const EvSurfRequest bPPP = pIsU ? kEvSuuu : kEvSvvv, bTTT = pIsU ? kEvSvvv : kEvSuuu;
  const EvSurfRequest bPPT = pIsU ? kEvSuuv : kEvSuvv, bPTT = pIsU ? kEvSuvv : kEvSuuv;
  const int mPP = pIsU ? kEvUU : kEvVV, mTT = pIsU ? kEvVV : kEvUU;
  const int mPPP = pIsU ? kEvUUU : kEvVVV, mTTT = pIsU ? kEvVVV : kEvUUU;
  const int mPPT = pIsU ? kEvUUV : kEvUVV, mPTT = pIsU ? kEvUVV : kEvUUV;
  // A straight profile has no second or third derivative, so those members are set to zero without
  // reading P.v[2] or P.v[3].
  const bool line = kind == 17;
  if (R & bPP) {
    if (line)
      evsZero(r->v[mPP]);
    else
      rot.apply(0, P.v[2], r->v[mPP]);
  }
  // This holds for both role assignments, since the mixed derivative is the same whichever of p
  // and theta is u.
  if (R & kEvSuv) rot.apply(1, P.v[1], r->v[kEvUV]);
  if (R & bTT) rot.apply(2, rel, r->v[mTT]);
  if (R & bPPP) {
    if (line)
      evsZero(r->v[mPPP]);
    else
      rot.apply(0, P.v[3], r->v[mPPP]);
  }
  if (R & bPPT) {
    if (line)
      evsZero(r->v[mPPT]);
    else
      rot.apply(1, P.v[2], r->v[mPPT]);
  }
  if (R & bPTT) rot.apply(2, P.v[1], r->v[mPTT]);
  // Differentiating a rotation three times in theta gives minus its first derivative, so St is
  // reused.
  if (R & bTTT) evsScaled(r->v[mTTT], -1.0, St);
  // Putting the pair back in u, v order keeps the normal equal to Su x Sv when the profile runs
  // along v; crossing Sp with St directly would reverse it.
  const double* Su = pIsU ? Sp : St;
  const double* Sv = pIsU ? St : Sp;
  if (evsNormals(R, r, Su, Sv)) return;
  // On the axis: a normal from the profile direction.
  Vec W, Np;
  // On the axis rel has no part across it and St is zero, but axis x Sp gives the line St follows
  // nearby. A profile leaving the axis at its start has St along W. One arriving at its end has St
  // against W, so the position relative to mid picks the sign.
  evsCross(axis, Sp, W);
  if (at > mid) evsScaled(W, -1.0, W);
  if (pIsU)
    evsCross(Sp, W, Np);
  else
    evsCross(W, Sp, Np);
  // If the profile runs along the axis, or its derivative vanishes, W is zero as well and the axis
  // direction itself serves as the normal.
  if (!evsUnit(Np, r->v[kEvN1])) evsSet(r->v[kEvN1], axis);
}

void evsType17(const EvRevolvedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r, bool pIsU) {
  const double p = pIsU ? uv[0] : uv[1];
  EvCurveResult P{};
  EvCurveType3(d->profile, pIsU ? EvSurfOrderU(R) : EvSurfOrderV(R), p, &P);
  // The profile position is compared with 0.5, so the choice of sign on the axis takes the line's
  // parameter to run from 0 to 1.
  evsRevolved(17, d->axisPoint, d->axisDirection, P, pIsU, pIsU ? uv[1] : uv[0], R, r, p, 0.5);
}

void evsType18(const EvRevolvedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r, bool pIsU) {
  const double p = pIsU ? uv[0] : uv[1];
  EvCurveResult P{};
  EvCurveType5(d->profile, pIsU ? EvSurfOrderU(R) : EvSurfOrderV(R), p, &P);
  // The first two profile reals are taken as the ends of the parameter range, and their mean
  // decides which end an on-axis point belongs to.
  const double mid = (d->profile[0] + d->profile[1]) / 2.0;
  evsRevolved(18, d->axisPoint, d->axisDirection, P, pIsU, pIsU ? uv[1] : uv[0], R, r, p, mid);
}

void evsType19(const EvRevolvedCurveBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r, bool mapped) {
  // The block's option, not the A or B variant, decides which surface parameter follows the
  // profile; mapped decides just whether that parameter is rescaled to the curve's range.
  const bool pIsU = d->option == 1;
  const double p = pIsU ? uv[0] : uv[1];
  EvCurveRecord* c = d->curve;
  const double t = mapped ? c->start + p * c->scale : p;
  const int order = pIsU ? EvSurfOrderU(R) : EvSurfOrderV(R);
  EvCurveResult P{};
  evcrve(c, order, t, &P);
  if (mapped) {
    double f = 1.0;
    // Converts the curve derivatives to derivatives in p before the rotation uses them. With scale
    // 2 the first, second and third are multiplied by 2, 4 and 8.
    for (int L = 1; L <= order && L <= 3; ++L) {
      f *= c->scale;
      evsScaled(P.v[L], f, P.v[L]);
    }
  }
  // Both t and the middle are in the curve's own parameter, mapped or not, so they can be compared
  // directly.
  evsRevolved(19, d->axisPoint, d->axisDirection, P, pIsU, pIsU ? uv[1] : uv[0], R, r, t, c->start + c->scale / 2.0);
}

// ---- Rational B-spline surface (type 43) ----

// Sum of a net of degrees m x n (rows along v) at (s, t): four components.
void evsNetSum(double* const* rows, int m, int n, double s, double t, double out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0.0;
  // A negative degree means the derivative order exceeds the degree of the spline, and the zero
  // sum is then the exact answer.
  if (m < 0 || n < 0) return;
  // The sum starts from the end nearer the parameter, so the ratio between successive weights
  // stays at most 1 and its divisor is at least 0.5 for parameters in [0, 1]. For m = 2 and s =
  // 0.25 the lead is 0.5625 and the ratio 1/3, giving 0.5625, 0.1875 and 0.0625. Binomial factors
  // are missing here because the span setup has already multiplied them into the net.
  const bool uLow = s < 0.5, vLow = t < 0.5;
  const double leadU = uLow ? std::pow(1.0 - s, m) : std::pow(s, m);
  const double rhoU = uLow ? s / (1.0 - s) : (1.0 - s) / s;
  const double leadV = vLow ? std::pow(1.0 - t, n) : std::pow(t, n);
  const double rhoV = vLow ? t / (1.0 - t) : (1.0 - t) / t;
  double cf = leadU;
  for (int kk = 0; kk <= m; ++kk) {
    const int k = uLow ? kk : m - kk;
    double w = cf * leadV;
    for (int ll = 0; ll <= n; ++ll) {
      const int l = vLow ? ll : n - ll;
      const double* q = rows[l] + 4 * k;
      out[0] += w * q[0], out[1] += w * q[1], out[2] += w * q[2], out[3] += w * q[3];
      w *= rhoV;
    }
    cf *= rhoU;
  }
}

// These values index the blocks of kv row pointers in a cache slot, both when the setup fills them
// and when the evaluator sums them, so the two must keep the same numbering.
enum { kNetB, kNetU, kNetV, kNetUU, kNetUV, kNetVV, kNetUUU, kNetUUV, kNetUVV, kNetVVV };

void evsPeriodic(double& x) {
  // Reduces to [0, 1) with period 1: -0.25 becomes 0.75. Values within 1e-10 of a whole number
  // snap to 0, so both sides of the seam use the first span.
  double d = x - std::trunc(x);
  if (d < 0.0) d += 1.0;
  if (d < 1e-10 || 1.0 - d < 1e-10) d = 0.0;
  x = d;
}

// Moves i from its incoming value to the span with U[i] < x <= U[i + 1], held within deg and n -
// 1. A value on an interior knot therefore belongs to the span on its left. With knots 0, 0, 1, 2,
// 2, deg 1 and n 3, x = 1 ends at i = 1 from either start. Parameters outside the knots use the
// first or last span.
void evsSpanSearch(const double* U, int deg, int n, double x, int& i) {
  while (x <= U[i] && i > deg) --i;
  while (U[i + 1] < x && i < n - 1) ++i;
}

}  // namespace

// ---- Ruled, extruded, plane ----

void EvSurfType16A(EvCurveRecord* const* pair, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsRuled(pair, R, uv, r, true);
}
void EvSurfType16B(EvCurveRecord* const* pair, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsRuled(pair, R, uv, r, false);
}
void EvSurfType20A(const EvExtrudedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsExtruded(d, R, uv, r, true);
}
void EvSurfType20B(const EvExtrudedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsExtruded(d, R, uv, r, false);
}

void EvSurfType22(const EvPlaneBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  // The reals are the normal's length, then origin, u vector, v vector and unit normal, three
  // each. The raw normal is the length times the unit normal, so neither normal is computed from
  // the vectors and no degenerate case arises here.
  const double s = d->reals[0];
  const double *O = d->reals + 1, *A = d->reals + 4, *B = d->reals + 7, *n = d->reals + 10;
  for (int i = 0; i < 3; ++i) r->v[kEvP][i] = O[i] + uv[0] * A[i] + uv[1] * B[i];
  if (R & kEvSu) evsSet(r->v[kEvU], A);
  if (R & kEvSv) evsSet(r->v[kEvV], B);
  if (R & kEvUnitNormal) evsSet(r->v[kEvN1], n);
  if (R & kEvNormal) evsScaled(r->v[kEvN], s, n);
  // The two tables are read in parallel by index, so an entry added to one needs its partner at
  // the same place in the other.
  static constexpr EvSurfRequest kZeroBits[] = {kEvSuu, kEvSuv, kEvSvv, kEvSuuu, kEvSuuv, kEvSuvv, kEvSvvv};
  static constexpr int kZeroMembers[] = {kEvUU, kEvUV, kEvVV, kEvUUU, kEvUUV, kEvUVV, kEvVVV};
  for (int k = 0; k < 7; ++k)
    if (R & kZeroBits[k]) evsZero(r->v[kZeroMembers[k]]);
}

// ---- Revolved ----

void EvSurfType17A(const EvRevolvedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsType17(d, R, uv, r, true);
}
void EvSurfType17B(const EvRevolvedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsType17(d, R, uv, r, false);
}
void EvSurfType18A(const EvRevolvedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsType18(d, R, uv, r, true);
}
void EvSurfType18B(const EvRevolvedBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsType18(d, R, uv, r, false);
}
void EvSurfType19A(const EvRevolvedCurveBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsType19(d, R, uv, r, true);
}
void EvSurfType19B(const EvRevolvedCurveBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  evsType19(d, R, uv, r, false);
}

// ---- Rational B-spline ----

void EvSurfType43SpanSetup(EvSplineSurface* o, EvSplineCacheSlot* e, int j, int i, int a, int b) {
  const int p = o->ku - 1, q = o->kv - 1, ku = o->ku, kv = o->kv;
  // The binomial rows must be filled before the weighting loop at the end reads them.
  EvBinomialRowsFill();
  e->span[0] = i, e->span[1] = j;
  double** net[10];
  for (int k = 0; k < 10; ++k) net[k] = e->rows + static_cast<size_t>(k) * kv;
  // The control points i - p to i of each row are converted along u first; the second loop then
  // converts the columns along v in place, reading what the first one wrote. It steps ku points
  // between rows, so the rows of this net must lie contiguously, ku points of four reals apart.
  for (int l = 0; l <= q; ++l)
    BsplineSpanToBezier(p, o->uKnots + (i - p), o->rows[j - q + l] + 4 * (i - p), 1, net[kNetB][l]);
  for (int m = 0; m <= p; ++m)
    BsplineSpanToBezier(q, o->vKnots + (j - q), net[kNetB][0] + 4 * m, ku, net[kNetB][0] + 4 * m);
  // The inverse span widths turn a parameter into a local one and scale the derivatives later.
  // They need a span whose end knots differ.
  e->h[0] = 1.0 / (o->uKnots[i + 1] - o->uKnots[i]);
  e->h[1] = 1.0 / (o->vKnots[j + 1] - o->vKnots[j]);
  // Degrees of each net, -1 when not formed.
  int degU[10], degV[10];
  for (int k = 0; k < 10; ++k) degU[k] = degV[k] = -1;
  degU[kNetB] = p, degV[kNetB] = q;
  // A difference net: along u (dir 0) or v (dir 1) from a source net.
  auto diff = [&](int dst, int src, int dir) {
    // Differencing lowers the degree by one in one direction and multiplies by the old degree.
    // Cubic coefficients 0, 1, 4, 9 give 3, 9, 15 of degree 2. When the source was not formed or
    // its degree is exhausted, the target keeps -1 and is left out. The span width is not included
    // here; the evaluator applies it.
    const int mu = degU[src] - (dir == 0 ? 1 : 0), mv = degV[src] - (dir == 1 ? 1 : 0);
    if (degU[src] < 0 || degV[src] < 0 || mu < 0 || mv < 0) return;
    const double f = dir == 0 ? degU[src] : degV[src];
    for (int l = 0; l <= mv; ++l)
      for (int k = 0; k <= mu; ++k) {
        const double* x0 = net[src][l] + 4 * k;
        const double* x1 = dir == 0 ? net[src][l] + 4 * (k + 1) : net[src][l + 1] + 4 * k;
        double* y = net[dst][l] + 4 * k;
        for (int c = 0; c < 4; ++c) y[c] = f * (x1[c] - x0[c]);
      }
    degU[dst] = mu, degV[dst] = mv;
  };
  // Sources come before the nets built from them: the second differences need the first ones, and
  // the third need the second.
  if (a >= 1) diff(kNetU, kNetB, 0);
  if (b >= 1) diff(kNetV, kNetB, 1);
  if (a >= 2) diff(kNetUU, kNetU, 0);
  if (a >= 1 && b >= 1) diff(kNetUV, kNetU, 1);
  if (b >= 2) diff(kNetVV, kNetV, 1);
  if (a >= 3) diff(kNetUUU, kNetUU, 0);
  if (a >= 2 && b >= 1) diff(kNetUUV, kNetUU, 1);
  if (a >= 1 && b >= 2) diff(kNetUVV, kNetVV, 0);
  if (b >= 3) diff(kNetVVV, kNetVV, 1);
  // The binomial factors go in after the differences are complete, because differencing needs the
  // plain coefficients. A cubic direction is multiplied by 1, 3, 3, 1, which lets the summation
  // work with bare powers.
  for (int k = 0; k < 10; ++k) {
    if (degU[k] < 0 || degV[k] < 0) continue;
    for (int l = 0; l <= degV[k]; ++l)
      for (int c = 0; c <= degU[k]; ++c) {
        const double w = static_cast<double>(EvBinomialRows[degU[k]][c]) * EvBinomialRows[degV[k]][l];
        double* y = net[k][l] + 4 * c;
        for (int z = 0; z < 4; ++z) y[z] *= w;
      }
  }
  // Records the derivative orders this slot can serve; the evaluator compares them with a request
  // before it uses the nets.
  e->zero[0] = a, e->zero[1] = b;
}

void EvSurfType43(EvSplineSurface* o, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  const int p = o->ku - 1, q = o->kv - 1, kv = o->kv;
  double u = uv[0], v = uv[1];
  if (o->i5 != 0) evsPeriodic(u);
  if (o->i6 != 0) evsPeriodic(v);
  const int a = EvSurfOrderU(R), b = EvSurfOrderV(R);
  EvSplineCacheSlot* slots = o->slots;
  int i = p, j = q;
  // The slot used last has a count of 0, and its span is where the knot search starts, so nearby
  // evaluations take few steps. The clamp to p and q keeps the start within the valid spans when a
  // slot holds a smaller index.
  for (int s = 0; s < o->slotCount; ++s)
    if (slots[s].used <= 0) {
      i = std::max(slots[s].span[0], p), j = std::max(slots[s].span[1], q);
      break;
    }
  evsSpanSearch(o->uKnots, p, o->nu, u, i);
  evsSpanSearch(o->vKnots, q, o->nv, v, j);
  EvSplineCacheSlot* e = nullptr;
  for (int s = 0; s < o->slotCount && e == nullptr; ++s)
    if (slots[s].span[0] == i && slots[s].span[1] == j) e = slots + s;
  if (e == nullptr) {
    // No slot holds the span, so the one with the highest count, unused for longest, is
    // overwritten.
    e = slots;
    for (int s = 1; s < o->slotCount; ++s)
      if (slots[s].used > e->used) e = slots + s;
    EvSurfType43SpanSetup(o, e, j, i, a, b);
  }
  // The counts age by one per evaluation, then the slot in use returns to 0; both the search start
  // and the choice of slot to overwrite rely on this.
  for (int s = 0; s < o->slotCount; ++s) ++slots[s].used;
  e->used = 0;
  // A slot can match the span but have been built for lower orders. It is then rebuilt with this
  // request's orders, since its higher nets would be missing or stale.
  if (e->zero[0] < a || e->zero[1] < b) EvSurfType43SpanSetup(o, e, j, i, a, b);
  const double s = (u - o->uKnots[i]) * e->h[0], t = (v - o->vKnots[j]) * e->h[1];
  auto sum = [&](int k, int du, int dv, double out[4]) {
    evsNetSum(e->rows + static_cast<size_t>(k) * kv, p - du, q - dv, s, t, out);
    // The nets hold derivatives in the local parameter of the span, so each order brings one
    // factor of the inverse width. For a span 0.5 wide, h is 2 and a second derivative is
    // multiplied by 4.
    const double f = std::pow(e->h[0], du) * std::pow(e->h[1], dv);
    for (int c = 0; c < 4; ++c) out[c] *= f;
  };
  double B[4];
  sum(kNetB, 0, 0, B);
  const double w = B[3];
  // The net carries coordinates already multiplied by their weight, so dividing by the summed
  // weight gives the point. The weight must not be zero.
  Vec S = {B[0] / w, B[1] / w, B[2] / w};
  evsSet(r->v[kEvP], S);
  Vec Su = {}, Sv = {}, Suu = {}, Suv = {}, Svv = {};
  double Du[4] = {}, Dv[4] = {}, Duu[4] = {}, Duv[4] = {}, Dvv[4] = {};
  if (R & 0x5DD) {
    sum(kNetU, 1, 0, Du);
    // From B = w S follows Du = w Su + wu S, solved here for Su. With B = 4, w = 2, Du = 6 and wu
    // = 1, S is 2 and Su is (6 - 2) / 2 = 2. The higher members solve the same product rule,
    // reading the lower ones, so the blocks must run in rising order.
    for (int c = 0; c < 3; ++c) Su[c] = (Du[c] - Du[3] * S[c]) / w;
    evsSet(r->v[kEvU], Su);
  }
  if (R & 0x7B6) {
    sum(kNetV, 0, 1, Dv);
    for (int c = 0; c < 3; ++c) Sv[c] = (Dv[c] - Dv[3] * S[c]) / w;
    evsSet(r->v[kEvV], Sv);
  }
  if (R & 0x0C8) {
    sum(kNetUU, 2, 0, Duu);
    for (int c = 0; c < 3; ++c) Suu[c] = (Duu[c] - Duu[3] * S[c] - 2.0 * Du[3] * Su[c]) / w;
    evsSet(r->v[kEvUU], Suu);
  }
  if (R & 0x190) {
    sum(kNetUV, 1, 1, Duv);
    for (int c = 0; c < 3; ++c) Suv[c] = (Duv[c] - Duv[3] * S[c] - Dv[3] * Su[c] - Du[3] * Sv[c]) / w;
    evsSet(r->v[kEvUV], Suv);
  }
  if (R & 0x320) {
    sum(kNetVV, 0, 2, Dvv);
    for (int c = 0; c < 3; ++c) Svv[c] = (Dvv[c] - Dvv[3] * S[c] - 2.0 * Dv[3] * Sv[c]) / w;
    evsSet(r->v[kEvVV], Svv);
  }
  if (R & kEvSuuu) {
    double D[4];
    sum(kNetUUU, 3, 0, D);
    for (int c = 0; c < 3; ++c)
      r->v[kEvUUU][c] = (D[c] - D[3] * S[c] - 3.0 * Duu[3] * Su[c] - 3.0 * Du[3] * Suu[c]) / w;
  }
  if (R & kEvSuuv) {
    double D[4];
    sum(kNetUUV, 2, 1, D);
    for (int c = 0; c < 3; ++c)
      r->v[kEvUUV][c] =
          (D[c] - D[3] * S[c] - 2.0 * Duv[3] * Su[c] - Duu[3] * Sv[c] - 2.0 * Du[3] * Suv[c] - Dv[3] * Suu[c]) / w;
  }
  if (R & kEvSuvv) {
    double D[4];
    sum(kNetUVV, 1, 2, D);
    for (int c = 0; c < 3; ++c)
      r->v[kEvUVV][c] =
          (D[c] - D[3] * S[c] - 2.0 * Duv[3] * Sv[c] - Dvv[3] * Su[c] - 2.0 * Dv[3] * Suv[c] - Du[3] * Svv[c]) / w;
  }
  if (R & kEvSvvv) {
    double D[4];
    sum(kNetVVV, 0, 3, D);
    for (int c = 0; c < 3; ++c)
      r->v[kEvVVV][c] = (D[c] - D[3] * S[c] - 3.0 * Dvv[3] * Sv[c] - 3.0 * Dv[3] * Svv[c]) / w;
  }
  if (!(R & (kEvUnitNormal | kEvNormal))) return;
  Vec N;
  evsCross(Su, Sv, N);
  if (R & kEvNormal) evsSet(r->v[kEvN], N);
  if (!(R & kEvUnitNormal)) return;
  const double n = evsNorm(N);
  auto tiny = [](const double* x) {
    return std::fabs(x[0]) <= 1e-8 && std::fabs(x[1]) <= 1e-8 && std::fabs(x[2]) <= 1e-8;
  };
  // A normal of at least 1e-6 is accepted outright. A shorter one counts only if neither
  // derivative has collapsed: two perpendicular derivatives of length 1e-4 give 1e-8 and pass,
  // while lengths 1e-9 and 10 give the same 1e-8 and go on to the walk.
  if (n >= 1e-6 || (n >= 1e-10 && !tiny(Su) && !tiny(Sv))) {
    evsScaled(r->v[kEvN1], 1.0 / n, N);
    return;
  }
  // Walk toward the middle of the span until the normal is defined.
  const double midU = (o->uKnots[i] + o->uKnots[i + 1]) / 2.0, midV = (o->vKnots[j] + o->vKnots[j + 1]) / 2.0;
  double at[2] = {uv[0], uv[1]};
  for (int step = 0; step < 20; ++step) {
    // Each step covers 1e-8 of the remaining distance to the middle, so even 20 steps stay within
    // about 2e-7 of it and the normal found belongs to the immediate neighbourhood.
    at[0] = 0.99999999 * at[0] + 1e-8 * midU;
    at[1] = 0.99999999 * at[1] + 1e-8 * midV;
    EvSurfResult inner;
    // The inner call asks for no normal, so it cannot start a walk of its own and the recursion
    // stops at one level. It may age or refill cache slots, which is harmless to this call because
    // e is not read again.
    EvSurfType43(o, kEvSu | kEvSv, at, &inner);
    Vec Np;
    evsCross(inner.v[kEvU], inner.v[kEvV], Np);
    if (evsUnit(Np, r->v[kEvN1])) return;
  }
  evsZero(r->v[kEvN1]);
}

// ---- Dispatcher ----

void evsrf(EvSurfaceRecord* rec, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  // For types 17 and 18 this flag selects which parameter follows the profile; for 16, 19 and 20
  // it selects whether the parameter is mapped to the curve's range. The record's type also fixes
  // what data points to, so the two must agree or the casts below read the wrong block.
  const bool a = rec->parametric != 0;
  switch (rec->type) {
    case 16: {
      auto* d = static_cast<EvRuledBlock*>(rec->data);
      a ? EvSurfType16A(d->curves, R, uv, r) : EvSurfType16B(d->curves, R, uv, r);
      break;
    }
    case 17: {
      auto* d = static_cast<const EvRevolvedBlock*>(rec->data);
      a ? EvSurfType17A(d, R, uv, r) : EvSurfType17B(d, R, uv, r);
      break;
    }
    case 18: {
      auto* d = static_cast<const EvRevolvedBlock*>(rec->data);
      a ? EvSurfType18A(d, R, uv, r) : EvSurfType18B(d, R, uv, r);
      break;
    }
    case 19: {
      auto* d = static_cast<const EvRevolvedCurveBlock*>(rec->data);
      a ? EvSurfType19A(d, R, uv, r) : EvSurfType19B(d, R, uv, r);
      break;
    }
    case 20: {
      auto* d = static_cast<const EvExtrudedBlock*>(rec->data);
      a ? EvSurfType20A(d, R, uv, r) : EvSurfType20B(d, R, uv, r);
      break;
    }
    case 21:
      // Type 21 uses the mapped ruled form whatever the flag says.
      EvSurfType16A(static_cast<EvCurvesBlock*>(rec->data)->curves, R, uv, r);
      break;
    case 22:
      EvSurfType22(static_cast<const EvPlaneBlock*>(rec->data), R, uv, r);
      break;
    case 23:
      EvSurfType23(static_cast<const EvCurvesBlock*>(rec->data), R, uv, r);
      break;
    case 24:
      EvSurfType24(static_cast<EvNetworkSurface*>(rec->data), R, uv, r);
      break;
    case 43:
      EvSurfType43(static_cast<EvSplineSurface*>(rec->data), R, uv, r);
      break;
    case 65:
      // The offset follows its base's orientation: no reversal step.
      return EvSurfType65(static_cast<const EvOffsetBlock*>(rec->data), R, uv, r);
    case 66:
      EvSurfType66(static_cast<const EvExternalBlock*>(rec->data), R, uv, r);
      break;
    default:
      break;
  }
  // Reversal touches the requested normals and leaves Su and Sv as they are, so for a reversed
  // record the normal is minus Su x Sv. It comes after evaluation so that the per-type functions
  // need not know of the flag.
  if (rec->reversed != 0) {
    if (R & kEvNormal) evsScaled(r->v[kEvN], -1.0, r->v[kEvN]);
    if (R & kEvUnitNormal) evsScaled(r->v[kEvN1], -1.0, r->v[kEvN1]);
  }
}
