// Proximity searches over the stored geometry (points near a location,
// curves that coincide with a curve) and small geometry utilities: cached
// curve lengths, moving a curve end between vertices, data words and
// placements of stored entities, an id comparison for sorting.
#pragma once

#include <cstdint>

constexpr int SGM_STS_FORM_MISMATCH = 13000134;
constexpr int SGM_STS_ARRAY_SHORT = 38000001;
constexpr int SGM_MSG_CURVE_IDS = 38000462;

// Points within the tolerance of point: their number, and unless countOnly
// their ids and distances (sorted nearest first with sort, else squared
// distances in the order of the coordinate index). ids and distances hold
// every point found. The walk of the coordinate-sum index ends past the
// window of keys within 3 x tolerance of the point's. 0 or 1000025.
int SgmUGetClosePoints(const float point[3], float tolerance, int countOnly, int unused, int sort, int* count, int* ids,
                       float* distances);
// Stored curves ending near both vertices of the curve (within the
// tolerance of either) whose deviation from it, both ways, is below the
// tolerance: count out the number found; unless countOnly, the best
// min(count, count in) ids and deviations, smallest deviation first.
int SgmUGetCloseCurves(const int32_t* curve, int start, int end, float tolerance, int countOnly, int* count, int* ids,
                       float* deviations);
// Ordering of (id, deviation) pairs by deviation, ascending: -1, 0 or 1.
int SgmCompareCloseCurves(const void* a, const void* b);
// Measures every stored curve again into its cached length (0 when
// degenerate) with the geometry tolerance (0.0001 when unreadable).
int SgmUpdateAllCurveLengths();
// The curve leaves the old point's curve list and joins the new one's.
int SgmModPntTopForCrvTrim(int curveId, int oldPoint, int newPoint);
// The data words of a stored curve (101-121), surface (1001-1050) or
// solid (2001-2020) of that form, at most n into array: 0, 38000001 when
// they do not fit, 13000134 for another form.
int SgmUGetCadHeaderById(int form, int id, int n, int32_t* array);
// Words 6-17 of the stored blob: the placement matrix.
int SgmDbGetSurfaceTransform(int surfaceId, float matrix[12]);
int SgmDbGetSolidTransform(int solidId, float matrix[12]);
// The integer comparison of two ids, for sorting ascending.
int SgmCompareIds(const void* a, const void* b);
