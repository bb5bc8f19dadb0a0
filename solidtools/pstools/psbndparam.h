// Face parameters of points on the boundary of faces: a point on an edge of
// a face held by the solid modeller (form 1010), and the (u, v) image of a
// parameter-space trimming curve (form 110).
#pragma once

#include <cstdint>

// The normalised face parameters of point (model coordinates), which lies
// on edge edgeNumber (1-based, among the face entity's edge items) at the
// normalised edge parameter t: the point is projected onto the curve of the
// face's fin of that edge, the fin's surface parameters are checked against
// the surface (and repaired when the kernel's answer misses it), wrapped
// into the face's periodic ranges and normalised; the surface is evaluated
// there with the order into xyz (as SrfevlDbl). status: 0; 1 for a kernel
// failure or an unusable edge (no fin of the edge on the face with the
// stored sense, two such fins, an edge number outside the face's edges, a
// scale not above 0); otherwise the status of the failing geometry service.
void SgmPsProjectToFace(const int32_t* blob, const double point[3], int edgeNumber, double t, int order, double* u,
                        double* v, double* xyz, int* status);
// By-reference entry: the scalars are dereferenced.
void SgmPsProjectToFaceF(const int32_t* blob, const double* point, const int* edgeNumber, const double* t,
                         const int* order, double* u, double* v, double* xyz, int* status);

// The (u, v) of a form-110 curve at t (breakpoint units): the modeller
// tools' name of EDGE_CURVE_UV_AT_PARAMETER (geom/eval/geouvcurve.h).
void FORM110_UV_EVAL(const int32_t* curve, const double* t, double* u, double* v, int* status);
