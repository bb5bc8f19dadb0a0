// Faces and surfaces held by the solid modeller (forms 1010 and 1035): their
// evaluation into the 21-double surface record, finite differences where
// the modeller gives no derivatives, and small queries of modeller
// surfaces.
#pragma once

#include <cstdint>
#include <vector>

// Modeller codes that the evaluation answers to: parameters outside the
// face, and no derivatives at the point.
constexpr int SGM_PS_ERR_OUTSIDE_FACE = 120;
constexpr int SGM_PS_ERR_NO_DERIVATIVES = 1010;
// Failed differences of the singular-point path in u and in v.
constexpr int SGM_CAD_FACE_DIFF_U_FAILED = 3;
constexpr int SGM_CAD_FACE_DIFF_V_FAILED = 4;

// Point, unit normal (the modeller's when its length is 1e-30 or less) and
// derivatives of the blob's face or surface at (u, v) in the surface's own
// parameters, filled by order as SrfevlDbl's record. Parameters the modeller
// rejects are clamped to the face's box, then moved 1e-7 inside it, and the
// blob's range words (18 to 21) take the bounds used. 0, -1 for a negative
// order, or the first failing status.
int SgmCadFaceEval(int32_t* blob, int order, double u, double v, double* result);
// The dispatcher's evaluator of forms 1010 and 1035: 0, or 1 on any failure.
int SrfevlDblForm1010(const int32_t* blob, int order, double s, double t, double* work);

// Derivatives by differences in direction 'U' or 'V' (either case) with
// step h, orders 1 to n (n limited to 1..3), 3 doubles each: central where
// (n + 2) steps either way stay within the blob's stored range of that
// direction, else one-sided towards the middle of the range. 0, 1 for
// another letter, or the modeller's failing status.
int SgmCadFaceDiffDerivs(char letter, double h, const int32_t* blob, double u, double v, int n, double* out);

// The joints of the blob's face or surface in the surface's own parameters
// (SkSurfJoints), u then v. 0, or the failing status (lists empty then).
int SgmCadFaceJoints(const int32_t* blob, std::vector<double>* u, std::vector<double>* v);

// 1 in a flag when the modeller reports the blob's surface periodic in that
// parameter. 0, or the failing status.
int SgmPsSurfacePeriodicity(const int32_t* blob, int* uFlag, int* vFlag);
// 1 in a flag when the surface's parameter properties in that direction
// hold periodic, closed or degenerate; a null surface gives 0, flags
// untouched.
int SgmPsSurfaceParamFlags(int surface, int* uFlag, int* vFlag);
// The entity's mass (-1 when negative or on failure); 0 or the failure.
int SgmPsEntityMassValue(int entity, double* value);
// The faces of a modeller surface; count 0, no array and -1 on failure or
// none. The array is released with PK_MEMORY_free.
int SgmPsSurfFaces(int surface, int* count, int** faces);
// Brings the blob up to date with its CAD model: runs the Parasolid update,
// copies the stored blob of the database surface it belongs to over it (word
// 1 of the given blob words) and gives its kernel tag. 0 or the failing
// status.
int SgmPsRefreshCadSurfaceBlob(int32_t* blob, int* kernelTag);
