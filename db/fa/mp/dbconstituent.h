// Constituent materials of composites: mix components, laminate layer
// materials, and the constituents of Halpin-Tsai and short-fibre composites.
// A missing material or composite record gives counts and ids of 0, status 0.
#pragma once

// Mix component rows of the material.
int DbFCountMixComponents(int materialId, int* count);
// Distinct component materials of a mixture / of a laminate's layers.
int DbFGetMixComponentsForMerge(int materialId, int* count);
int DbFGetLaminateLayersForMerge(int materialId, int* count);
// The distinct component material ids in ascending order, at most n; the
// rest of the n entries 0.
int DbGetUniqueMixComponentsByIds(int materialId, int n, int* ids);
int DbGetUniqueLamPliesByIds(int materialId, int n, int* ids);
int DbGetCompHalByIds(int materialId, int* fiberId, int* matrixId);
int DbGetCompSfcByIds(int materialId, int* componentId);
