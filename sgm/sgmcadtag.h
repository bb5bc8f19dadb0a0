// CAD model tags: the CAD words of geometry blobs, and the tag records
// (relation 5) that tie database geometry to kernel entities of CAD models.
// Blob words: form 112 holds the kernel tag in word 21 and the tag id in
// word 22; forms 1010 and 1035 hold the kernel tag in the last header word
// (D[0]) and the tag id in D[1], unless bit value 8 of D[2] is set: then D[1]
// is the id of the database surface itself, whose first tag is the blob's.
#pragma once

#include <cstdint>

constexpr int SGM_STS_NOT_CAD_FORM = 13000022;

// 1 for forms 112, 1010 and 1035.
int SgmBlobIsCadLinked(const int32_t* blob);
int SgmBlobIsForm1035(const int32_t* blob);
// The blob's kernel tag: 0, or 13000022 for another form.
int SgmBlobGetCadTag(const int32_t* blob, int* tag);
