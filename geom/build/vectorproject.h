// Where a ray meets a surface: the surface sampled at 5 x 5 points, the
// ray's nearest crossing searched over the whole surface, and the
// projection of a point onto a surface along a vector.
// Every argument by reference.
#pragma once

#include <cstdint>

// Sample grid of a surface: the 25 parameter pairs with u and v from 0.01,
// 0.25, 0.5, 0.75, 0.99 (u the outer index), each carried onto the trimmed
// region (the nearest point of the outer loop for one outside it). Sample
// record (7 reals): point, unit normal ((0, 0, 0.0001) where the normal
// degenerates), size 0.16 |Su + Sv|. Box: x, y, z minima then maxima of the
// samples, grown by 0.025 of its extent on each side.

// Fills n slots (25 records and one box each) from the same surface; the
// third argument is not read.
void TRIM_SURFACE_GRID_CLASSIFY(const int* n, const int32_t* surface, const int* ignored, float* samples, float* boxes);

// Shoots the ray from origin along direction (made unit) at the n surfaces
// of store (index: the 1-based first word of each); the nearest crossing
// more than 1e-6 in front of the origin is a hit, else the nearest point
// where the ray passes within 1e-7 of the scene's size of a surface (a
// graze, as at an edge). Every surface is searched
// whole: a B-spline surface (also as the parent of a trimmed one) over
// rational Bezier patches of all its knot spans, however narrow, split
// nearest first until no patch within 1e-7 of the scene's size of the ray
// lies before the best hit; a plane, cylinder, cone, sphere or torus (also
// as a trimmed parent) in closed form, its crossings with the ray solved in
// its own frame and their parameters checked on the blob; any other
// surface by Newton steps from every
// cell of a grid (16 cells each way and every joint of its definition)
// whose box reaches the ray. Newton steps (at most 25) from the two samples
// nearest along the ray give the hit only when that search finds none on a
// surface whose search is not proven, and the closest approach of a miss.
// While count is below max the ray is reflected at the hit and shot again:
// origin and direction come back as the last hit and the reflected
// direction. hits: 3 reals a point, the origin first (room for max points);
// count: points in hits. u, v: the parameters of the last hit, or of the
// ray's closest approach to the surface when it missed.
void TRIM_SURFACE_GRID_EVAL(const int* n, const int32_t* store, const int* index, float* origin, float* direction,
                            const int* max, const float* samples, const float* boxes, int* count, float* hits, float* u,
                            float* v);

// Projects P onto the surface along d: the line's nearest crossing in front
// of 10 d behind P (TRIM_SURFACE_GRID_EVAL over a grid of one block),
// relative to the surface point at (0, 0) so
// that single-precision sums stay small. status 0 found; 1 not found or the
// surface cannot be evaluated (point not written); 2 found, but (u, v) lies
// outside the trimmed region of a trimmed surface. P and the blob (whose
// placement is changed while the routine runs) come back unchanged.
void SURFACE_PROJECT_ALONG_VECTOR(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                  int* status);
// The same without the trimming test.
void SURFACE_PROJECT_ALONG_VECTOR_E2(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                     int* status);
