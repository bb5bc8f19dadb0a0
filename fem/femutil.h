// FEM utilities of the element library: placing the undefined nodes of an
// element by a fit of its defined nodes over the parametric domain, the
// distinct curve ids of a pick list, and a dense linear solve.
#pragma once

constexpr int FEM_U_STS_BAD_COORD_COUNT = 2008500;
constexpr int FEM_U_STS_NOTHING_TO_PLACE = 2008501;
constexpr int FEM_U_STS_BAD_SHAPE = 2008502;
constexpr int FEM_U_STS_FIT_FAILED = 2008503;
constexpr int ELEM_TOPO_STS_SINGULAR = 4600503;

// Places the nodes whose flag is 0 (the bar case counts only flags above 0
// as defined): coordinates are k (1 to 3) singles per node, node after node;
// those of defined nodes are read, those of missing nodes written. By
// reference.
int fem_u_get_missing_nodes(const int* flags, float* coordinates, const int* coordinateCount, const int* topology);
// Value-argument entry.
int FemUGetMissingNodesC(const int* flags, float* coordinates, int coordinateCount, int topology);

// The distinct curve ids named by a blank-padded pick-list text of
// textLength characters, in the order of their first occurrence. *count is
// the capacity of ids on entry and the number of distinct ids on return.
// 0, or 1 when the text cannot be evaluated, the walk fails or is
// interrupted. By reference.
int FEM_U_EXTRACT_UNIQUE_CURVE_IDS(const char* text, int textLength, int* count, int* ids);
// 1 when the extraction failed, else 0.
int FemUExtractUniqueCurveIdsOk(const char* text, int textLength, int* count, int* ids);
// Value-argument entry of a terminated text (an empty text is one blank):
// 0, or 1 when the extraction failed.
int FemUExtractUniqueCurveIdsC(const char* text, int* count, int* ids);

// Gauss-Jordan elimination with partial pivoting: A (n x n) and B (n x m)
// as arrays of row addresses; B receives X of A X = B (A is overwritten).
// 4600503 when a pivot's magnitude is below the tolerance.
int ElemTopoSolveLinear(int n, int m, double tolerance, double** a, double** b);
