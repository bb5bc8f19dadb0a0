// The side of a point against a closed set of faces (the faces of a solid),
// from the face nearest to the point and its normal there, and the surface
// parameters of points of a curve that lies on a surface. The searches come
// from the geometry services (surfsearchhooks.h).
#pragma once

#include <cstdint>

// Results of the classifications.
constexpr int POINT_SIDE_ON = 0, POINT_SIDE_INSIDE = 1, POINT_SIDE_OUTSIDE = -1;
constexpr int SGM_STS_CURVE_EVAL_FAILED = 38000450;
constexpr int SGM_MSG_SURFACE_POINT_FAR = 38000454;
// Tolerance of the curve-point mapping when the geometry tolerance cannot be
// read.
constexpr float SGM_CURVE_UV_DEFAULT_TOLERANCE = 0.0001f;

// Faces: n surface blobs inside the word array; offsets[i] is the 1-based
// word position at which face i begins. Every argument by reference.
//
// Single precision: 0 when the nearest face (distance below 10000) lies
// within tol; else -1 when the point lies on the side its normal points
// to, 1 otherwise. No faces: 1, or 0 for a tolerance of 10000 or more.
void POINT_CLASSIFY_NEAREST_SURFACE(const float* point, const int* n, const int32_t* words, const int* offsets,
                                    const float* tol, int* result);
// Double precision, for trimmed faces and foot points on the border of a
// face's parameter square: reverse[i] is non-zero when face i's normal
// points into the solid; faceIds[i] goes to the searches. A border foot
// point with a squared distance above tol and an offset along the normal
// below 0.01 tol is passed over; between border foot points equally near
// (within tol squared) the larger offset along the normal decides. A foot
// point off a trimmed face moves to the closest point of its trimming
// boundary. 0 within tol, else -1 outside and 1 inside. Without faces, 1.
void POINT_CLASSIFY_NEAREST_FACE(const float* point, const int* n, const int32_t* words, const int* offsets,
                                 const int* reverse, const int* faceIds, const float* tol, int* result);

// The surface parameters (u, v) of the curve's points at the n parameters
// into pairs (2 n reals): each point's nearest surface point, moved to the
// closest point of the trimming boundary on a trimmed surface. A surface
// point farther than the geometry tolerance (0.0001 when it cannot be read)
// posts warning 38000454 in the other edition. 0; 38000450 at the first
// curve point that cannot be evaluated (the pairs before it stay written);
// 1 without a nearest-point service.
int SgmCurveParamsToSurfaceUV(const int32_t* curve, const int32_t* surface, int n, const float* params, float* pairs);
