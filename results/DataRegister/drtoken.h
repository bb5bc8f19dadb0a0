// Splitting a text into fields at a delimiter, remembering the position of
// the field last returned so that a later call can go on from it.
#pragma once

// The n-th (from 0) field of the text split at the delimiter into field, at
// most room - 1 characters. A null text goes on with the text of the last
// call: from the field last returned when n is not below its number, else
// from the start. With collapse, leading delimiters are skipped and a run of
// delimiters counts as one. Unless the delimiter is a blank, a field's leading
// and trailing blanks are dropped. 1 when the field exists, else 0 with an
// empty field.
int DrGetNthToken(const char* text, char delimiter, int n, int collapse, int room, char* field);
