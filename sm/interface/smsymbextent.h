// Reads of a value cell's extent and of script function names offered to
// loaded libraries.
#pragma once

#include <cstdint>

struct SmValue;

// The bounds record of the resolved cell (dimension count, plus the virtual
// offset for a virtual array, then the (lower, upper) pairs); null for a
// scalar or a null cell.
std::int32_t* SmSymbGetBounds(SmValue* cell);
// The declared maximum length of the resolved cell (0 for a null cell).
int SmSymbGetMaxLen(SmValue* cell);
// Storage size of one element of the resolved cell by its type: 4 for
// INTEGER, REAL and LOGICAL, the declared length + 1 for STRING, 0 for any
// other type or a null cell.
int SmSymbStorageSize(SmValue* cell);
// Looks the name up among the script functions and built-ins: name is a
// buffer of 80 characters, blank-padded or NUL-terminated. 0 when found;
// otherwise report (when given) is called with the name and 1 is returned.
int SmResolveFunctionName(const char* name, void (*report)(const char* name));
