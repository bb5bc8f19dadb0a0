/*
 * Shared base of the cards that become loads and boundary conditions. For nodal cards, read takes
 * the header and then a run of values, and complete_ records whether the deck delivered them all.
 * createLbc acts on a complete card only: it finds or makes the condition for the load case, fills
 * its fields and adds the node to its region. Element cards read two more fields and add helpers
 * for averages, dimensions and face numbers. read returns 0 even for an incomplete card, so
 * derived cards have to look at complete_.
 */
#include "trans/krv7zep/cards/lbccardbase.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "utilities/strings/utltime.h"

namespace {

// A new object's id: the store's count, or above the largest id when that
// number is taken.
template <class T>
int lbcNextId(DbObjectStore<T>& store) {
  // With ids 0, 1, 2 the count 3 is free and is used; with ids 1, 2, 3 it is taken and the result
  // is 4.
  const int n = static_cast<int>(store.entries());
  return store.find(n) ? store.maxId() + 1 : n;
}

// Goes above both the count and the largest id: two fields with ids 1 and 5 give 6.
int lbcNextFieldId(FieldStore& fields) { return std::max(static_cast<int>(fields.entries()), fields.maxId()) + 1; }

std::string lbcKeyword(const RWCString& keyword) {
  // Keywords are padded with blanks to eight columns, which would show up in messages.
  std::string k = keyword.std();
  while (!k.empty() && k.back() == ' ') k.pop_back();
  return k;
}

// 31 characters at most, as the database keeps them.
std::string lbcClip(const std::string& s) { return s.size() > 31 ? s.substr(0, 31) : s; }

}  // namespace

int CZepBaseLbcCard::newLbcId() { return lbcNextId(lbcStore()); }

GTraC::Field* CZepBaseLbcCard::newLbcField(int entityKind, int components, const std::string& name) {
  FieldStore& fields = fieldStore();
  auto* field = new GTraC::Field(lbcNextFieldId(fields));
  field->setDimensions(entityKind, components);
  field->setName(lbcClip(name).c_str());
  fields.insert(field);
  return field;
}

// The condition goes both into the model and into its load case, with factor 1; the load case is
// made if it does not exist yet.
void CZepBaseLbcCard::insertLbc(CZepFEM& model, GTraC::Lbc* lbc, int loadCase) {
  model.addLbc(lbc);
  loadCaseStore().findOrCreate(loadCase)->addLbc(lbc, 0, 1.0f);
}

std::string CZepBaseLbcCard::keywordText() const { return lbcKeyword(keyword()); }

// Must run before the card's continuation lines are read, so that messages name its first line.
void CZepBaseLbcCard::noteLine(const CZepCursor& cursor) { line_ = cursor.lineNumber(); }

void CZepBaseLbcCard::warnLost(const std::string& text, bool echo) const {
  const std::string line = "WARNING - The " + keywordText() + " card of line " + std::to_string(line_) + " " + text;
  // The stream's own echo is off for this one line and then restored, which leaves it to the echo
  // argument whether the text appears on std::cout.
  const int echoing = errorStream.echo();
  errorStream.setEcho(0);
  errorStream << line << std::endl;
  errorStream.setEcho(echoing);
  if (echo) std::cout << line << std::endl;
}

// Three values give a text such as (1, 2.5, 3), and n = 0 gives ().
std::string CZepBaseLbcCard::valuesText(const float* v, int n) {
  std::ostringstream text;
  text << "(";
  for (int i = 0; i < n; ++i) text << (i ? ", " : "") << v[i];
  text << ")";
  return text.str();
}

GTraC::Node* CZepBaseLbcCard::definedNode(CZepFEM& model, int loadCase, int number) const {
  GTraC::Node* node = model.nodes().find(number);
  // A node that exists but is still incomplete counts as undefined. The error is logged here, so a
  // caller only has to stop on null.
  if (node && !node->incomplete()) return node;
  char text[160];
  std::snprintf(text, sizeof text, "%s card of line %d (load case %d): node %d is not defined - card ignored.",
                keywordText().c_str(), line_, loadCase, number);
  model.log().error(text);
  return nullptr;
}

GTraC::Element* CZepBaseLbcCard::definedElement(CZepFEM& model, int loadCase, int number) const {
  GTraC::Element* element = elementStore().find(number);
  if (element && !element->incomplete()) return element;
  char text[160];
  std::snprintf(text, sizeof text, "%s card of line %d (load case %d): element %d is not defined - card ignored.",
                keywordText().c_str(), line_, loadCase, number);
  model.log().error(text);
  return nullptr;
}

// Tries prefix1, prefix2 and so on up to the first name not in use, so a gap in the numbering is
// filled.
RWCString CZepBaseLbcCard::lbcName(CZepFEM& model, const char* prefix) const {
  for (int n = 1;; ++n) {
    const std::string candidate = std::string(prefix) + std::to_string(n);
    if (!model.lbcByName(candidate)) return RWCString(candidate);
  }
}

int CZepNodalLbcCard::read(CZepCursor& cursor) {
  readHeader(cursor);
  // Position 4 means that entity and count have used two fields of the second line, leaving room
  // for two values there.
  readValues(cursor, 4);
  return 0;
}

int CZepNodalLbcCard::store(CZepFEM&) { return 0; }

int CZepNodalLbcCard::loadCase() const { return zepInt(llc_); }

// A negative count is treated as no values.
int CZepNodalLbcCard::valueCount() const { return std::max(zepInt(count_), 0); }

void CZepNodalLbcCard::readHeader(CZepCursor& cursor) {
  noteLine(cursor);
  zepReadLead(cursor);
  llc_ = zepReadReal(cursor);
  second_ = zepReadReal(cursor);
  // Any non-zero whole number marks the card as complex.
  complex_ = zepInt(zepReadReal(cursor)) != 0 ? 1 : 0;
  fourth_ = zepReadReal(cursor);
  complete_ = zepNextContinuation(cursor);
  if (complete_) {
    entity_ = zepReadReal(cursor);
    count_ = zepReadReal(cursor);
  }
  // The values are kept as they are read: a declared count is not memory
  // until the deck delivers its values.
  real_.clear();
  imag_.clear();
}

void CZepNodalLbcCard::readValues(CZepCursor& cursor, int position) {
  const int n = valueCount();
  if (complete_ && n > 0) {
    // The run reader counts the data fields of the line read so far.
    CZepRunReader values(cursor, std::clamp(position - 2, 0, 4));
    // The real parts form one block and the imaginary parts a second: a complex card with count 3
    // has six values, the first three real. The loops end as soon as the deck runs out, however
    // large the declared count is.
    for (int i = 0; i < n && values.complete(); ++i) real_.push_back(values.next());
    if (complex_)
      for (int i = 0; i < n && values.complete(); ++i) imag_.push_back(values.next());
    complete_ = values.complete();
  }
  cursor.setWidth(8);
  if (!complete_) warnIncomplete();
}

void CZepNodalLbcCard::warnIncomplete() const {
  char text[160];
  std::snprintf(text, sizeof text, "%s card of load case %d for entity %d ends before its %d values - card ignored.",
                lbcKeyword(keyword()).c_str(), loadCase(), zepInt(entity_), valueCount());
  CMessageLog::instance().warning(text);
}

bool CZepNodalLbcCard::findLbc(CZepFEM& model, const char* base, std::string& name, std::string& fieldName,
                               GTraC::Lbc*& lbc) const {
  // Cards with the same base and load case get the same name, such as Force_lc3, and so meet in
  // one condition. The name is clipped before the search because stored names are clipped too.
  name = lbcClip(std::string(base) + "_lc" + std::to_string(loadCase()));
  fieldName = name;
  lbc = model.lbcByName(name);
  return lbc != nullptr;
}

// Merges a further card into an existing condition. For types 6 and 7 the two vectors are
// accumulated at the node; for type 9 the single value is set, so a later card for the same node
// replaces it.
void CZepNodalLbcCard::addToLbc(GTraC::Lbc& lbc, const float t[3], const float r[3]) const {
  const int node = zepInt(entity_);
  if (lbc.type() == 6 || lbc.type() == 7) {
    LoadVariable v;
    if (lbc.getVariable(1, v) && v.field()) v.field()->accumulateVector(node, t);
    if (lbc.getVariable(2, v) && v.field()) v.field()->accumulateVector(node, r);
  } else if (lbc.type() == 9) {
    LoadVariable v;
    if (lbc.getVariable(1, v) && v.field()) v.field()->setValue(node, t[0]);
  }
}

void CZepNodalLbcCard::addNodeToRegion(GTraC::Lbc& lbc) const {
  auto* entity = new LoadEntity(123, zepInt(entity_), 0, 0);
  // The new entity first serves as the search key and is deleted if the region already has that
  // node; otherwise it is handed to the condition.
  if (lbc.numEntities(0) > 0 && lbc.findEntity(*entity, 0) >= 0) {
    delete entity;
    return;
  }
  lbc.addEntity(1, entity);
}

// Returns -1, with nothing created, for an incomplete card or an undefined node. Otherwise the
// node's values go into the condition of this name, found or new, and the result is 0.
int CZepNodalLbcCard::createLbc(CZepFEM& model, int type, int variable1, int variable2, bool vector) {
  if (!complete_) return -1;
  const int nodeNumber = zepInt(entity_);
  GTraC::Node* node = definedNode(model, loadCase(), nodeNumber);
  if (!node) return -1;
  float t[3], r[3];
  for (int i = 0; i < 3; ++i) {
    // Components the card does not give stay null reals, distinct from a given 0: with count 3, t
    // is filled and r stays null.
    UtlSetNullReal(&t[i]);
    UtlSetNullReal(&r[i]);
    if (i < valueCount() && static_cast<size_t>(i) < real_.size()) t[i] = real_[static_cast<size_t>(i)];
    if (i + 3 < valueCount() && static_cast<size_t>(i + 3) < real_.size()) r[i] = real_[static_cast<size_t>(i + 3)];
  }
  // A condition carries one frame, so the frame id is part of the name: nodes in frame 5 gather in
  // Displacement_Nodal_5_lc2, apart from those in other frames.
  const GTraC::CoordFrame* frame = node->analyFrame();
  std::string base;
  if (type == 6)
    base = frame && frame->id() != 0 ? "Displacement_Nodal_" + std::to_string(frame->id()) : "Displacement_Nodal";
  else if (type == 7)
    base = "Force";
  else if (type == 9)
    base = "Temperature_Nodal";

  std::string name, fieldName;
  GTraC::Lbc* lbc = nullptr;
  if (findLbc(model, base.c_str(), name, fieldName, lbc)) {
    addToLbc(*lbc, t, r);
  } else {
    lbc = new GTraC::Lbc(lbcNextId(lbcStore()));
    lbc->setApplicRegion(type, 1, 1, 0, 0);
    lbc->setScale(1.0f);
    lbc->setName(name.c_str());
    if (type == 6 && frame) lbc->setFrame(const_cast<GTraC::CoordFrame*>(frame));
    FieldStore& fields = fieldStore();
    auto* field1 = new GTraC::Field(lbcNextFieldId(fields));
    field1->setName(lbcClip(fieldName + "_lv1").c_str());
    GTraC::Field* field2 = nullptr;
    if (vector) {
      field1->setDimensions(123, 3);
      field1->setVector(nodeNumber, t);
      fields.insert(field1);
      // This id may be taken only after field1 is in the store; before that, the search would
      // return the same id again.
      field2 = new GTraC::Field(lbcNextFieldId(fields));
      field2->setDimensions(123, 3);
      field2->setName(lbcClip(fieldName + "_lv2").c_str());
      field2->setVector(nodeNumber, r);
      fields.insert(field2);
    } else {
      field1->setDimensions(123, 1);
      field1->setValue(nodeNumber, t[0]);
      fields.insert(field1);
    }
    // A variable number of 0 leaves that variable out of the condition.
    if (variable1 != 0) lbc->setVariable(LoadVariable(variable1, field1, nullptr));
    if (variable2 != 0 && field2) lbc->setVariable(LoadVariable(variable2, field2, nullptr));
    model.addLbc(lbc);
    GTraC::LoadCase* lc = loadCaseStore().findOrCreate(loadCase());
    lc->addLbc(lbc, 0, 1.0f);
  }
  // Needed on both paths, since an existing condition may not have this node in its region yet.
  addNodeToRegion(*lbc);
  return 0;
}

int CZepElmLbcCard::read(CZepCursor& cursor) {
  readHeader(cursor);
  readSideFields(cursor);
  // Position 6 means that all four fields of the second line are used, so the values start on the
  // next line.
  readValues(cursor, 6);
  return 0;
}

int CZepElmLbcCard::store(CZepFEM&) { return 0; }

void CZepElmLbcCard::readSideFields(CZepCursor& cursor) {
  if (!complete_) return;
  third2_ = zepReadReal(cursor);
  fourth2_ = zepReadReal(cursor);
}

// Averages the values by component over whole triples: (1, 0, 0) and (3, 0, 0) give (2, 0, 0). One
// or two values left over are ignored, and without a full triple the result is zero.
void CZepElmLbcCard::meanTriple(float v[3]) const {
  const int n = valueCount() / 3;
  for (int c = 0; c < 3; ++c) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += value(3 * i + c);
    v[c] = n > 0 ? static_cast<float>(sum / n) : 0.0f;
  }
}

void CZepElmLbcCard::addEntityOnce(GTraC::Lbc& lbc, int kind, int id, int subId) {
  auto* entity = new LoadEntity(kind, id, subId, 0);
  if (lbc.findEntity(*entity, 0) >= 0) {
    delete entity;
    return;
  }
  lbc.addEntity(1, entity);
}

// Gives 0 for a point, 1 for a line, 2 for a surface and 3 for a solid; -1 covers an unknown
// element as well as other shapes.
int CZepElmLbcCard::elementDimension(int elementNumber) const {
  const GTraC::Element* e = elementStore().find(elementNumber);
  if (!e) return -1;
  switch (e->shape()) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
    case 4:
      return 2;
    case 5:
    case 7:
    case 8:
      return 3;
    default:
      return -1;
  }
}

// Translates the card's face code for the element in entity_, so the header must have been read.
// The code has to equal one table entry: 100 selects index 2, while 110 matches none and gives 0.
// A result of 0 means no face.
int CZepElmLbcCard::solidFaceNumber(int code) const {
  const GTraC::Element* e = elementStore().find(zepInt(entity_));
  if (!e) return 0;
  static const int codes[6] = {1, 10, 100, 1000, 10000, 100000};
  int k = -1;
  for (int i = 0; i < 6; ++i)
    if (codes[i] == code) k = i;
  if (k < 0) return 0;
  const int n = e->numNodes();
  static const int tet4[6] = {2, 1, 4, 3, 0, 0}, tet10[6] = {1, 2, 4, 3, 0, 0}, tetOther[6] = {0, 0, 4, 3, 0, 0};
  static const int wedge[6] = {2, 1, 3, 4, 5, 0}, hex8[6] = {3, 6, 2, 4, 1, 5}, hex20[6] = {5, 3, 2, 1, 4, 6};
  // Numbering depends on the node count as well as the shape: code 1 is face 3 on an 8-node
  // hexahedron but face 5 on one with 20 nodes.
  switch (e->shape()) {
    case 5:
      return n == 4 ? tet4[k] : n == 10 ? tet10[k] : tetOther[k];
    case 7:
      return wedge[k];
    case 8:
      return n == 8 ? hex8[k] : n == 20 ? hex20[k] : 0;
    default:
      return 0;
  }
}
