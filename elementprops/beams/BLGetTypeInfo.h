// Standard beam section types: the table of the 19 shapes (name, dimension
// count, icons) and the lookups on it. A type's index in the table selects
// its behaviour throughout the beam library.
#pragma once

enum {
  BL_NUM_STD_TYPES = 19,        // ROD .. T2
  BL_NUM_STD_TYPES_SHORT = 10,  // ROD .. Z
  BL_MAX_STD_DIMS = 6,
  BL_ICON_NAME_MAX = 32,       // icon file names are shorter than this
  BL_KIND_FLAG_BAD = 16000400  // kind code not in the kind table
};

// Table index 0..18 of an exact (case-sensitive) type name, or -1.
int BLGetSectionTypeIndex(const char* name);
// Dimension count of a type name, or -1.
int BLGetSectionNumDims(const char* name);
// Type name of an index 0..18, or null.
const char* BLGetSectionTypeName(int index);

// Diagram icon file name (the picture labelling the dimensions) into out
// (at least BL_ICON_NAME_MAX bytes): 0, or 1 with out untouched for a name
// not in the table.
int BLGetLabelIcon(const char* name, char* out);
// Section icon file name; "MORE" gives "bl_more_sec.icon". 0, or 1.
int BLGetSectionIconName(const char* name, char* out);

// 0 with 19 (2: 10) types and 6 as the largest dimension count.
int BLGetMaxStdSectionCounts(int* typeCount, int* maxDims);
int BLGetMaxStdSectionCounts2(int* typeCount, int* maxDims);

// For computation kind 1 or 2: copies every name (each into a buffer of at
// least 6 bytes), dimension count and flag in table order and returns 0; any
// other kind returns 1 and writes nothing. The 2 form lists the first ten.
int BLGetStdSectionList(int kind, char* const* names, int* dimCounts, int* flags);
int BLGetStdSectionList2(int kind, char* const* names, int* dimCounts, int* flags);

// Family of a section source code: 1, 2 or 3 for those codes, 1001 for
// 1001..1009, -1 otherwise.
int BLGetSectionFamily(int code);

// Class of a dimension kind code: 1 for 1 and 9, 2 for 3, 3 for 5, 4 for 7,
// 135 for 11; 0. Any other code: class -1 and BL_KIND_FLAG_BAD, reported
// first (severity 4) when report is non-zero.
int BLSectionKindFlag(int report, int kind, int* cls);

// By-reference conversions; character data one character per 4-byte cell.
// logicals(i) = 1 when integers(i) is non-zero, else 0.
void BLIntToLogical(const int* count, const int* integers, int* logicals);
// Character i into the low byte of cell i; the other bytes are kept.
void BLCharsToCells(const int* count, const char* chars, int* cells);
// Low bytes of the first min(size, cellCount) cells into out (room for
// size + 1 bytes), terminated after the last character that is neither a
// blank nor ']'. A size of 0 or less gives "".
void BLCellsToChars(const int* size, const int* cells, const int* cellCount, char* out);
