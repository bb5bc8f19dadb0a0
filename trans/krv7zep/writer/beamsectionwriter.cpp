/*
 * Writes the cross section of a beam property set as two cards: one with the dimensions of the
 * shape, and GBEAMG with the computed areas, moments, moduli and offsets; the general family
 * writes GBEAMG alone. writeBeamSectionCards chooses the family's function, which fills
 * BeamSectionDims from the attached section object or, without a usable one, from single property
 * words. The matching function of the first half then computes the values in double, rounding
 * named intermediates to single precision, and bsFinish makes the final floats. In these functions
 * z is measured from the bottom of the section, and zc and yc are the centroid.
 */
#include "trans/krv7zep/writer/beamsectionwriter.h"

#include <cmath>
#include <cstring>

#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

const char* const beamSectWarning1D = "Field cannot be used in 1D property word: ";

// Every named quantity is kept in single precision; the arithmetic between
// them runs in double.
double bsF(double v) { return static_cast<double>(static_cast<float>(v)); }
double bsMax(double a, double b) { return a < b ? b : a; }
double bsMin(double a, double b) { return b < a ? b : a; }
double bsSq(double v) { return v * v; }
double bsCube(double v) { return v * v * v; }

// Widens the float dimensions once, so that the products in the formulas are formed in double and
// rounded only where bsF says so.
struct BeamSectD {
  double ht, w, wt, wb, tw, tf, tt, tb, ot, ob, rf, ko, dout, tp, fy, fz;
  explicit BeamSectD(const BeamSectionDims& d)
      : ht(d.ht),
        w(d.w),
        wt(d.wt),
        wb(d.wb),
        tw(d.tw),
        tf(d.tf),
        tt(d.tt),
        tb(d.tb),
        ot(d.ot),
        ob(d.ob),
        rf(d.rf),
        ko(d.ko),
        dout(d.dout),
        tp(d.tp),
        fy(d.fy),
        fz(d.fz) {}
};

// The zeros matter: a quantity that a shape does not compute, such as iyz of a box or a pipe,
// reaches the card as 0.
struct BeamSectR {
  double a = 0, ix = 0, iy = 0, iz = 0, iyz = 0, wx = 0, wy = 0, wz = 0;
  double ay = 0, az = 0, ey = 0, ez = 0, sy = 0, sz = 0;
};

// Rounds to single precision and zeroes what is negligible against the
// reference length.
BeamSectionValues bsFinish(const BeamSectR& r, double length) {
  // The limits below are tested on the rounded floats. For a length of 200, iyz, sy and sz below
  // 0.0002 and offsets below 0.2 become 0, which removes the remains of subtractions that should
  // cancel in symmetric sections. NaN fails the comparisons and passes through.
  BeamSectionValues v;
  v.a = static_cast<float>(r.a);
  v.ix = static_cast<float>(r.ix);
  v.iy = static_cast<float>(r.iy);
  v.iz = static_cast<float>(r.iz);
  v.iyz = static_cast<float>(r.iyz);
  v.wx = static_cast<float>(r.wx);
  v.wy = static_cast<float>(r.wy);
  v.wz = static_cast<float>(r.wz);
  v.ay = static_cast<float>(r.ay);
  v.az = static_cast<float>(r.az);
  v.ey = static_cast<float>(r.ey);
  v.ez = static_cast<float>(r.ez);
  v.sy = static_cast<float>(r.sy);
  v.sz = static_cast<float>(r.sz);
  const double small = static_cast<double>(1.0e-6f) * length;
  const double offset = static_cast<double>(0.001f) * length;
  if (std::fabs(static_cast<double>(v.iyz)) < small) v.iyz = 0.0f;
  if (std::fabs(static_cast<double>(v.sy)) < small) v.sy = 0.0f;
  if (std::fabs(static_cast<double>(v.sz)) < small) v.sz = 0.0f;
  if (std::fabs(static_cast<double>(v.ey)) < offset) v.ey = 0.0f;
  if (std::fabs(static_cast<double>(v.ez)) < offset) v.ez = 0.0f;
  return v;
}

}  // namespace

// Here aw is the area of one web, hence the factors of 2. With ht = 100, w = 50 and walls of 10,
// hw is 80, ab and at are 500, aw is 800, the area is 2600 and zc is 50.
BeamSectionValues boxSectionValues(const BeamSectionDims& dims) {
  const BeamSectD d(dims);
  BeamSectR r;
  const double hw = bsF(d.ht - d.tb - d.tt);
  const double ab = bsF(d.tb * d.w), at = bsF(d.tt * d.w), aw = bsF(d.tw * hw);
  const double zb = bsF(d.tb / 2), zw = bsF((d.ht + d.tb - d.tt) / 2), zt = bsF(d.ht - d.tt / 2);
  r.a = bsF(ab + at + 2 * aw);
  const double zc = bsF((ab * zb + at * zt + 2 * aw * zw) / r.a);
  const double hm = bsF(d.ht - (d.tb + d.tt) / 2), bm = bsF(d.w - d.tw);
  // Thin-walled closed section: four times the squared area inside the wall centre lines, hm * bm,
  // over the sum of wall length by thickness. A wall thickness of 0 would divide by zero.
  r.ix = bsF(4 * bsSq(hm * bm) / (bm / d.tb + bm / d.tt + 2 * hm / d.tw));
  r.iy = bsF((d.w * (bsCube(d.tb) + bsCube(d.tt)) + 2 * d.tw * bsCube(hw)) / 12 + ab * bsSq(zc - zb) +
             at * bsSq(zt - zc) + 2 * aw * bsSq(zw - zc));
  // The last term is the two webs at bm / 2 from the middle: 2 * aw * (bm / 2)^2.
  r.iz = bsF(((d.tb + d.tt) * bsCube(d.w) + 2 * hw * bsCube(d.tw)) / 12 + aw * bsSq(bm) / 2);
  r.wx = bsF((hm + bm) * r.ix / (hm * bm));
  // The smaller modulus belongs to the fibre farthest from the centroid and so governs the stress.
  r.wy = bsF(bsMin(r.iy / zc, r.iy / (d.ht - zc)));
  r.wz = bsF(2 * r.iz / d.w);
  // First moment of the part below the centroid: the bottom flange and two web strips of height zc
  // - tb.
  r.sy = bsF((zc - zb) * ab + bsSq(zc - d.tb) * d.tw);
  r.sz = bsF(bsSq(d.w) * (d.tb + d.tt) / 8 + aw * bm / 2);
  // Shear area as moment of inertia times cut width over first moment, times the shear factor; a
  // factor of 0 gives area 0. The cut crosses both flanges here and both webs in the next line.
  r.ay = bsF(r.iz / r.sz * (d.tb + d.tt) * d.fy);
  r.az = bsF(2 * r.iy / r.sy * d.tw * d.fz);
  // Distance from the centroid up to the shear centre, which lies nearer the thicker flange. In
  // the example above it is 95 - 50 - 45 = 0.
  r.ez = bsF(zt - zc - d.tb * hm / (d.tb + d.tt));
  return bsFinish(r, d.ht);
}

BeamSectionValues iSectionValues(const BeamSectionDims& dims) {
  const BeamSectD d(dims);
  BeamSectR r;
  const double hw = bsF(d.ht - d.tt - d.tb);
  const double zt = bsF(d.tb + hw + d.tt / 2), zw = bsF(d.tb + hw / 2), zb = bsF(d.tb / 2);
  r.a = bsF(d.tw * hw + d.wt * d.tt + d.wb * d.tb);
  const double zc = bsF((d.wt * d.tt * zt + hw * d.tw * zw + d.wb * d.tb * zb) / r.a);
  // Open section: the torsion constant is the sum of width times thickness cubed over 3 for the
  // three plates, raised by 1.3.
  r.ix = bsF(1.3 * (d.wt * bsCube(d.tt) + hw * bsCube(d.tw) + d.wb * bsCube(d.tb)) / 3);
  // Both branches together give the largest of the three thicknesses, where the torsional stress
  // peaks.
  const double tmax = d.tt > d.tw ? bsMax(d.tt, d.tb) : bsMax(d.tw, d.tb);
  r.wx = bsF(r.ix / tmax);
  r.iy = bsF(d.wt * bsCube(d.tt) / 12 + d.wt * d.tt * bsSq(d.ht - d.tt / 2 - zc) + d.tw * bsCube(hw) / 12 +
             d.tw * hw * bsSq(d.tb + hw / 2 - zc) + d.wb * bsCube(d.tb) / 12 + d.wb * d.tb * bsSq(d.tb / 2 - zc));
  r.iz = bsF((d.tb * bsCube(d.wb) + hw * bsCube(d.tw) + d.tt * bsCube(d.wt)) / 12);
  r.wy = bsF(bsMin(r.iy / (d.ht - zc), r.iy / zc));
  r.wz = bsF(2 * r.iz / bsMax(d.wt, d.wb));
  // Mean of the first moments below and above the centroid. With the centroid in the web the two
  // agree apart from rounding, so the mean evens that out.
  r.sy = bsF((d.wb * d.tb * (zc - d.tb / 2) + bsSq(zc - d.tb) * d.tw / 2 + d.wt * d.tt * (zt - zc) +
              bsSq(d.tb + hw - zc) * d.tw / 2) /
             2);
  r.sz = bsF((d.tt * bsSq(d.wt) + d.tb * bsSq(d.wb) + hw * bsSq(d.tw)) / 8);
  r.ay = bsF((d.tt + d.tb) * r.iz / r.sz * d.fy);
  r.az = bsF(r.iy * d.tw / r.sy * d.fz);
  // The flanges' mid-heights are weighted with width cubed times thickness, so the shear centre
  // moves to the laterally stiffer flange. Equal flanges at 5 and 95 give 50, and with zc = 50 the
  // offset is 0.
  r.ez = bsF((bsCube(d.wt) * d.tt * (d.ht - d.tt / 2) + bsCube(d.wb) * bsSq(d.tb) / 2) /
                 (bsCube(d.wt) * d.tt + bsCube(d.wb) * d.tb) -
             zc);
  return bsFinish(r, d.ht);
}

BeamSectionValues offsetISectionValues(const BeamSectionDims& dims) {
  const BeamSectD d(dims);
  BeamSectR r;
  const double at = bsF(d.wt * d.tt), ab = bsF(d.wb * d.tb), hw = bsF(d.ht - d.tb - d.tt), aw = bsF(d.tw * hw);
  r.a = bsF(ab + at + aw);
  // y starts at the middle of the web, so the web adds no term. The offsets ot and ob are the
  // flanges' reach to the positive side: wt = 100 with ot = 70 spans -30 to 70 and has its middle
  // at 20.
  const double yc = bsF((ab * (d.ob - d.wb / 2) + at * (d.ot - d.wt / 2)) / r.a);
  const double zc = bsF((d.tb * ab / 2 + aw * (hw / 2 + d.tb) + at * (d.ht - d.tt / 2)) / r.a);
  r.ix = bsF(1.3 * (d.wt * bsCube(d.tt) + hw * bsCube(d.tw) + d.wb * bsCube(d.tb)) / 3);
  const double tmax = d.tw < d.tt ? bsMax(d.tt, d.tb) : bsMax(d.tw, d.tb);
  r.wx = bsF(r.ix / tmax);
  const double dt = bsF(d.ht - d.tt - zc);
  // The y distances run from the part to the centroid, against the axis, while the z distances run
  // the other way; the leading minus in iyz makes up for that.
  const double yt = bsF(d.wt / 2 - d.ot + yc), yb = bsF(d.wb / 2 - d.ob + yc), zq = bsF(hw / 2 + d.tb - zc);
  r.iy = bsF((at * bsSq(d.tt) + aw * bsSq(hw) + ab * bsSq(d.tb)) / 12 + at * bsSq(d.ht - zc - d.tt / 2) +
             ab * bsSq(zc - d.tb / 2) + aw * bsSq(zq));
  r.iz =
      bsF((at * bsSq(d.wt) + aw * bsSq(d.tw) + ab * bsSq(d.wb)) / 12 + at * bsSq(yt) + ab * bsSq(yb) + aw * bsSq(yc));
  r.iyz = bsF(-(at * (d.tt / 2 + dt) * yt + aw * yc * zq + ab * (d.tb / 2 - zc) * yb));
  r.wy = bsF(bsMin(r.iy / zc, r.iy / (d.ht - zc)));
  // p and q are the farthest reaches of the flanges to the negative and positive side; wz takes
  // the smaller of the two moduli.
  const double p = bsF(bsMax(d.wb - d.ob, d.wt - d.ot)), q = bsF(bsMax(d.ot, d.ob));
  r.wz = r.iz / (yc + p) > r.iz / (q - yc) ? bsF(r.iz / (q - yc)) : bsF(r.iz / (yc + p));
  r.sy = bsF(at * (d.tt / 2 + dt) + d.tw * bsSq(dt) / 2);
  // e is negative while the vertical line through the centroid still cuts the web: yc = 2 with tw
  // = 10 gives -3.
  const double a1 = bsF(d.ot - yc), a2 = bsF(d.ob - yc), e = bsF(std::fabs(yc) - d.tw / 2);
  if (e < 0)
    r.sz = bsF(d.tt * bsSq(a1) / 2 + d.tb * bsSq(a2) / 2 + hw * bsSq(e) / 2);
  else if (yc < 0)
    r.sz = bsF((d.tt * bsSq(a1) + d.tb * bsSq(a2)) / 2 + e * d.tw * hw);
  else
    r.sz = bsF((d.tt * bsSq(a1) + d.tb * bsSq(a2)) / 2);
  r.ay = bsF(r.iz / r.sz * (d.tt + d.tb) * d.fy);
  r.az = bsF(r.iy / r.sy * d.tw * d.fz);
  const double hm = bsF(d.ht - (d.tt + d.tb) / 2), cb = bsF(d.wb - d.ob), ct = bsF(d.wt - d.ot);
  // Both offsets below divide by this determinant, because without symmetry the bending about y
  // and z is coupled through iyz. Degenerate dimensions that make it 0 give non-finite offsets,
  // which beamSectCard writes as 0.
  const double det = bsF(r.iy * r.iz - bsSq(r.iyz));
  r.ey = bsF(-yc + (0.5 * hm * d.tb / det) *
                       (r.iyz * ((bsCube(d.ob) + bsCube(cb)) / 3 - (a2 * bsSq(d.ob) + (d.wb - a2) * bsSq(cb))) -
                        r.iz * (zc - d.tb / 2) * (bsSq(d.ob) - bsSq(cb))));
  r.ez = bsF(d.tb / 2 - zc -
             (0.5 * hm * d.tt / det) *
                 (r.iy * ((bsCube(d.ot) + bsCube(ct)) / 3 - (a1 * bsSq(d.ot) + (d.wt - a1) * bsSq(ct))) +
                  r.iyz * (dt - d.tt / 2) * (bsSq(d.ot) - bsSq(ct))));
  return bsFinish(r, d.ht);
}

BeamSectionValues angleSectionValues(const BeamSectionDims& dims) {
  const BeamSectD d(dims);
  BeamSectR r;
  const double hv = bsF(d.ht - d.tf), zv = bsF(hv / 2 + d.tf), zh = bsF(d.tf / 2);
  // q is a quarter of pi, so (1 - q) * rf^2 is the area that the fillet adds between a square
  // corner and a quarter circle: about 21.5 for a radius of 10.
  const double q = static_cast<double>(std::atan(1.0f));
  r.a = bsF(d.tw * hv + d.w * d.tf + (1 - q) * bsSq(d.rf));
  const double yc = bsF((hv * bsSq(d.tw) + d.tf * bsSq(d.w)) / (2 * r.a));
  const double zc = bsF((hv * d.tw * zv + d.tf * d.w * zh) / r.a);
  const double g = bsF(4 * d.rf * (2 * d.rf + d.tw + d.tf) + 2 * d.tw * d.tf);
  // Diameter of the largest circle that fits into the corner where the legs meet. Without a fillet
  // and with both legs 10 thick, g is 200 and df about 11.7.
  const double df = bsF(2 * ((d.tw + d.tf) - std::sqrt(g)) + 6 * d.rf);
  const double dtop = bsF(d.ht - zc), dbot = bsF(zc - d.tf), yo = bsF(d.w - yc), yw = bsF(yc - d.tw / 2),
               zw = bsF(zc - d.tf / 2);
  double t1, t2, l1, l2;
  // The thicker leg keeps its full length and the other only its clear length, so the corner
  // square is counted once in the torsion constant. Equal thicknesses take the first branch.
  if (d.tf >= d.tw) {
    t1 = d.tf, t2 = d.tw, l1 = d.w, l2 = hv;
  } else {
    t1 = d.tw, t2 = d.tf, l1 = d.ht, l2 = bsF(d.w - d.tw);
  }
  const double a = bsF((0.076 * d.rf / t1 + 0.07) * t2 / t1);
  // Each leg counts as a narrow rectangle with a correction for its ends, and the term with df
  // adds the extra stiffness of the corner.
  r.ix = bsF(bsCube(t1) * (l1 - 0.63 * t1 * (1 - std::pow(t1 / l1, 4) / 12)) / 3 +
             bsCube(t2) * (l2 - 0.315 * t2 * (1 - std::pow(t2, 4) / std::pow(l2, 4) / 192)) / 3 + a * std::pow(df, 4));
  r.wx = bsF(r.ix / df);
  r.iy = bsF((d.tw * bsCube(hv) + d.w * bsCube(d.tf)) / 12 + hv * d.tw * bsSq(zv - zc) + d.w * d.tf * bsSq(zc - zh));
  r.iz = bsF((hv * bsCube(d.tw) + d.tf * bsCube(d.w)) / 12 + hv * d.tw * bsSq(yw) + d.tf * d.w * bsSq(d.w / 2 - yc));
  r.iyz = bsF(zw * d.tf / 2 * (bsSq(yc) - bsSq(yo)) - yw * d.tw / 2 * (bsSq(dtop) - bsSq(dbot)));
  r.wy = bsF(r.iy / bsMax(zc, d.ht - zc));
  r.wz = bsF(r.iz / bsMax(yo, yc));
  // Only the upright leg reaches above the centroid line, so its strip of height dtop is the whole
  // first moment; the next line does the same for the flat leg.
  r.sy = bsF(bsSq(dtop) * d.tw / 2);
  r.sz = bsF(bsSq(yo) * d.tf / 2);
  r.ay = bsF(r.iz * d.tf / r.sz * d.fy);
  r.az = bsF(r.iy * d.tw / r.sy * d.fz);
  // ko of 1 or more mirrors the section in y, which flips iyz and ey and leaves the other values
  // alone. The shear centre is where the centre lines of the legs cross, hence the offsets yw and
  // zw.
  if (d.ko >= 1) {
    r.iyz = -r.iyz;
    r.ey = yw;
  } else {
    r.ey = -yw;
  }
  r.ez = -zw;
  return bsFinish(r, d.ht);
}

BeamSectionValues pipeSectionValues(const BeamSectionDims& dims) {
  const BeamSectD d(dims);
  BeamSectR r;
  // pi is formed in single precision before widening, so these results differ slightly from those
  // with a double pi.
  const double pi = static_cast<double>(4.0f * std::atan(1.0f));
  const double di = bsF(d.dout - 2 * d.tp);
  r.a = bsF(pi * d.tp * (d.dout - d.tp));
  r.ix = bsF(pi * (std::pow(d.dout, 4) - std::pow(di, 4)) / 32);
  // By symmetry the two bending moments are equal and half of the polar one, so iy and iz need no
  // formula of their own.
  r.iy = r.iz = bsF(r.ix / 2);
  r.wx = bsF(r.ix / (d.dout / 2));
  r.wy = bsF(r.iy / (d.dout / 2));
  r.wz = bsF(r.iz / (d.dout / 2));
  r.sy = r.sz = bsF((bsCube(d.dout) - bsCube(di)) / 12);
  // A cut through the middle meets the wall twice, hence 2 * tp.
  r.ay = bsF(2 * r.iz * d.tp / r.sy * d.fy);
  r.az = bsF(2 * r.iy * d.tp / r.sz * d.fz);
  // The reference length is the outer diameter, because ht is not set for a pipe.
  return bsFinish(r, d.dout);
}

BeamSectionValues barSectionValues(const BeamSectionDims& dims) {
  const BeamSectD d(dims);
  BeamSectR r;
  // The bar is a trapezoid, handled as a rectangle of width wb with a triangle of width h on
  // either side. With ht = 60, wb = 20 and wt = 40, h is 10, zc is 33.33 and bc, half the width at
  // the centroid, is 15.56.
  const double h = bsF((d.wt - d.wb) / 2);
  const double zc = bsF(d.ht * (d.wb + 4 * h / 3) / (d.wb + d.wt));
  const double dd = bsF(d.ht - zc);
  const double bc = bsF(d.wt / 2 - h * dd / d.ht);
  // Width of the rectangle that stands in for the trapezoid in torsion; with wt equal to wb it is
  // that width itself.
  const double hz = bsF(2 * bc * bsSq(d.ht) / (bsSq(d.ht) + bsSq(h)));
  r.a = bsF(d.ht * (d.wb + d.wt) / 2);
  r.iy = bsF(d.wb * bsCube(d.ht) / 12 + d.ht * d.wb * bsSq(d.ht / 2 - zc) + 2 * h * bsCube(d.ht) / 36 +
             h * d.ht * bsSq(2 * d.ht / 3 - zc));
  r.wy = bsF(r.iy / bsMax(dd, zc));
  r.iz = bsF(bsCube(d.wb) * d.ht / 12 + bsCube(h) * d.ht / 18 + h * d.ht * bsSq(d.wb / 2 + h / 3));
  r.wz = bsF(2 * r.iz / bsMax(d.wb, d.wt));
  r.sy = bsF(d.wb * bsSq(zc) / 2 + (bc - d.wb / 2) * bsSq(zc) / 3);
  r.sz = bsF(d.ht * (bsSq(d.wb) / 8 + h * (d.wb / 4 + h / 6)));
  r.ay = bsF(r.iz * d.ht / r.sz * d.fy);
  r.az = bsF(2 * r.iy * bc / r.sy * d.fz);
  // An exact square takes the fixed coefficients. Otherwise a is the longer side, so ratio is
  // above 1; for 2 to 1, k1 is about 0.229 and k2 about 0.246.
  if (hz == d.ht) {
    r.ix = bsF(0.141 * std::pow(d.ht, 4));
    r.wx = bsF(0.208 * bsCube(d.ht));
  } else {
    const double a = bsMax(hz, d.ht), b = bsMin(hz, d.ht);
    const double ratio = bsF(a / b);
    const double k1 = bsF((1 - 0.63 / ratio + 0.052 / std::pow(ratio, 5)) / 3);
    const double k2 = bsF(k1 / (1 - 0.63 / (1 + bsCube(ratio))));
    r.ix = bsF(k1 * a * bsCube(b));
    r.wx = bsF(k2 * a * bsSq(b));
  }
  // For a rectangle the first term is 0 and zc is ht / 2, so the offset vanishes.
  r.ez = bsF(0.354 * d.ht * (d.wt - d.wb) / (d.wt + d.wb) + d.ht / 2 - zc);
  return bsFinish(r, d.ht);
}

BeamSectionValues channelSectionValues(const BeamSectionDims& dims) {
  const BeamSectD d(dims);
  BeamSectR r;
  const double hw = bsF(d.ht - 2 * d.tf);
  r.a = bsF(2 * d.w * d.tf + hw * d.tw);
  // Measured from the back of the web, not from its middle.
  const double yc = bsF((2 * d.tf * bsSq(d.w) + hw * bsSq(d.tw)) / (2 * r.a));
  // An exact comparison: the slightest difference in thickness selects the other torsion formula
  // and the other formula for e below.
  const bool equal = d.tw == d.tf;
  if (equal) {
    r.ix = bsF(bsCube(d.tw) * (2 * d.w + hw - 2.6 * d.tw) / 3);
    r.wx = bsF(r.ix / d.tw);
  } else {
    r.ix = bsF(1.12 * (2 * d.w * bsCube(d.tf) + hw * bsCube(d.tw)) / 3);
    r.wx = bsF(r.ix / bsMax(d.tf, d.tw));
  }
  const double af = bsF(d.w * d.tf);
  r.iy = bsF(d.tw * bsCube(hw) / 12 + 2 * (d.w * bsCube(d.tf) / 12 + af * bsSq((hw + d.tf) / 2)));
  r.iz = bsF(2 * (d.tf * bsCube(d.w) / 12 + af * bsSq(d.w / 2 - yc)) + hw * bsCube(d.tw) / 12 +
             hw * d.tw * bsSq(yc - d.tw / 2));
  r.wy = bsF(2 * r.iy / d.ht);
  r.wz = bsF(bsMin(r.iz / yc, r.iz / (d.w - yc)));
  // Two flange tips of length w - yc, so the halves of the usual strip formula add up to a factor
  // of 1.
  r.sz = bsF(d.tf * bsSq(d.w - yc));
  r.sy = bsF(d.w * d.tf * (d.tf + hw) / 2 + d.tw * bsSq(hw) / 8);
  r.ay = bsF(r.iz / r.sz * 2 * d.tf * d.fy);
  r.az = bsF(r.iy / r.sy * d.tw * d.fz);
  const double b = bsF(d.w - d.tw / 2);
  // Distance from the web's middle to the shear centre, on the side away from the flanges. With b
  // = 50, tf = 10, ht - tf = 100 and tw = 6 the second form gives 25000 / 1200, about 20.8. ey
  // adds the way from the centroid to the web's middle, and ko sets its sign.
  const double e = equal ? bsF(bsSq(b) * bsSq(d.ht - d.tf) * d.tf / (4 * r.iy))
                         : bsF(bsSq(b) * d.tf / (2 * b * d.tf + (d.ht - d.tf) * d.tw / 3));
  r.ey = d.ko >= 1 ? bsF(yc - d.tw / 2 + e) : bsF(-(yc - d.tw / 2 + e));
  return bsFinish(r, d.ht);
}

BeamSectionValues generalSectionValues(const float s[28]) {
  BeamSectionValues v;
  v.a = s[0];
  v.iy = s[1];
  v.iz = s[2];
  v.iyz = s[3];
  v.ix = s[4];
  v.ey = s[26];
  v.ez = s[27];
  float r2 = 0.0f, ymax = 0.0f, zmax = 0.0f;
  // Entries 6 to 13 are four points as y, z pairs; the loop keeps the largest radius and the
  // largest absolute coordinates. A point (3, 4) gives a radius of 5.
  for (int k = 6; k <= 12; k += 2) {
    const float y = s[k], z = s[k + 1];
    const float rr = y * y + z * z;
    if (r2 < rr) r2 = rr;
    if (ymax < std::fabs(y)) ymax = std::fabs(y);
    if (zmax < std::fabs(z)) zmax = std::fabs(z);
  }
  const float rmax = std::sqrt(r2);
  // Points that are all at the origin would divide by zero; the moduli then keep their initial
  // values.
  if (rmax != 0.0f) v.wx = s[4] / rmax;
  if (ymax != 0.0f) v.wy = s[1] / ymax;
  if (zmax != 0.0f) v.wz = s[2] / zmax;
  return v;
}

namespace {

// The set's words and section object, with the stream that takes the
// warnings for field-valued words.
struct BeamSectSource {
  // Holds a reference, so the property set must outlive this object. A null beam sends the family
  // functions to the property words.
  const PropertySet& set;
  const Beam* beam;
  zepstream* warn;

  // A constant word into value; a field-valued word warns and leaves the
  // value alone.
  bool real(int wordId, float& value) const {
    PropertyWord word;
    if (!set.getWord(wordId, word)) return false;
    if (word.field()) {
      // Many callers ignore the result and rely on the value staying as it was; a missing word is
      // passed over without this warning.
      if (warn) *warn << beamSectWarning1D << std::endl;
      return false;
    }
    value = word.realValue();
    return true;
  }
  // Word 7601: 1 for the text "Positive", else 0.
  float orientation(bool warnOnField) const {
    PropertyWord word;
    if (!set.getWord(7601, word)) return 0.0f;
    if (word.field()) {
      if (warnOnField && warn) *warn << beamSectWarning1D << std::endl;
      return 0.0f;
    }
    return std::strcmp(word.name().data(), "Positive") == 0 ? 1.0f : 0.0f;
  }
  // Words 2097 and 2098: the shear factors.
  void shearFactors(BeamSectionDims& d) const {
    real(2097, d.fy);
    real(2098, d.fz);
  }
  // Does not test beam, so callers must have done so.
  float dim(int i) const { return beam->dimension(i); }
};

const Beam* beamSectObject(const PropertySet& set) {
  PropertyWord word;
  if (!set.getWord(39, word)) return nullptr;
  // The cast below is unchecked, so only the two data types accepted here may reach it; for others
  // the section is read from the words.
  const int type = word.rawDataType();
  if (type != 11 && type != 12) return nullptr;
  return static_cast<const Beam*>(word.object());
}

bool beamSectType(const Beam& beam, const char* name) { return std::strcmp(beam.typeName().data(), name) == 0; }

// A card of keyword and fields, four to a line; a field that is not a
// finite number is written as 0.
void beamSectCard(zepstream& stream, const char* keyword, const float* fields, int count) {
  stream << keyword;
  for (int i = 0; i < count; ++i) {
    // Breaks before the fifth, ninth and later groups, with eight blanks in place of the keyword:
    // 12 fields make three lines. No break follows the last field, where the closing newline
    // stands.
    if (i > 0 && i % 4 == 0) stream << "\n        ";
    const double v = static_cast<double>(fields[i]);
    stream << (std::isfinite(v) ? v : 0.0);
  }
  stream << "\n";
}

// A 12-field card that has a rounded form: with a fillet radius above 0, the
// rounded keyword and the radius in its slot; else the plain keyword and 0.
void beamSectFilletCard(zepstream& stream, const char* plain, const char* rounded, float f[12], int slot,
                        float radius) {
  const bool fillet = radius > 0.0f;
  // Changes the caller's array, which is why f is not const. The slot is 8 for the angle and 9 for
  // the channel.
  f[slot] = fillet ? radius : 0.0f;
  beamSectCard(stream, fillet ? rounded : plain, f, 12);
}

void beamSectGBEAMG(zepstream& stream, float geono, const BeamSectionValues& v) {
  // The order of these sixteen fields is the card's layout and differs from the order in which the
  // values are computed.
  const float f[16] = {geono, 0.0f, v.a, v.ix, v.iy, v.iz, v.iyz, v.wx, v.wy, v.wz, v.ay, v.az, v.ey, v.ez, v.sy, v.sz};
  beamSectCard(stream, "GBEAMG  ", f, 16);
}

void beamSectGeneral(zepstream& stream, const BeamSectSource& src, float geono) {
  BeamSectionValues v;
  if (src.beam) {
    float s[28];
    for (int i = 0; i < 28; ++i) s[i] = src.beam->property(i);
    v = generalSectionValues(s);
  } else {
    src.real(1006, v.a);
    src.real(1026, v.ix);
    src.real(1023, v.iy);
    src.real(1024, v.iz);
    src.real(1025, v.iyz);
    src.real(7604, v.wx);
    src.real(7605, v.wy);
    src.real(7606, v.wz);
    src.real(1099, v.ey);
    src.real(1100, v.ez);
  }
  // The shear areas come from the words even when a section object supplied everything else.
  src.real(32, v.ay);
  src.real(33, v.az);
  v.sy = v.sz = 0.0f;
  beamSectGBEAMG(stream, geono, v);
}

void beamSectBox(zepstream& stream, const BeamSectSource& src, float geono) {
  BeamSectionDims d;
  if (src.beam) {
    const bool box1 = beamSectType(*src.beam, "BOX1");
    d.ht = src.dim(1);
    d.w = src.dim(0);
    // BOX1 has separate top and bottom thicknesses, which moves the web thickness to dimension 4;
    // other types use dimension 2 for both flanges and 3 for the webs.
    d.tw = src.dim(box1 ? 4 : 3);
    d.tt = src.dim(2);
    d.tb = src.dim(box1 ? 3 : 2);
  } else {
    src.real(27, d.ht);
    src.real(29, d.w);
    src.real(1031, d.tw);
    src.real(1032, d.tt);
    src.real(1034, d.tb);
  }
  src.shearFactors(d);
  const float f[8] = {geono, d.ht, d.tw, d.tb, d.tt, d.w, d.fy, d.fz};
  beamSectCard(stream, "GBOX    ", f, 8);
  beamSectGBEAMG(stream, geono, boxSectionValues(d));
}

void beamSectI(zepstream& stream, const BeamSectSource& src, float geono) {
  BeamSectionDims d;
  const Beam* b = src.beam;
  // An object of another type name is treated like none, and the words are read.
  const bool known =
      b && (beamSectType(*b, "I") || beamSectType(*b, "T") || beamSectType(*b, "T2") || beamSectType(*b, "I1"));
  if (known) {
    const float big = 1.0001f, tiny = 0.0001f;
    if (beamSectType(*b, "I")) {
      d.ht = src.dim(0), d.tw = src.dim(3), d.wt = src.dim(2), d.tt = src.dim(5), d.wb = src.dim(1), d.tb = src.dim(4);
    } else if (beamSectType(*b, "T")) {
      d.ht = src.dim(1), d.tw = src.dim(3), d.wt = src.dim(0), d.tt = src.dim(2), d.wb = big * src.dim(3),
      d.tb = tiny * src.dim(1);
    } else if (beamSectType(*b, "T2")) {
      d.ht = src.dim(1), d.tw = src.dim(3), d.wt = big * src.dim(3), d.tt = tiny * src.dim(1), d.wb = src.dim(0),
      d.tb = src.dim(2);
    } else {
      // I1 gives the flange width without the web, and the inner and outer heights: 180 and 200
      // make flanges of 10.
      d.ht = src.dim(3), d.tw = src.dim(1), d.wt = src.dim(0) + src.dim(1);
      d.tt = (src.dim(3) - src.dim(2)) / 2.0f;
      d.wb = d.wt, d.tb = d.tt;
    }
  } else {
    src.real(27, d.ht);
    src.real(1042, d.tw);
    src.real(1039, d.wt);
    src.real(1041, d.tt);
    src.real(1038, d.wb);
    src.real(1040, d.tb);
  }
  float r1 = 0.0f, r2 = 0.0f;
  src.real(7602, d.ot);
  src.real(7603, d.ob);
  src.real(7608, r1);
  src.real(7609, r2);
  src.shearFactors(d);
  const bool fillet = r1 > 0.0f || r2 > 0.0f;
  // One non-zero offset is enough for the offset card. It has no slots for radii, so they are
  // dropped with a warning, and the return keeps the symmetric cards from being written as well.
  if (d.ot != 0.0f || d.ob != 0.0f) {
    if (fillet) errorStream << "Warning : GUSYI does not support fillet radii" << std::endl;
    const float f[12] = {geono, d.ht, d.tw, d.wt, d.ot, d.tt, d.wb, d.ob, d.tb, d.fy, d.fz, 0.0f};
    beamSectCard(stream, "GUSYI   ", f, 12);
    beamSectGBEAMG(stream, geono, offsetISectionValues(d));
    return;
  }
  // The radii change only the keyword and two slots; the GBEAMG values are the same with and
  // without them.
  if (fillet) {
    const float f[12] = {geono, d.ht, d.tw, d.wt, d.tt, d.wb, d.tb, d.fy, d.fz, r1, r2, 0.0f};
    beamSectCard(stream, "GIORHR  ", f, 12);
  } else {
    const float f[12] = {geono, d.ht, d.tw, d.wt, d.tt, d.wb, d.tb, d.fy, d.fz, 0.0f, 0.0f, 0.0f};
    beamSectCard(stream, "GIORH   ", f, 12);
  }
  beamSectGBEAMG(stream, geono, iSectionValues(d));
}

void beamSectAngle(zepstream& stream, const BeamSectSource& src, float geono) {
  BeamSectionDims d;
  if (src.beam) {
    d.ht = src.dim(1), d.tw = src.dim(3), d.w = src.dim(0), d.tf = src.dim(2);
  } else {
    src.real(1050, d.ht);
    src.real(1052, d.tw);
    src.real(1049, d.w);
    src.real(1051, d.tf);
  }
  src.real(7607, d.rf);
  // The angle stays silent about a field-valued orientation word, while the channel below passes
  // true and warns.
  d.ko = src.orientation(false);
  src.shearFactors(d);
  float f[12] = {geono, d.ht, d.tw, d.w, d.tf, d.fy, d.fz, d.ko, 0.0f, 0.0f, 0.0f, 0.0f};
  beamSectFilletCard(stream, "GLSEC   ", "GLSECR  ", f, 8, d.rf);
  beamSectGBEAMG(stream, geono, angleSectionValues(d));
}

void beamSectPipe(zepstream& stream, const BeamSectSource& src, float geono) {
  BeamSectionDims d;
  if (src.beam) {
    // The object holds outer and inner radius: 50 and 40 give a diameter of 100 and a wall of 10.
    d.dout = 2.0f * src.dim(0);
    d.tp = src.dim(0) - src.dim(1);
  } else {
    float radius = 0.0f;
    if (src.real(1027, radius)) d.dout = 2.0f * radius;
    src.real(22, d.tp);
  }
  src.shearFactors(d);
  const float di = d.dout - 2.0f * d.tp;
  const float f[8] = {geono, di, d.dout, d.tp, d.fy, d.fz, 0.0f, 0.0f};
  beamSectCard(stream, "GPIPE   ", f, 8);
  beamSectGBEAMG(stream, geono, pipeSectionValues(d));
}

void beamSectBar(zepstream& stream, const BeamSectSource& src, float geono) {
  BeamSectionDims d;
  if (src.beam) {
    // The object describes a rectangle, so both widths are the same dimension; only the words can
    // give a trapezoid.
    d.ht = src.dim(1), d.wt = src.dim(0), d.wb = src.dim(0);
  } else {
    src.real(27, d.ht);
    src.real(1048, d.wt);
    src.real(1047, d.wb);
  }
  src.shearFactors(d);
  const float f[8] = {geono, d.ht, d.wt, d.wb, d.fy, d.fz, 0.0f, 0.0f};
  beamSectCard(stream, "GBARM   ", f, 8);
  beamSectGBEAMG(stream, geono, barSectionValues(d));
}

void beamSectChannel(zepstream& stream, const BeamSectSource& src, float geono) {
  BeamSectionDims d;
  if (src.beam) {
    d.ht = src.dim(1), d.tw = src.dim(2), d.w = src.dim(0), d.tf = src.dim(3);
  } else {
    src.real(27, d.ht);
    src.real(1042, d.tw);
    src.real(1049, d.w);
    src.real(1051, d.tf);
  }
  src.real(7607, d.rf);
  d.ko = src.orientation(true);
  src.shearFactors(d);
  float f[12] = {geono, d.ht, d.tw, d.w, d.tf, d.fy, d.fz, 0.0f, d.ko, 0.0f, 0.0f, 0.0f};
  // The radius appears on the card alone; channelSectionValues does not use it, unlike the angle's
  // function.
  beamSectFilletCard(stream, "GCHAN   ", "GCHANR  ", f, 9, d.rf);
  beamSectGBEAMG(stream, geono, channelSectionValues(d));
}

}  // namespace

void writeBeamSectionCards(zepstream& stream, const PropertySet& set) {
  const int family = set.geometricOption();
  // A float holds whole numbers exactly up to 16777216, which bounds the ids that survive this
  // conversion.
  const float geono = static_cast<float>(set.id());
  BeamSectSource src{set, beamSectObject(set), &errorStream};
  switch (family) {
    case 2:
      beamSectGeneral(stream, src, geono);
      break;
    case 12:
      beamSectBox(stream, src, geono);
      break;
    case 20:
      beamSectI(stream, src, geono);
      break;
    case 23:
      beamSectAngle(stream, src, geono);
      break;
    case 27:
      beamSectPipe(stream, src, geono);
      break;
    case 30:
      // Must be set before the call, since the warnings come while the words are read; this family
      // reports to the info stream.
      src.warn = &infoStream;
      beamSectBar(stream, src, geono);
      break;
    case 33:
      beamSectChannel(stream, src, geono);
      break;
    // Other families write no card and give no message.
    default:
      break;
  }
}
