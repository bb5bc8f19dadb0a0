#include "trans/krv7zep/cards/gnodecard.h"

#include <string>

#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGNODECard::kKeyword = "GNODE   ";

int CZepGNODECard::read(CZepCursor& cursor) {
  zepSkipLead(cursor);
  CZepCardCheck check(cursor, kKeyword);
  externalNumber_ = check.number("external node number", zepReadReal(cursor));
  nodeNumber_ = check.number("internal node number", zepReadReal(cursor));
  numDofs_ = check("number of degrees of freedom", zepReadReal(cursor));
  // The degree-of-freedom code in the fourth field is not read.
  cursor.setWidth(8);
  if (check.failed()) return check.status();
  // A node numbered below 1 cannot be stored: the card is refused, and the read that goes on to
  // name every such card ends as a read error (a number field that holds text is named as such).
  if (nodeNumber_ < 1.0f && cursor.fieldFault() == nullptr) {
    const std::string number = std::to_string(zepInt(nodeNumber_));
    cursor.refuseCard();
    log_.error(cursor.position() + (": Invalid entity id (GNODE node number " + number + ")").c_str());
  }
  return 0;
}

int CZepGNODECard::store(CZepFEM& model) {
  CZepNode* node = zepNodeOf(model.nodes().find(id()));
  if (!node) return 0;
  node->setNumDofsRead(static_cast<float>(zepInt(numDofs_)));
  node->setExternalNumber(zepInt(externalNumber_));
  return 0;
}

RWCString CZepGNODECard::keyword() const { return kKeyword; }

int CZepGNODECard::id() const { return zepInt(nodeNumber_); }

const CCardRecordFormat* CZepGNODECard::recordFormat() const {
  static const CCardRecordFormat format{3, 0x3};
  return &format;
}

void CZepGNODECard::saveRecord(CCardRecord& record) const {
  record.head[0] = CCardRecord::word(externalNumber_);
  record.head[1] = CCardRecord::word(nodeNumber_);
  record.head[2] = CCardRecord::word(numDofs_);
  record.payloadWords = 0;
}

void CZepGNODECard::loadRecord(const CCardRecord& record) {
  externalNumber_ = CCardRecord::real(record.head[0]);
  nodeNumber_ = CCardRecord::real(record.head[1]);
  numDofs_ = CCardRecord::real(record.head[2]);
}
