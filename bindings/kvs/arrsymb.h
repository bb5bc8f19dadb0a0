// Stores C arrays into one-dimensional virtual script arrays.
#pragma once

struct SmValue;

// Replaces the cell's storage with the n values at script indexes
// lower .. lower + n - 1 (a single 0 at lower when n <= 0). The cell must be
// a writable virtual INTEGER (REAL for the real forms) array. 0, or -1 after
// a warning naming the reason.
int ArrInt1dToSymb(int n, const int* values, int lower, SmValue* cell);
int ArrFlt1dToSymb(int n, const float* values, int lower, SmValue* cell);
// Converts to single precision and stores through ArrFlt1dToSymb: 0, its
// failure status, or 2001082 when the conversion buffer cannot be had.
int ArrDbl1dToSymb(int n, const double* values, int lower, SmValue* cell);

// Makes the database's script integer arrays (DbScriptArrayHooks) go through
// ArrInt1dToSymb with lower bound 1; called once at start-up.
void ArrSymbRegisterDbHooks();
