// The geometry blob: form codes, company-of-origin codes, the header words
// and data part, the sub-blob walk and the place of a trimmed surface's
// parent.
#pragma once

#include <cstdint>

#include "sgm/sgmdb.h"

// Form codes of word 0: curves 101-121, surfaces 1001-1050, solids
// 2001-2020; points, planes and vectors carry 10, 20 and 30.
enum SgmGeometryForm : int32_t {
  SGM_FORM_POINT = 10,
  SGM_FORM_PLANE = 20,
  SGM_FORM_VECTOR = 30,
  SGM_FORM_CURVE_FIRST = 101,
  SGM_FORM_COMPOSITE_CURVE = 105,
  SGM_FORM_CURVE_ON_SURFACE = 110,
  SGM_FORM_MDC_CURVE = 112,
  SGM_FORM_OFFSET_CURVE = 113,
  SGM_FORM_MDC_V9_CURVE = 118,
  SGM_FORM_CURVE_REFERENCE = 119,
  SGM_FORM_PLANE_PROJECT_CURVE = 120,
  SGM_FORM_CURVE_LAST = 121,
  SGM_FORM_SURFACE_FIRST = 1001,
  SGM_FORM_NURB_SURFACE = 1001,
  SGM_FORM_TRIMMED_SURFACE = 1002,
  SGM_FORM_MDC_SURFACE = 1010,
  SGM_FORM_MDC_V9_SURFACE = 1029,
  SGM_FORM_COMPOSITE_TRIM_SURFACE = 1030,
  SGM_FORM_SURFACE_REFERENCE = 1031,
  SGM_FORM_ORDINARY_COMPOSITE_TRIM_SURFACE = 1034,
  SGM_FORM_MDC_PARENT_SURFACE = 1035,
  SGM_FORM_SURFACE_LAST = 1050,
  SGM_FORM_SOLID_FIRST = 2001,
  SGM_FORM_ORDINARY_BODY = 2002,
  SGM_FORM_EXTRUDED_BODY = 2010,
  SGM_FORM_SOLID_REFERENCE = 2012,
  SGM_FORM_SOLID_LAST = 2020
};

// Company-of-origin codes of word 2.
enum SgmCompanyOfOrigin : int32_t {
  SGM_COO_UNKNOWN = -1,
  SGM_COO_KORVIN = 52054,
  SGM_COO_UNIGRAPHICS = 101254,
  SGM_COO_CATIA = 40686,
  SGM_COO_PROENGINEER = 22058,
  SGM_COO_IGES = 62738,
  SGM_COO_EUCLID = 32465,
  SGM_COO_PDES = 112762,
  SGM_COO_CADDS = 22085,
  SGM_COO_PARASOLID = 101867
};

// Header words of curves, surfaces and solids.
constexpr int SGM_BLOB_WORDS = 1;
constexpr int SGM_BLOB_COMPANY = 2;
constexpr int SGM_BLOB_TRANSFORM_FLAG = 3;
constexpr int SGM_BLOB_DIRECTION = 4;
constexpr int SGM_BLOB_MATRIX = 6;
constexpr int SGM_CURVE_HEADER = 22;
constexpr int SGM_SURFACE_HEADER = 28;
constexpr int SGM_SOLID_HEADER = 29;
// Cached measures: curve length, surface area, solid volume.
constexpr int SGM_CURVE_LENGTH_WORD = 20;
constexpr int SGM_SURFACE_AREA_WORD = 26;
constexpr int SGM_SOLID_VOLUME_WORD = 27;

// The form when it lies in 101-121, 1001-1050 or 2001-2020, else -1.
int SgmValidGeometryForm(const int32_t* form);

// Word 5 of the blob: the 1-based position of its first data word. A null
// blob is reported ("MSG_SGM_NO_BLOB_PROVIDED") and gives 38000003.
int SgmDbGetBlobGeometryPtr(const int32_t* blob);

// The data part D of the blob: word (word 5) - 1.
int32_t* SgmBlobGeomData(int32_t* blob);
const int32_t* SgmBlobGeomData(const int32_t* blob);
int32_t* SgmBlobGeomData2(int32_t* blob);

// The nesting depth of the walk in progress: 1 while the visitor runs on the
// blob given to SgmDbWalkGeometry, 2 on its sub-blobs, ...; 0 outside a walk.
int SgmDbWalkDepth();
// Sets the walk depth (a caller that starts a fresh walk resets it to 0).
void SgmDbSetWalkDepth(int depth);

// The 1-based position of the data part of the blob's base trimmed surface
// (1002) or member 0 of its base composite trim surface (1030), counted from
// *origin: the given blob, or the stored base when the blob is a surface
// reference (1031). 38000402 for another base form, the lookup's status when
// a reference cannot be resolved, 38000003 for a null blob or a member table
// outside the blob; offset 0 on failure.
int SgmBlobGetParentOffset(const int32_t* blob, int* offset, const int32_t** origin = nullptr);

constexpr int SGM_STS_NOT_TRIMMED = 38000402;

// Header initialisers of a curve (22 words), surface (28) and solid (29)
// blob, every argument by reference: the words before the first data word
// zeroed; form, company and header length set; with a matrix (matrixGiven
// non-zero) its 12 reals in words 6-17 and word 3 = 1 (a surface: -1 when
// the determinant of its 3x3 part is negative), else the identity and word 3
// = 0; the ranges end at 1.0 and the cached measure is -1.0. Each forwards
// to GeomBlobHeaderInit (geom/math/blobheader.h).
void SGM_BLOB_HEADER_INIT_22(const int* form, const int* company, const int* matrixGiven, const float* matrix,
                             int* headerLength, int32_t* blob);
void SGM_BLOB_HEADER_INIT(const int* form, const int* company, const int* matrixGiven, const float* matrix,
                          int* headerLength, int32_t* blob);
void SGM_BLOB_HEADER_INIT_29(const int* form, const int* company, const int* matrixGiven, const float* matrix,
                             int* headerLength, int32_t* blob);

// Words of the references to a curve (119), a surface (1031) and a solid
// (2012): the header, the referenced id and its two-word record key.
constexpr int SGM_CURVE_REFERENCE_WORDS = SGM_CURVE_HEADER + 3;
constexpr int SGM_SURFACE_REFERENCE_WORDS = SGM_SURFACE_HEADER + 3;
constexpr int SGM_SOLID_REFERENCE_WORDS = SGM_SOLID_HEADER + 3;
// Writes the reference to the entity by id at `record` (room for its
// reference words): the header of the geometry at the end of the chain of
// references from the id (for a surface, a trimmed surface on the way gives
// way to its parent), whose form code goes into the header's last word, then
// the id and its record key in the id index. 0; 38000003 for a null record or
// an id below 1; the database's status when the id or a referenced entity is
// not found, the record then incomplete and not to be stored.
int SgmBlobMakeCurveReference(int curveId, int32_t* record);
int SgmBlobMakeReference(int surfaceId, int32_t* record);
int SgmBlobMakeSolidReference(int solidId, int32_t* record);
