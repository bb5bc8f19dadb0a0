// Point queries of a surface blob whose geometry is a face held by the
// solid-modelling kernel (forms 1010 and 1035): the nearest point of the
// face's boundary, the nearest point of the face, and the face's vertices
// with their parameters. Parameters are normalised: 0 to 1 over the blob's
// ranges (words 18 to 21, in the kernel surface's parameters).
#pragma once

#include <cstdint>

// The boundary point of the face nearest to the blob's point at (u, v):
// loop number, 1-based position of the edge among the face's edge uses,
// normalised parameter t on that edge's curve blob, and (uo, vo) of the
// face point nearest to the boundary point. The outputs start as (u, v,
// -1, 0, 0); a failure on the way leaves what was written so far (edge 0
// when no edge was found).
void SgmPsClpttb(const int32_t* blob, double u, double v, double* uo, double* vo, double* t, int* loop, int* edge);
// By-reference entry: u and v are read and passed on; returns 0.
int SgmPsClpttbF(const int32_t* blob, const double* u, const double* v, double* uo, double* vo, double* t, int* loop,
                 int* edge);

// The point of the face nearest to point (model coordinates): u and v are
// start values when neither is -1 (passed to the kernel as hints unless
// KV8_UG_ROBUST_PAVER is set) and receive the nearest point's parameters;
// xyz the nearest point. 0, 13000022 for a blob that is not CAD-linked, 1
// when the blob's placement cannot be inverted.
int SgmPsRobustPave(const double* point, const int32_t* blob, double* u, double* v, double* xyz, int* status);
// By-reference entry: the same references passed on; returns 0.
int SgmPsRobustPaveF(const double* point, const int32_t* blob, double* u, double* v, double* xyz, int* status);

// The first n vertices of the face's stored surface: x, y, z, u, v a vertex
// (u, v of the point of the blob nearest to the vertex). Nothing for a null
// blob or n 0; vertices before a failure stay written.
void ExtSgmPsSrfVtx(const int32_t* blob, int n, double* out);
// By-reference entry: the count is dereferenced; returns 0.
int PS_SRF_VERTEX_SHIM(const int32_t* blob, const int* n, double* out);
