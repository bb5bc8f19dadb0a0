// Pressure loads on element faces (BEUSLO) and line loads on shell element
// edges (BELLO2), written to the FEM file as the LBCs are walked.
#pragma once

class ElementTable;
class NodeTable;
class zepstream;

namespace GTraC {
class Element;
class Lbc;
}  // namespace GTraC

// One BEUSLO card per loaded face and pressure variable (1 then 2) of a
// pressure LBC (type 8).
void writeSurfacePressureLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements,
                               float scale);

// One BELLO2 card: the (already scaled) vector at each node of the edge,
// in global components; load type 1 force, 3 moment. Returns 0.
int writeEdgeLineLoad(zepstream& fem, int llc, GTraC::Lbc& lbc, GTraC::Element* element, int elementNumber,
                      int lineNumber, int loadType, const float vector[3]);

// Element forces on lines (LBC type 1046): the force (variable 1, load type
// 1) and the moment (variable 2, load type 3), each scaled by the LBC's and
// the given scale and written when not zero: along beams (property set
// dimension 1) as BELOAD1 or BELLO2 cards, along the edges of shells
// (dimension 2) as BELLO2 cards, and the force along solid edges (dimension
// 3) as a BELLO2 card.
void writeElementForceLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale);
