// Display set-up of a load/BC: its record, input-data rows and entities
// packed into the records of the marker creation, the row loops that make
// the markers of each displayed variable, and the small routines that size
// and convert markers and merge them into resolved slots.
#pragma once

#include <cstdint>

#include "loadsbcs/graphics/LbcDisplayRecords.h"
#include "loadsbcs/graphics/LbcMarkerRecords.h"
#include "loadsbcs/graphics/lbcGetLbcData.h"

class LbcDisplayObject;

// Application modes of the marker creation.
constexpr int LBC_APP_MODE_GEOMETRY = 1;
constexpr int LBC_APP_MODE_FEM = 2;
constexpr int LBC_APP_MODE_FEM_STORED = 3;

// Builds the display set-up record of the load/BC (the scale when the
// source's scale flag is set, else 0), one flat row record per input-data
// row (rowCount of them, arrays as lbcGetLbcData gives them) and one entity
// record per entity of the first source->regionCount regions (per-entity
// arrays in region order, entitiesPerRegion entities each), reads the
// display definitions of the rows' variables and appends their markers to
// *markers / *markerCount (LbcCreateRowMarkers). normals and locations hold
// 3 reals per location of all entities, frames 9 (may be null); values
// hold, per row whose evaluation flag is set, 3 reals per location.
// 0 or the status of the marker creation; 26006004 (shown) when memory
// fails; 13000101 (message 26001010 naming the load/BC shown) for a
// variable without display definition; another failure of the definitions
// is reported and returned. No markers are made on those paths.
int lbcSetUpDisplayData(int lbcId, const LbcDisplaySource* source, float scale, int appMode,
                        const std::int32_t* appRegionIds, const std::int32_t* entitiesPerRegion,
                        const std::int32_t* locationCounts, const std::int32_t* entityTypes,
                        const std::int32_t* entityIds, const std::int32_t* subIds, const std::int32_t* extraValues,
                        const float* normals, const float* locations, const float* frames, int rowCount,
                        const std::int32_t* variableIds, const std::int32_t* scalarOrVector,
                        const std::int32_t* anyNull, const std::int32_t* nullComponentFlags,
                        const std::int32_t* dataTypes, const std::int32_t* integerValues, const float* realValues,
                        const std::int32_t* fieldIds, const std::int32_t* dynFieldIds, const std::int32_t* nodeIds,
                        const std::int32_t* evalFlags, const void* unused, const float* values, int regionSelector,
                        MarkerRecord** markers, int* markerCount);
// The same for both regions.
int lbcSetUpDisplayDataDefault(
    int lbcId, const LbcDisplaySource* source, float scale, int appMode, const std::int32_t* appRegionIds,
    const std::int32_t* entitiesPerRegion, const std::int32_t* locationCounts, const std::int32_t* entityTypes,
    const std::int32_t* entityIds, const std::int32_t* subIds, const std::int32_t* extraValues, const float* normals,
    const float* locations, const float* frames, int rowCount, const std::int32_t* variableIds,
    const std::int32_t* scalarOrVector, const std::int32_t* anyNull, const std::int32_t* nullComponentFlags,
    const std::int32_t* dataTypes, const std::int32_t* integerValues, const float* realValues,
    const std::int32_t* fieldIds, const std::int32_t* dynFieldIds, const std::int32_t* nodeIds,
    const std::int32_t* evalFlags, const void* unused, const float* values, MarkerRecord** markers, int* markerCount);

// The markers of each displayed row in turn (a row is displayed when its
// definition shows it in some region below the set-up's region count),
// with the set-up's first two frame slots set to the row's frame pair while
// it is made. The values position moves past every evaluated row. 0 or the
// first failing status; earlier rows' markers stay.
int LbcCreateRowMarkers(LbcDisplaySetup* setup, int appMode, const LbcDisplayRow* rows, const void* unused,
                        const float* values, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                        const float* normals, const float* locations, const float* frames,
                        const LbcVarDisplayDefn* defns, int regionSelector, MarkerRecord** markers, int* markerCount);
int LbcCreateRowMarkersDefault(LbcDisplaySetup* setup, int appMode, const LbcDisplayRow* rows, const void* unused,
                               const float* values, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                               const float* normals, const float* locations, const float* frames,
                               const LbcVarDisplayDefn* defns, MarkerRecord** markers, int* markerCount);

// The row loop at one FEM entity: the rows whose definition (kept by the
// display object) shows them in the first region make their markers at the
// entity with the object's frame of the row; values hold 3 reals per
// location of the entity for each evaluated row. markers grows exactly
// (*capacity tracked). 0 or the first failing status.
int LbeCreateRowMarkers(LbcDisplaySetup* setup, const LbcDisplayRow* rows, const void* unused, const float* values,
                        const LbeEntitySetupRecord* entity, const float* normals, const float* locations,
                        const float* frames, MarkerRecord** markers, int* markerCount, int* capacity,
                        const LbcDisplayObject* object);

// Working-array size of the geometric builder: points per entity from the
// points per side (per-element flag other than 1) or the element dimension
// (flag 1, category 3; 1 otherwise, and for other dimensions), and the total
// entity count x points x variables (x 3 for vectors).
void LbcMarkerCountEstimate(int lbcTypeId, int category, int elemDimension, int geoDimension, int pointsPerSide,
                            int perElementFlag, int entityCount, int variableCount, int vectorFlag,
                            int* pointsPerEntity, int* total);

// The resolved record of a working marker; its reserved byte is left as
// it was.
void LbcMarkerToEntityRecord(const MarkerRecord* marker, MarkerEntityRecord* record);

// slot[k] = marker vector[k] x scale x factor k (factors: six words, the
// component factors reals in words 3 to 5), plus the slot's component
// unless replace is set or it holds the null value. 0.
int LbcApplyDispComponents(const MarkerRecord* marker, int replace, float scale, const float* factorRecord,
                           float slot[3]);
// Overlays the marker's label on the slot label over the slot label's
// length: every character when whole is set, else those that are not
// blanks (the terminator counts as not blank). 0.
int LbcOverlayDispLabel(char* slotLabel, const MarkerRecord* marker, int whole);
