#include "trans/gtrac/model/node.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"

#include <cstdio>
#include <ostream>
#include <unordered_map>

namespace GTraC {

// Millions of nodes are made: each takes a 24-byte block of the model's arena.
static_assert(sizeof(Node) <= 24, "a node fits a 24-byte block");

Node::Node(int id)
    : DbObject(id),
      x_(1.0e28f),
      y_(1.0e28f),
      z_(1.0e28f),
      frames_(modelindex::framePair(coordFrameStore().frame(0), coordFrameStore().frame(0))) {}

Node::Node(int id, float x, float y, float z, int refFrameId, int analyFrameId)
    : DbObject(id),
      x_(x),
      y_(y),
      z_(z),
      frames_(modelindex::framePair(coordFrameStore().frameOrCreate(refFrameId),
                                    coordFrameStore().frameOrCreate(analyFrameId))) {
  setIncomplete(false);
}

Node::Node(int id, const float xyz[3], int refFrameId, int analyFrameId)
    : Node(id, xyz[0], xyz[1], xyz[2], refFrameId, analyFrameId) {}

Node::Node(const Node& other)
    : DbObject(other), dofCount_(other.dofCount_), x_(other.x_), y_(other.y_), z_(other.z_), frames_(other.frames_) {
  copyPackedFrom(other);
}

Node& Node::operator=(const Node& other) {
  if (this != &other) {
    DbObject::operator=(other);
    dofCount_ = other.dofCount_;
    x_ = other.x_;
    y_ = other.y_;
    z_ = other.z_;
    frames_ = other.frames_;
    copyPackedFrom(other);
  }
  return *this;
}

Node::~Node() {
  dropAside();
  if (flags_ & kHasHandle) modelindex::dropNode(heldHandle());
}

namespace {

// Degree-of-freedom codes that are not rising digits, and BNDOF frames, of the nodes that have one.
struct NodeAsideTables {
  std::unordered_map<const Node*, int> dofCodes;
  std::unordered_map<const Node*, int> bndofFrames;
};

NodeAsideTables& nodeAside() {
  // Never destroyed: nodes may outlive every static object.
  static NodeAsideTables& tables = *new NodeAsideTables;
  return tables;
}

// The digit bits of code, or kNodeNotDigits when its digits do not rise from 1 to 6.
constexpr int kNodeNotDigits = -1;
constexpr int nodeDigitBits(int code) {
  if (code < 0) return kNodeNotDigits;
  int bits = 0;
  int above = 7;  // the digit to the right must be below this
  for (int rest = code; rest > 0; rest /= 10) {
    const int d = rest % 10;
    if (d < 1 || d >= above) return kNodeNotDigits;
    bits |= 1 << (d - 1);
    above = d;
  }
  return bits;
}
static_assert(nodeDigitBits(123) == 0x07 && nodeDigitBits(123456) == 0x3F);

int nodeCodeOfBits(int bits) {
  int code = 0;
  for (int d = 1; d <= 6; ++d)
    if (bits & (1 << (d - 1))) code = code * 10 + d;
  return code;
}

}  // namespace

void Node::setDofCode(int code) {
  const int bits = nodeDigitBits(code);
  if (bits != kNodeNotDigits) {
    if (dofDigits_ & kDofCodeAside) nodeAside().dofCodes.erase(this);
    dofDigits_ = static_cast<std::uint8_t>(bits);
    return;
  }
  nodeAside().dofCodes[this] = code;
  dofDigits_ = kDofCodeAside;
}

void Node::setBndofFrame(int frameId) {
  if (frameId != 0) {
    nodeAside().bndofFrames[this] = frameId;
    flags_ |= kBndofAside;
  } else if (flags_ & kBndofAside) {
    nodeAside().bndofFrames.erase(this);
    flags_ &= static_cast<std::uint8_t>(~kBndofAside);
  }
}

int Node::asideBndofFrame() const { return nodeAside().bndofFrames.at(this); }

void Node::copyPackedFrom(const Node& other) {
  if (other.dofDigits_ & kDofCodeAside)
    setDofCode(nodeAside().dofCodes.at(&other));
  else
    setDofCode(nodeCodeOfBits(other.dofDigits_));
  setBndofFrame(other.bndofFrame());
}

void Node::dropAside() {
  if (dofDigits_ & kDofCodeAside) nodeAside().dofCodes.erase(this);
  if (flags_ & kBndofAside) nodeAside().bndofFrames.erase(this);
  dofDigits_ = 0;
  flags_ &= static_cast<std::uint8_t>(~kBndofAside);
}

int Node::hasElement(const Element* e) const {
  const modelindex::ElementRow row = modelindex::elementsOf(heldHandle());
  for (std::uint32_t i = 0; i < row.size; ++i)
    if (modelindex::registeredElement(row.first[i]) == e) return 1;
  return 0;
}

void* Node::operator new(std::size_t bytes) { return modelindex::allocateObject(bytes); }

void Node::operator delete(void* p, std::size_t bytes) { modelindex::freeObject(p, bytes); }

void Node::computeDofs() {
  int request = 0;
  int propType = 0;
  const modelindex::ElementRow row = modelindex::elementsOf(heldHandle());
  for (std::uint32_t i = 0; i < row.size; ++i) {
    const Element* e = modelindex::registeredElement(row.first[i]);
    if (!e) continue;
    // An element without a property set keeps the last type seen.
    if (e->propertySet()) propType = e->propertySet()->propType();
    const int shape = e->shape();
    const int want = (shape == 5 || shape == 7 || shape == 8 || propType == 37) ? 3 : 6;
    if (want > request) request = want;
  }
  dofCount_ = request == 3 ? 3 : 6;
  setDofCode(request == 3 ? 123 : 123456);
}

void Node::computeAllDofs() {
  // What computeDofs gathers over a node's elements in registry order is kept in the node's own
  // count while the pass runs, below the -1 of a count not computed: no element yet (-1); 3 asked
  // for, last type not 37; 3 asked for, last type 37; 6 asked for (final). An element without a
  // property set keeps the last type, which only the two middle states need. Counts computed
  // before (0 or more) are kept.
  constexpr std::int8_t kNone = -1, kThree = -2, kThreeType37 = -3, kSix = -4;
  const std::uint32_t positions = modelindex::nodeHandlePositions();
  if (positions == 0) return;
  const std::uint32_t slots = modelindex::registrySlotsInUse();
  for (std::uint32_t s = 1; s < slots; ++s) {
    const Element* e = modelindex::registeredElement(s);
    if (!e) continue;
    const PropertySet* set = e->propertySet();
    const bool setType37 = set && set->propType() == 37;
    const Element::NodeView v = e->nodeView();
    const bool solid = v.shape == 5 || v.shape == 7 || v.shape == 8;
    const std::uint32_t* h = v.handles;
    for (int i = 0, n = v.count; i < n; ++i) {
      if (h[i] == 0 || modelindex::nodeHandlePosition(h[i]) >= positions) continue;
      Node* node = modelindex::nodeAt(h[i]);
      if (!node || node->dofCount_ >= 0 || node->dofCount_ == kSix) continue;
      const bool type37 = set ? setType37 : node->dofCount_ == kThreeType37;
      node->dofCount_ = type37 ? kThreeType37 : solid ? kThree : kSix;
    }
  }
  for (std::uint32_t at = 1; at < positions; ++at) {
    Node* n = modelindex::nodeAt(modelindex::nodeHandleAtPosition(at));
    if (!n || n->dofCount_ >= 0) continue;
    const bool three = n->dofCount_ != kNone && n->dofCount_ != kSix;
    n->dofCount_ = three ? 3 : 6;
    // The digit bits of 123 and 123456, as setDofCode keeps them.
    if (n->dofDigits_ & kDofCodeAside) nodeAside().dofCodes.erase(n);
    n->dofDigits_ = three ? 0x07 : 0x3F;
  }
}

int Node::numDofs() {
  if (dofCount_ < 0) computeDofs();
  return dofCount_;
}

int Node::dofCode() {
  if (dofCount_ < 0) computeDofs();
  return (dofDigits_ & kDofCodeAside) ? nodeAside().dofCodes.at(this) : nodeCodeOfBits(dofDigits_);
}

void Node::reduceDofs(int count, int code) {
  if (count < dofCount_) {
    dofCount_ = static_cast<std::int8_t>(count < 0 ? -1 : count);
    setDofCode(code);
  }
}

int Node::dofDigits(int digits[6]) {
  for (int i = 0; i < 6; ++i) digits[i] = 0;
  char text[12];
  const int n = std::snprintf(text, sizeof text, "%d", dofCode());
  int stored = 0;
  for (int i = 0; i < n && i < 6; ++i) digits[stored++] = text[i] - '0';
  return n;
}

bool Node::hasRotationalDofs() {
  int digits[6];
  const int n = dofDigits(digits);
  if (n > 3) return true;
  for (int i = 0; i < n && i < 6; ++i)
    if (digits[i] > 3) return true;
  return false;
}

std::ostream& operator<<(std::ostream& os, const Node& n) {
  os << "class Node {";
  indentBy(4);
  os << newlineIndent << static_cast<const DbObject&>(n) << newlineIndent << "x = " << n.x() << newlineIndent
     << "y = " << n.y() << newlineIndent << "z = " << n.z() << newlineIndent
     << "refFrame() = " << (n.refFrame() ? n.refFrame()->id() : 0) << newlineIndent
     << "analyFrame() = " << (n.analyFrame() ? n.analyFrame()->id() : 0);
  indentBy(-4);
  return os << newlineIndent << "}" << std::flush;
}

}  // namespace GTraC

NodeStore& nodeStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static NodeStore& store = *new NodeStore;
  return store;
}
