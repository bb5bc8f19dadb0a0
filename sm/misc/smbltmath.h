// Mathematical built-ins (registry calling form).
#pragma once

struct SmValue;
struct SmBltNumber;

void SmBltMthSind(int argc, SmValue* argv, SmValue* result);
void SmBltMthCosd(int argc, SmValue* argv, SmValue* result);
void SmBltMthTand(int argc, SmValue* argv, SmValue* result);
void SmBltMthAsind(int argc, SmValue* argv, SmValue* result);
void SmBltMthAcosd(int argc, SmValue* argv, SmValue* result);
void SmBltMthAtand(int argc, SmValue* argv, SmValue* result);
void SmBltMthAtan2d(int argc, SmValue* argv, SmValue* result);
void SmBltMthSinr(int argc, SmValue* argv, SmValue* result);
void SmBltMthCosr(int argc, SmValue* argv, SmValue* result);
void SmBltMthTanr(int argc, SmValue* argv, SmValue* result);
void SmBltMthAsinr(int argc, SmValue* argv, SmValue* result);
void SmBltMthAcosr(int argc, SmValue* argv, SmValue* result);
void SmBltMthAtanr(int argc, SmValue* argv, SmValue* result);
void SmBltMthAtan2r(int argc, SmValue* argv, SmValue* result);
void SmBltMthSqrt(int argc, SmValue* argv, SmValue* result);
void SmBltMthLn(int argc, SmValue* argv, SmValue* result);
void SmBltMthExp(int argc, SmValue* argv, SmValue* result);
void SmBltMthLog(int argc, SmValue* argv, SmValue* result);
void SmBltMthAbs(int argc, SmValue* argv, SmValue* result);
void SmBltMthSign(int argc, SmValue* argv, SmValue* result);
void SmBltMthNint(int argc, SmValue* argv, SmValue* result);
void SmBltMthMax(int argc, SmValue* argv, SmValue* result);
void SmBltMthMin(int argc, SmValue* argv, SmValue* result);
void SmBltMthMod(int argc, SmValue* argv, SmValue* result);
void SmBltMthRound(int argc, SmValue* argv, SmValue* result);
void SmBltMthRandom(int argc, SmValue* argv, SmValue* result);
void SmBltMthRandomSeed(int argc, SmValue* argv, SmValue* result);
void SmBltMthRandomMax(int argc, SmValue* argv, SmValue* result);

// Forms for plain numbers (see SmBltNumberFunction).
bool SmBltMthModNumbers(int argc, const SmBltNumber* argv, SmBltNumber* result);
bool SmBltMthAbsNumbers(int argc, const SmBltNumber* argv, SmBltNumber* result);
// Gives the trigonometric, root, logarithm, exponential, nint and sign
// built-ins (and their mth_ names) their forms for plain numbers.
void SmBltMthSetNumberForms();
// The type of the answer of one of those forms, which computes from its one
// argument alone: SM_TYPE_REAL or SM_TYPE_INTEGER; 0 for any other function.
int SmBltMthNumberFormType(SmBltNumberFunction number);
