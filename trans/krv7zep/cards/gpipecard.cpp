/*
 * Turns a pipe given by diameters and thickness into a tube property set and beam section. Reading
 * converts the outer diameter to a radius in the same field, so storing treats that field as a
 * radius and doubles it again for the names. Unusable thicknesses are replaced with a warning
 * while storing, and the card's own field keeps its value.
 */
#include "trans/krv7zep/cards/gpipecard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"

const char* const CZepGPIPECard::kKeyword = "GPIPE   ";

CZepCard* CZepGPIPECard::clone() const { return new CZepGPIPECard(*this); }

int CZepGPIPECard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  const int counts[2] = {4, 2};
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, kFieldCount, counts, 2));
  // The outer radius is kept in place of the outer diameter.
  v_[OuterDiameter] = v_[OuterDiameter] / 2.0f;
  // A zero thickness is derived from the diameters and relies on the halving above: outer 100 and
  // inner 80 give 50 - 40 = 10.
  if (v_[Thickness] == 0.0f) v_[Thickness] = v_[OuterDiameter] - v_[InnerDiameter] / 2.0f;
  return check.status();
}

int CZepGPIPECard::store(CZepFEM& model) {
  const float r = v_[OuterDiameter];
  float t = v_[Thickness];
  // A thickness equal to the radius would leave no bore, so a small one is kept: radius 50 gives
  // thickness 49.95.
  if (r == t) {
    t = 0.999f * r;
    log_.warning(zepSectFormat(128, "GPIPE(%d) - zero internal diameter not permitted - set to %f.\n", id(),
                               static_cast<double>(0.001f * r)));
  }
  // Zero, or more than the radius, falls back to a tenth of it: radius 50 with thickness 60 gives
  // 5.
  if (t == 0.0f || t > r) {
    t = 0.1f * r;
    log_.warning(zepSectFormat(128, "GPIPE(%d) - zero thickness not permitted - set to %f.\n", id(),
                               static_cast<double>(0.1f * r)));
  }
  PropertySet* set = zepSectNewSet(id(), 27);
  const int words[4] = {1027, 22, 2097, 2098};
  const float values[4] = {r, t, v_[ShearFactorY], v_[ShearFactorZ]};
  zepSectRealWords(set, words, values, 4);
  const std::string od = zepSectNum(2.0f * r), id2 = zepSectNum(2.0f * (r - t)), th = zepSectNum(t);
  // The tube takes outer and inner radius, 50 and 40 in the first example, while its name uses the
  // diameters 100 and 80.
  const float dims[2] = {r, r - t};
  const std::string section = zepSectNameOr(zepSectFormat(100, "pipe_od%sid%s", od.c_str(), id2.c_str()), 31,
                                            zepSectFormat(100, "GPIPE_%d", id()));
  zepSectAddBeam(model, set, id(), "TUBE", section, 2, dims);
  zepSectInsertSet(model, set, zepSectFormat(32, "GPIPE_%sD_%st.%d", od.c_str(), th.c_str(), id()));
  return 0;
}

RWCString CZepGPIPECard::keyword() const { return kKeyword; }

int CZepGPIPECard::id() const { return zepInt(geono_); }
