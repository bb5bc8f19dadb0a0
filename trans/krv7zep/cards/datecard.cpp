/*
 * Reads four numeric fields and, for type 1 only, one text per declared record from the
 * continuation lines; the texts stay in the card and do not reach the model.
 */
#include "trans/krv7zep/cards/datecard.h"

#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepDATECard::kKeyword = "DATE    ";

CZepCard* CZepDATECard::clone() const { return new CZepDATECard(*this); }

int CZepDATECard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  type_ = check("type", zepReadReal(cursor));
  subtype_ = check("subtype", zepReadReal(cursor));
  numRecords_ = check("number of records", zepReadReal(cursor));
  charsPerRecord_ = check("characters per record", zepReadReal(cursor));
  records_.clear();
  const int n = zepInt(numRecords_);
  if (!check.failed() && zepInt(type_) == 1) {
    // With 4 records declared and 2 present, the pass with i = 2 reports the shortage and stops,
    // keeping the two texts. A count of 0 or less reads none.
    for (int i = 0; i < n; ++i) {
      if (!zepNextContinuation(cursor)) {
        check.missingLines("number of records", numRecords_, i);
        break;
      }
      cursor.setWidth(72);
      records_.push_back(zepReadText(cursor));
    }
  }
  // Reached after a shortage too, because the loop breaks instead of returning.
  cursor.setWidth(8);
  return check.status();
}

int CZepDATECard::store(CZepFEM&) { return 0; }

RWCString CZepDATECard::keyword() const { return kKeyword; }

int CZepDATECard::id() const { return zepInt(type_); }
