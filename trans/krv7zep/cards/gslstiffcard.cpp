/*
 * Handles a stiffener member, using the same head as the plate card for its number, material and
 * eccentricities. read continues with the head's run reader through the section count, the section
 * numbers, the spacing number and the angle. store passes on the first section only, which read
 * and set keep apart as an integer.
 */
#include "trans/krv7zep/cards/gslstiffcard.h"

#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGSLSTIFFCard::kKeyword = "GSLSTIFF";

CZepCard* CZepGSLSTIFFCard::clone() const { return new CZepGSLSTIFFCard(*this); }

int CZepGSLSTIFFCard::read(CZepCursor& cursor) {
  for (float& v : sect_) v = 0.0f;
  CZepCardCheck check(cursor, kKeyword);
  CZepRunReader values(cursor);
  head_.read(cursor, values, check);
  if (!check.failed()) {
    sectCount_ = check("number of sections", values.next());
    if (!check.failed()) {
      // The mean that list returns is not kept, since section numbers are used one by one.
      values.list(sectCount_, sect_, kMaxEntries);
      for (int i = 0; i < kMaxEntries; ++i) check("section number", sect_[i]);
      spacing_ = check("spacing number", values.next());
      angle_ = values.next();
      if (!values.complete()) check.missingLines("number of values", sectCount_, values.valuesRead());
    }
  }
  cursor.setWidth(8);
  // Set on failure too: sect_ was cleared at the start, so a card that fails before its sections
  // gives 0.
  firstSection_ = zepInt(sect_[0]);
  return check.status();
}

int CZepGSLSTIFFCard::store(CZepFEM& model) {
  // The eccentricity is cut to a whole number on its way to the model: 12.7 arrives as 12.
  model.addGSLStiff(id(), zepInt(head_.material), static_cast<float>(zepInt(head_.meanEcc)), firstSection_,
                    zepInt(spacing_), angle_);
  return 0;
}

RWCString CZepGSLSTIFFCard::keyword() const { return kKeyword; }

int CZepGSLSTIFFCard::id() const { return zepInt(head_.number); }

int CZepGSLSTIFFCard::set(int stiffenerNumber, int materialNumber, float eccentricity, int sectionNumber,
                          int spacingNumber, float angle) {
  for (float& v : sect_) v = 0.0f;
  head_.set(stiffenerNumber, materialNumber, eccentricity);
  sectCount_ = 1.0f;
  sect_[0] = static_cast<float>(sectionNumber);
  firstSection_ = sectionNumber;
  spacing_ = static_cast<float>(spacingNumber);
  angle_ = angle;
  return 0;
}

int CZepGSLSTIFFCard::write(zepstream& stream) const {
  // Stiffener 12 refers to eccentricity card 10000012, written below with the same number.
  const int e = zepIntSum(zepInt(head_.number), 10000000);
  stream << kKeyword << static_cast<double>(head_.number) << static_cast<double>(head_.material)
         << static_cast<double>(head_.third) << 1.0 << "\n";
  // One eccentricity and one section make a run of five values, so four fill this line and the
  // angle needs the next.
  stream << "        " << static_cast<double>(e) << 1.0 << static_cast<double>(sect_[0])
         << static_cast<double>(spacing_) << "\n";
  stream << "        " << static_cast<double>(angle_) << "\n";
  stream << "GECC    " << static_cast<double>(e) << 1.0 << static_cast<double>(head_.meanEcc) << 0.0 << "\n";
  return 0;
}
