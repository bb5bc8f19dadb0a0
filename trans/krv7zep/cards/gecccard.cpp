/*
 * Holds one eccentricity number with its value and, on store, passes the value to the stiffeners
 * and plates that name the number. read picks its fields by option. store only updates records it
 * finds, so those must already be in the model's stores; of an option 2 card it passes on the z
 * component alone.
 */
#include "trans/krv7zep/cards/gecccard.h"

#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGECCCard::kKeyword = "GECC    ";

CZepCard* CZepGECCCard::clone() const { return new CZepGECCCard(*this); }

int CZepGECCCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  number_ = check("eccentricity number", zepReadReal(cursor));
  option_ = zepReadReal(cursor);
  if (option_ == 1.0f) {
    value_ = zepReadReal(cursor);
  } else if (option_ == 2.0f) {
    x_ = zepReadReal(cursor);
    y_ = zepReadReal(cursor);
    zepNextLine(cursor);
    value_ = zepReadReal(cursor);
  }
  cursor.setWidth(8);
  return check.status();
}

int CZepGECCCard::store(CZepFEM& model) {
  const int number = id();
  GSL_StiffStore stiffeners = model.gslStiffStore();
  DbObjectStoreIterator<GSL_Stiff> it(stiffeners);
  while (GSL_Stiff* s = it())
    if (s->eccentricityNumber() == number) s->setEccentricity(value_);
  // Plates name their eccentricity by number too.
  GSL_PlateStore plates = model.gslPlateStore();
  DbObjectStoreIterator<GSL_Plate> pit(plates);
  // Number 0 matches no plate, so a plate with number 0 keeps its offset.
  while (GSL_Plate* p = pit())
    if (number != 0 && p->eccentricityNumber() == number) p->setOffset(value_);
  return 0;
}

RWCString CZepGECCCard::keyword() const { return kKeyword; }

int CZepGECCCard::id() const { return zepInt(number_); }
