// Finite elements of the neutral model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/model_util.h"

#include <memory>
#include <vector>

class PropertySet;
class DbNodeIdKeyTable;

namespace GTraC {

class CoordFrame;
class Node;

}  // namespace GTraC

class ElementStore;
class NodeStore;

namespace GTraC {

class Element : public DbObject {
 public:
  // Placeholder: no nodes, no property set, incomplete.
  explicit Element(int id);
  // Nodes are found or created in the node store; the element registers
  // itself with each of them, once per entry.
  Element(int id, int shape, int nodeCount, const int nodeIds[]);
  // A copy has the source's nodes; the nodes do not list it.
  Element(const Element& other);
  Element& operator=(const Element& other);
  ~Element();

  // Elements are made in the model's pool: millions of them, with no header per block.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes);
  // Stores keep 4-byte block numbers of the model's arena for them.
  static constexpr bool kStoreByBlockNumber = true;

  // 1 point, 2 bar, 3 triangle, 4 quadrilateral, 5 tetrahedron,
  // 6 pyramid, 7 wedge, 8 hexahedron.
  int shape() const;
  int numNodes() const;
  // The i-th node, null outside 0 to numNodes() - 1 (and for a deleted node).
  Node* node(int i) const;
  // The nodes' handles (modelindex::nodeAt answers the node of a handle).
  const std::uint32_t* nodeHandles() const { return numNodes() > kInPlace ? nodes_.heap : nodes_.inPlace; }
  // The shape, the node count and the nodes' handles, from one look at the element's kind.
  struct NodeView {
    int shape;
    int count;
    const std::uint32_t* handles;
  };
  NodeView nodeView() const;
  PropertySet* propertySet() const;
  void setPropertySet(PropertySet* set);
  // The element's number outside the analysis (0 when not given), its
  // element type code and additional type code (ELTYAD) from the deck.
  int externalNumber() const { return externalNumberValue(); }
  void setExternalNumber(int n) { setExternalNumberValue(n); }
  int elementType() const;
  void setElementType(int t);
  int eltyad() const;
  void setEltyad(int v);

  // Reads every element of the database, or the elements of one group,
  // into the store; the number of elements read.
  static int dbGetAll(ElementStore& store);
  static int dbGetGroup(ElementStore& store, int groupId);
  // Creates every element of the store in the current group of the
  // database; the number created.
  static int dbPut(ElementStore& store);
  // Adds to counts, by node handle position (size entries), the elements of the store that each
  // node will count once they are made.
  static void countNodeUses(ElementStore& store, int* counts, std::size_t size);
  // dbPut over nodes made by Node::dbPutCounted from the counts of countNodeUses for this store:
  // the nodes whose positions are set in made are taken without their records, at the keys that
  // dbPutCounted noted in keys (a node whose key it lacks is looked up by id).
  static int dbPutPlaced(ElementStore& store, const std::vector<bool>& made, DbNodeIdKeyTable& keys);
  // Database topology code of a shape and node count.
  static int topologyCode(int shape, int nodeCount);

  // Mean of the node positions.
  Vector centroid() const;
  // Unit normal from the first three nodes: (p1 - p0) x (p2 - p1).
  Vector normal() const;
  // Angle in degrees, in the element's plane and signed about the normal,
  // from the reference to the direction: 0, or 1 (angle 0) when the
  // reference is parallel to the normal, 2 (angle 180) when anti-parallel.
  int referenceAxes(const Vector& reference, const Vector& direction, float* angle) const;
  // The same, answering the angle.
  float referenceAxes(const Vector& reference, const Vector& direction) const;
  // Face or side number of the node ids (the fourth equal to the third
  // for a three-node face), or a negative code.
  int faceNumber(const int faceNodeIds[4]) const;

  // Orientation: kind 0 none, 1 an angle, 9 a coordinate frame.
  int orientationKind() const;
  float orientationAngle() const { return orientationVector().x(); }
  CoordFrame* orientationFrame() const;
  const Vector& orientationVector() const;
  // Orientation kind 3: a direction of the element's own.
  void setOrientationVector(const Vector& v) {
    Orientation& o = orientation();
    o.kind = 3;
    o.vector = v;
  }
  void setOrientationAngle(float angle);
  void setOrientationFrame(CoordFrame* frame);

  // A value of a derived class's own, kept with the element's kind: 0 until set, 0 in a copy; an
  // assignment leaves it to the derived class. A derived class that sets it in every object of its
  // own is known by it.
  std::uint32_t kindExtra() const;

 protected:
  void setKindExtra(std::uint32_t extra);

 private:
  // Orientation kind, its vector and frame: filled by the reader for the few elements that
  // have one, and kept in a model-wide table beside the element.
  struct Orientation {
    int kind = 0;
    Vector vector;
    CoordFrame* frame = nullptr;
  };
  static constexpr int kInPlace = 4;

  // Handles of the nodes by id for a run of reads: an id's handle is found in the store once.
  class NodeHandles {
   public:
    // Ids from 1 up to the store's highest when those are few beside its count, else none. The
    // store's nodes in the model's arena are noted by their blocks in one walk of the store, so
    // that an id is not searched for in the store.
    explicit NodeHandles(NodeStore& store);
    std::uint32_t of(int id);

   private:
    NodeStore& store_;
    // By id - 1: 0 while not known; the handle + 1 once asked for (its bit in asked_ set), else
    // the block number + 1 of the store's node of the id, which has not been asked for its handle.
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint64_t> asked_;
  };
  Element(int id, int shape, int nodeCount, const int nodeIds[], NodeHandles& handles);
  // Finds or creates the nodes and registers with each of them.
  void attachNodes(int nodeCount, const int nodeIds[]);
  void attachNodes(int nodeCount, const int nodeIds[], NodeHandles* known);
  // Takes the node handles; the element keeps its registry slot.
  void setNodeHandles(int count, const std::uint32_t* handles);
  // Gives up the registry slot, and with releaseNodes the node handles too.
  void unregister();
  void releaseNodes();
  // The element's orientation, made (kind 0) on first use.
  Orientation& orientation();
  // The element's entry in the orientation table: null when it has none; made when make.
  static Orientation* orientationEntry(const Element* e, bool make);
  static void dropOrientationEntry(const Element* e);

  void setShape(int shape);

  // The class bits of DbObject: an entry in the orientation table; a registry slot (the nodes
  // list the element); the kind's index is kept in a model-wide table.
  static constexpr unsigned kHasOrientation = 0x1;
  static constexpr unsigned kRegistered = 0x2;
  static constexpr unsigned kKindAside = 0x4;
  bool hasFlag(unsigned f) const { return (classBits() & f) != 0; }
  void setFlag(unsigned f, bool on) { setClassBits(on ? (classBits() | f) : (classBits() & ~f)); }

  // Node count, shape, element type, ELTYAD, property set and the derived class's value: the
  // index of the combination in a model-wide table (0: all zero), as elements share a few of
  // them. Its 24 bits fill the room after DbObject's members; a larger index is kept aside.
  std::uint32_t kind() const {
    return hasFlag(kKindAside) ? kindAside() : (static_cast<std::uint32_t>(kindHigh_) << 16) | kindLow_;
  }
  std::uint32_t kindAside() const;
  void setKind(std::uint32_t index);
  std::uint8_t kindHigh_ = 0;
  std::uint16_t kindLow_ = 0;
  union {
    std::uint32_t inPlace[kInPlace];
    std::uint32_t* heap;  // more than kInPlace nodes
  } nodes_ = {};
};

}  // namespace GTraC

class ElementStore : public DbObjectStore<GTraC::Element> {
 public:
  ElementStore() : DbObjectStore<GTraC::Element>(64) {}
};

ElementStore& elementStore();
