// Laminate synthesis: the 120 property words of a laminate (composite method
// 1) from its plies by classical lamination theory, and the tidy steps that
// mark the terms of an orthotropic result undefined.
#pragma once

#include "materials/util/comp/matproprec.h"

// Flags passed between the synthesis steps.
struct MatSynthFlags {
  int all3D = 1;        // no ply material is 2D
  int anyElastic = 0;   // some constituent has an elastic model
  int cont = 1;         // cleared after a soft failure of a constituent
  int nonConstant = 0;  // some constituent has field-defined properties
};

// plyIds and thicknesses / angles (degrees): n plies, bottom first;
// distinctIds: the m distinct ply materials; h total thickness (word 39), z0
// laminate offset (word 41). values: 120 reals, undefined where nothing was
// derived. 0, 1 for a refused input or failed step, 13000210 without memory.
int MatLamSynthCompositeProps(int laminateId, int method, const int* plyIds, int n, const int* distinctIds, int m,
                              float h, const float* thicknesses, const float* angles, float z0, float values[120]);

// Reads the distinct ply materials into records and maps every ply to its
// record (plyIndex 1-based). 0, or 1 after a reported failure.
int MAT_LAM_STEP1(const int* distinctIds, int m, const int* plyIds, int n, MatPropRecord* records, int* plyIndex,
                  MatSynthFlags* flags);
// The same with names (32 bytes each, blank-padded) in place of ids.
int MAT_LAM_STEP1_BY_NAME(const char* distinctNames, int m, const char* plyNames, int n, MatPropRecord* records,
                          int* plyIndex, MatSynthFlags* flags);
// Integration through the thickness.
int MAT_LAM_STEP2(const int* plyIndex, const float* thicknesses, const float* angles, int n, float h, float z0,
                  const MatPropRecord* records, const MatSynthFlags& flags, float values[120]);

// Tidy a 3D (2D) result: returns the directionality found, 2 or 3 (4 or 5);
// an orthotropic result gets its off-orthotropic words undefined. With
// flag 0 nothing changes and 3 (5) is returned.
int MAT_COMP_RESULTS2(float values[120], int flag);
int MAT_COMP_RESULTS1(float values[120], int flag);
