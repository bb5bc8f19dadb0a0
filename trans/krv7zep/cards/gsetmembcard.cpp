/*
 * Reads the numbers of the nodes or elements in a set and adds them to the group with the set's
 * number. read gathers the numbers over as many lines as the field count asks for, then turns that
 * count into a member count. store looks the numbers up in the model, so the group and its nodes
 * or elements must exist before it runs.
 */
#include "trans/krv7zep/cards/gsetmembcard.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGSETMEMBCard::kKeyword = "GSETMEMB";

CZepCard* CZepGSETMEMBCard::clone() const { return new CZepGSETMEMBCard(*this); }

int CZepGSETMEMBCard::read(CZepCursor& cursor) {
  CZepCardCheck check(cursor, kKeyword);
  zepReadLead(cursor);
  numFields_ = check("number of fields", zepReadReal(cursor));
  setNumber_ = check("set number", zepReadReal(cursor));
  recordIndex_ = check("record index", zepReadReal(cursor));
  memberType_ = check("member type", zepReadReal(cursor));
  members_.clear();
  if (check.failed()) {
    cursor.setWidth(8);
    return check.status();
  }

  zepNextLine(cursor);
  int unused = 0;
  cursor.readInt(unused);
  // Three members are taken whatever the count says; the surplus is cut off below.
  for (int i = 0; i < 3; ++i) members_.push_back(check("member", zepReadReal(cursor)));

  const int fields = zepInt(numFields_);
  for (int f = 9; f <= fields && !check.failed(); ++f) {
    // Each line holds four fields, so fields 9, 13, 17 and so on start a new one.
    if (f % 4 == 1) {
      cursor.nextCard();
      if (!cursor.good()) {
        check.missingLines("number of fields", numFields_, f - 1);
        break;
      }
      const RWCString lead = zepReadLead(cursor);
      if (zepIsNotBlank(lead))
        errorStream << "Card Format error: " << kKeyword << static_cast<double>(setNumber_)
                    << static_cast<double>(recordIndex_) << std::endl;
    }
    members_.push_back(check("member", zepReadReal(cursor)));
  }
  // Five fields come before the members: a count of 10 leaves 5, namely the three above and fields
  // 9 and 10.
  numFields_ -= 5.0f;
  // Fields 6 to 8 always exist on the second line; only those counted are members.
  const int count = fields > 5 ? fields - 5 : 0;
  if (members_.size() > static_cast<size_t>(count)) members_.resize(static_cast<size_t>(count));
  cursor.setWidth(8);
  return check.status();
}

int CZepGSETMEMBCard::store(CZepFEM& model) {
  GTraC::Group* group = model.groups().find(id());
  if (!group) return 0;
  const int type = zepInt(memberType_);
  for (float m : members_) {
    const int number = zepInt(m);
    // Zero is no member number and is skipped; numbers the model does not know are passed over
    // without a message.
    if (number == 0) continue;
    if (type == 1) {
      if (GTraC::Node* n = model.nodes().find(number)) group->addNode(n);
    } else if (type == 2) {
      if (GTraC::Element* e = model.elements().find(number)) group->addElement(e);
    }
  }
  return 0;
}

RWCString CZepGSETMEMBCard::keyword() const { return kKeyword; }

int CZepGSETMEMBCard::id() const { return zepInt(setNumber_); }
