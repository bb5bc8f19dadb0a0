// References to parameters and spatial variables in function-field texts,
// and a token reader over one text.
#pragma once

// Mode 1: references to the spatial variables ('X, 'y, 'C1, ...); mode 2:
// references to the current parameters. 0, a status, or -1 for another mode.
int ParamCheckFieldRefs(int mode, int fieldId, int* refCount);
// The same check with the field id first, as the by-reference entry hands
// it on: the count of references into *result.
int ParamCheckRefs(int fieldId, int mode, int* result);

// Scans the texts of the function fields among fieldIds for the names.
// 0, or -1 after a printed failure.
int ParamCheckRefsFields(int count, char* const* names, int nFields, const int* fieldIds, int* tokens,
                         int* replacements);

// First token of the field's first text that names a current parameter,
// copied into name (32 bytes); name is left alone when there is none.
int GetFirstFieldParam(int fieldId, char* name);

// Token reader: start over a text (0, or -1 for an empty text), then take
// tokens into a 32-byte buffer (0 while one was found, -1 at the end).
int ParamGetFromFieldStart(const char* text);
int ParamGetFromFieldNext(char* token);
