// Database-utility bindings: session, transaction, compaction, version and
// id-label built-ins registered by DbUtilBltRegister, and their
// by-reference entries.
#pragma once

struct BTreePosition;

// Registers the database-utility built-ins by script name, in table order.
void DbUtilBltRegister();

int DB_COMMIT();
int DB_UNDO();
int DB_IS_OPEN();
// Walk over the hard geometry of one kind of an entity: cursor, entity kind
// and id, hard-geometry kind; the hard geometry's id and its 16-byte record.
int DB_GET_FIRST_HARD_GEOM_OF_ENTITY(BTreePosition* cursor, const int* kind, const int* id, const int* hardKind,
                                     int* hardId, int* record);
int DB_GET_NEXT_HARD_GEOM_OF_ENTITY(BTreePosition* cursor, const int* kind, const int* id, const int* hardKind,
                                    int* hardId, int* record);
// Sets (non-zero) or clears the curve's flag of value 2, and the flag of
// value 16 of a curve (kind 1), surface (2) or solid (3).
int DB_SET_CURVE_FLAG(const int* curveId, const int* flag);
int DB_SET_GEOM_FLAG(const int* kind, const int* id, const int* flag);
// The next entity (kind, id) of the walk over the users of a hard geometry.
int DB_GET_NEXT_HARD_GEOM_ENTITY(int* kind, int* id);
int DB_DELETE_UNASSOCIATED_GEOMETRY();
// New ids of the kind named by the word (its first 32 characters): the given
// ids from the position on, then continuing by the increment.
int DB_GENERATE_ID_LIST(const char* word, int wordLen, const int* check, const int* givenCount, const int* givenIds,
                        const int* position, const int* base, const int* deriveStep, const int* step, const int* wanted,
                        int* ids);
// The consistency check of the solids and their faces: print the findings
// (non-zero), repair what can be repaired (non-zero).
int DB_CHECK_SOLID_FACES(const int* print, const int* repair);
