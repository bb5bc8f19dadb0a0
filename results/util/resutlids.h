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
