// Text helpers: case-insensitive comparison, case conversion, trimming,
// and the conversion between C texts and blank-padded fixed-width fields.
#pragma once

int StrCmpNoCase(const char* a, const char* b);
int StrCmpNoCase2(const char* a, const char* b);
int StrNCmpNoCase(const char* a, const char* b, int n);
int StrNCmpNoCase2(const char* a, const char* b, int n);

void StrCopyLower(char* out, const char* text);
void StrCopyUpper(char* out, const char* text);
// Copy at most n characters (the terminator counts when reached; none is
// added otherwise); return the position after the last one written.
char* StrNCopyLower(char* out, const char* text, int n);
char* StrNCopyUpper(char* out, const char* text, int n);

int StrLength(const char* text);  // 0 for null
// 1-based position of the character ch[0] in text, 0 when absent.
int StrCharPos(const char* ch, const char* text);
int StrRemLeadChar(char* text, char c);
int StrRemTrailChar(char* text, char c);
// Copies source with its terminator onto destination (regions may overlap).
void StrCopyOver(const char* source, char* destination);
// Copies at most n characters and always terminates (n < 1: empty text).
void StrCopyN(char* out, const char* text, int n);

// Fixed-width fields.
void StrPadBlanks(char* field, int width);
int StrStripTrailBlanks(char* field, int width);
void StrTermPadded(int width, char* field);
int StrPaddedLength(int width, const char* field);
void StrCToFort(int width, const char* text, char* field);
void StrFortToC(int fieldWidth, int wantedWidth, const char* field, char* text);
