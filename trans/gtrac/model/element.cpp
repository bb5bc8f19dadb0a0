/*
 * Stores elements compactly and answers questions about their geometry. What many elements have in
 * common, including the node count, lies in a shared table of kinds, and an element holds only an
 * index into it; rare data such as an orientation lies in side tables keyed by the element's
 * address. Nodes are held as handles, in the element itself or in a heap array, and the node count
 * alone tells which. That count and the handle storage therefore have to change together, and the
 * destructor has to clear the side tables before the address is used again.
 */
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_index.h"

#include "trans/gtrac/model/made_once.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/value_table.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>

namespace GTraC {

// Millions of elements are made: each takes a 24-byte block of the model's arena.
static_assert(sizeof(Element) <= 24, "an element fits a 24-byte block");

namespace {

// The fields that elements share in a few combinations.
struct ElemKind {
  std::uint16_t nodeCount = 0;
  std::int16_t shape = 0;
  int elementType = 0;
  int eltyad = 0;
  PropertySet* propertySet = nullptr;
  std::uint32_t extra = 0;
  bool operator==(const ElemKind&) const = default;
};

// Mixes in every field that the comparison looks at. The property set counts by its address, so
// two sets with equal contents make two kinds.
struct ElemKindHash {
  std::size_t operator()(const ElemKind& k) const {
    std::size_t h = valueTableMix(k.nodeCount, static_cast<std::uint64_t>(k.shape));
    h = valueTableMix(h, static_cast<std::uint32_t>(k.elementType));
    h = valueTableMix(h, static_cast<std::uint32_t>(k.eltyad));
    h = valueTableMix(h, reinterpret_cast<std::uintptr_t>(k.propertySet));
    return valueTableMix(h, k.extra);
  }
};

enum ElemKindField : std::uint32_t { kElemShape, kElemType, kElemEltyad, kElemPropertySet, kElemExtra, kElemNodeCount };

using ElemKinds = ValueTable<ElemKind, ElemKindHash>;

inline ElemKinds& elemKinds() { return madeOnce<ElemKinds>(); }

}  // namespace

namespace {

// Kind indexes of the elements whose index needs more than 24 bits.
std::unordered_map<const Element*, std::uint32_t>& elemKindsAside() {
  // Never destroyed: elements may outlive every static object.
  static auto& table = *new std::unordered_map<const Element*, std::uint32_t>;
  return table;
}

constexpr std::uint32_t kElemKindInPlace = 0xFFFFFFu;

}  // namespace

// at() throws when there is no entry, so this is for elements with kKindAside set.
std::uint32_t Element::kindAside() const { return elemKindsAside().at(this); }

void Element::setKind(std::uint32_t index) {
  if (index <= kElemKindInPlace) {
    // An index that fits again must not leave its old entry behind in the table.
    if (hasFlag(kKindAside)) elemKindsAside().erase(this);
    setFlag(kKindAside, false);
    // The 24 bits are split 8 and 16: index 0x012345 gives kindHigh_ 0x01 and kindLow_ 0x2345.
    kindHigh_ = static_cast<std::uint8_t>(index >> 16);
    kindLow_ = static_cast<std::uint16_t>(index);
    return;
  }
  elemKindsAside()[this] = index;
  setFlag(kKindAside, true);
}

int Element::numNodes() const { return elemKinds().at(kind()).nodeCount; }

int Element::shape() const { return elemKinds().at(kind()).shape; }

// One table lookup serves all three values. The handle pointer leads into the element or its heap
// array, so it is good only until the nodes change or the element goes.
Element::NodeView Element::nodeView() const {
  const ElemKind& k = elemKinds().at(kind());
  return {k.shape, k.nodeCount, k.nodeCount > kInPlace ? nodes_.heap : nodes_.inPlace};
}

void Element::setShape(int shape) {
  // Narrowed before the comparison, so the test is against the value that would be stored.
  const auto v = static_cast<std::int16_t>(shape);
  if (v == elemKinds().at(kind()).shape) return;
  setKind(elemKinds().with(kind(), kElemShape, static_cast<std::uint16_t>(v), [v](ElemKind& k) { k.shape = v; }));
}

PropertySet* Element::propertySet() const { return elemKinds().at(kind()).propertySet; }

// Other elements may share the present kind, so it is not edited; this element moves to the index
// of a kind that differs in this one field. The other setters of shared fields work the same way.
void Element::setPropertySet(PropertySet* set) {
  if (set == elemKinds().at(kind()).propertySet) return;
  setKind(elemKinds().with(kind(), kElemPropertySet, reinterpret_cast<std::uintptr_t>(set),
                           [set](ElemKind& k) { k.propertySet = set; }));
}

int Element::elementType() const { return elemKinds().at(kind()).elementType; }

void Element::setElementType(int t) {
  if (t == elemKinds().at(kind()).elementType) return;
  setKind(elemKinds().with(kind(), kElemType, static_cast<std::uint32_t>(t), [t](ElemKind& k) { k.elementType = t; }));
}

int Element::eltyad() const { return elemKinds().at(kind()).eltyad; }

void Element::setEltyad(int v) {
  if (v == elemKinds().at(kind()).eltyad) return;
  setKind(elemKinds().with(kind(), kElemEltyad, static_cast<std::uint32_t>(v), [v](ElemKind& k) { k.eltyad = v; }));
}

std::uint32_t Element::kindExtra() const { return elemKinds().at(kind()).extra; }

void Element::setKindExtra(std::uint32_t extra) {
  if (extra == elemKinds().at(kind()).extra) return;
  setKind(elemKinds().with(kind(), kElemExtra, extra, [extra](ElemKind& k) { k.extra = extra; }));
}

Element::Element(int id) : DbObject(id) {}

Element::Element(int id, int shape, int nodeCount, const int nodeIds[]) : DbObject(id) {
  setShape(shape);
  attachNodes(nodeCount, nodeIds);
  setIncomplete(false);
}

Element::Element(int id, int shape, int nodeCount, const int nodeIds[], NodeHandles& handles) : DbObject(id) {
  setShape(shape);
  attachNodes(nodeCount, nodeIds, &handles);
  setIncomplete(false);
}

// Lists the nodes by id in one walk, to spare a store search per node when many elements are made.
// The list is a snapshot: a node deleted or renumbered later would still be met under its old id.
Element::NodeHandles::NodeHandles(NodeStore& store) : store_(store) {
  const int entries = store.entries();
  const int highest = entries > 0 ? store.maxId() : 0;
  // Widely spread ids get no table, and each request goes to the store. With 1000 nodes a highest
  // id of 4000 still gets one (1000 is not above 1000), while 5000 does not (1250 is).
  if (highest <= 0 || highest / 4 > entries) return;
  slots_.assign(static_cast<size_t>(highest), 0);
  asked_.assign((static_cast<size_t>(highest) + 63) / 64, 0);
  DbObjectStoreIterator<Node> walk(store);
  while (Node* n = walk()) {
    const int id = n->id();
    const std::uint32_t block = modelindex::blockNumberOf(n);
    // Stored plus one, so that 0 means not known; a node with block number 0 is left to the store.
    if (id >= 1 && id <= highest && block != 0) slots_[static_cast<size_t>(id) - 1] = block + 1;
  }
}

std::uint32_t Element::NodeHandles::of(int id) {
  const auto slot = static_cast<size_t>(static_cast<std::int64_t>(id) - 1);
  if (id < 1 || slot >= slots_.size()) return store_.findOrCreate(id)->handle();
  // A slot changes its meaning: until its asked_ bit is set it holds the block number plus one,
  // afterwards the node's handle plus one.
  std::uint32_t& known = slots_[slot];
  std::uint64_t& word = asked_[slot / 64];
  const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
  if (word & bit) return known - 1;
  // An id without a known block is searched in the store, which makes a placeholder node when
  // there is none.
  Node* n = known != 0 ? static_cast<Node*>(modelindex::blockAt(known - 1)) : store_.findOrCreate(id);
  known = n->handle() + 1;
  word |= bit;
  return known - 1;
}

void Element::attachNodes(int nodeCount, const int nodeIds[]) { attachNodes(nodeCount, nodeIds, nullptr); }

void Element::attachNodes(int nodeCount, const int nodeIds[], NodeHandles* known) {
  // The count is kept in 16 bits, where 65536 would become 0.
  if (nodeCount > 0xFFFF) raiseError("Element %d has %d nodes.", id(), nodeCount);
  const int n = nodeCount > 0 ? nodeCount : 0;
  std::uint32_t inPlace[kInPlace];
  std::unique_ptr<std::uint32_t[]> onHeap;
  std::uint32_t* handles = inPlace;
  if (n > kInPlace) {
    onHeap = std::make_unique<std::uint32_t[]>(static_cast<size_t>(n));
    handles = onHeap.get();
  }
  NodeStore& nodes = nodeStore();
  if (known)
    for (int i = 0; i < n; ++i) handles[i] = known->of(nodeIds[i]);
  else
    for (int i = 0; i < n; ++i) handles[i] = nodes.findOrCreate(nodeIds[i])->handle();
  // The element moves to the end of the registry: it took its nodes last.
  releaseNodes();
  // The element is unregistered at this point, so storing the handles does not report a change; it
  // is registered once they are in place.
  setNodeHandles(n, handles);
  if (n > 0) {
    modelindex::registerElement(this);
    setFlag(kRegistered, true);
  }
}

void Element::setNodeHandles(int count, const std::uint32_t* handles) {
  // Read before the kind changes, because the old count tells whether nodes_ holds a heap array to
  // free. handles must not point into this element's own storage, which is freed or overwritten
  // here.
  const int had = numNodes();
  if (had > kInPlace) delete[] nodes_.heap;
  const auto n = static_cast<std::uint16_t>(count);
  if (n != had) setKind(elemKinds().with(kind(), kElemNodeCount, n, [n](ElemKind& k) { k.nodeCount = n; }));
  if (count > kInPlace) nodes_.heap = new std::uint32_t[static_cast<size_t>(count)];
  std::copy(handles, handles + count, count > kInPlace ? nodes_.heap : nodes_.inPlace);
  // Counts elements that hold handles, not the handles: going from 0 to 4 nodes adds one, 4 to 8
  // changes nothing, 8 to 0 takes one away.
  if ((had > 0) != (count > 0)) modelindex::countHandleHolder(count > 0 ? 1 : -1);
  if (hasFlag(kRegistered)) modelindex::nodesChanged();
}

void Element::unregister() {
  if (!hasFlag(kRegistered)) return;
  modelindex::unregisterElement(modelindex::registeredSlot(this));
  setFlag(kRegistered, false);
}

void Element::releaseNodes() {
  // Comes first, so that emptying the handles is not reported as a change to a registered element.
  unregister();
  setNodeHandles(0, nullptr);
}

Element::Element(const Element& other) : DbObject(other) {
  setKind(other.kind());
  // The kind holds the node count: the copy starts without nodes and takes the source's.
  const std::uint32_t* handles = other.nodeHandles();
  const int count = other.numNodes();
  // With the source's count still in the kind, setNodeHandles could take nodes_ for a heap array
  // of this element and delete it.
  setKind(elemKinds().with(kind(), kElemNodeCount, 0, [](ElemKind& k) { k.nodeCount = 0; }));
  setKindExtra(0);
  setNodeHandles(count, handles);
  // Making the copy's entry may grow the table, but an unordered_map leaves its entries where they
  // are, so the source's stays readable.
  if (other.hasFlag(kHasOrientation)) orientation() = *orientationEntry(&other, false);
}

Element& Element::operator=(const Element& other) {
  if (this != &other) {
    DbObject::operator=(other);
    setNodeHandles(other.numNodes(), other.nodeHandles());
    if (numNodes() == 0) unregister();
    if (other.hasFlag(kHasOrientation)) {
      orientation() = *orientationEntry(&other, false);
    } else if (hasFlag(kHasOrientation)) {
      // The entry and the flag go together: the getters follow the entry without a null test
      // whenever the flag is set.
      dropOrientationEntry(this);
      setFlag(kHasOrientation, false);
    }
    // The derived class's value stays this element's own; the node count is this element's.
    const std::uint32_t extra = kindExtra();
    const auto n = static_cast<std::uint16_t>(numNodes());
    // Replaces the whole kind, which is why the extra value and the node count were read
    // beforehand.
    setKind(other.kind());
    setKindExtra(extra);
    if (numNodes() != n) setKind(elemKinds().with(kind(), kElemNodeCount, n, [n](ElemKind& k) { k.nodeCount = n; }));
  }
  return *this;
}

Element::~Element() {
  // Releasing the nodes changes the kind and may move its index into or out of the side table, so
  // that table is cleared last.
  releaseNodes();
  if (hasFlag(kHasOrientation)) dropOrientationEntry(this);
  if (hasFlag(kKindAside)) elemKindsAside().erase(this);
}

void* Element::operator new(std::size_t bytes) { return modelindex::allocateObject(bytes); }

void Element::operator delete(void* p, std::size_t bytes) { modelindex::freeObject(p, bytes); }

namespace {

template <class T>
std::unordered_map<const Element*, T>& elemOrientationTable() {
  // Never destroyed: elements may outlive every static object.
  static auto& table = *new std::unordered_map<const Element*, T>;
  return table;
}

}  // namespace

// With make set, a missing entry is created but the flag is not; orientation() sets it.
Element::Orientation* Element::orientationEntry(const Element* e, bool make) {
  auto& table = elemOrientationTable<Orientation>();
  if (make) return &table[e];
  const auto at = table.find(e);
  return at == table.end() ? nullptr : &at->second;
}

void Element::dropOrientationEntry(const Element* e) { elemOrientationTable<Orientation>().erase(e); }

int Element::orientationKind() const { return hasFlag(kHasOrientation) ? orientationEntry(this, false)->kind : 0; }

CoordFrame* Element::orientationFrame() const {
  return hasFlag(kHasOrientation) ? orientationEntry(this, false)->frame : nullptr;
}

const Vector& Element::orientationVector() const {
  static const Vector none;
  return hasFlag(kHasOrientation) ? orientationEntry(this, false)->vector : none;
}

Element::Orientation& Element::orientation() {
  Orientation* o = orientationEntry(this, true);
  setFlag(kHasOrientation, true);
  return *o;
}

Node* Element::node(int i) const {
  const int count = numNodes();
  if (i < 0 || i >= count) return nullptr;
  return modelindex::nodeAt((count > kInPlace ? nodes_.heap : nodes_.inPlace)[i]);
}

Vector Element::centroid() const {
  Vector sum(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < numNodes(); ++i) sum += node(i)->position();
  // Without nodes the zero vector is returned and nothing is divided.
  return numNodes() == 0 ? sum : sum / static_cast<float>(numNodes());
}

// Only the first three nodes count, so a fourth one out of their plane has no effect. Nodes at
// (0,0,0), (1,0,0) and (1,1,0) give (0,0,1).
Vector Element::normal() const {
  if (numNodes() < 3) return Vector(0.0f, 0.0f, 0.0f);
  const Vector p0 = node(0)->position(), p1 = node(1)->position(), p2 = node(2)->position();
  const Vector n = (p1 - p0).cross(p2 - p1);
  return n / n.length();
}

namespace {

void elemPrintNormalMessage(int id, const char* relation, const Vector& n) {
  std::cout << "Reference vector on element [ " << id << "] is " << relation << " to the normal, which is "
            << "< " << n.x() << " " << n.y() << " " << n.z() << " >\n";
}

// (v x n) x n, made unit.
Vector elemInPlane(const Vector& v, const Vector& n) { return v.cross(n).cross(n).unit(); }

}  // namespace

// The angle runs from the reference to the direction, both laid into the element's plane, and is
// positive counter-clockwise about the normal. Returns 0 when it was measured, 1 or 2 when the
// reference lies along the normal or against it and so has no direction in the plane.
int Element::referenceAxes(const Vector& reference, const Vector& direction, float* angle) const {
  const Vector n = normal();
  const Vector ref = reference.unit();
  const Vector dir = direction.unit();
  *angle = 0.0f;
  const float along = ref.dot(n);
  if (along > 0.99999f) {
    elemPrintNormalMessage(id(), "parallel", n);
    return 1;
  }
  if (along < -0.999999f) {
    elemPrintNormalMessage(id(), "anti-parallel", n);
    *angle = 180.0f;
    return 2;
  }
  // The double cross product gives the in-plane part reversed; as both vectors are reversed, the
  // angle between them is unaffected.
  const Vector p = elemInPlane(ref, n);
  const Vector q = elemInPlane(dir, n);
  const float c = p.dot(q);
  // Rounding can push the cosine just past 1 or -1, where acos gives no number, so both ends are
  // answered directly.
  if (c > 0.999999f) {
    *angle = 0.0f;
  } else if (c < -0.999999f) {
    *angle = 180.0f;
  } else {
    *angle = static_cast<float>(std::acos(c) * 57.29577951308232);
    // acos gives no sign. With normal z and reference x, direction y gives 90 and direction -y
    // gives -90.
    if (p.cross(q).dot(n) < 0.0f) *angle = -*angle;
  }
  return 0;
}

// Drops the return code, so 0 may also mean a reference parallel to the normal, and 180 an
// anti-parallel one.
float Element::referenceAxes(const Vector& reference, const Vector& direction) const {
  float angle = 0.0f;
  (void)referenceAxes(reference, direction, &angle);
  return angle;
}

// Finds which face of the element the given node ids form. Shapes 1 and 2 answer 0, an unknown
// shape -1, missing nodes -2, and ids that match no face the negated shape number.
int Element::faceNumber(const int faceNodeIds[4]) const {
  const int shape = this->shape();
  int corners;
  switch (shape) {
    case 1:
    case 2:
      return 0;
    case 3:
      corners = 3;
      break;
    case 4:
    case 5:
      corners = 4;
      break;
    case 7:
      corners = 6;
      break;
    case 8:
      corners = 8;
      break;
    default:
      return -1;
  }
  if (numNodes() < corners) return -2;
  for (int i = 0; i < corners; ++i)
    if (!node(i)) return -2;
  // A triangular face repeats its third id in the fourth place.
  const int faceNodes = faceNodeIds[3] == faceNodeIds[2] ? 3 : 4;
  int index[4] = {0, 0, 0, 0};
  for (int k = 0; k < faceNodes; ++k)
    for (int i = 0; i < corners; ++i)
      if (node(i)->id() == faceNodeIds[k]) {
        index[k] = i;
        break;
      }
  // For shapes 3 and 4 the answer is the side, told by whether the first two face nodes follow the
  // element's node order. Stepping from the last corner to the first counts as forward: 2 to 0 is
  // -2 on a triangle, 3 to 0 is -3 on a quadrilateral.
  const int step = index[1] - index[0];
  if (shape == 3) {
    if (step == 1 || step == -2) return 1;
    if (step == 2 || step == -1) return 2;
    return -3;
  }
  if (shape == 4) {
    if (step == 1 || step == -3) return 1;
    if (step == 3 || step == -1) return 2;
    return -4;
  }
  // One bit per corner makes the order of the face nodes irrelevant: corners 0, 1 and 3 give 1 + 2
  // + 8 = 11 however they are listed.
  int bits = 0;
  for (int k = 0; k < faceNodes; ++k) bits += 1 << index[k];
  if (shape == 5) {
    switch (bits) {
      case 7:
        return 1;
      case 11:
        return 2;
      case 13:
        return 4;
      case 14:
        return 3;
      default:
        return -5;
    }
  }
  if (shape == 7) {
    // Masks 7 and 56 are the triangles of corners 0-2 and 3-5; 27, 45 and 54 are the four-cornered
    // sides, 27 being corners 0, 1, 3 and 4.
    switch (bits) {
      case 7:
        return 1;
      case 27:
        return 3;
      case 45:
        return 4;
      case 54:
        return 5;
      case 56:
        return 2;
      default:
        return -7;
    }
  }
  // Masks 15 and 240 are corners 0-3 and 4-7. Each other one joins two neighbours of the first
  // four with the corners four higher: 51 is 0, 1, 4 and 5, and 153 is 0, 3, 4 and 7.
  switch (bits) {
    case 15:
      return 3;
    case 51:
      return 1;
    case 102:
      return 4;
    case 153:
      return 6;
    case 204:
      return 2;
    case 240:
      return 5;
    default:
      return -8;
  }
}

// The angle travels in the first component of the vector. A frame set earlier stays in the entry,
// so orientationKind() has to be asked before the frame or vector is used.
void Element::setOrientationAngle(float angle) {
  Orientation& o = orientation();
  o.kind = 1;
  o.vector.set(angle, 0.0f, 0.0f);
}

void Element::setOrientationFrame(CoordFrame* frame) {
  Orientation& o = orientation();
  o.kind = 9;
  o.frame = frame;
}

}  // namespace GTraC

// Made at the first call, so constructors of static objects in other sources can already use it.
ElementStore& elementStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static ElementStore& store = *new ElementStore;
  return store;
}
