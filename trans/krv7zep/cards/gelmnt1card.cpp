/*
 * Turns an element definition into a model element. typeInfo is the table behind the other steps:
 * from the element type it tells read how many node numbers to take, store which shape and node
 * order to use, and fields how many nodes to write out. A new card counts as unfilled until read,
 * setFromMass or loadRecord clears readComplete_, and store ignores it until then. preProcess
 * records the element type under the internal number, where the GELREF1 card's preProcess looks
 * for it. NodeList keeps up to four node numbers in the card itself and moves longer lists to the
 * heap.
 */
#include "trans/krv7zep/cards/gelmnt1card.h"

#include <algorithm>

#include "trans/gtrac/model/element.h"
#include "trans/krv7zep/cards/cardint.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGELMNT1Card::kKeyword = "GELMNT1 ";

namespace {

// Entry k of a table, counted from 0, is the 1-based file position whose node goes to neutral
// position k. In the table for type 28, entry 1 is 3, so the third node of the file becomes the
// second node of the element.
const int gelmnt1Order20[] = {1, 3, 5, 7, 13, 15, 17, 19, 2, 4, 6, 8, 9, 10, 11, 12, 14, 16, 18, 20};
const int gelmnt1Order22[] = {1, 3, 2};
const int gelmnt1Order28[] = {1, 3, 5, 7, 2, 4, 6, 8};
const int gelmnt1Order30[] = {1, 3, 5, 10, 12, 14, 2, 4, 6, 7, 8, 9, 11, 13, 15};
const int gelmnt1Order31[] = {1, 3, 5, 10, 2, 4, 6, 7, 8, 9};
const int gelmnt1Order33[] = {1, 3, 2, 4};

// The deck's name as given, else the file's name.
RWCString gelmnt1DeckName(const CZepCursor& cursor) {
  RWCString name = cursor.deckName();
  return name.length() != 0 ? name : cursor.fileName();
}

}  // namespace

int CZepGELMNT1Card::typeInfo(int type, TypeInfo& info) {
  info = TypeInfo{0, 0, 0, nullptr};
  switch (type) {
    case 10:
    case 15:
      info = {2, 2, 2, nullptr};
      return 0;
    case 11:
    case 18:
    case 19:
      info = {1, 1, 1, nullptr};
      return 0;
    case 20:
      info = {20, 8, 20, gelmnt1Order20};
      return 0;
    case 21:
      info = {8, 8, 8, nullptr};
      return 0;
    case 22:
    case 23:
      info = {3, 2, 3, gelmnt1Order22};
      return 0;
    case 24:
    case 60:
      info = {4, 4, 4, nullptr};
      return 0;
    case 25:
    case 59:
      info = {3, 3, 3, nullptr};
      return 0;
    case 26:
    case 27:
    case 34:
      info = {6, 3, 6, nullptr};
      return 0;
    case 28:
    case 29:
    case 35:
      info = {8, 4, 8, gelmnt1Order28};
      return 0;
    case 30:
      info = {15, 7, 15, gelmnt1Order30};
      return 0;
    case 31:
      info = {10, 5, 10, gelmnt1Order31};
      return 0;
    case 32:
      info = {6, 7, 6, nullptr};
      return 0;
    case 33:
      info = {4, 5, 4, gelmnt1Order33};
      return 0;
    // Types kept as elements without shape and nodes.
    case 2:
    case 12:
    case 13:
    case 16:
    case 17:
    case 40:
    case 51:
      // Only the read count is set: read still consumes the node lines, while store makes an
      // element with shape 0 and no nodes.
      info.read = 2;
      return 0;
    case 3:
    case 41:
      info.read = 3;
      return 0;
    case 6:
    case 43:
    case 54:
    case 55:
      info.read = 6;
      return 0;
    case 8:
    case 44:
    case 56:
      info.read = 8;
      return 0;
    case 36:
    case 58:
      info.read = 18;
      return 0;
    case 37:
      info.read = 15;
      return 0;
    case 38:
      info.read = 12;
      return 0;
    case 42:
    case 52:
    case 53:
      info.read = 4;
      return 0;
    case 57:
      info.read = 16;
      return 0;
    case 61:
      info.read = 9;
      return 0;
    case 9:
      return 1;
    default:
      return 2;
  }
}

int CZepGELMNT1Card::read(CZepCursor& cursor) {
  // If the object held a longer list before, its leftover node numbers would otherwise outlive
  // this read.
  for (float& n : nodes_) n = 0.0f;
  CZepCardCheck check(cursor, kKeyword);
  zepSkipLead(cursor);
  externalNumber_ = check.number("external element number", zepReadReal(cursor));
  elementNumber_ = check.number("internal element number", zepReadReal(cursor));
  elementType_ = check("element type", zepReadReal(cursor));
  eltyad_ = check("ELTYAD", zepReadReal(cursor));
  if (check.failed()) {
    cursor.setWidth(8);
    return check.status();
  }

  TypeInfo info;
  const int known = typeInfo(zepInt(elementType_), info);
  if (known == 1) {
    errorStream << "Error: Element, id=" << zepInt(externalNumber_) << " (internal id=" << zepInt(elementNumber_)
                << "), is of unsupported element type: " << zepInt(elementType_) << std::endl
                << " at line no. " << cursor.lineNumber() << " in file " << gelmnt1DeckName(cursor).data() << std::endl;
    cursor.setWidth(8);
    return -1;
  }
  if (known != 0) {
    errorStream << "Error: unrecognised element type: " << static_cast<double>(elementType_) << " in file "
                << gelmnt1DeckName(cursor).data() << " at line no. " << cursor.lineNumber() << std::endl;
    cursor.setWidth(8);
    return -1;
  }

  const int n = info.read < kMaxNodes ? info.read : kMaxNodes;
  if (n > 0) zepSkipToNextLine(cursor);
  for (int i = 0; i < n; ++i) {
    // Node numbers stand four to a line. Eight nodes take two lines, with the step to the second
    // one before i = 4; a lead field that is not blank is reported, but reading goes on.
    if (i > 0 && i % 4 == 0) {
      const RWCString lead = zepNextLine(cursor);
      if (zepIsNotBlank(lead))
        errorStream << "Card Format error: " << kKeyword << static_cast<double>(externalNumber_) << std::endl;
    }
    nodes_[i] = check.modelId("node number", zepReadReal(cursor));
  }
  cursor.setWidth(8);
  if (check.failed()) return check.status();
  // Cleared only after the nodes have passed the checks; after a failure the flag keeps its old
  // value, so a new card stays unfilled for store.
  readComplete_ = 0;
  return 0;
}

int CZepGELMNT1Card::preProcess(CZepFEM& model) {
  // The model holds no ids below -1; store skips such an element too.
  if (id() < -1) return 0;
  model.elemMatStore().insert(id(), zepInt(elementType_));
  return 0;
}

int CZepGELMNT1Card::store(CZepFEM& model) {
  if (readComplete_ == 1) return 0;
  const int elementId = id();
  if (elementId < -1) return 0;
  const int type = zepInt(elementType_);
  TypeInfo info;
  if (typeInfo(type, info) != 0) info = TypeInfo{0, 0, 0, nullptr};

  int ids[kMaxNodes] = {};
  for (int k = 0; k < info.nodes && k < kMaxNodes; ++k) {
    // For type 22 with file nodes 11, 12, 13 the order 1, 3, 2 gives ids 11, 13, 12. Positions
    // never set read as 0.
    const int from = info.order ? info.order[k] - 1 : k;
    ids[k] = zepInt(nodes_.at(from));
  }
  auto* element = new CZepElem(elementId, info.shape, info.nodes, ids);
  const int ext = zepInt(externalNumber_);
  const int eltyad = zepInt(eltyad_);
  element->setEltyad(eltyad);
  element->setExternalNumber(ext);
  // GELREF1 writes thickness field values under this alternate id, so they carry the external
  // number.
  element->setAltID(ext);
  element->setElementType(type);
  model.elements().insert(element);
  return 0;
}

RWCString CZepGELMNT1Card::keyword() const { return kKeyword; }

int CZepGELMNT1Card::id() const { return zepInt(elementNumber_); }

// Type 11 has one node in typeInfo, so only nodes_[0] matters. Clearing readComplete_ lets store
// treat the card like one that was read.
int CZepGELMNT1Card::setFromMass(int elementNumber, int nodeNumber) {
  elementNumber_ = static_cast<float>(elementNumber);
  externalNumber_ = -static_cast<float>(elementNumber);
  elementType_ = 11.0f;
  eltyad_ = 1.0f;
  for (float& n : nodes_) n = 0.0f;
  nodes_[0] = static_cast<float>(nodeNumber);
  readComplete_ = 0;
  return 0;
}

// Writes the type's full node count, since at() gives 0 for positions not held. A type that
// typeInfo rejects yields the four leading values alone.
CZepCardFields CZepGELMNT1Card::fields() const {
  CZepCardFields f;
  const float head[4] = {externalNumber_, elementNumber_, elementType_, eltyad_};
  f.appendValues(head, 4);
  TypeInfo info;
  if (typeInfo(zepInt(elementType_), info) == 0) {
    float nodes[kMaxNodes];
    const int n = info.read < kMaxNodes ? info.read : kMaxNodes;
    for (int i = 0; i < n; ++i) nodes[i] = nodes_.at(i);
    f.appendValues(nodes, n);
  }
  return f;
}

// A record's payload holds every node of the longest list.
static_assert(CZepGELMNT1Card::kMaxNodes <= CCardRecord::kMaxPayload);

const CCardRecordFormat* CZepGELMNT1Card::recordFormat() const {
  static const CCardRecordFormat format{6, 0x3};
  return &format;
}

void CZepGELMNT1Card::saveRecord(CCardRecord& record) const {
  record.head[0] = CCardRecord::word(externalNumber_);
  record.head[1] = CCardRecord::word(elementNumber_);
  record.head[2] = CCardRecord::word(elementType_);
  record.head[3] = CCardRecord::word(eltyad_);
  record.head[4] = static_cast<std::uint32_t>(nodes_.size());
  record.head[5] = readComplete_;
  record.payloadWords = 0;
  for (int i = 0; i < nodes_.size(); ++i) record.put(nodes_.at(i));
}

void CZepGELMNT1Card::loadRecord(const CCardRecord& record) {
  externalNumber_ = CCardRecord::real(record.head[0]);
  elementNumber_ = CCardRecord::real(record.head[1]);
  elementType_ = CCardRecord::real(record.head[2]);
  eltyad_ = CCardRecord::real(record.head[3]);
  readComplete_ = static_cast<unsigned char>(record.head[5]);
  float nodes[kMaxNodes];
  const int n = std::min(static_cast<int>(record.head[4]), kMaxNodes);
  for (int i = 0; i < n; ++i) nodes[i] = CCardRecord::real(record.payload[i]);
  nodes_.assign(nodes, n);
}

// heap_ and inPlace_ share storage, and size_ tells which one is live. The old size therefore
// decides about allocating or freeing, and the new size must be set before data() is called for
// the copy.
void CZepGELMNT1Card::NodeList::assign(const float* values, int n) {
  if (n > kInPlace) {
    if (size_ <= kInPlace) heap_ = new float[kMaxNodes]();
  } else if (size_ > kInPlace) {
    delete[] heap_;
    for (float& v : inPlace_) v = 0.0f;
  }
  size_ = static_cast<unsigned char>(n);
  std::copy(values, values + n, data());
}

CZepGELMNT1Card::NodeList::NodeList(const NodeList& other) { *this = other; }

CZepGELMNT1Card::NodeList& CZepGELMNT1Card::NodeList::operator=(const NodeList& other) {
  if (this == &other) return *this;
  if (size_ > kInPlace) delete[] heap_;
  size_ = 0;
  for (int i = 0; i < kInPlace; ++i) inPlace_[i] = 0.0f;
  // Touching the last position first grows the list to its final size, and onto the heap if it has
  // more than four values, so the copy has room.
  if (other.size_ > 0) {
    (*this)[other.size_ - 1];
    std::copy(other.data(), other.data() + other.size_, data());
  }
  return *this;
}

CZepGELMNT1Card::NodeList::~NodeList() {
  if (size_ > kInPlace) delete[] heap_;
}

float& CZepGELMNT1Card::NodeList::operator[](int i) {
  if (i >= size_) {
    // Going from 4 to 5 values, the in-place numbers are copied out before heap_ is written, since
    // the pointer overwrites their storage. size_ changes last, as data() depends on it.
    if (i >= kInPlace && size_ <= kInPlace) {
      auto* heap = new float[kMaxNodes]();
      std::copy(inPlace_, inPlace_ + size_, heap);
      heap_ = heap;
    } else {
      // The gap up to i is cleared, because assign may have left old values beyond a shortened
      // size_.
      std::fill(data() + size_, data() + i + 1, 0.0f);
    }
    size_ = static_cast<unsigned char>(i + 1);
  }
  return data()[i];
}
