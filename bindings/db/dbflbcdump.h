// Dump built-ins of the load/BC binding file: the marker and load/BC tables
// printed on standard output, whole or for one key. They store no result.
#pragma once

struct DbBltRow;

// The 23 dump rows, in registration order, for the load/BC registration
// function to enter after its other rows; *count receives their number.
const DbBltRow* DbFlbcDumpRows(int* count);
