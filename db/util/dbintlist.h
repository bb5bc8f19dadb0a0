// Growable integer lists, the comparison functions of keys and integer
// tuples, and two small database helpers.
#pragma once

#include <cstdint>

// A list of 32-bit integers; start it zeroed. The items come from the
// tracked allocator (application 7) and are freed by the caller.
struct IntList {
  int32_t* items;
  int32_t count;
  int32_t remembered;  // last value given by listNextDistinct
  int32_t position;    // read position
  int32_t capacity;
};

constexpr int DB_STS_LIST_NO_MEMORY = 13000210;

// Frees the items and leaves the list zeroed.
void listFree(IntList* list);
// Room for at least n entries; 0 or 13000210.
int listReserve(IntList* list, int32_t n);
// Append; unless already present (linear search); at its place in an
// ascending list unless present. A failed growth writes a message, adds
// nothing and returns 13000210; else 0.
int listAdd(IntList* list, int32_t value);
int listAddUnique(IntList* list, int32_t value);
int listAddSorted(IntList* list, int32_t value);
// Read position and remembered value = count - 1 (for reading backwards).
void listRewind(IntList* list);
// Entry at the read position, then forward (backward); 1, or 0 at the end.
int listNext(IntList* list, int32_t* value);
int listPrev(IntList* list, int32_t* value);
// Forward, skipping entries equal to the remembered value.
int listNextDistinct(IntList* list, int32_t* value);
// Overwrite the entry at the read position, then forward (backward).
int listPut(IntList* list, int32_t value);
int listPutPrev(IntList* list, int32_t value);
// Positions where an entry differs from the one before (0 before the first).
int32_t listCountDistinct(const IntList* list);
// Binary search of an ascending array: the index, or -1 with the insertion
// position in *position (which is -1 when found).
int32_t intArrayFind(int32_t value, const int32_t* array, int32_t n, int32_t* position);

// Comparison functions: negative, zero or positive for ascending order.
int dbCmpInt1(const void* a, const void* b);
int dbCmpInt2(const void* a, const void* b);
int dbCmpInt3(const void* a, const void* b);
int dbCmpInt4(const void* a, const void* b);
int dbCmpInt5(const void* a, const void* b);
int dbCmpInt6(const void* a, const void* b);
int dbCmpKeyInt(const void* a, const void* b);
int dbCmpKeyInt2(const void* a, const void* b);
int dbCmpKeyInt3(const void* a, const void* b);
int dbCmpKeyInt4(const void* a, const void* b);
int dbCmpKeyRealInt(const void* a, const void* b);
int dbCmpReal(const void* a, const void* b);
int dbCmpIntShortShort(const void* a, const void* b);

// The property region holding the entity (kind, id), 0 with status 0 when it
// is in none; another lookup status is returned unchanged.
int DbGetRegionIdOrZero(int kind, int id, int* region);

// Removes a property region that is being deleted from the entity lists of
// the responses (element types 31 to 42) of all constraints. Returns 0.
int DbRemoveRegionFromResponses(int32_t region);
