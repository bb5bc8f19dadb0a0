// Finite elements of the neutral model.
#pragma once

#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/model_util.h"

#include <vector>

class PropertySet;

namespace GTraC {

class Node;

class Element : public DbObject {
public:
    // Placeholder: no nodes, no property set, incomplete.
    explicit Element(int id);
    // Nodes are found or created in the node store; the element registers
    // itself with each of them, once per entry.
    Element(int id, int shape, int nodeCount, const int nodeIds[]);
    Element(const Element&) = default;
    Element& operator=(const Element&) = default;
    ~Element() override;

    // 1 point, 2 bar, 3 triangle, 4 quadrilateral, 5 tetrahedron,
    // 6 pyramid, 7 wedge, 8 hexahedron.
    int shape() const { return shape_; }
    int numNodes() const { return static_cast<int>(nodes_.size()); }
    // The i-th node, null outside 0 to numNodes() - 1.
    Node* node(int i) const;
    PropertySet* propertySet() const { return propertySet_; }
    void setPropertySet(PropertySet* set) { propertySet_ = set; }
    // The element's number outside the analysis (0 when not given), its
    // element type code and additional type code (ELTYAD) from the deck.
    int externalNumber() const { return externalNumber_; }
    void setExternalNumber(int n) { externalNumber_ = n; }
    int elementType() const { return elementType_; }
    void setElementType(int t) { elementType_ = t; }
    int eltyad() const { return eltyad_; }
    void setEltyad(int v) { eltyad_ = v; }

private:
    int shape_ = 0;
    std::vector<Node*> nodes_;
    PropertySet* propertySet_ = nullptr;
    // Orientation kind, its vector and second integer: filled by the reader.
    int orientationKind_ = 0;
    Vector orientationVector_;
    int orientationInt_ = 0;
    int externalNumber_ = 0;
    int elementType_ = 0;
    int eltyad_ = 0;
};

} // namespace GTraC

class ElementStore : public DbObjectStore<GTraC::Element> {
public:
    ElementStore() : DbObjectStore<GTraC::Element>(64) {}
};

ElementStore& elementStore();
