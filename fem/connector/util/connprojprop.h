// Two-sided connector projection: the end points of a connector projected
// onto the elements of two property regions (or element lists), each side's
// candidates fetched once into its region cache, with the retry rule and
// the feature-angle test between the two sides.
#pragma once

#include "fem/connector/util/conncandidates.h"

constexpr int CONN_STS_PROP_MOVED = 2017012;
constexpr int CONN_STS_PROP_NONE = 2017013;
constexpr int CONN_STS_NO_ELEMENTS_GIVEN = -2;

// Candidates of every element of a property region, or of the elements a
// list text names (region id then not used). Outputs set only on success.
int FemConnUProjectPropFetch(int regionId, const char* listText, FemConnPair** pairs, int* pairCount,
                             FemConnNodeRec** nodeRecs, int* nodeRecCount);
// 1 when the cache of the record's side holds a pair table.
int FemConnUProjectPropCached(const FemConnProjWork* work);
// Fills the side's cache on first use (region elemList[0], or the record's
// list text), then searches it: 0, or minus the points not placed.
int FemConnUProjectOntoRegion(const double* points, int count, int* elemList, FemConnProjWork* work);
// Releases both caches.
void FemConnUProjectPropRelease();
// Projects both end points (point, when given, serves as both) and commits
// one side: 0, 2017012 when the committed point had to be moved, 2017013
// when no side found an element (nothing written) or a cache is empty and
// its record has no list text.
int FemConnUProjectProp(double* point, double* endA, double* endB, FemConnProjWork* workA, FemConnProjWork* workB);
// 0 no element, 1 found without moving the point, 2 found after moves.
int FemConnUProjectPropSide(double* point, FemConnProjWork* work, const FemConnProjWork* other);
// 0 when the point was moved to the middle of the two projections, 1 when
// it stays.
int FemConnUProjectPropRetry(double* point, const FemConnProjWork* work, const FemConnProjWork* other, int* tries,
                             int limit);
