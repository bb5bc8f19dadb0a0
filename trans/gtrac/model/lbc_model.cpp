/*
 * Holds a load or boundary condition in memory: its variables, the entities of up to two
 * application regions and the values that go with them. setApplicRegion resets an Lbc, after which
 * setVariable and addEntity fill it and the lookups and printers read it. Entities are appended as
 * they arrive; addEntity records whether the order so far is ascending, strictly descending or
 * mixed, and settle puts a region in order when entityAt or findEntity needs it. Nodes, elements,
 * fields and frames are plain pointers that are not deleted here, while the Lbc deletes its own
 * entities.
 */
#include "trans/gtrac/model/lbc_model.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/node.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>

// Checks that stop the program also in optimised builds.
#define LBC_CHECK(cond)                                                                            \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)

// ---- LoadVariable ----

LoadVariable::LoadVariable() : DbObject(999) {}

// The type decides how value is read, so the same integer can become a field, a plain number or a
// node. REAL_VAL is refused because it needs the float form. The vector flag and the dynamic field
// are used for the two field types; INT_VAL and NODE_VAL ignore them.
LoadVariable::LoadVariable(int id, int type, int value, int vectorFlag, int dynFieldId) : DbObject(id), type_(type) {
  LBC_CHECK(type != REAL_VAL);
  switch (type) {
    case REAL_FIELD:
    case FIELD_VAL:
      field_ = fieldStore().findOrCreate(value);
      if (dynFieldId != 0) dynField_ = fieldStore().findOrCreate(dynFieldId);
      vector_ = vectorFlag ? 1 : 0;
      break;
    case INT_VAL:
      integer_ = value;
      break;
    case NODE_VAL:
      node_ = nodeStore().findOrCreate(value);
      break;
    default:
      LBC_CHECK(0);
  }
  setIncomplete(false);
}

// For a scalar just values[0] is read, and the other two components stay 0.
LoadVariable::LoadVariable(int id, int type, const float values[3], int vectorFlag, int dynFieldId)
    : DbObject(id), type_(type), vector_(vectorFlag ? 1 : 0) {
  LBC_CHECK(type == REAL_VAL || type == REAL_FIELD);
  real_[0] = values[0];
  if (vectorFlag) {
    real_[1] = values[1];
    real_[2] = values[2];
  }
  if (dynFieldId != 0) dynField_ = fieldStore().findOrCreate(dynFieldId);
  setIncomplete(false);
}

// The field's component count sets the vector flag. A null field counts as 0 components and so
// raises the same error as an unsupported size.
LoadVariable::LoadVariable(int id, GTraC::Field* field, GTraC::Field* dynField)
    : DbObject(id), type_(FIELD_VAL), field_(field), dynField_(dynField) {
  const int len = field ? field->components() : 0;
  if (len == 3)
    vector_ = 1;
  else if (len == 1)
    vector_ = 0;
  else
    raiseError("Field for LoadVariable must be scalar or vector");
  setIncomplete(false);
}

LoadVariable::~LoadVariable() = default;

float LoadVariable::vector(int i) const {
  LBC_CHECK(0 <= i && i <= 2);
  return real_[i];
}

// type_ stays as it was, so a REAL_VAL variable given a field here is still skipped by
// Lbc::fieldsDiffer, which looks for FIELD_VAL.
void LoadVariable::setField(int fieldId) {
  if (type_ != REAL_VAL && type_ != REAL_FIELD) return;
  field_ = fieldStore().findOrCreate(fieldId);
  // The root of a negative number is NaN, so a constant set earlier cannot be mistaken for a value
  // that goes with the new field.
  const float nan = std::sqrt(-1.0f);
  real_[0] = real_[1] = real_[2] = nan;
}

void LoadVariable::setVector(float x, float y, float z) {
  real_[0] = x;
  real_[1] = y;
  real_[2] = z;
}

// ---- LoadEntity ----

LoadEntity::LoadEntity(int kind, int id, int subId, int nodePosition) {
  // One of the two pointers is set, by kind; the other stays null, and compare and entityKey count
  // a null as id 0.
  if (kind == 123)
    node_ = nodeStore().findOrCreate(id);
  else if (kind == 124 || kind == 153 || kind == 154)
    element_ = elementStore().findOrCreate(id);
  else
    LBC_CHECK(0);
  kind_ = kind;
  subId_ = subId;
  nodePosition_ = nodePosition;
}

int LoadEntity::elementId() const { return element_ ? element_->id() : 0; }

// settle sorts by this order and findEntity searches by it. A change here must reach entityKey
// too, because entities that compare equal must have equal keys. The steps use < rather than a
// subtraction, which could overflow for numbers far apart.
int LoadEntity::compare(const LoadEntity& a, const LoadEntity& b) {
  if (a.kind_ != b.kind_) return a.kind_ < b.kind_ ? -1 : 1;
  // Nodes and elements are one object per id in their stores: comparing ids
  // orders them as their identity does, and the same on every run.
  const int nodeA = a.node_ ? a.node_->id() : 0, nodeB = b.node_ ? b.node_->id() : 0;
  if (nodeA != nodeB) return nodeA < nodeB ? -1 : 1;
  const int elemA = a.element_ ? a.element_->id() : 0, elemB = b.element_ ? b.element_->id() : 0;
  if (elemA != elemB) return elemA < elemB ? -1 : 1;
  if (a.subId_ != b.subId_) return a.subId_ < b.subId_ ? -1 : 1;
  if (a.nodePosition_ != b.nodePosition_) return a.nodePosition_ < b.nodePosition_ ? -1 : 1;
  return 0;
}

// ---- Lbc ----

namespace GTraC {

Lbc::Lbc(int id) : DbObject(id) {}

Lbc::~Lbc() {
  clearRegion(0);
  clearRegion(1);
}

// Deletes the entities, so pointers obtained from entityAt are dead afterwards. The bookkeeping
// has to be reset with them: a stale key would claim an entity that is gone, and descending_ must
// match the empty size for the next run to be counted.
void Lbc::clearRegion(int i) {
  for (LoadEntity* e : regions_[i]) delete e;
  regions_[i].clear();
  unsorted_[i] = false;
  descending_[i] = 0;
  keyed_[i] = false;
  keys_[i].clear();
}

// The scale and the frame go back to 1 and frame 0, so setScale and setFrame belong after this
// call. The name is kept.
void Lbc::setApplicRegion(int type, int applicType, int numRegions, int dim1, int dim2) {
  if (applicType < 1 || applicType > 3) raiseError("Invalid Lbc application type");
  applicType_ = applicType;
  type_ = type;
  elementDim_[0] = dim1;
  elementDim_[1] = dim2;
  elementDim_[2] = 0;
  scaleFactor_ = 1.0f;
  appRegionCouple_ = appRegionOrder_ = 0;
  clearRegion(0);
  clearRegion(1);
  // The slots in variables_ are not freed. With nVar_ at 0 they no longer count, and setVariable
  // overwrites them from the start.
  nVar_ = 0;
  values_.clear();
  numRegions_ = numRegions;
  if (numRegions > 1) appRegionCouple_ = appRegionOrder_ = 1;
  frame_ = coordFrameStore().frame(0);
  setIncomplete(false);
}

int Lbc::elementDim(int i) const {
  LBC_CHECK(0 <= i && i <= 1);
  return elementDim_[i];
}

// Reuses a slot left over from removeVariable or setApplicRegion before growing the vector.
// variables_ can therefore be longer than nVar_, and loops must stop at nVar_. Duplicate ids are
// accepted; a lookup by id finds the first.
void Lbc::setVariable(const LoadVariable& v) {
  if (nVar_ >= 20) raiseError("Lbc %d cannot hold more than 20 variables", id());
  if (static_cast<size_t>(nVar_) < variables_.size())
    variables_[static_cast<size_t>(nVar_)] = v;
  else
    variables_.push_back(v);
  ++nVar_;
}

// i may equal nVar_, one past the last variable. That gives whatever the slot still holds, or a
// default variable when there is no such slot.
LoadVariable Lbc::variableAt(int i) const {
  LBC_CHECK(0 <= i && i <= nVar_ && i < 20);
  return static_cast<size_t>(i) < variables_.size() ? variables_[static_cast<size_t>(i)] : LoadVariable();
}

// Asking for position nVar_ creates the slot if need be but does not count it as a variable.
// Growing the vector can move its contents, so do not keep the reference across another call of
// this method or of setVariable.
LoadVariable& Lbc::variable(int i) {
  LBC_CHECK(0 <= i && i <= nVar_ && i < 20);
  if (static_cast<size_t>(i) >= variables_.size()) variables_.resize(static_cast<size_t>(i) + 1);
  return variables_[static_cast<size_t>(i)];
}

// On a miss out and position are left untouched, so the result must be tested before they are
// used.
bool Lbc::findVariable(int variableId, LoadVariable& out, int& position) const {
  for (int i = 0; i < nVar_; ++i) {
    if (variables_[i].id() == variableId) {
      out = variables_[i];
      position = i;
      return true;
    }
  }
  return false;
}

bool Lbc::getVariable(int variableId, LoadVariable& out) const {
  int position;
  return findVariable(variableId, out, position);
}

int Lbc::variableIndex(int variableId) const {
  for (int i = 0; i < nVar_; ++i)
    if (variables_[i].id() == variableId) return i;
  return -1;
}

void Lbc::removeVariable(int variableId) {
  if (variableId > nVar_) return;
  const int p = variableIndex(variableId);
  if (p < 0) return;
  // Later variables move down one place and keep their order: with three variables and p = 1, slot
  // 2 is copied to slot 1 and nVar_ falls to 2.
  for (int i = p; i + 1 < nVar_; ++i) variables_[i] = variables_[i + 1];
  --nVar_;
}

// The entity must fit the region's dimension: nodes or shape 1 for 0, shape 2 for 1, shapes 3 and
// 4 for 2, shapes 5, 7 and 8 for 3. The region owns the pointer from the push_back on, not before.
void Lbc::addEntity(int r, LoadEntity* entity) {
  const int i = r - 1;
  if (i < 0 || i > 1) raiseError("application region id out of range : %d", i);
  const int dim = elementDim_[i];
  if (entity->kind() == 123) {
    if (dim != 0) raiseError("Attempt to add node to 1D, 2D or 3D app region");
  } else {
    const Element* e = entity->element();
    if (!e) raiseError("Attempt to add inconsistent LoadEntity");
    const int shape = e->shape();
    switch (dim) {
      case 0:
        if (shape != 1) raiseError("Attempt to add 1D ,2D or 3D elem to 0D app region");
        break;
      case 1:
        if (shape != 2) raiseError("Attempt to add 0D, 2D or 3D elem to 1D app region");
        break;
      case 2:
        if (shape != 3 && shape != 4) raiseError("Attempt to add 0D, 1D or 3D elem to 2D app region");
        break;
      case 3:
        if (shape != 5 && shape != 7 && shape != 8) raiseError("Attempt to add 0D ,1D or 2D elem to 3D app region");
        break;
      default:
        raiseError("This should never happen");
    }
  }
  std::vector<LoadEntity*>& reg = regions_[i];
  // Comparing with the last entity is enough to track the order. Adding ids 30, 20, 10 takes
  // descending_ through 1, 2, 3, equal to the size, so settle can reverse. With 10, 20, 15 it
  // stays at 1 and the 15 sets unsorted_, so settle must sort. An equal entity ends a descending
  // run, since reversing would swap equals.
  const bool before = reg.empty() || LoadEntity::compare(*reg.back(), *entity) > 0;
  if (!reg.empty() && before) unsorted_[i] = true;
  if (before && descending_[i] == reg.size()) descending_[i] = reg.size() + 1;
  reg.push_back(entity);
  // Once the key set exists each add must extend it, or findEntity would report this entity as
  // missing.
  if (keyed_[i]) keys_[i].insert(entityKey(*entity));
}

// Packs the five compared values into two 64-bit numbers. Sub id 2 and node position 3 give 2 *
// 65536 + 3 = 131075 in the lower half of low. A node position of 65536 or more overlaps the sub
// id, so different entities can share a key; findEntity relies on a key being absent and confirms
// one that is present by searching.
Lbc::EntityKey Lbc::entityKey(const LoadEntity& e) {
  EntityKey k;
  k.high = static_cast<long long>(e.kind()) << 32 | static_cast<unsigned>(e.node() ? e.node()->id() : 0);
  k.low = static_cast<long long>(e.element() ? e.element()->id() : 0) << 32 |
          static_cast<unsigned>(e.subId() << 16 ^ e.nodePosition());
  return k;
}

// Const methods call this, so merely reading a region can reorder it and change the positions of
// its entities.
void Lbc::settle(int i) const {
  if (!unsorted_[i]) return;
  if (descending_[i] == regions_[i].size())
    std::reverse(regions_[i].begin(), regions_[i].end());
  else
    std::stable_sort(regions_[i].begin(), regions_[i].end(),
                     [](const LoadEntity* a, const LoadEntity* b) { return LoadEntity::compare(*a, *b) < 0; });
  // An unsorted region holds at least two entities, so this gives 1, which no longer matches the
  // size and keeps later adds from being taken for a descending run.
  descending_[i] = std::min<size_t>(regions_[i].size(), 1);
  unsorted_[i] = false;
  keyed_[i] = false;
  keys_[i].clear();
}

int Lbc::numEntities(int i) const {
  LBC_CHECK(0 <= i && i <= 1);
  return static_cast<int>(regions_[i].size());
}

// j counts in sorted order, and j equal to the size gives null instead of stopping the program.
// The Lbc keeps ownership, and a later add can shift the positions.
LoadEntity* Lbc::entityAt(int i, int j) const {
  LBC_CHECK(0 <= i && i <= 1 && 0 <= j && j <= numEntities(i));
  if (j >= numEntities(i)) return nullptr;
  settle(i);
  return regions_[i][static_cast<size_t>(j)];
}

// A result of 0 or more is the sorted position; a miss is negative. In a sorted region with ids
// 10, 20, 30, id 20 gives 1, 25 gives -2 for the place it would take, and 40 gives -3. Id 5 gives
// -2147483646, because minus 0 could not be told from position 0. While the region is unsorted, a
// miss gives minus the size wherever the entity would belong. i must be 0 or 1 and is not checked
// here.
int Lbc::findEntity(const LoadEntity& entity, int i) const {
  if (unsorted_[i] && descending_[i] == regions_[i].size()) {
    // Added in strictly descending order: searched as it stands, answered by
    // the position the entity takes once the region is sorted.
    const std::vector<LoadEntity*>& reg = regions_[i];
    // An entity before the last one added is before them all.
    if (LoadEntity::compare(*reg.back(), entity) > 0) return -static_cast<int>(reg.size());
    int lo = 0, hi = static_cast<int>(reg.size()) - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const int c = LoadEntity::compare(*reg[static_cast<size_t>(mid)], entity);
      // Descending order mirrors the sorted one: of ids 30, 20, 10, id 30 stands at 0 and is
      // answered as 3 - 1 - 0 = 2.
      if (c == 0) return static_cast<int>(reg.size()) - 1 - mid;
      if (c > 0)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return -static_cast<int>(reg.size());
  }
  if (unsorted_[i]) {
    // An entity the region does not hold is answered without sorting it.
    if (!keyed_[i]) {
      // Building the set once lets adds alternate with lookups that miss, without a sort for each
      // lookup.
      keys_[i].reserve(regions_[i].size());
      for (const LoadEntity* e : regions_[i]) keys_[i].insert(entityKey(*e));
      keyed_[i] = true;
    }
    if (keys_[i].count(entityKey(entity)) == 0) return -static_cast<int>(regions_[i].size());
    // The key is present, so the region is sorted and the search below decides. It can still miss
    // when two entities share a key.
    settle(i);
  }
  const std::vector<LoadEntity*>& reg = regions_[i];
  if (reg.empty()) return -2147483647;
  // An entity after the last one is after them all.
  if (LoadEntity::compare(*reg.back(), entity) < 0) return -static_cast<int>(reg.size());
  int lo = 0, hi = static_cast<int>(reg.size()) - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = LoadEntity::compare(*reg[static_cast<size_t>(mid)], entity);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lo == 0 ? -2147483646 : -lo;
}

// The first FIELD_VAL variable supplies the reference list, and the first list that differs ends
// the search. Sorting makes the order of ids irrelevant, but repeated ids still count. A null
// field stands for an empty list, and with fewer than two such variables the result is false.
bool Lbc::fieldsDiffer() const {
  std::vector<int> reference;
  bool haveReference = false;
  for (int i = 0; i < nVar_; ++i) {
    if (variables_[i].type() != LoadVariable::FIELD_VAL) continue;
    const Field* f = variables_[i].field();
    std::vector<int> ids = f ? f->entityIds() : std::vector<int>();
    std::sort(ids.begin(), ids.end());
    if (!haveReference) {
      reference = std::move(ids);
      haveReference = true;
    } else if (ids != reference) {
      return true;
    }
  }
  return false;
}

bool Lbc::dynamic() const {
  for (int i = 0; i < nVar_; ++i)
    if (variables_[i].dynField()) return true;
  return false;
}

// A scalar keeps its values in component list 0. k is a position in that list, which settle does
// not reorder when it sorts the entities.
float Lbc::valueAt(int i, int j, int k) const {
  LBC_CHECK(!variableAt(i).vector());
  LBC_CHECK(0 <= i && i <= nVar_ && 0 <= j && j <= numRegions_ && j < 2);
  LBC_CHECK(static_cast<size_t>(i) < values_.size());
  const std::vector<float>& list = values_[static_cast<size_t>(i)][static_cast<size_t>(j)][0];
  LBC_CHECK(0 <= k && k < static_cast<int>(list.size()));
  return list[static_cast<size_t>(k)];
}

float Lbc::valueAt(int i, int j, int k, int l) const {
  LBC_CHECK(variableAt(i).vector());
  LBC_CHECK(0 <= l && l <= 2);
  LBC_CHECK(0 <= i && i <= nVar_ && 0 <= j && j <= numRegions_ && j < 2);
  LBC_CHECK(static_cast<size_t>(i) < values_.size());
  const std::vector<float>& list = values_[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(l)];
  LBC_CHECK(0 <= k && k < static_cast<int>(list.size()));
  return list[static_cast<size_t>(k)];
}

void Lbc::print(std::ostream& os) const {
  os << "class Lbc {";
  indentBy(4);
  os << newlineIndent << static_cast<const DbObject&>(*this) << newlineIndent << "name = " << name_.data()
     << newlineIndent << "type = " << type_ << newlineIndent << "applicType = " << applicType_ << newlineIndent
     << "elementDim(0) = " << elementDim_[0] << newlineIndent << "elementDim(1) = " << elementDim_[1] << newlineIndent
     << "dynamic = " << (dynamic() ? 1 : 0) << newlineIndent << "frame = " << (frame_ ? frame_->id() : 0)
     << newlineIndent << "numVariables = " << nVar_;
  for (int i = 0; i < nVar_; ++i) os << newlineIndent << variables_[static_cast<size_t>(i)];
  os << newlineIndent << "numRegions = " << numRegions_;
  for (int i = 0; i < numRegions_ && i < 2; ++i) {
    os << newlineIndent << "numEntities(" << i << ") = " << numEntities(i) << newlineIndent << "entityAt(i,j) = ";
    // entityAt settles the region, so the entities come out in sorted order and printing can
    // reorder the region.
    for (int j = 0; j < numEntities(i); ++j) os << *entityAt(i, j) << " ";
  }
  // Only the values read from the database are there to print.
  os << newlineIndent << "valueAt(i,j,k) = ";
  for (int i = 0; i < nVar_ && static_cast<size_t>(i) < values_.size(); ++i) {
    const LoadVariable& v = variables_[static_cast<size_t>(i)];
    if (v.type() != LoadVariable::REAL_FIELD && v.type() != LoadVariable::REAL_VAL &&
        v.type() != LoadVariable::FIELD_VAL)
      continue;
    const int components = v.vector() ? 3 : 1;
    for (int j = 0; j < numRegions_ && j < 2; ++j) {
      const ValueLists& lists = values_[static_cast<size_t>(i)][static_cast<size_t>(j)];
      // The first component's length sets the count; the test inside skips a component whose list
      // is shorter.
      for (size_t k = 0; k < lists[0].size(); ++k)
        for (int l = 0; l < components; ++l)
          if (k < lists[static_cast<size_t>(l)].size()) os << lists[static_cast<size_t>(l)][k] << " ";
    }
  }
  indentBy(-4);
  os << newlineIndent << "}" << std::flush;
}

}  // namespace GTraC

std::ostream& operator<<(std::ostream& os, const GTraC::Lbc& lbc) {
  lbc.print(os);
  return os;
}

std::ostream& operator<<(std::ostream& os, const LoadVariable& v) {
  os << "class LoadVariable {";
  indentBy(4);
  os << newlineIndent << static_cast<const DbObject&>(v) << newlineIndent << "type = " << v.type();
  switch (v.type()) {
    case LoadVariable::REAL_FIELD:
    case LoadVariable::FIELD_VAL:
      os << newlineIndent << "vector = " << (v.vector() ? 1 : 0);
      if (v.field()) os << newlineIndent << "field = " << v.field()->id();
      if (v.dynField()) os << newlineIndent << "dynField = " << v.dynField()->id();
      break;
    case LoadVariable::INT_VAL:
      os << newlineIndent << "integer = " << v.integer();
      break;
    case LoadVariable::REAL_VAL:
      os << newlineIndent << "vector = " << (v.vector() ? 1 : 0) << newlineIndent;
      if (v.vector())
        os << "real = {" << v.vector(0) << "," << v.vector(1) << "," << v.vector(2) << "}";
      else
        os << "real = " << v.real();
      if (v.dynField()) os << newlineIndent << "dynField = " << v.dynField()->id();
      break;
    case LoadVariable::NODE_VAL:
      os << newlineIndent << "node = " << (v.node() ? v.node()->id() : 0);
      break;
    default:
      break;
  }
  indentBy(-4);
  return os << newlineIndent << "}" << std::flush;
}

// Sub id 2 of element 7 with node position 3 prints as e:7.2'3 for a face or an edge. Kind 124
// leaves out the sub id.
std::ostream& operator<<(std::ostream& os, const LoadEntity& e) {
  if (e.kind() == 123) return os << "n:" << (e.node() ? e.node()->id() : 0);
  os << "e:" << e.elementId();
  if (e.kind() == 153 || e.kind() == 154) os << "." << e.subId();
  if (e.nodePosition() > 0) os << "'" << e.nodePosition();
  return os;
}

LbcStore& lbcStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static LbcStore& store = *new LbcStore;
  return store;
}
