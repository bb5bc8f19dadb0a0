// Fixtures of the geometry relation tests: a session with the relation
// methods installed, and writers of points, curves, CAD models and tags that
// follow the method protocol (allocate, fill, allocate blocks, insert).
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/geometry/geomrec.h"
#include "db/util/dbcad.h"
#include "db/util/dbcascade.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmdb.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace geomtest {

class GeomSession : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    dbInstallGeometryMethods();
    DbGeometryRegisterEvalHooks();
    dbEnableCadModelPurge();
    DbSetPostponeDeleteUnassoc(0);
    DbEmbGeomCandidatesDrop();
    SgmDbClearHardGeometry();
  }
  void TearDown() override {
    DbEmbGeomCandidatesDrop();
    imdbtest::ImdbSession::TearDown();
  }
};

inline int32_t recordWord(RecordKey key, int32_t offset) {
  const char* r = nullptr;
  if (dbAddressForRead(key, &r) != 0) return -999;
  int32_t v;
  std::memcpy(&v, r + offset, 4);
  return v;
}

inline void setWord(RecordKey key, int32_t offset, int32_t value) {
  char* r = nullptr;
  ASSERT_EQ(dbAddressForWrite(key, &r), 0);
  std::memcpy(r + offset, &value, 4);
}

inline RecordKey blockKey(RecordKey record, int32_t offset) {
  const char* r = nullptr;
  RecordKey k{0, 0};
  if (dbAddressForRead(record, &r) == 0) std::memcpy(&k, r + offset, sizeof k);
  return k;
}

// A point with the given label (0: next label); returns its id (0 on failure).
inline int32_t makePoint(float x, float y, float z, int32_t label = 0, RecordKey* out = nullptr) {
  const RelationMethods* m = dbRelMethods(DB_REL_POINT);
  RecordKey key{0, 0};
  if (m->allocate(0, &key) != 0) return 0;
  int32_t* rec = nullptr;
  if (dbAddressForWrite(key, &rec) != 0) return 0;
  rec[1] = label;
  if (m->allocate(6, &key) != 0) return 0;
  char* geom = nullptr;
  if (dbAddressForWrite(blockKey(key, DB_POINT_GEOM_KEY), &geom) != 0) return 0;
  const float xyz[3] = {x, y, z};
  std::memcpy(geom + DB_POINT_XYZ_OFFSET, xyz, sizeof xyz);
  if (m->insert(&key) != 0) return 0;
  if (out) *out = key;
  return recordWord(key, 0);
}

// A curve, surface or solid whose blob has the given form and words after
// a 28-word header, its length word stating its size; returns its id.
inline int32_t makeGeom(int relation, int32_t geomKey, int32_t label, int32_t form = 0,
                        const std::vector<int32_t>& body = {}, RecordKey* out = nullptr) {
  const RelationMethods* m = dbRelMethods(relation);
  RecordKey key{0, 0};
  if (m->allocate(0, &key) != 0) return 0;
  setWord(key, 4, label);
  const int32_t words = 28 + static_cast<int32_t>(body.size());
  if (m->allocate(words, &key) != 0) return 0;
  int32_t* blob = nullptr;
  if (dbAddressForWrite(blockKey(key, geomKey), &blob) != 0) return 0;
  blob[0] = form;
  blob[1] = words;
  blob[5] = 28;
  for (size_t i = 0; i < body.size(); ++i) blob[28 + i] = body[i];
  if (m->insert(&key) != 0) return 0;
  if (out) *out = key;
  return recordWord(key, 0);
}
// A stored curve, surface or solid (relation and geometry key) whose stored
// geometry is the blob, its 28-word header first; its id, or 0.
inline int32_t storeBlob(int relation, int32_t geomKey, const std::vector<int32_t>& blob) {
  RecordKey key{0, 0};
  const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
  const int32_t id = makeGeom(relation, geomKey, 0, blob[0], body, &key);
  int32_t* stored = nullptr;
  if (id == 0 || dbAddressForWrite(blockKey(key, geomKey), &stored) != 0) return 0;
  std::copy(blob.begin(), blob.end(), stored);
  return id;
}
inline int32_t makeCurve(int32_t label = 0, int32_t form = 0, const std::vector<int32_t>& body = {}) {
  return makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, label, form, body);
}
inline int32_t makeSurface(int32_t label = 0, int32_t form = 0, const std::vector<int32_t>& body = {}) {
  return makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, label, form, body);
}
inline int32_t makeSolid(int32_t label = 0) { return makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, label); }

inline int32_t makeCadModel(const char* name, int32_t code = 0, int32_t entries = 0) {
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL);
  RecordKey key{0, 0};
  if (m->allocate(entries, &key) != 0) return 0;
  char* r = nullptr;
  if (dbAddressForWrite(key, &r) != 0) return 0;
  std::strncpy(r + DB_CAD_MODEL_NAME, name, DB_CAD_MODEL_NAME_BYTES);
  std::memcpy(r + DB_CAD_MODEL_CODE, &code, 4);
  if (m->insert(&key) != 0) return 0;
  return recordWord(key, 0);
}

inline int32_t makeTag(int32_t model, int32_t kernelTag, int32_t entries = 0) {
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL_TAG);
  RecordKey key{0, 0};
  if (m->allocate(entries, &key) != 0) return 0;
  int32_t* r = nullptr;
  if (dbAddressForWrite(key, &r) != 0) return 0;
  r[DB_CAD_TAG_MODEL / 4] = model;
  r[DB_CAD_TAG_KERNEL_TAG / 4] = kernelTag;
  if (m->insert(&key) != 0) return 0;
  return recordWord(key, 0);
}

inline int32_t makeMeshControl(int32_t extra = 8) {
  const RelationMethods* m = dbRelMethods(DB_REL_MESH_CONTROL);
  RecordKey key{0, 0};
  if (m->allocate(extra, &key) != 0) return 0;
  if (m->insert(&key) != 0) return 0;
  return recordWord(key, 0);
}

// Removes and releases a record through its relation's methods.
inline int deleteRecord(int relation, RecordKey key) {
  const RelationMethods* m = dbRelMethods(relation);
  if (int st = m->remove(&key)) return st;
  return m->release(&key);
}

}  // namespace geomtest
