// Reference section mechanics for the beam property tests: exact area
// moments of polygon outlines (Green's theorem), independent of the library.
#pragma once

#include <cmath>
#include <vector>

namespace blref {

struct Pt {
  double y, z;
};
using Poly = std::vector<Pt>;

// Axis-aligned rectangle z0..z1 by y0..y1, counter-clockwise in (z, y).
inline Poly rect(double z0, double z1, double y0, double y1) { return {{y0, z0}, {y0, z1}, {y1, z1}, {y1, z0}}; }

// Area moments about the centroid; polygons counter-clockwise in (z, y) add,
// clockwise ones subtract.
struct Moments {
  double area = 0, yc = 0, zc = 0;
  double iyy = 0;  // integral of (y - yc)^2
  double izz = 0;  // integral of (z - zc)^2
  double iyz = 0;  // integral of (y - yc)(z - zc)
};

inline Moments moments(const std::vector<Poly>& polys) {
  double a = 0, sy = 0, sz = 0, syy = 0, szz = 0, syz = 0;
  for (const Poly& p : polys) {
    for (size_t i = 0; i < p.size(); ++i) {
      const Pt& q0 = p[i];
      const Pt& q1 = p[(i + 1) % p.size()];
      // x = z, y = y in the usual planar formulas.
      const double x0 = q0.z, y0 = q0.y, x1 = q1.z, y1 = q1.y;
      const double c = x0 * y1 - x1 * y0;
      a += c / 2;
      sz += (x0 + x1) * c / 6;
      sy += (y0 + y1) * c / 6;
      syy += (y0 * y0 + y0 * y1 + y1 * y1) * c / 12;
      szz += (x0 * x0 + x0 * x1 + x1 * x1) * c / 12;
      syz += (x0 * y1 + 2 * x0 * y0 + 2 * x1 * y1 + x1 * y0) * c / 24;
    }
  }
  Moments m;
  m.area = a;
  m.yc = sy / a;
  m.zc = sz / a;
  m.iyy = syy - a * m.yc * m.yc;
  m.izz = szz - a * m.zc * m.zc;
  m.iyz = syz - a * m.yc * m.zc;
  return m;
}

// Saint-Venant torsion of thin open walls: sum of length * t^3 / 3.
struct Wall {
  double length, t;
};
inline double openTorsion(const std::vector<Wall>& walls) {
  double j = 0;
  for (const Wall& w : walls) j += w.length * w.t * w.t * w.t / 3;
  return j;
}

// Bredt: single-cell closed section of enclosed mid-line area am and
// sum of (wall length / wall thickness).
inline double bredt(double am, double sumLengthOverT) { return 4 * am * am / sumLengthOverT; }

// Thin-walled channel of flange length b (to the web mid-line), flange
// thickness tf, flange distance h, web thickness tw: shear-centre distance
// from the web mid-line and warping constant.
inline double channelShearCentre(double b, double tf, double h, double tw) {
  return 3 * b * b * tf / (6 * b * tf + h * tw);
}
inline double channelWarping(double b, double tf, double h, double tw) {
  return tf * b * b * b * h * h * (3 * b * tf + 2 * h * tw) / (12 * (6 * b * tf + h * tw));
}

}  // namespace blref
