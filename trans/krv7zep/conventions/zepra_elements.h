// Element-type conventions of the FEM file: node orders, the nodes of the
// numbered lines and faces of every ZEPRA element type, the mapping of the
// line-load card's SIDE and LINE numbers, and the normal of a shell element.
#pragma once

#include <cstdint>

#include "trans/gtrac/model/model_util.h"

class PropertySet;

class LoadVariable;

namespace GTraC {
class Element;
class Lbc;
}  // namespace GTraC

// The ZEPRA element type of an element with its own property set (0: no
// type). The two-argument form is the writer's.
int zepraElementType(const GTraC::Element* element);
int zepraElementType(const GTraC::Element* element, PropertySet* propertySet);

// FEM numbers (alternative ids) of the element's nodes in the file's node
// order of its type; types without an order of their own leave numbers
// alone. The first node must already carry its FEM number.
void zepraNodeNumbers(const GTraC::Element* element, PropertySet* propertySet, int numbers[]);
// The same for an element of ZEPRA type `type` with `count` nodes of the given handles.
void zepraTypeNodeNumbers(int type, int count, const std::uint32_t* handles, int numbers[]);

// Side code of the face named by entity k of the load's first region:
// shells by the variable id (1 gives 3, 2 gives 1), solids 10^(face - 1)
// in the file's face numbering; 0 when unknown.
int surfaceSideCode(const GTraC::Lbc* lbc, const LoadVariable& variable, const GTraC::Element* element, int k);
int zepraSideCode(const GTraC::Lbc* lbc, const LoadVariable& variable, const GTraC::Element* element, int k);
// Node count of that face; 0 for bars, points and unknown elements.
int faceNodeCount(const GTraC::Element* element, const GTraC::Lbc* lbc, int k);
// Of the elements at the node, the first of the lowest shape code; null
// for an unknown node or one without elements.
GTraC::Element* simplestElementAtNode(int nodeId);
GTraC::Element* lowestShapeElement(int nodeId);

// 1-based ZEPRA position of Korvin position k, and the reverse; 0 for a type
// that belongs to no family.
int zepraNodeOrderOut(int type, int k);
int zepraNodeOrderIn(int type, int k);

// 0-based Korvin positions of a ZEPRA line of an element of the type. A line
// the tables do not hold writes a message and gives {0, 1}.
const int* zepraEdgeMap(int type, int line);

// 0-based Korvin positions of a face (code 1, 10, ..., 100000), or for code 0
// the whole element in ZEPRA order. Unknown faces and types write a message
// and give the identity list.
const int* zepraFaceMap(int type, int faceCode);

// Maps the SIDE and LINE of a line-load card on an element to a dimension, a
// Korvin face and edge (outputs preset to 0 by the caller). Returns 0, or -1
// when the card cannot be used; warns through a message log of its own.
int zepraLineMap(float elementId, float side, float line, int& dimension, int& face, int& edge);

// ZEPRA line number of application entity j of the load's first region.
float zepraLineNumber(const GTraC::Lbc& lbc, int j);

// Unit normal of the plane of the element's first three nodes; the zero
// vector for collinear nodes.
Vector elementNormal(const GTraC::Element& element);
