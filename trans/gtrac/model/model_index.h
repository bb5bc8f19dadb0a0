// Model-wide tables behind the compact nodes and elements of the neutral model.
//
// - Node handles: a node that an element uses gets a 32-bit handle on first use; elements keep
//   handles instead of pointers. A deleted node's handle answers null.
// - Element registry: every element with nodes holds a slot, in the order the elements took
//   their nodes; a deleted element leaves its slot empty.
// - Adjacency: the elements of each node, in registry order (an element once per use of the
//   node), built in one pass over the registry when first asked for after a change.
// - Frame pairs: a node's reference and analysis frames as one 32-bit index into a table of the
//   distinct pairs in use.
#pragma once

#include <cstdint>

namespace GTraC {

class CoordFrame;
class Element;
class Node;

namespace modelindex {

// ---- node handles (0: none) ----
// The node's handle, made when it has none.
std::uint32_t nodeHandle(Node* n, std::uint32_t& held);
Node* nodeAt(std::uint32_t handle);
// The node with this handle is being deleted.
void dropNode(std::uint32_t handle);

// ---- element registry (slot 0: not registered) ----
// Registers e at the end of the registry; its slot.
std::uint32_t registerElement(Element* e);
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

// Handles and registry slots given out since the tables were last emptied (entry 0 included
// once any is given): the bounds of a walk over nodeAt and registeredElement.
std::uint32_t nodeHandlesInUse();
std::uint32_t registrySlotsInUse();

}  // namespace modelindex

}  // namespace GTraC
