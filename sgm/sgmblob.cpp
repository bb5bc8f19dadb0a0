// Header words, data part and sub-blob walk of geometry blobs.
#include "sgm/sgmblob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmstatus.h"

namespace {

// Walks the blobs nested in a geometry blob, finds a trimmed surface's parent, and lays down
// headers and reference records. SgmDbWalkGeometry hands the top blob to blobWalkBlob, which calls
// the visitor and then lets blobWalkSubBlobs find the nested blobs by form; blobWalkSub checks the
// bounds and goes back into blobWalkBlob. The file-wide depth counter is shared by nested and
// concurrent walks alike. Positions stored in a blob are 1-based in some forms and plain word
// offsets in others, so the case for a form decides whether one is subtracted.
int sgmWalkDepth = 0;

// Reads of a blob's data part that stay inside the blob: `ok` turns false on
// the first word asked for outside it.
struct BlobDataView {
  int32_t* blob;
  int32_t* d;
  int32_t size;  // words of the data part
  bool ok = true;
  // The index is 64-bit so that sums of stored words cannot wrap before the range test. A refused
  // read gives 0 and `ok` stays false from then on, so a caller may do several reads and test
  // once, but must test before it trusts a 0.
  int32_t at(int64_t i) {
    if (i < 0 || i >= size) {
      ok = false;
      return 0;
    }
    return d[i];
  }
};

// One object serves the whole recursion and is passed as const; `outside` is mutable so that the
// deepest level can still set it.
struct BlobWalk {
  SgmBlobVisitor visitor;
  void* context;
  // Set when a sub-blob position or count points outside its parent.
  mutable bool outside = false;
};

// Ends the walk of the current blob's sub-blobs: what lies outside a blob is
// not visited, and the walk goes on with the parent's next sub-blob.
constexpr int kBlobOutside = -38000003;
// The flag goes with the code so that blobWalkBlob can tell this refusal from a visitor that
// happens to return the same number.
int blobOutside(const BlobWalk& w) {
  w.outside = true;
  return kBlobOutside;
}

// Declared ahead because blobWalkSub and blobWalkBlob call each other.
int blobWalkBlob(const BlobWalk& w, int32_t* blob, int32_t words);

// Walks the sub-blob at word `offset` of the data part: it must lie whole
// inside its parent. `next` receives the word after it.
int blobWalkSub(const BlobWalk& w, BlobDataView& v, int64_t offset, int64_t* next = nullptr) {
  // Six words must be there because the length in word 1 and the header length in word 5 are read
  // from the sub-blob. With a data part of 10 words, offset 4 passes and offset 5 does not. A
  // failed read earlier in the view also ends here, since the offset may have been made from its
  // 0.
  if (!v.ok || offset < 0 || offset + 6 > v.size) return blobOutside(w);
  int32_t* sub = v.d + offset;
  const int32_t words = sub[SGM_BLOB_WORDS];
  // The lower limit also turns away zero and negative lengths, so `next` lies at least six words
  // further on and a sequence cannot stand still.
  if (words < 6 || offset + words > v.size) return blobOutside(w);
  if (next) *next = offset + words;
  return blobWalkBlob(w, sub, words);
}

// `count` sub-blobs, the first at `offset`, each next `gap` words after the
// end of the previous one.
int blobWalkSequence(const BlobWalk& w, BlobDataView& v, int64_t offset, int64_t count, int64_t gap = 0) {
  for (int64_t i = 0; i < count; ++i) {
    int64_t next = 0;
    // A sub-blob that does not fit ends the sequence, because the place of the following one is
    // known only from its length.
    if (int st = blobWalkSub(w, v, offset, &next)) return st;
    offset = next + gap;
  }
  return 0;
}

int blobWalkSubBlobs(const BlobWalk& w, BlobDataView& v, int32_t form) {
  switch (form) {
    case 105: {
      const int64_t n = v.at(0);
      for (int64_t i = 0; i < n; ++i) {
        // The table of 1-based positions starts at word n + 2. For n = 3 the entries are words 5,
        // 6 and 7, and an entry of 20 means data word 19. A count too large for the blob stops at
        // the first entry read outside it.
        const int64_t p = v.at(n + 2 + i);
        if (!v.ok) return blobOutside(w);
        if (int st = blobWalkSub(w, v, p - 1)) return st;
      }
      return 0;
    }
    case 110:
    case 1002:
    case 1012:
      return blobWalkSub(w, v, static_cast<int64_t>(v.at(1)) - 1);
    case 113: {
      if (int st = blobWalkSub(w, v, static_cast<int64_t>(v.at(0)) - 1)) return st;
      // Kind 3 has a second sub-blob, whose position is in word 7. For other kinds the view is
      // tested on the next line, since a failed read of the kind gives 0 and would pass for a blob
      // without one.
      if (v.at(1) == 3) return blobWalkSub(w, v, static_cast<int64_t>(v.at(7)) - 1);
      return v.ok ? 0 : blobOutside(w);
    }
    case 120: {
      const int32_t kind = v.at(0);
      if (kind == 1) return blobWalkSub(w, v, 5);
      if (kind == 2) return blobWalkSub(w, v, 8);
      return v.ok ? 0 : blobOutside(w);
    }
    case 1004:
    case 1026:
    case 2005:
    case 2007:
      return blobWalkSub(w, v, 8);
    case 1005: {
      int64_t first = 1;
      if (v.at(0) == 0) {
        const int64_t n = v.at(1);
        // The two sub-blobs follow a table whose length is worked out here. For n = 2 and 4 in
        // word 8, the first one starts at 5 * (2 + 4 - 1) = 25.
        first = 5 * (n + v.at(5 * n - 2) - 1);
      }
      return blobWalkSequence(w, v, first, 2);
    }
    case 1006:
    case 1023:
      return blobWalkSub(w, v, 3);
    case 1008:
    case 1037:
      // Word 0 is taken as a word offset as it stands, without the subtraction that form 1002
      // needs.
      return blobWalkSub(w, v, v.at(0));
    case 1017:
      return blobWalkSequence(w, v, 0, 3);
    case 1018:
      return blobWalkSequence(w, v, 96, 4);
    case 1024:
      if (v.at(0) < 10) return blobWalkSub(w, v, static_cast<int64_t>(v.at(2)) - 1);
      return v.ok ? 0 : blobOutside(w);
    case 1025: {
      const int64_t n = v.at(0);
      // Two words lie between neighbouring sub-blobs. For n = 2 the first starts at word 5, and if
      // it is 40 words long the second starts at 47.
      return n > 0 ? blobWalkSequence(w, v, n + 3, n, 2) : (v.ok ? 0 : blobOutside(w));
    }
    case 1027: {
      const int32_t kind = v.at(0);
      if (kind == 0) return blobWalkSequence(w, v, 14, 2);
      if (kind == 1) return blobWalkSequence(w, v, 5, 2);
      if (kind == 2 || kind == 3) {
        // The second and third offsets count from word 16, where the first sub-blob starts. They
        // are read before the first sub-blob is walked, so what the visitor does to the blob
        // cannot move them.
        const int64_t second = 16 + static_cast<int64_t>(v.at(1)), third = 16 + static_cast<int64_t>(v.at(2));
        if (int st = blobWalkSub(w, v, 16)) return st;
        if (int st = blobWalkSub(w, v, second)) return st;
        return blobWalkSub(w, v, third);
      }
      return v.ok ? 0 : blobOutside(w);
    }
    case 1028:
      return blobWalkSub(w, v, 2);
    case 1030:
    case 1034: {
      const int64_t m = v.at(4), table = v.at(5);
      for (int64_t k = 1; k < m; ++k) {
        // Entries are ten words apart. For k = 1 the embedded flag is at table + 22 and the offset
        // at table + 25; an entry whose flag is 0 has no sub-blob to walk here.
        const int64_t entry = table + 12 + 10 * k;
        const int32_t embedded = v.at(entry);
        const int64_t at = v.at(entry + 3);
        if (!v.ok) return blobOutside(w);
        if (embedded)
          if (int st = blobWalkSub(w, v, at)) return st;
      }
      return v.ok ? 0 : blobOutside(w);
    }
    case 2004: {
      const int64_t n = v.at(0);
      return n > 0 ? blobWalkSequence(w, v, n + 1, n) : (v.ok ? 0 : blobOutside(w));
    }
    case 2006:
      return blobWalkSequence(w, v, 0, 6);
    case 2008: {
      const int32_t kind = v.at(0);
      if (kind == 0) return blobWalkSequence(w, v, 14, 2);
      if (kind == 1) return blobWalkSequence(w, v, 5, 2);
      return v.ok ? 0 : blobOutside(w);
    }
    case 2009:
      return blobWalkSub(w, v, 4);
    default:
      return 0;
  }
}

// Visits a blob before its sub-blobs. The form and header length are read after the visitor
// returns, so the walk follows the blob as the visitor left it, while the length stays the one
// passed in.
int blobWalkBlob(const BlobWalk& w, int32_t* blob, int32_t words) {
  ++sgmWalkDepth;
  // The destructor brings the depth back on the early returns as well as the normal one.
  struct Leave {
    ~Leave() { --sgmWalkDepth; }
  } leave;
  // The visitor gets a depth that starts at 0 for the top blob, one less than SgmDbWalkDepth
  // reports at that moment. A nonzero answer is handed up through the levels and ends the walk.
  if (int st = w.visitor(blob, words, sgmWalkDepth - 1, w.context)) return st;
  const int32_t form = blob[SGM_BLOB_FORM];
  if (SgmValidGeometryForm(&form) < 0) {
    std::printf(" SgmDbWalkGeometry - Unknown Geometry Type %d\n", form);
    return 0;
  }
  // Word 5 is read only when the blob is long enough to have it. With h = 28 and 40 words the data
  // part starts at word 27 and has 13 words; h = 41 is still accepted and gives an empty data
  // part.
  const int32_t h = words > SGM_BLOB_HEADER_LENGTH ? blob[SGM_BLOB_HEADER_LENGTH] : 0;
  if (h < 1 || h > words + 1) return 0;
  BlobDataView v{blob, blob + h - 1, words - (h - 1)};
  const int st = blobWalkSubBlobs(w, v, form);
  // The refusal becomes 0 at the level of the blob whose sub-blob did not fit, and the flag is
  // cleared so that the parent's remaining sub-blobs are judged afresh.
  if (st == kBlobOutside && w.outside) {
    w.outside = false;
    return 0;
  }
  return st;
}

}  // namespace

int SgmValidGeometryForm(const int32_t* form) {
  if (!form) return -1;
  const int32_t f = *form;
  if ((f >= SGM_FORM_CURVE_FIRST && f <= SGM_FORM_CURVE_LAST) ||
      (f >= SGM_FORM_SURFACE_FIRST && f <= SGM_FORM_SURFACE_LAST) ||
      (f >= SGM_FORM_SOLID_FIRST && f <= SGM_FORM_SOLID_LAST))
    return f;
  return -1;
}

int SgmDbGetBlobGeometryPtr(const int32_t* blob) {
  if (!blob) return SGM_REPORT("MSG_SGM_NO_BLOB_PROVIDED", SGM_STS_BAD_INPUT);
  return blob[SGM_BLOB_HEADER_LENGTH];
}

// Word 5 counts from 1, hence the subtraction: a surface header of 28 puts the first data word at
// blob word 27.
int32_t* SgmBlobGeomData(int32_t* blob) { return blob + blob[SGM_BLOB_HEADER_LENGTH] - 1; }
const int32_t* SgmBlobGeomData(const int32_t* blob) { return blob + blob[SGM_BLOB_HEADER_LENGTH] - 1; }
int32_t* SgmBlobGeomData2(int32_t* blob) { return SgmBlobGeomData(blob); }

int SgmBlobExtraHeaderWords(const int32_t* blob) { return blob[SGM_BLOB_HEADER_LENGTH] - SGM_BLOB_STANDARD_HEADER; }

int SgmDbWalkDepth() { return sgmWalkDepth; }
void SgmDbSetWalkDepth(int depth) { sgmWalkDepth = depth; }

int SgmDbWalkGeometry(int32_t* blob, int32_t words, SgmBlobVisitor visitor, void* context) {
  if (!visitor) return 0;
  if (!blob || words < 2) return SGM_REPORT("MSG_SGM_NO_BLOB_PROVIDED", SGM_STS_BAD_INPUT);
  return blobWalkBlob(BlobWalk{visitor, context}, blob, words);
}

int SgmBlobGetParentOffset(const int32_t* blob, int* offset, const int32_t** origin) {
  if (offset) *offset = 0;
  if (origin) *origin = blob;
  if (!blob || !offset) return SGM_REPORT("(*status = ( 38000000 + 3 ))", SGM_STS_BAD_INPUT);
  const int32_t* base = blob;
  // References are followed first, so from here on the words come from the base geometry, and the
  // offset found counts from `base`, which may not be the blob passed in.
  if (int st = DbGetBaseSurfaceDefn(blob, &base)) return SGM_REPORT("status", st);
  const int32_t form = base[0], h = base[SGM_BLOB_HEADER_LENGTH], words = base[SGM_BLOB_WORDS];
  int result = 0;
  if (form == SGM_FORM_TRIMMED_SURFACE) {
    result = h;
  } else if (form == SGM_FORM_COMPOSITE_TRIM_SURFACE) {
    const int64_t size = static_cast<int64_t>(words) - (h - 1);
    const int32_t* d = base + h - 1;
    // The member table's offset is in data word 5. It is read only when the data part has that
    // word, and -1 makes the next test refuse.
    const int64_t table = size > 5 ? d[5] : -1;
    if (table < 0 || table + 15 >= size) return SGM_REPORT("(*status = ( 38000000 + 3 ))", SGM_STS_BAD_INPUT);
    const int64_t t = d[table + 15];
    if (t < 0 || t + 5 >= size) return SGM_REPORT("(*status = ( 38000000 + 3 ))", SGM_STS_BAD_INPUT);
    // Adds member 0's own header length, data word t + 5, to its place in the base. With h = 28, t
    // = 100 and a member header of 28 the result is 155, which is word 154 counted from 0.
    result = static_cast<int>(h + t - 1 + d[t + 5]);
  } else {
    return SGM_REPORT("status", SGM_STS_NOT_TRIMMED);
  }
  *offset = result;
  if (origin) *origin = base;
  return 0;
}

namespace {

// Every header is laid down by the one initialiser of the numerics layer.
void blobHeaderInit(int bodyStart, const int* form, const int* company, const int* matrixGiven, const float* matrix,
                    int* headerLength, int32_t* blob) {
  *headerLength = GeomBlobHeaderInit(bodyStart, *form, *company, matrixGiven ? *matrixGiven : 0, matrix, blob);
}

}  // namespace

void SGM_BLOB_HEADER_INIT_22(const int* form, const int* company, const int* matrixGiven, const float* matrix,
                             int* headerLength, int32_t* blob) {
  blobHeaderInit(SGM_CURVE_HEADER, form, company, matrixGiven, matrix, headerLength, blob);
}
void SGM_BLOB_HEADER_INIT(const int* form, const int* company, const int* matrixGiven, const float* matrix,
                          int* headerLength, int32_t* blob) {
  blobHeaderInit(SGM_SURFACE_HEADER, form, company, matrixGiven, matrix, headerLength, blob);
}
void SGM_BLOB_HEADER_INIT_29(const int* form, const int* company, const int* matrixGiven, const float* matrix,
                             int* headerLength, int32_t* blob) {
  blobHeaderInit(SGM_SOLID_HEADER, form, company, matrixGiven, matrix, headerLength, blob);
}

namespace {

// A reference of `form` to the entity `id` at `record`: the header of the
// geometry the chain of references from `id` ends at, its form code in the
// header's last word, then the id and its record key.
int blobMakeReference(int id, int32_t* record, int32_t form, int32_t header, int (*find)(int32_t, RecordKey*),
                      int (*baseOf)(const int32_t*, const int32_t**)) {
  if (!record || id < 1) return SGM_REPORT("(*status = ( 38000000 + 3 ))", SGM_STS_BAD_INPUT);
  // The record itself is passed to the base lookup below, so form, header length, id and key are
  // filled in before that call.
  record[0] = form;
  record[5] = header;
  record[header] = id;
  RecordKey key{0, 0};
  if (const int st = find(id, &key)) return st;
  std::memcpy(record + header + 1, &key, sizeof key);
  // The reference is followed with its length stated; a failure leaves that word as it was.
  const int32_t words = record[SGM_BLOB_WORDS];
  record[SGM_BLOB_WORDS] = header + 3;
  const int32_t* base = nullptr;
  if (const int st = baseOf(record, &base)) {
    record[SGM_BLOB_WORDS] = words;
    return st;
  }
  // The base header overwrites the form, length and header words just set, which is why they are
  // written again after the copy. For a curve, words 0-20 are copied, word 21 takes the base form,
  // word 22 the id and words 23-24 the key, 25 words in all.
  std::copy(base, base + header - 1, record);
  record[0] = form;
  record[SGM_BLOB_WORDS] = header + 3;
  record[5] = header;
  record[header - 1] = base[0];
  return 0;
}

}  // namespace

int SgmBlobMakeCurveReference(int curveId, int32_t* record) {
  return blobMakeReference(curveId, record, SGM_FORM_CURVE_REFERENCE, SGM_CURVE_HEADER, mDbFindCurve,
                           DbGetBaseCurveDefn);
}
int SgmBlobMakeReference(int surfaceId, int32_t* record) {
  return blobMakeReference(surfaceId, record, SGM_FORM_SURFACE_REFERENCE, SGM_SURFACE_HEADER, mDbFindSurface,
                           DbGetBaseSurfaceDefn);
}
int SgmBlobMakeSolidReference(int solidId, int32_t* record) {
  return blobMakeReference(solidId, record, SGM_FORM_SOLID_REFERENCE, SGM_SOLID_HEADER, mDbFindSolid,
                           DbGetBaseSolidDefn);
}
