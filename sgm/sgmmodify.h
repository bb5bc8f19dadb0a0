// Changing stored curves, surfaces and solids in place: label, geometry and
// topology lists by mode bits, through the record replacement of the
// entity's relation; the cached length or area follows a new blob.
#pragma once

#include <cstdint>

constexpr int SGM_STS_SHARED_GEOMETRY = 38002000;
constexpr int SGM_STS_SOLID_EVAL = 38000452;

// Mode bits of the modifiers.
constexpr int SGM_MODIFY_LABEL = 1;
constexpr int SGM_MODIFY_BLOB = 2;
constexpr int SGM_MODIFY_TOPOLOGY = 4;
constexpr int SGM_MODIFY_KEEP_SHARED = 8;

// Curve: bit 1 label, 2 blob (centre point at 0.5), 4 vertex pair (the
// positive ids of pair, in order). SgmDbModifyCrv first measures a new
// blob into its word 20; the record worker takes it as given. 0 or the
// failing status; the record is unchanged on failure.
int SgmDbModifyCrvRecord(int mode, int curveId, int label, const int32_t* blob, const int* pair);
int SgmDbModifyCrv(int mode, int curveId, int label, int32_t* blob, const int* pair);
// Surface: bit 1 label, 2 blob, 4 edge list of count entries (curve id,
// second word, third word), 8 keep geometry that other entities share in
// its storage (a new blob of the same length is copied over it, else only
// the orientation word changes). SgmDbModifySurface recomputes the area of
// a new blob (word 26).
int SgmDbModifySurfaceRecord(int mode, int surfaceId, int label, const int32_t* blob, int count, const int* curves,
                             const int* second, const int* third);
int SgmDbModifySurface(int mode, int surfaceId, int label, int32_t* blob, int count, const int* curves,
                       const int* second, const int* third);
// Solid: bit 1 label, 2 blob, 4 face list; face entry i is (faces[i],
// second[i], third[i]).
int SgmDbModifySolid(int mode, int solidId, int label, const int32_t* blob, int count, const int* faces,
                     const int* third, const int* second);
// Point: bit 1 label, 2 vertex byte, 4 company-of-origin code, 8 form, 16
// coordinates (the coordinate index follows).
int SgmDbModifyPoint(int mode, int pointId, int label, int vertexByte, int company, int form, const float xyz[3]);
// Label change: type 1 point, 2 curve, 3 surface, 4 solid, 174 plane, 175
// vector; 135 changes nothing (0); any other type 1000052.
int SgmDbModifyEntityLabel(int type, int id, int label);
// Cuts the ties of an entity that other stored geometry refers to by id:
// the edge curves bound to a surface take a copy of its geometry; every
// other referring curve, surface or solid is given its smart refit
// (sgm/sgmrefithook.h) as its new geometry. 0 when nothing refers to it any
// more; 38002000 when a refit fails or no refit is installed; 13000022 for
// a kind other than 2-4, or (after the others are done) for a referring
// entity of another kind; the first failing modification's status.
int SgmUDbBreakAssociations(int kind, int id);
