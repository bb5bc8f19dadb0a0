// The element section of the FEM file: the element cards, then per property
// set its TEXT card and the cards of its type.
#pragma once

class zepstream;
class ElementTable;
class NodeTable;

// Shared materials resolved, elements written, then every property set
// (not incomplete, not solid) in ascending id order; commits at the end.
void writeElementProperties(zepstream& stream, ElementTable& elements, NodeTable& nodes, int flag);

// Gives each solid set (type 30) whose anisotropic material (category 3)
// a later set also references a copy of that material.
void duplicateSharedSolidMaterials();
