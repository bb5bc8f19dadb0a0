// List results of the structural-solver client: the values of one result
// case, result type and layer at a list of grids or elements, read from the
// output datablocks that hold them through installed relation queries and
// one keyed read, decoded into the caller's list-results block by the
// nodal, element and grid-point-force readers.
#pragma once

#include "results/DirectAccess/stvreaders.h"

struct DraListResultsData;

// Longest record a reader takes, in words.
inline constexpr int DRA_STV_RECORD_WORDS = 10000;

// Fills the block; *status is 0, 400002 when no id received data, 1 when
// the result type or layer is not indexed, or the first failure.
void DraStvGetListResults(int database, DraListResultsData* block, int* status);
void DraStvDumpListResults(const DraListResultsData* block);

int DraStvGetNodalResultsData(DraListResultsData* block);
int DraStvGetElementResultsData(DraListResultsData* block);
int DraStvGetGpfResultsData(DraListResultsData* block);

// A beam record's 11 stations (a distance word and `components` values each)
// from `values` on: stations at distance 0 after the first such are passed
// over, the kept stations' components are moved to the front and their
// element positions found from their distances. *count gets the stations
// kept; position ids go to `positionIds` (room for 11).
int DraStvGetBeamStationValues(const DraStvRecordHeader& header, int resultTypeId, int layerId, float* values,
                               int components, int* count, int* positionIds);
// Drops the first position (nodal positions asked) or keeps only the first
// (centroidal positions asked) for the element types that carry a centroid.
void DraStvApplyPositionOption(int elementType, int* positionOffset, int* positions, int* valueStart, int components);
// Orientation code and coordinate value of an element record.
void DraStvElemResultOrientation(int coordType, int value, int elementType, int ply, int* valueOut, int* code);
// Nodes of the requested elements in the model, and their (node, element)
// keys element by element.
int DraStvGpfCountNodes(int count, const int* elementIds);
int DraStvGpfNodeKeys(int count, const int* elementIds, int* keys);
// The element position of a node of an element, 0 when the element or the
// node is unknown; the search of one element goes on where it last ended.
int DraStvGpfNodePosition(int elementId, int nodeId);
