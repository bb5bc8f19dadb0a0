// Nodal frames and boundary-condition cards of the FEM file.
#pragma once

#include <vector>

#include "trans/krv7zep/writer/numbering.h"

class zepstream;

// The nodal transformation section: for each displacement-type LBC (types
// 6, 1038, 1045, and 1036 with a three-dimensional second region) the
// BNTRCOS cards of the nodes' analysis frames and of the LBC frame, and one
// BNDOF line per constrained node; then the BNTRCOS cards of the frames of
// spring and connector property sets (types 18, 53, 54, word 21). Each frame
// is written once. The tables are not used. 0.
int writeBoundaryConditions(zepstream& stream, NodeTable& nodes, ElementTable& elements);

// The numbers, in ascending order, of the frames that the section would write
// under their own ids as the model stands: the frames of property-set word 21
// and, when an LBC qualifies, the Cartesian analysis frames of the nodes and
// the frames of the qualifying LBCs (basic frame 0 left out).
std::vector<int> frameSectionNumbers();
