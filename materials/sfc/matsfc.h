// Short-fibre synthesis: the 120 property words of a short-fibre composite
// (composite method 4) from one unidirectional component, its stiffness,
// expansion and conductivity averaged over a normal distribution of fibre
// orientations sampled with a fixed generator.
#pragma once

#include "materials/lam/matlam.h"

// dimension: 1 in-plane (one angle), 2 spatial (two correlated angles);
// n samples; angles and deviations in degrees; rho the correlation. 0, 1
// for a refusal or failed step, 13000210 without memory.
int MatSfcSynthCompositeProps(int compositeId, int method, int componentId, int dimension, int n, float theta1,
                              float sigma1, float theta2, float sigma2, float rho, float values[120]);

// Reads and checks the component; *is3D is 0 for a 2D component.
int MAT_SFC_STEP1(const char* componentName, int dimension, MatPropRecord* record, int* is3D, MatSynthFlags* flags);
// In-plane distribution of a 3D component.
int MAT_SFC_STEP2(float theta1, float sigma1, int n, const MatPropRecord& record, const MatSynthFlags& flags,
                  float values[120]);
// Spatial distribution of a 3D component.
int MAT_SFC_STEP3(float theta1, float theta2, float sigma1, float sigma2, float rho, int n, const MatPropRecord& record,
                  const MatSynthFlags& flags, float values[120]);
// In-plane distribution of a 2D component.
int MAT_SFC_STEP4(float theta1, float sigma1, int n, const MatPropRecord& record, const MatSynthFlags& flags,
                  float values[120]);

// count draws in [0, 1): s = (8189 s + 55397) mod 262144, value s / 262144.
// A state of -1 starts at 31415, another negative state from the clock.
void MAT_RANDOM(int* state, int count, float* values);
// Orientation of the mean direction (degrees), 3 by 3 by columns.
void MAT_SFC_BASE_ROTATION(float a, float b, float R[9]);
// Rotation of one sample from its two deviations (degrees).
void MAT_SFC_SAMPLE_ROTATION(float b, float a, float R[9]);

// Progress display of the orientation sampling: start (with the text of
// message 28003066, at most 100 characters), update (percentage done) and
// end. A null member, and every member until hooks are installed, does
// nothing.
struct MatSfcProgressHooks {
  void (*start)(const char* text);
  void (*update)(int percent);
  void (*end)();
};
// Installs the hooks and returns the previous ones.
MatSfcProgressHooks MatSfcSetProgressHooks(const MatSfcProgressHooks& hooks);
