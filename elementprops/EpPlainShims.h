// Plain-argument forms of element-property routines that take every
// argument by address; each passes the routine's result through.
#pragma once

int EpGetAnglesForElems(int count, const int* elems, float* angles);
int EpGetMidsForElems(int count, const int* elems, int maxPairs, int* nPairs, int* pairs);
int EpGetPlyAnglesForElems(int count, int ply, const int* elems, float* angles);
int EpGetDefaultAnalysisIdsC(int* typeId, int* codeId);
// Dimension of the elements of an element type under an analysis type and
// code.
int EpGetPropRegionDimensionC(int elemType, int analysisType, int analysisCode, int* dim);
