// Model-wide tables behind the compact nodes and elements of the neutral model.
//
// - Node handles: a node that an element uses gets a 32-bit handle on first use; elements keep
//   handles instead of pointers. A deleted node's handle answers null. Nodes are made in chunks
//   of a fixed number of blocks, so that a node's handle is its block's number and the node's
//   address follows from it without a table; a node made elsewhere (on the stack, or larger than
//   a block may be) has its handle in a table of pointers.
// - Element registry: every element with nodes holds a slot, in the order the elements took
//   their nodes; a deleted element leaves its slot empty. Elements are made in the nodes' chunks
//   of blocks, and a slot holds the element's 32-bit block number.
// - Adjacency: the elements of each node, in registry order (an element once per use of the
//   node), built in one pass over the registry when first asked for after a change.
// - Frame pairs: a node's reference and analysis frames as one 32-bit index into a table of the
//   distinct pairs in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GTraC {

class CoordFrame;
class Element;
class Node;

namespace modelindex {

// ---- blocks of nodes and elements ----
// Room for a node or element of bytes, and its return. A block that held a node with a handle
// is not handed out again until no node and no element holds a handle: no handle names another
// node.
void* allocateObject(std::size_t bytes);
void freeObject(void* p, std::size_t bytes);
// The number of the arena block that holds p (0: p is in no block), and the block of a number
// (null when its chunk is given back). Numbers keep bit 31 clear.
std::uint32_t blockNumberOf(const void* p);
void* blockAt(std::uint32_t number);
// Numbers below which every block number lies: the blocks of the chunks made so far.
std::uint32_t blockNumbersInUse();
// Gives the system the memory past the blocks handed out (brought in ahead of use): for a model
// that is built and then only read.
void trimBlocksAhead();
// Whether the memory of the blocks made from now on is asked of the system in huge pages: fewer
// faults for a model read once, at the cost of a huge page made and cleared at once.
void adviseHugePages(bool on);

// ---- node handles (0: none) ----
// A new handle for a node that has none, and the handle of a node that has one: a node in the
// arena has its block's number, so only the nodes made elsewhere are kept in a table.
std::uint32_t makeNodeHandle(Node* n);
std::uint32_t heldNodeHandle(const Node* n);
Node* nodeAt(std::uint32_t handle);
// The node with this handle is being deleted.
void dropNode(std::uint32_t handle);

// ---- element registry (slot 0: not registered) ----
// Registers e at the end of the registry; its slot.
std::uint32_t registerElement(Element* e);
// The slot of a registered element.
std::uint32_t registeredSlot(const Element* e);
// Empties the slot (the element is deleted or gives up its nodes).
void unregisterElement(std::uint32_t slot);
// An element holding node handles is made (+1) or deleted (-1).
void countHandleHolder(int delta);
// A registered element's nodes changed.
void nodesChanged();

// ---- adjacency ----
struct ElementRow {
  const std::uint32_t* first = nullptr;  // registry slots
  std::uint32_t size = 0;
};
ElementRow elementsOf(std::uint32_t nodeHandle);
Element* registeredElement(std::uint32_t slot);
// Whether the adjacency is built (it is dropped on every change).
bool adjacencyBuilt();

// ---- frame pairs ----
std::uint32_t framePair(CoordFrame* ref, CoordFrame* analy);
CoordFrame* refFrameOf(std::uint32_t pair);
CoordFrame* analyFrameOf(std::uint32_t pair);

// Every handle has a position below nodeHandlePositions(), and positions are few more than the
// handles in use: a walk over the positions, or a table by position, reaches every node with a
// handle. Position 0 has none.
std::uint32_t nodeHandlePositions();
std::uint32_t nodeHandlePosition(std::uint32_t handle);
std::uint32_t nodeHandleAtPosition(std::uint32_t position);
// Registry slots given out since the tables were last emptied (entry 0 included once any is
// given): the bound of a walk over registeredElement.
std::uint32_t registrySlotsInUse();

}  // namespace modelindex

}  // namespace GTraC
