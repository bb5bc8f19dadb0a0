/*
 * Carries a bar section both ways between deck and model. On the way in, read fills the fields and
 * store turns them into a property set, a display section if the taper is small, and a stiffener
 * record. On the way out, set fills the same fields and write sends them with a GBEAMG card
 * computed from them.
 */
#include "trans/krv7zep/cards/gbarmcard.h"

#include <cmath>

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/gbeamgcard.h"
#include "trans/krv7zep/cards/sectioncard.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGBARMCard::kKeyword = "GBARM   ";

CZepCard* CZepGBARMCard::clone() const { return new CZepGBARMCard(*this); }

int CZepGBARMCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  float t[6] = {};
  const int counts[2] = {4, 2};
  zepSectReadLines(cursor, t, counts, 2);
  // Checked with head because the cursor has moved on to the second line by now, while GEONO
  // stands on the first.
  geono_ = check.head("GEONO", t[0]);
  height_ = t[1];
  firstWidth_ = t[2];
  secondWidth_ = t[3];
  shearFactorY_ = t[4];
  shearFactorZ_ = t[5];
  return check.status();
}

int CZepGBARMCard::store(CZepFEM& model) {
  PropertySet* set = zepSectNewSet(id(), 30);
  const int words[5] = {27, 1047, 1048, 2097, 2098};
  // Pairs with words by position; the second width comes before the first here, unlike in the
  // card.
  const float values[5] = {height_, secondWidth_, firstWidth_, shearFactorY_, shearFactorZ_};
  zepSectRealWords(set, words, values, 5);
  const float mean = (firstWidth_ + secondWidth_) / 2.0f;
  const std::string h = zepSectNum(height_), w = zepSectNum(mean);
  const std::string section =
      zepSectNameOr(zepSectFormat(100, "bar_h%sw%s", h.c_str(), w.c_str()), 28, zepSectFormat(100, "GBARM_%d", id()));
  const std::string setName = zepSectFormat(32, "GBARM_%sHby%sW.%d", h.c_str(), w.c_str(), id());
  // Widths that add up to 0 have no taper and get no display section.
  const float sum = secondWidth_ + firstWidth_;
  if (sum != 0.0f) {
    // Half the width difference over the width sum. Widths 10 and 10.2 give 0.2 / 20.2 / 2 = 0.005
    // and are shown as a BAR of width 10.1; widths 10 and 12 give 0.045 and get no display
    // section.
    const float taper = (secondWidth_ - firstWidth_) / sum / 2.0f;
    if (std::fabs(taper) < 0.01f) {
      const float dims[2] = {mean, height_};
      zepSectAddBeam(model, set, id(), "BAR", section, 2, dims);
    }
  }
  zepSectInsertSet(model, set, setName);
  // Done for a tapered bar as well, which is then represented by its mean width.
  model.addGSLSect(id(), height_, mean);
  return 0;
}

int CZepGBARMCard::set(int geono, float height, float width) {
  geono_ = static_cast<float>(geono);
  height_ = height;
  // Equal widths make the taper 0, so a bar set here with a width other than 0 passes the display
  // test in store.
  firstWidth_ = secondWidth_ = width;
  shearFactorY_ = shearFactorZ_ = 1.0f;
  return 0;
}

int CZepGBARMCard::write(zepstream& stream) const {
  stream << "TEXT    " << 6.0 << static_cast<double>(geono_) << 1.0 << 72.0
         << "\n        This section card is referenced by a stiffened shell\n";
  stream << "GBARM   " << static_cast<double>(geono_) << static_cast<double>(height_)
         << static_cast<double>(firstWidth_) << static_cast<double>(secondWidth_) << "\n        "
         << static_cast<double>(shearFactorY_) << static_cast<double>(shearFactorZ_) << 0.0 << 0.0 << '\n';
  // The GBEAMG card takes over this GEONO, so when both are stored, bar first, its area and shear
  // centre join the bar's set.
  CZepGBEAMGCard gbeamg;
  gbeamg.setFromGBARM(*this);
  gbeamg.write(stream);
  return 0;
}

RWCString CZepGBARMCard::keyword() const { return kKeyword; }

int CZepGBARMCard::id() const { return zepInt(geono_); }
