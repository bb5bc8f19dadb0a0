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
