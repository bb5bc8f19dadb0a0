// Load section of the FEM file: every LBC of the load combinations (or of
// the default load case) through the writer of its type, then the collected
// BEISTE, BNBCD and BNACCLO cards. Answers the number of LBCs left out of the file (each
// named in the error file).
#pragma once

class ElementTable;
class NodeTable;
class zepstream;

int writeLoads(zepstream& fem, NodeTable& nodes, ElementTable& elements, int unused);
