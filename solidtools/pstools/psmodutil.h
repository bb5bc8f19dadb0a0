// Small services between the stored geometry and the kernel: the 4x4
// placement of a solid or surface, the kernel body or face behind a stored
// solid or surface, volumes and face areas through the kernel's mass
// properties scaled by the stored placement, a copy of a solid's blob, the
// solid two surfaces share, and the tag word of a face blob.
#pragma once

#include <cstdint>

// Statuses beside those of psxformcheck.h.
constexpr int GE_STS_NOT_FOUND = 1;
constexpr int GE_STS_MASS_PROPS = 2;
constexpr int GE_STS_NO_SCALE = 11;
constexpr int GE_STS_NO_COMMON_SOLID = 28;

// The homogeneous placement of a solid (kind 4) or surface (any other
// kind), transposed: the translation in the fourth row, the fourth column
// (0, 0, 0, 1). 0; 7 when it cannot be read; 31 when all twelve values are
// zero.
int GeGetEntityMatrix4(int id, int kind, float matrix[16]);
// The kernel body (face) of a stored solid (surface): cad 1 with the tag,
// or cad 0 and tag 0 for one not held by the solid modeller. 0 or the
// status of the tag lookup (outputs untouched).
int GeSolidBodyTag(int solid, int* cad, int* tag);
int GeSurfaceFaceTag(int surface, int* cad, int* tag);
// The smallest value both lists hold (two single values compared as they
// are, longer lists sorted in place first): 0 with it, 1 when none.
int GeFirstCommonValue(int n1, int* list1, int n2, int* list2, int* value);
// A copy of the solid's blob the caller frees (MemFree, application 7).
// 0; 6 out of memory; 7 when the solid cannot be read.
int GeCopySolidBlob(int solid, int32_t** copy);
// The volume of the solid's kernel body times the cube of the solid's
// scale. A density attribute of the body at or below 0 is set to 1 first.
// 0; 2 when the kernel's mass properties fail; 11 without a scale; 31
// when the body cannot be found.
int PsSolidMassProps(int solid, double* volume);
// The area of the kernel face times the square of the scale of the stored
// surface the face belongs to (the last entity of the first tag record of
// the face). 0, or 1 when the area, the surface or its scale cannot be had.
int PsFaceArea(int modelTag, int face, double* area);
// The blob's cached area (word 26) when not negative; otherwise PsFaceArea
// of the blob's face, stored into word 26.
void PsFaceAreaCached(int32_t* blob, int* status, float* area);
// The area of a surface blob: its cached word 26 when not negative; for a
// CAD face (forms 1010, 1035) PsFaceAreaCached; otherwise, or when that
// gives no positive area, the toolkit's cached area (SgmGetSurfaceAreaCached).
// 0 or the toolkit's status.
int PsSurfaceAreaCached(int32_t* blob, float* area);
// The smallest solid id both surfaces belong to. 0; 6 out of memory; 28
// when either surface has no solid or they share none.
int GeCommonSolidOfSurfaces(int surface1, int surface2, int* solid);
// The word after the header of a face blob (forms 1010, 1035). 0.
int SgmBlobModelTagWord(const int32_t* blob, int* word);
