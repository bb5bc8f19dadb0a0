// Group and set cards of the FEM file.
#pragma once

#include <string>

#include "trans/krv7zep/writer/numbering.h"

class zepstream;

namespace GTraC {
class Group;
}

// The set section: each result group of the job (NUM_RESULT_GROUPS,
// RESULT_GROUP_<k>) that the group store holds becomes set 1, 2, ...: a
// TDSETNAM card and the GSETMEMB cards of its nodes and elements. Missing
// parameters and groups go to the error file. The tables and the flag are
// not used; the database work is committed. 0.
int writeGroups(zepstream& stream, NodeTable& nodes, ElementTable& elements, int flag);
// TDSETNAM: the name and the text (line breaks as ";", in pieces of 64).
void writeSetName(zepstream& stream, int setNumber, const std::string& name, const std::string& text);
// GSETMEMB cards of the node members, then of the element members, by
// their FEM numbers, at most 1019 to a card.
void writeSetMembers(zepstream& stream, int setNumber, const GTraC::Group& group);
