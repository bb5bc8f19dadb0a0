/*
 * Reads a box section from two lines and stores it as a property set with a BOX1 display section.
 * The height, width and mean wall thickness, shortened to text once, name both the section and the
 * set.
 */
#include "trans/krv7zep/cards/gboxcard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"

const char* const CZepGBOXCard::kKeyword = "GBOX    ";

CZepCard* CZepGBOXCard::clone() const { return new CZepGBOXCard(*this); }

int CZepGBOXCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  // Eight fields in all, GEONO and the seven that store pairs with its word numbers.
  const int counts[2] = {4, 4};
  geono_ = check.head("GEONO", zepSectReadGeono(cursor, v_, kFieldCount, counts, 2));
  return check.status();
}

int CZepGBOXCard::store(CZepFEM& model) {
  PropertySet* set = zepSectNewSet(id(), 12);
  const int words[7] = {27, 1031, 1034, 1032, 29, 2097, 2098};
  zepSectRealWords(set, words, v_, 7);
  // Each flange counts a quarter and the web a half, as a box has two webs: flanges 12 and 8 with
  // web 10 give 3 + 2 + 5 = 10.
  const float mean = v_[FlangeThickness1] / 4.0f + v_[FlangeThickness2] / 4.0f + v_[WebThickness] / 2.0f;
  const std::string h = zepSectNum(v_[Height]), w = zepSectNum(v_[Width]), t = zepSectNum(mean);
  // The display section wants width before height and one thickness per wall, so the web thickness
  // is given twice.
  const float dims[6] = {v_[Width],        v_[Height],      v_[FlangeThickness2], v_[FlangeThickness1],
                         v_[WebThickness], v_[WebThickness]};
  const std::string section = zepSectNameOr(zepSectFormat(100, "box1_h%sw%st%s", h.c_str(), w.c_str(), t.c_str()), 31,
                                            zepSectFormat(100, "GBOX_%d", id()));
  zepSectAddBeam(model, set, id(), "BOX1", section, 6, dims);
  zepSectInsertSet(model, set, zepSectFormat(32, "GBOX_%sH_%sW_%st.%d", h.c_str(), w.c_str(), t.c_str(), id()));
  return 0;
}

RWCString CZepGBOXCard::keyword() const { return kKeyword; }

int CZepGBOXCard::id() const { return zepInt(geono_); }
