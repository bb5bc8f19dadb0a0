// Group and set cards of the FEM file.
#pragma once

#include "trans/krv7zep/writer/numbering.h"

class zepstream;

// Answers 0 without writing a card.
int writeGroups(zepstream& stream, NodeTable& nodes, ElementTable& elements, int flag);
