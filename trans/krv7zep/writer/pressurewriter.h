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

// Element forces on lines (LBC type 1046): for every edge entity of an
// element with a two-dimensional property set, a BELLO2 card of the force
// (variable 1, load type 1) and one of the moment (variable 2, load type 3),
// each scaled by the LBC's and the given scale and written when not zero.
void writeElementForceLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, float scale);
