// Token shapes of the pick-list language, measured for the decoder's lexer:
// ids, ranges with through and by parts, "#" for all, sub-entity suffixes,
// reals and the attribute keywords u, v and side. Each scanner takes a
// NUL-terminated text position and returns the length of the shape found
// there; 0 means the shape is not there.
#pragma once

// Leading blanks and line feeds.
int LpLexSkipBlanks(const char* text);
// 1 for a blank, "," or "/".
int LpLexIsListBreak(char c);
// 1 for a byte that cannot be part of a word: below "!", above "~", and the
// characters ( ) , / < > [ ] { }.
int LpLexIsDelimiter(char c);
int LpLexDigitCount(const char* text);
// Characters up to the first delimiter.
int LpLexWordLength(const char* text);
// An optional sign and at least one digit.
int LpLexIntegerLength(const char* text);
// An optional sign, digits, then a point with digits or an exponent (a letter
// e or E and a signed integer); at least one digit before the exponent. A
// plain integer is no real.
int LpLexRealLength(const char* text);
// 1 for "#", else the integer's length.
int LpLexIdOrAll(const char* text);
// Up to three groups of a point and at least one digit.
int LpLexSubentityLength(const char* text);
// ":", "B" or "b" and a signed integer.
int LpLexByLength(const char* text);
// ":", "T" or "t" and "#" or a signed integer, then an optional by part.
int LpLexThroughLength(const char* text);
// Blanks and line feeds, an id or "#", an optional through part and
// sub-entity groups, measured from the start; 0 without an id.
int LpLexRangeLength(const char* text);
// "SI" or "SIDE" in any case followed by a delimiter: 2 or 4.
int LpLexSideKeyword(const char* text);
// "U" ("V") in any case followed by a delimiter: 1.
int LpLexIsU(const char* text);
int LpLexIsV(const char* text);
// U, V, SI or SIDE followed by a delimiter: the keyword's length plus one; 1
// for a text that starts with a delimiter.
int LpLexAttributeKeyword(const char* text);
