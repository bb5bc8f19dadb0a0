// Marker tables of one load/BC: working markers placed on the geometry of
// its application regions, on the FEM entities it evaluates to, or on the
// FEM data stored for it; and the display definitions of its variables.
#pragma once

#include "loadsbcs/graphics/LbcDisplayRecords.h"
#include "loadsbcs/graphics/LbcMarkerRecords.h"

// Region selector of the builders: both application regions, or one.
constexpr int LBC_REGIONS_BOTH = 0;
constexpr int LBC_REGION_FIRST = 1;
constexpr int LBC_REGION_SECOND = 2;

// Fills defns[i] for i below setup->rowCount from the variable id already in
// it: the variable's display attributes for the set-up's type, category
// and first target dimension, and the colour box of the type. Variable 1 of
// type 182 follows its general field (variables 12, 19 and 56) to the
// general-field symbols 201 and 202. 0, 13000101 for a variable without a
// display definition, or the status of the type's read.
int LbcGetVarDisplayDefns(const LbcDisplaySetup* setup, LbcVarDisplayDefn* defns);

// Reads the value of general-field variable paramId of field fieldId into
// *integerValue: 0 when found, non-zero otherwise.
using LbcGenFieldVarReader = int (*)(int fieldId, int paramId, int* integerValue);
// Installs the reader of general-field variables (null: none, the
// general-field case is then left as read).
void LbcSetGenFieldVarReader(LbcGenFieldVarReader reader);
// The installed reader (null when none is).
LbcGenFieldVarReader LbcGetGenFieldVarReader();

// The markers of the load/BC on the geometry of its application regions
// (region selector as above): the points of the geometry display services
// with the values of its variables there. 0 (also for a load/BC without
// entities or without a variable of its type, with no markers) or a status;
// -1 after a reported failure. *markers is a new block (allocator id 27)
// that the caller frees; null with 0 markers on a failure.
int LbcCreateGeoMTable(int lbcId, float scale, int regionSelector, int* markerCount, MarkerRecord** markers);

// Evaluates the load/BC onto the FEM entities of its application regions
// and makes their markers without storing anything. With useLoadCase set,
// rows whose dynamic field is time dependent are scaled by that field at
// evaluationArgument. Mode 3 leaves the nodes' analysis frames alone.
// Results as LbcCreateGeoMTable.
int LbcEvalFemLbcGraphics(int lbcId, float scale, int mode, int regionSelector, int useLoadCase,
                          float* evaluationArgument, int* markerCount, MarkerRecord** markers);
int LbcEvalFemLbcGraphicsDefault(int lbcId, float scale, int regionSelector, int useLoadCase, float* evaluationArgument,
                                 int* markerCount, MarkerRecord** markers);

// The markers of the FEM data stored for the load/BC: its FEM regions give
// the entities and locations, their data rows the values (null where a row
// has none). Results as LbcCreateGeoMTable.
int LbcCreateFemMTable(int lbcId, float scale, int* markerCount, MarkerRecord** markers);

// The geometry display services of the geometric builder: the display
// points of geometric entities with their normals. This program carries
// no display: its services answer 0 and give no points, so the geometric
// builder makes markers only for rows shown without a location. A display
// layer installs its own table.
struct LbcGeoDisplayServices {
  // A handle to the display points of n geometric entities and their
  // number.
  int (*entityHandle)(int n, const int* types, const int* ids, const int* subIds, int* handle, int* pointCount);
  // The points of entities first..first + n - 1 of the handle, at most
  // capacity: locations and normals (3 reals each), the count of each
  // entity and their sum.
  int (*regionPoints)(int handle, int first, int n, int capacity, float* locations, float* normals, int* counts,
                      int* pointCount);
  // Surface coordinates (3 reals per point) of the same points.
  int (*regionCoordinates)(int handle, int first, int n, int capacity, float* coordinates);
};

const LbcGeoDisplayServices& LbcGeoDisplay();
// Installs a table (copied); null restores the services without display.
void LbcSetGeoDisplayServices(const LbcGeoDisplayServices* services);
