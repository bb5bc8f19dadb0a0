// The surface pairs of the intersection table, each built twice: as blobs
// for the tracer and as the modelling library's surfaces over the same
// parameter domains.
#pragma once

#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ixfixtures.h"

namespace ixocct {

using ixtest::word;

struct Surface {
  std::vector<int32_t> blob;
  Handle(Geom_Surface) occ;
};

struct Pair {
  std::string name;
  Surface a, b;
};

inline double fl(double x) { return static_cast<float>(x); }

// A surface of the library trimmed to the blob's domain.
inline Handle(Geom_Surface) trimmed(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1) {
  return new Geom_RectangularTrimmedSurface(s, fl(u0), fl(u1), fl(v0), fl(v1));
}

// Cylinder of radius r about the axis of the frame (origin o, direction z,
// x direction x), angles [a0, a1], heights [h0, h1].
inline Surface cylinder(double r, const gp_Ax3& frame, double a0, double a1, double h0, double h1, bool closed) {
  const gp_Dir X = frame.XDirection(), Y = frame.YDirection(), Z = frame.Direction();
  const gp_Pnt o = frame.Location();
  const double m[12] = {X.X(), Y.X(), Z.X(), o.X(), X.Y(), Y.Y(), Z.Y(), o.Y(), X.Z(), Y.Z(), Z.Z(), o.Z()};
  Surface s;
  s.blob = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, a0, a1, h0, h1, {r}, m);
  if (closed) s.blob[22] = 1;
  const Handle(Geom_Surface) c = new Geom_CylindricalSurface(frame, r);
  s.occ = closed ? Handle(Geom_Surface)(new Geom_RectangularTrimmedSurface(c, fl(h0), fl(h1), false))
                 : trimmed(c, a0, a1, h0, h1);
  return s;
}

// Plane z = c over [x0, x1] x [y0, y1].
inline Surface plane(double c, double x0, double x1, double y0, double y1) {
  const double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, c};
  Surface s;
  s.blob = ixtest::surface(SGM_SURFACE_FORM_PLANE, x0, x1, y0, y1, {}, m);
  s.occ = trimmed(new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, fl(c)), gp::DZ(), gp::DX())), x0, x1, y0, y1);
  return s;
}

// The rows of the placement of a frame: x, y and z directions as columns,
// the origin as the fourth.
inline std::vector<double> frameRows(const gp_Ax3& frame) {
  const gp_Dir X = frame.XDirection(), Y = frame.YDirection(), Z = frame.Direction();
  const gp_Pnt o = frame.Location();
  return {X.X(), Y.X(), Z.X(), o.X(), X.Y(), Y.Y(), Z.Y(), o.Y(), X.Z(), Y.Z(), Z.Z(), o.Z()};
}

// The plane of the frame over [x0, x1] x [y0, y1] of its own coordinates.
inline Surface planeIn(const gp_Ax3& frame, double x0, double x1, double y0, double y1) {
  const std::vector<double> m = frameRows(frame);
  Surface s;
  s.blob = ixtest::surface(SGM_SURFACE_FORM_PLANE, x0, x1, y0, y1, {}, m.data());
  s.occ = trimmed(new Geom_Plane(frame), x0, x1, y0, y1);
  return s;
}

// Whole cone about the z axis with its apex at the origin: radius k z for
// heights [h0, h1].
inline Surface cone(double k, double h0, double h1) {
  Surface s;
  s.blob = ixtest::surface(SGM_SURFACE_FORM_CONE, 0, 2 * M_PI, h0, h1, {k});
  s.blob[22] = 1;
  const double angle = std::atan(fl(k)), c = std::cos(angle);
  const Handle(Geom_Surface) g = new Geom_ConicalSurface(gp_Ax3(gp::XOY()), angle, 0.0);
  s.occ = new Geom_RectangularTrimmedSurface(g, fl(h0) / c, fl(h1) / c, false);
  return s;
}

// Whole torus of radii R and r about the z axis of the frame.
inline Surface torusIn(const gp_Ax3& frame, double big, double r) {
  const std::vector<double> m = frameRows(frame);
  Surface s;
  s.blob = ixtest::surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {big, r, 0, 2 * M_PI, 0, 2 * M_PI}, m.data());
  s.blob[22] = s.blob[23] = 1;
  s.occ = new Geom_ToroidalSurface(frame, big, r);
  return s;
}

// Whole sphere of radius r about the origin.
inline Surface sphere(double r) {
  Surface s;
  s.blob = ixtest::surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {r});
  s.blob[22] = 1;
  s.occ = new Geom_SphericalSurface(gp_Ax3(gp::XOY()), r);
  return s;
}

// Whole torus of radii R and r about the z axis.
inline Surface torus(double big, double r) {
  Surface s;
  s.blob = ixtest::surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {big, r, 0, 2 * M_PI, 0, 2 * M_PI});
  s.blob[22] = s.blob[23] = 1;
  s.occ = new Geom_ToroidalSurface(gp_Ax3(gp::XOY()), big, r);
  return s;
}

// Bicubic B-spline over a 5 x 5 net from the point function, uniform knots
// with one interior knot in each direction.
inline Surface bspline(const std::function<gp_Pnt(int, int)>& point) {
  const int a = 5, b = 5;
  const std::vector<double> knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  Surface s;
  std::vector<int32_t> data = {a, b, 4, 4, 0};
  for (double x : knots) data.push_back(word(x));
  for (double x : knots) data.push_back(word(x));
  TColgp_Array2OfPnt poles(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const gp_Pnt p = point(i, j);
      data.insert(data.end(), {word(p.X()), word(p.Y()), word(p.Z())});
      poles.SetValue(i + 1, j + 1, gp_Pnt(fl(p.X()), fl(p.Y()), fl(p.Z())));
    }
  s.blob = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data);
  TColStd_Array1OfReal k(1, 3);
  TColStd_Array1OfInteger mult(1, 3);
  k.SetValue(1, 0), k.SetValue(2, 0.5), k.SetValue(3, 1);
  mult.SetValue(1, 4), mult.SetValue(2, 1), mult.SetValue(3, 4);
  s.occ = new Geom_BSplineSurface(poles, k, k, mult, mult, 3, 3);
  return s;
}

// The table: two cylinders in a T, a sphere and a plane, a torus and a
// plane (two branches), two B-spline sheets, a cylinder resting on a plane.
inline std::vector<Pair> pairs() {
  std::vector<Pair> t;
  // The main pipe along z (radius 1), the branch along x (radius 0.6)
  // from the main pipe's axis outwards.
  t.push_back({"cylinders-T", cylinder(1.0, gp_Ax3(gp::XOY()), 0, 2 * M_PI, -2, 2, true),
               cylinder(0.6, gp_Ax3(gp_Pnt(0, 0, 0), gp::DX(), gp::DY()), 0, 2 * M_PI, 0, 3, true)});
  t.push_back({"sphere-plane", sphere(2.0), plane(1.0, -3, 3, -3, 3)});
  t.push_back({"torus-plane", torus(3.0, 1.0), plane(0.5, -5, 5, -5, 5)});
  t.push_back({"bspline-bspline",
               bspline([](int i, int j) { return gp_Pnt(i, j, 0.4 * std::sin(0.8 * i) * std::cos(0.5 * j)); }),
               bspline([](int i, int j) {
                 return gp_Pnt(2.0 + 0.3 * std::sin(0.9 * j) + 0.1 * i, -0.5 + 1.25 * j, -1.5 + 0.75 * i);
               })});
  // Axis along x at height 1: the lowest generator (angle 0, the middle of
  // the angle range) touches z = 0.
  t.push_back({"tangent-cylinder-plane",
               cylinder(1.0, gp_Ax3(gp_Pnt(0, 0, 1), gp::DX(), gp_Dir(0, 0, -1)), -M_PI / 2, M_PI / 2, 0, 4, false),
               plane(0.0, -1, 5, -2, 2)});
  return t;
}

// The table and three more pairs: a cone cut by a tilted plane (an
// ellipse), a sphere pierced by an off-axis cylinder (two loops) and two
// tori, the second tilted and shifted.
inline std::vector<Pair> widePairs() {
  std::vector<Pair> t = pairs();
  t.push_back({"cone-plane", cone(0.5, 0.25, 4.0),
               planeIn(gp_Ax3(gp_Pnt(0, 0, 2), gp_Dir(-0.25, 0, 1), gp_Dir(1, 0, 0.25)), -4, 4, -4, 4)});
  t.push_back({"sphere-cylinder", sphere(2.0),
               cylinder(1.0, gp_Ax3(gp_Pnt(0.8, 0, 0), gp::DZ(), gp::DX()), 0, 2 * M_PI, -3, 3, true)});
  t.push_back({"torus-torus", torusIn(gp_Ax3(gp::XOY()), 3.0, 1.0),
               torusIn(gp_Ax3(gp_Pnt(2.0, 0.5, 0.3), gp_Dir(0.2, 0, 1), gp_Dir(1, 0, -0.2)), 3.0, 1.0)});
  return t;
}

}  // namespace ixocct
