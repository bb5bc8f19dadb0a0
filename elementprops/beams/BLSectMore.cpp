// Section formulas of BOX1, CROSS, HEXA, HAT and T1.
#include <cmath>

#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/blsect_internal.h"

namespace blsect {

// Builds the cross from an upright of b by h and two arms of total length a and thickness w, all
// centred on one point, so i1 and i2 need no offset terms. Nothing is tested here: blCross rejects
// w >= h beforehand, while BLCROSSGEN passes its dimensions straight in. With a = 2, b = 1, h = 3,
// w = 1 the area is 5 and both inertias are 29/12.
void crossValues(double a, double b, double h, double w, Values* v) {
  const double area = floored(a * w + b * h);
  v->area = area;
  v->i1 = b * h * h * h / 12 + a * w * w * w / 12;
  // The split changes for this axis: one full-width strip of a + b by w, plus the upright's
  // remaining height h - w, so the crossing is counted once.
  v->i2 = w * std::pow(a + b, 3) / 12 + (h - w) * b * b * b / 12;
  v->j = (h * b * b * b + a * w * w * w) / 3;
  v->i12 = 0;
  setPoints(v->pt, h / 2, 0, 0, (a + b) / 2, -h / 2, 0, 0, -(a + b) / 2);
  v->k1 = b * h / area;
  v->k2 = w * (a + b) / area;
}

}  // namespace blsect

namespace {

using namespace blsect;

// Treats the box as an outer a by b rectangle less an inner hole; t1 is the top wall, t2 the
// bottom, t3 the wall on the positive z side and t4 the one opposite. yc is measured from the
// mid-plane of the bottom wall and zc from the middle of the width, and the later offsets depend
// on those two origins.
int blBox1(const double* d, bool tapered, Values* v) {
  const double a = d[1], b = d[2], t1 = d[3], t2 = d[4], t3 = d[5], t4 = d[6];
  int e = 0;
  if (t3 + t4 >= a) e = 5117;
  // Both tests run before the return, so when both fail 5217 replaces 5117.
  if (t1 + t2 >= b) e = 5217;
  if (e) return e;
  const double g = b - t1 - t2, o = a - t3 - t4;
  const double area = floored(b * (t3 + t4) + o * (t1 + t2));
  const double yc = (a * t1 * (b - (t1 + t2) / 2) + (t3 + t4) * (b - t1) * g / 2) / area;
  const double zc = g * (a * (t3 - t4) - t3 * t3 + t4 * t4) / (2 * area);
  // m is the centroid's offset from the outer rectangle's centre; p and q are its offsets from the
  // hole's centre. They feed the parallel-axis terms below.
  const double m = yc - (b - t2) / 2, p = yc - (b - t1) / 2, q = zc - (t4 - t3) / 2;
  v->area = area;
  v->i1 = (a * b * b * b - o * g * g * g) / 12 + a * b * m * m - o * g * p * p;
  v->i2 = b * a * a * a / 12 + a * b * zc * zc - g * o * o * o / 12 - o * g * q * q;
  v->i12 = a * b * m * zc - o * g * p * q;
  const double am = a - (t3 + t4) / 2, bm = b - (t1 + t2) / 2;
  // Closed thin-wall torsion: four times the squared mid-line area over the sum of length /
  // thickness, multiplied through by the four thicknesses. With am = bm = 10 and walls of 1, den
  // is 40 and j is 1000.
  double den = am * (t1 + t2) * t3 * t4 + bm * (t3 + t4) * t1 * t2;
  if (tapered) den = floored(den);
  v->j = 4 * t1 * t2 * t3 * t4 * am * am * bm * bm / den;
  setPoints(v->pt, b - t2 / 2 - yc, a / 2 - zc, -(yc + t2 / 2), a / 2 - zc, -(yc + t2 / 2), -a / 2 - zc,
            b - t2 / 2 - yc, -a / 2 - zc);
  v->k1 = g * (t3 + t4) / area;
  v->k2 = o * (t1 + t2) / area;
  if (!tapered) return 0;
  const double b3 = b * b * b, a3 = a * a * a;
  const double s1 = t4 * b3 / 12 + b * t4 * m * m, s2 = t3 * b3 / 12 + b * t3 * m * m;
  const double s3 = t1 * a3 / 12 + a * t1 * zc * zc, s4 = t2 * a3 / 12 + a * t2 * zc * zc;
  const double s12 = floored(s1 + s2), s34 = floored(s3 + s4);
  // The shear centre is found by weighting opposite walls by their inertias: ys from the bottom
  // wall's mid-plane, zs from mid-width. Equal s3 and s4 put ys at bm / 2.
  const double ys = bm * s3 / s34, zs = am * s2 / s12 - (a - t4) / 2;
  setPoints(v->tpt, b - t2 / 2 - ys, a / 2 - zs, -(ys + t2 / 2), a / 2 - zs, -(ys + t2 / 2), -a / 2 - zs,
            b - t2 / 2 - ys, -a / 2 - zs);
  v->cw = t4 * b3 / 12 * std::pow((a - t4) / 2 + zs, 2) + t3 * b3 / 12 * std::pow((a - t3) / 2 - zs, 2) +
          t1 * a3 / 12 * (bm - ys) * (bm - ys) + t2 * a3 * ys * ys / 12;
  // Centroid less shear centre, which works because each pair shares its origin.
  v->ny = yc - ys;
  v->nz = zc - zs;
  return 0;
}

// Two axes of symmetry put the shear centre on the centroid, so one set of points serves both and
// no offsets are set. The tapered branch takes j and the shear factors from BLCROSSGEN, whose
// 0-based words 4, 14 and 15 must keep their places.
int blCross(const double* d, bool tapered, Values* v) {
  const double a = d[1], b = d[2], h = d[3], w = d[4];
  if (w >= h) return 5109;
  crossValues(a, b, h, w, v);
  samePoints(v);
  if (!tapered) return 0;
  double gen[BL_PROPS_TAPERED];
  BLCROSSGEN(&a, &b, &h, &w, gen);
  v->j = gen[4];
  v->k1 = gen[14];
  v->k2 = gen[15];
  v->cw = std::pow(h * b, 3) / 144 + std::pow((a + b) * w, 3) / 144;
  return 0;
}

int blHexa(const double* d, bool, Values* v) {
  const double a = d[1], b = d[2], h = d[3];
  const double b2a = b - 2 * a;
  // For positive a this keeps the flat edge b2a above zero, so the logarithm below is defined and
  // k stays above 1.
  if (2 * a >= b) return 5118;
  v->area = h * (b - a);
  // The middle rectangle and two side triangles of base h and height a are summed. For a = 1, b =
  // 4, h = 2 this gives 4/3 + 1/3 = 5/3.
  v->i1 = b2a * h * h * h / 12 + a * h * h * h / 24;
  v->i2 = h * b2a * b2a * b2a / 12 + h * a * a * a / 18 + a * h * std::pow(b / 2 - 0.6666666666666666 * a, 2);
  v->j = 0.133 * v->area * h * h;
  setPoints(v->pt, h / 2, 0, -h / 2, 0, 0, b / 2, 0, -b / 2);
  const double u = b / a, w = u - 2, k = 2 * b / a - 3, l = std::log(b / b2a);
  const double w2 = w * w, w3 = w2 * w, w4 = w3 * w, w5 = w4 * w, w6 = w5 * w;
  double fs1 = (u - 1) / (k * k) *
               (31 * b / (10 * a) - 5.166666666666667 + 1.375 * w2 - 1.5833333333333333 * w3 +
                (1.125 * l - 0.6875) * w4 + (0.375 * l - 0.0625) * w5 + 0.03125 * l * w6);
  const double poly = u * u * u - 3 * u * u + 4 * u - 2;
  double fs2 =
      (u - 1) / (poly * poly) *
      (5.333333333333333 - 9.6 * u + 4.5 * u * u + 9 * (u - 2) * std::pow(u * u / 2 - u + 0.6666666666666666, 2) -
       (1.5 * u * u - 3 * u + 2) * w3 + 0.45 * w5);
  fs1 = floored(fs1);
  fs2 = floored(fs2);
  v->k1 = 1 / fs1;
  v->k2 = 1 / fs2;
  samePoints(v);
  return 0;
}

// Splits the hat into a top plate of clear width wc, two full-height webs and two outward flanges,
// all of thickness t. If both limits fail, 5219 is returned.
int blHat(const double* d, bool tapered, Values* v) {
  const double ht = d[1], t = d[2], w = d[3], wf = d[4];
  int e = 0;
  if (2 * t >= ht) e = 5119;
  if (2 * t >= w) e = 5219;
  if (e) return e;
  const double t3 = t * t * t, wc = w - 2 * t;
  const double area = floored(t * (w + 2 * (ht + wf - t)));
  // Measured downward from the top plate's mid-plane, hence the plus sign for the top points and
  // the minus for the bottom ones. For ht = 4, t = 1, w = 4, wf = 2 the area is 14, yc is 24/14,
  // and the extreme fibres lie at 2.21 and -1.79.
  const double yc = t * (ht - t) * (ht + 2 * wf) / area;
  v->area = area;
  v->i1 = wc * t3 / 12 + t * wc * yc * yc + (t * ht * ht * ht + wf * t3) / 6 +
          2 * t * ht * std::pow(yc - (ht - t) / 2, 2) + 2 * t * wf * std::pow(ht - t - yc, 2);
  v->i2 = t * wc * wc * wc / 12 + (ht * t3 + t * wf * wf * wf) / 6 +
          (t * ht * (w - t) * (w - t) + t * wf * (w + wf) * (w + wf)) / 2;
  v->j = (wc * t3 + 2 * ht * t3 + 2 * wf * t3) / 3;
  setPoints(v->pt, yc + t / 2, w / 2, yc - (ht - t / 2), wf + w / 2, yc - (ht - t / 2), -(wf + w / 2), yc + t / 2,
            -w / 2);
  v->k1 = 2 * t * (ht - 2 * t) / area;
  v->k2 = t * (w + 2 * wf - 2 * t) / area;
  if (!tapered) return 0;
  const double w2 = w * w, wf3 = wf * wf * wf;
  const double den = floored(6 * ht * w2 + w2 * w + 6 * wf * w2 + 8 * wf3 + 12 * w * wf * wf);
  // Measured upward from the same mid-plane, opposite to yc, so the centroid offset ny is minus
  // their sum.
  const double ys = ht * (6 * wf * w2 + 3 * ht * w2 - 8 * wf3) / den;
  setPoints(v->tpt, t / 2 - ys, w / 2, -ys - (ht - t / 2), wf + w / 2, -ys - (ht - t / 2), -(wf + w / 2), t / 2 - ys,
            -w / 2);
  const double hf = floored(ht), wg = floored(w);
  v->cw = t * (wg * wg * hf * hf / 2 * (wf + hf / 3 - ys - 2 * wf * ys / hf - 2 * wf * wf / wg) +
               2 * wf3 * (ys + hf) * (ys + hf) / 3 + wg * wg * ys * ys / 2 * (2 * wf * wf / wg + wf + hf + wg / 6));
  v->ny = -(yc + ys);
  return 0;
}

// Joins a plate of b by h to a stem of a by w on its negative z side. zna is the centroid's offset
// from the plate's mid-plane: h = 4, a = 3, b = 1, w = 1 gives -12/14.
int blT1(const double* d, bool, Values* v) {
  const double h = d[1], a = d[2], b = d[3], w = d[4];
  if (w >= h) return 5111;
  const double area = floored(a * w + b * h);
  const double zna = -w * a * (a + b) / (2 * area);
  v->area = area;
  v->i1 = (a * w * w * w + b * h * h * h) / 12;
  v->i2 = (h * b * b * b + w * a * a * a) / 12 + b * h * zna * zna + a * w * std::pow(zna + (a + b) / 2, 2);
  v->j = (h * b * b * b + a * w * w * w) / 3;
  setPoints(v->pt, 0, b / 2 - zna, -h / 2, b / 2 - zna, 0, -(a + b / 2) - zna, h / 2, b / 2 - zna);
  v->k1 = b * h / area;
  v->k2 = a * w / area;
  // The shear centre is taken at the plate's mid-plane, where the stem meets it, so these points
  // drop zna and nz is zna itself.
  setPoints(v->tpt, 0, b / 2, -h / 2, b / 2, 0, -(a + b / 2), h / 2, b / 2);
  v->cw = std::pow(b * h, 3) / 144 + std::pow(w * (a + b / 2), 3) / 36;
  v->nz = zna;
  return 0;
}

const TypeDesc kBlBox1 = {6, 5117, 3, kEndCw | kEndNy | kEndNz, false, blBox1};
const TypeDesc kBlCross = {4, 5109, 3, kEndCw, false, blCross};
const TypeDesc kBlHexa = {3, 5118, 3, 0, false, blHexa};
const TypeDesc kBlHat = {4, 5119, 3, kEndCw | kEndNy, false, blHat};
// The third entry is the station word tested for zero by the tapered scheme. Dimensions start at
// word 3, so 4 selects the second dimension, a.
const TypeDesc kBlT1 = {4, 5111, 4, kEndCw | kEndNz, false, blT1};

}  // namespace

BL_SECT_PAIR(BRB1PD, BMB1PD, kBlBox1)
BL_SECT_PAIR(BRCRPD, BMCRPD, kBlCross)
BL_SECT_PAIR(BRHXPD, BMHXPD, kBlHexa)
BL_SECT_PAIR(BRHTPD, BMHTPD, kBlHat)
BL_SECT_PAIR(BRT1PD, BMT1PD, kBlT1)

// The tube's general-section service yields no computed values.
int BLTUBEGEN(const double*, const double*, double* RESULT) {
  for (int k = 0; k < BL_PROPS_TAPERED; ++k) RESULT[k] = 0.0;
  return 0;
}

// The cross's general-section service: its closed-form values in the 30-word
// layout (AREA, I1, I2, I12, J, NSM, points, K1, K2; the rest 0).
int BLCROSSGEN(const double* A, const double* B, const double* H, const double* W, double* RESULT) {
  // Clearing first leaves NSM at index 5 and the words from 16 on at zero, so RESULT must hold
  // BL_PROPS_TAPERED words.
  for (int k = 0; k < BL_PROPS_TAPERED; ++k) RESULT[k] = 0.0;
  blsect::Values v;
  blsect::crossValues(*A, *B, *H, *W, &v);
  RESULT[0] = v.area;
  RESULT[1] = v.i1;
  RESULT[2] = v.i2;
  RESULT[3] = v.i12;
  RESULT[4] = v.j;
  for (int k = 0; k < 8; ++k) RESULT[6 + k] = v.pt[k];
  RESULT[14] = v.k1;
  RESULT[15] = v.k2;
  return 0;
}
