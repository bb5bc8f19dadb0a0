// Geometry database services used by the in-memory database.
#include "sgm/sgmdb.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "db/geometry/geomrec.h"
#include "db/util/dbcad.h"
#include "db/util/dbcascade.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"

namespace {

std::set<std::pair<int, int32_t>>& sgmHardGeometry() {
  static std::set<std::pair<int, int32_t>> s;
  return s;
}

// Deletes a tag without entities when its model's record asks for it.
int sgmRemoveOrphanTag(int32_t tag) {
  RecordKey tagKey;
  if (mDbFindCadModelTag(tag, &tagKey) != 0) return 0;
  const int32_t* tagRecord = nullptr;
  if (int st = dbAddressForRead(tagKey, &tagRecord)) return st;
  const int32_t model = tagRecord[1];
  void* address = nullptr;
  if (mDbGetCadModelReadKeyId(model, &address) != 0) return 0;
  const char* modelRecord = static_cast<const char*>(address);
  int32_t removeOrphans = 0;
  std::memcpy(&removeOrphans, modelRecord + SGM_CAD_MODEL_REMOVE_ORPHAN_TAGS, 4);
  if (!removeOrphans) return 0;
  int32_t kind, id;
  const int st = mDbGetFirstEntityOfModelTag(tag, &kind, &id);
  if (st == 0) return 0;
  if (st != DB_STS_REL_NO_RECORD) return st;
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL_TAG);
  if (int s = m->remove(&tagKey)) return s;
  return m->release(&tagKey);
}

bool sgmNoGeometryLeft() {
  for (int r : {DB_REL_POINT, DB_REL_CURVE, DB_REL_SURFACE, DB_REL_SOLID})
    if (dbRel(r)->recordCount > 0) return false;
  return true;
}

}  // namespace

int SgmDbRemoveEntityTags(int type, int32_t id) {
  for (;;) {
    int32_t tag = 0;
    int st = mDbGetFirstModelTagOfEntity(type, id, &tag);
    if (st == DB_STS_REL_NO_RECORD) break;
    if (st) return st;
    if ((st = mDbRemoveEntityModelTag(type, id, tag))) return st;
    if ((st = sgmRemoveOrphanTag(tag))) return st;
  }
  if (!dbCadModelPurgeActive() || !sgmNoGeometryLeft()) return 0;
  // One walk over the models: a model that stays (the embedded-geometry
  // model) must not be met again, and one that an earlier deletion took
  // already is passed over.
  std::vector<int32_t> models;
  int32_t model = 0;
  for (int st = mDbGetFirstCadModel(&model); st == 0; st = mDbGetNextCadModel(&model)) models.push_back(model);
  for (int32_t m : models) {
    const int st = DbDeleteCadModelById(m);
    if (st && st != DB_STS_CAD_MODEL_NOT_FOUND) return st;
  }
  return 0;
}

int SgmDbIsHardGeometry(int type, int32_t id, int* flag) {
  if (flag) *flag = sgmHardGeometry().count({type, id}) ? 1 : 0;
  return 0;
}

void SgmDbSetHardGeometry(int type, int32_t id, int flag) {
  if (flag)
    sgmHardGeometry().insert({type, id});
  else
    sgmHardGeometry().erase({type, id});
}

void SgmDbClearHardGeometry() { sgmHardGeometry().clear(); }

int SgmBlobExtraHeaderWords(const int32_t* blob) { return blob[SGM_BLOB_HEADER_LENGTH] - SGM_BLOB_STANDARD_HEADER; }

int SgmDbWalkGeometry(int32_t* blob, int32_t words, SgmBlobVisitor visitor, void* context) {
  if (!blob || !visitor || words <= SGM_BLOB_HEADER_LENGTH) return 0;
  return visitor(blob, words, 0, context);
}

int SgmDbAddCurveTopoRef(int32_t point, int32_t curve) {
  return dbGeomListEdit(0, point, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, curve, true);
}

int SgmDbAddSurfaceTopoRef(int32_t curve, int32_t surface) {
  return dbGeomListEdit(1, curve, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, surface, true);
}

int SgmUDbCheckSolidFaceOrientation(int32_t, int, int) { return 0; }
