// Nodal frames and boundary-condition cards of the FEM file.
#pragma once

#include "trans/krv7zep/writer/numbering.h"

class zepstream;

// Writes nothing yet; 0.
int writeBoundaryConditions(zepstream& stream, NodeTable& nodes, ElementTable& elements);
