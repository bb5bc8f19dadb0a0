// Section formulas of ROD, TUBE, L, I, CHAN, T, BOX, BAR, H and Z.
#include <cmath>

#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/blsect_internal.h"

namespace {

using namespace blsect;

// Dimensions start at d[1] here and in the functions below, and a bad dimension returns its status
// before v gets its first write. Outline points are pairs with the height direction first: (r, 0),
// (0, r), (-r, 0), (0, -r).
int blRod(const double* d, bool, Values* v) {
  const double r = d[1];
  if (r <= 0) return 5101;
  const double r4 = r * r * r * r;
  v->area = kPi * r * r;
  v->i1 = v->i2 = kPi * r4 / 4;
  v->j = kPi * r4 / 2;
  setPoints(v->pt, r, 0, 0, r, -r, 0, 0, -r);
  v->k1 = v->k2 = 0.9;
  samePoints(v);
  return 0;
}

// Full circle minus the bore. With ri = 0 the area and inertias equal those of the solid rod, but
// the shear factors stay at 0.5 instead of 0.9.
int blTube(const double* d, bool tapered, Values* v) {
  const double ro = d[1], ri = d[2];
  if (ri >= ro) return 5102;
  const double d4 = ro * ro * ro * ro - ri * ri * ri * ri;
  v->area = kPi * (ro * ro - ri * ri);
  v->i1 = v->i2 = kPi * d4 / 4;
  v->j = kPi * d4 / 2;
  setPoints(v->pt, ro, 0, 0, ro, -ro, 0, 0, -ro);
  v->k1 = v->k2 = 0.5;
  samePoints(v);
  if (tapered) {
    // A tapered tube replaces the flat 0.5 with the factors BLTUBEGEN works out from both radii.
    double gen[BL_PROPS_TAPERED];
    BLTUBEGEN(&ro, &ri, gen);
    v->k1 = gen[14];
    v->k2 = gen[15];
  }
  return 0;
}

// y runs along the d2 leg and z along the d1 leg, both from the crossing of the two wall midlines.
// pt is measured from the centroid and tpt from that crossing, so the two lists differ by (yc,
// zc).
int blAngle(const double* d, bool, Values* v) {
  const double d1 = d[1], d2 = d[2], t1 = d[3], t2 = d[4];
  const double b = d1 - t2 / 2, h = d2 - t1 / 2, h2 = d2 - t1, b1 = d1 - t2;
  int e = 0;
  // The later test wins: with both walls too thick the status is 5207.
  if (t2 >= d1) e = 5107;
  if (t1 >= d2) e = 5207;
  if (e) return e;
  const double area = floored((b + t2 / 2) * t1 + h2 * t2);
  // About its own midline the d1 leg has no moment, so just the rest of the other leg counts. With
  // d1 = d2 = 3 and t1 = t2 = 1: h2 = 2, area = 5, yc = 1*2*3/10 = 0.6, and zc is the same.
  const double yc = t2 * h2 * (h2 + t1) / (2 * area);
  const double zc = t1 * b1 * (b1 + t2) / (2 * area);
  v->area = area;
  v->i1 =
      d1 * t1 * t1 * t1 / 12 + d1 * t1 * yc * yc + t2 * h2 * h2 * h2 / 12 + h2 * t2 * std::pow((h2 + t1) / 2 - yc, 2);
  v->i2 = h2 * t2 * t2 * t2 / 12 + h2 * t2 * zc * zc + t1 * d1 * d1 * d1 / 12 + t1 * d1 * std::pow(b1 / 2 - zc, 2);
  v->j = (b * t1 * t1 * t1 + h * t2 * t2 * t2) / 3;
  setPoints(v->pt, h - yc, t2 / 2 - zc, -t1 / 2 - yc, b - zc, -t1 / 2 - yc, -t2 / 2 - zc, h - yc, -t2 / 2 - zc);
  v->k1 = h2 * t2 / area;
  v->k2 = b1 * t1 / area;
  // Sums the corner square and the remainders of the two legs; each remainder lies on opposite
  // sides of the two centroid axes, hence the minus signs. The 3 by 3 example gives 0.36 - 1.08 -
  // 1.08 = -1.8.
  v->i12 = zc * yc * t1 * t2 - b1 * t1 * yc * ((b1 + t2) / 2 - zc) - h2 * t2 * zc * ((h2 + t1) / 2 - yc);
  setPoints(v->tpt, h, t2 / 2, -t1 / 2, b, -t1 / 2, -t2 / 2, h, -t2 / 2);
  v->cw = (std::pow(h * t2, 3) + std::pow(b * t1, 3)) / 36;
  v->ny = yc;
  v->nz = zc;
  return 0;
}

// y starts at the midline of flange a and runs to flange b. One flange may have zero thickness,
// provided its width is still above tw.
int blIBeam(const double* d, bool, Values* v) {
  const double h = d[1], a = d[2], b = d[3], tw = d[4], ta = d[5], tb = d[6];
  const double hw = h - (ta + tb), hf = h - (ta + tb) / 2;
  int e = 0;
  if (tw >= a || tw >= b) e = 5105;
  if (ta + tb >= h) e = 5205;
  if (e) return e;
  const double area = floored(ta * a + hw * tw + b * tb);
  const double yc = (hw * (hw + ta) * tw / 2 + hf * tb * b) / area;
  const double ia = ta * a * a * a, ib = tb * b * b * b;
  v->area = area;
  v->i1 = (b * tb * tb * tb + a * ta * ta * ta + tw * hw * hw * hw) / 12 + (hf - yc) * (hf - yc) * b * tb +
          yc * yc * a * ta + std::pow(yc - (hw + ta) / 2, 2) * hw * tw;
  v->i2 = (ib + ia + hw * tw * tw * tw) / 12;
  v->j = (b * tb * tb * tb + a * ta * ta * ta + hf * tw * tw * tw) / 3;
  setPoints(v->pt, hf - yc + tb / 2, b / 2, -yc - ta / 2, a / 2, -yc - ta / 2, -a / 2, hf - yc + tb / 2, -b / 2);
  v->k1 = tw * hw / area;
  v->k2 = kFiveSixths * (a * ta + b * tb) / area;
  // Height of the shear centre: the flanges are weighted by thickness times width cubed, so it
  // moves toward the stiffer one. With equal flanges ys = hf/2 = yc, and ny becomes 0.
  const double ys = tb * hf * b * b * b / floored(ib + ia);
  setPoints(v->tpt, hf - ys + tb / 2, b / 2, -ys - ta / 2, a / 2, -ys - ta / 2, -a / 2, hf - ys + tb / 2, -b / 2);
  v->cw = hf * hf * ia * ib / floored(12 * (ib + ia));
  v->ny = yc - ys;
  return 0;
}

// z starts at the web midline. bf is the flange length beyond the web and serves area and
// inertias; b reaches from the web midline to the tip and serves the outline, j, zs and cw.
int blChannel(const double* d, bool, Values* v) {
  const double d1 = d[1], d2 = d[2], tw = d[3], tf = d[4];
  const double b = d1 - tw / 2, h = d2 - tf, bf = d1 - tw, hw = d2 - 2 * tf;
  int e = 0;
  if (tw >= d1) e = 5108;
  if (2 * tf >= d2) e = 5208;
  if (e) return e;
  const double area = floored(2 * tf * bf + (h + tf) * tw);
  const double zc = bf * tf * (bf + tw) / area;
  v->area = area;
  v->i1 = h * h * tf * bf / 2 + bf * tf * tf * tf / 6 + tw * d2 * d2 * d2 / 12;
  // Summed about the web midline first, then moved to the centroid by the zc*zc*area term.
  v->i2 = d2 * tw * tw * tw / 12 + tf * bf * bf * bf / 6 + (bf + tw) * (bf + tw) * bf * tf / 2 - zc * zc * area;
  v->j = (2 * b * tf * tf * tf + h * tw * tw * tw) / 3;
  setPoints(v->pt, d2 / 2, b - zc, -d2 / 2, b - zc, -d2 / 2, -tw / 2 - zc, d2 / 2, -tw / 2 - zc);
  v->k1 = tw * hw / area;
  v->k2 = 2 * tf * bf / area;
  // The shear centre lies behind the web at -zs, so tpt adds zs to z, and nz is the whole distance
  // from it to the centroid.
  const double zs = b * b * tf / floored(2 * b * tf + h * tw / 3);
  setPoints(v->tpt, d2 / 2, zs + b, -d2 / 2, zs + b, -d2 / 2, zs - tw / 2, d2 / 2, zs - tw / 2);
  v->cw = tf * b * b * b * h * h * (2 * tw * h + 3 * tf * b) / floored(12 * (tw * h + 6 * tf * b));
  v->nz = zc + zs;
  return 0;
}

// y starts at the flange midline and points away from the stem, so yna is negative: fw = d2 = 4
// and tf = tw = 1 give hw = 3, area = 7, yna = -3*4/14, about -0.857. The shear centre is taken on
// the flange midline, so tpt leaves out yna and ny equals it.
int blTee(const double* d, bool, Values* v) {
  const double fw = d[1], d2 = d[2], tf = d[3], tw = d[4];
  const double h = d2 - tf / 2, hw = d2 - tf;
  int e = 0;
  if (tw >= fw) e = 5106;
  if (tf >= d2) e = 5206;
  if (e) return e;
  const double area = floored(fw * tf + hw * tw);
  const double yna = -hw * tw * (hw + tf) / (2 * area);
  v->area = area;
  v->i1 =
      (fw * tf * tf * tf + tw * hw * hw * hw) / 12 + hw * tw * std::pow((hw + tf) / 2 + yna, 2) + fw * tf * yna * yna;
  v->i2 = (tf * fw * fw * fw + hw * tw * tw * tw) / 12;
  v->j = (fw * tf * tf * tf + h * tw * tw * tw) / 3;
  setPoints(v->pt, tf / 2 - yna, 0, tf / 2 - yna, fw / 2, -h - yna, 0, tf / 2 - yna, -fw / 2);
  v->k1 = hw * tw / area;
  v->k2 = tf * fw / area;
  setPoints(v->tpt, tf / 2, 0, tf / 2, fw / 2, -h, 0, tf / 2, -fw / 2);
  v->cw = std::pow(h * tw, 3) / 36 + std::pow(fw * tf, 3) / 144;
  v->ny = yna;
  return 0;
}

int blBox(const double* d, bool tapered, Values* v) {
  const double b = d[1], h = d[2], t1 = d[3], t2 = d[4];
  const double bi = b - 2 * t2, hi = h - 2 * t1;
  if (2 * t2 >= b || 2 * t1 >= h) return 5104;
  const double area = floored(b * h - bi * hi);
  v->area = area;
  v->i1 = (b * h * h * h - bi * hi * hi * hi) / 12;
  v->i2 = (h * b * b * b - hi * bi * bi * bi) / 12;
  // Closed thin-wall torsion, 4*A*A over the sum of length/thickness, with A enclosed by the wall
  // midlines. Multiplied out, the divisor is (b - t2)*t2 + (h - t1)*t1.
  double den = b * t2 + h * t1 - t2 * t2 - t1 * t1;
  if (tapered) den = floored(den);
  v->j = 2 * t2 * t1 * (b - t2) * (b - t2) * (h - t1) * (h - t1) / den;
  setPoints(v->pt, h / 2, b / 2, -h / 2, b / 2, -h / 2, -b / 2, h / 2, -b / 2);
  v->k1 = 2 * hi * t2 / area;
  v->k2 = 2 * bi * t1 / area;
  samePoints(v);
  return 0;
}

int blBar(const double* d, bool tapered, Values* v) {
  double b = d[1];
  const double h = d[2];
  if (d[1] <= 0 || d[2] <= 0) return 5103;
  v->area = b * h;
  v->i1 = b * h * h * h / 12;
  v->i2 = h * b * b * b / 12;
  // Comes after area, i1 and i2, so the raised width reaches just j and the outline points.
  if (tapered && b < kFloor) b = kFloor;
  // The torsion formula needs r no greater than 1, so the longer side goes below the line. A
  // square gives 1/3 - 0.21*11/12, about 0.1408 times the side to the fourth power.
  const double l = b >= h ? b : h, s = b >= h ? h : b;
  const double r = s / l;
  v->j = l * s * s * s * (0.3333333333333333 - 0.21 * r * (1 - r * r * r * r / 12));
  setPoints(v->pt, h / 2, b / 2, -h / 2, b / 2, -h / 2, -b / 2, h / 2, -b / 2);
  v->k1 = v->k2 = kFiveSixths;
  samePoints(v);
  return 0;
}

// b is the thickness of both flanges together, so one is b/2 thick: h*(b/2)^3/12 taken twice is
// the h*b^3/48 in i2. a is the clear web length between them.
int blHSect(const double* d, bool, Values* v) {
  const double a = d[1], b = d[2], h = d[3], w = d[4];
  if (w >= h) return 5110;
  const double area = floored(a * w + b * h);
  v->area = area;
  v->i1 = (b * h * h * h + a * w * w * w) / 12;
  v->i2 = h * b * b * b / 48 + b * h * std::pow(a / 2 + b / 4, 2) + w * a * a * a / 12;
  v->j = (h * b * b * b / 4 + a * w * w * w) / 3;
  const double z = (a + b) / 2;
  setPoints(v->pt, h / 2, z, -h / 2, z, -h / 2, -z, h / 2, -z);
  v->k1 = kFiveSixths * b * h / area;
  v->k2 = a * w / area;
  samePoints(v);
  v->cw = b * h * h * h * std::pow(b / 2 + a, 2) / 48;
  return 0;
}

// f is the thickness of both flanges together, h the clear web height and a the flange length
// beyond the web. With a = 2, b = 1, h = 4, hw = 6: f = 2 and area = 3*2 + 1*4 = 10.
int blZSect(const double* d, bool, Values* v) {
  const double a = d[1], b = d[2], h = d[3], hw = d[4];
  if (h >= hw) return 5114;
  const double f = hw - h;
  const double area = floored((a + b) * f + b * h);
  v->area = area;
  v->i1 = (a + b) * f * f * f / 48 + (a + b) * f * (hw + h) * (hw + h) / 16 + b * h * h * h / 12;
  v->i2 = hw * b * b * b / 12 + f * a * a * a / 12 + a * f * (a + b) * (a + b) / 4;
  v->j = (a + b) * f * f * f / 12 + h * b * b * b / 3;
  setPoints(v->pt, hw / 2, b / 2, -hw / 2, b / 2 + a, -hw / 2, -b / 2, hw / 2, -(b / 2 + a));
  v->k1 = b * h / area;
  v->k2 = a * f / area;
  // The flanges lie where y and z have opposite signs, so the product is negative; the same
  // example gives -2*2*10*3/8 = -15.
  v->i12 = -a * f * (hw + h) * (a + b) / 8;
  samePoints(v);
  // Midline measures for cw: bp from web midline to flange tip, ha between the flange midlines, tf
  // one flange.
  const double bp = b / 2 + a, ha = (h + hw) / 2, tf = f / 2, tw = b;
  v->cw = ha * ha * bp * bp * bp * tf * (bp * tf + 2 * ha * tw) / floored(12 * (2 * bp * tf + ha * tw));
  return 0;
}

// In these descriptors the first number is the highest index of d the function reads, and the
// second is a status it returns. The kEnd flags must match which of cw, ny and nz the function
// sets; i12, set by the angle and the Z, has no flag here.
const TypeDesc kBlRod = {1, 5101, 3, 0, true, blRod};
const TypeDesc kBlTube = {2, 5102, 3, 0, true, blTube};
const TypeDesc kBlAngle = {4, 5107, 3, kEndCw | kEndNy | kEndNz, true, blAngle};
const TypeDesc kBlIBeam = {6, 5105, 3, kEndCw | kEndNy, true, blIBeam};
const TypeDesc kBlChannel = {4, 5108, 3, kEndCw | kEndNz, true, blChannel};
const TypeDesc kBlTee = {4, 5106, 3, kEndCw | kEndNy, true, blTee};
const TypeDesc kBlBox = {4, 5104, 3, 0, true, blBox};
const TypeDesc kBlBar = {2, 5103, 3, 0, true, blBar};
const TypeDesc kBlHSect = {4, 5110, 3, kEndCw, true, blHSect};
const TypeDesc kBlZSect = {4, 5114, 3, kEndCw, true, blZSect};

}  // namespace

// The descriptors have internal linkage, so the formulas are reached from outside through these
// lines alone.
BL_SECT_PAIR(BRRDPD, BMRDPD, kBlRod)
BL_SECT_PAIR(BRTUPD, BMTUPD, kBlTube)
BL_SECT_PAIR(BRLLPD, BMLLPD, kBlAngle)
BL_SECT_PAIR(BRIIPD, BMIIPD, kBlIBeam)
BL_SECT_PAIR(BRCHPD, BMCHPD, kBlChannel)
BL_SECT_PAIR(BRTTPD, BMTTPD, kBlTee)
BL_SECT_PAIR(BRBXPD, BMBXPD, kBlBox)
BL_SECT_PAIR(BRBRPD, BMBRPD, kBlBar)
BL_SECT_PAIR(BRHHPD, BMHHPD, kBlHSect)
BL_SECT_PAIR(BRZZPD, BMZZPD, kBlZSect)
