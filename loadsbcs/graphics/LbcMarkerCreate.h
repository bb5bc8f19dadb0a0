// Working markers of one variable of one load/BC: one marker per evaluation
// location, per-component markers for values shown per degree of freedom,
// tie markers between the two application regions and the symbols of the
// general-field case.
#pragma once

#include "loadsbcs/graphics/LbcDisplayRecords.h"
#include "loadsbcs/graphics/LbcMarkerRecords.h"

// Symbol codes of the markers made here.
constexpr char LBC_MARKER_TIE = 't';
constexpr char LBC_MARKER_DOF_LABEL = 'd';
constexpr int LBC_SYMBOL_GEN_FIELD_A = 201;
constexpr int LBC_SYMBOL_GEN_FIELD_B = 202;

// Appends the markers of the variable (its row and display definition) on
// the entities of the application regions to *markers (a block of
// allocator id 27 that the caller frees; grown here) and *markerCount.
// entitiesPerRegion: one count per region of the set-up; locations, normals
// (3 reals each) and frames (9 each, row by row; may be null) run over the
// locations of all entities; values hold 3 reals per location from
// *valuePosition when the row's values are per location (the position then
// advances). regionSelector: 0 both regions, 1 the first, 2 the second (for
// the tie markers). The marker vector of a region whose frame is -1 is
// oriented by the location (normal or frame). appMode is accepted for the
// geometric builder. 0, 26006004 when memory fails, or a database status;
// the markers made before a failure stay counted.
int lbcCreateMarkers(const LbcDisplaySetup* setup, int appMode, const LbcDisplayRow* row, const float* values,
                     int* valuePosition, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                     const float* locations, const float* normals, const float* frames, int regionSelector,
                     const LbcVarDisplayDefn* defn, MarkerRecord** markers, int* markerCount);
// The same for both regions.
int lbcCreateMarkersDefault(const LbcDisplaySetup* setup, int appMode, const LbcDisplayRow* row, const float* values,
                            int* valuePosition, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                            const float* locations, const float* normals, const float* frames,
                            const LbcVarDisplayDefn* defn, MarkerRecord** markers, int* markerCount);

class LbcDisplayObject;

// The markers of one variable (row variableIndex of the display object) at
// one FEM entity: one per location of the entity whose value is not null,
// when the variable shows in the first region. Labels, the general-field
// sign and the model tolerance come from the display object; the frame is
// the set-up's first. *markers grows by the entity's location count when
// *capacity is short (*capacity then becomes the new size). 0 or 26006004.
int LBE_lbcCreateMarkers(int variableIndex, const LbcDisplaySetup* setup, const LbcDisplayRow* row, const float* values,
                         int* valuePosition, const LbeEntitySetupRecord* entity, const float* normals,
                         const float* locations, const float* frames, const LbcVarDisplayDefn* defn,
                         MarkerRecord** markers, int* markerCount, int* capacity, const LbcDisplayObject* object);
