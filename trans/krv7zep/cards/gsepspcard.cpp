/*
 * Keeps a numbered list of spacings in memory between the deck and the model. read fills up to 100
 * entries and their mean, while set makes a card with a single spacing. Whatever the length of the
 * list, store and write pass on the first entry alone.
 */
#include "trans/krv7zep/cards/gsepspcard.h"

#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGSEPSPECCard::kKeyword = "GSEPSPEC";

CZepCard* CZepGSEPSPECCard::clone() const { return new CZepGSEPSPECCard(*this); }

int CZepGSEPSPECCard::read(CZepCursor& cursor) {
  // The array is cleared first, so a shorter list read into the same object leaves no spacings of
  // an earlier one.
  for (float& s : spacings_) s = 0.0f;
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  number_ = check.modelId("spacing number", zepReadReal(cursor));
  field2_ = zepReadReal(cursor);
  count_ = check("number of spacings", zepReadReal(cursor));
  field4_ = zepReadReal(cursor);
  // The list is read only after a good count, as the count decides how many values the reader
  // takes.
  if (!check.failed()) {
    CZepRunReader values(cursor);
    mean_ = values.list(count_, spacings_, kMaxSpacings);
    if (!values.complete()) check.missingLines("number of spacings", count_, values.valuesRead());
  }
  cursor.setWidth(8);
  return check.status();
}

int CZepGSEPSPECCard::store(CZepFEM& model) {
  model.addGSLSpacing(id(), spacings_[0]);
  return 0;
}

RWCString CZepGSEPSPECCard::keyword() const { return kKeyword; }

int CZepGSEPSPECCard::id() const { return zepInt(number_); }

int CZepGSEPSPECCard::set(int spacingNumber, float spacing) {
  for (float& s : spacings_) s = 0.0f;
  number_ = static_cast<float>(spacingNumber);
  field2_ = 0.0f;
  count_ = 1.0f;
  field4_ = 0.0f;
  spacings_[0] = spacing;
  // With one spacing the mean is that spacing.
  mean_ = spacing;
  return 0;
}

int CZepGSEPSPECCard::write(zepstream& stream) const {
  stream << kKeyword << static_cast<double>(number_) << static_cast<double>(field2_) << static_cast<double>(count_)
         << static_cast<double>(field4_) << "\n";
  stream << "        " << static_cast<double>(spacings_[0]) << "\n";
  return 0;
}
