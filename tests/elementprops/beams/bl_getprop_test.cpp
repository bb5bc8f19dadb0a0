// Section properties of every standard type against independent section
// mechanics: exact area moments of the outline, thin-wall and Bredt torsion,
// shear areas, textbook shear centres and warping constants.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "elementprops/beams/BLGetProp.h"
#include "tests/elementprops/beams/bl_reference.h"

namespace {

using blref::Poly;
using blref::rect;
using blref::Wall;

// Serves two purposes: in Expect it marks a value that blNear skips or that falls back to a
// default, and in the rejection table it is a bad dimension.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = 3.14159265358979323846;

// What a section should give, in its drawing frame (y up, z across).
struct Expect {
  std::vector<Poly> polys;                          // the outline (empty: circular, use area/i below)
  double area = 0, i1 = 0, i2 = 0, yc = 0, zc = 0;  // for circular sections
  double j = 0, k1 = 0, k2 = 0;
  double pts[8] = {};                 // C, D, E, F as (y, z) in the drawing frame
  double refY = kNaN, refZ = kNaN;    // tapered reference point (NaN: centroid)
  double cw = kNaN;                   // warping constant (NaN: not checked here)
  bool ny = false, nz = false;        // tapered centroid offsets written
  double tapK1 = kNaN, tapK2 = kNaN;  // tapered shear factors when they differ
};

// Takes the four points as y, z pairs in the order C, D, E, F. The list must not exceed the 8
// entries of pts.
void blSetPts(Expect& e, std::initializer_list<double> p) {
  int k = 0;
  for (double v : p) e.pts[k++] = v;
}

// Reference geometry per type; dims in the type's stored order.
Expect blExpect(const std::string& type, const std::vector<double>& d) {
  // Each branch fills what its type needs: outline, torsion constant, shear factors, points and,
  // for the tapered record, reference point and warping constant. Area and moments of outlined
  // types are added at the end. The dimension list must have the full length for its type, since
  // the branches index it directly.
  Expect e;
  if (type == "ROD") {
    const double r = d[0];
    e.area = kPi * r * r;
    e.i1 = e.i2 = kPi * std::pow(r, 4) / 4;
    e.j = kPi * std::pow(r, 4) / 2;  // polar moment
    e.k1 = e.k2 = 0.9;
    blSetPts(e, {r, 0, 0, r, -r, 0, 0, -r});
  } else if (type == "TUBE") {
    const double ro = d[0], ri = d[1];
    e.area = kPi * (ro * ro - ri * ri);
    e.i1 = e.i2 = kPi * (std::pow(ro, 4) - std::pow(ri, 4)) / 4;
    // For a circular ring the polar moment is the sum of the two equal area moments. Radii 2 and 1
    // give i1 = 15 pi / 4 = 11.78 and j = 23.56.
    e.j = 2 * e.i1;
    e.k1 = e.k2 = 0.5;
    e.tapK1 = e.tapK2 = 0;  // the tube's general-section service gives none
    blSetPts(e, {ro, 0, 0, ro, -ro, 0, 0, -ro});
  } else if (type == "L") {
    const double w = d[0], h = d[1], t1 = d[2], t2 = d[3];
    // The arguments of rect are z from, z to, y from, y to. The upright leg starts at t1, above
    // the other leg, so the corner is counted once; overlapping rectangles would add its area
    // twice.
    e.polys = {rect(0, w, 0, t1), rect(0, t2, t1, h)};
    // Torsion takes each leg up to the mid-line of the other, as length and thickness, while the
    // area above uses the exact outline.
    e.j = blref::openTorsion({{w - t2 / 2, t1}, {h - t1 / 2, t2}});
    const double a = w * t1 + (h - t1) * t2;
    // A shear factor here is the area of the walls along that direction over the whole area. For
    // 3, 4, 0.5, 0.3 the upright has 1.05 of 2.55, giving 0.412.
    e.k1 = (h - t1) * t2 / a;
    e.k2 = (w - t2) * t1 / a;
    blSetPts(e, {h, t2, 0, w, 0, 0, h, 0});
    e.refY = t1 / 2;  // leg mid-lines meet at the shear centre
    e.refZ = t2 / 2;
    e.cw = (std::pow((h - t1 / 2) * t2, 3) + std::pow((w - t2 / 2) * t1, 3)) / 36;
    e.ny = e.nz = true;
  } else if (type == "I") {
    const double h = d[0], a = d[1], b = d[2], tw = d[3], ta = d[4], tb = d[5];
    e.polys = {rect(-a / 2, a / 2, 0, ta), rect(-tw / 2, tw / 2, ta, h - tb), rect(-b / 2, b / 2, h - tb, h)};
    // hf is the distance between flange mid-planes and hw the clear web height. For 10, 6, 4, 0.5,
    // 0.8, 0.6 they are 9.3 and 8.6; torsion and warping need the first, the web area the second.
    const double hf = h - (ta + tb) / 2, hw = h - ta - tb;
    e.j = blref::openTorsion({{a, ta}, {b, tb}, {hf, tw}});
    const double area = a * ta + b * tb + hw * tw;
    e.k1 = tw * hw / area;
    e.k2 = 5.0 / 6 * (a * ta + b * tb) / area;
    blSetPts(e, {h, b / 2, 0, a / 2, 0, -a / 2, h, -b / 2});
    const double ia = ta * a * a * a / 12, ib = tb * b * b * b / 12;
    // The centre lies nearer the flange that is stiffer sideways. With ia = 14.4 and ib = 3.2 it
    // is 0.4 + 9.3 * 3.2 / 17.6 = 2.0909 above the bottom; equal flanges put it halfway between
    // their mid-planes.
    e.refY = ta / 2 + hf * ib / (ia + ib);  // shear centre between the flanges
    e.refZ = 0;
    e.cw = hf * hf * ia * ib / (ia + ib);
    e.ny = true;
  } else if (type == "CHAN") {
    const double w = d[0], h = d[1], tw = d[2], tf = d[3];
    e.polys = {rect(0, tw, 0, h), rect(tw, w, 0, tf), rect(tw, w, h - tf, h)};
    const double b = w - tw / 2, hm = h - tf;
    e.j = blref::openTorsion({{b, tf}, {b, tf}, {hm, tw}});
    // The web rectangle runs the full height, so the flanges add only w - tw each. The factors
    // below use the clear web height, so the two corner pieces count in neither and k1 + k2 stays
    // below 1.
    const double area = 2 * (w - tw) * tf + h * tw;
    e.k1 = tw * (h - 2 * tf) / area;
    e.k2 = 2 * tf * (w - tw) / area;
    blSetPts(e, {h, w, 0, w, 0, 0, h, 0});
    e.refY = h / 2;
    // The shear centre lies behind the web, on the side away from the flanges. The frame starts at
    // the back of the web, so its offset is taken from the mid-line at tw / 2.
    e.refZ = tw / 2 - blref::channelShearCentre(b, tf, hm, tw);
    e.cw = blref::channelWarping(b, tf, hm, tw);
    e.nz = true;
  } else if (type == "T") {
    const double w = d[0], h = d[1], tf = d[2], tw = d[3];
    e.polys = {rect(-tw / 2, tw / 2, 0, h - tf), rect(-w / 2, w / 2, h - tf, h)};
    e.j = blref::openTorsion({{w, tf}, {h - tf / 2, tw}});
    const double area = w * tf + (h - tf) * tw;
    e.k1 = (h - tf) * tw / area;
    e.k2 = tf * w / area;
    blSetPts(e, {h, 0, h, w / 2, 0, 0, h, -w / 2});
    // The walls of a T meet at the flange mid-plane, so shear flow in either wall has no moment
    // about that point.
    e.refY = h - tf / 2;  // flange mid-plane
    e.refZ = 0;
    e.cw = std::pow(w * tf, 3) / 144 + std::pow((h - tf / 2) * tw, 3) / 36;
    e.ny = true;
  } else if (type == "BOX") {
    const double b = d[0], h = d[1], t1 = d[2], t2 = d[3];
    e.polys = {rect(-b / 2, b / 2, -h / 2, -h / 2 + t1), rect(-b / 2, b / 2, h / 2 - t1, h / 2),
               rect(-b / 2, -b / 2 + t2, -h / 2 + t1, h / 2 - t1), rect(b / 2 - t2, b / 2, -h / 2 + t1, h / 2 - t1)};
    const double bm = b - t2, hm = h - t1;
    // Bredt's formula takes the area inside the wall mid-lines and the sum of wall length over
    // thickness. For 4, 6, 0.3, 0.2 these are 3.8 * 5.7 = 21.66 and 82.33, so J is 4 * 21.66 *
    // 21.66 / 82.33 = 22.79.
    e.j = blref::bredt(bm * hm, 2 * bm / t1 + 2 * hm / t2);
    const double area = b * h - (b - 2 * t2) * (h - 2 * t1);
    e.k1 = 2 * (h - 2 * t1) * t2 / area;
    e.k2 = 2 * (b - 2 * t2) * t1 / area;
    blSetPts(e, {h / 2, b / 2, -h / 2, b / 2, -h / 2, -b / 2, h / 2, -b / 2});
  } else if (type == "BAR") {
    const double b = d[0], h = d[1];
    e.polys = {rect(-b / 2, b / 2, -h / 2, h / 2)};
    // The formula needs the longer side as l, whichever dimension that is: 2 by 3 gives l = 3, s =
    // 2 and J = 4.695.
    const double l = std::max(b, h), s = std::min(b, h);  // Roark's rectangle
    e.j = l * s * s * s * (1.0 / 3 - 0.21 * s / l * (1 - std::pow(s / l, 4) / 12));
    e.k1 = e.k2 = 5.0 / 6;
    blSetPts(e, {h / 2, b / 2, -h / 2, b / 2, -h / 2, -b / 2, h / 2, -b / 2});
  } else if (type == "H") {
    // Here b is the thickness of both uprights together, so each one is b / 2 wide and the outer
    // faces lie at z = (a + b) / 2 on either side.
    const double a = d[0], b = d[1], h = d[2], w = d[3];
    e.polys = {rect(-a / 2 - b / 2, -a / 2, -h / 2, h / 2), rect(-a / 2, a / 2, -w / 2, w / 2),
               rect(a / 2, a / 2 + b / 2, -h / 2, h / 2)};
    e.j = blref::openTorsion({{h, b / 2}, {h, b / 2}, {a, w}});
    const double area = a * w + b * h;
    e.k1 = 5.0 / 6 * b * h / area;
    e.k2 = a * w / area;
    const double z = (a + b) / 2;
    blSetPts(e, {h / 2, z, -h / 2, z, -h / 2, -z, h / 2, -z});
    const double dist = a + b / 2, ip = (b / 2) * h * h * h / 12;
    e.cw = dist * dist * ip / 2;  // two equal flanges
  } else if (type == "Z") {
    const double a = d[0], b = d[1], h = d[2], hw = d[3];
    e.polys = {rect(-b / 2, b / 2 + a, -hw / 2, -h / 2), rect(-b / 2, b / 2, -h / 2, h / 2),
               rect(-b / 2 - a, b / 2, h / 2, hw / 2)};
    // h is the clear web height and hw the overall height, so their difference is shared by two
    // flanges. The section is point-symmetric about the origin, which is its centroid, so no
    // reference point has to be set.
    const double tf = (hw - h) / 2;
    e.j = blref::openTorsion({{a + b, tf}, {a + b, tf}, {h, b}});
    const double area = (a + b) * (hw - h) + b * h;
    e.k1 = b * h / area;
    e.k2 = a * (hw - h) / area;
    blSetPts(e, {hw / 2, b / 2, -hw / 2, b / 2 + a, -hw / 2, -b / 2, hw / 2, -b / 2 - a});
    const double bf = b / 2 + a, hm = (h + hw) / 2, tw = b;  // Z-shape warping
    e.cw = tf * bf * bf * bf * hm * hm / 12 * (bf * tf + 2 * hm * tw) / (2 * bf * tf + hm * tw);
  } else if (type == "BOX1") {
    // The walls are, in order, top, bottom, the one at positive z and the one at negative z. All
    // four may differ, which moves the centroid off both axes of the frame and gives a nonzero
    // I12.
    const double a = d[0], b = d[1], t1 = d[2], t2 = d[3], t3 = d[4], t4 = d[5];
    e.polys = {rect(-a / 2, a / 2, 0, t2), rect(-a / 2, a / 2, b - t1, b), rect(a / 2 - t3, a / 2, t2, b - t1),
               rect(-a / 2, -a / 2 + t4, t2, b - t1)};
    const double am = a - (t3 + t4) / 2, bm = b - (t1 + t2) / 2;
    e.j = blref::bredt(am * bm, am / t1 + am / t2 + bm / t3 + bm / t4);
    const double g = b - t1 - t2, o = a - t3 - t4, area = a * (t1 + t2) + g * (t3 + t4);
    e.k1 = g * (t3 + t4) / area;
    e.k2 = o * (t1 + t2) / area;
    blSetPts(e, {b, a / 2, 0, a / 2, 0, -a / 2, b, -a / 2});
    e.ny = e.nz = true;  // reference point: checked with worked values
  } else if (type == "CROSS") {
    const double a = d[0], b = d[1], h = d[2], w = d[3];
    e.polys = {rect(-b / 2 - a / 2, -b / 2, -w / 2, w / 2), rect(-b / 2, b / 2, -h / 2, h / 2),
               rect(b / 2, b / 2 + a / 2, -w / 2, w / 2)};
    e.j = blref::openTorsion({{h, b}, {a, w}});
    const double area = a * w + b * h;
    e.k1 = b * h / area;
    // The horizontal arm is taken straight through the upright, so the crossing counts in both
    // factors and their sum may exceed 1: for 3, 1, 4, 0.5 they are 4 / 5.5 and 2 / 5.5.
    e.k2 = w * (a + b) / area;
    blSetPts(e, {h / 2, 0, 0, (a + b) / 2, -h / 2, 0, 0, -(a + b) / 2});
    // The cubes are of the wall areas: 4 and 2 for the same dimensions, so cw = (64 + 8) / 144 =
    // 0.5.
    e.cw = (std::pow(h * b, 3) + std::pow((a + b) * w, 3)) / 144;  // cruciform
  } else if (type == "HEXA") {
    const double a = d[0], b = d[1], h = d[2];
    // Corners are given as y, z, the reverse of the order rect takes. The tips lie at z = -b / 2
    // and b / 2, and a is how far each sloping side reaches inwards; the area is h * (b - a).
    e.polys = {
        {{0, -b / 2}, {-h / 2, -b / 2 + a}, {-h / 2, b / 2 - a}, {0, b / 2}, {h / 2, b / 2 - a}, {h / 2, -b / 2 + a}}};
    e.j = 0.133 * h * (b - a) * h * h;  // the library's empirical hexagon constant
    e.k1 = kNaN;                        // series values: checked with worked values
    e.k2 = kNaN;
    blSetPts(e, {h / 2, 0, -h / 2, 0, 0, b / 2, 0, -b / 2});
  } else if (type == "HAT") {
    const double ht = d[0], t = d[1], w = d[2], wf = d[3];
    e.polys = {rect(-w / 2 + t, w / 2 - t, ht - t, ht), rect(w / 2 - t, w / 2, 0, ht), rect(-w / 2, -w / 2 + t, 0, ht),
               rect(w / 2, w / 2 + wf, 0, t), rect(-w / 2 - wf, -w / 2, 0, t)};
    e.j = blref::openTorsion({{w - 2 * t, t}, {ht, t}, {ht, t}, {wf, t}, {wf, t}});
    const double area = t * (w - 2 * t) + 2 * ht * t + 2 * wf * t;
    // Each upright loses t at the crown and t at the brim, pieces that belong to the horizontal
    // walls.
    e.k1 = 2 * t * (ht - 2 * t) / area;
    e.k2 = t * (w + 2 * wf - 2 * t) / area;
    blSetPts(e, {ht, w / 2, 0, wf + w / 2, 0, -(wf + w / 2), ht, -w / 2});
    e.ny = true;
  } else if (type == "T1") {
    const double h = d[0], a = d[1], b = d[2], w = d[3];
    // The upright flange is centred on z = 0 and the stem points to negative z, so the centroid
    // has a negative z while the reference point stays at 0.
    e.polys = {rect(-b / 2, b / 2, -h / 2, h / 2), rect(-b / 2 - a, -b / 2, -w / 2, w / 2)};
    e.j = blref::openTorsion({{h, b}, {a, w}});
    const double area = a * w + b * h;
    e.k1 = b * h / area;
    e.k2 = a * w / area;
    blSetPts(e, {0, b / 2, -h / 2, b / 2, 0, -(a + b / 2), h / 2, b / 2});
    e.refY = 0;
    e.refZ = 0;  // flange mid-plane
    e.cw = std::pow(b * h, 3) / 144 + std::pow(w * (a + b / 2), 3) / 36;
    e.nz = true;
  } else if (type == "I1") {
    const double a = d[0], b = d[1], h = d[2], hw = d[3], c = (a + b) / 2;
    e.polys = {rect(-c, c, -hw / 2, -h / 2), rect(-b / 2, b / 2, -h / 2, h / 2), rect(-c, c, h / 2, hw / 2)};
    // f is the thickness of both flanges together, so each one has f / 2. For 2, 0.5, 4, 6 they
    // are 1 thick and a + b = 2.5 wide.
    const double f = hw - h;
    e.j = blref::openTorsion({{a + b, f / 2}, {a + b, f / 2}, {(h + hw) / 2, b}});
    const double area = (a + b) * f + b * h;
    e.k1 = b * h / area;
    e.k2 = 5.0 / 6 * (a + b) * f / area;
    blSetPts(e, {hw / 2, c, -hw / 2, c, -hw / 2, -c, hw / 2, -c});
    const double dist = (h + hw) / 2, ifl = (f / 2) * std::pow(a + b, 3) / 12;
    e.cw = dist * dist * ifl / 2;
  } else if (type == "CHAN1") {
    const double a = d[0], b = d[1], h = d[2], hw = d[3];
    e.polys = {rect(-b / 2, b / 2, -hw / 2, hw / 2), rect(b / 2, b / 2 + a, -hw / 2, -h / 2),
               rect(b / 2, b / 2 + a, h / 2, hw / 2)};
    const double f = hw - h, g = a + b / 2, hm = (h + hw) / 2;
    e.j = blref::openTorsion({{g, f / 2}, {g, f / 2}, {hm, b}});
    const double area = a * f + b * hw;
    e.k1 = b * h / area;
    e.k2 = a * f / area;
    blSetPts(e, {hw / 2, a + b / 2, -hw / 2, a + b / 2, -hw / 2, -b / 2, hw / 2, -b / 2});
    e.refY = 0;
    // As for CHAN, the shear centre lies behind the web, but this frame has the web mid-line at z
    // = 0, so no half thickness is added.
    e.refZ = -blref::channelShearCentre(g, f / 2, hm, b);
    e.cw = blref::channelWarping(g, f / 2, hm, b);
    e.nz = true;
  } else if (type == "CHAN2") {
    const double a = d[0], b = d[1], h = d[2], w = d[3];
    e.polys = {rect(-w / 2, w / 2, 0, b), rect(-w / 2, -w / 2 + a, b, h), rect(w / 2 - a, w / 2, b, h)};
    e.j = blref::openTorsion({{h - b / 2, a}, {h - b / 2, a}, {w - a, b}});
    const double area = 2 * a * (h - b) + b * w;
    e.k1 = 2 * a * (h - b) / area;
    e.k2 = b * (w - 2 * a) / area;
    blSetPts(e, {h, w / 2, 0, w / 2, 0, -w / 2, h, -w / 2});
    // Legs as the flanges of a channel whose web is the base.
    e.refY = b / 2 - blref::channelShearCentre(h - b / 2, a, w - a, b);
    e.refZ = 0;
    e.ny = true;  // its warping constant uses outer dimensions: worked values
  } else if (type == "T2") {
    const double w = d[0], h = d[1], b = d[2], a = d[3];
    e.polys = {rect(-w / 2, w / 2, 0, b), rect(-a / 2, a / 2, b, h)};
    e.j = blref::openTorsion({{w, b}, {h - b / 2, a}});
    const double area = a * (h - b) + b * w;
    e.k1 = a * (h - b) / area;
    e.k2 = b * w / area;
    blSetPts(e, {h, a / 2, 0, w / 2, 0, -w / 2, h, -a / 2});
    e.refY = b / 2;
    e.refZ = 0;
    e.cw = std::pow(b * w, 3) / 144 + std::pow(a * (h - b / 2), 3) / 36;
    e.ny = true;
  }
  // The circular types have no outline and keep the closed-form values set in their branches; for
  // the others the outline replaces all five.
  if (!e.polys.empty()) {
    blref::Moments m = blref::moments(e.polys);
    e.area = m.area;
    e.i1 = m.iyy;
    e.i2 = m.izz;
    e.yc = m.yc;
    e.zc = m.zc;
  }
  return e;
}

// Circular sections have no product moment. For other symmetric outlines the result may be a
// rounding remainder near 0, which the absolute part of the tolerance in blNear absorbs.
double blI12(const Expect& e) { return e.polys.empty() ? 0.0 : blref::moments(e.polys).iyz; }

void blNear(double actual, double expected, const std::string& what) {
  // A NaN expectation skips the finiteness check as well, so a value passed over here has to be
  // covered by another test.
  if (std::isnan(expected)) return;
  // The tolerance has a relative part for large values and an absolute one for those near 0. An
  // expected 12.566 allows about 2.7e-5, an expected 0 allows 2e-6.
  EXPECT_NEAR(actual, expected, 2e-6 * std::fabs(expected) + 2e-6) << what;
  EXPECT_TRUE(std::isfinite(actual)) << what;
}

struct Case {
  const char* type;
  std::vector<double> dims;
};

// Both the uniform and the tapered test run over this list, so a new row needs a branch in
// blExpect that fits both. Each type has at least two rows of different proportions; the tube with
// inner radius 0 is the solid limit.
const std::vector<Case>& blCases() {
  static const std::vector<Case> cases = {
      {"ROD", {2}},
      {"ROD", {0.35}},
      {"TUBE", {2, 1}},
      {"TUBE", {1.5, 1.4}},
      {"TUBE", {1, 0}},
      {"L", {3, 4, 0.5, 0.3}},
      {"L", {5, 2, 0.25, 0.6}},
      {"I", {10, 6, 4, 0.5, 0.8, 0.6}},
      {"I", {8, 5, 5, 0.3, 0.4, 0.4}},
      {"CHAN", {4, 8, 0.5, 0.6}},
      {"CHAN", {2, 3, 0.2, 0.3}},
      {"T", {6, 8, 0.7, 0.4}},
      {"T", {3, 2, 0.3, 0.5}},
      {"BOX", {4, 6, 0.3, 0.2}},
      {"BOX", {3, 3, 0.5, 0.5}},
      {"BAR", {2, 3}},
      {"BAR", {5, 1}},
      {"H", {3, 1, 6, 0.4}},
      {"H", {1, 2, 4, 0.5}},
      {"Z", {2, 0.5, 8, 10}},
      {"Z", {1, 0.3, 3, 4}},
      {"BOX1", {4, 6, 0.5, 1, 0.25, 0.75}},
      {"BOX1", {3, 5, 0.5, 0.5, 0.5, 0.5}},
      {"CROSS", {3, 1, 4, 0.5}},
      {"CROSS", {2, 0.4, 1, 0.3}},
      {"HEXA", {1, 4, 2}},
      {"HEXA", {0.5, 3, 1.5}},
      {"HAT", {3, 0.25, 2, 1}},
      {"HAT", {2, 0.2, 3, 0.5}},
      {"T1", {4, 3, 0.5, 1}},
      {"T1", {2, 1, 0.4, 0.3}},
      {"I1", {2, 0.5, 4, 6}},
      {"I1", {1, 0.3, 3, 4}},
      {"CHAN1", {2, 0.5, 4, 6}},
      {"CHAN1", {1, 0.5, 3, 4}},
      {"CHAN2", {0.5, 1, 4, 3}},
      {"CHAN2", {0.3, 0.4, 2, 3}},
      {"T2", {3, 4, 0.5, 1}},
      {"T2", {2, 3, 0.5, 0.4}},
  };
  return cases;
}

int blCall(int kind, const char* type, const std::vector<double>& dims, float* props, int* n) {
  // The library works on single precision dimensions while the reference keeps doubles, so 0.3
  // already differs slightly between the two.
  std::vector<float> f(dims.begin(), dims.end());
  return BLGetProp(kind, type, f.data(), static_cast<int>(f.size()), props, n);
}

TEST(BlGetProp, UniformMatchesSectionMechanics) {
  for (const Case& c : blCases()) {
    const std::string tag = std::string(c.type) + " dims[0]=" + std::to_string(c.dims[0]);
    Expect e = blExpect(c.type, c.dims);
    float p[BL_PROPS_UNIFORM];
    int n = -1;
    ASSERT_EQ(blCall(1, c.type, c.dims, p, &n), 0) << tag;
    ASSERT_EQ(n, BL_PROPS_UNIFORM) << tag;
    blNear(p[0], e.area, tag + " AREA");
    blNear(p[1], e.i1, tag + " I1");
    blNear(p[2], e.i2, tag + " I2");
    blNear(p[3], e.j, tag + " J");
    EXPECT_EQ(p[4], 0.0f) << tag << " NSM";
    EXPECT_EQ(p[5], 0.0f) << tag;
    // Words 6 to 13 hold the points relative to the centroid. CHAN2 with 0.5, 1, 4, 3 has its
    // centroid at y = 1.5, so point C at y = 4 comes back as 2.5.
    for (int k = 0; k < 8; k += 2) {
      blNear(p[6 + k], e.pts[k] - e.yc, tag + " point y " + std::to_string(k / 2));
      blNear(p[7 + k], e.pts[k + 1] - e.zc, tag + " point z " + std::to_string(k / 2));
    }
    blNear(p[14], e.k1, tag + " K1");
    blNear(p[15], e.k2, tag + " K2");
    blNear(p[16], blI12(e), tag + " I12");
  }
}

TEST(BlGetProp, TaperedLayoutOfOneSection) {
  for (const Case& c : blCases()) {
    const std::string tag = std::string(c.type) + " dims[0]=" + std::to_string(c.dims[0]);
    Expect e = blExpect(c.type, c.dims);
    float u[BL_PROPS_UNIFORM];
    float p[BL_PROPS_TAPERED];
    int n = -1;
    ASSERT_EQ(blCall(1, c.type, c.dims, u, &n), 0) << tag;
    ASSERT_EQ(blCall(2, c.type, c.dims, p, &n), 0) << tag;
    ASSERT_EQ(n, BL_PROPS_TAPERED) << tag;
    // Same section words as the uniform record, I12 and J swapped in place.
    EXPECT_FLOAT_EQ(p[0], u[0]) << tag;
    EXPECT_FLOAT_EQ(p[1], u[1]) << tag;
    EXPECT_FLOAT_EQ(p[2], u[2]) << tag;
    EXPECT_FLOAT_EQ(p[3], u[16]) << tag;
    EXPECT_FLOAT_EQ(p[4], u[3]) << tag;
    EXPECT_EQ(p[5], 0.0f) << tag;
    // Only the tube sets separate tapered factors; for the other types the marker is NaN and the
    // uniform value applies.
    blNear(p[14], std::isnan(e.tapK1) ? e.k1 : e.tapK1, tag + " K1");
    blNear(p[15], std::isnan(e.tapK2) ? e.k2 : e.tapK2, tag + " K2");
    // Points about the type's reference point.
    const double ry = std::isnan(e.refY) ? e.yc : e.refY;
    const double rz = std::isnan(e.refZ) ? e.zc : e.refZ;
    // These two leave refY and refZ unset although their reference point is not the centroid. The
    // fallback would expect wrong numbers, so WorkedValues checks some of their words instead.
    if (std::string(c.type) != "BOX1" && std::string(c.type) != "HAT") {
      for (int k = 0; k < 8; k += 2) {
        blNear(p[6 + k], e.pts[k] - ry, tag + " tapered point y " + std::to_string(k / 2));
        blNear(p[7 + k], e.pts[k + 1] - rz, tag + " tapered point z " + std::to_string(k / 2));
      }
      // The offset runs from the reference point to the centroid and is expected only along the
      // axes the type flags. For the first L it is 1.0735 - 0.25 = 0.8235 in y.
      blNear(p[26], e.ny ? e.yc - ry : 0.0, tag + " NYA");
      blNear(p[27], e.nz ? e.zc - rz : 0.0, tag + " NZA");
    }
    // Both ends are the same section.
    EXPECT_EQ(p[20], p[21]) << tag;
    EXPECT_EQ(p[26], p[28]) << tag;
    EXPECT_EQ(p[27], p[29]) << tag;
    blNear(p[20], e.cw, tag + " CW");
    // These words are part of the layout but must come back as 0 for standard types. The index
    // counts from 0, the message from 1.
    for (int k : {16, 17, 18, 19, 22, 23, 24, 25}) EXPECT_EQ(p[k], 0.0f) << tag << " word " << k + 1;
  }
}

// Values of the types whose constants are the library's own series or whose
// reference point has no closed textbook form here.
TEST(BlGetProp, WorkedValues) {
  float p[BL_PROPS_TAPERED];
  int n = 0;
  ASSERT_EQ(blCall(1, "HEXA", {1, 4, 2}, p, &n), 0);
  EXPECT_NEAR(p[14], 0.901156493766, 1e-6);
  EXPECT_NEAR(p[15], 0.9, 1e-6);
  ASSERT_EQ(blCall(1, "BOX1", {4, 6, 0.5, 1, 0.25, 0.75}, p, &n), 0);
  EXPECT_NEAR(p[16], -1.928571428571, 1e-5);
  // Mid-line sides 3.5 and 5.25 enclose 18.375, and length over thickness sums to 7 + 3.5 + 21 + 7
  // = 38.5, so J is 4 * 18.375 * 18.375 / 38.5 = 35.0795.
  EXPECT_NEAR(p[3], 35.079545454545, 1e-4);
  ASSERT_EQ(blCall(2, "BOX1", {3, 5, 0.5, 0.5, 0.5, 0.5}, p, &n), 0);
  EXPECT_NEAR(p[21], 27.666666666667, 1e-4);
  EXPECT_NEAR(p[6], 3.75 - 1.25, 1e-5);  // symmetric box: shear centre at the centre
  ASSERT_EQ(blCall(2, "HAT", {3, 0.25, 2, 1}, p, &n), 0);
  // The negative value puts the reference point above the crown, at y = 3 + 1.022 = 4.022.
  EXPECT_NEAR(p[6], -1.022058823529, 1e-5);
  EXPECT_NEAR(p[20], 2.272058823529, 1e-5);
  ASSERT_EQ(blCall(2, "CHAN2", {0.5, 1, 4, 3}, p, &n), 0);
  // The thin-walled channel formula with the outer leg length 4 and width 3 gives 0.5 * 64 * 9 /
  // 12 = 24, times (6 + 6) / (12 + 3), which is 19.2. Mid-line lengths 3.5 and 2.5 would give
  // another value.
  EXPECT_NEAR(p[20], 19.2, 1e-4);
  // The shear centre lies 18.375 / 13 = 1.4135 below the base mid-line at 0.5, so at y = -0.9135.
  // From there to the centroid at 1.5 is 2.4135.
  EXPECT_NEAR(p[26], 2.413461538462, 1e-5);
  ASSERT_EQ(blCall(2, "I", {10, 6, 4, 0.5, 0.8, 0.6}, p, &n), 0);
  // This is 9.3 * 9.3 * 14.4 * 3.2 / 17.6, the square of the flange distance times the combined
  // flange stiffness.
  EXPECT_NEAR(p[20], 226.447, 1e-3);
  EXPECT_NEAR(p[6], 7.90909, 1e-5);
  ASSERT_EQ(blCall(2, "Z", {2, 0.5, 8, 10}, p, &n), 0);
  // With bf = 2.25, hm = 9, tf = 1 and tw = 0.5 the first factor is 76.887 and the second 11.25 /
  // 9.
  EXPECT_NEAR(p[20], 96.1084, 1e-3);
}

TEST(BlGetProp, RejectedDimensions) {
  struct Bad {
    const char* type;
    std::vector<double> dims;
    int status;
  };
  const std::vector<Bad> bad = {
      {"ROD", {0}, 5101},
      {"ROD", {-1}, 5101},
      {"TUBE", {1, 1}, 5102},
      {"TUBE", {1, 2}, 5102},
      {"L", {3, 4, 0.5, 3}, 5107},
      {"L", {0.3, 0.5, 0.5, 0.3}, 5207},  // both legs too thick: the second code
      {"I", {10, 6, 4, 6, 0.8, 0.6}, 5105},
      {"I", {1, 6, 4, 6, 0.6, 0.6}, 5205},
      {"CHAN", {0.5, 8, 0.5, 0.6}, 5108},
      {"CHAN", {4, 1.2, 0.5, 0.6}, 5208},
      {"T", {0.4, 8, 0.7, 0.4}, 5106},
      {"T", {6, 0.7, 0.7, 0.4}, 5206},
      {"BOX", {4, 6, 0.3, 2}, 5104},
      {"BOX", {4, 0.6, 0.3, 0.2}, 5104},
      {"BAR", {0, 3}, 5103},
      {"BAR", {2, -3}, 5103},
      {"H", {3, 1, 6, 6}, 5110},
      {"Z", {2, 0.5, 10, 10}, 5114},
      {"BOX1", {1, 6, 0.5, 1, 0.5, 0.5}, 5117},
      {"BOX1", {1, 1, 0.5, 0.5, 0.5, 0.5}, 5217},
      {"CROSS", {3, 1, 4, 4}, 5109},
      {"HEXA", {2, 4, 2}, 5118},
      {"HAT", {0.5, 0.25, 2, 1}, 5119},
      {"HAT", {3, 1, 2, 1}, 5219},
      {"T1", {1, 3, 0.5, 1}, 5111},
      {"I1", {2, 0.5, 6, 6}, 5112},
      {"CHAN1", {2, 0.5, 6, 6}, 5113},
      {"CHAN2", {0.5, 4, 4, 3}, 5115},
      {"CHAN2", {1.5, 1, 4, 3}, 5215},
      {"T2", {3, 0.5, 0.5, 1}, 5116},
      {"T2", {1, 4, 0.5, 1}, 5216},
      // Non-numbers and holes in the formulas never come back as success.
      {"ROD", {kNaN}, 5101},
      {"BAR", {2, std::numeric_limits<double>::infinity()}, 5103},
      {"HEXA", {0, 4, 2}, 5118},  // no corners: the shear series divide by 0
      {"L", {kNaN, 4, 0.5, 0.3}, 5107},
      {"BAR", {1e30, 1e30}, 5103},  // beyond single precision
  };
  for (const Bad& b : bad) {
    // Both kinds must refuse the same dimensions with the same code.
    for (int kind : {1, 2}) {
      float p[BL_PROPS_TAPERED];
      // The fill of 7 shows that a refusal really writes zeros over the whole record of the
      // requested kind. The count is set as well, unlike with an unsupported kind.
      for (float& w : p) w = 7.0f;
      int n = -1;
      EXPECT_EQ(blCall(kind, b.type, b.dims, p, &n), b.status) << b.type << " kind " << kind;
      const int count = kind == 1 ? BL_PROPS_UNIFORM : BL_PROPS_TAPERED;
      EXPECT_EQ(n, count);
      for (int k = 0; k < count; ++k) EXPECT_EQ(p[k], 0.0f) << b.type << " kind " << kind << " word " << k + 1;
    }
  }
}

// A box without walls: the uniform closed-cell torsion would be 0/0 and is
// refused; the tapered form floors that denominator and computes J = 0.
TEST(BlGetProp, WallessBox) {
  float p[BL_PROPS_TAPERED];
  int n = 0;
  EXPECT_EQ(blCall(1, "BOX", {4, 6, 0, 0}, p, &n), 5104);
  EXPECT_EQ(p[3], 0.0f);
  EXPECT_EQ(blCall(2, "BOX", {4, 6, 0, 0}, p, &n), 0);
  // The area is floored in the same way, at 1e-12 instead of 0, which keeps the shear factors from
  // dividing by zero.
  EXPECT_FLOAT_EQ(p[0], 1e-12f);
  EXPECT_EQ(p[4], 0.0f);
  for (int k = 0; k < BL_PROPS_TAPERED; ++k) EXPECT_TRUE(std::isfinite(p[k]));
}

TEST(BlGetProp, NamesKindsAndGeneral) {
  float p[BL_PROPS_TAPERED];
  int n = -1;
  // Blank-padded names match; case matters; an unknown name gives zeros.
  const char padded[] = "ROD     ";
  const float r = 1.0f;
  const int one = 1, len = 8, ndim = 1;
  // This entry takes its scalars by address and the name with an explicit length. The length 8
  // includes the five blanks after ROD.
  ASSERT_EQ(BLGETPROP(&one, padded, &len, &r, &ndim, p, &n), 0);
  EXPECT_NEAR(p[0], kPi, 1e-6);
  for (const char* name : {"rod", "XYZ", ""}) {
    for (float& w : p) w = 7.0f;
    // An unknown name is not an error by status, so a caller can recognise it only by the zero
    // record.
    EXPECT_EQ(BLGetProp(1, name, &r, 1, p, &n), 0) << name;
    EXPECT_EQ(n, BL_PROPS_UNIFORM);
    for (int k = 0; k < BL_PROPS_UNIFORM; ++k) EXPECT_EQ(p[k], 0.0f) << name;
  }
  // Kind other than 1 or 2: status 1, outputs untouched.
  const float tube[2] = {2, 1};
  for (float& w : p) w = 7.0f;
  n = -5;
  EXPECT_EQ(BLGetProp(3, "TUBE", tube, 2, p, &n), BL_STATUS_BAD_KIND);
  EXPECT_EQ(n, -5);
  EXPECT_EQ(p[0], 7.0f);
  // A dimension list longer than the work record holds is refused likewise.
  const float many[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Nine dimensions are too many for kind 1 and seven already for kind 2; the longest standard
  // list in these tests has 6.
  EXPECT_EQ(BLGetProp(1, "ROD", many, 9, p, &n), BL_STATUS_BAD_KIND);
  EXPECT_EQ(BLGetProp(2, "ROD", many, 7, p, &n), BL_STATUS_BAD_KIND);

  // GENERAL, kind 1: values 1..15 rearranged, words 5 and 6 kept.
  float v[21];
  // Each value is its own position counted from 1, so the expected arrays below read directly as a
  // map from output word to input value.
  for (int k = 0; k < 21; ++k) v[k] = static_cast<float>(k + 1);
  for (float& w : p) w = -1.0f;
  EXPECT_EQ(BLGetProp(1, "GENERAL", v, 15, p, &n), 0);
  EXPECT_EQ(n, BL_PROPS_UNIFORM);
  // The fourth input goes to the last word and the fifth moves up to take its place: the input has
  // I12 before J, while the uniform record keeps J in word 4 and I12 in word 17.
  const float k1[17] = {1, 2, 3, 5, -1, -1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4};
  for (int k = 0; k < 17; ++k) EXPECT_EQ(p[k], k1[k]) << "word " << k + 1;
  // Kind 2: 21 values.
  for (float& w : p) w = -1.0f;
  EXPECT_EQ(BLGetProp(2, "GENERAL", v, 21, p, &n), 0);
  EXPECT_EQ(n, BL_PROPS_TAPERED);
  // The first five inputs keep their places, since the tapered record also has I12 before J.
  // Inputs 16 and 17 go to the two warping words and 18 to 21 to the centroid offsets of both
  // ends; words left at -1 are not written.
  const float k2[30] = {1,  2,  3,  4,  5,  -1, 6,  7,  8,  9,  10, 11, 12, 13, 14,
                        15, -1, -1, -1, -1, 16, 17, -1, -1, -1, -1, 18, 19, 20, 21};
  for (int k = 0; k < 30; ++k) EXPECT_EQ(p[k], k2[k]) << "word " << k + 1;
  // Fewer values than the kind reads: the missing ones are 0, nothing read past them.
  EXPECT_EQ(BLGetProp(2, "GENERAL", v, 3, p, &n), 0);
  EXPECT_EQ(p[2], 3.0f);
  EXPECT_EQ(p[3], 0.0f);
  EXPECT_EQ(p[29], 0.0f);
  // Any other kind: status 0, nothing written.
  n = -5;
  // GENERAL accepts an unsupported kind silently, where the standard types return
  // BL_STATUS_BAD_KIND, so the unchanged count is the only sign.
  EXPECT_EQ(BLGetProp(4, "GENERAL", v, 21, p, &n), 0);
  EXPECT_EQ(n, -5);
}

}  // namespace
