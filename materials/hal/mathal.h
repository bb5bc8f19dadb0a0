// Halpin-Tsai synthesis: the 120 property words of a fibre-in-matrix
// composite (composite method 3). Elastic constants from the Halpin-Tsai
// equations, expansion from Levin's two-phase relation, density,
// conductivity and the scalar words 23 and 30 by the rule of mixtures.
#pragma once

#include "materials/lam/matlam.h"

// Fibre geometry codes.
enum : int {
  MAT_HAL_CONTINUOUS_FIBRES = 1,
  MAT_HAL_DISCONTINUOUS_FIBRES = 2,
  MAT_HAL_CONTINUOUS_RIBBONS = 3,
  MAT_HAL_DISCONTINUOUS_RIBBONS = 4,
  MAT_HAL_PARTICLES = 5
};

// option: transverse option of geometry 1 (1 G23, 2 NU23); userParams: the
// nine parameters xi are used as given, else computed into xi. 0 when the
// derivation ran, 1 otherwise, 13000210 without memory.
int MatHalSynthCompositeProps(int compositeId, int method, int fibreId, int matrixId, int geometry, int option,
                              int userParams, float vf, float vm, const float ratios[2], float xi[9],
                              float values[120]);

// Volume fractions: 1 refuses (sum not above 0); a sum below 0.999999 is
// reported and accepted.
int MAT_HAL_STEP1(float vf, float vm);
// Reads and checks the fibre and the matrix by name.
int MAT_HAL_STEP2(const char* fibreName, const char* matrixName, int geometry, MatPropRecord* fibre,
                  MatPropRecord* matrix, MatSynthFlags* flags);
// The Halpin-Tsai parameters of the geometry; nuM is the matrix's word 7.
void MAT_HAL_STEP3(int geometry, float vf, int option, const float ratios[2], float nuM, float xi[9]);
// The derivation of the 120 words.
int MAT_HAL_STEP4(int geometry, float vf, float vm, int option, const float xi[9], const MatPropRecord& fibre,
                  const MatPropRecord& matrix, const MatSynthFlags& flags, float values[120]);
// The equations: nine constants E11 E22 E33 NU12 NU23 NU31 G12 G23 G31.
void MAT_HALPIN_TSAI(int geometry, float vf, float vm, int option, const float xi[9], const MatPropRecord& fibre,
                     const MatPropRecord& matrix, float constants[9]);
// alpha = mean + (S - Sbar)(Sm - Sf)^-1 (alpham - alphaf); the mean alone
// when Sm - Sf is singular. Compliances 6 by 6 by columns.
void MAT_LEVIN_EXPANSION(const float fractions[2], const float alphaF[6], const float alphaM[6], const float* Sf,
                         const float* Sm, const float* S, float alpha[6]);
