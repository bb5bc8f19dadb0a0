// Rational Bezier nets of the spans of B-spline curves and the patches of
// B-spline surfaces, had by blossoming their knots, and the boxes that
// hold them: with positive weights a net's Cartesian points hold its piece
// in their convex hull, so the box of the points holds every point of the
// piece, and the halves cut by de Casteljau's rule hold their halves.
//
// Nets are homogeneous (w x, w y, w z, w) in the blob's placement and run
// along the blob's own parameters over [0, 1].
#pragma once

#include <cstdint>
#include <vector>

namespace sgmix {

// Orders a net may have each way.
constexpr int kNetMaxOrder = 16;

// The box of the Cartesian points of count homogeneous points; false when a
// weight is not positive or a value not finite.
bool netBox(const double* net, int count, double* lo, double* hi);

// The spans of a B-spline curve (form 102) that meet its range, in the
// order of its parameter t: each span's stretch of [0, 1] and its net of
// degree + 1 points along t. ok false for other forms, counts or knots out
// of order, a range outside the knots' domain, weights that are not
// positive, or a net that does not give the evaluator's points inside its
// span.
struct CurveNets {
  bool ok = false;
  int degree = 0;
  std::vector<double> ta, tb;
  std::vector<double> nets;  // 4 (degree + 1) doubles a span
};
CurveNets curveNetsOf(const int32_t* blob);

// The patches of a B-spline surface (form 1001) between its distinct knots
// inside its ranges, in the blob's (u, v): each patch's rectangle, its net
// (degree pu along u, pv along v; point i + (pu + 1) j) and whether the net
// gives the evaluator's points inside the patch (exact). ok false where the
// surface has no nets (other forms, bad counts, ranges outside the knots'
// domain, weights that are not positive).
struct SurfaceNets {
  bool ok = false;
  int pu = 0, pv = 0;
  std::vector<double> ua, ub, va, vb;
  std::vector<double> nets;  // 4 (pu + 1) (pv + 1) doubles a patch
  std::vector<char> exact;
};
SurfaceNets surfaceNetsOf(const int32_t* blob);

// The point of a curve net of degree p at s (de Casteljau); false where the
// weight there is not positive.
bool curveNetPoint(const double* net, int p, double s, double* out);
// The point of a patch net at (s, t).
bool patchNetPoint(const double* net, int pu, int pv, double s, double t, double* out);
// The halves of a curve net of degree p at its middle.
void halveCurveNet(const double* net, int p, double* left, double* right);
// The halves of a patch net at its middle along u (alongU) or along v.
void halvePatchNet(const double* net, int pu, int pv, bool alongU, double* first, double* second);

}  // namespace sgmix
