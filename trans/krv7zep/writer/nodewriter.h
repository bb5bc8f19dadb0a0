// Node cards of the FEM file: every node is numbered 1, 2, 3 ... in the
// order of the elements that use it and written as GNODE and GCOORD.
#pragma once

#include "trans/krv7zep/writer/numbering.h"

class PropertySet;
class zepstream;

namespace GTraC {
class Element;
class Node;
}  // namespace GTraC

// Numbers and writes all nodes; the table receives the analysis set's
// nodes with their degrees of freedom and FEM numbers, each written node
// its FEM number as alternative id. For an analysis group, a table that
// holds ids already is taken to hold the group's member nodes. The third
// argument is not used.
// Returns the status of the closing commit.
int writeNodes(zepstream& stream, NodeTable& table, int unused);
// The GNODE and GCOORD lines of one node; 0.
int writeNodeCards(zepstream& stream, const GTraC::Node* node, int femNumber, float dofCount, float dofCode);
// 2 for an element with its shape's corner nodes only, 3 with mid-side
// nodes, 0 otherwise.
int nodesPerEdge(const GTraC::Element* element);
// (3, 123) for dof option 15, (6, 123456) for 20, else (0, 0).
void dofOptionDofs(const PropertySet* set, int& count, int& code);
