/*
 * Ties stored geometry back to live solid-kernel entities when a database is opened or merged.
 * SgmDbCadOpenUpdate drives this through SgmDbCadUpdateGeometryDefs: the Parasolid pass loads a
 * part per internal model, builds a table from tag values to kernel entities, then rewrites the
 * kernel tags in blobs and tag records. The Unigraphics pass walks the same blobs with a visitor
 * whose task depends on a shared walk mode and which acts only in state 3. The sweep uses that
 * visitor to mark tags still in use, then deletes the internal tag records that have neither a
 * mark nor an entity.
 */
#include "sgm/sgmcadupdate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/dbfrag.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/merge/dbmerge.h"
#include "db/util/dbrel.h"
#include "db/util/dbsession.h"
#include "geom/eval/evrec/evrecord.h"
#include "geom/eval/evrec/evrecordeval.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcad.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmparttag.h"
#include "sgm/sgmps.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmxmt.h"
#include "sm/misc/smutil.h"
#include "utilities/message/message.h"

namespace {

// DB_CAD_MODEL_CODE is a byte offset; divided by 4 it indexes the record read as 32-bit words.
constexpr int32_t kModelCodeWord = DB_CAD_MODEL_CODE / 4;

// State shared by the Unigraphics functions. The interface state is 0 after a reset, 1 for an
// interface version that is refused, 2 for version 0 and 3 for version 1; the visitor acts only in
// state 3. The walk mode is set by SgmUnigraphicsBlobWalk just before each walk and read by the
// visitor.
struct UpdateState {
  int unigraphics = 0;
  std::vector<void*> curveRecords;  // evaluator records of form-118 blobs
  std::vector<void*> surfaceRecords;
  int walkMode = 0;
};
UpdateState& updateState() {
  static UpdateState s;
  return s;
}

// The entities of a kind, ascending; the walk's end is no failure.
std::vector<int32_t> idsOf(int kind) {
  std::vector<int32_t> ids;
  int32_t id = 0;
  int (*first)(int32_t*) = nullptr;
  int (*next)(int32_t*) = nullptr;
  switch (kind) {
    case SGM_CAD_KIND_POINT:
      first = mDbGetFirstPoint, next = mDbGetNextPoint;
      break;
    case SGM_CAD_KIND_CURVE:
      first = mDbGetFirstCurve, next = mDbGetNextCurve;
      break;
    case SGM_CAD_KIND_SURFACE:
      first = mDbGetFirstSurface, next = mDbGetNextSurface;
      break;
    default:
      first = mDbGetFirstSolid, next = mDbGetNextSolid;
      break;
  }
  // The list is complete before the caller touches a record, so changes made while looping over it
  // do not fall in the middle of a first/next walk.
  for (int st = first(&id); st == 0; st = next(&id)) ids.push_back(id);
  return ids;
}

// The stored geometry of an entity, taken for writing.
int entityBlob(int kind, int32_t id, int32_t** blob) {
  void* address = nullptr;
  int st = 0;
  int32_t offset = 0;
  switch (kind) {
    case SGM_CAD_KIND_POINT:
      st = mDbGetPointWriteKeyId(id, &address), offset = DB_POINT_GEOM_KEY;
      break;
    case SGM_CAD_KIND_CURVE:
      st = mDbGetCurveWriteKeyId(id, &address), offset = DB_CURVE_GEOM_KEY;
      break;
    case SGM_CAD_KIND_SURFACE:
      st = mDbGetSurfaceWriteKeyId(id, &address), offset = DB_SURFACE_GEOM_KEY;
      break;
    default:
      st = mDbGetSolidWriteKeyId(id, &address), offset = DB_SOLID_GEOM_KEY;
      break;
  }
  if (st) return st;
  // The record holds the key of its geometry at a byte offset, so it is copied out rather than
  // read through a cast pointer.
  RecordKey key;
  std::memcpy(&key, static_cast<const char*>(address) + offset, sizeof key);
  // A point's block is its six words; the others are blobs that give their length.
  if (kind == SGM_CAD_KIND_POINT) return dbRecordWrite(key, 6, blob);
  return dbBlobWrite(key, blob);
}

// The code is compared by absolute value because a model taken over in a merge may still carry it
// negated; updateModels turns it positive. A model that cannot be read is passed over.
bool anyParasolidModel() {
  int32_t m = 0;
  for (int st = mDbGetFirstCadModel(&m); st == 0; st = mDbGetNextCadModel(&m)) {
    void* address = nullptr;
    if (mDbGetCadModelReadKeyId(m, &address) != 0) continue;
    if (std::abs(static_cast<const int32_t*>(address)[kModelCodeWord]) == SGM_CAD_PARASOLID) return true;
  }
  return false;
}

// -1 stands for a model without a part in the list, which resolveTag hands on as its own -1.
int partOfModel(const SgmCadPartList& parts, int32_t model) {
  for (const auto& p : parts)
    if (p.first == model) return p.second;
  return -1;
}

// ---- tag table --------------------------------------------------------------------

int attdefOf(const char* name) {
  // A failed lookup clears the kernel error and gives 0, which intsOf and the table builder treat
  // as "no such attribute".
  int d = 0;
  if (int rc = PK_ATTDEF_find(name, &d)) return SgmPsClearLastError(rc), 0;
  return d;
}

// The entities of one class in a body, copied out of a kernel list. Any kernel failure gives an
// empty vector.
std::vector<int> tagList(int entity, int cls) {
  int list = 0, ifail = 0;
  IDCOEN(&entity, &cls, &list, &ifail);
  if (ifail) return SgmPsFailCodePassThrough(ifail), std::vector<int>{};
  double length = 0;
  // The kernel reports the length as a double; on failure the vector stays empty and the read is
  // skipped.
  OUTLEN(&list, &length, &ifail);
  std::vector<int> out(static_cast<std::size_t>(ifail ? 0 : length));
  if (!out.empty()) {
    const int one = 1, n = static_cast<int>(out.size());
    GTTGLI(&list, &one, &n, out.data(), &ifail);
  }
  // The list is deleted whether or not the read worked, and with its own status variable so that
  // the read's status survives for the return.
  int ignored = 0;
  DELIST(&list, &ignored);
  return ifail ? std::vector<int>{} : out;
}

// The integers in field 0 of the entity's first attribute of this definition. Empty when the
// definition is 0, the entity has no such attribute or the read fails, so callers need no separate
// status.
std::vector<int> intsOf(int entity, int attdef) {
  int attrib = 0;
  if (!attdef || PK_ENTITY_ask_first_attrib(entity, attdef, &attrib) != 0 || !attrib) return {};
  int n = 0;
  int* v = nullptr;
  if (int rc = PK_ATTRIB_ask_ints(attrib, 0, &n, &v)) return SgmPsClearLastError(rc), std::vector<int>{};
  std::vector<int> out(v, v + n);
  PK_MEMORY_free(v);
  return out;
}

}  // namespace

int SgmSplitModelName(const char* name, char* leading, char* rest) {
  DbSplitCadModelText(name, leading, rest);
  return 0;
}

int SgmUnigraphicsState() { return updateState().unigraphics; }
void SgmSetUnigraphicsState(int state) { updateState().unigraphics = state; }

// Only the two lists are emptied. The records they point to are not freed here, and the interface
// state and walk mode keep their values, which is why SgmDbCadOpenUpdate sets the state itself.
void SgmDbCadResetState() {
  updateState().curveRecords.clear();
  updateState().surfaceRecords.clear();
}

// Part name BRACKET with version 7 gives .\BRACKET-ps0007. The first two characters are fixed, and
// SgmDbCadLoadModelPart relies on that when it skips them to form the file name. A longer text is
// cut to the given size.
void SgmDbCadModelPartKey(const char* partName, int32_t version, char* key, int size) {
  std::snprintf(key, static_cast<std::size_t>(size), ".\\%s-ps%04d", partName, version);
}

// Writes the model to a temporary transmit file, lets the kernel receive it by key and deletes the
// file. Gives 0 with the new part, SGM_STS_PART_LOADED with the part looked up by name when the
// kernel reports code 528, or a failure status.
int SgmDbCadLoadModelPart(int32_t model, int32_t* part) {
  void* address = nullptr;
  if (int st = mDbGetCadModelReadKeyId(model, &address)) return st;
  const char* record = static_cast<const char*>(address);
  // One byte longer than the stored field and zeroed, so the name is terminated even when it fills
  // the field.
  char name[DB_CAD_MODEL_NAME_BYTES + 1] = {};
  std::memcpy(name, record + DB_CAD_MODEL_NAME, DB_CAD_MODEL_NAME_BYTES);
  int32_t version = 0;
  std::memcpy(&version, record + SGM_CAD_MODEL_VERSION, 4);
  char leading[DB_CAD_MODEL_NAME_BYTES + 1] = {}, rest[DB_CAD_MODEL_NAME_BYTES + 1] = {};
  (void)SgmSplitModelName(name, leading, rest);
  std::string partName(leading);
  while (!partName.empty() && partName.back() == ' ') partName.pop_back();
  char key[DB_CAD_MODEL_NAME_BYTES + 32];
  SgmDbCadModelPartKey(partName.c_str(), version, key, sizeof key);
  // The key names the file in the current directory.
  const std::string file = "./" + std::string(key + 2) + ".xmt_txt";
  if (int st = SgmDbSaveXmtFile(model, file.c_str())) return st;

  const int keyLength = static_cast<int>(std::strlen(key));
  int list = 0, ifail = 0;
  GETMOD(&keyLength, key, &list, &ifail);
  // After either of these two codes, interface parameter 6 is set to 0 and the receive is tried
  // once more. The setting is not put back here.
  if (ifail == 937 || ifail == 58) {
    const int param = 6, one = 1;
    const double zero = 0.0;
    int ignored = 0;
    SEINTP(&param, &one, &zero, &ignored);
    GETMOD(&keyLength, key, &list, &ifail);
  }
  int result = 0;
  if (ifail == 528) {
    int32_t found = 0;
    (void)EdsPsPartTagFindByName(partName.c_str(), &found);
    *part = found;
    // This status must survive the translation of the kernel code further down, because
    // updateModels uses it to tell a part found in the session from one just received.
    result = SGM_STS_PART_LOADED;
  } else if (ifail == 555) {
    const char* const args[1] = {key};
    (void)MsgToFormC(21011124, 2, 38000000, nullptr, nullptr, 1, args);
    int n = 0;
    int* parts = nullptr;
    // Code 555 sends the same key through the PK interface instead, with the same single retry.
    // Only the first part received is handed back.
    int rc = PK_PART_receive(key, &n, &parts);
    if (rc == 937 || rc == 58) {
      const int param = 6, one = 1;
      const double zero = 0.0;
      int ignored = 0;
      SEINTP(&param, &one, &zero, &ignored);
      rc = PK_PART_receive(key, &n, &parts);
    }
    if (rc == 0 && n > 0) *part = parts[0];
    if (rc == 0) PK_MEMORY_free(parts);
    // The PK code takes the place of the first call's code, so the common translation below covers
    // both ways of receiving.
    ifail = rc;
  } else if (ifail == 0) {
    // The received parts come as a list; the part is its first member.
    const int one = 1;
    int first = 0, ignored = 0;
    GTTGLI(&list, &one, &one, &first, &ifail);
    // The list is deleted with a separate status, so a failure to read its first member is still
    // seen below.
    DELIST(&list, &ignored);
    *part = first;
  }
  if (result != SGM_STS_PART_LOADED) result = SgmPsFailCodePassThrough(ifail);
  // Applies only to a part received just now; one found already loaded has a nonzero result here.
  if (result == 0 && model == DbGetEmbeddedModelId()) SgmPsSetXmtName(*part, DbGetEmbeddedModelName());
  (void)SmFileDelete(file.c_str());
  return result;
}

// Appends one row to the shared table: pairs of tag value and kernel entity for the part, its
// faces, edges and vertices and their geometry. It returns -1 when the row cannot be allocated,
// otherwise 0; a kernel error is cleared and costs only the entities concerned. Rows accumulate
// from call to call, so SgmDbCadUpdateGeometryDefs frees the table before a new Parasolid pass.
int SgmDbCadBuildTagTable(int32_t part, int sortFlag) {
  std::vector<SgmCadTagTableRow>& table = sgmCadTagTable();
  try {
    table.emplace_back();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  SgmCadTagTableRow& row = table.back();
  row.part = std::abs(part);
  row.sortFlag = sortFlag;
  (void)attdefOf(SGM_ATT_UG_PART);
  (void)attdefOf(SGM_ATT_UG_LINK);
  const int tagDef = attdefOf(SGM_ATT_TAG);
  const int oldDef = attdefOf(SGM_ATT_OLD_TAG);

  // Bodies, faces with their surfaces, edges with their curves, vertices
  // with their points.
  std::vector<int> bodies{row.part}, faces, edges, vertices;
  for (int body : bodies) {
    int n = 0;
    int* f = nullptr;
    if (int rc = PK_BODY_ask_faces(body, &n, &f)) {
      (void)SgmPsClearLastError(rc);
    } else {
      for (int i = 0; i < n; ++i) {
        // The surface is listed right after its face, as curves are after edges and points after
        // vertices, because a tag value may sit on the topology or on the geometry under it.
        faces.push_back(f[i]);
        int surf = 0, orientation = 0;
        if (int rc2 = PK_FACE_ask_oriented_surf(f[i], &surf, &orientation))
          (void)SgmPsClearLastError(rc2);
        else
          faces.push_back(surf);
      }
      PK_MEMORY_free(f);
    }
    for (int e : tagList(body, SK_CLASS_EDGE)) {
      edges.push_back(e);
      int curve = 0;
      if (SgmPsEdgeCurve(e, &curve) == 0) edges.push_back(curve);
    }
    int* v = nullptr;
    if (int rc = PK_BODY_ask_vertices(body, &n, &v)) {
      (void)SgmPsClearLastError(rc);
    } else {
      for (int i = 0; i < n; ++i) {
        vertices.push_back(v[i]);
        int point = 0;
        if (int rc2 = PK_VERTEX_ask_point(v[i], &point))
          (void)SgmPsClearLastError(rc2);
        else
          vertices.push_back(point);
      }
      PK_MEMORY_free(v);
    }
  }
  // The groups are handled in this order and the sort below is stable, so entries with the same
  // sort key keep it. If face 12 and its surface 13 both hold value 40, a sort by value leaves
  // face 12 first.
  for (std::vector<int>* group : {&bodies, &faces, &edges, &vertices}) {
    for (int entity : *group) {
      if (oldDef) {
        const std::vector<int> old = intsOf(entity, oldDef);
        if (!old.empty()) {
          // Values under the old attribute are moved to the current one. They stay on the same
          // entity, except that those of a surface go to the first of its faces, if it has one.
          int target = entity, isSurf = 0;
          if (PK_ENTITY_is_surf(entity, &isSurf) == 0 && isSurf) {
            int nf = 0;
            int* sf = nullptr;
            if (PK_SURF_ask_faces(entity, &nf, &sf) == 0) {
              if (nf > 0) target = sf[0];
              PK_MEMORY_free(sf);
            }
          }
          for (int value : old) (void)SgmPsAddEntityTagAttr(target, value);
          int deleted = 0;
          if (int rc = PK_ENTITY_delete_attribs(entity, oldDef, &deleted)) (void)SgmPsClearLastError(rc);
          // The loop variable is a reference, so the list itself now names the face, and the
          // values read below and the entries made from them belong to the face instead of the
          // surface.
          entity = target;
        }
      }
      // The definition is looked up again when it was absent at the start, since moving old values
      // may have created it in the meantime.
      const std::vector<int> values = intsOf(entity, tagDef ? tagDef : attdefOf(SGM_ATT_TAG));
      if (values.empty()) {
        // An entity without a value still gets an entry, so the table lists every entity
        // collected.
        row.entries.emplace_back(SGM_CAD_NO_TAG_VALUE, entity);
      } else {
        for (int value : values) row.entries.emplace_back(value, entity);
      }
    }
  }
  // Flag 0, which updateModels passes, orders by tag value; any other flag orders by kernel
  // entity.
  if (sortFlag == 0)
    std::stable_sort(row.entries.begin(), row.entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  else
    std::stable_sort(row.entries.begin(), row.entries.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return 0;
}

// ---- blob update -----------------------------------------------------------------------

namespace {

// The part of a tag record's model and the record's new kernel tag: 0 with
// the tag (-1 when no entity carries the tag value); -1 for a model without
// a usable part; 1 when the part has no row; a lookup status.
int resolveTag(int32_t tag, const SgmCadPartList& parts, int32_t* kernelTag, int32_t* model) {
  void* address = nullptr;
  if (int st = mDbGetCadModelTagWriteKeyId(tag, &address)) return st;
  *model = static_cast<const int32_t*>(address)[1];
  void* modelAddress = nullptr;
  if (int st = mDbGetCadModelReadKeyId(*model, &modelAddress)) return st;
  const int part = partOfModel(parts, *model);
  // A model that updateModels passed over, such as an external one, has no part in the list.
  // SgmDbCadUpdateGeometryDefs lets the resulting -1 pass only during a merge.
  if (part == -1) return -1;
  return SgmCadTagTableLookup(part, static_cast<const char*>(modelAddress) + DB_CAD_MODEL_NAME, tag, kernelTag) == 0
             ? 0
             : 1;
}

// The end status of the walk over the tag's entities when the part has no row.
int noRowStatus(int32_t tag) {
  int32_t kind = 0, id = 0;
  // The loop ends only on a nonzero status, so the caller never gets 0 from here.
  int st = mDbGetFirstEntityOfModelTag(tag, &kind, &id);
  while (st == 0) st = mDbGetNextEntityOfModelTag(&kind, &id);
  return SGM_REPORT("status", st);
}

}  // namespace

// Called by SgmDbWalkGeometry for the blobs of an entity, with the part list as its context. It
// resolves the blob's tag id to the new kernel tag and writes that to both the blob and the tag
// record, which must agree. Blobs that are not CAD-linked are left alone, and a nonzero status is
// meant to end the walk.
int EdsPsBlobUpdateCallback(int32_t* blob, int32_t, int, void* context) {
  if (!SgmBlobIsCadLinked(blob)) return 0;
  const auto* parts = static_cast<const SgmCadPartList*>(context);
  int tag = 0;
  if (int st = SgmBlobGetModelTagId(blob, &tag)) return SGM_REPORT("status", st);
  int32_t kernelTag = -1, model = 0;
  const int rc = resolveTag(tag, *parts, &kernelTag, &model);
  if (rc == -1) return -1;
  if (rc == 1) return noRowStatus(tag);
  if (rc) return SGM_REPORT("status", rc);
  // Word 5 is the header length, so this is the last header word: with a header of 22 words it is
  // word 21, counted from 0.
  blob[blob[5] - 1] = kernelTag;
  // Mask 4 changes the kernel tag alone, so the zeros and null pointers for the other fields are
  // not used.
  return SgmDbModifyCadModelTag(4, tag, 0, nullptr, kernelTag, 0, 0, nullptr, nullptr);
}

// A point has no tag words in its block, so only its tag records are updated and the blob may be
// null. For curves, surfaces and solids the lengths are checked and a copy is relinked and stored
// by EdsPsBlobUpdateEntity. Other kinds give 0.
int EdsPsBlobUpdate(int kind, int32_t id, const int32_t* blob, const SgmCadPartList& parts) {
  if (kind == SGM_CAD_KIND_POINT) {
    // The tags are gathered first because the second loop modifies the very records the walk runs
    // over.
    std::vector<int32_t> tags;
    int32_t tag = 0;
    for (int st = mDbGetFirstModelTagOfEntity(kind, id, &tag); st == 0; st = mDbGetNextModelTagOfEntity(&tag))
      tags.push_back(tag);
    for (int32_t t : tags) {
      int32_t kernelTag = -1, model = 0;
      const int rc = resolveTag(t, parts, &kernelTag, &model);
      if (rc == -1) return -1;
      if (rc == 1) return SGM_REPORT("status", -1);
      if (rc) return rc;
      (void)SgmDbModifyCadModelTag(4, t, 0, nullptr, kernelTag, 0, 0, nullptr, nullptr);
    }
    return 0;
  }
  if (kind < SGM_CAD_KIND_CURVE || kind > SGM_CAD_KIND_SOLID) return 0;
  const int32_t words = blob[1];
  // The callback uses word 5 as an index, so it must lie between 1 and the total length before the
  // walk starts. A blob of 60 words with a header length of 61, or of 0, is refused.
  if (words < SGM_BLOB_STANDARD_HEADER || blob[5] < 1 || blob[5] > words) return SGM_REPORT("status", 38000003);
  // Working on a copy leaves the stored blob as it was when the walk fails.
  std::vector<int32_t> copy(blob, blob + words);
  return EdsPsBlobUpdateEntity(kind, id, copy.data(), parts);
}

// Relinks the blobs in the caller's copy, stores the copy over the entity's blob and, for a solid,
// also updates the solid's own first tag. The copy must give its length in word 1.
int EdsPsBlobUpdateEntity(int kind, int32_t id, int32_t* copy, const SgmCadPartList& parts) {
  if (kind < SGM_CAD_KIND_CURVE || kind > SGM_CAD_KIND_SOLID) return 0;
  const int32_t words = copy[1];
  if (int st = SgmDbWalkGeometry(copy, words, EdsPsBlobUpdateCallback, const_cast<SgmCadPartList*>(&parts))) return st;
  // The stored blob is fetched only after the walk has succeeded, because the callback writes to
  // tag records in between and nothing half-relinked may be stored.
  int32_t* stored = nullptr;
  if (int st = entityBlob(kind, id, &stored)) return st;
  // The copy must fit in what is stored, or the memcpy would run past its end.
  if (stored[1] < words) return SGM_STS_NO_BLOB;
  std::memcpy(stored, copy, static_cast<size_t>(words) * sizeof(int32_t));
  if (kind != SGM_CAD_KIND_SOLID) return 0;
  // The solid's own tag.
  int32_t tag = 0;
  // A solid without a tag is complete at this point; only its blob needed relinking.
  if (mDbGetFirstModelTagOfEntity(SGM_CAD_KIND_SOLID, id, &tag) != 0) return 0;
  void* address = nullptr;
  if (int st = mDbGetCadModelTagReadKeyId(tag, &address)) return SGM_REPORT("status", st);
  const int32_t model = static_cast<const int32_t*>(address)[1];
  void* modelAddress = nullptr;
  if (int st = mDbGetCadModelReadKeyId(model, &modelAddress)) return SGM_REPORT("status", st);
  // No absolute value is needed after updateModels, which has already turned negated codes
  // positive. Tags of other modellers are left as they are.
  if (static_cast<const int32_t*>(modelAddress)[kModelCodeWord] != SGM_CAD_PARASOLID) return 0;
  int32_t kernelTag = -1, m = 0;
  const int rc = resolveTag(tag, parts, &kernelTag, &m);
  if (rc == -1) return -1;
  if (rc == 1) return noRowStatus(tag);
  if (rc) return SGM_REPORT("status", rc);
  return SgmDbModifyCadModelTag(4, tag, 0, nullptr, kernelTag, 0, 0, nullptr, nullptr);
}

// ---- the update --------------------------------------------------------------------------

namespace {

int reportFatal(int status, const char* text) {
  (void)SGM_REPORT("status", status);
  std::printf("%s", text);
  std::fflush(stdout);
  return status;
}

// Prepares the models with code k before any blob is touched. For Parasolid it loads each part,
// adds it to the list and builds its tag table row; for Unigraphics it checks the interface
// version and opens the model. External models are passed over.
int updateModels(int k, bool merge, double factor, SgmCadPartList* parts) {
  int32_t model = 0;
  for (int st = mDbGetFirstCadModel(&model); st == 0; st = mDbGetNextCadModel(&model)) {
    void* address = nullptr;
    if (int s = mDbGetCadModelWriteKeyId(model, &address)) return SGM_REPORT("status", s);
    auto* record = static_cast<int32_t*>(address);
    if (std::abs(record[kModelCodeWord]) != k) continue;
    // The negated code is made positive here, ahead of the external test, so external models are
    // normalized too.
    if (record[kModelCodeWord] < 0) record[kModelCodeWord] = -record[kModelCodeWord];
    int32_t external = 0;
    std::memcpy(&external, reinterpret_cast<const char*>(record) + SGM_CAD_MODEL_EXTERNAL, 4);
    if (external != 0) continue;
    char name[DB_CAD_MODEL_NAME_BYTES + 1] = {};
    std::memcpy(name, reinterpret_cast<const char*>(record) + DB_CAD_MODEL_NAME, DB_CAD_MODEL_NAME_BYTES);
    if (k == SGM_CAD_PARASOLID) {
      int32_t part = 0;
      const int rc = SgmDbCadLoadModelPart(model, &part);
      // An embedded model that cannot be loaded is skipped instead of ending the update; it gets
      // no list entry, so its tags resolve to -1 later.
      if (rc != 0 && rc != SGM_STS_PART_LOADED && model == DbGetEmbeddedModelId()) continue;
      if (rc != 0 && !(merge && rc == SGM_STS_PART_LOADED))
        return reportFatal(rc, "Fatal Error: Unable to load Parasolid kernel.\n");
      if (merge) SgmPsSetConvFactor(part, factor);
      // The stored name is padded with blanks, so it is cut at the first one before it goes to the
      // kernel.
      if (char* blank = std::strchr(name, ' ')) *blank = '\0';
      SgmPsSetXmtName(part, name);
      parts->emplace_back(model, part);
      // A part that was in the session before is not entered again.
      if (rc != SGM_STS_PART_LOADED) (void)EdsPsPartTagAddLoaded(part);
      if (int s = SgmDbCadBuildTagTable(part, 0)) {
        (void)SGM_REPORT("status", s);
        // The whole table goes, including the rows of models handled earlier, since the update
        // stops here.
        SgmCadTagTableFree();
        std::printf("Fatal Error: Unable to access Parasolid geometry.\n");
        return s;
      }
    } else {
      int version = 0;
      SgmUnigraphicsQueryVersion(&version);
      // Version 1 gives state 3 and version 0 gives state 2. Any other version, say 4, gives state
      // 1 and is itself returned as the failing status.
      if (version == 1 || version == 0) {
        SgmSetUnigraphicsState(version == 1 ? 3 : 2);
      } else {
        SgmSetUnigraphicsState(1);
        std::printf("Cannot access database with UG parts using standard kv8\n");
        std::printf("executable.  Make sure that the database has been properly converted.\n");
        return version;
      }
      // The interface opens the model by name (10001 on success); without it
      // the question for a new name is declined.
      if (SgmUnigraphicsOpenModel() != 10001 && SgmAskForNewUgModelName() != 1)
        return SGM_REPORT("status", SGM_CAD_NO_INTERFACE_VERSION);
    }
  }
  return 0;
}

}  // namespace

// Prepares the models of the given kind, then relinks curves, surfaces and solids, and for
// Parasolid the points as well. Kinds other than these two, taken without sign, give 0 and change
// nothing.
int SgmDbCadUpdateGeometryDefs(int kind) {
  const int k = std::abs(kind);
  if (k != SGM_CAD_PARASOLID && k != SGM_CAD_UNIGRAPHICS) return 0;
  // A negative kind updates the models taken over from a merged database,
  // whose parts carry that database's conversion factor.
  const bool merge = kind < 0;
  const double factor = merge ? pdmMergeGetConvFactor() : 1.0;
  SgmCadPartList parts;
  // The builder only appends, so rows left from an earlier update would otherwise mix with the new
  // ones.
  if (k == SGM_CAD_PARASOLID) SgmCadTagTableFree();
  if (int st = updateModels(k, merge, factor, &parts)) return st;
  // The Unigraphics walk acts on CAD-linked blobs only with the interface
  // answering (state 3); otherwise it would change nothing.
  if (k == SGM_CAD_UNIGRAPHICS && SgmUnigraphicsState() != 3) return 0;
  for (int kindOfEntity : {SGM_CAD_KIND_CURVE, SGM_CAD_KIND_SURFACE, SGM_CAD_KIND_SOLID}) {
    for (int32_t id : idsOf(kindOfEntity)) {
      int32_t* blob = nullptr;
      if (int st = entityBlob(kindOfEntity, id, &blob)) return SGM_REPORT("status", st);
      if (k == SGM_CAD_PARASOLID) {
        const int st = EdsPsBlobUpdate(kindOfEntity, id, blob, parts);
        // During a merge, -1 (a tag whose model has no part) lets the loop go on to the next
        // entity. Outside a merge it ends the update like any other status.
        if (st != 0 && !(merge && st == -1)) return SGM_REPORT("status", st);
      } else {
        if (int st = SgmUnigraphicsBlobUpdate(kindOfEntity, id, 0, blob, 0)) return SGM_REPORT("status", st);
      }
    }
  }
  if (k == SGM_CAD_UNIGRAPHICS) return 0;
  for (int32_t id : idsOf(SGM_CAD_KIND_POINT)) {
    // No blob is passed because a point's link lives only in its tag records.
    const int st = EdsPsBlobUpdate(SGM_CAD_KIND_POINT, id, nullptr, parts);
    if (st != 0 && !(merge && st == -1)) return SGM_REPORT("status", st);
  }
  SgmCadTagTableFree();
  return 0;
}

// The state and record lists are reset first, since the Unigraphics pass sets the state anew. The
// Parasolid pass runs only if a model needs it, and the commit follows only when that pass
// succeeds; without a Parasolid model nothing is committed here.
int SgmDbCadOpenUpdate() {
  SgmSetUnigraphicsState(0);
  SgmDbCadResetState();
  if (int st = SgmDbCadUpdateGeometryDefs(SGM_CAD_UNIGRAPHICS)) return st;
  if (!anyParasolidModel()) return 0;
  if (int st = SgmDbCadUpdateGeometryDefs(SGM_CAD_PARASOLID)) return st;
  // The relinked blobs and the loaded parts become the committed state.
  return DbCommit();
}

// ---- Unigraphics walk and sweep ----------------------------------------------------------

namespace {

// The evaluator record of a form-118 or form-1029 blob, built from the
// packed reals that start at data word 4; its handle goes into data word 3
// and the record joins its list. 1 when the blob holds no packed array (or
// one whose length word runs past the blob), the builder's status, or 9
// when the builder gives no record.
int buildBlobRecord(int32_t* blob, int32_t h) {
  // Data word 0 is the last header word, at h - 1, so data word 4 is at h + 3. Each real takes two
  // words: a blob of 60 words with h = 20 starts at word 23 and has room for (60 - 23) / 2 = 18
  // reals.
  const int32_t start = h + 3;
  const int32_t available = (blob[1] - start) / 2;
  // Three reals are the minimum because the array's own length is its third entry, read just
  // below.
  if (h < 1 || available < 3) return 1;
  std::vector<double> packed(static_cast<std::size_t>(available));
  std::memcpy(packed.data(), blob + start, packed.size() * sizeof(double));
  // Written as a negated test so that a NaN length is refused too. With 18 reals available a
  // length of 18 passes and 19 gives 1.
  if (!(packed[2] >= 3.0 && packed[2] <= available)) return 1;
  int st = 0;
  if (blob[0] == SGM_CURVE_FORM_RECORD) {
    EvCurveRecord* record = nullptr;
    c_crv_make(packed.data(), &st, &record);
    if (st != 0) return st;
    if (record == nullptr) return 9;
    // The blob word has 32 bits, so it takes an integer handle for the record and not the pointer.
    blob[h + 2] = EvRecordEnterCurve(record);
    updateState().curveRecords.push_back(record);
    return 0;
  }
  EvSurfaceRecord* record = nullptr;
  SgmBuildEvaluatorRecord(packed.data(), &st, &record);
  if (st != 0) return st;
  if (record == nullptr) return 9;
  blob[h + 2] = EvRecordEnterSurface(record);
  updateState().surfaceRecords.push_back(record);
  return 0;
}

// What it does with a blob depends on the walk mode: negative marks the tag record named in word
// h, positive writes the mode into word h as the new tag id, and 0 builds an evaluator record or
// refreshes the kernel tag. Other forms, and any state but 3, leave the blob unchanged.
int unigraphicsVisitor(int32_t* blob, int32_t, int, void*) {
  const int form = blob[0];
  const bool evaluatorForm = form == SGM_CURVE_FORM_RECORD || form == SGM_SURFACE_FORM_RECORD;
  if (form != 112 && form != 1010 && !evaluatorForm) return 0;
  if (SgmUnigraphicsState() != 3) return 0;
  const int mode = updateState().walkMode;
  const int32_t h = blob[5];
  if (mode < 0) return SgmDbMarkCadModelTag(blob[h]);
  if (mode > 0) {
    blob[h] = mode;
    return 0;
  }
  if (evaluatorForm) {
    if (int st = buildBlobRecord(blob, h)) return SGM_REPORT("status", st);
    return 0;
  }
  void* address = nullptr;
  // The record's contents are not used; the read makes a blob that names a missing tag fail.
  if (int st = mDbGetCadModelTagReadKeyId(blob[h], &address)) return SGM_REPORT("status", st);
  const int tag = SgmUnigraphicsGetTagOfHandle();
  // Only a positive answer replaces the kernel tag in the last header word; otherwise the old one
  // stays.
  if (tag > 0) blob[h - 1] = tag;
  return 0;
}

}  // namespace

// The mode travels through the shared state because the visitor is given no context, so a walk
// must not be started from inside another.
int SgmUnigraphicsBlobWalk(int32_t* blob, int mode) {
  updateState().walkMode = mode;
  // The header length stands in when word 1 gives no total: word 1 = 0 and word 5 = 22 walks 22
  // words.
  const int32_t words = blob[1] > 0 ? blob[1] : blob[5];
  return SgmDbWalkGeometry(blob, words, unigraphicsVisitor, nullptr);
}

// Mode 0 relinks the blob in place. Mode 2 deletes the entity, unless a surface still uses the
// curve or a solid still uses the surface, in which case it stays and the result is 0. Other
// modes, and points, do nothing.
int SgmUnigraphicsBlobUpdate(int kind, int32_t id, int, int32_t* blob, int mode) {
  if (mode == 0) return kind == SGM_CAD_KIND_POINT ? 0 : SgmUnigraphicsBlobWalk(blob, 0);
  if (mode != 2) return 0;
  // An entity that goes is marked for deletion first, labelled or not.
  int count = 0;
  switch (kind) {
    case SGM_CAD_KIND_CURVE:
      if (int st = DbCountSurfacesForEdge(id, &count)) return st;
      if (count != 0) return 0;
      // The root kinds passed here are one lower than the entity kinds of this module: 1 curve, 2
      // surface, 3 solid.
      if (int st = DbEmbGeomAssocAddRoot(1, id)) return st;
      return DbDeleteCurve(id);
    case SGM_CAD_KIND_SURFACE:
      if (int st = DbCountSolidsForSurface(id, &count)) return st;
      if (count != 0) return 0;
      if (int st = DbEmbGeomAssocAddRoot(2, id)) return st;
      return DbDeleteSurface(id);
    case SGM_CAD_KIND_SOLID:
      if (int st = DbEmbGeomAssocAddRoot(3, id)) return st;
      return DbDeleteSolidById(id);
    default:
      return 0;
  }
}

// Marks a tag record as in use by negating its first word, which SgmDbCadSweepGeometryDefs turns
// back. The test for a positive value keeps a second mark from undoing the first: 57 becomes -57
// and stays so when another blob names the same tag. A missing record gives 0, so the walk
// continues.
int SgmDbMarkCadModelTag(int32_t tag) {
  void* address = nullptr;
  if (mDbGetCadModelTagWriteKeyId(tag, &address) != 0) return 0;
  auto* record = static_cast<int32_t*>(address);
  if (record[0] > 0) record[0] = -record[0];
  return 0;
}

// Marks the tags named by blobs, then deletes the unmarked ones that have no entity and no
// external model. Kind 22085 skips the marking, so there a tag without a mark is kept only for an
// entity or an external model.
int SgmDbCadSweepGeometryDefs(int kind) {
  if (kind != SGM_CAD_UNIGRAPHICS && kind != 22085) return 0;
  if (kind == SGM_CAD_UNIGRAPHICS) {
    for (int k : {SGM_CAD_KIND_CURVE, SGM_CAD_KIND_SURFACE, SGM_CAD_KIND_SOLID}) {
      for (int32_t id : idsOf(k)) {
        int32_t* blob = nullptr;
        if (int st = entityBlob(k, id, &blob)) return SGM_REPORT("status", st);
        const int saved = SgmUnigraphicsState();
        // The visitor ignores blobs in any state but 3, so the state is forced for the walk and
        // put back before the status is tested, which restores it on failure as well.
        SgmSetUnigraphicsState(3);
        const int st = SgmUnigraphicsBlobWalk(blob, -1);
        SgmSetUnigraphicsState(saved);
        if (st) return SGM_REPORT("status", st);
      }
    }
  }
  // The ids are collected first because the loop below deletes records of the same relation.
  std::vector<int32_t> tags;
  int32_t tag = 0;
  for (int st = mDbGetFirstCadModelTag(&tag); st == 0; st = mDbGetNextCadModelTag(&tag)) tags.push_back(tag);
  for (int32_t t : tags) {
    void* address = nullptr;
    if (int st = mDbGetCadModelTagWriteKeyId(t, &address)) return SGM_REPORT("status", st);
    auto* record = static_cast<int32_t*>(address);
    if (record[0] < 0) {
      // A marked tag is in use: its first word is restored and the record stays.
      record[0] = -record[0];
      continue;
    }
    int32_t external = 0;
    void* modelAddress = nullptr;
    // If the model cannot be read, the flag stays 0 and the tag is judged by its entities alone.
    if (mDbGetCadModelReadKeyId(record[1], &modelAddress) == 0)
      std::memcpy(&external, static_cast<const char*>(modelAddress) + SGM_CAD_MODEL_EXTERNAL, 4);
    if (external) continue;
    int32_t k = 0, e = 0;
    const int st = mDbGetFirstEntityOfModelTag(t, &k, &e);
    if (st == 0) continue;
    // Only this status means that the tag has no entity; any other is a real failure and must not
    // lead to a deletion.
    if (st != DB_STS_REL_NO_RECORD) return SGM_REPORT("status", st);
    RecordKey key;
    if (int s = mDbFindCadModelTag(t, &key)) return SGM_REPORT("status", s);
    const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL_TAG);
    if (int s = m->remove(&key)) return SGM_REPORT("status", s);
    if (int s = m->release(&key)) return SGM_REPORT("status", s);
  }
  return 0;
}

// Offers entityBlob, which is local to this source, to callers elsewhere under the same rules.
int SgmDbEntityBlobForWrite(int kind, int32_t id, int32_t** blob) { return entityBlob(kind, id, blob); }
