/*
 * Handles a plate member and the leading fields it shares with the stiffener card. One run reader
 * passes through the whole of read: the head takes the eccentricity numbers from it, then the card
 * takes the thickness count, the thickness numbers and the angle. store passes the means of the
 * two lists to the model, and write refers to companion cards by numbers derived from the plate
 * number.
 */
#include "trans/krv7zep/cards/gslplatecard.h"

#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGSLPLATECard::kKeyword = "GSLPLATE";

// Takes the four fields of the card line from the cursor and the list from values. The caller goes
// on with the same values object, which then stands just behind the last eccentricity number.
// After a failed check the list stays zero, and the caller must test check before reading on.
void CZepGSLMemberHead::read(CZepCursor& cursor, CZepRunReader& values, CZepCardCheck& check) {
  for (float& v : ecc) v = 0.0f;
  zepReadLead(cursor);
  number = check.modelId("number", zepReadReal(cursor));
  material = check.modelId("material number", zepReadReal(cursor));
  third = zepReadReal(cursor);
  eccCount = check("number of eccentricities", zepReadReal(cursor));
  if (check.failed()) return;
  meanEcc = values.list(eccCount, ecc, kMaxEntries);
  // Stops at the room of the list or at the values delivered, whichever is smaller.
  for (int i = 0; i < kMaxEntries && i < values.valuesRead(); ++i) check("eccentricity number", ecc[i]);
}

void CZepGSLMemberHead::set(int memberNumber, int materialNumber, float eccentricity) {
  for (float& v : ecc) v = 0.0f;
  number = static_cast<float>(memberNumber);
  material = static_cast<float>(materialNumber);
  third = 1.2f;
  eccCount = 1.0f;
  meanEcc = eccentricity;
}

CZepCard* CZepGSLPLATECard::clone() const { return new CZepGSLPLATECard(*this); }

int CZepGSLPLATECard::read(CZepCursor& cursor) {
  for (float& v : thick_) v = 0.0f;
  CZepCardCheck check(cursor, kKeyword);
  CZepRunReader values(cursor);
  head_.read(cursor, values, check);
  if (!check.failed()) {
    thickCount_ = check("number of thicknesses", values.next());
    if (!check.failed()) {
      meanThick_ = values.list(thickCount_, thick_, kMaxEntries);
      // Entries beyond the list read are still zero from the clearing above.
      for (int i = 0; i < kMaxEntries; ++i) check("thickness number", thick_[i]);
      angle_ = values.next();
      // Asked once at the end, this covers the lists and the angle together.
      if (!values.complete()) check.missingLines("number of values", thickCount_, values.valuesRead());
    }
  }
  cursor.setWidth(8);
  return check.status();
}

int CZepGSLPLATECard::store(CZepFEM& model) {
  model.addGSLPlate(id(), zepInt(head_.material), head_.meanEcc, zepInt(meanThick_), angle_);
  return 0;
}

RWCString CZepGSLPLATECard::keyword() const { return kKeyword; }

int CZepGSLPLATECard::id() const { return zepInt(head_.number); }

int CZepGSLPLATECard::set(int plateNumber, int materialNumber, float eccentricity, float thickness, float angle) {
  for (float& v : thick_) v = 0.0f;
  head_.set(plateNumber, materialNumber, eccentricity);
  thickCount_ = 1.0f;
  angle_ = angle;
  meanThick_ = thickness;
  return 0;
}

int CZepGSLPLATECard::write(zepstream& stream) const {
  // Plate 7 gets 100007 for its thickness card, and the same number for its eccentricity card if
  // it has one.
  const int t = zepIntSum(zepInt(head_.number), 100000);
  const int e = zepInt(head_.meanEcc) != 0 ? t : 0;
  stream << kKeyword << static_cast<double>(head_.number) << static_cast<double>(head_.material)
         << static_cast<double>(head_.third) << 1.0 << "\n";
  // The order is the one read expects: eccentricity number, thickness count, thickness number,
  // angle.
  stream << "        " << static_cast<double>(e) << 1.0 << static_cast<double>(t) << static_cast<double>(angle_)
         << "\n";
  if (e != 0) stream << "GECC    " << static_cast<double>(e) << 1.0 << static_cast<double>(head_.meanEcc) << "\n";
  stream << "GELTH   " << static_cast<double>(t) << static_cast<double>(meanThick_) << 0.0 << 0.0 << "\n";
  return 0;
}
