// FEM evaluation of one load/BC: the FEM entities its application regions
// reach, the evaluation locations on them and the values of its input
// variables there, stored as its FEM regions and FEM data; the load/BC is
// then marked evaluated. Also two predicates that tell display code how a
// load/BC evaluates.
#pragma once

#include "db/fa/lbc/lbcrecords.h"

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
