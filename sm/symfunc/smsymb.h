// Symbols: freeing a cell's storage.
#pragma once

struct SmValue;

// Frees what the cell owns (data block, bounds) and clears it.
void SmSymbFree(SmValue* cell);
