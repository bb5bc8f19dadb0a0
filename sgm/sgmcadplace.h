// Placement, parameter normalisation and scale of CAD-linked geometry: the
// blob's 3x4 placement (words 3 and 6-17) carries vectors between the solid
// modeller's space and the database's.
#pragma once

#include <cstdint>

// Each of the n 3-vectors becomes R v (+ t with translate non-zero). 1 for a
// kind outside 1-4; 0, nothing changed, when word 3 is 0.
int SgmBlobTransformVectors(const int32_t* blob, int kind, int n, double* vectors, int translate);
int SGM_BLOB_TRANSFORM_VECTORS(const int32_t* blob, const int* kind, const int* n, double* vectors,
                               const int* translate);
// Kind 1: every vector becomes the point's coordinates; kinds 2-4 through
// the stored blob. -1 for another kind, the lookup's status on failure.
int SgmDbTransformEntityVectors(int id, int kind, int n, double* vectors, int translate);
// The inverse: (p - t with translate) multiplied by the inverted 3x3 part;
// the inversion's status when it fails.
int SgmBlobInverseTransformVectors(const int32_t* blob, int kind, int n, double* points, float tolerance,
                                   int translate);
int SGM_BLOB_INVERSE_TRANSFORM_VECTORS(const int32_t* blob, const int* kind, const int* n, double* points,
                                       const float* tolerance, const int* translate);
// q[i] = (p[i] - low_i) / (high_i - low_i) over the entity's ranges (one for
// a curve, two for a surface, three for a solid); 0 for a degenerate range;
// another kind copies three values.
int SgmDbNormalizeCadParams(int kind, int id, const double* p, double* q);
// |det R| ^ (1/3) of the entity's placement (a solid: its first face's);
// the lookup's status with scale 1 on failure.
int SgmBlobTransformScaleCurve(int id, double* scale);
int SgmBlobTransformScaleSurface(int id, double* scale);
int SgmBlobTransformScaleSolid(int id, double* scale);
// Real preference 307 rounded to 8 significant digits; 7 after message
// 62003008 when it cannot be read.
int SgmGetPrefScaledValue(float* value);
