#include "trans/gtrac/model/element.h"

#include "trans/gtrac/model/node.h"

namespace GTraC {

Element::Element(int id) : DbObject(id) {}

Element::Element(int id, int shape, int nodeCount, const int nodeIds[])
    : DbObject(id), shape_(shape)
{
    nodes_.reserve(nodeCount > 0 ? static_cast<size_t>(nodeCount) : 0);
    for (int i = 0; i < nodeCount; ++i) {
        Node* n = nodeStore().findOrCreate(nodeIds[i]);
        nodes_.push_back(n);
        n->addElement(this);
    }
    setIncomplete(false);
}

Element::~Element() = default;

Node* Element::node(int i) const
{
    if (i < 0 || i >= numNodes()) return nullptr;
    return nodes_[static_cast<size_t>(i)];
}

} // namespace GTraC

ElementStore& elementStore()
{
    // Never destroyed: the objects it holds stay reachable to the end.
    static ElementStore& store = *new ElementStore;
    return store;
}
