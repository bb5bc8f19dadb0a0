// Element cards of the FEM file: GELMNT1 with the FEM element type and
// node numbers, GELREF1 with the element's references, and the GELTH and
// BNTRCOS cards that some elements need.
#pragma once

#include "trans/krv7zep/writer/numbering.h"

class zepstream;

namespace GTraC {
class Element;
class Lbc;
class Node;
}  // namespace GTraC

// Numbers elements 1, 2, 3 ... property set by property set (all GELMNT1
// of a set, then their GELREF1), then the elements without a set. Each
// written element takes its number as alternative id; the table receives
// the analysis set's elements; for an analysis group, a table that holds
// ids already is taken to hold the group's member elements. status is set
// to 1; the third and sixth arguments are not used.
void writeElements(zepstream& stream, int& status, int unused3, ElementTable& elements, NodeTable& nodes, int unused6);

// The first pin LBC (type 1045) whose first region holds the element; the
// second form also needs the node in its second region. Null when none.
GTraC::Lbc* findPinLbc(const GTraC::Element* element);
GTraC::Lbc* findPinLbcAtNode(const GTraC::Element* element, const GTraC::Node* node);
