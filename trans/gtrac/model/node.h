// Finite-element nodes of the neutral model.
#pragma once

#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <vector>

#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/model_util.h"

class DbNodeIdKeyTable;

namespace GTraC {

class CoordFrame;
class Element;

}  // namespace GTraC

class NodeStore;

namespace GTraC {

class Node : public DbObject {
 public:
  // Placeholder: coordinates 1.0e28, global frames, incomplete.
  explicit Node(int id);
  Node(int id, float x, float y, float z, int refFrameId, int analyFrameId);
  Node(int id, const float xyz[3], int refFrameId, int analyFrameId);
  // A copy has the source's data and no elements of its own.
  Node(const Node& other);
  Node& operator=(const Node& other);
  ~Node();

  // Nodes are made in the model's pool: millions of them, with no header per block.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes);
  // Stores keep 4-byte block numbers of the model's arena for them.
  static constexpr bool kStoreByBlockNumber = true;

  float x() const { return x_; }
  float y() const { return y_; }
  float z() const { return z_; }
  Vector position() const { return Vector(x_, y_, z_); }
  void setPosition(float x, float y, float z) {
    x_ = x;
    y_ = y;
    z_ = z;
  }
  CoordFrame* refFrame() const { return modelindex::refFrameOf(frames_); }
  CoordFrame* analyFrame() const { return modelindex::analyFrameOf(frames_); }
  void setAnalyFrame(CoordFrame* f) { frames_ = modelindex::framePair(refFrame(), f); }
  // The node's number outside the analysis (0 when not given).
  int externalNumber() const { return externalNumberValue(); }
  void setExternalNumber(int n) { setExternalNumberValue(n); }
  // The transformation number written on the node's BNDOF card; 0 before.
  int bndofFrame() const { return (flags_ & kBndofAside) ? asideBndofFrame() : 0; }
  void setBndofFrame(int frameId);

  // The elements that use the node, in the order they took their nodes, an element once per
  // use of the node.
  int numElements() const { return static_cast<int>(modelindex::elementsOf(heldHandle()).size); }
  // Bounds-checked (RWBoundsErr).
  Element* element(int i) const {
    const modelindex::ElementRow row = modelindex::elementsOf(heldHandle());
    if (static_cast<size_t>(i) >= row.size) rw_detail::throwBounds(static_cast<size_t>(i), row.size);
    return modelindex::registeredElement(row.first[i]);
  }
  int hasElement(const Element* e) const;
  // The node's handle in the model's node table, made when it has none.
  std::uint32_t handle() {
    if (flags_ & kHasHandle) return modelindex::heldNodeHandle(this);
    flags_ |= kHasHandle;
    return modelindex::makeNodeHandle(this);
  }

  // The degrees of freedom from the elements that use the node: 3 (code 123) when every one is a
  // solid or has property type 37 (an element without a property set takes the type of the one
  // before it at the node), else 6 (code 123456).
  void computeDofs();
  // computeDofs for every node that an element uses and whose degrees of freedom are not yet
  // computed, in one pass over the elements: the node-to-element adjacency is not built.
  static void computeAllDofs();
  int numDofs();
  int dofCode();
  void reduceDofs(int count, int code);
  int dofDigits(int digits[6]);
  bool hasRotationalDofs();
  bool hasRotations() { return hasRotationalDofs(); }

  // Reads every node of the database, or the nodes of one group, into the
  // store; the number of nodes read.
  static int dbGetAll(NodeStore& store);
  static int dbGetGroup(NodeStore& store, int groupId);
  // Creates the store's complete nodes in the current group of the
  // database; the number created.
  static int dbPut(NodeStore& store);
  // dbPut with each node's count of the elements that use it, by node handle position (as
  // Element::countNodeUses counts them; a node without a handle counts none); the positions of the
  // nodes made with their counts are set in made, and keys notes their record keys.
  static int dbPutCounted(NodeStore& store, const int* counts, std::size_t size, std::vector<bool>& made,
                          DbNodeIdKeyTable& keys);
  // The handle, 0 when no element has used the node.
  std::uint32_t usedHandle() const { return heldHandle(); }

  // Six bits of a derived class's own, 0 in a new node; a copy or an assignment leaves them to the
  // derived class. A derived class that sets them in every object of its own is known by them.
  unsigned derivedBits() const { return static_cast<unsigned>(flags_ >> kDerivedShift); }

 protected:
  static constexpr unsigned kDerivedBitsMax = 0x3F;
  void setDerivedBits(unsigned bits) {
    flags_ = static_cast<std::uint8_t>((flags_ & ~kDerivedMask) | ((bits << kDerivedShift) & kDerivedMask));
  }

 private:
  // dofDigits_: bit d - 1 set for each digit d of the degree-of-freedom code, when the code's
  // digits rise from 1 to 6 (123, 123456, 15); other codes are kept in a model-wide table.
  static constexpr std::uint8_t kDofCodeAside = 0x80;
  // flags_: a BNDOF frame is kept in a model-wide table (few nodes have one); the node has a
  // handle (its block's number, or for a node outside the arena an entry of the node table); the
  // derived class's bits.
  static constexpr std::uint8_t kBndofAside = 0x01;
  static constexpr std::uint8_t kHasHandle = 0x02;
  static constexpr unsigned kDerivedShift = 2;
  static constexpr std::uint8_t kDerivedMask = kDerivedBitsMax << kDerivedShift;

  // The handle, 0 when no element has used the node.
  std::uint32_t heldHandle() const { return (flags_ & kHasHandle) ? modelindex::heldNodeHandle(this) : 0; }

  void setDofCode(int code);
  int asideBndofFrame() const;
  // Copies other's degree-of-freedom code and BNDOF frame, with their table entries.
  void copyPackedFrom(const Node& other);
  void dropAside();

  // The first three fill the room after DbObject's members.
  std::int8_t dofCount_ = -1;  // -1: not computed (lower only within computeAllDofs)
  std::uint8_t dofDigits_ = 0;
  std::uint8_t flags_ = 0;
  float x_, y_, z_;
  std::uint32_t frames_;  // reference and analysis frame pair
};

// Debug printer: the DbObject block, coordinates and frame ids, indented.
std::ostream& operator<<(std::ostream& os, const Node& n);

}  // namespace GTraC

class NodeStore : public DbObjectStore<GTraC::Node> {
 public:
  NodeStore() : DbObjectStore<GTraC::Node>(64) {}
};

NodeStore& nodeStore();
