// Entities of an LBC region without evaluated FE regions, and the elements on
// the region's geometry that still need evaluating. Reads only.
#pragma once

// (entity id, sub id) pairs of region `appRegionId` and of its FE regions that
// have no partner on the other side, ascending. The arrays hold every region
// entity and FE region.
int unevalLbcFems(int lbcId, int appRegionId, int unused, int* count, int* entityIds, int* entitySubIds);
// The region's (entity id, sub id) pairs, ascending.
int unevalLbcRegionEntities(int lbcId, int appRegionId, int unused, int* count, int* entityIds, int* entitySubIds);
// Collects the elements on the region's entities of the kind (repeats kept).
int unevalLbcGeoElems(int lbcId, int appRegionId, int entityKind, int* count);
// The collected elements that no FE region of the region names, each once,
// with topology, geometry and corner nodes; the collection is emptied.
int unevalLbcElems(int lbcId, int appRegionId, int unused, int* topologies, int* elementIds, int* count,
                   int* nodeCounts, int* nodeIds, int* nodePositions, int* geometries);
// The same for every collected element; the collection is kept.
int unevalLbcAllGeoElems(int lbcId, int appRegionId, int unused, int* topologies, int* elementIds, int* count,
                         int* nodeCounts, int* nodeIds, int* nodePositions, int* geometries);
