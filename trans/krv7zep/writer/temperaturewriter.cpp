/*
 * Gathers the temperatures of an LBC per element and passes them to the BEISTE collection, the
 * second set ahead of the first when an element has two. writeElementTemperatureLoads chooses the
 * path: stored values are read from the LBC's entities, anything else goes to
 * writeEvaluatedTemperatureLoads, which takes constants or evaluates fields at the element nodes.
 * Values that arrive node by node meet in a store local to the call, so the closing loop may run
 * only after all entities are read. Both paths apply the LBC's scale times the caller's scale
 * exactly once.
 */
#include "trans/krv7zep/writer/temperaturewriter.h"

#include <iostream>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/loadcollections.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/writer/loadfields.h"

namespace {

const int kTemperatureSlots = 20;

// True when variable 1 or 2 is a field of kind 2 without table values. The caller then reads the
// numbers from the entities; one such variable is enough to send the whole LBC down that path.
bool temperatureStoredValues(const GTraC::Lbc& lbc) {
  for (int id = 1; id <= 2; ++id) {
    LoadVariable v;
    if (!lbc.getVariable(id, v) || v.type() != LoadVariable::FIELD_VAL || !v.field()) continue;
    if (v.field()->kind() == 2 && v.field()->numTableValues() == 0) return true;
  }
  return false;
}

int temperaturePriority(const GTraC::LoadCase& lc, const GTraC::Lbc& lbc) {
  return lc.containsLbc(lbc.id()) ? lc.priority(lbc.id()) : 0;
}

// The variable's value at every element node slot.
void temperatureSlots(const LoadVariable& v, const GTraC::Element* element, float slots[kTemperatureSlots]) {
  if (v.type() == LoadVariable::FIELD_VAL) {
    loadFieldAtElementNodes(v.field(), element, kTemperatureSlots, slots);
    return;
  }
  for (int i = 0; i < kTemperatureSlots; ++i) slots[i] = v.real();
}

bool temperatureIsSolid(const GTraC::Element* e) { return e->shape() == 5 || e->shape() == 7 || e->shape() == 8; }

}  // namespace

// Both lists start at 0 with one entry per element node, so a node that receives no value is
// written as 0. A null element gives id 0 and empty lists.
CElemNodeValue::CElemNodeValue(const GTraC::Element* element) : DbObject(element ? element->id() : 0) {
  element_ = element;
  if (!element) return;
  setAltID(element->altID());
  int n = element->numNodes();
  top_.assign(static_cast<size_t>(n), 0.0f);
  bottom_.assign(static_cast<size_t>(n), 0.0f);
  femType_ = zepraElementType(element);
}

// A record made from an id alone has no element and no entries, and the writers skip it because
// numNodes is 0.
CElemNodeValue::CElemNodeValue(int id) : DbObject(id) {}

CElemNodeValue::~CElemNodeValue() = default;

// Turns the element's node position into the FEM position, both counted from 1. A result of 3 is
// stored in entry 2; one beyond the list is dropped.
void CElemNodeValue::setAt(std::vector<float>& list, int position, float value) {
  // Types without a node order give 0: nowhere to put the value.
  int index = zepraNodeOrderOut(femType_, position) - 1;
  if (index >= 0 && index < static_cast<int>(list.size())) list[static_cast<size_t>(index)] = value;
}

void CElemNodeValue::setAtNode(std::vector<float>& list, const GTraC::Node* node, float value) {
  if (!element_ || !node) return;
  for (int i = 0; i < element_->numNodes(); ++i) {
    if (element_->node(i) != node) continue;
    // nodeValues_ follows the element's own order, hence index i, while setAt wants the 1-based
    // position and reorders it.
    if (!incomplete() && i < static_cast<int>(nodeValues_.size())) value = nodeValues_[static_cast<size_t>(i)];
    setAt(list, i + 1, value);
    return;
  }
}

void CElemNodeValue::setTopAt(int position, float value) { setAt(top_, position, value); }
// The flag does not depend on the value, so a bottom temperature of 0 still makes the writer emit
// two blocks.
void CElemNodeValue::setBottomAt(int position, float value) {
  setAt(bottom_, position, value);
  bottomHeld_ = true;
}
void CElemNodeValue::setTopAtNode(const GTraC::Node* node, float value) { setAtNode(top_, node, value); }
void CElemNodeValue::setBottomAtNode(const GTraC::Node* node, float value) {
  setAtNode(bottom_, node, value);
  bottomHeld_ = true;
}

void CElemNodeValue::setNodeValues(const float values[]) {
  nodeValues_.assign(values, values + top_.size());
  setIncomplete(false);
}

CElemNodeValueStore::~CElemNodeValueStore() {
  // The store owns its records. They are gathered first because deleting them inside the loop
  // would pull the current record away from the iterator.
  std::vector<CElemNodeValue*> records;
  DbObjectStoreIterator<CElemNodeValue> it(*this);
  while (CElemNodeValue* r = it()) records.push_back(r);
  for (CElemNodeValue* r : records) delete r;
}

// Repeated calls for an element return the same record, which is how values from different nodes
// come together. A new record belongs to the store; element must not be null.
CElemNodeValue* findOrCreateElemNodeValue(CElemNodeValueStore& store, const GTraC::Element* element) {
  if (CElemNodeValue* r = store.find(element->id())) return r;
  auto* r = new CElemNodeValue(element);
  store.insert(r);
  return r;
}

// Applic types 2 and 3 are written entity by entity through a face map; other types spread each
// loaded node over its elements and are written at the end.
void writeEvaluatedTemperatureLoads(zepstream&, GTraC::LoadCase& loadCase, GTraC::Lbc& lbc, int llc, NodeTable&,
                                    ElementTable&, float scale) {
  const int priority = temperaturePriority(loadCase, lbc);
  const float s = lbc.scale() * scale;
  LoadVariable v1, v2;
  const bool has1 = lbc.getVariable(1, v1);
  const bool has2 = lbc.getVariable(2, v2);
  // Stays 0 for a field variable, where the node values held by the record replace it in
  // setTopAtNode.
  const float t1 = has1 && v1.type() != LoadVariable::FIELD_VAL && v1.real() != 0.0f ? v1.real() * s : 0.0f;
  CElemNodeValueStore records;
  // Drops only consecutive repeats of an id: 7, 7, 9 is handled twice, but 7, 9, 7 three times.
  int last = -1;
  for (int j = 0; j < lbc.numEntities(0); ++j) {
    const LoadEntity* entity = lbc.entityAt(0, j);
    if (!entity) continue;
    GTraC::Element* element = nullptr;
    if (entity->kind() == 123) {
      const GTraC::Node* node = entity->node();
      if (!node || node->id() == last) continue;
      last = node->id();
      element = lowestShapeElement(node->id());
      if (!element || element->altID() == 0) continue;
    } else {
      element = entity->element();
      if (!element || element->altID() == 0 || element->id() == last) continue;
      last = element->id();
    }
    if (!element->propertySet()) continue;
    if (lbc.applicType() == 2 || lbc.applicType() == 3) {
      const int side = zepraSideCode(&lbc, v1, element, j);
      const int* map = zepraFaceMap(zepraElementType(element), side);
      const int h = element->numNodes();
      // A solid's face lists only the face's nodes.
      const int mapped = temperatureIsSolid(element) && side != 0 ? faceNodeCount(element, &lbc, j) : h;
      std::vector<float> buffer(static_cast<size_t>(2 * h), 0.0f);
      int blocks = 0;
      // The second set (variable 2, written first) only for elements that it gives values: one LBC
      // holds elements of one set and of two.
      const bool second = has2 && (v2.type() != LoadVariable::FIELD_VAL ||
                                   loadFieldElementNodesHeld(v2.field(), element, kTemperatureSlots) > 0);
      // Blocks follow each other at blocks * h. With h = 4 and both variables, variable 2 fills
      // entries 0 to 3 and variable 1 entries 4 to 7; without variable 2, variable 1 takes 0 to 3.
      const LoadVariable* vars[2] = {second ? &v2 : nullptr, has1 ? &v1 : nullptr};
      for (const LoadVariable* v : vars) {
        if (!v) continue;
        float slots[kTemperatureSlots] = {};
        temperatureSlots(*v, element, slots);
        for (int k = 0; k < h && k < mapped; ++k) {
          int slot = map[k];
          if (slot >= 0 && slot < kTemperatureSlots) buffer[static_cast<size_t>(blocks * h + k)] = slots[slot] * s;
        }
        ++blocks;
      }
      if (blocks > 0) addBEISTE(llc, lbc.id(), blocks, element->altID(), h, buffer.data(), priority);
    } else {
      GTraC::Node* node = entity->node();
      if (!node) continue;
      for (int i = 0; i < node->numElements(); ++i) {
        GTraC::Element* e = node->element(i);
        if (!e) continue;
        CElemNodeValue* record = findOrCreateElemNodeValue(records, e);
        // setNodeValues clears the incomplete mark, so the field is not evaluated again for each
        // further node of the element. The values are scaled before they are stored because the
        // closing loop passes top() on as it is.
        if (record->needsNodeValues() && has1 && v1.type() == LoadVariable::FIELD_VAL) {
          float slots[kTemperatureSlots] = {};
          loadFieldAtElementNodes(v1.field(), e, kTemperatureSlots, slots);
          for (float& x : slots) x *= s;
          record->setNodeValues(slots);
        }
        record->setTopAtNode(node, t1);
      }
    }
  }
  DbObjectStoreIterator<CElemNodeValue> it(records);
  while (CElemNodeValue* record = it()) {
    // Elements not written to the file have no number to refer to.
    if (record->altID() == 0 || record->numNodes() == 0) continue;
    addBEISTEForElement(llc, lbc.id(), record->altID(), record->numNodes(), record->top(), priority);
  }
}

void writeElementTemperatureLoads(zepstream& fem, GTraC::LoadCase& loadCase, GTraC::Lbc& lbc, int llc, NodeTable& nodes,
                                  ElementTable& elements, float scale) {
  if (!temperatureStoredValues(lbc)) {
    writeEvaluatedTemperatureLoads(fem, loadCase, lbc, llc, nodes, elements, scale);
    return;
  }
  const int priority = temperaturePriority(loadCase, lbc);
  const float s = lbc.scale() * scale;
  const int p1 = lbc.variableIndex(1);
  const int p2 = lbc.variableIndex(2);
  CElemNodeValueStore records;
  for (int j = 0; j < lbc.numEntities(0); ++j) {
    const LoadEntity* entity = lbc.entityAt(0, j);
    if (!entity) continue;
    // A nodal value goes to the elements attached to the node; otherwise the entity names one
    // element and a position in it. Values enter the records unscaled.
    if (lbc.applicType() == 1) {
      GTraC::Node* node = entity->node();
      if (!node) continue;
      for (int i = 0; i < node->numElements(); ++i) {
        GTraC::Element* e = node->element(i);
        if (!e) continue;
        CElemNodeValue* record = findOrCreateElemNodeValue(records, e);
        // An unset real is skipped so that the marker value does not reach the output and, for the
        // bottom, so that bottomHeld stays false.
        if (p1 >= 0 && !isUnsetReal(entity->value(p1).x())) record->setTopAtNode(node, entity->value(p1).x());
        if (p2 >= 0 && !isUnsetReal(entity->value(p2).x())) record->setBottomAtNode(node, entity->value(p2).x());
      }
    } else {
      const GTraC::Element* e = entity->element();
      if (!e) continue;
      CElemNodeValue* record = findOrCreateElemNodeValue(records, e);
      const int q = entity->nodePosition();
      // A value the entity does not hold (an element of one set in an LBC of two) is not set.
      if (p1 >= 0 && !isUnsetReal(entity->value(p1).x())) record->setTopAt(q, entity->value(p1).x());
      if (p2 >= 0 && !isUnsetReal(entity->value(p2).x())) record->setBottomAt(q, entity->value(p2).x());
    }
  }
  DbObjectStoreIterator<CElemNodeValue> it(records);
  while (CElemNodeValue* record = it()) {
    const int n = record->numNodes();
    if (record->altID() == 0 || n == 0) continue;
    const float* top = record->top();
    const float* bottom = record->bottom();
    const int blocks = record->bottomHeld() ? 2 : 1;
    // Scaling happens here. With n = 3, s = 2, bottom 1 2 3 and top 4 5 6, the buffer becomes 2 4
    // 6 8 10 12.
    std::vector<float> buffer;
    if (blocks == 2)
      for (int k = 0; k < n; ++k) buffer.push_back(bottom[k] * s);
    for (int k = 0; k < n; ++k) buffer.push_back(top[k] * s);
    std::cout << "Element type = " << record->femType() << std::endl;
    for (int k = 1; k <= n; ++k) std::cout << "ElemNode[" << k << "] = " << top[k - 1] << std::endl;
    for (int k = 1; k <= n; ++k) {
      // The position p serves the printout alone; the lists are already in FEM order.
      int p = zepraNodeOrderIn(record->femType(), k);
      if (blocks == 2) std::cout << "Node " << k << " at position " << p << " bot= " << bottom[k - 1] * s << std::endl;
      std::cout << "Node " << k << " at position " << p << " top= " << top[k - 1] * s << std::endl;
    }
    addBEISTE(llc, lbc.id(), blocks, record->altID(), n, buffer.data(), priority);
  }
}
