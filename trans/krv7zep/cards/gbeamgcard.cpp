/*
 * Holds a beam section as sixteen numbers in one array indexed by Field, whose order is also the
 * card's field order. The numbers come from a deck through read or from a trapezoidal bar through
 * setFromGBARM; store puts them in the model and write sends them to a deck. Reordering Field
 * would break read and write, which step through the array by index.
 */
#include "trans/krv7zep/cards/gbeamgcard.h"

#include <algorithm>
#include <cmath>

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/gbarmcard.h"
#include "trans/krv7zep/cards/sectioncard.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGBEAMGCard::kKeyword = "GBEAMG  ";

CZepCard* CZepGBEAMGCard::clone() const { return new CZepGBEAMGCard(*this); }

int CZepGBEAMGCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  v_[Geono] = check.modelId("GEONO", zepReadReal(cursor));
  // Read as text to move past the field without asking for a number.
  zepReadText(cursor);  // not used
  v_[Area] = zepReadReal(cursor);
  v_[TorsionalInertia] = zepReadReal(cursor);
  // Two lines of four fields: indices 4 to 7 from InertiaY, then 8 to 11 from ModulusY.
  for (int first : {InertiaY, ModulusY}) {
    zepNextLine(cursor);
    for (int i = first; i < first + 4; ++i) v_[i] = zepReadReal(cursor);
  }
  zepNextLine(cursor);
  // The last line is read only this far; the static moments keep the values they had.
  v_[ShearCentreY] = zepReadReal(cursor);
  v_[ShearCentreZ] = zepReadReal(cursor);
  cursor.setWidth(8);
  return check.status();
}

int CZepGBEAMGCard::store(CZepFEM& model) {
  // A set already made for this GEONO keeps its other words, and nothing is inserted again.
  if (PropertySet* set = model.propertySets().find(id())) {
    set->setRealWord(1006, 1, v_[Area]);
    set->setRealWord(1099, 1, v_[ShearCentreY]);
    set->setRealWord(1100, 1, v_[ShearCentreZ]);
    return 0;
  }
  PropertySet* set = zepSectNewSet(id(), 2);
  const int words[12] = {1006, 1023, 1024, 1025, 1026, 7604, 7605, 7606, 32, 33, 1099, 1100};
  const float values[12] = {
      v_[Area],     v_[InertiaY], v_[InertiaZ],   v_[ProductOfInertia], v_[TorsionalInertia], v_[TorsionalModulus],
      v_[ModulusY], v_[ModulusZ], v_[ShearAreaY], v_[ShearAreaZ],       v_[ShearCentreY],     v_[ShearCentreZ]};
  zepSectRealWords(set, words, values, 12);
  zepSectInsertSet(model, set, zepSectFormat(32, "GBEAM_A%s_%d", zepSectNum(v_[Area]).c_str(), id()));
  return 0;
}

int CZepGBEAMGCard::write(zepstream& stream) const {
  double d[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) d[i] = static_cast<double>(v_[i]);
  d[Unused] = 0.0;
  stream << "GBEAMG  ";
  for (int i = 0; i < kFieldCount; ++i) {
    // Breaks the line before fields 4, 8 and 12; the eight blanks fill the keyword column of a
    // continuation line.
    if (i > 0 && i % 4 == 0) stream << "\n        ";
    stream << d[i];
  }
  stream << '\n';
  return 0;
}

namespace {

// Torsion factors of a solid rectangle for c = long side / short side, so c must be at least 1.
// For c = 2 they give about 0.229 for the inertia and 0.246 for the modulus.
float gbeamgK1(float c) { return (1.0f - 0.63f / c + 0.052f / std::pow(c, 5.0f)) / 3.0f; }
float gbeamgK2(float c) { return gbeamgK1(c) / (1.0f - 0.63f / (c * c * c + 1.0f)); }

}  // namespace

int CZepGBEAMGCard::setFromGBARM(const CZepGBARMCard& gbarm) {
  // Cleared first so that the early return for an empty section leaves zeros beside the GEONO.
  for (float& x : v_) x = 0.0f;
  v_[Geono] = gbarm.geono();
  const float a = gbarm.height();
  const float p = gbarm.secondWidth();
  const float q = gbarm.firstWidth();
  const float sy = gbarm.shearFactorY();
  const float sz = gbarm.shearFactorZ();
  // No section without a height and a positive width sum.
  if (a == 0.0f || p + q == 0.0f) return 0;
  const float l = (q - p) / 2.0f;
  // Centroid distance from the secondWidth side. With a = 6, p = 2 and q = 4, l is 1 and e is 6 *
  // 3.333 / 6 = 3.333; w, the half width at that height, is 1.556, and r, the width of the
  // rectangle standing in for torsion, is 3.027.
  const float e = a * (p + 4.0f * l / 3.0f) / (p + q);
  const float w = q / 2.0f - l * (a - e) / a;
  const float r = 2.0f * w * a * a / (a * a + l * l);
  v_[Area] = a * (p + q) / 2.0f;
  // Rectangle of width p plus two side triangles, each moved to the centroid: 36 + 1.333 + 12 +
  // 2.667 = 52 for the bar above.
  const float iy = a * a * a * p / 12.0f + a * p * (a / 2.0f - e) * (a / 2.0f - e) + 2.0f * l * a * a * a / 36.0f +
                   l * a * (2.0f * a / 3.0f - e) * (2.0f * a / 3.0f - e);
  v_[InertiaY] = iy;
  // The larger distance to an edge gives the smaller, governing modulus: 52 / 3.333 = 15.6.
  v_[ModulusY] = iy / std::max(e, a - e);
  const float iz =
      p * p * p * a / 12.0f + l * l * l * a / 18.0f + l * a * (p / 2.0f + l / 3.0f) * (p / 2.0f + l / 3.0f);
  v_[InertiaZ] = iz;
  v_[ModulusZ] = 2.0f * iz / std::max(p, q);
  const float sMy = p * e * e / 2.0f + (w - p / 2.0f) * e * e / 3.0f;
  const float sMz = a * (p * p / 8.0f + l * (p / 4.0f + l / 6.0f));
  v_[StaticMomentY] = sMy;
  v_[StaticMomentZ] = sMz;
  v_[ShearAreaY] = iz * a * sy / sMz;
  v_[ShearAreaZ] = 2.0f * iy * w * sz / sMy;
  v_[ShearCentreY] = 0.0f;
  v_[ProductOfInertia] = 0.0f;
  // The branches keep the ratio at 1 or above by dividing the longer side by the shorter. Height
  // 20 and equal widths 10 give r = 10, c = 2 and an inertia of 0.229 * 20 * 10^3, about 4580.
  if (r == a) {
    v_[TorsionalInertia] = 0.141f * a * a * a * a;
    v_[TorsionalModulus] = 0.208f * a * a * a;
  } else if (r > a) {
    const float c = r / a;
    v_[TorsionalInertia] = gbeamgK1(c) * r * a * a * a;
    v_[TorsionalModulus] = gbeamgK2(c) * r * a * a;
  } else {
    const float c = a / r;
    v_[TorsionalInertia] = gbeamgK1(c) * a * r * r * r;
    v_[TorsionalModulus] = gbeamgK2(c) * a * r * r;
  }
  // Measured from the centroid; equal widths give a / 2 - e, which is 0 apart from rounding.
  v_[ShearCentreZ] = a / 2.0f + (q - p) * (0.354f * a) / (p + q) - e;
  // Limits that grow with the height, to turn rounding residue into exact zeros: for a = 200 they
  // are 0.0002 and 0.2.
  const float tiny = 1.0e-6f * a, small = 0.001f * a;
  for (int f : {ProductOfInertia, StaticMomentY, StaticMomentZ})
    if (std::fabs(v_[f]) < tiny) v_[f] = 0.0f;
  for (int f : {ShearCentreY, ShearCentreZ})
    if (std::fabs(v_[f]) < small) v_[f] = 0.0f;
  return 0;
}

RWCString CZepGBEAMGCard::keyword() const { return kKeyword; }

int CZepGBEAMGCard::id() const { return zepInt(v_[Geono]); }
