#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/model_pool.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/property_set.h"

#include <cstdio>
#include <ostream>

namespace GTraC {

Node::Node(int id)
    : DbObject(id),
      x_(1.0e28f),
      y_(1.0e28f),
      z_(1.0e28f),
      refFrame_(coordFrameStore().frame(0)),
      analyFrame_(coordFrameStore().frame(0)) {}

Node::Node(int id, float x, float y, float z, int refFrameId, int analyFrameId)
    : DbObject(id),
      x_(x),
      y_(y),
      z_(z),
      refFrame_(coordFrameStore().frameOrCreate(refFrameId)),
      analyFrame_(coordFrameStore().frameOrCreate(analyFrameId)) {
  setIncomplete(false);
}

Node::Node(int id, const float xyz[3], int refFrameId, int analyFrameId)
    : Node(id, xyz[0], xyz[1], xyz[2], refFrameId, analyFrameId) {}

Node::~Node() = default;

void* Node::operator new(std::size_t bytes) { return gtracModelPool().allocate(bytes); }

void Node::operator delete(void* p, std::size_t bytes) { gtracModelPool().deallocate(p, bytes); }

}  // namespace GTraC

SizedPool& gtracModelPool() {
  // Never destroyed: nodes and elements may outlive every static object.
  static SizedPool& pool = *new SizedPool;
  return pool;
}

namespace GTraC {

void Node::computeDofs() {
  int request = 0;
  int propType = 0;
  for (const Element* e : elements_) {
    if (!e) continue;
    // An element without a property set keeps the last type seen.
    if (e->propertySet()) propType = e->propertySet()->propType();
    const int shape = e->shape();
    const int want = (shape == 5 || shape == 7 || shape == 8 || propType == 37) ? 3 : 6;
    if (want > request) request = want;
  }
  if (request == 3) {
    dofCount_ = 3;
    dofCode_ = 123;
  } else {
    dofCount_ = 6;
    dofCode_ = 123456;
  }
}

int Node::numDofs() {
  if (dofCount_ < 0) computeDofs();
  return dofCount_;
}

int Node::dofCode() {
  if (dofCount_ < 0) computeDofs();
  return dofCode_;
}

void Node::reduceDofs(int count, int code) {
  if (count < dofCount_) {
    dofCount_ = count;
    dofCode_ = code;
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
