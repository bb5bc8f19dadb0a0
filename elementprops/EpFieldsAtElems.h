// Field values at element points: a list of fields evaluated for a batch of
// elements at one point per element (its parametric centre or one of its
// nodes) or at every node of every element. By-reference convention: every
// argument by address, arrays passed by their element 1. The batch is given
// as in EP_GET_ELEM_LOC: NODES(MAXN, NELEM), SHAPE(NELEM), NNODES(NELEM).
#pragma once

// OUT(NCOMP, NELEM, NFIELDS) at the points EVALNODE(i) gives (0: the
// centre, k > 0: node k); STATS(f) the evaluator's status of field f. A
// failing field does not stop the others; the last such status is the
// result. 0 with STATS cleared when NELEM or NFIELDS is 0; 29001001; the
// status of the element types or of the node read.
int EP_EVAL_FIELDS_AT_ELEMS(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS, const int* NODES,
                            const int* EVALNODE, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                            int* STATS, const int* NCOMP);
// Scalars (1 component) and vectors (3, null reals made 0) at EVALNODE.
int EP_FIELD_SCALARS_AT(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS, const int* NODES,
                        const int* EVALNODE, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                        int* STATS);
int EP_FIELD_VECTORS_AT(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS, const int* NODES,
                        const int* EVALNODE, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                        int* STATS);
// The same at the element centres.
int EP_FIELD_SCALARS_AT_CENTRES(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS,
                                const int* NODES, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                                int* STATS);
int EP_FIELD_VECTORS_AT_CENTRES(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS,
                                const int* NODES, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                                int* STATS);
// Scalars at every node: OUT(1..NNODES(i), i, f) of OUT(MAXN, NELEM,
// NFIELDS) in node order; the other entries are not written.
int EP_FIELD_SCALARS_AT_NODES(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS,
                              const int* NODES, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                              int* STATS);
