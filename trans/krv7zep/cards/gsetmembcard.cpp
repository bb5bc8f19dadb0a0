#include "trans/krv7zep/cards/gsetmembcard.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/reader/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGSETMEMBCard::kKeyword = "GSETMEMB";

CZepCard* CZepGSETMEMBCard::clone() const { return new CZepGSETMEMBCard(*this); }

int CZepGSETMEMBCard::read(CZepCursor& cursor) {
  zepReadLead(cursor);
  numFields_ = zepReadReal(cursor);
  setNumber_ = zepReadReal(cursor);
  recordIndex_ = zepReadReal(cursor);
  memberType_ = zepReadReal(cursor);
  members_.clear();

  zepNextLine(cursor);
  int unused = 0;
  cursor.readInt(unused);
  for (int i = 0; i < 3; ++i) members_.push_back(zepReadReal(cursor));

  const int fields = static_cast<int>(numFields_);
  for (int f = 9; f <= fields; ++f) {
    if (f % 4 == 1) {
      const RWCString lead = zepNextLine(cursor);
      if (zepIsNotBlank(lead))
        errorStream << "Card Format error: " << kKeyword << static_cast<double>(setNumber_)
                    << static_cast<double>(recordIndex_) << std::endl;
    }
    members_.push_back(zepReadReal(cursor));
  }
  numFields_ -= 5.0f;
  // Fields 6 to 8 always exist on the second line; only those counted are members.
  const int count = fields - 5 > 0 ? fields - 5 : 0;
  if (members_.size() > static_cast<size_t>(count)) members_.resize(static_cast<size_t>(count));
  cursor.setWidth(8);
  return 0;
}

int CZepGSETMEMBCard::store(CZepFEM& model) {
  GTraC::Group* group = model.groups().find(id());
  if (!group) return 0;
  const int type = static_cast<int>(memberType_);
  for (float m : members_) {
    const int number = static_cast<int>(m);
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

int CZepGSETMEMBCard::id() const { return static_cast<int>(setNumber_); }
