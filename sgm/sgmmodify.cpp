// Changing stored curves, surfaces and solids in place.
#include "sgm/sgmmodify.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geommodify.h"
#include "db/pref/dbpref.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "utilities/memory/mem.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmrefithook.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurfedge.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"
#include "sgm/sgmxmtregister.h"

namespace {

constexpr int kModGeometryTolerancePref = 303;
constexpr float kModDefaultTolerance = 0.005f;
constexpr int kModCurveLengthWord = 20, kModSurfaceAreaWord = 26, kModSolidVolumeWord = 27;
constexpr int kModBadKind = 13000022;
constexpr int32_t kModCadFace = 1010;
constexpr int kModRefitApplication = 15;

// Words of the three record kinds: centre, blob key, list count and key,
// record size; list stride and entity kind.
struct ModLayout {
  // The centre, blobKey, count and listKey members are word offsets into the stored record, and
  // words is how much of it modModifyRecord copies. For a surface that is 17 words, with the
  // centre point in words 5 to 7 and the list count in word 11.
  int centre, blobKey, count, listKey, words, stride, kind;
};
constexpr ModLayout kModCurve{5, 8, 11, 12, 17, 1, 2};
constexpr ModLayout kModSurface{5, 9, 11, 12, 17, 3, 3};
constexpr ModLayout kModSolid{5, 9, 11, 12, 14, 3, 4};

// The preference is read again on each call and nothing is kept between calls; when the read
// fails, 0.005 stands in.
float modTolerancePref() {
  float t = 0;
  return DbFGetRealPref(kModGeometryTolerancePref, &t) == 0 ? t : kModDefaultTolerance;
}

// Words of a point's geometry block.
constexpr int kModPointBlockWords = 6;

// The words of the entity-heap block at `key`, checked against its page to hold at least `words`
// words; null with the status when it is not there or is shorter.
int32_t* modAt(RecordKey key, std::int64_t words, int* status) {
  int32_t* a = nullptr;
  *status = dbBlockWords(key, words, 1, &a);
  return a;
}

// The key is copied as bytes, so its word offset need not suit the alignment of RecordKey.
void modSetKey(int32_t* record, int word, RecordKey k) { std::memcpy(record + word, &k, sizeof k); }

// Puts the words in a new heap block of count * 4 bytes, so 6 words take 24 bytes. The block
// belongs to the caller, who has to link it into a record or free it.
int modCopyBlock(const int32_t* words, int count, RecordKey* key) {
  if (int st = dbMalloc(0, count * 4, key)) return st;
  int st = 0;
  int32_t* out = modAt(*key, count, &st);
  if (!out) return st;
  std::memcpy(out, words, static_cast<std::size_t>(count) * 4);
  return 0;
}

using ModReadFn = int (*)(int32_t, void**);
using ModReplaceFn = int (*)(void*, void*);

// The common pattern: image of the record, the new parts, the replacement.
int modModifyRecord(int mode, int id, int label, const int32_t* blob, const float* centre,
                    const std::vector<int32_t>& list, int listCount, const ModLayout& lay, ModReadFn read,
                    ModReplaceFn replace) {
  void* record = nullptr;
  if (int st = read(id, &record)) return st;
  // All changes go into this private copy, so a failing allocation further down leaves the stored
  // record as it was.
  std::vector<int32_t> image(static_cast<const int32_t*>(record), static_cast<const int32_t*>(record) + lay.words);
  RecordKey newBlob{0, 0}, newList{0, 0};
  bool blobAllocated = false, listAllocated = false;
  if (mode & SGM_MODIFY_BLOB) {
    // Word 1 of a blob is its length in words, and just that many are copied. A caller that
    // shortens a blob therefore only has to lower this word.
    if (int st = modCopyBlock(blob, blob[1], &newBlob)) return st;
    blobAllocated = true;
    modSetKey(image.data(), lay.blobKey, newBlob);
    if (centre) std::memcpy(image.data() + lay.centre, centre, 3 * sizeof(float));
  }
  if (mode & SGM_MODIFY_TOPOLOGY) {
    // The count is in entries, not words: two edges of a surface give a count of 2 and a list
    // block of 6 words. With an empty list only this word of the image changes.
    image[static_cast<std::size_t>(lay.count)] = listCount;
    if (!list.empty()) {
      if (int st = modCopyBlock(list.data(), static_cast<int>(list.size()), &newList)) {
        // No record refers to the new blob yet, so it would be lost if it were not freed here.
        if (blobAllocated) (void)dbFree(0, newBlob);
        return st;
      }
      listAllocated = true;
      modSetKey(image.data(), lay.listKey, newList);
    }
  }
  if (mode & SGM_MODIFY_LABEL) image[1] = label;
  if (!(mode & (SGM_MODIFY_LABEL | SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY))) return 0;
  // The record is fetched again because the allocations came after the first read; the replacement
  // does not rely on the earlier pointer.
  if (int st = read(id, &record)) return st;
  // Until the replacement succeeds the new blocks are owned here and are freed on failure.
  // Afterwards the record refers to them and they must stay.
  if (int st = replace(record, image.data())) {
    if (blobAllocated) (void)dbFree(0, newBlob);
    if (listAllocated) (void)dbFree(0, newList);
    return st;
  }
  // The CAD-linked pieces of new geometry are registered again.
  if (mode & SGM_MODIFY_BLOB) return EdsPsRetagEntityGeometry(0, lay.kind, id);
  return 0;
}

int modReadCurve(int32_t id, void** r) { return mDbGetCurveWriteKeyId(id, r); }
int modReadSurface(int32_t id, void** r) { return mDbGetSurfaceWriteKeyId(id, r); }
int modReadSolid(int32_t id, void** r) { return mDbGetSolidWriteKeyId(id, r); }

// The CAD face's flag word D[2] (word 29 plus the extra header words) gets
// the bit of value 4; when its bit of value 2 was set, that bit is cleared
// and the blob ends at D[2]. false when the blob is too short to hold D[2].
bool modMarkCadFaceWords(int32_t* blob, int32_t available) {
  // The length is tested first because counting the extra header words needs a complete header.
  // The offset is then summed in 64 bits, so a large extra count cannot wrap round and pass the
  // range test.
  if (available <= SGM_BLOB_HEADER_LENGTH) return false;
  const std::int64_t flagWord = std::int64_t{29} + SgmBlobExtraHeaderWords(blob);
  if (flagWord < 0 || flagWord >= available) return false;
  // A flag word of 2 becomes 6 and then 4, and 3 ends as 5; both also shorten the blob. A flag
  // word of 1 becomes 5 and the length stays.
  blob[flagWord] |= 4;
  if (blob[flagWord] & 2) {
    blob[flagWord] &= ~2;
    // Word 5 serves as the offset of D[1]. Without extra header words it is 28 and D[2] is word
    // 29, so the new length is 30 words.
    blob[1] = blob[5] + 2;
  }
  return true;
}

// Only the length word shrinks when the blob is cut; the vector keeps its size. The dropped tail
// is left out later, when modModifyRecord copies by the length word.
bool modMarkCadFaceEdges(std::vector<int32_t>* blob) {
  return modMarkCadFaceWords(blob->data(), static_cast<int32_t>(blob->size()));
}

// A stored CAD face at `key` marked in place (its length word held against its block, its flag word
// against its length); any other stored blob is left as it is.
int modMarkStoredCadFace(RecordKey key) {
  int32_t* stored = nullptr;
  if (int st = dbBlobWrite(key, &stored)) return st;
  // The marking runs only for a CAD face, thanks to the short circuit, and its false result is the
  // one way to reach the damage report below.
  if (stored[0] != kModCadFace || modMarkCadFaceWords(stored, stored[1])) return 0;
  return dbRecordDamaged(key, "holds a CAD face whose header runs past its length");
}

// Area of a new surface blob into its word 26 (a composite's from its
// parent sub-blob).
void modSurfaceArea(int32_t* blob) {
  // A CAD face keeps whatever its word 26 holds; no area is computed for it here.
  if (blob[0] == 1010) return;
  float area = -1;
  // The word reads -1 while the area is being computed, so no earlier area stands in the blob
  // during the call.
  std::memcpy(blob + kModSurfaceAreaWord, &area, sizeof area);
  if (blob[0] == 1030) {
    int offset = 0;
    const int32_t* origin = nullptr;
    // The parent is used only when it lies inside this same blob. An offset below 29 would put its
    // start before the blob, and such a composite is measured as a whole instead.
    if (SgmBlobGetParentOffset(blob, &offset, &origin) == 0 && origin == blob && offset >= 29) {
      // The offset counts from 29 words ahead of its target, so 29 is the blob's own start and an
      // offset of 61 puts the parent at word 32.
      int32_t* parent = blob + (offset - 29);
      std::memcpy(parent + kModSurfaceAreaWord, &area, sizeof area);
      SgmGetBlobSurfaceArea(parent, &area);
      std::memcpy(blob + kModSurfaceAreaWord, &area, sizeof area);
      return;
    }
  }
  SgmGetBlobSurfaceArea(blob, &area);
  std::memcpy(blob + kModSurfaceAreaWord, &area, sizeof area);
}

}  // namespace

// Works up the chain of references: giving a referring entity new geometry goes through the
// modifiers below, which first call this routine for that entity. Entities handled before a
// failure keep their new geometry.
int SgmUDbBreakAssociations(int kind, int id) {
  if (kind < 2 || kind > 4) return kModBadKind;
  try {
    std::vector<std::pair<int32_t, int32_t>> hosts;
    int32_t hostKind = 0, hostId = 0;
    int st = mDbGetFirstEntityAssoc(kind - 1, id, &hostKind, &hostId);
    // The referring entities are gathered before the first change, because cutting a tie alters
    // the very associations this walk steps through. Their kinds are one lower than the kinds
    // passed in: 1 curve, 2 surface, 3 solid.
    for (; st == 0; st = mDbGetNextEntityAssoc(&hostKind, &hostId)) hosts.emplace_back(hostKind, hostId);
    int status = 0;
    for (const auto& [k, h] : hosts) {
      if (kind == 3 && k == 1) {
        const int rc = SgmDbUnbindEdgeCurveFromSurface(h, id);
        if (rc == 0) continue;
        // Shared geometry is the one failure that does not end the work: the edge curve then goes
        // on to the refit below like any other referring entity.
        if (rc != SGM_STS_SHARED_GEOMETRY) return rc;
      }
      // Any other user takes the smart refit of its own geometry.
      const SgmSmartRefitFn refit = SgmSmartRefitHook();
      if (!refit) return SGM_STS_SHARED_GEOMETRY;
      const int32_t* stored = nullptr;
      int rd = kModBadKind;
      if (k == 1) rd = SgmUGetCurveBlobById(h, &stored);
      if (k == 2) rd = SgmUGetSurfaceBlobById(h, &stored);
      if (k == 3) rd = SgmUGetSolidBlobById(h, &stored);
      // The starting value of rd survives for a kind outside 1 to 3. The status is kept for the
      // end and the loop goes on, so the remaining entities are still released.
      if (rd == kModBadKind) {
        status = kModBadKind;
        continue;
      }
      if (rd) return rd;
      // The refit works on a private copy, as its input is not const and the stored blob must not
      // change before the modifier replaces it.
      std::vector<int32_t> copy(stored, stored + stored[1]);
      int32_t* fresh = nullptr;
      if (refit(copy.data(), 1, -1.0, &fresh) != 0 || !fresh) {
        // The refit may hand back its input as the result. That memory belongs to the vector, so
        // only a different pointer is freed, here and after the modification.
        if (fresh && fresh != copy.data()) MEM_FREE(kModRefitApplication, fresh);
        return SGM_STS_SHARED_GEOMETRY;
      }
      int rc = 0;
      if (k == 1) rc = SgmDbModifyCrv(SGM_MODIFY_BLOB, h, 0, fresh, nullptr);
      if (k == 2) rc = SgmDbModifySurface(SGM_MODIFY_BLOB, h, 0, fresh, 0, nullptr, nullptr, nullptr);
      if (k == 3) rc = SgmDbModifySolid(SGM_MODIFY_BLOB, h, 0, fresh, 0, nullptr, nullptr, nullptr);
      if (fresh != copy.data()) MEM_FREE(kModRefitApplication, fresh);
      if (rc) return rc;
    }
    return status;
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}

// Takes the blob as it is, without measuring it; SgmDbModifyCrv is the entry that looks after the
// length word. A new blob first releases the entities that refer to the curve, then gives the
// record its centre.
int SgmDbModifyCrvRecord(int mode, int curveId, int label, const int32_t* blob, const int* pair) {
  if (!(mode & (SGM_MODIFY_LABEL | SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY))) return 0;
  try {
    float centre[3] = {0, 0, 0};
    if (mode & SGM_MODIFY_BLOB) {
      if (!blob) return SGM_REPORT("status", SGM_STS_BAD_INPUT);
      if (int st = SgmUDbBreakAssociations(2, curveId)) return st;
      float r[12];
      int st = 0;
      SgmCurveEvaluate(blob, 0.5f, 0, r, &st);
      // Only status 1 counts as a failure here, as for surfaces, whereas SgmDbModifySolid refuses
      // any nonzero status.
      if (st == 1) return SGM_REPORT("status", SGM_STS_CURVE_EVAL);
      std::copy(r, r + 3, centre);
    }
    std::vector<int32_t> list;
    // Ids that are zero or negative are dropped: the pair {7, 0} stores one vertex with a count of
    // 1, and a null pair stores a count of 0.
    if ((mode & SGM_MODIFY_TOPOLOGY) && pair)
      for (int i = 0; i < 2; ++i)
        if (pair[i] > 0) list.push_back(pair[i]);
    return modModifyRecord(mode, curveId, label, blob, centre, list, static_cast<int>(list.size()), kModCurve,
                           modReadCurve, dbModifyCurveRecord);
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}

int SgmDbModifyCrv(int mode, int curveId, int label, int32_t* blob, const int* pair) {
  if (blob && (mode & SGM_MODIFY_BLOB)) {
    const float tol = modTolerancePref();
    float measure = 0;
    int degenerate = 0;
    if (int st = SgmDbCheckDegenerate(2, tol, blob, nullptr, 0, nullptr, nullptr, &measure, &degenerate))
      return SGM_REPORT("status", st);
    float stored = 0;
    std::memcpy(&stored, blob + kModCurveLengthWord, sizeof stored);
    // A length under the tolerance is plausible for an edge that starts and ends at one vertex, so
    // it is recomputed only when the ends differ. With a tolerance of 0.005 and a stored -1, the
    // pair {4, 9} leads to a new length and {4, 4} keeps the word.
    if (stored < tol) {
      bool recompute = false;
      if (mode & SGM_MODIFY_TOPOLOGY) {
        recompute = pair && pair[0] != pair[1];
      } else {
        int a = 0, b = 0;
        // Without a new pair the stored vertices decide. A missing vertex, given as 0, counts as
        // different ends, and a failed lookup leaves the length alone.
        recompute = SgmDbGetEdgeVertexIds(curveId, &a, &b) == 0 && (a != b || a == 0 || b == 0);
      }
      if (recompute) {
        float length = 0;
        SgmCalcCurveLength(blob, &length);
        std::memcpy(blob + kModCurveLengthWord, &length, sizeof length);
      }
    }
  }
  return SgmDbModifyCrvRecord(mode, curveId, label, blob, pair);
}

int SgmDbModifySurfaceRecord(int mode, int surfaceId, int label, const int32_t* blob, int count, const int* curves,
                             const int* second, const int* third) {
  if (!(mode & (SGM_MODIFY_LABEL | SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY))) return 0;
  try {
    // A CAD face whose edges change is marked in its flag word D[2]: the
    // new blob's copy, or the stored blob itself.
    std::vector<int32_t> flagged;
    if (mode & SGM_MODIFY_TOPOLOGY) {
      if ((mode & SGM_MODIFY_BLOB) && blob && blob[0] == kModCadFace) {
        // The caller's blob is const, so the mark goes into a copy, and blob points to that copy
        // for the rest of the routine. The vector is declared outside this block to keep it alive
        // until the record is written.
        flagged.assign(blob, blob + blob[1]);
        if (!modMarkCadFaceEdges(&flagged)) return SGM_REPORT("status", SGM_STS_BAD_INPUT);
        blob = flagged.data();
      } else if (!(mode & SGM_MODIFY_BLOB)) {
        void* record = nullptr;
        if (int rd = mDbGetSurfaceWriteKeyId(surfaceId, &record)) return rd;
        RecordKey key;
        std::memcpy(&key, static_cast<const int32_t*>(record) + kModSurface.blobKey, sizeof key);
        if (int st = modMarkStoredCadFace(key)) return SGM_REPORT("status", st);
      }
    }
    float centre[3] = {0, 0, 0};
    if (mode & SGM_MODIFY_BLOB) {
      if (!blob) return SGM_REPORT("status", SGM_STS_BAD_INPUT);
      double r[21];
      int st = 0;
      // The blob is evaluated before any association is cut, so one that fails here leaves the
      // referring entities untouched.
      SrfevlDbl(blob, 0.5, 0.5, 0, r, &st);
      if (st == 1) return SGM_REPORT("status", SGM_STS_CURVE_EVAL);
      for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(r[i]);
      if (int brk = SgmUDbBreakAssociations(3, surfaceId)) {
        // Only the shared-geometry status can be tolerated, and only when the caller set the keep
        // bit; every other failure is returned.
        if (brk != SGM_STS_SHARED_GEOMETRY || !(mode & SGM_MODIFY_KEEP_SHARED)) return brk;
        // Shared geometry stays in its storage: a blob of the same length
        // is copied over it, else only the orientation word changes.
        void* record = nullptr;
        if (int rd = mDbGetSurfaceWriteKeyId(surfaceId, &record)) return rd;
        RecordKey key;
        std::memcpy(&key, static_cast<const int32_t*>(record) + kModSurface.blobKey, sizeof key);
        int32_t* inPlace = nullptr;
        if (int st = dbBlobWrite(key, &inPlace)) return SGM_REPORT("status", st);
        if (inPlace[1] <= SGM_BLOB_HEADER_LENGTH)
          return SGM_REPORT("status", dbRecordDamaged(key, "holds a surface shorter than its header"));
        // A new blob of 120 words replaces a stored one of 120 words completely, while against a
        // stored one of 96 words only word 4 is taken over. The block itself is never resized, so
        // its key stays valid for the entities sharing it.
        if (inPlace[1] == blob[1])
          std::copy(blob, blob + blob[1], inPlace);
        else
          inPlace[4] = blob[4];
        // The geometry is already in place, so the bit is cleared to keep modModifyRecord from
        // allocating another blob. A label or edge list in the same call is still applied.
        mode &= ~SGM_MODIFY_BLOB;
      }
    }
    std::vector<int32_t> list;
    if (mode & SGM_MODIFY_TOPOLOGY) {
      for (int i = 0; i < count; ++i) list.insert(list.end(), {curves[i], second[i], third[i]});
    }
    return modModifyRecord(mode, surfaceId, label, blob, centre, list, count, kModSurface, modReadSurface,
                           dbModifySurfaceRecord);
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}

// Writes the area into the caller's own blob before handing it on. With an edge list the edges are
// checked first: a degenerate face gets area 0 without any integration.
int SgmDbModifySurface(int mode, int surfaceId, int label, int32_t* blob, int count, const int* curves,
                       const int* second, const int* third) {
  if (blob && (mode & SGM_MODIFY_BLOB)) {
    if (mode & SGM_MODIFY_TOPOLOGY) {
      int degenerate = 0;
      if (count > 0 && !curves) return SGM_REPORT("status", SGM_STS_BAD_INPUT);
      if (int st = SgmDbFaceEdgesDegenerate(count, curves, modTolerancePref(), &degenerate))
        return SGM_REPORT("status", st);
      if (degenerate) {
        const float zero = 0;
        std::memcpy(blob + kModSurfaceAreaWord, &zero, sizeof zero);
      } else {
        modSurfaceArea(blob);
      }
      (void)SgmDbTrackGeometryId(2, surfaceId);
    } else {
      modSurfaceArea(blob);
    }
  }
  return SgmDbModifySurfaceRecord(mode, surfaceId, label, blob, count, curves, second, third);
}

// The parameters come as faces, third, second, while a stored entry is face, second, third. Keep
// that order in mind when calling, since swapping the two arrays compiles without complaint.
int SgmDbModifySolid(int mode, int solidId, int label, const int32_t* blob, int count, const int* faces,
                     const int* third, const int* second) {
  if (!(mode & (SGM_MODIFY_LABEL | SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY))) return 0;
  try {
    float centre[3] = {0, 0, 0};
    std::vector<int32_t> copy;
    if (mode & SGM_MODIFY_BLOB) {
      if (!blob) return SGM_REPORT("status", SGM_STS_BAD_INPUT);
      if (int st = SgmUDbBreakAssociations(4, solidId)) return st;
      copy.assign(blob, blob + blob[1]);
      // A solid with its own definition gets its centre by evaluation at the middle of the unit
      // cube, and its cached volume is set to -1 in the copy, leaving the caller's blob alone.
      // Other forms carry the centre in words 28 to 30.
      if (DbIsSolidFormWithDefn(blob[0]) > 0) {
        const float unknown = -1;
        std::memcpy(copy.data() + kModSolidVolumeWord, &unknown, sizeof unknown);
        double r[33];
        int st = 0;
        SolevlDbl(copy.data(), 0.5, 0.5, 0.5, 0, r, &st);
        if (st != 0) return SGM_REPORT("status", SGM_STS_SOLID_EVAL);
        for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(r[i]);
      } else {
        std::memcpy(centre, blob + 28, sizeof centre);
      }
    }
    std::vector<int32_t> list;
    if (mode & SGM_MODIFY_TOPOLOGY)
      for (int i = 0; i < count; ++i) list.insert(list.end(), {faces[i], second[i], third[i]});
    return modModifyRecord(mode, solidId, label, copy.empty() ? blob : copy.data(), centre, list, count, kModSolid,
                           modReadSolid, dbModifySolidRecord);
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}

// The mode bits are the point's own: 2 is the vertex byte and 8 the form, not the blob and
// keep-shared bits used above. Coordinates, form and company live in a separate six-word block,
// the label and vertex byte in the record.
int SgmDbModifyPoint(int mode, int pointId, int label, int vertexByte, int company, int form, const float xyz[3]) {
  if (!(mode & 31)) return 0;
  void* record = nullptr;
  if (int st = mDbGetPointReadKeyId(pointId, &record)) return SGM_REPORT("status", st);
  int32_t image[10];
  std::memcpy(image, record, sizeof image);
  const int32_t oldLabel = image[1];
  RecordKey oldBlock;
  std::memcpy(&oldBlock, image + DB_POINT_GEOM_KEY / 4, sizeof oldBlock);
  int blockSt = 0;
  const int32_t* old = modAt(oldBlock, kModPointBlockWords, &blockSt);
  if (!old) return SGM_REPORT("status", blockSt);
  int32_t block[6];
  std::memcpy(block, old, sizeof block);
  const bool newBlock = (mode & (4 | 8 | 16)) != 0;
  if (mode & 4) block[2] = company;
  if (mode & 8) block[0] = form;
  if ((mode & 16) && !xyz) return SGM_REPORT("status", SGM_STS_BAD_INPUT);
  if (mode & 16) std::memcpy(block + 3, xyz, 3 * sizeof(float));
  if (mode & 1) image[1] = label;
  if (mode & 2) reinterpret_cast<unsigned char*>(image)[8] = static_cast<unsigned char>(vertexByte);
  RecordKey key{0, 0};
  if (int st = mDbFindPoint(pointId, &key)) return SGM_REPORT("status", st);
  // A changed label goes through the relation's own relabelling before the image is written back;
  // an unchanged one skips that step.
  if (image[1] != oldLabel)
    if (int st = DbRelabelGeomRecord(DB_REL_POINT, pointId, image[1])) return SGM_REPORT("status", st);
  if (newBlock) {
    RecordKey fresh{0, 0};
    if (int st = modCopyBlock(block, 6, &fresh)) return SGM_REPORT("status", st);
    std::memcpy(image + DB_POINT_GEOM_KEY / 4, &fresh, sizeof fresh);
    // The comparison is by bytes, so going from 0.0 to -0.0 counts as a move. A moved point leaves
    // the index under its old coordinates and is entered again under the new ones; a change of
    // form or company alone leaves the index as it is.
    if (std::memcmp(block + 3, old + 3, 3 * sizeof(float)) != 0) {
      float before[3];
      std::memcpy(before, old + 3, sizeof before);
      if (int st = mDbRemovePointKeys(before, pointId)) return SGM_REPORT("status", st);
      float after[3];
      std::memcpy(after, block + 3, sizeof after);
      if (int st = mDbAddPointKey(after, pointId, key)) return SGM_REPORT("status", st);
    }
    (void)dbFree(0, oldBlock);
  }
  // The writable record is fetched last, and the whole image, including the key of any new block,
  // goes over it in one copy.
  if (int st = mDbGetPointWriteKeyId(pointId, &record)) return SGM_REPORT("status", st);
  std::memcpy(record, image, sizeof image);
  return 0;
}

int SgmDbModifyEntityLabel(int type, int id, int label) {
  // For types 1 to 4 the mode holds only the label bit, so the null blobs, lists and coordinates
  // passed along are not read.
  switch (type) {
    case 2:
      return SgmDbModifyCrvRecord(SGM_MODIFY_LABEL, id, label, nullptr, nullptr);
    case 3:
      return SgmDbModifySurfaceRecord(SGM_MODIFY_LABEL, id, label, nullptr, 0, nullptr, nullptr, nullptr);
    case 4:
      return SgmDbModifySolid(SGM_MODIFY_LABEL, id, label, nullptr, 0, nullptr, nullptr, nullptr);
    case 1:
      return SgmDbModifyPoint(SGM_MODIFY_LABEL, id, label, 0, 0, 0, nullptr);
    case 174:
      return SgmDbModifyPlane(SGM_MODIFY_LABEL, id, label, nullptr);
    case 175:
      return SgmDbModifyVector(SGM_MODIFY_LABEL, id, label, nullptr);
    case 135:
      return 0;
    default:
      return SGM_REPORT("status", SGM_STS_NOT_ASM_ENTITY);
  }
}
