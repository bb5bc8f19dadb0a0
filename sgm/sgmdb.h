// Geometry database services of the geometry layer, as the in-memory
// database uses them: hard-geometry query and the geometry blob walker.
#pragma once

#include <cstdint>

#include "db/util/dbhooks.h"

// cad_model record word (byte offset) asking for tags left without entities
// to be deleted: the model's external flag (word 259). Removing an entity's
// tags is SgmDbUnlinkEntityModelTags (sgm/sgmcadtag.h).
constexpr int32_t SGM_CAD_MODEL_REMOVE_ORPHAN_TAGS = 1036;

// Sets `flag` to 1 when the entity (type 1 point to 4 solid) is hard
// geometry: marked with SgmDbSetHardGeometry, or taking part in a
// hard-geometry pair itself, through its vertices, edges or faces (a
// surface's edges, not their vertices), or through a user one level up that
// is a hard entity; else 0. Always 0.
int SgmDbIsHardGeometry(int type, int32_t id, int* flag);
void SgmDbSetHardGeometry(int type, int32_t id, int flag);
void SgmDbClearHardGeometry();

// Blob header: form in word 0, header length (words) in word 5.
constexpr int SGM_BLOB_FORM = DB_BLOB_FORM;
constexpr int SGM_BLOB_HEADER_LENGTH = DB_BLOB_HEADER_LENGTH;
constexpr int SGM_BLOB_STANDARD_HEADER = 28;

// Called with each blob and the walk's depth (0 for the top blob); a
// non-zero result ends the walk and is returned.
using SgmBlobVisitor = DbBlobVisitor;

// Runs the visitor on the blob of `words` words and then, depth first, on
// each of its sub-blobs (the walk's depth argument is 0 for the given blob).
// The first non-zero visitor result ends the walk and is returned. A form
// outside the curve, surface and solid ranges prints " SgmDbWalkGeometry -
// Unknown Geometry Type <form>" and its walk gives 0. A sub-blob position or
// count that points outside its parent ends the walk of that parent's
// sub-blobs (nothing outside a blob is read); a null blob gives 38000003.
int SgmDbWalkGeometry(int32_t* blob, int32_t words, SgmBlobVisitor visitor, void* context);
// Header length (word 5) minus the standard 28 words.
int SgmBlobExtraHeaderWords(const int32_t* blob);

// Add the curve to the point's edges, respectively the surface to the curve's
// faces (nothing when already listed); 0 or the failing status.
int SgmDbAddCurveTopoRef(int32_t point, int32_t curve);
int SgmDbAddSurfaceTopoRef(int32_t curve, int32_t surface);
// Face orientation check of a parametric solid's six face entries against
// the sides of its parameter cube (sgm/sgmfaceorient.cpp): 1 when an entry
// carried a wrong code (with repair set, the codes are corrected; with print
// set, each finding goes to standard error), 0 when all were right or the
// solid is a B-rep or extruded body (2002, 2010, 2011); else a status.
int SgmUDbCheckSolidFaceOrientation(int32_t solid, int repair, int print);
