#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_pool.h"

#include "trans/gtrac/model/node.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>

namespace GTraC {

Element::Element(int id) : DbObject(id) {}

Element::Element(int id, int shape, int nodeCount, const int nodeIds[])
    : DbObject(id), shape_(static_cast<std::int16_t>(shape)) {
  attachNodes(nodeCount, nodeIds);
  setIncomplete(false);
}

void Element::attachNodes(int nodeCount, const int nodeIds[]) {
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
  for (int i = 0; i < n; ++i) handles[i] = nodes.findOrCreate(nodeIds[i])->handle();
  // The element moves to the end of the registry: it took its nodes last.
  releaseNodes();
  setNodeHandles(n, handles);
  if (n > 0) slot_ = modelindex::registerElement(this);
}

void Element::setNodeHandles(int count, const std::uint32_t* handles) {
  const bool held = nodeCount_ > 0;
  if (nodeCount_ > kInPlace) delete[] nodes_.heap;
  nodeCount_ = static_cast<std::uint16_t>(count);
  if (count > kInPlace) nodes_.heap = new std::uint32_t[static_cast<size_t>(count)];
  std::copy(handles, handles + count, count > kInPlace ? nodes_.heap : nodes_.inPlace);
  if (held != (count > 0)) modelindex::countHandleHolder(count > 0 ? 1 : -1);
  if (slot_ != 0) modelindex::nodesChanged();
}

void Element::releaseNodes() {
  if (slot_ != 0) modelindex::unregisterElement(slot_);
  slot_ = 0;
  setNodeHandles(0, nullptr);
}

Element::Element(const Element& other)
    : DbObject(other),
      shape_(other.shape_),
      externalNumber_(other.externalNumber_),
      elementType_(other.elementType_),
      eltyad_(other.eltyad_),
      propertySet_(other.propertySet_) {
  setNodeHandles(other.nodeCount_, other.nodeHandles());
  if (other.hasOrientation_) orientation() = *orientationEntry(&other, false);
}

Element& Element::operator=(const Element& other) {
  if (this != &other) {
    DbObject::operator=(other);
    shape_ = other.shape_;
    setNodeHandles(other.nodeCount_, other.nodeHandles());
    if (nodeCount_ == 0 && slot_ != 0) {
      modelindex::unregisterElement(slot_);
      slot_ = 0;
    }
    propertySet_ = other.propertySet_;
    if (other.hasOrientation_) {
      orientation() = *orientationEntry(&other, false);
    } else if (hasOrientation_) {
      dropOrientationEntry(this);
      hasOrientation_ = false;
    }
    externalNumber_ = other.externalNumber_;
    elementType_ = other.elementType_;
    eltyad_ = other.eltyad_;
  }
  return *this;
}

Element::~Element() {
  releaseNodes();
  if (hasOrientation_) dropOrientationEntry(this);
}

void* Element::operator new(std::size_t bytes) { return gtracModelPool().allocate(bytes); }

void Element::operator delete(void* p, std::size_t bytes) { gtracModelPool().deallocate(p, bytes); }

namespace {

template <class T>
std::unordered_map<const Element*, T>& elemOrientationTable() {
  // Never destroyed: elements may outlive every static object.
  static auto& table = *new std::unordered_map<const Element*, T>;
  return table;
}

}  // namespace

Element::Orientation* Element::orientationEntry(const Element* e, bool make) {
  auto& table = elemOrientationTable<Orientation>();
  if (make) return &table[e];
  const auto at = table.find(e);
  return at == table.end() ? nullptr : &at->second;
}

void Element::dropOrientationEntry(const Element* e) { elemOrientationTable<Orientation>().erase(e); }

int Element::orientationKind() const { return hasOrientation_ ? orientationEntry(this, false)->kind : 0; }

CoordFrame* Element::orientationFrame() const {
  return hasOrientation_ ? orientationEntry(this, false)->frame : nullptr;
}

const Vector& Element::orientationVector() const {
  static const Vector none;
  return hasOrientation_ ? orientationEntry(this, false)->vector : none;
}

Element::Orientation& Element::orientation() {
  Orientation* o = orientationEntry(this, true);
  hasOrientation_ = true;
  return *o;
}

Node* Element::node(int i) const {
  if (i < 0 || i >= numNodes()) return nullptr;
  return modelindex::nodeAt(nodeHandles()[i]);
}

Vector Element::centroid() const {
  Vector sum(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < numNodes(); ++i) sum += node(i)->position();
  return numNodes() == 0 ? sum : sum / static_cast<float>(numNodes());
}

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
  const Vector p = elemInPlane(ref, n);
  const Vector q = elemInPlane(dir, n);
  const float c = p.dot(q);
  if (c > 0.999999f) {
    *angle = 0.0f;
  } else if (c < -0.999999f) {
    *angle = 180.0f;
  } else {
    *angle = static_cast<float>(std::acos(c) * 57.29577951308232);
    if (p.cross(q).dot(n) < 0.0f) *angle = -*angle;
  }
  return 0;
}

float Element::referenceAxes(const Vector& reference, const Vector& direction) const {
  float angle = 0.0f;
  (void)referenceAxes(reference, direction, &angle);
  return angle;
}

int Element::faceNumber(const int faceNodeIds[4]) const {
  int corners;
  switch (shape_) {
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
  const int faceNodes = faceNodeIds[3] == faceNodeIds[2] ? 3 : 4;
  int index[4] = {0, 0, 0, 0};
  for (int k = 0; k < faceNodes; ++k)
    for (int i = 0; i < corners; ++i)
      if (node(i)->id() == faceNodeIds[k]) {
        index[k] = i;
        break;
      }
  const int step = index[1] - index[0];
  if (shape_ == 3) {
    if (step == 1 || step == -2) return 1;
    if (step == 2 || step == -1) return 2;
    return -3;
  }
  if (shape_ == 4) {
    if (step == 1 || step == -3) return 1;
    if (step == 3 || step == -1) return 2;
    return -4;
  }
  int bits = 0;
  for (int k = 0; k < faceNodes; ++k) bits += 1 << index[k];
  if (shape_ == 5) {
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
  if (shape_ == 7) {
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

ElementStore& elementStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static ElementStore& store = *new ElementStore;
  return store;
}
