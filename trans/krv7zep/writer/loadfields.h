// Field values for the load writers at nodes and at the nodes of an element,
// from the entries of discrete FEM fields held by the model, or evaluated for
// function and table fields.
#pragma once

class LoadEntity;

namespace GTraC {
class Element;
class Lbc;
class Field;
class Node;
}  // namespace GTraC

// comps values per node (the mean of the node's entries); nodes without an
// entry, and fields that are not discrete node or element fields, give 0.
// 0 when every node had an entry, else -1.
int loadFieldAtNodes(const GTraC::Field* field, int count, GTraC::Node* const nodes[], int comps, float out[]);
// One scalar per element node (at most slots values); an element field gives
// the entries of the element (by node position, else the element's mean); a
// function or table field is evaluated at the nodes (a failed evaluation
// raises the run's error).
int loadFieldAtElementNodes(const GTraC::Field* field, const GTraC::Element* element, int slots, float out[]);

// The number of the element's nodes (at most slots) at which a discrete node
// or element field has an entry; every node for function and table fields.
int loadFieldElementNodesHeld(const GTraC::Field* field, const GTraC::Element* element, int slots);

// Variable id of the LBC on application entity `entity` (a field-valued
// variable by the values read for the entity), times s; a real variable
// gives (value, 0, 0). False without the variable (out unchanged).
bool loadEntityVector(const GTraC::Lbc& lbc, int id, const LoadEntity& entity, float s, float out[3]);
