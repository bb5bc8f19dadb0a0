// The LBCs of named types.
#pragma once

// Ids of every LBC whose type name contains one of the names (case ignored),
// ascending and each once. *ids: a block from an earlier call or null, freed
// first; on success a new block (MemFree, application 25) or null, on failure
// null with *idCount 0. 0; -1 when the names are missing or a name matches no
// type (reported through WarnUser); 2001082 when memory runs out; else the
// status of the failing walk.
int GetLbcIdForType(int nameCount, const char* const* names, int* idCount, int** ids);
