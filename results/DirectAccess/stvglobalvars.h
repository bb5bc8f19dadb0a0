// The global variables of a solver result case (time, frequency, load
// percentage, mode number, eigenvalue, critical load factor, and for a
// complex mode its frequency and damping ratio) handed to the results
// transport as a block.
#pragma once

#include "results/DirectAccess/drablocks.h"

// Fills the block for its result case of `database`: 0, 400001 when an
// array cannot be allocated (the block emptied), 1 when the result case or
// its load case is not found. An analysis kind without variables gives an
// empty block and 0.
int DraStvGetGlobalVars(int database, DraGlobalVarsData* block, int* status);
void DraStvFreeGlobalVarsData(DraGlobalVarsData* block);
// Writes the block to the MY_PROC dump file, when there is one.
void DraStvDumpGlobalVarsData(const DraGlobalVarsData* block);

// Frequency |im| / 6.28318 and damping ratio of a complex eigenvalue.
void DraStvComplexModeValues(float re, float im, float* frequency, float* damping);
