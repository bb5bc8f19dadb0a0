#include "trans/krv7zep/cards/gcoordcard.h"

#include <string>

#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

const char* const CZepGCOORDCard::kKeyword = "GCOORD  ";

int CZepGCOORDCard::read(CZepCursor& cursor) {
  zepReadFourReals(cursor, nodeNumber_, x_, y_, z_);
  CZepCardCheck check(cursor, kKeyword);
  check.number("node number", nodeNumber_);
  if (check.failed()) return check.status();
  // A node numbered below 1 cannot be stored: the card is refused, and the read that goes on to
  // name every such card ends as a read error (a number field that holds text is named as such).
  if (nodeNumber_ < 1.0f && cursor.fieldFault() == nullptr) {
    const std::string number = std::to_string(zepInt(nodeNumber_));
    cursor.refuseCard();
    log_.error(cursor.position() + (": Invalid entity id (GCOORD node number " + number + ")").c_str());
  }
  return 0;
}

int CZepGCOORDCard::store(CZepFEM& model) {
  const int node = id();
  // The model holds no ids below -1.
  if (node < -1) return 0;
  NodeStore& nodes = model.nodes();
  if (GTraC::Node* n = nodes.find(node)) {
    n->setPosition(x_, y_, z_);
    return 0;
  }
  nodes.insert(new CZepNode(node, x_, y_, z_));
  return 0;
}

RWCString CZepGCOORDCard::keyword() const { return kKeyword; }

int CZepGCOORDCard::id() const { return zepInt(nodeNumber_); }

const CCardRecordFormat* CZepGCOORDCard::recordFormat() const {
  static const CCardRecordFormat format{1, 0x1};
  return &format;
}

void CZepGCOORDCard::saveRecord(CCardRecord& record) const {
  record.head[0] = CCardRecord::word(nodeNumber_);
  record.payloadWords = 0;
  record.put(x_);
  record.put(y_);
  record.put(z_);
}

void CZepGCOORDCard::loadRecord(const CCardRecord& record) {
  nodeNumber_ = CCardRecord::real(record.head[0]);
  x_ = CCardRecord::real(record.payload[0]);
  y_ = CCardRecord::real(record.payload[1]);
  z_ = CCardRecord::real(record.payload[2]);
}
