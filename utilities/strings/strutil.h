// String and date helpers. Results are allocated with the tracked allocator
// (application id 25) and misuse is reported through WarnUser.
#pragma once

#include <cstdint>
#include <ctime>

enum { STR_NO_MEMORY = 2001082 };

// *index: 0-based position of sub in string, -1 when absent. caseFlag 0
// compares without case. Returns 0 or 2001082.
int StrSubStrIndex(const char* string, const char* sub, int caseFlag, int* index);
// *result (freed first, MemFree id 25) receives the sub-string. Returns 0,
// -1 for a negative start or length, 2001082 when out of memory.
int StrExtract(const char* string, int start, int length, char** result);
int StrRemExtraBlank(char* string);
int StrRemDoubleChar(char* string, char c);
// Appends give to *receive, reallocating it when *maxLength is exceeded.
int StrCatWithMemReAlloc(char** receive, const char* give, int* maxLength, int minIncrement);
int StrPathDirPart(const char* path, int size, char* buffer);

// Script string storage, installed by the command-language interpreter at
// start-up (null members: no interpreter).
struct SmValue;
struct StrSymbServices {
  // Releases the value's string storage and gives it empty storage of
  // length characters; 0 or a status.
  int (*allocate)(SmValue* cell, int length);
  // The value's storage and its allocated length; null when it has none.
  char* (*storage)(SmValue* cell, int* length);
};
void StrSetSymbServices(const StrSymbServices* services);
// Makes the text (null: empty) the script string value of cell. 0, or -1
// after a report with origin "StrToSymb".
int StrToSymb(const char* text, SmValue* cell);

// By-reference forms (blank-padded strings with separate lengths).
void StrListItemF(char result[80], const char* list, const int* listLength, const char* delimiter, const int* item,
                  int* resultLength, int* status);
int STRING_TO_INT(const char* string, const int* length, int* status);

// Writes text as lines of at most 80 characters, each begun with prefix
// (null: none), through output. Lines break after the last blank that fits;
// the blanks at a break are dropped, a word longer than a line is cut, and a
// line feed in the text ends a line. Empty text writes the prefix alone.
void UtlWriteWrapped80(const char* prefix, const char* text, void (*output)(const char* line));

// Dates: "Month     DD, YYYY" (18 characters) and "hh:mm:ss".
void UtlDateStringF(char date[19], char time[9], int* status);
void UTL_DATE_STRING(char date[18], char time[8], int* status);
void UTL_DATE_DIGITS(char* out, const int* length);
void UTL_DATE_TEXT(char* out, const int* length);
void UTL_DATE_YMD(int* year, int* month, int* day);
int UTL_CPU_MS();  // user plus kernel processor time in milliseconds
void UtlSecondsOfDay(float* seconds);
void UTL_SECONDS_OF_DAY(float* seconds);
int UTL_TIME_OF_DAY_MS();

int64_t UtlTime64(int64_t* t);
struct tm* UtlLocalTime64(const int64_t* t);
