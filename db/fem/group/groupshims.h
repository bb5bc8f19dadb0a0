// Small entry points beside the group access functions: plain-value shims of
// the by-reference sorts, the node evaluation of the application regions of
// loads and boundary conditions under database-layer names, integer
// comparators, and the entry points of the pre-processor's graphics and
// marker services, which this system does not carry (they change nothing
// and answer 0).
#pragma once

// Sort keys[0..count) ascending, carrying the companion array: SortIntQuick
// and SortRealQuick fill it with the 1-based former positions, the paired
// sort permutes it as given.
void SortIntQuickByValue(int* keys, int* companion, int count);
void SortIntQuickPairedByValue(int* keys, int* companion, int count);
void SortRealQuickByValue(float* keys, int* companion, int count);

// Node evaluation of application region `region` of LBC `lbcId` through the
// registered region evaluation; its status. Without one registered every
// call answers 13000007 (counts 0).
int DbGroupRegnCountNodes(int lbcId, int region, int* count);
int DbGroupRegnGetNodes(int lbcId, int region, int ignored, int* nodes, float* data);
int DbGroupRegnGetNodesNoData(int lbcId, int region, int ignored, int* nodes, float* data);
// Node count when the region exists and targets nodes, else 0.
int DbGroupCountRegionNodes(int lbcId, int region, int ignored, int* count);
// Nodes of the region held by the cached node evaluator.
int DbGroupGetRegionNodes(int* count, int* nodes);

// Comparators of two int32 for the standard sorts: first minus second, and
// -1 / 0 / 1 by order.
int DbCompareIntDiff(const void* a, const void* b);
int DbCompareIntDiff2(const void* a, const void* b);
int DbCompareIntOrder(const void* a, const void* b);

// Entry points of services outside the system: each accepts its caller's
// arguments (by address), changes nothing and answers 0.
void UtlArrayHookStub(void*, void*, void*, void*);
int LbcEquivNodeDataStub(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*);
int LbcEquivNodeCountStub(void*, void*, void*, void*, void*);
int LbcMarkerPrepStub(void*);
int LbcGeoMTableEvalStub(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*);
int LbcGeoMTableIdsStub(void*, void*, void*, void*);
int LbcGeoMTableCountStub(void*, void*, void*, void*, void*);
int LbcGeoMTableSizeStub(void*, void*, void*);
int LbcDefnDeleteHookStub();
int LbcPlotMarkersStub(void*, void*, void*, void*, void*, void*, void*, void*);
int DbStubNoArgs();
