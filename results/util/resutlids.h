// Id lists of the results utilities with their search strategies, blank
// trimming, component counts, element-location names and the location codes
// of the results tables.
#pragma once

struct ResUtlIdList;
typedef int (*ResUtlSearch)(int id, int count, const int* ids, int* position);

struct ResUtlIdList {
  int kind = 0;  // 1 node ids, 2 element ids
  int count = 0;
  int sorted = 0;
  ResUtlSearch search = nullptr;
  int* ids = nullptr;  // owned, freed with ResUtlIdListFree
};

// Strategies: the position of the id, or -1 (also returned).
int ResUtlSearchBinary(int id, int count, const int* ids, int* position);
int ResUtlSearchArithmetic(int id, int count, const int* ids, int* position);
int ResUtlSearchLinear(int id, int count, const int* ids, int* position);
int ResUtlSearchNone(int id, int count, const int* ids, int* position);

void ResUtlIdListInit(ResUtlIdList* list);
void ResUtlIdListFree(ResUtlIdList* list);
// A copy with its own ids; 4500003 for a count <= 0 or without memory.
int ResUtlIdListCopy(const ResUtlIdList* source, ResUtlIdList* copy);
// A sorted copy without repeats and with its search chosen.
int ResUtlIdListNormalize(const ResUtlIdList* source, ResUtlIdList* result);
// Not sorted: nothing is found; sorted: linear for at most 8 ids, arithmetic
// for equal steps, else binary.
void ResUtlIdListChooseSearch(ResUtlIdList* list);
// Compacts adjacent repeats; a count below 2 becomes 1.
void ResUtlUniqueSorted(int* count, int* ids);
void ResUtlSortInts(int count, int* ids);
// Removes trailing blanks (code 32 only).
void ResUtlTrimBlanks(char* text);
// Results-table data type 1, 2, 3: 1, 3, 6 components; else 0.
int ResUtlComponentCount(int dataType);
// "A", "a" or "": "Element"; "C"/"c": "Centroidal"; "N"/"n": "ENodal" (room
// for 16) and the data location of that name in *location; 4500008 for any
// other letter.
int ResUtlElemLocationName(const char* letter, char* text, int* location);
// Nodal and ENodal 2, Element 3, Centroidal 1; other codes unchanged.
int DrGetLocationCode(int dataLocation);

// ---- pick-list texts ----------------------------------------------------------------------------
struct SmValue;

// The node or element ids of a pick-list text, decoded with label lookups
// (results/util/respicklist.h) into list, whose earlier ids are released.
// The kind is the record's when it is 1 or 2, else the first item's, which
// must name nodes or elements (else 4500014). Every item of that kind adds
// its range in order from first to last by its step (downwards for a step
// below 1; a step of 0 runs towards last by 1), neither sorted nor made
// unique. No ids, or no memory for them, leave count 0 and no ids and give
// 4500014; the decoder's status is returned as it is.
int ResUtlListParse(const char* text, ResUtlIdList* list);
// The class of the first sublist of the text evaluated as a pick list: 1
// nodes, 2 elements (the code of keyword row 4, 0 for any other class); the
// list processor's status.
int ResUtlListKind(const char* text, int* kind);
// The node or element ids of the text into a new integer script array 1 ..
// count: 4500014 for a list of another class or without ids, 4500003 (count
// 0) when the array cannot be made.
int ResUtlListIds(const char* text, int* count, SmValue* ids);
