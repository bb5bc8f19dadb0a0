// The CAD model tags of the stored geometry as a script string array: for
// every entity of every tag, its pick-list name and the tag's permanent id.
#pragma once

struct SmValue;

// Builds the pick-list name of an entity (class code 1 point, 3 curve, 5
// surface, 7 solid; the id negated names the entity by id) into a buffer of
// room characters; 0 or the builder's status. The list processor supplies
// it.
using SgmEntityNameFn = int (*)(int classCode, int negatedId, int room, char* name);
void SgmSetEntityNameBuilder(SgmEntityNameFn fn);
// The pick-list name of the entity through the builder set above into name
// (room characters and a terminator): the builder's status, -1 without a
// builder (name left empty).
int SgmEntityPicklistName(int classCode, int negatedId, int room, char* name);

// Counts the curves, surfaces and solids and sizes `value` (a virtual string
// array) to two elements for each; then for every CAD model, every tag of
// it and every entity of the tag stores the entity's pick-list name and the
// tag's permanent id text, and count receives the number of pairs stored.
// Verbosity above 0 lists what it does on standard output, above 2 it dumps
// all curves, surfaces and solids first. 0, -1 when the array cannot be
// sized, or a database status.
int SgmGetUGDataTag(int* count, SmValue* value, int verbosity);
