// Text-file units: files opened on the numbered units 1 to 30. Unit 0 stands
// for standard output.
#pragma once

#include <cstdio>

enum {
  TEXT_UNIT_COUNT = 30,
  TEXT_UNIT_TAG = 999101,
  TEXT_NO_MEMORY = 8105001,  // no memory for the unit record
  TEXT_NOT_OPEN = 8105002,   // unit outside 1..30, or not open
  TEXT_CLOSE_FAILED = 8105003,
  TEXT_OPEN_FAILED = 8105004,
  TEXT_WRITE_FAILED = 8105007,
  TEXT_NO_FREE_UNIT = 8105009
};

// Opens the file (found with UtlFindFile and the same options) on the lowest
// free unit. Options: R read, W write, A append, N new. 0 with *unit set, or
// a status (the search's own status when the file is not found).
int TextOpen(const char* name, const char* options, void* unused1, void* unused2, int* unit);
// Closes the unit; option D deletes the file afterwards.
int TextClose(int unit, const char* options);
// Copies the unit's path into buffer (at most maximum - 1 characters and a
// terminator) and gives its full length. 0 or 8105002.
int TextGetName(int unit, int maximum, char* buffer, int* length);
// Reads one line without its line end (unit 0: standard input). 0, -1 at the
// end of input (length 0), or 8105002.
int TextReadLine(int unit, int size, char* buffer, int* length);
// Writes formatted lines (see utilities/io/format.h) to the unit (0: standard
// output): strings as C-string pointers, packed L characters each, or packed
// L + 1 characters each. 0, 8105002, 8105007 or a format status.
int TextWriteFormatted(int unit, const char* format, const int* ints, const float* reals, const char* const* strings);
int TextWriteFormattedN(int unit, const char* format, int fixedLength, const int* ints, const float* reals,
                        const char* strings);
int TextWriteFormattedN1(int unit, const char* format, int fixedLength, const int* ints, const float* reals,
                         const char* strings);
// The open stream of a unit 1..30, or null when the unit is not open.
std::FILE* TextUnitStream(int unit);
