// Completion and checks of a material property record by directionality:
// dependent words are filled in, the 3D elasticity matrix (words 54 to 74)
// and the 2D stiffness (words 75 to 80) derived where the data allow, and
// the first incomplete group named. Undefined words (MatNullReal) are not
// given; a word that is undefined in the record and holds a field id in the
// field-flag record is field-defined.
#pragma once

// Result codes.
enum : int {
  MAT_COMPLETE_OK = 0,          // complete, matrices derived
  MAT_COMPLETE_PARTIAL = 1,     // a group is partly given (category, index)
  MAT_COMPLETE_NO_ELASTIC = 2,  // no elastic data at all
  MAT_COMPLETE_FAILED = 3       // elastic data given, derivation failed
};

// Categories of the invalid-property message.
enum : int {
  MAT_CAT_ENGINEERING = 1,
  MAT_CAT_ELASTICITY = 2,
  MAT_CAT_STIFFNESS2D = 3,
  MAT_CAT_THERMAL = 4,
  MAT_CAT_MOISTURE = 5,
  MAT_CAT_CONDUCTIVITY = 6
};

struct MatCompletion {
  int category = 0;  // of the first partly given group
  int index = 0;     // of its first missing member, in message order
  // Field-defined members of each group.
  int fieldElastic = 0;
  int fieldThermal = 0;
  int fieldMoisture = 0;
  int fieldConductivity = 0;
};

// record and flags: 120 words each (word k at index k - 1).
int MAT_COMPLETE_ISO(float* record, const float* flags, MatCompletion* out);
int MAT_COMPLETE_ORTHO(float* record, const float* flags, MatCompletion* out);
int MAT_COMPLETE_ANISO(float* record, const float* flags, MatCompletion* out);
int MAT_COMPLETE_2DORTHO(float* record, const float* flags, MatCompletion* out);
int MAT_COMPLETE_2DANISO(float* record, const float* flags, MatCompletion* out);

// E, NU and G from any two of E, NU, G, bulk modulus K and Lame constant L
// (undefined words are missing); 1 on a zero divisor, else 0.
int MAT_ISO_FROM_TWO(float* E, float* NU, float* G, const float* K, const float* L);
// G = E / (2 (1 + NU)); 1 when 1 + NU is 0.
int MAT_ISO_SHEAR(const float* E, float* G, const float* NU);
// Plane-stress stiffness (3 by 3 by columns) of E1, E2, NU12, G12 taken from
// a 9-word constant block.
void MAT_ORTHO2D_STIFFNESS(const float eng[9], float Q[9], int* failed);
// Full symmetric 6 by 6 from the given terms of words 54 to 74 (others 0).
void MAT_FILL_ANISO(float full[36], const float* record);
// 1 when the given isotropic E, NU, G disagree by more than 1 percent.
int MAT_ISO_CONSISTENT(const float* record);
// 1 when an orthotropic record is not transversely isotropic about axis 1.
int MAT_TRANSISO_CONSISTENT(const float* record);
// 1 when every |value| <= tolerance.
int MAT_ALL_WITHIN(const float* values, int n, float tolerance);
