// Section formulas of I1, CHAN1, CHAN2 and T2.
#include <cmath>

#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/blsect_internal.h"

namespace {

using namespace blsect;

// h is the clear height between flanges and hw the overall height, so f is the thickness of both
// flanges together and each has f / 2. That halving explains the divisors 48 and 0.0625 below. For
// a = 3, b = 1, h = 6, hw = 8 the area is 14 and i1 is 116.67, the same as a 4 by 8 rectangle less
// the 3 by 6 voids.
int blI1(const double* d, bool, Values* v) {
  const double a = d[1], b = d[2], h = d[3], hw = d[4];
  if (h >= hw) return 5112;
  const double f = hw - h, ab = a + b;
  const double area = floored(ab * f + b * h);
  v->area = area;
  v->i1 = ab * f * f * f / 48 + b * h * h * h / 12 + 0.0625 * ab * f * (h + hw) * (h + hw);
  v->i2 = (f * ab * ab * ab + h * b * b * b) / 12;
  v->j = (ab * f * f * f / 2 + (h + hw) * b * b * b) / 6;
  setPoints(v->pt, hw / 2, ab / 2, -hw / 2, ab / 2, -hw / 2, -ab / 2, hw / 2, -ab / 2);
  v->k1 = b * h / area;
  v->k2 = kFiveSixths * ab * f / area;
  samePoints(v);
  v->cw = f * (h + hw) * (h + hw) * ab * ab * ab / 192;
  return 0;
}

// The web is b by hw and the flanges reach a beyond its face, each f / 2 thick. zc runs from the
// web's mid-plane towards the flange tips.
int blChan1(const double* d, bool, Values* v) {
  const double a = d[1], b = d[2], h = d[3], hw = d[4];
  if (h >= hw) return 5113;
  const double f = hw - h;
  const double area = floored(a * f + b * hw);
  const double zc = f * a * (a + b) / (2 * area);
  v->area = area;
  v->i1 = 0.0625 * a * f * (h + hw) * (h + hw) + a * f * f * f / 48 + b * hw * hw * hw / 12;
  // Inertia is first summed about the web's mid-plane, then moved to the centroid by taking off
  // area * zc * zc.
  v->i2 = hw * b * b * b / 12 + f * a * a * a / 12 + 0.25 * a * f * (a + b) * (a + b) - area * zc * zc;
  v->j = ((a + b / 2) * f * f * f + 2 * (h + hw) * b * b * b) / 12;
  setPoints(v->pt, hw / 2, a + b / 2 - zc, -hw / 2, a + b / 2 - zc, -hw / 2, -b / 2 - zc, hw / 2, -b / 2 - zc);
  v->k1 = b * h / area;
  v->k2 = a * f / area;
  const double g = a + b / 2;
  // The shear centre lies behind the web, on the side away from the flanges, so zs adds to the
  // point coordinates and to nz. With a = 3, b = 1, h = 6, hw = 8, zc is 0.857, zs is 1.3125 and
  // nz is 2.17.
  const double zs = f * g * g / floored(2 * g * f + b * (h + hw) / 3);
  setPoints(v->tpt, hw / 2, g + zs, -hw / 2, g + zs, -hw / 2, zs - b / 2, hw / 2, zs - b / 2);
  const double den2 = floored(b * (h + hw) + 6 * g * f), den3 = 2 * b * (h + hw) + 3 * g * f;
  v->cw = f * (h + hw) * (h + hw) * g * g * g * den3 / (96 * den2);
  v->nz = zc + zs;
  return 0;
}

// Two legs of thickness a stand on a base of w by b; yc is measured from the base's mid-plane,
// where a leg's own centre is at h / 2. When both limits fail 5215 wins over 5115.
int blChan2(const double* d, bool, Values* v) {
  const double a = d[1], b = d[2], h = d[3], w = d[4];
  int e = 0;
  if (b >= h) e = 5115;
  if (2 * a >= w) e = 5215;
  if (e) return e;
  const double f = h - b;
  const double area = floored(2 * a * f + b * w);
  const double yc = f * a * h / area;
  v->area = area;
  v->i1 = a * f * f * f / 6 + a * f * h * h / 2 + w * b * b * b / 12 - area * yc * yc;
  v->i2 = f * a * a * a / 6 + a * f * (w - a) * (w - a) / 2 + b * w * w * w / 12;
  v->j = (2 * (h - b / 2) * a * a * a + (w - a) * b * b * b) / 3;
  setPoints(v->pt, h - b / 2 - yc, w / 2, -b / 2 - yc, w / 2, -b / 2 - yc, -w / 2, h - b / 2 - yc, -w / 2);
  v->k1 = 2 * a * f / area;
  v->k2 = b * (w - 2 * a) / area;
  const double hm = h - b / 2;
  // Distance of the shear centre below the base's mid-plane, using mid-line leg height and
  // mid-line width. It is opposite to yc, so ny is their sum.
  const double ys = a * hm * hm / floored(2 * a * hm + b * (w - a) / 3);
  setPoints(v->tpt, hm + ys, w / 2, ys - b / 2, w / 2, ys - b / 2, -w / 2, hm + ys, -w / 2);
  const double den2 = floored(b * w + 6 * a * h), den3 = 3 * a * h + 2 * b * w;
  v->cw = a * w * w * h * h * h * den3 / (12 * den2);
  v->ny = yc + ys;
  return 0;
}

// A stem of thickness a stands on a flange of w by b, with yc measured from the flange's
// mid-plane. The shear centre is taken there, so tpt omits yc and ny equals it. For w = 4, h = 4,
// b = 1, a = 1 the area is 7 and yc is 12/14.
int blT2(const double* d, bool, Values* v) {
  const double w = d[1], h = d[2], b = d[3], a = d[4];
  int e = 0;
  if (b >= h) e = 5116;
  if (a >= w) e = 5216;
  if (e) return e;
  const double f = h - b;
  const double area = floored(a * f + b * w);
  const double yc = f * a * h / (2 * area);
  v->area = area;
  v->i1 = w * b * b * b / 12 + b * w * yc * yc + a * f * f * f / 12 + a * f * std::pow(h / 2 - yc, 2);
  v->i2 = (f * a * a * a + b * w * w * w) / 12;
  v->j = (w * b * b * b + (h - b / 2) * a * a * a) / 3;
  setPoints(v->pt, h - b / 2 - yc, a / 2, -b / 2 - yc, w / 2, -b / 2 - yc, -w / 2, h - b / 2 - yc, -a / 2);
  v->k1 = a * f / area;
  v->k2 = b * w / area;
  setPoints(v->tpt, h - b / 2, a / 2, -b / 2, w / 2, -b / 2, -w / 2, h - b / 2, -a / 2);
  v->cw = std::pow(b * w, 3) / 144 + std::pow(a * (h - b / 2), 3) / 36;
  v->ny = yc;
  return 0;
}

const TypeDesc kBlI1 = {4, 5112, 3, kEndCw, false, blI1};
const TypeDesc kBlChan1 = {4, 5113, 3, kEndCw | kEndNz, false, blChan1};
const TypeDesc kBlChan2 = {4, 5115, 3, kEndCw | kEndNy, false, blChan2};
// Word 6 of a station is the fourth dimension, so a zero stem thickness a ends the station list
// here, not a zero in the first dimension.
const TypeDesc kBlT2 = {4, 5116, 6, kEndCw | kEndNy, false, blT2};

}  // namespace

BL_SECT_PAIR(BRI1PD, BMI1PD, kBlI1)
BL_SECT_PAIR(BRC1PD, BMC1PD, kBlChan1)
BL_SECT_PAIR(BRC2PD, BMC2PD, kBlChan2)
BL_SECT_PAIR(BRT2PD, BMT2PD, kBlT2)
