// Values of the variables of a load/BC at its evaluation points, and vectors
// given in a local coordinate frame turned into global components. Every
// argument by address, arrays by their first element; 0, or -1 after a
// reported failure.
#pragma once

// MATH_VEC_ZERO_SMALL and MATH_VEC_ZERO_SMALL_DBL clean the values.
#include "geom/math/mathvec.h"

// Vectors of a frame's components into global ones: LBC_VEC_LOCAL_TO_GLOBAL of
// db/fem/coord/dbframevec.h. The second form takes the steps in the other
// order: the vectors times the frame's axes, then the points into the frame
// and the vectors onto its curvilinear basis. Frame 0 leaves the vectors.
int LBC_VEC_LOCAL_TO_GLOBAL2(const int* frameId, const int* n, const float* points, float* vectors);
// Rectangular components to the cylindrical (2) or spherical (3) basis at
// each point (frame coordinates, angles in degrees); type 1 changes nothing.
void LBC_RECT_TO_CURVILINEAR(const float* points, const int* type, const int* n, float* vectors);

// One value per point: the constant for field id 0, else the field at the
// points' coordinates. The entity arguments describe the points for fields
// defined on FEM entities: a field of values on elements gives each element
// point the value of its element at its node position, which the second
// pass-through argument holds per point when it is not null (else the
// element's own value; the null value where the field has none). The two
// pass-through arguments go to the field evaluation.
int LBC_GET_SCALAR_VALUES(const int* n, const int* stride, const float* coords, const float* constant,
                          const int* fieldId, const int* kind, const int* entityIds, const float* natural,
                          const int* subCode, const void* passA, const void* passB, float* values);
// Three values per point: a vector field for component 1 gives all three
// (a null component at the first point flags that component -1); otherwise
// each component is its field's values, its constant, or 0 when flagged -1.
int LBC_GET_VEC_VALUES(const int* n, const int* stride, const float* coords, const float* constants,
                       const int* fieldIds, int* componentFlags, const int* kind, const int* entityIds,
                       const float* natural, const int* subCode, const void* passA, const void* passB, float* values);
// The single-set routines over sets of points (per-set point counts), the
// entity kind normalised first (elements and their faces and edges to 124).
int LBC_EVAL_SCALAR_SETS(const int* sets, const int* pointsPerSet, const int* stride, const float* coords,
                         const float* constant, const int* fieldId, const int* kind, const int* entityIds,
                         const float* natural, const int* subCode, const void* passA, const void* passB, float* values);
int LBC_EVAL_VECTOR_SETS(const int* sets, const int* pointsPerSet, const int* stride, const float* coords,
                         const float* constants, const int* fieldIds, int* componentFlags, const int* kind,
                         const int* entityIds, const float* natural, const int* subCode, const void* passA,
                         const void* passB, float* values);
// Component c (1-based) of n 3-vectors from n reals.
void LBC_SCATTER_COMPONENT(const float* reals, const int* n, const int* c, float* vectors);
// Values of the active variables at the points of one or two application
// regions: a block of 3 x (total points) reals per active variable.
int LBC_EVAL_VAR_VALUES(const int* variableCount, const int* vectorFlags, const int* unused1, int* componentFlags,
                        const int* fieldIds, const float* constants, const int* activeFlags, const int* unused2,
                        const int* regionCount, const int* entitiesPerRegion, const int* pointsPerEntity,
                        const int* kinds, const int* entityIds, const float* natural, const int* subCodes,
                        const void* passA, const float* coords, const void* passB, float* values);
