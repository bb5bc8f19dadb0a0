// Rule-of-mixtures synthesis: the 120 property words of a mixture composite
// (composite method 2) from its rotated components, each in proportion to
// its volume fraction.
#pragma once

#include "materials/lam/matlam.h"

// compIds with fractions and three orientation angles each (degrees): n
// components; distinctIds: the m distinct component materials. 0, 1 for a
// refused input or a failed step, 13000210 without memory.
int MatMixSynthCompositeProps(int compositeId, int method, const int* compIds, int n, const int* distinctIds, int m,
                              const float* fractions, const float* angles, float values[120]);

// Reads the distinct materials and maps every component to its record.
int MAT_MIX_STEP1(const int* distinctIds, int m, const int* compIds, int n, MatPropRecord* records, int* compIndex,
                  MatSynthFlags* flags);
// The same with names (32 bytes each) in place of ids.
int MAT_MIX_STEP1_BY_NAME(const char* distinctNames, int m, const char* compNames, int n, MatPropRecord* records,
                          int* compIndex, MatSynthFlags* flags);
// The mixture.
int MAT_MIX_STEP2(const int* compIndex, const float* fractions, const float* angles, int n,
                  const MatPropRecord* records, const MatSynthFlags& flags, float values[120]);
