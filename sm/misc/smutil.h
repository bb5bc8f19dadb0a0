// Small services of the interpreter: wildcard matching, checks of integer
// and real texts, real-number text, temporary file names, file deletion,
// temporary string results, CPU time and keyword matching.
#pragma once

struct SmValue;

void SmStrToLower(char* buffer, int n);
// Mode 2: file-name matching ("%" one character, "*" no "."); other modes
// "?" one character and "*" any run.
int SmStrPatternMatch(const char* text, const char* pattern, int mode);
int SmSpanChars(const char* text, const char* set);
// Checks of number texts: 0 when the text (after leading blanks and tabs)
// is one number of that kind, else the 1-based position of the first
// offending character (the text's length for a number followed only by
// blanks, and for a real text without digits). A real's exponent follows
// digits.
int SmCheckIntegerText(const char* text);
int SmIsIntegerText(const char* text);
int SmCheckRealText(const char* text);
int SmIsRealText(const char* text);
// The value formatted with the format; "." appended when the result holds
// none of ".", "E" and "e". buffer holds size bytes.
void SmRealText(const char* format, double value, char* buffer, int size);
void SmAssignStringExpanded(SmValue* cell, const char* text);
// A temporary STRING cell of maximum length `length`, listed with the
// caller's call level.
void SmSymbMakeString(SmValue* cell, int length);
// A file name no file has yet: 0, or 8103004 after 20 attempts. Letters
// with S put the temporary directory first.
int SmTempFileName(const char* prefix, const char* extension, const char* letters, int size, char* result);
int SmTempFileNameTmp(const char* prefix, const char* letters, int size, char* result);
// Forgets the temporary directory so that the next name reads it again.
void SmTempFileReset(int counter);
int SmFileDelete(const char* name);
// 1 when a file of that name exists ("~" expanded).
int SmFileFound(const char* name);
long long SmFileTimeToMs(long long count);
int SmProcessTimes(long long* user, long long* kernel);
int SmProcessCpuMs();
int SmKeywordMatchN(const char* text, int n, const char* keyword, int minimum);
// The word is a beginning of the keyword of at least minimum characters,
// without regard to case.
int SmKeywordMatch(const char* word, const char* keyword, int minimum);
// The edition text: the second text of the current edition's row, the
// product text that sys_product answers.
const char* SmAppEditionText();
