// Group and set cards of the FEM file.
#pragma once

#include "trans/krv7zep/writer/numbering.h"

class zepstream;

// Writes nothing yet; 0.
int writeGroups(zepstream& stream, NodeTable& nodes, ElementTable& elements, int flag);
