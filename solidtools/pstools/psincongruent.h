// Queries of the incongruent-geometry lists that the B-rep verification
// fills: the first list holds (2, curve id) pairs, the second (3, surface
// id) pairs.
#pragma once

#include <vector>

// A view of the state: each list's recording flag and its pairs as
// consecutive integers (count integers, twice the pairs).
struct SgmIncongruentGeomState {
  int firstActive = 0;
  int firstCount = 0;
  std::vector<int> first;
  int secondActive = 0;
  int secondCount = 0;
  std::vector<int> second;
};

// Erases a marker on display; the marker handle becomes -1. 0.
int SgmIncongruentGeomClearMarker();
// The state as it stands, valid until the next call.
const SgmIncongruentGeomState* SgmIncongruentGeomGetState();
// 1 when either list records, else 0.
int SgmIncongruentGeomActive();
// As SgmIncongruentGeomActive; total is the integers of both lists.
int SgmIncongruentGeomCount(int* total);
// 1 when the list holds the pair; the list is left sorted (by first value,
// then second) and read from its start again. 0 for an inactive or empty
// list.
int SgmIncongruentGeomFindInFirst(int first, int second);
int SgmIncongruentGeomFindInSecond(int first, int second);
// 1 with the pair at the position (from 0); 0 when the list is shorter
// (the outputs then hold its last pair) or inactive or empty (outputs
// untouched).
int SgmIncongruentGeomFirstAt(int position, int* first, int* second);
int SgmIncongruentGeomSecondAt(int position, int* first, int* second);
