// The CAD geometry definitions update that every database open runs: each
// Parasolid CAD model's part is received again from the transmit data its
// record holds, a model-tag table maps the tag values the part's entities
// carry to their new kernel tags, and every CAD-linked blob and model-tag
// record is brought up to date with them. Unigraphics models are reached
// through an interface this system does not have.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

constexpr int32_t SGM_CAD_PARASOLID = 101867;
constexpr int32_t SGM_CAD_UNIGRAPHICS = 101254;
constexpr int SGM_STS_PART_LOADED = 21011001;

// (model id, part tag) pairs of the parts an update loaded, in load order.
using SgmCadPartList = std::vector<std::pair<int32_t, int32_t>>;

// Splits a model name at the first blank-separated word that holds one of
// "~/:\]": the words before it go to `leading`, that word and the rest to
// `rest`; a one-word name goes whole to `leading` without trailing blanks.
// Both buffers hold the name. 0.
int SgmSplitModelName(const char* name, char* leading, char* rest);

// The Unigraphics state (0 to 3) and the evaluator lists of forms 118 and
// 1029, emptied at every roll-in.
int SgmUnigraphicsState();
void SgmSetUnigraphicsState(int state);
void SgmDbCadResetState();

// 101254 updates the Unigraphics models, 101867 the Parasolid models; any
// other kind gives 0. A negative kind is the update after the merge of a
// second database: each Parasolid part gets that database's conversion
// factor (its real preference 307), and a part already loaded (21011001) or
// a blob whose model has no part (-1) is no failure. Failures print their status line and, for a part that
// cannot be loaded or reached, "Fatal Error: Unable to load Parasolid
// kernel." or "Fatal Error: Unable to access Parasolid geometry.".
int SgmDbCadUpdateGeometryDefs(int kind);
// The roll-in's update: the Unigraphics update, then, when a Parasolid model
// exists, the Parasolid update; a database whose parts were loaded is
// committed with them. The first non-zero status.
int SgmDbCadOpenUpdate();

// Receives the model's part from its stored transmit data, through a
// temporary file ".\<part name>-ps<version, 4 digits>.xmt_txt" in the
// current directory: 0 with the part tag, 21011001 with the tag of the part
// of that name already loaded, or a failure status.
int SgmDbCadLoadModelPart(int32_t model, int32_t* part);
// The stored geometry of a point (kind 1), curve (2), surface (3) or solid
// (4), taken for writing: 0 or the lookup's status.
int SgmDbEntityBlobForWrite(int kind, int32_t id, int32_t** blob);
// The key of a model's temporary transmit file, without ".xmt_txt".
void SgmDbCadModelPartKey(const char* partName, int32_t version, char* key, int size);
// Adds the part's row to the model-tag table: its bodies, faces with their
// surfaces, edges with their curves and vertices with their points, one
// entry per tag value they carry (old "KORVIN_TAG" values migrated). 0 or
// -1 when the table cannot grow.
int SgmDbCadBuildTagTable(int32_t part, int sortFlag);

// Refreshes a CAD-linked entity (kind 1 point to 4 solid) from the model-tag
// table: its blob's kernel tags and its model-tag records. 0, -1 for a model
// without a usable part, or a status; a failed walk leaves the stored blob
// as it was.
int EdsPsBlobUpdate(int kind, int32_t id, const int32_t* blob, const SgmCadPartList& parts);
// The curve (2), surface (3) or solid (4) part of EdsPsBlobUpdate on a
// private copy of the entity's blob (word 1 its length, checked by the
// caller): the copy's CAD-linked blobs refreshed by the walk, then written
// over the stored geometry; for a solid its own first tag entry as well.
// Other kinds give 0.
int EdsPsBlobUpdateEntity(int kind, int32_t id, int32_t* copy, const SgmCadPartList& parts);
// The walk's visitor: a CAD-linked blob (forms 112, 1010, 1035) gets its
// tag entry's new kernel tag in its last header word and in the entry;
// other blobs 0. context is the pair list (SgmCadPartList).
int EdsPsBlobUpdateCallback(int32_t* blob, int32_t offset, int depth, void* context);

// The Unigraphics walk of a blob (mode 0: update; below 0: mark the tag
// records its CAD-linked blobs name; above 0: set their tag ids to the mode).
int SgmUnigraphicsBlobWalk(int32_t* blob, int mode);
// Mode 0 walks a curve, surface or solid blob as above; mode 2 deletes the
// entity when nothing uses it; others 0.
int SgmUnigraphicsBlobUpdate(int kind, int32_t id, int ignored, int32_t* blob, int mode);
// Makes a tag record's id negative (marked); a missing record is ignored.
int SgmDbMarkCadModelTag(int32_t tag);
// Kind 101254: marks every tag record a CAD-linked blob names, then unmarks
// the marked records and deletes the unmarked records of non-external models
// that no entity uses. Other kinds give 0.
int SgmDbCadSweepGeometryDefs(int kind);
