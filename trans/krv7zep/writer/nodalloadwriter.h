// Loads at nodes of the load section: prescribed displacements and their
// fixation codes, nodal forces and boundary-condition codes.
#pragma once

class ElementTable;
class NodeTable;
class zepstream;

namespace GTraC {
class Lbc;
class LoadCase;
}  // namespace GTraC

// Displacement LBC (type 6) of a nodal application: per node the values go
// to the BNDISPL collection (unless all six are 0) and the codes 0 unset, 1
// zero, 2 prescribed to the BNBCD collection.
void writeDisplacements(zepstream& fem, GTraC::Lbc& lbc, GTraC::LoadCase& loadCase, int llc, NodeTable& nodes,
                        ElementTable& elements, float scale);
// Nodal force LBC (type 7): one BNLOAD card per node, in global components.
void writeNodalForces(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements, float scale);
// Gravity LBC (type 1037): one BGRAV card of the acceleration (variable 1,
// times the scale, in global components) and the option (variable 2, 0 or
// 1); a second gravity LBC of the run is also copied to the error stream
// with a warning. Fields are refused with an error line.
void writeGravity(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements, float scale);
// Boundary-condition code LBC (type 1038): the codes below 5 go to the BNBCD
// collection for every node of the region.
void writeFixityCodes(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements, float scale);
