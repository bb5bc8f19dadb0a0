// Variable definitions of LBC types.
#pragma once

// Adds a nodal variable (category 1, dimensionality 0) with the next variable
// id to the LBC type and brings the type's display settings, analysis-code
// categories, select data type and valid target element up to date. 0, or
// 13000004, 13000007, 13000101.
int DbCreateNodalLbcVarDefn(int lbcTypeId, const char* databoxLabel);
// Adds a variable for elements of dimensionality 1, 2 or 3 under the
// category, with the region keywords of the dimensionality and the type's
// form, and the valid target element value summed over the dimensionalities
// of the category's variables. 0, or 13000004, 13000007, 13000101, 13000174.
int DbCreateElemLbcVarDefn(int lbcTypeId, int category, int elementDimensionality, const char* databoxLabel);
