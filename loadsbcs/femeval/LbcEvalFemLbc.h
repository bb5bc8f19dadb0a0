// FEM evaluation of one load/BC: the FEM entities its application regions
// reach, the evaluation locations on them and the values of its input
// variables there, stored as its FEM regions and FEM data; the load/BC is
// then marked evaluated. Also two predicates that tell display code how a
// load/BC evaluates.
#pragma once

#include "db/fa/lbc/lbcrecords.h"
#include "loadsbcs/femeval/LbcEvalUneval.h"

// Mode that leaves the nodes' analysis frames alone.
constexpr int LBC_EVAL_MODE_NO_ACID = 3;

// Evaluates the load/BC unless it is marked evaluated. A non-zero
// dynamicFlag also evaluates the dynamic fields of the variables and scales
// the values by them; evaluationArgument reaches the field evaluation.
// 0 (also when there is nothing to evaluate) or the failing status
// (database statuses reported), 26006004 when memory runs out.
int LbcEvalFemLbc(int lbcId, int mode, int dynamicFlag, float* evaluationArgument);
// LbcEvalFemLbc with mode 0, no dynamic evaluation and argument 0.0.
int LbcEvalFemLbcDefault(int lbcId);

// Progress display of an evaluation whose region announces more than 5000
// entities: start (text and percentage done), update (percentage done) and
// end (the display stops and its text is cleared). A null member, and every
// member until hooks are installed, does nothing.
struct LbcEvalProgressHooks {
  void (*start)(const char* text, int percent);
  void (*update)(int percent);
  void (*end)();
};
// Installs the hooks and returns the previous ones.
LbcEvalProgressHooks LbcEvalSetProgressHooks(const LbcEvalProgressHooks& hooks);

// *result 1 when a static field of an input-data row of the load/BC is
// defined by field method 2 or 5, else 0. 0, or -1 after a report.
int LbcUsesSlowField(const DbLbcRecord* lbc, int* result);
// *result -1 when showing the load/BC needs element normals (category 2 or
// 3 with a scalar variable along the normal on a region, or vector
// variables without a frame), else 0. 0, or -1 after a report.
int LbcRequiresElemNormals(const DbLbcRecord* lbc, int* result);

// Statuses of LbcEntityMeasures: an entity without a length, area or
// volume (a node), and entities of different dimensions.
constexpr int LBC_STS_MEASURE_NO_DIMENSION = -5;
constexpr int LBC_STS_MEASURE_MIXED_DIMENSIONS = -4;
// The summed lengths, areas or volumes of the FEM entities (elements 124,
// element faces 153 with their face numbers in subIds, element edges 154
// with their edge numbers) into *total. 0, LBC_STS_MEASURE_NO_DIMENSION,
// LBC_STS_MEASURE_MIXED_DIMENSIONS, or the status of the measure.
int LbcEntityMeasures(int count, const int* types, const int* ids, const int* subIds, float* total);

// One region of a load/BC's evaluation locations: its entities (a slice of
// the evaluation's entity arrays), the geometry they were found on, and its
// locations, from firstLocation on, in the evaluation's location arrays.
struct LbcGeoRegionSlice {
  int lbcId, appRegionId, category, targetType, geoType, frame;
  int entityCount;
  const int* ids;
  const int* subIds;
  const int* locationCounts;
  const LbcUnevalGeometry* found;
  int firstLocation, locationCount;
};
// Values of evaluation flag 2 on a region of geometry without a frame of its
// own follow the geometry each entity was found on: its frames and value
// directions at the locations orient the values (FEM items keep their own
// frames and normals). values holds one block of `locations` locations
// (3 reals each) per evaluated variable; the variables' local-frame flags,
// evaluation flags and whether each is oriented come one per block. Regions
// that do not qualify are left alone. 0, a reported database status, -1, or
// 26006004.
int LbcOrientGeometricValues(const LbcGeoRegionSlice& region, int variableCount, const int* localFrameFlags,
                             const int* evalFlags, const int* oriented, int locations, const float* coords,
                             const float* normals, const float* derivatives, float* values, const char* caller);
