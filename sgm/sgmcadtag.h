// CAD model tags: the CAD words of geometry blobs, and the tag records
// (relation 5) that tie database geometry to kernel entities of CAD models.
// Blob words: form 112 holds the kernel tag in word 21 and the tag id in
// word 22; forms 1010 and 1035 hold the kernel tag in the last header word
// (D[0]) and the tag id in D[1], unless bit value 8 of D[2] is set: then D[1]
// is the id of the database surface itself, whose first tag is the blob's.
#pragma once

#include <cstdint>

// Entity kinds of the tag queries.
constexpr int SGM_CAD_KIND_POINT = 1, SGM_CAD_KIND_CURVE = 2, SGM_CAD_KIND_SURFACE = 3, SGM_CAD_KIND_SOLID = 4;

constexpr int SGM_STS_NOT_CAD_FORM = 13000022;

// 1 for forms 112, 1010 and 1035.
int SgmBlobIsCadLinked(const int32_t* blob);
int SgmBlobIsForm1035(const int32_t* blob);
// The blob's kernel tag: 0, or 13000022 for another form.
int SgmBlobGetCadTag(const int32_t* blob, int* tag);
// The blob's tag id (0 first): 0, the status of the surface's first-tag
// lookup under bit 8, or 13000022 for another form.
int SgmBlobGetModelTagId(const int32_t* blob, int* tagId);
// The database entity tied to the blob: the stored surface under bit 8, else
// the one curve (form 112) or surface (forms 1010, 1035) of its tag. 13000138
// when there is not exactly one or for another form; a lookup status.
constexpr int SGM_STS_NOT_ONE_ENTITY = 13000138;
int SgmBlobGetModelTagEntity(const int32_t* blob, int* entity);
// 1 when a form-1010 or 1035 blob under bit 8 names the surface; else 0.
int SgmBlobRefersToSurface(const int32_t* blob, int surface);

// Entity kinds: 1 point, 2 curve, 3 surface, 4 solid.
// 1 when the entity's first tag belongs to a Parasolid model (101867) and
// its geometry is CAD-linked; 0 otherwise and on any failure.
int SgmDbIsCadEntity(int kind, int id);
// Of the entity's first tag: the kernel tag, the handle (256 characters and
// a terminator), the model id. The lookup's status on failure.
int SgmDbGetEntityCadTag(int kind, int id, int* kernelTag);
int SgmDbGetEntityModelHandle(int kind, int id, char* handle);
int SgmDbGetEntityCadModel(int kind, int id, int* model);
// The entities of the first tag record (in id order) that names the kernel
// tag (or holds exactly the handle) and has entities; the walk's end status
// when there is none, or after the last.
int SgmDbFirstEntityOfCadTag(int kernelTag, int* kind, int* id);
int SgmDbNextEntityOfCadTag(int* kind, int* id);
int SgmDbFirstEntityOfHandle(const char* handle, int* kind, int* id);
int SgmDbNextEntityOfHandle(int* kind, int* id);
// With kind and id 0, the first entity of the handle built from the part
// name and handle number; otherwise the next one of that tag. (0, 0) at the
// end or when the pair repeats the one before. 0.
int SgmDbFindEntityByHandle(const char* partName, int handleNumber, int ignored, int* kind, int* id);
// The handle text of a part name and a handle: the name's length (at most
// 99) as two characters, the name, blanks up to 130 characters, then the
// handle's length as two characters and the handle.
void SgmComposeHandleText(const char* partName, const char* handle, char* text);
// 1 when the surface is CAD-linked, its kernel surface (a face's surface) is
// a cone (class 4003) and it evaluates at (0, 0); the point. Else 0.
int SgmDbEvalCadSurfaceIfClass(int surface, double point[3]);

// Creates tag records of the model for entities of one kind: one record for
// m entities (n = 1), or one record per entity (n = m); each gets handles[i]
// (up to 256 characters), kernelTags[i] and handleKinds[i], and the
// attribute values (a key present already is passed over). 0, -1 for other
// n and m, or the first failing status.
int SgmDbCCadModelTagEntry(int model, int kind, int n, int m, int nValues, const char* const* handles,
                           const int* kernelTags, const int* handleKinds, const int* entityIds, const int* keys,
                           const double* values);
// The id of the tag record created last by SgmDbCCadModelTagEntry.
int SgmDbLastCreatedModelTag();
// Appends (key, value); 13000004 when the key is present already.
constexpr int SGM_STS_DUPLICATE = 13000004;
int SgmDbAddCadModelTagValue(int tag, int key, double value);
// Changes the fields the mask chooses (1 model, 2 handle, 4 kernel tag,
// 8 handle kind, 16 the values) and keeps the indexes in step. 0 or the
// first failing status.
int SgmDbModifyCadModelTag(int mask, int tag, int model, const char* handle, int kernelTag, int handleKind, int nValues,
                           const int* keys, const double* values);
// Every failure of the two operations above is reported (SGM_REPORT).
// Removes the entity's tag associations; a tag of an external model left
// without entities is deleted. With the session's cleanup flag set and no
// point, curve, surface or solid left, every CAD model goes
// (SgmDbDeleteAllCadModels). 0 or the first failing status.
int SgmDbUnlinkEntityModelTags(int kind, int id);
// Deletes every CAD model but the embedded-geometry model, with its tags and
// their entities. 0 or the first failing status.
int SgmDbDeleteAllCadModels();
