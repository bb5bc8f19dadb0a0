// Plain functions shared by the region classes: database status checks,
// model tolerance, allocation that throws, target-type names and dimension
// checks, element topologies of a region and region names. Every failure
// leaves by a region exception.
#pragma once

#include <string>

// Allocator application of the region code.
constexpr int REGN_MEM_APPL = 33;

// Database target codes of named regions.
constexpr int REGN_DB_TARGET_NODE = 123;
constexpr int REGN_DB_TARGET_ELEMENT = 124;
constexpr int REGN_DB_TARGET_EDGE = 126;
constexpr int REGN_DB_TARGET_FACE = 144;

// Longest region name; names are kept in buffers of 33 characters.
constexpr int REGN_NAME_MAX = 31;
constexpr int REGN_NAME_BUFFER = 33;

// Throw RegnDbException (67001029) naming the function, file and line for
// any status but 0 (and 13000213, or 13000117, that the variants let pass).
void RegnCheckDbStatus(int status, const char* function, const char* file, int line);
void RegnCheckDbStatusNoRecord(int status, const char* function, const char* file, int line);
void RegnCheckDbStatusEndOfWalk(int status, const char* function, const char* file, int line);

// Preference 303, or 0.005 when it cannot be read.
float RegnGetModelTolerance();

// Null for a length of 0 or less; else an empty text of that many characters.
char* RegnAllocString(int length);
// Null for a count of 0 or less; else count integers, zeroed when asked.
int* RegnAllocIntArray(int count, int zero);
// Free the block (application 33) when present and clear the pointer.
void RegnFreeArray(char** array);
void RegnFreeArray(float** array);
void RegnFreeArray(int** array);
// count empty strings of width characters in one block; null when either
// is 0 or less.
char** RegnAllocStringTable(int count, int width);
void RegnFreeStringTable(char*** table);

// "Element" 124, "Node" 123, "Edge" 126, "Face" 144.
int RegnTargetCodeFromName(const char* name);
// The name of a target code into buffer (33 characters at least).
char* RegnTargetCodeName(int code, char* buffer);
// Node: dimension 0; element: 0 to 3; edge: 2; face: 3.
void RegnCheckTargetDim(int code, int dimension);
// Dimension of an item type of a region; for an element that of its
// topology; -1 for a type without one.
int RegnElemDimFromGeoType(int entityId, int itemType);

// For an element region, every element item must have a topology of the
// expected dimension.
void RegnCheckElementTopologies(const char* targetName, int expectedDimension, int itemCount, const int* itemTypes,
                                const int* itemIds);
int RegnCountElementItems(int itemCount, const int* itemTypes);
void RegnGetElementIds(int itemCount, const int* itemTypes, const int* itemIds, int capacity, int* ids);

// Removes leading and trailing blanks in place.
void RegnTrimBlanks(char* text);
// 1 for 32 characters or more, 4 when empty, 2 for a white-space character,
// 3 for a character other than a letter, digit, "_", "-" or "."; else 0.
int RegnCheckNameChars(const char* text);
// The name trimmed, with inner blanks made "_", once it passes the checks.
std::string RegnVerifyName(const char* name);
// The comma-separated names of a text as a string table of width 33 (free it
// with RegnFreeStringTable); null with *count 0 for a null or blank text.
char** RegnSplitNameList(const char* text, int* count);
