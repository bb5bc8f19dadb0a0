// Cells of a sampled surface grid that a straight line passes through.
// Every argument by reference.
#pragma once

// Cell record: sample point Q, unit normal n, size h (7 reals), records
// grouped in blocks of 25 with a box (x, y, z min, x, y, z max) per block.
// hits: k record numbers (from 1) then k keys, ascending by key (the line
// parameter of the crossing); k at most 20. When no cell is hit the k-th
// number is the record whose sample point lies nearest the line where it
// crosses the record's plane (0 for none). allBlocks 1 skips the box test.
void SURFACE_GRID_LINE_HITS(const float* origin, const float* direction, const int* records, const float* cells,
                            const float* boxes, const int* k, int* hitRecords, float* hitKeys, const int* allBlocks);

// The same search without the keys: the wanted record numbers (at most 20)
// of the cells nearest along the line, as the ray shooting of trimmed
// surfaces asks for them.
void RAY_SAMPLE_CANDIDATES(const float* origin, const float* direction, const int* records, const float* cells,
                           const float* boxes, const int* wanted, int* candidates, const int* allBlocks);
