/*
 * Turns a set-name card into a model group and a client-data record with the card's text. The read
 * step decodes two codes that say how many continuation lines follow and how much of the name
 * counts. The store step then uses the set number both as the group's id and as the suffix of its
 * name.
 */
#include "trans/krv7zep/cards/tdsetnamcard.h"

#include <cstdio>
#include <string>

#include "trans/gtrac/model/group.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepTDSETNAMCard::kKeyword = "TDSETNAM";

namespace {
constexpr int kTdsetnamMaxName = 28;
constexpr int kTdsetnamClientKind = 10;
}  // namespace

CZepCard* CZepTDSETNAMCard::clone() const { return new CZepTDSETNAMCard(*this); }

int CZepTDSETNAMCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  first_ = zepReadReal(cursor);
  setNumber_ = check.modelId("set number", zepReadReal(cursor));
  nameCode_ = check("name code", zepReadReal(cursor));
  textCode_ = check("text code", zepReadReal(cursor));
  name_ = RWCString();
  text_ = RWCString();
  if (check.failed()) {
    cursor.setWidth(8);
    return check.status();
  }

  const int code = zepInt(nameCode_);
  // The name code packs two numbers: 112 means one name line and 12 characters that count. A name
  // line is read only when the hundreds are exactly 1.
  const int nameLines = code / 100;
  if (nameLines == 1) {
    if (!zepNextContinuation(cursor)) {
      check.missingLines("name code", nameCode_, 0);
      cursor.setWidth(8);
      return check.status();
    }
    cursor.setWidth(31);
    name_ = zepReadText(cursor);
  }
  int chars = code - 100 * nameLines;
  // A code of 140 asks for 40 characters and gets 28. The lower bound must come before the cast to
  // size_t, where a negative count would turn huge and keep the padding loop running.
  if (chars > kTdsetnamMaxName) chars = kTdsetnamMaxName;
  if (chars < 0) chars = 0;
  const size_t keep = static_cast<size_t>(chars);
  // Cutting and then padding makes the name exactly as long as announced, with blanks at the end
  // if the line held less.
  if (name_.length() > keep) name_ = name_(0, keep);
  while (name_.length() < keep) name_ += " ";

  const int textLines = zepInt(textCode_) / 100;
  for (int i = 0; i < textLines; ++i) {
    if (!zepNextContinuation(cursor)) {
      // Text lines read before the gap are kept, and the status returned at the end comes from the
      // check.
      check.missingLines("text code", textCode_, i);
      break;
    }
    cursor.setWidth(72);
    text_ += zepReadText(cursor);
  }
  cursor.setWidth(8);
  return check.status();
}

int CZepTDSETNAMCard::store(CZepFEM& model) {
  // The longest suffix is an underscore, a sign and ten digits, which fits with its terminator.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "_%d", id());
  // A name that ends in its set's number already (as the written sets' names do) is kept, so
  // that a written deck read again names its groups as the first reading did.
  const std::string name = name_.data();
  const std::string end = suffix;
  // For set 7, "WING" becomes "WING_7" and "WING_7" stays. The size test comes first because the
  // unsigned subtraction would wrap for a name shorter than the suffix.
  const bool numbered = name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  const RWCString groupName = numbered ? name_ : name_ + suffix;
  model.groups().insert(new GTraC::Group(id(), groupName.data()));
  auto* record = new CData(kTdsetnamClientKind, groupName.data(), text_.data());
  record->setTypeName("Group Description");
  model.clientData().insert(record);
  return 0;
}

RWCString CZepTDSETNAMCard::keyword() const { return kKeyword; }

int CZepTDSETNAMCard::id() const { return zepInt(setNumber_); }
