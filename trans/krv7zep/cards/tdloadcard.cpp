/*
 * Carries a load case's name and description between a deck and the load-case store. On the way
 * in, read fills the fields from the cursor and store puts them on the load case with that number.
 * On the way out, set fills the same fields from plain values and write prints them.
 */
#include "trans/krv7zep/cards/tdloadcard.h"

#include "trans/gtrac/model/load_case.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepTDLOADCard::kKeyword = "TDLOAD  ";

CZepCard* CZepTDLOADCard::clone() const { return new CZepTDLOADCard(*this); }

int CZepTDLOADCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  firstField_ = zepReadReal(cursor);
  loadCase_ = check.modelId("load case", zepReadReal(cursor));
  nameCode_ = check("name code", zepReadReal(cursor));
  textCode_ = check("text code", zepReadReal(cursor));
  // Both texts are emptied before the check, so a failed read leaves none from an earlier one.
  name_ = RWCString();
  description_ = RWCString();
  if (check.failed()) {
    cursor.setWidth(8);
    return check.status();
  }

  // Name line: a line that is not a continuation stays for the deck.
  const RWCString lead = zepNextLine(cursor);
  // Only a blank lead of non-zero length marks a continuation. Any other line is pushed back for
  // the next reader, and the card succeeds with an empty name.
  if (zepIsNotBlank(lead) || lead.length() == 0) {
    cursor.pushBack();
    cursor.setWidth(8);
    return 0;
  }
  cursor.setWidth(kMaxName);
  name_ = zepReadText(cursor).strip(RWCString::both);
  if (name_.length() > static_cast<size_t>(kMaxName)) name_ = name_(0, kMaxName);

  // Text lines: as many as the text code announces, up to the next card.
  const int lines = zepInt(textCode_) / 100;
  // The hundreds of the text code count the lines: 272 asks for 2, and a code below 100 for none.
  for (int i = 0; i < lines; ++i) {
    const RWCString textLead = zepNextLine(cursor);
    if (zepIsNotBlank(textLead) || textLead.length() == 0) {
      cursor.pushBack();
      break;
    }
    cursor.setWidth(72);
    description_ += zepReadText(cursor);
  }
  cursor.setWidth(8);
  return 0;
}

int CZepTDLOADCard::store(CZepFEM&) {
  GTraC::LoadCase* loadCase = loadCaseStore().findOrCreate(id());
  if (!loadCase) return 0;
  loadCase->setName(name_.data());
  // An empty description leaves the one the load case already has, while the name is replaced even
  // by an empty one.
  if (description_.length() != 0) loadCase->setDescription(description_.data());
  return 0;
}

RWCString CZepTDLOADCard::keyword() const { return kKeyword; }

int CZepTDLOADCard::id() const { return zepInt(loadCase_); }

int CZepTDLOADCard::set(int loadCase, const char* name, const char* description) {
  firstField_ = 4.0f;
  loadCase_ = static_cast<float>(loadCase);
  name_ = RWCString(name).strip(RWCString::both);
  description_ = RWCString(description);
  nameCode_ = name_.length() != 0 ? static_cast<float>(name_.length() + 100) : 0.0f;
  // The code announces no text lines because write prints none, even when a description is held.
  textCode_ = 0.0f;
  return 0;
}

int CZepTDLOADCard::write(zepstream& stream) const {
  stream << kKeyword << static_cast<double>(firstField_) << static_cast<double>(loadCase_)
         << static_cast<double>(nameCode_) << static_cast<double>(textCode_) << std::endl;
  // The eight blanks are the lead by which read recognizes the name line as a continuation.
  stream << "        " << name_.data() << std::endl;
  return 0;
}
