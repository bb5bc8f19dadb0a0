// Symbols: freeing a cell's storage.
#pragma once

struct SmValue;

// Frees what the cell owns (its data block, bounds and, for a symbol of the
// tables, its name and the cell itself). A stand-alone cell is cleared
// afterwards, its index kept. Data listed as a temporary (flag bit 2) and
// data of cells that refer to other storage are not freed.
void SmSymbFree(SmValue* cell);
