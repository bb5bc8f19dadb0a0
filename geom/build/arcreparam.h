// Surfaces reparameterised by the arc length of their edges (form 1037):
// the surface seen through a Coons patch of its unit square whose sides
// advance in proportion to arc length along each edge. Every argument by
// reference.
#pragma once

#include <cstdint>

// Words the edge curve of the surface takes.
int GeomSurfaceEdgeCurveWords(const int32_t* surface);

// The curve (form 110 on the surface) of edge k: 1 u = 0, 2 v = 1, 3 u = 1,
// 4 v = 0, each running with its free parameter from 0 to 1. curve holds
// GeomSurfaceEdgeCurveWords words. status 0; 1 for another k (nothing
// written).
void SGM_SURFACE_EDGE_CURVE(const int32_t* surface, const int* k, int32_t* curve, int* status);

// Arc-length fractions of n parameters of the curve (0 at the start, 1 at
// the end). status 0; 1 when the curve cannot be evaluated or is no longer
// than 1e-6 (nothing written). u and s may be the same array.
void GeomCurveConvertUToS(const int32_t* curve, int n, const float* u, float* s, int* status);

// Sample positions of an edge from its n >= 2 increasing break positions
// s: per span m - 1 equal steps (m = 6 for n <= 3, 5 for n <= 6, 4 for
// n <= 10, else 3), the last break closing the list. Returns their count
// (n - 1)(m - 1) + 1; out holds that many values.
int GeomArcLengthSamplePositions(const float* s, int n, float* out);
// That count, (n - 1)(m - 1) + 1, for n break positions.
int GeomArcLengthPositionCount(int n);

// Words the form-1037 surface of this surface may take.
int GeomArcLengthSurfaceWords(const int32_t* surface);

// The surface reparameterised so that the parameter advances in proportion
// to arc length along each edge: header origin code = the input's word 2,
// no placement, area word = the input's area (computed when its word is
// not cached). Each edge is split at its break points (CURVE_BREAK_POINTS
// of its edge curve within 0.05 sqrt(area) + 10 times the geometry
// tolerance: the patch edges it crosses among them) and sampled span by
// span at equal arc-length steps. blob holds
// GeomArcLengthSurfaceWords words. status 0; 1 when an edge cannot be
// measured or the record cannot be built; 2 for a surface of form 1037
// (blob untouched).
void SGM_SURFACE_REPARAM_BY_ARC_LENGTH(const int32_t* surface, int32_t* blob, int* status);
