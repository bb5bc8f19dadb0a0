// Argument accessors of built-in functions: typed reads of argument cells
// and pointers to assignable results. Errors are reported with severity 104
// and the argument cell's own name; the accessor then returns zeroed
// fallback storage of its kind, which survives writes.
#pragma once

#include <cstdint>

struct SmValue;

// Input scalars: INTEGER, REAL and LOGICAL for the numbers (a REAL
// truncates toward zero); 7000042 wrong type, 7000048 an array.
std::int32_t SmArgGetInt(SmValue* cell);
float SmArgGetReal(SmValue* cell);
const char* SmArgGetString(SmValue* cell);
std::int32_t SmArgGetWidget(SmValue* cell);
std::int32_t SmArgGetType7(SmValue* cell);
std::int32_t SmArgGetType8(SmValue* cell);

// Output and array accessors: the data of the assignable target (7000047
// when there is none), of an accepted type (7000042), scalar (7000048 for an
// array) or array (7000075 for a scalar).
std::int32_t* SmArgGetIntOut(SmValue* cell);
std::int32_t* SmArgGetIntArrayOut(SmValue* cell);
std::int32_t* SmArgGetIntArray(SmValue* cell);
float* SmArgGetRealOut(SmValue* cell);
float* SmArgGetRealArrayOut(SmValue* cell);
float* SmArgGetRealArray(SmValue* cell);
char* SmArgGetStringOut(SmValue* cell);
std::int32_t* SmArgGetWidgetOut(SmValue* cell);
std::int32_t* SmArgGetWidgetArrayOut(SmValue* cell);
std::int32_t* SmArgGetWidgetArray(SmValue* cell);
std::int32_t* SmArgGetType7Out(SmValue* cell);
std::int32_t* SmArgGetType7ArrayOut(SmValue* cell);
std::int32_t* SmArgGetType7Array(SmValue* cell);
std::int32_t* SmArgGetType8Out(SmValue* cell);
std::int32_t* SmArgGetType8ArrayOut(SmValue* cell);
std::int32_t* SmArgGetType8Array(SmValue* cell);
// Any assignable value: its data pointer (7000047 when there is no target).
void* SmArgGetPtr(SmValue* cell);
