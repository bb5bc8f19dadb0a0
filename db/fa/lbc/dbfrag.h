// Fragmentation of the open database file.
#pragma once

// ratio and amount are set to 0 first; 13000007 without a database or on an
// engine error (its text is written to standard output), else 0.
int DbGetFrag(float* ratio, long long* amount);
