// Support routines of the load/BC evaluation: the nodes of an element
// entity, geometry blobs and natural coordinates of nodes on them, value
// orientation and frame transforms, the FEM-region dispatcher, imposing a
// value on linear systems and tensor-product weights. Every argument by
// address, arrays by their first element; 0, or -1 after a reported failure
// unless stated.
#pragma once

#include "utilities/memory/membase.h"

// Node ids of an entity: for kind 2 the given nodes; else the nodes of the
// element's face (sub-entity code 17) or edge (18) numbered subNumber, or of
// the whole element. A failed read is reported and its status returned.
int LBC_ELEM_ENTITY_NODES(const int* kind, const int* entityId, const int* subCode, const int* subNumber,
                          const int* givenCount, const int* givenNodes, int* count, int* nodeIds);
// Reads the curve (kind 2) or surface (3) into a block of the memory pool;
// *poolIndex its index, and for a surface *propertyIndex the block of its
// general-surface properties. Solids (4) are not read by this system's
// geometry services; they and other kinds are an error.
int LBC_GET_GEO_BLOB(const int* kind, const int* id, MemWordIndex* poolIndex, MemWordIndex* propertyIndex);
// Natural coordinates (3 per node) of the nodes on the geometry blob: on a
// curve the parameter of the nearest point (then 0, 0), on a surface the
// (u, v) of the nearest point within its trimming (then 0); kinds other
// than 2 to 4 give zeros. Points cannot be mapped into solids here (-1).
int LBC_NODE_UVW_ON_GEO(const int* kind, const MemWordIndex* poolIndex, const int* blob, const int* count,
                        const int* nodeIds, float* uvw);

// Values: per variable a block of 3 reals per point. Where a point's test
// direction points against its reference direction, the first component of
// each variable's value is negated (null values stay).
void LBC_ORIENT_VALUES(const int* variableCount, const int* pointCount, const float* testDirections,
                       const float* referenceDirections, float* values);
// Null components become 0; then each value v at a point becomes
// T (S^T v), T and S the point's target and source frames (3 x 3, row by
// row, 9 reals per point).
void LBC_VALUES_TO_FRAMES(const int* variableCount, const int* pointCount, const float* targetFrames,
                          const float* sourceFrames, float* values);

// The FEM regions of a load/BC: nothing for region count 0, LBC_FEM_REGION1
// for 1, LBC_FEM_REGION2 for 2 (arguments as theirs).
int LBC_FEM_REGION(const int* lbcId, const void* unread2, const int* modeRecord, const int* regionCount,
                   const int* appRegionIds, const int* entitiesPerRegion, const int* pointsPerEntity,
                   const int* entityKinds, const int* entityIds, const int* entitySubIds, const int* nodePositions,
                   const int* variableCount, const int* variableIds, const int* vectorFlags, const void* unread15,
                   const void* unread16, const void* unread17, const float* values, const int* fieldIds,
                   const int* dataKinds, const void* unread21, const int* valuedCount);

// Imposes x(k) = values(i) (k from 1) on each system A x = B(., i); A is
// n x n and B n x m, both stored column after column.
void MATH_IMPOSE_VALUE(float* a, float* b, const int* k, const int* n, const int* m, const float* values);
// Weights of a tensor-product grid of nu x nv points (2 to 4 each) at
// (u, v): w((j - 1) nu + i) = bv(j) bu(i).
void MATH_TENSOR_WEIGHTS(const float* u, const float* v, const int* nu, const int* nv, float* weights);
