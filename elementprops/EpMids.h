// Material ids of property regions, with the layer materials of laminates to
// any depth, and two small integer-array routines. By-reference convention:
// every argument by address, arrays passed by their element 1.
#pragma once

enum { EP_MAX_REGION_PROPS = 100, EP_MAX_REFERENCED_MIDS = 1000 };

// MIDS(1..NMIDS): the materials the region's values name, ascending and
// distinct, then the materials they are built from in the order found.
// 0; -1 for a region of more than 100 values; a failed count or list read's
// status.
int EP_GET_MIDS_FOR_RID(const int* RID, const int* MAXMIDS, int* NMIDS, int* MIDS);
// The layer materials of laminate MID (at most MAXREF); always 0.
int EP_GET_REFERENCED_MIDS(const int* MAXREF, const int* MID, int* NREF, int* REFS);
// 1 when X occurs in A(1..N) (binary search when SORTED is nonzero), with its
// position in POS; else 0 and POS 0.
int EP_FIND_INT(const int* A, const int* N, const int* X, const int* SORTED, int* POS);
// DST(i) = SRC(IDX(i)) for i = 1..N; 0.
int EP_GATHER_BY_INDEX(int* DST, const int* SRC, const int* IDX, const int* N, const void* unused);
