// Geometry of the session: evaluation, parameters, projection, point
// classification, mass properties, boxes and facets.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_UndefinedDerivative.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/solidkernel/skimpl.h"

using namespace sk;

namespace {

// ---- Face areas by an integration of their own ----------------------------------

// The 7-point Gauss rule and its 15-point Kronrod extension on [-1, 1]:
// nodes from 1 down to the middle, the Gauss rule on every second one.
constexpr double kKronrodNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                     0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                     0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                     0.207784955007898467600689403773245, 0.0};
// Weight i belongs to node i and is applied at both mirrored positions, except the last one, which
// belongs to the middle and counts once.
constexpr double kKronrodWeights[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                       0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                       0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                       0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
// These belong to Kronrod nodes 1, 3, 5 and 7, so the Gauss value needs no evaluations beyond the
// Kronrod ones.
constexpr double kGaussWeights[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                     0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
// Pieces a smooth parameter range is cut into at least (a knot span of a
// B-spline or Bezier surface, one polynomial piece, takes its rule whole),
// and the most breaks a direction or a boundary curve may bring.
constexpr int kAreaMinPieces = 8;
// Applied to the interval counts before arrays of that size are allocated, and again to the
// crossings found along an edge.
constexpr int kAreaMaxBreaks = 1000000;
// Halvings of a piece where its rule's error passes the tolerance, the most
// surface evaluations a face may take, and the tolerance of the area
// relative to a first estimate of it.
constexpr int kAreaDepth = 10;
// Counted in the density function of faceMassFine. It bounds the time spent on one face, whatever
// the depth and number of pieces.
constexpr long kAreaMaxEvaluations = 10000000;
constexpr double kAreaTolerance = 1e-8;

// The values integrated over a face: the area element times 1, x, y, z,
// xx, yy, zz, xy, xz and yz of the point.
constexpr int kFaceValues = 10;
using FaceValues = std::array<double, kFaceValues>;

FaceValues faceScaled(const FaceValues& v, double f) {
  FaceValues out;
  for (int i = 0; i < kFaceValues; ++i) out[i] = v[i] * f;
  return out;
}

// Adds f times v in place. A negative f subtracts, as for reversed edges.
void faceAdd(FaceValues& to, const FaceValues& v, double f = 1.0) {
  for (int i = 0; i < kFaceValues; ++i) to[i] += v[i] * f;
}

// The Kronrod rule on [a, b], and in error each value's difference from
// the Gauss rule.
template <typename F>
FaceValues kronrod(double a, double b, const F& fn, FaceValues* error) {
  // Maps [-1, 1] onto [a, b] by its middle m and half length h. The sums below are taken on the
  // unscaled rule, and the factor h is applied at the end to both the result and the error.
  const double m = 0.5 * (a + b), h = 0.5 * (b - a);
  const FaceValues mid = fn(m);
  FaceValues k = faceScaled(mid, kKronrodWeights[7]), g = faceScaled(mid, kGaussWeights[3]);
  // Handles the nodes in mirrored pairs: 7 pairs and the middle make 15 evaluations of fn.
  for (int i = 0; i < 7; ++i) {
    FaceValues pair = fn(m - h * kKronrodNodes[i]);
    faceAdd(pair, fn(m + h * kKronrodNodes[i]));
    faceAdd(k, pair, kKronrodWeights[i]);
    // Odd i are the nodes shared with the Gauss rule: i = 1, 3, 5 take Gauss weights 0, 1, 2. The
    // middle, weight 3, was added above.
    if (i % 2 == 1) faceAdd(g, pair, kGaussWeights[i / 2]);
  }
  for (int i = 0; i < kFaceValues; ++i) (*error)[i] = std::fabs((k[i] - g[i]) * h);
  return faceScaled(k, h);
}

// The Kronrod rule on [a, b], halved where the error of a value passes its
// tolerance (spread over the halves), at most kAreaDepth times; settled is
// cleared where a piece at that depth still passes it.
template <typename F>
FaceValues kronrodAdaptive(double a, double b, const F& fn, const FaceValues& tol, bool* settled,
                           int depth = kAreaDepth) {
  FaceValues error{};
  const FaceValues whole = kronrod(a, b, fn, &error);
  bool within = true;
  // Written as "not greater", so a NaN error counts as within tolerance and ends the halving
  // instead of driving it to full depth. faceMassFine tests its final values for finiteness.
  for (int i = 0; i < kFaceValues && within; ++i) within = !(error[i] > tol[i]);
  if (within) return whole;
  // The value is still returned. The caller learns from settled, which is cleared here and not set
  // again, that it cannot be relied on.
  if (depth <= 0) {
    *settled = false;
    return whole;
  }
  const double m = 0.5 * (a + b);
  // Each half gets half the tolerance, so the errors of the two together stay within what this
  // piece was allowed.
  const FaceValues half = faceScaled(tol, 0.5);
  FaceValues out = kronrodAdaptive(a, m, fn, half, settled, depth - 1);
  faceAdd(out, kronrodAdaptive(m, b, fn, half, settled, depth - 1));
  return out;
}

// The breaks of a range: the ends, the given values inside and equal cuts
// so that no piece is longer than a minPieces-th of the range.
std::vector<double> areaBreaks(const TColStd_Array1OfReal& knots, double lo, double hi,
                               int minPieces = kAreaMinPieces) {
  // The result is strictly rising and holds both ends exactly. For 0 to 1 with a knot at 0.3 and
  // minPieces 8, the longest piece is 0.125: the first span is cut into 3 parts and the second
  // into 6, giving 10 breaks.
  std::vector<double> b = {lo, hi};
  for (int i = knots.Lower(); i <= knots.Upper(); ++i)
    if (knots(i) > lo && knots(i) < hi) b.push_back(knots(i));
  std::sort(b.begin(), b.end());
  std::vector<double> out = {lo};
  const double longest = (hi - lo) / minPieces;
  for (size_t i = 1; i < b.size(); ++i) {
    const double a = out.back(), c = b[i];
    // Skips repeated values, which would otherwise give pieces of zero length.
    if (!(c > a)) continue;
    // The small subtraction keeps rounding from adding a cut: a span that comes out a hair longer
    // than the longest piece still counts as one part.
    const int parts = std::max(1, static_cast<int>(std::ceil((c - a) / longest - 1e-9)));
    // The last part ends on c itself and not on a computed value, so knots stay exact breaks.
    for (int k = 1; k <= parts; ++k) out.push_back(k == parts ? c : a + (c - a) * k / parts);
  }
  return out;
}

// What the integration of a face came to: its values; not applicable (no
// surface or parameter curves, an empty parameter box, values that are not
// finite); or not settled (more breaks than kAreaMaxBreaks, more
// evaluations than kAreaMaxEvaluations, or a piece whose rule still passes
// its tolerance at the deepest halving).
enum class FaceMass { done, notApplicable, notSettled };

// Area, first and second moments of a face (kFaceValues, in the frame of
// its shape) by Green's theorem over its parameter plane: the integral
// round its boundary of F(u, v) dv, F(u, v) the integral of |Su x Sv| (times
// the point's coordinates and their products) along u from the face's
// smallest u; or, where v has fewer breaks than u, of -G(u, v) du, G the
// same integral along v, so that the inner integral crosses the fewer
// spans. Both are Gauss rules between breaks where the integrands are
// smooth: the surface's knots (every break of its continuity) and, along
// each boundary curve, its own knots and the places where it crosses a
// knot line of the surface.
FaceMass faceMassFine(const TopoDS_Face& face, FaceValues* values) {
  // This overload returns the surface without the face's location. The adaptor therefore works in
  // the surface's own frame, and density moves the results by loc.
  TopLoc_Location loc;
  const Handle(Geom_Surface) surf = BRep_Tool::Surface(face, loc);
  if (surf.IsNull()) return FaceMass::notApplicable;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  // The negated comparisons also turn away a NaN bound.
  if (!(u1 > u0) || !(v1 > v0)) return FaceMass::notApplicable;
  GeomAdaptor_Surface ad(surf);
  const int nu = ad.NbUIntervals(GeomAbs_CN), nv = ad.NbVIntervals(GeomAbs_CN);
  if (nu > kAreaMaxBreaks || nv > kAreaMaxBreaks) return FaceMass::notSettled;
  // n intervals have n + 1 bounds, and the library's arrays are filled from index 1 here.
  TColStd_Array1OfReal uk(1, nu + 1), vk(1, nv + 1);
  ad.UIntervals(uk, GeomAbs_CN);
  ad.VIntervals(vk, GeomAbs_CN);
  const bool pieces = ad.GetType() == GeomAbs_BSplineSurface || ad.GetType() == GeomAbs_BezierSurface;
  // The inner integral runs along the direction with fewer smooth intervals; with equal counts it
  // runs along u. The choice decides the breaks, the sign of the boundary term and which
  // coordinate limits the inner integral.
  const bool alongV = nv < nu;
  // The inner direction's knot spans are polynomial pieces of a B-spline
  // or Bezier surface: their rules need no cuts but the adaptive ones.
  const int innerPieces = pieces ? 1 : kAreaMinPieces;
  const std::vector<double> ub = areaBreaks(uk, u0, u1, alongV ? kAreaMinPieces : innerPieces);
  const std::vector<double> vb = areaBreaks(vk, v0, v1, alongV ? innerPieces : kAreaMinPieces);
  // ib, i0 and i1 describe the inner direction, outerRange the other one. Below this point the
  // code no longer needs to know which is which, apart from density's argument order and the
  // boundary term.
  const std::vector<double>& ib = alongV ? vb : ub;
  const double i0 = alongV ? v0 : u0, i1 = alongV ? v1 : u1, outerRange = alongV ? u1 - u0 : v1 - v0;
  // The work is bounded: past kAreaMaxEvaluations the face is not settled.
  long evaluations = 0;
  const bool moved = !loc.IsIdentity();
  const gp_Trsf place = loc.Transformation();
  auto density = [&](double u, double v) {
    FaceValues out{};
    // Past the limit the function returns zeros without touching the surface, so loops already
    // under way finish quickly. Results from then on are meaningless, which is why the counter is
    // tested before the values are used.
    if (++evaluations > kAreaMaxEvaluations) return out;
    gp_Pnt p;
    gp_Vec su, sv;
    ad.D1(u, v, p, su, sv);
    // The derivatives are moved along with the point, so a scale in the location also enters the
    // area element.
    if (moved) p.Transform(place), su.Transform(place), sv.Transform(place);
    const double dA = su.Crossed(sv).Magnitude(), x = p.X(), y = p.Y(), z = p.Z();
    out = {dA, x * dA, y * dA, z * dA, x * x * dA, y * y * dA, z * z * dA, x * y * dA, x * z * dA, y * z * dA};
    return out;
  };
  // A first estimate of the values' sizes over the parameter box sets the
  // tolerances.
  FaceValues estimate{};
  // Samples the middles of an 8 by 8 grid over the parameter box. Absolute values are summed, so
  // first moments of opposite sign do not cancel and make the tolerance too small. The box may be
  // larger than the trimmed face, so this is a size and not an area.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const FaceValues d = density(u0 + (u1 - u0) * (i + 0.5) / 8, v0 + (v1 - v0) * (j + 0.5) / 8);
      for (int k = 0; k < kFaceValues; ++k) estimate[k] += std::fabs(d[k]);
    }
  for (double& e : estimate) e *= (u1 - u0) * (v1 - v0) / 64;
  // An infinite or NaN area element cannot give a usable tolerance, so the face is left to the
  // caller's other rule.
  if (!std::isfinite(estimate[0])) return FaceMass::notApplicable;
  // An error e in F at every node of the boundary integral leaves about
  // e times four outer ranges in the area. A value is held to the
  // tolerance of its own size, or of the area's size times the face's
  // extent when that is larger (a first moment near 0); the boundary
  // integral's share of it is spread over its pieces by their lengths.
  FaceValues innerTol{}, tolerance{};
  // The root mean square distance of the samples from the origin: the second moments xx, yy and zz
  // over the area. The small floor avoids a division by zero.
  const double extent =
      std::sqrt(std::max(estimate[4] + estimate[5] + estimate[6], 0.0) / std::max(estimate[0], 1e-300));
  for (int k = 0; k < kFaceValues; ++k) {
    const double power = k == 0 ? 0.0 : (k < 4 ? 1.0 : 2.0);
    // The power is the value's degree in length. With an area of 4 and an extent of 10, first
    // moments are held to a size of at least 40 and second moments to at least 400, even where
    // they are close to 0.
    const double size = std::max(estimate[k], estimate[0] * std::pow(extent, power));
    tolerance[k] = kAreaTolerance * std::max(size, 1e-300);
    // Divided by the number of inner breaks as well, since the errors of up to that many inner
    // pieces add up in one value of F or G.
    innerTol[k] = tolerance[k] / (4.0 * outerRange * static_cast<double>(ib.size()));
  }
  bool settled = true;
  // F (or G) at (u, v): over the inner breaks below the point's inner
  // parameter.
  auto inner = [&](double u, double v) {
    const double x = alongV ? v : u;
    auto along = [&](double s) { return alongV ? density(u, s) : density(s, v); };
    // A boundary curve may run slightly below the box. The stretch from there to i0 then counts
    // negative, as an integral with its limits swapped does.
    if (x < i0) return faceScaled(kronrodAdaptive(x, i0, along, innerTol, &settled), -1.0);
    // Beyond the upper end the integral stops at i1.
    const double to = std::min(x, i1);
    FaceValues sum{};
    // Whole pieces up to the point and a part of the last one: with breaks 0, 1, 2 and the point
    // at 1.5, the pieces are 0 to 1 and 1 to 1.5.
    for (size_t i = 0; i + 1 < ib.size() && ib[i] < to; ++i)
      faceAdd(sum, kronrodAdaptive(ib[i], std::min(ib[i + 1], to), along, innerTol, &settled));
    return sum;
  };
  FaceValues total{};
  // A seam edge comes up twice with opposite orientations. Each visit reads the parameter curve of
  // its own side, so both sides of the seam are integrated.
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    // Internal and external edges do not bound the face, so they have no part in the boundary
    // integral.
    if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED) continue;
    double f = 0, l = 0;
    const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, f, l);
    // Without a parameter curve the boundary is not closed in the parameter plane, so the whole
    // face is given up, not just this edge.
    if (pc.IsNull()) return FaceMass::notApplicable;
    if (!(l > f)) continue;
    Geom2dAdaptor_Curve ac(pc, f, l);
    const int nc = ac.NbIntervals(GeomAbs_CN);
    if (nc > kAreaMaxBreaks) return FaceMass::notSettled;
    TColStd_Array1OfReal ck(1, nc + 1);
    ac.Intervals(ck, GeomAbs_CN);
    std::vector<double> tb = areaBreaks(ck, f, l);
    // Crossings of the surface's knot lines: sign changes of u(t) - b or
    // v(t) - b between 64 samples of each piece, closed in by bisection;
    // the lines between two samples' values are found in the sorted list.
    std::vector<double> cuts;
    // Reads tb and writes cuts only. lines must hold at least two values, its ends, which
    // areaBreaks guarantees; with just the two, the search range is empty.
    auto crossings = [&](const std::vector<double>& lines, int coord) {
      auto at = [&](double t) { return coord == 0 ? ac.Value(t).X() : ac.Value(t).Y(); };
      for (size_t p = 0; p + 1 < tb.size(); ++p) {
        const int samples = 64;
        double prevT = tb[p], prevX = at(prevT);
        for (int k = 1; k <= samples; ++k) {
          const double t = tb[p] + (tb[p + 1] - tb[p]) * k / samples;
          const double x = at(t);
          // The inner lines (not the range's ends) strictly between the
          // two values.
          const auto first = std::upper_bound(lines.begin() + 1, lines.end() - 1, std::min(prevX, x));
          const auto last = std::lower_bound(first, lines.end() - 1, std::max(prevX, x));
          // Lets the list grow to one more than the limit and no further, so the test after both
          // passes can tell that the limit was passed.
          for (auto it = first; it != last && cuts.size() <= static_cast<size_t>(kAreaMaxBreaks); ++it) {
            const double b = *it;
            double lo = prevT, hi = t, flo = prevX - b;
            // Sixty halvings shrink the sample interval by a factor of 2 to the power 60, which is
            // below the resolution of a double.
            for (int it2 = 0; it2 < 60; ++it2) {
              const double mid = 0.5 * (lo + hi);
              const double fm = at(mid) - b;
              // lo stays on the side where the sign equals that at the start of the interval, so
              // the crossing remains between lo and hi.
              if ((fm < 0.0) == (flo < 0.0))
                lo = mid, flo = fm;
              else
                hi = mid;
            }
            cuts.push_back(0.5 * (lo + hi));
          }
          prevT = t, prevX = x;
        }
      }
    };
    // Both passes must see the same tb, so the cuts are collected apart and merged only after the
    // second one. The lines crossed are all breaks of ub and vb, including the equal cuts between
    // knots.
    crossings(ub, 0);
    crossings(vb, 1);
    if (cuts.size() > static_cast<size_t>(kAreaMaxBreaks)) return FaceMass::notSettled;
    tb.insert(tb.end(), cuts.begin(), cuts.end());
    std::sort(tb.begin(), tb.end());
    FaceValues sum{};
    for (size_t p = 0; p + 1 < tb.size(); ++p) {
      // A curve through a corner of the grid crosses a u line and a v line at the same parameter.
      // The equal cuts leave an empty piece, which is skipped.
      if (!(tb[p + 1] > tb[p])) continue;
      if (evaluations > kAreaMaxEvaluations) return FaceMass::notSettled;
      // The pieces of one edge share an eighth of the face's tolerance by length: a piece over a
      // quarter of the edge's range gets 1/32 of it.
      const FaceValues outerTol = faceScaled(tolerance, 0.125 * (tb[p + 1] - tb[p]) / (l - f));
      faceAdd(sum, kronrodAdaptive(
                       tb[p], tb[p + 1],
                       [&](double t) {
                         gp_Pnt2d q;
                         gp_Vec2d d;
                         ac.D1(t, q, d);
                         // The boundary term is F dv, or -G du when the inner integral runs along
                         // v. For a plane face 0 to 2 in u and 0 to 1 in v, integrated along u,
                         // the edges of constant v give nothing, the edge at u = 0 has F = 0, and
                         // the edge at u = 2 gives 2 times 1: an area of 2.
                         const double across = alongV ? -d.X() : d.Y();
                         // Where the boundary runs along the inner direction its term is zero, and
                         // the whole inner integral is saved.
                         return across == 0.0 ? FaceValues{} : faceScaled(inner(q.X(), q.Y()), across);
                       },
                       outerTol, &settled));
    }
    // A reversed edge runs against its parameter curve, so its integral is subtracted.
    faceAdd(total, sum, edge.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0);
  }
  // Must come before the values are used: past the evaluation limit density returned zeros, and
  // the sums would look like a plausible but smaller area.
  if (evaluations > kAreaMaxEvaluations || !settled) return FaceMass::notSettled;
  // The loops' sense gives the sign: the area is positive.
  *values = faceScaled(total, total[0] < 0.0 ? -1.0 : 1.0);
  // Overflow or NaN from the surface is reported as not applicable, so the caller falls back to
  // the library's rule instead of passing it on.
  for (double x : *values)
    if (!std::isfinite(x)) return FaceMass::notApplicable;
  return FaceMass::done;
}

void put(const gp_XYZ& p, double* out) {
  out[0] = p.X();
  out[1] = p.Y();
  out[2] = p.Z();
}

// The surface's derivatives d^(i+j)/du^i dv^j for i <= nu, j <= nv.
int evalSurf(const Handle(Geom_Surface) & s, double u, double v, int nu, int nv, double* out) {
  // The caller must provide 3 * (nu + 1) * (nv + 1) doubles. The u order runs fastest: with nu = 2
  // and nv = 1 there are 18 doubles, and the mixed derivative for i = 1, j = 1 starts at index 12.
  if (nu < 0 || nv < 0 || nu > 3 || nv > 3 || !out) return fail(SK_ERR_BAD_ARGUMENT);
  const int stride = nu + 1;
  auto slot = [&](int i, int j) { return out + 3 * (j * stride + i); };
  try {
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    // Picks the cheapest evaluation that covers the low orders: D0 for the point alone, D1 for a
    // single first derivative, and D2 otherwise, which also fills the mixed second derivative.
    const int order = nu + nv;
    if (order == 0) {
      s->D0(u, v, p);
    } else if (nu <= 1 && nv <= 1 && order == 1) {
      s->D1(u, v, p, du, dv);
    } else {
      s->D2(u, v, p, du, dv, duu, dvv, duv);
    }
    put(p.XYZ(), slot(0, 0));
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        // Slot (0, 0) already holds the point. Pairs that D2 does not deliver, such as (2, 1) or
        // (3, 0), are evaluated one by one with DN.
        const int k = i + j;
        if (k == 0) continue;
        gp_Vec d;
        if (i == 1 && j == 0)
          d = du;
        else if (i == 0 && j == 1)
          d = dv;
        else if (i == 2 && j == 0)
          d = duu;
        else if (i == 0 && j == 2)
          d = dvv;
        else if (i == 1 && j == 1)
          d = duv;
        else
          d = s->DN(u, v, i, j);
        put(d.XYZ(), slot(i, j));
      }
  } catch (const Standard_Failure&) {
    // A higher derivative may fail after lower ones were stored, so out can be partly filled when
    // an error is returned.
    return fail(SK_ERR_EVAL_FAILED);
  }
  return SK_ERR_NONE;
}

// The surface's bounds, with infinite directions limited to the span of its
// faces' boxes (or +-1e6 without faces).
void searchBounds(const Entity& s, double& u0, double& u1, double& v0, double& v1) {
  // Finite bounds are kept; just the infinite ends are replaced, because the projection needs a
  // finite range to search.
  s.surf->Bounds(u0, u1, v0, v1);
  double fu0 = 1e300, fu1 = -1e300, fv0 = 1e300, fv1 = -1e300;
  for (int f : s.faces) {
    // uvbox is laid out as u low, v low, u high, v high, unlike the order u low, u high, v low, v
    // high of Bounds.
    const double* b = find(f)->uvbox;
    fu0 = std::min(fu0, b[0]), fv0 = std::min(fv0, b[1]), fu1 = std::max(fu1, b[2]), fv1 = std::max(fv1, b[3]);
  }
  if (s.faces.empty()) fu0 = fv0 = -1e6, fu1 = fv1 = 1e6;
  // The faces' span is widened by ten times its length, at least 10, on either side. Faces over 0
  // to 5 in u turn an infinite range into -50 to 55; without faces the padding is 2e7 and the
  // range becomes -2.1e7 to 2.1e7.
  const double pu = 10.0 * std::max(1.0, fu1 - fu0), pv = 10.0 * std::max(1.0, fv1 - fv0);
  if (Precision::IsInfinite(u0)) u0 = fu0 - pu;
  if (Precision::IsInfinite(u1)) u1 = fu1 + pu;
  if (Precision::IsInfinite(v0)) v0 = fv0 - pv;
  if (Precision::IsInfinite(v1)) v1 = fv1 + pv;
}

// The same scheme for curves, with the ranges of the edges on the curve: edges over 0 to 3 limit
// an infinite curve to -30 to 33. It does not fail, so callers may ignore the result.
int curveBounds(const Entity& c, double& t0, double& t1) {
  t0 = c.range[0];
  t1 = c.range[1];
  if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1)) {
    double e0 = 1e300, e1 = -1e300;
    for (int e : c.edges) e0 = std::min(e0, find(e)->range[0]), e1 = std::max(e1, find(e)->range[1]);
    if (c.edges.empty()) e0 = -1e6, e1 = 1e6;
    const double pad = 10.0 * std::max(1.0, e1 - e0);
    if (Precision::IsInfinite(t0)) t0 = e0 - pad;
    if (Precision::IsInfinite(t1)) t1 = e1 + pad;
  }
  return SK_ERR_NONE;
}

// The shape of a topological entity for distance and box queries.
int topolShape(int tag, TopoDS_Shape& shape) {
  // Looks the tag up with class 0 and tests the class itself, since several classes are accepted.
  // Fins, geometry and lists are refused.
  Entity* e = nullptr;
  if (int rc = get(tag, 0, e)) return rc;
  if (e->cls != SK_CLASS_BODY && e->cls != SK_CLASS_FACE && e->cls != SK_CLASS_EDGE && e->cls != SK_CLASS_VERTEX &&
      e->cls != SK_CLASS_SHELL)
    return fail(SK_ERR_WRONG_CLASS);
  shape = e->shape;
  return SK_ERR_NONE;
}

// Finds the nearest point of a shape by measuring from a vertex made at p. A caller that needs
// more than point and distance passes keep and reads the solver afterwards, as CLPTFA does.
int closestOnShape(const TopoDS_Shape& shape, const gp_Pnt& p, double* distance, gp_Pnt& closest,
                   BRepExtrema_DistShapeShape* keep = nullptr) {
  try {
    BRepExtrema_DistShapeShape local;
    BRepExtrema_DistShapeShape& d = keep ? *keep : local;
    // The vertex is the first shape and the queried one the second, so the answers about the
    // queried shape are those named Shape2 or S2.
    d.LoadS1(BRepBuilderAPI_MakeVertex(p).Vertex());
    d.LoadS2(shape);
    if (!d.Perform() || !d.IsDone() || d.NbSolution() < 1) return fail(SK_ERR_EVAL_FAILED);
    // Several points may be equally near, and the first solution is taken.
    closest = d.PointOnShape2(1);
    if (distance) *distance = d.Value();
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
  return SK_ERR_NONE;
}

}  // namespace

int PK_POINT_create(const double xyz[3], int* point) {
  if (!session().started) return fail(SK_ERR_NOT_STARTED);
  if (!xyz || !point) return fail(SK_ERR_BAD_ARGUMENT);
  *point = newEntity(SK_CLASS_POINT);
  find(*point)->point = gp_Pnt(xyz[0], xyz[1], xyz[2]);
  return SK_ERR_NONE;
}

// The ends may be infinite, as for an unbounded line. curveBounds is the one that limits them.
int PK_CURVE_ask_interval(int curve, double interval[2]) {
  Entity* e = nullptr;
  if (!interval) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(curve, e)) return rc;
  interval[0] = e->range[0];
  interval[1] = e->range[1];
  return SK_ERR_NONE;
}

// Projects within the finite range from curveBounds. The library looks for perpendicular feet, so
// a point beyond the end of a straight stretch has none and the call fails with
// SK_ERR_EVAL_FAILED.
int PK_CURVE_ask_param(int curve, const double xyz[3], double* t) {
  Entity* e = nullptr;
  if (!xyz || !t) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(curve, e)) return rc;
  double t0 = 0.0, t1 = 0.0;
  curveBounds(*e, t0, t1);
  try {
    GeomAPI_ProjectPointOnCurve proj(gp_Pnt(xyz[0], xyz[1], xyz[2]), e->curve, t0, t1);
    if (proj.NbPoints() < 1) return fail(SK_ERR_EVAL_FAILED);
    *t = proj.LowerDistanceParameter();
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
  return SK_ERR_NONE;
}

// Curves have a single parameterisation here, so the answer is 0 for any valid curve.
// PK_CURVE_convert_parm_to_pk accordingly returns the parameter unchanged.
int PK_CURVE_ask_parm_different(int curve, int* different) {
  Entity* e = nullptr;
  if (!different) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(curve, e)) return rc;
  *different = 0;
  return SK_ERR_NONE;
}

int PK_CURVE_convert_parm_to_pk(int curve, double oldParam, double* param) {
  Entity* e = nullptr;
  if (!param) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(curve, e)) return rc;
  *param = oldParam;
  return SK_ERR_NONE;
}

// Two points are compared by position, within 1e-8. Anything else coincides only with itself, by
// tag: two separate planes with the same equation give 0.
int PK_GEOM_is_coincident(int geom1, int geom2, int* coincident) {
  Entity* a = nullptr;
  Entity* b = nullptr;
  if (!coincident) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(geom1, 0, a)) return rc;
  if (int rc = get(geom2, 0, b)) return rc;
  auto isGeom = [](int cls) { return cls == SK_CLASS_POINT || isCurveClass(cls) || isSurfClass(cls); };
  if (!isGeom(a->cls) || !isGeom(b->cls)) return fail(SK_ERR_WRONG_CLASS);
  if (a->cls == SK_CLASS_POINT && b->cls == SK_CLASS_POINT)
    *coincident = a->point.Distance(b->point) <= 1e-8 ? 1 : 0;
  else
    *coincident = geom1 == geom2 ? 1 : 0;
  return SK_ERR_NONE;
}

// periodic may be null. The ranges come as u low, u high, v low, v high, and the ends of an
// unbounded direction are infinite.
int PK_SURF_ask_params(int surf, double ranges[4], int periodic[2]) {
  Entity* e = nullptr;
  if (!ranges) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getSurf(surf, e)) return rc;
  e->surf->Bounds(ranges[0], ranges[1], ranges[2], ranges[3]);
  if (periodic) {
    periodic[0] = e->surf->IsUPeriodic() ? SK_PERIODICITY_PERIODIC : SK_PERIODICITY_NONE;
    periodic[1] = e->surf->IsVPeriodic() ? SK_PERIODICITY_PERIODIC : SK_PERIODICITY_NONE;
  }
  return SK_ERR_NONE;
}

// Returns the parameters strictly inside the range where the surface stops being smooth: interval
// bounds at 0, 0.3, 0.7 and 1 give 0.3 and 0.7. The outputs are cleared first and set at the very
// end, so a failure after the argument check leaves zero counts and null arrays.
int SkSurfJoints(int surf, int* nu, double** u, int* nv, double** v) {
  Entity* e = nullptr;
  if (!nu || !u || !nv || !v) return fail(SK_ERR_BAD_ARGUMENT);
  *nu = *nv = 0, *u = *v = nullptr;
  if (int rc = getSurf(surf, e)) return rc;
  std::vector<double> lists[2];
  try {
    GeomAdaptor_Surface ad(e->surf);
    const double lo[2] = {ad.FirstUParameter(), ad.FirstVParameter()};
    const double hi[2] = {ad.LastUParameter(), ad.LastVParameter()};
    const int n[2] = {ad.NbUIntervals(GeomAbs_CN), ad.NbVIntervals(GeomAbs_CN)};
    for (int d = 0; d < 2; ++d) {
      TColStd_Array1OfReal b(1, n[d] + 1);
      if (d == 0)
        ad.UIntervals(b, GeomAbs_CN);
      else
        ad.VIntervals(b, GeomAbs_CN);
      for (int i = b.Lower(); i <= b.Upper(); ++i)
        if (b(i) > lo[d] && b(i) < hi[d] && (lists[d].empty() || b(i) > lists[d].back())) lists[d].push_back(b(i));
    }
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
  double* out[2] = {nullptr, nullptr};
  for (int d = 0; d < 2; ++d) {
    // A direction without joints keeps a null array and a count of 0; nothing is allocated for it.
    if (lists[d].empty()) continue;
    out[d] = static_cast<double*>(std::malloc(lists[d].size() * sizeof(double)));
    if (!out[d]) {
      // If the second allocation fails, the first array is released here. If the first one fails,
      // this frees a null pointer, which does nothing.
      std::free(out[0]);
      return fail(SK_ERR_EVAL_FAILED);
    }
    std::copy(lists[d].begin(), lists[d].end(), out[d]);
  }
  *nu = static_cast<int>(lists[0].size()), *nv = static_cast<int>(lists[1].size());
  *u = out[0], *v = out[1];
  return SK_ERR_NONE;
}

int PK_SURF_eval(int surf, double u, double v, int nu, int nv, double* out) {
  Entity* e = nullptr;
  if (int rc = getSurf(surf, e)) return rc;
  return evalSurf(e->surf, u, v, nu, nv, out);
}

// The derivatives are written first, so out is filled even when the surface has no normal at the
// point, as at the apex of a cone, and the call fails.
int PK_SURF_eval_with_normal(int surf, double u, double v, int nu, int nv, double* out, double normal[3]) {
  Entity* e = nullptr;
  if (!normal) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getSurf(surf, e)) return rc;
  if (int rc = evalSurf(e->surf, u, v, nu, nv, out)) return rc;
  try {
    GeomLProp_SLProps props(e->surf, u, v, 1, Precision::Confusion());
    if (!props.IsNormalDefined()) return fail(SK_ERR_EVAL_FAILED);
    put(props.Normal().XYZ(), normal);
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
  return SK_ERR_NONE;
}

int PK_SURF_parameterise_vector(int surf, const double xyz[3], double uv[2]) {
  Entity* e = nullptr;
  if (!xyz || !uv) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = getSurf(surf, e)) return rc;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  // The projection gets finite limits even for planes and cylinders. Its answer is therefore
  // sought around the surface's faces, within the padded box.
  searchBounds(*e, u0, u1, v0, v1);
  try {
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(xyz[0], xyz[1], xyz[2]), e->surf, u0, u1, v0, v1);
    if (proj.NbPoints() < 1) return fail(SK_ERR_EVAL_FAILED);
    proj.LowerDistanceParameters(uv[0], uv[1]);
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
  return SK_ERR_NONE;
}

int PK_SPHERE_ask(int surf, double centre[3], double axis[3], double* radius) {
  Entity* e = nullptr;
  if (!centre || !axis || !radius) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(surf, SK_CLASS_SPHERE, e)) return rc;
  // The stored surface may be a trimmed one, possibly nested. It is unwrapped down to its basis
  // before the cast to a sphere, which would otherwise give null.
  Handle(Geom_Surface) s = e->surf;
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  const gp_Sphere sp = Handle(Geom_SphericalSurface)::DownCast(s)->Sphere();
  put(sp.Location().XYZ(), centre);
  put(sp.Position().Direction().XYZ(), axis);
  *radius = sp.Radius();
  return SK_ERR_NONE;
}

// The outputs are written even when the edge has no curve: curve is then 0, the interval is the
// edge's range, and the call returns SK_ERR_NO_GEOMETRY.
int PK_FIN_ask_geometry(int fin, int* curve, double interval[2]) {
  Entity* e = nullptr;
  if (!curve || !interval) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(fin, SK_CLASS_FIN, e)) return rc;
  const Entity* edge = find(e->edge);
  *curve = edge->geom;
  interval[0] = edge->range[0];
  interval[1] = edge->range[1];
  return edge->geom ? SK_ERR_NONE : fail(SK_ERR_NO_GEOMETRY);
}

int PK_FIN_find_surf_parameters(int fin, double t, double uv[2]) {
  Entity* e = nullptr;
  if (!uv) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = get(fin, SK_CLASS_FIN, e)) return rc;
  // Two parent steps lead from the fin to the face whose parameter plane is meant.
  const Entity* face = find(find(e->parent)->parent);
  try {
    double f = 0.0, l = 0.0;
    // On a seam, where an edge has two parameter curves on the same face, the orientation of the
    // edge shape decides which one is read.
    const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(TopoDS::Edge(e->shape), TopoDS::Face(face->shape), f, l);
    if (pc.IsNull()) return fail(SK_ERR_NO_GEOMETRY);
    const gp_Pnt2d p = pc->Value(t);
    uv[0] = p.X();
    uv[1] = p.Y();
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
  return SK_ERR_NONE;
}

// distance may be null, closest may not.
int PK_TOPOL_range_vector(int topol, const double xyz[3], double* distance, double closest[3]) {
  TopoDS_Shape shape;
  if (!xyz || !closest) return fail(SK_ERR_BAD_ARGUMENT);
  if (int rc = topolShape(topol, shape)) return rc;
  gp_Pnt c;
  if (int rc = closestOnShape(shape, gp_Pnt(xyz[0], xyz[1], xyz[2]), distance, c)) return rc;
  put(c.XYZ(), closest);
  return SK_ERR_NONE;
}

// The density of a body: field 0 of its system density attribute when
// that holds a value above 0, else 1.
static double bodyDensity(int body) {
  int attdef = 0, attrib = 0, n = 0, code = 0;
  double* values = nullptr;
  if (PK_ATTDEF_find(SK_DENSITY_ATTDEF, &attdef) != 0 || attdef == 0) return 1.0;
  if (PK_ENTITY_ask_first_attrib(body, attdef, &attrib) != 0 || attrib == 0) return 1.0;
  // A failed read would stay behind as the last error although the missing density is no failure
  // here, so it is read off and dropped. The caller goes on with density 1.
  if (PK_ATTRIB_ask_doubles(attrib, 0, &n, &values) != 0) {
    (void)PK_ERROR_ask_last(&code);
    return 1.0;
  }
  const double density = n > 0 && values[0] > 0.0 ? values[0] : 1.0;
  PK_MEMORY_free(values);
  return density;
}

// Sums over entities of one class: edges give length, faces area, bodies volume. Faces measured by
// faceMassFine are collected in fineSums, everything else in the library's total, and the two are
// joined at the end. Any output pointer may be null.
int PK_TOPOL_eval_mass_props(int n, const int* topols, double accuracy, double* amount, double* mass, double cog[3],
                             double inertia[9], double* periphery) {
  if (!session().started) return fail(SK_ERR_NOT_STARTED);
  if (n < 1 || !topols) return fail(SK_ERR_BAD_ARGUMENT);
  GProp_GProps total, rim;
  bool faces = false, bodies = false, edges = false;
  double sum = 0.0;
  FaceValues fineSums{};
  try {
    for (int i = 0; i < n; ++i) {
      Entity* e = nullptr;
      if (int rc = get(topols[i], 0, e)) return rc;
      GProp_GProps g, r;
      double density = 1.0;
      if (e->cls == SK_CLASS_EDGE) {
        edges = true;
        BRepGProp::LinearProperties(e->shape, g);
      } else if (e->cls == SK_CLASS_FACE) {
        faces = true;
        // Area, centre and inertia alike by the integration of our own,
        // which holds to about 1e-10 on faces where the library's adaptive
        // rule does not reach it: every question about a face gets the same
        // numbers. A face it does not settle (too many breaks or
        // evaluations, a piece unsettled at the deepest halving) is not
        // measured: the library's adaptive rule settled 7e-5 below the area
        // of a face of 20,001 spans with an error estimate of 1e-14. The
        // library's adaptive rule takes the faces it does not apply to,
        // held to the same relative tolerance whatever accuracy is asked.
        FaceValues fine{};
        const FaceMass measured = faceMassFine(TopoDS::Face(e->shape), &fine);
        // One face that does not settle fails the whole call; no partial sums are returned.
        if (measured == FaceMass::notSettled) return fail(SK_ERR_NOT_CONVERGED);
        // A face measured here must not reach the code after the branches, where the empty g would
        // be added to total, hence the continue. Its rim is added before that.
        if (measured == FaceMass::done) {
          faceAdd(fineSums, fine);
          sum += fine[0];
          if (periphery) BRepGProp::LinearProperties(e->shape, r);
          rim.Add(r);
          continue;
        }
        BRepGProp::SurfaceProperties(e->shape, g, kAreaTolerance);
        if (periphery) BRepGProp::LinearProperties(e->shape, r);
      } else if (e->cls == SK_CLASS_BODY) {
        bodies = true;
        // The accuracy asked for applies to bodies alone; 0 or less selects the library's default
        // rule.
        if (accuracy > 0.0)
          BRepGProp::VolumeProperties(e->shape, g, accuracy);
        else
          BRepGProp::VolumeProperties(e->shape, g);
        if (periphery) BRepGProp::SurfaceProperties(e->shape, r);
        density = bodyDensity(topols[i]);
      } else {
        return fail(SK_ERR_WRONG_CLASS);
      }
      // The amount is summed without density and the mass with it: a body of volume 2 and density
      // 7.8 gives an amount of 2 and a mass of 15.6. For edges r stays empty, so their periphery
      // is 0.
      sum += g.Mass();
      total.Add(g, density);
      rim.Add(r);
    }
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_EVAL_FAILED);
  }
  // The three flags count as 0 or 1, so more than one class in the list is refused. This is known
  // only after the loop, before any output is written.
  if (faces + bodies + edges > 1) return fail(SK_ERR_BAD_ARGUMENT);
  if (amount) *amount = sum;
  // No area was integrated by faceMassFine, so the library's sums are the complete answer.
  if (fineSums[0] == 0.0) {
    if (mass) *mass = total.Mass();
    if (cog) put(total.CentreOfMass().XYZ(), cog);
    if (inertia) {
      const gp_Mat m = total.MatrixOfInertia();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) inertia[3 * r + c] = m(r + 1, c + 1);
    }
  } else {
    // The faces integrated here joined with the library's: first moments
    // and the inertia about the origin summed, then carried to the centre.
    const auto shift = [](const double* c, double m, double* t) {
      // The inertia of a mass m placed at c, about the origin: a mass of 2 at (1, 0, 0) gives 0,
      // 2, 2 on the diagonal. Added, it carries a tensor from the centre to the origin;
      // subtracted, it goes the other way.
      const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) t[3 * r + k] = m * ((r == k ? cc : 0.0) - c[r] * c[k]);
    };
    const double mg = total.Mass(), m = mg + fineSums[0];
    // centre holds first moments until it is divided by m further down; origin gathers the inertia
    // about the origin.
    double centre[3] = {fineSums[1], fineSums[2], fineSums[3]}, origin[9] = {}, h[9];
    // Turns second moments into an inertia tensor: the xx entry is the sum of yy and zz, indices 5
    // and 6, and the off-diagonal entries are the negated products xy, xz and yz, indices 7 to 9.
    const double products[9] = {fineSums[5] + fineSums[6], -fineSums[7], -fineSums[8], -fineSums[7],
                                fineSums[4] + fineSums[6], -fineSums[9], -fineSums[8], -fineSums[9],
                                fineSums[4] + fineSums[5]};
    for (int k = 0; k < 9; ++k) origin[k] = products[k];
    // Skipped when the library measured no face, since there is then no centre of mass to read.
    if (mg > 0.0) {
      const gp_XYZ cg = total.CentreOfMass().XYZ();
      const double c[3] = {cg.X(), cg.Y(), cg.Z()};
      // The library gives this tensor about the centre of mass, so h, the shift to the origin, is
      // added to it.
      const gp_Mat ig = total.MatrixOfInertia();
      shift(c, mg, h);
      for (int r = 0; r < 3; ++r) {
        centre[r] += mg * c[r];
        for (int k = 0; k < 3; ++k) origin[3 * r + k] += ig(r + 1, k + 1) + h[3 * r + k];
      }
    }
    for (double& c : centre) c /= m;
    if (mass) *mass = m;
    if (cog) std::copy(centre, centre + 3, cog);
    if (inertia) {
      // The joined tensor is carried back from the origin to the common centre, so both branches
      // return the inertia about the centre of mass.
      shift(centre, m, h);
      for (int k = 0; k < 9; ++k) inertia[k] = origin[k] - h[k];
    }
  }
  // The length of the edges for faces, the surface area for bodies.
  if (periphery) *periphery = rim.Mass();
  return SK_ERR_NONE;
}

int PK_TOPOL_render_facet(int n, const int* topols, double chordTol, double angleTol, SkFacetOutput output,
                          void* data) {
  if (!session().started) return fail(SK_ERR_NOT_STARTED);
  // Zero, negative and NaN tolerances are refused alike. An empty list is allowed and produces no
  // output.
  if (n < 0 || (n > 0 && !topols) || !output || !(chordTol > 0.0) || !(angleTol > 0.0))
    return fail(SK_ERR_BAD_ARGUMENT);
  for (int i = 0; i < n; ++i) {
    Entity* e = nullptr;
    if (int rc = get(topols[i], SK_CLASS_FACE, e)) return rc;
    try {
      const TopoDS_Face face = TopoDS::Face(e->shape);
      // Stores the triangulation on the face itself, where it is read back below. chordTol is an
      // absolute distance, since the relative mode is off.
      BRepMesh_IncrementalMesh mesh(face, chordTol, Standard_False, angleTol, Standard_False);
      TopLoc_Location loc;
      const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
      if (tri.IsNull()) return fail(SK_ERR_EVAL_FAILED);
      const bool reversed = face.Orientation() == TopAbs_REVERSED;
      // Unlike the triangulation, this surface already has the face's location applied. So the
      // nodes are transformed below and the normals are not.
      const Handle(Geom_Surface) surf = BRep_Tool::Surface(face);
      for (int t = 1; t <= tri->NbTriangles(); ++t) {
        int nodes[3];
        tri->Triangle(t).Get(nodes[0], nodes[1], nodes[2]);
        // Swapping two corners turns the triangle round, so its winding agrees with the normal,
        // which is reversed as well.
        if (reversed) std::swap(nodes[1], nodes[2]);
        double pos[9], nor[9];
        for (int k = 0; k < 3; ++k) {
          put(tri->Node(nodes[k]).Transformed(loc.Transformation()).XYZ(), pos + 3 * k);
          // Stands in where the mesh has no parameters or the surface has no normal at the node.
          // It too is turned on a reversed face, to (0, 0, -1).
          gp_Dir nd(0, 0, 1);
          if (tri->HasUVNodes()) {
            const gp_Pnt2d uv = tri->UVNode(nodes[k]);
            GeomLProp_SLProps props(surf, uv.X(), uv.Y(), 1, Precision::Confusion());
            if (props.IsNormalDefined()) nd = props.Normal();
          }
          if (reversed) nd.Reverse();
          put(nd.XYZ(), nor + 3 * k);
        }
        // A result other than 0 from the callback stops the output and is recorded and returned.
        // Triangles already delivered, including those of earlier faces, are not taken back.
        if (int rc = output(data, topols[i], pos, nor)) return fail(rc);
      }
    } catch (const Standard_Failure&) {
      return fail(SK_ERR_EVAL_FAILED);
    }
  }
  return SK_ERR_NONE;
}

// ---- The older interface ----------------------------------------------------------

void OUTPOI(const int* point, double xyz[3], int* ifail) {
  Entity* e = nullptr;
  if (!point || !xyz) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*point, SK_CLASS_POINT, e)) return setFail(ifail, rc);
  put(e->point.XYZ(), xyz);
  if (ifail) *ifail = 0;
}

// The meaning depends on the class: the number of items of a list, or the arc length of an edge or
// of a curve with finite ends. An unbounded curve is refused as the wrong class.
void OUTLEN(const int* entity, double* length, int* ifail) {
  Entity* e = nullptr;
  if (!entity || !length) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*entity, 0, e)) return setFail(ifail, rc);
  try {
    if (e->cls == SK_CLASS_LIST) {
      *length = static_cast<double>(e->listType == SK_LIST_REAL ? e->reals.size() : e->ints.size());
    } else if (e->cls == SK_CLASS_EDGE) {
      *length = GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(TopoDS::Edge(e->shape)));
    } else if (isCurveClass(e->cls) && !e->curve.IsNull() && !Precision::IsInfinite(e->range[0]) &&
               !Precision::IsInfinite(e->range[1])) {
      *length = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(e->curve));
    } else {
      return setFail(ifail, SK_ERR_WRONG_CLASS);
    }
  } catch (const Standard_Failure&) {
    return setFail(ifail, SK_ERR_EVAL_FAILED);
  }
  if (ifail) *ifail = 0;
}

void ENBXEN(const int* entity, double box[6], int* ifail) {
  TopoDS_Shape shape;
  if (!entity || !box) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = topolShape(*entity, shape)) return setFail(ifail, rc);
  Bnd_Box b;
  // Triangulation is left out, so the box comes from the exact geometry and does not change when
  // the shape has been faceted.
  BRepBndLib::Add(shape, b, Standard_False);
  if (b.IsVoid()) return setFail(ifail, SK_ERR_NO_GEOMETRY);
  // Get enlarges the box by its gap, which comes from the shape's tolerances. Clearing it first
  // gives the box without that margin.
  b.SetGap(0.0);
  // The order is the three low values and then the three high ones.
  b.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
  if (ifail) *ifail = 0;
}

void OUGEEF(const int* entity, const int* option, int* curve, double interval[2], int* sense, char* closed,
            int* ifail) {
  Entity* e = nullptr;
  if (!entity || !option || !curve || !interval || !sense) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*entity, 0, e)) return setFail(ifail, rc);
  const Entity* c = nullptr;
  if (e->cls == SK_CLASS_EDGE || e->cls == SK_CLASS_FIN) {
    // A fin answers with its edge's curve and runs along it when positive.
    const Entity* edge = e->cls == SK_CLASS_FIN ? find(e->edge) : e;
    if (!edge || !edge->geom) return setFail(ifail, SK_ERR_NO_GEOMETRY);
    c = find(edge->geom);
    *curve = edge->geom;
    interval[0] = edge->range[0];
    interval[1] = edge->range[1];
    *sense = e->cls == SK_CLASS_FIN ? (e->positive ? 1 : 0) : 1;
  } else if (isCurveClass(e->cls) && !e->curve.IsNull()) {
    c = e;
    *curve = *entity;
    interval[0] = e->range[0];
    interval[1] = e->range[1];
    *sense = 1;
  } else {
    return setFail(ifail, SK_ERR_WRONG_CLASS);
  }
  // closed is written only for option 1 and tells of the whole curve, not of the edge's interval:
  // an arc on a circle still answers 1.
  if (*option == 1 && closed) *closed = c->curve->IsClosed() ? 1 : 0;
  if (ifail) *ifail = 0;
}

void ENPOPC(const int* curve, const double* t, const int* nDerivs, double* out, int* ifail) {
  Entity* e = nullptr;
  // out needs room for 3 * (nDerivs + 1) doubles.
  if (!curve || !t || !nDerivs || !out || *nDerivs < 0 || *nDerivs > 3) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(*curve, e)) return setFail(ifail, rc);
  // Parameters a rounding error outside the range are let through, so a value computed for an end
  // point is not refused.
  if (*t < e->range[0] - Precision::PConfusion() || *t > e->range[1] + Precision::PConfusion())
    return setFail(ifail, SK_ERR_BAD_PARAMETER);
  try {
    gp_Pnt p;
    gp_Vec d1, d2, d3;
    if (*nDerivs == 0)
      e->curve->D0(*t, p);
    else if (*nDerivs == 1)
      e->curve->D1(*t, p, d1);
    else if (*nDerivs == 2)
      e->curve->D2(*t, p, d1, d2);
    else
      e->curve->D3(*t, p, d1, d2, d3);
    put(p.XYZ(), out);
    const gp_Vec* d[3] = {&d1, &d2, &d3};
    // With two derivatives the point is at 0, the first derivative at 3 and the second at 6.
    for (int k = 0; k < *nDerivs; ++k) put(d[k]->XYZ(), out + 3 * (k + 1));
  } catch (const Geom_UndefinedDerivative&) {
    // This exception is itself a Standard_Failure, so it has to be caught before the general case
    // to keep its own code.
    return setFail(ifail, SK_ERR_DERIVATIVES);
  } catch (const Standard_Failure&) {
    return setFail(ifail, SK_ERR_EVAL_FAILED);
  }
  if (ifail) *ifail = 0;
}

void ENCUPA(const int* curve, double interval[2], int* kind, int* ifail) {
  Entity* e = nullptr;
  if (!curve || !interval || !kind) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(*curve, e)) return setFail(ifail, rc);
  // The kind is tested from the strongest property down: a periodic curve is closed too, but is
  // reported as periodic.
  interval[0] = e->range[0];
  interval[1] = e->range[1];
  *kind = e->curve->IsPeriodic() ? SK_PARAM_PERIODIC : e->curve->IsClosed() ? SK_PARAM_CLOSED : SK_PARAM_BOUNDED;
  if (ifail) *ifail = 0;
}

void ENSUPA(const int* surf, int* uList, int* vList, int* ifail) {
  Entity* e = nullptr;
  if (!surf || !uList || !vList) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = getSurf(*surf, e)) return setFail(ifail, rc);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  e->surf->Bounds(u0, u1, v0, v1);
  std::vector<int> props[2];
  const bool periodic[2] = {e->surf->IsUPeriodic() != 0, e->surf->IsVPeriodic() != 0};
  const bool closedDir[2] = {e->surf->IsUClosed() != 0, e->surf->IsVClosed() != 0};
  const bool bounded[2] = {!Precision::IsInfinite(u0) && !Precision::IsInfinite(u1),
                           !Precision::IsInfinite(v0) && !Precision::IsInfinite(v1)};
  // A direction may carry several properties. The u direction of a full sphere is periodic and
  // bounded, and is not listed as closed since periodic already implies it.
  for (int k = 0; k < 2; ++k) {
    if (periodic[k]) props[k].push_back(SK_PARAM_PERIODIC);
    if (closedDir[k] && !periodic[k]) props[k].push_back(SK_PARAM_CLOSED);
    if (bounded[k]) props[k].push_back(SK_PARAM_BOUNDED);
  }
  // A direction degenerates at an end where the other direction's iso line is a point.
  if (bounded[0] && bounded[1]) {
    try {
      // For k = 0 the lines of constant v at both ends are tested, for k = 1 those of constant u.
      const double ends[2][2] = {{v0, v1}, {u0, u1}};
      for (int k = 0; k < 2; ++k)
        for (int s = 0; s < 2; ++s) {
          // Three points are compared because a closed line has equal ends without being a point;
          // the middle one tells them apart. On a sphere the lines at both v ends shrink to the
          // poles, so the v list gets the low and the high degeneracy.
          const gp_Pnt a = k == 0 ? e->surf->Value(u0, ends[0][s]) : e->surf->Value(ends[1][s], v0);
          const gp_Pnt m =
              k == 0 ? e->surf->Value(0.5 * (u0 + u1), ends[0][s]) : e->surf->Value(ends[1][s], 0.5 * (v0 + v1));
          const gp_Pnt b = k == 0 ? e->surf->Value(u1, ends[0][s]) : e->surf->Value(ends[1][s], v1);
          if (a.Distance(m) < Precision::Confusion() && b.Distance(m) < Precision::Confusion())
            props[1 - k].push_back(s == 0 ? SK_PARAM_DEGENERATE_LOW : SK_PARAM_DEGENERATE_HIGH);
        }
    } catch (const Standard_Failure&) {
      return setFail(ifail, SK_ERR_EVAL_FAILED);
    }
  }
  int* lists[2] = {uList, vList};
  // The lists are created last, so a failure above leaves no new entities in the session.
  for (int k = 0; k < 2; ++k) {
    *lists[k] = newEntity(SK_CLASS_LIST);
    find(*lists[k])->listType = SK_LIST_INT;
    find(*lists[k])->ints = props[k];
  }
  if (ifail) *ifail = 0;
}

void ENFAPR(const int* face, int* flag, int* ifail) {
  Entity* e = nullptr;
  if (!face || !flag) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*face, SK_CLASS_FACE, e)) return setFail(ifail, rc);
  if (!e->geom) return setFail(ifail, SK_ERR_NO_GEOMETRY);
  // Asks the underlying surface, not the face: a narrow patch on a cylinder also answers 1.
  const Handle(Geom_Surface)& s = find(e->geom)->surf;
  *flag = s->IsUClosed() || s->IsVClosed() ? 1 : 0;
  if (ifail) *ifail = 0;
}

void OUCOCU(const int* curve, const double interval[2], const double* chordTol, int* list, int* ifail) {
  Entity* e = nullptr;
  if (!curve || !interval || !chordTol || !list || !(*chordTol > 0.0) || !(interval[1] > interval[0]))
    return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = getCurve(*curve, e)) return setFail(ifail, rc);
  std::vector<double> pts;
  try {
    GeomAdaptor_Curve ac(e->curve, interval[0], interval[1]);
    // The points follow the curve within chordTol and also within a fixed angular deflection of
    // 0.5 radians, so bends are sampled even under a large chord tolerance.
    GCPnts_TangentialDeflection d(ac, interval[0], interval[1], 0.5, *chordTol);
    for (int i = 1; i <= d.NbPoints(); ++i) {
      const gp_Pnt p = d.Value(i);
      // Stored as a flat run of x, y, z, so the list holds three times as many reals as there are
      // points.
      pts.insert(pts.end(), {p.X(), p.Y(), p.Z()});
    }
  } catch (const Standard_Failure&) {
    return setFail(ifail, SK_ERR_EVAL_FAILED);
  }
  *list = newEntity(SK_CLASS_LIST);
  find(*list)->listType = SK_LIST_REAL;
  find(*list)->reals = std::move(pts);
  if (ifail) *ifail = 0;
}

// Finds the nearest point of the face and its surface parameters. The hints are accepted and
// ignored. Only the first point of the list is used, so reals after the third have no effect.
void CLPTFA(const int* pointList, const int* face, const int* nHints, const int* hintKinds, const int* hintLists,
            double closest[3], double uv[2], int* ifail) {
  (void)nHints;
  (void)hintKinds;
  (void)hintLists;
  Entity* l = nullptr;
  Entity* f = nullptr;
  if (!pointList || !face || !closest || !uv) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*pointList, SK_CLASS_LIST, l)) return setFail(ifail, rc);
  if (l->listType != SK_LIST_REAL || l->reals.size() < 3) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  const gp_Pnt p(l->reals[0], l->reals[1], l->reals[2]);
  if (int rc = get(*face, SK_CLASS_FACE, f)) return setFail(ifail, rc);
  BRepExtrema_DistShapeShape d;
  gp_Pnt c;
  if (int rc = closestOnShape(f->shape, p, nullptr, c, &d)) return setFail(ifail, rc);
  put(c.XYZ(), closest);
  try {
    // The solver knows the surface parameters only when the nearest point lies inside the face. On
    // an edge or vertex the point is projected back onto the surface, within the face's parameter
    // box.
    if (d.SupportTypeShape2(1) == BRepExtrema_IsInFace) {
      d.ParOnFaceS2(1, uv[0], uv[1]);
    } else {
      // The indices 0, 2, 1, 3 reorder uvbox, which keeps both low values first, into the low and
      // high pairs the library expects.
      GeomAPI_ProjectPointOnSurf proj(c, find(f->geom)->surf, f->uvbox[0], f->uvbox[2], f->uvbox[1], f->uvbox[3]);
      if (proj.NbPoints() < 1) return setFail(ifail, SK_ERR_EVAL_FAILED);
      proj.LowerDistanceParameters(uv[0], uv[1]);
    }
  } catch (const Standard_Failure&) {
    return setFail(ifail, SK_ERR_EVAL_FAILED);
  }
  if (ifail) *ifail = 0;
}

// Measures each entity in the tag list and returns the nearest as a new one-item list. An entity
// of the wrong class or a failed measurement ends the call, even if others were nearer. The hint
// is ignored.
void CLPTEN(const double xyz[3], const int* tagList, const int* hint, int* found, double closest[3], double* t,
            int* ifail) {
  (void)hint;
  Entity* l = nullptr;
  if (!xyz || !tagList || !found || !closest || !t) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*tagList, SK_CLASS_LIST, l)) return setFail(ifail, rc);
  if (l->listType != SK_LIST_TAG || l->ints.empty()) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  const std::vector<int> tags = l->ints;
  const gp_Pnt p(xyz[0], xyz[1], xyz[2]);
  double best = 1e300;
  int bestTag = 0;
  gp_Pnt bestPoint;
  for (int tag : tags) {
    TopoDS_Shape shape;
    if (int rc = topolShape(tag, shape)) return setFail(ifail, rc);
    double dist = 0.0;
    gp_Pnt c;
    if (int rc = closestOnShape(shape, p, &dist, c)) return setFail(ifail, rc);
    // The strict comparison keeps the earlier entity when two are equally near.
    if (dist < best) best = dist, bestTag = tag, bestPoint = c;
  }
  *t = 0.0;
  const Entity* e = find(bestTag);
  // Only an edge with a curve has a parameter to report; for faces, bodies and vertices t stays 0.
  if (e->cls == SK_CLASS_EDGE && e->geom) {
    const Entity* c = find(e->geom);
    GeomAPI_ProjectPointOnCurve proj(bestPoint, c->curve, e->range[0], e->range[1]);
    if (proj.NbPoints() > 0) *t = proj.LowerDistanceParameter();
  }
  put(bestPoint.XYZ(), closest);
  *found = newEntity(SK_CLASS_LIST);
  find(*found)->listType = SK_LIST_TAG;
  find(*found)->ints = {bestTag};
  if (ifail) *ifail = 0;
}

void ENPIFA(const int* face, const int* n, const double* uv, int* tokens, int* ifail) {
  Entity* f = nullptr;
  // With n = 0 both arrays may be null.
  if (!face || !n || *n < 0 || (*n > 0 && (!uv || !tokens))) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*face, SK_CLASS_FACE, f)) return setFail(ifail, rc);
  try {
    // The face is classified in its forward orientation, so the answer does not depend on which
    // way the face is turned.
    const TopoDS_Face fwd = TopoDS::Face(f->shape.Oriented(TopAbs_FORWARD));
    for (int i = 0; i < *n; ++i) {
      BRepClass_FaceClassifier c(fwd, gp_Pnt2d(uv[2 * i], uv[2 * i + 1]), Precision::PConfusion());
      const TopAbs_State s = c.State();
      // Any state other than in or on, an undecided one included, is reported as outside.
      tokens[i] = s == TopAbs_IN ? SK_PIF_INSIDE : s == TopAbs_ON ? SK_PIF_ON_BOUNDARY : SK_PIF_OUTSIDE;
    }
  } catch (const Standard_Failure&) {
    return setFail(ifail, SK_ERR_EVAL_FAILED);
  }
  if (ifail) *ifail = 0;
}

// Wraps PK_TOPOL_eval_mass_props and returns five lists of reals: amount, mass, centre (3),
// inertia (9, row by row) and periphery. A null accuracy becomes 0. The lists are created only
// after the evaluation succeeded.
void MASSPR(const int* n, const int* entities, const double* accuracy, int lists[5], int* ifail) {
  if (!n || !entities || !lists) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  double amount = 0, mass = 0, cog[3], inertia[9], periphery = 0;
  if (int rc =
          PK_TOPOL_eval_mass_props(*n, entities, accuracy ? *accuracy : 0.0, &amount, &mass, cog, inertia, &periphery))
    return setFail(ifail, rc);
  const std::vector<double> values[5] = {
      {amount}, {mass}, {cog[0], cog[1], cog[2]}, std::vector<double>(inertia, inertia + 9), {periphery}};
  for (int k = 0; k < 5; ++k) {
    lists[k] = newEntity(SK_CLASS_LIST);
    find(lists[k])->listType = SK_LIST_REAL;
    find(lists[k])->reals = values[k];
  }
  if (ifail) *ifail = 0;
}

void OUTSFA(const int* face, int* surf, int* sense, int* surfClass, double uRange[2], double vRange[2], int* uPeriodic,
            int* vPeriodic, int* nLoops, int* ifail) {
  Entity* e = nullptr;
  if (!face || !surf || !sense || !surfClass || !uRange || !vRange || !uPeriodic || !vPeriodic || !nLoops)
    return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  if (int rc = get(*face, SK_CLASS_FACE, e)) return setFail(ifail, rc);
  const Entity* s = e->geom ? find(e->geom) : nullptr;
  if (!s) return setFail(ifail, SK_ERR_NO_GEOMETRY);
  *surf = e->geom;
  *sense = e->shape.Orientation() == TopAbs_REVERSED ? 0 : 1;
  *surfClass = s->cls;
  // The ranges are those of the face's parameter box, not of the whole surface, whereas the
  // periodic flags describe the surface. The box keeps u at 0 and 2 and v at 1 and 3.
  uRange[0] = e->uvbox[0];
  uRange[1] = e->uvbox[2];
  vRange[0] = e->uvbox[1];
  vRange[1] = e->uvbox[3];
  *uPeriodic = s->surf->IsUPeriodic() ? 1 : 0;
  *vPeriodic = s->surf->IsVPeriodic() ? 1 : 0;
  *nLoops = static_cast<int>(e->loops.size());
  if (ifail) *ifail = 0;
}
