// Growable text buffer and the text forms of values.
#pragma once

struct SmValue;

struct SmDynStr {
  int length;    // characters held, without the NUL
  int capacity;  // bytes allocated
  int failed;    // an allocation failed: empty, appends ignored
  char* data;    // NUL-terminated; null while nothing was appended
  // Room the caller lent (SmDynStrLend): data starts there and moves to
  // allocated storage once the text outgrows it; never freed here.
  char* room;
};

void SmDynStrClear(SmDynStr* buffer);
// An empty buffer whose text lies in the caller's room (size bytes, at
// least 1) while it fits; release it with SmDynStrRelease as any other.
void SmDynStrLend(SmDynStr* buffer, char* room, int size);
// Grows in steps of 256 bytes; returns where the characters begin, or null.
char* SmDynStrAppendN(SmDynStr* buffer, int count, const char* text);
char* SmDynStrAppend(SmDynStr* buffer, const char* text);
void SmDynStrShrink(SmDynStr* buffer);
void SmDynStrFree(char* text);
void SmDynStrRelease(SmDynStr* buffer);

// Appends the text of a value: mode 1 the write form, mode 0 the literal form.
void SmValueToText(SmValue* value, int mode, SmDynStr* buffer);
// Appends the declaration of a variable, e.g. REAL x(0:4,3).
void SmValueDeclText(SmValue* value, const char* name, SmDynStr* buffer);
// Cuts a script line into output lines of at most width characters (10 to
// 200; others give 80). Flag 1 ends each line with a newline; flag 2 leaves
// the prefix off the first line.
void SmFoldLine(const char* text, int width, const char* prefix, int flags, void (*emit)(const char*));
