/*
 * Handles an L-shaped section with a radius, read field by field over three lines rather than
 * through the shared section reader. The orientation found while reading shapes the set made while
 * storing, and the radius also enters the section and set names.
 */
#include "trans/krv7zep/cards/glsecrcard.h"

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/sectioncard.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGLSECRCard::kKeyword = "GLSECR  ";

CZepCard* CZepGLSECRCard::clone() const { return new CZepGLSECRCard(*this); }

int CZepGLSECRCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  geono_ = check.modelId("GEONO", zepReadReal(cursor));
  // Both loops walk the field enumeration, so its order must match the order of fields on the
  // card; moving an enumerator would put values in the wrong place.
  for (int i = Height; i <= FlangeWidth; ++i) v_[i] = zepReadReal(cursor);
  zepNextLine(cursor);
  for (int i = FlangeThickness; i <= ShearFactorZ; ++i) v_[i] = zepReadReal(cursor);
  // The flag is read as an integer and starts at 0, which means negative orientation unless a 1 is
  // read. A float copy goes into v_ beside the other fields.
  int flag = 0;
  cursor.readInt(flag);
  v_[OrientationFlag] = static_cast<float>(flag);
  zepNextLine(cursor);
  v_[Radius] = zepReadReal(cursor);
  cursor.setWidth(8);
  orientation_ = flag == 1 ? kZepSectPositive : kZepSectNegative;
  return check.status();
}

int CZepGLSECRCard::store(CZepFEM& model) {
  const int words[6] = {1050, 1052, 1049, 1051, 2097, 2098};
  PropertySet* set = zepSectNewOrientedSet(id(), 23, words, v_, orientation_);
  // The radius is written separately because the list given to the oriented set holds only the six
  // common words.
  set->setRealWord(7607, 1, v_[Radius]);
  const std::string h = zepSectNum(v_[Height]), w = zepSectNum(v_[FlangeWidth]), r = zepSectNum(v_[Radius]);
  const float dims[4] = {v_[FlangeWidth], v_[Height], v_[FlangeThickness], v_[WebThickness]};
  // The name built from dimensions is preferred, with one built from the geometry number as the
  // fallback.
  const std::string section = zepSectNameOr(zepSectFormat(100, "Lr_h%sw%sr%s", h.c_str(), w.c_str(), r.c_str()), 31,
                                            zepSectFormat(100, "GLSEC_%d", id()));
  zepSectAddBeam(model, set, id(), "L", section, 4, dims);
  const std::string setName =
      zepSectNameOr(zepSectFormat(100, "GLSECR_%sV_%sH_%sr.%d", h.c_str(), w.c_str(), r.c_str(), id()), 31,
                    zepSectFormat(100, "GLSECR_%d", id()));
  zepSectInsertSet(model, set, setName);
  return 0;
}

RWCString CZepGLSECRCard::keyword() const { return kKeyword; }

int CZepGLSECRCard::id() const { return zepInt(geono_); }
