// CAD models, tags, embeddings and mesh controls, and the delete cascades.
#include <string>
#include <vector>

#include "db/geometry/geomrec.h"
#include "db/util/dbembed.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"
#include "tests/db/util/geom/geomTestUtil.h"

using namespace geomtest;

namespace {

// Drives the relations for CAD models, tags, entity associations and mesh controls, and checks
// that lookups and walks agree after inserts, deletions, undo and reopening. A walk begins with a
// First call and goes on with Next calls until a not-found status ends it; pairs of kind and id
// are compared as kind * 100 + id, so 210 is kind 2, id 10. Further tests delete one record and
// look for what the cascade took along and what it had to leave. GeomCleanup adds a chain of
// hidden geometry for the clean-up of unassociated entities.
class GeomCad : public GeomSession {};

std::vector<int32_t> tagsOfModel(int32_t model) {
  std::vector<int32_t> out;
  int32_t tag = 0;
  // Ends at the first nonzero status, so a model without tags gives an empty list.
  for (int st = mDbGetFirstTagOfModel(model, &tag); st == 0; st = mDbGetNextTagOfModel(&tag)) out.push_back(tag);
  return out;
}

std::vector<int32_t> cadModels() {
  std::vector<int32_t> out;
  int32_t id = 0;
  int st = mDbGetFirstCadModel(&id);
  for (; st == 0; st = mDbGetNextCadModel(&id)) out.push_back(id);
  // Tells the real end of the walk from an error in the middle, which would otherwise pass for a
  // shorter list.
  EXPECT_EQ(st, DB_STS_CAD_MODEL_NOT_FOUND);
  return out;
}

TEST_F(GeomCad, ModelsAndTagsAreNumberedAndIndexed) {
  ASSERT_EQ(makeCadModel("bracket.x_t", 101254, 2), 1);
  ASSERT_EQ(makeCadModel("plate.x_t", 101867), 2);
  ASSERT_EQ(makeTag(1, 500), 1);
  ASSERT_EQ(makeTag(1, 700), 2);
  ASSERT_EQ(makeTag(1, 500), 3);
  // Tags are numbered across models: the first tag of model 2 is 4, not 1. The kernel tag 500 may
  // repeat, even within one model.
  ASSERT_EQ(makeTag(2, 500), 4);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(tagsOfModel(1), (std::vector<int32_t>{1, 2, 3}));
  int32_t tag = 0;
  // Two tags of one kernel tag in a model, ascending.
  ASSERT_EQ(mDbGetFirstModelTagTag(1, 500, &tag), 0);
  EXPECT_EQ(tag, 1);
  ASSERT_EQ(mDbGetNextModelTagTag(&tag), 0);
  EXPECT_EQ(tag, 3);
  EXPECT_EQ(mDbGetNextModelTagTag(&tag), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbGetFirstTagOfModel(3, &tag), DB_STS_REL_NO_RECORD);
  RecordKey key;
  ASSERT_EQ(mDbFindModelTag(2, 4, &key), 0);
  EXPECT_EQ(recordWord(key, DB_CAD_TAG_KERNEL_TAG), 500);
  // Tag 1 exists but belongs to model 1, so the search by model and tag together must miss it.
  EXPECT_EQ(mDbFindModelTag(2, 1, &key), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFindCadModel(3, &key), DB_STS_CAD_MODEL_NOT_FOUND);
  ASSERT_EQ(mDbFindCadModel(1, &key), 0);
  EXPECT_EQ(recordWord(key, DB_CAD_MODEL_COUNT), 2);
  EXPECT_GE(imdbtest::blockBody(blockKey(key, DB_CAD_MODEL_BLOCK)), 32);

  char name[600] = {};
  ASSERT_EQ(DbGetCadModelName(2, name, sizeof name), 0);
  EXPECT_STREQ(name, "plate.x_t");
  ASSERT_EQ(dbFindCadModelName(101254, name, sizeof name), 0);
  EXPECT_STREQ(name, "bracket.x_t");
  // This lookup goes by the number given when the model was made, such as 101254, and not by the
  // model id, so 1 finds nothing although model 1 exists.
  EXPECT_EQ(dbFindCadModelName(1, name, sizeof name), DB_STS_CAD_MODEL_NOT_FOUND);
  ASSERT_EQ(DbGetFirstCadModelName(name), 0);
  EXPECT_STREQ(name, "bracket.x_t");
}

TEST_F(GeomCad, RemovingTheHighestModelKeepsTheIdCache) {
  ASSERT_EQ(makeCadModel("a"), 1);
  ASSERT_EQ(makeCadModel("b"), 2);
  ASSERT_EQ(DbDeleteCadModelById(2), 0);
  // The id of a deleted model is not handed out again, even if it was the highest: the next model
  // gets 3, not 2.
  EXPECT_EQ(makeCadModel("c"), 3);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(DbDeleteCadModelById(2), DB_STS_CAD_MODEL_NOT_FOUND);
}

TEST_F(GeomCad, EmbeddingsAndEntityTagsBothWays) {
  ASSERT_EQ(mDbAddEntityAssoc(2, 10, 1, 5), 0);
  ASSERT_EQ(mDbAddEntityAssoc(3, 4, 1, 5), 0);
  ASSERT_EQ(mDbAddEntityAssoc(2, 10, 0, 7), 0);
  // The refused duplicate must leave the relation as it was, hence the count of 3 below.
  EXPECT_EQ(mDbAddEntityAssoc(2, 10, 1, 5), DB_STS_REL_DUPLICATE);
  EXPECT_EQ(dbRel(DB_REL_EMBEDDINGS)->recordCount, 3);
  int32_t k = 0, id = 0;
  // Walks from the embedded entity 1/5 to its hosts: 2/10 gives 210, then 3/4 gives 304.
  ASSERT_EQ(mDbGetFirstEntityAssoc(1, 5, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 210);
  ASSERT_EQ(mDbGetNextEntityAssoc(&k, &id), 0);
  EXPECT_EQ(k * 100 + id, 304);
  EXPECT_EQ(mDbGetNextEntityAssoc(&k, &id), DB_STS_REL_NO_RECORD);
  // The reverse walk starts at host 2/10 and lists what it embeds by kind and then id. So 0/7
  // comes before 1/5, although it was added last.
  ASSERT_EQ(mDbGetFirstEntityAssocRev(2, 10, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 7);
  ASSERT_EQ(mDbGetNextEntityAssocRev(&k, &id), 0);
  EXPECT_EQ(k * 100 + id, 105);
  ASSERT_EQ(mDbRemoveEntityAssoc(2, 10, 1, 5), 0);
  EXPECT_EQ(mDbRemoveEntityAssoc(2, 10, 1, 5), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbGetFirstEntityAssoc(1, 5, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 304);

  // No tag 3 and no such entities are created in this test: adding an association does not require
  // either end to exist.
  ASSERT_EQ(mDbAddEntityModelTag(2, 8, 3), 0);
  ASSERT_EQ(mDbAddEntityModelTag(1, 9, 3), 0);
  ASSERT_EQ(mDbGetFirstEntityOfModelTag(3, &k, &id), 0);
  // Key order again: 1/9 comes first although 2/8 was added before it.
  EXPECT_EQ(k * 100 + id, 109);
  ASSERT_EQ(mDbGetNextEntityOfModelTag(&k, &id), 0);
  EXPECT_EQ(k * 100 + id, 208);
  int32_t tag = 0;
  ASSERT_EQ(mDbGetFirstModelTagOfEntity(2, 8, &tag), 0);
  EXPECT_EQ(tag, 3);
  EXPECT_EQ(mDbGetNextModelTagOfEntity(&tag), DB_STS_REL_NO_RECORD);
}

TEST_F(GeomCad, MeshControlsWithEntitiesAndHardGeometry) {
  ASSERT_EQ(makeMeshControl(), 1);
  ASSERT_EQ(makeMeshControl(100), 2);
  int32_t v = 0;
  ASSERT_EQ(mDbGetMaxMeshControlLabel(&v), 0);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(mDbAddMeshControlEntity(3, 40, 1), 0);
  ASSERT_EQ(mDbAddMeshControlEntity(3, 41, 1), 0);
  // Entity 3/40 now belongs to both controls and 3/41 to control 1 alone, which lets the deletion
  // at the end show that only the rows of control 1 go.
  ASSERT_EQ(mDbAddMeshControlEntity(3, 40, 2), 0);
  int32_t k = 0, id = 0, control = 0;
  ASSERT_EQ(mDbGetFirstEntityId(3, 40, &control), 0);
  EXPECT_EQ(control, 1);
  ASSERT_EQ(mDbGetNextEntityId(&control), 0);
  EXPECT_EQ(control, 2);
  ASSERT_EQ(mDbGetFirstEntityOfMeshControl(1, &k, &id), 0);
  EXPECT_EQ(id, 40);
  ASSERT_EQ(mDbGetNextEntityOfMeshControl(&k, &id), 0);
  EXPECT_EQ(id, 41);
  EXPECT_EQ(mDbGetNextEntityOfMeshControl(&k, &id), DB_STS_REL_NO_RECORD);

  const int32_t dataA[4] = {1, 2, 3, 4}, dataB[4] = {5, 6, 7, 8};
  ASSERT_EQ(mDbAddEntityHardGeom(3, 40, 1, 7, dataA), 0);
  ASSERT_EQ(mDbAddEntityHardGeom(3, 40, 2, 9, dataB), 0);
  ASSERT_EQ(mDbAddEntityHardGeom(3, 40, 2, 11, dataA), 0);
  int32_t hk = 0, hid = 0, data[4] = {};
  ASSERT_EQ(mDbGetFirstEntityHardGeom(3, 40, &hk, &hid, data), 0);
  EXPECT_EQ(hk * 100 + hid, 107);
  EXPECT_EQ(data[3], 4);
  // This walk keeps its place in the caller's position, so the entity and the hard geometry kind
  // are passed again to each Next call. The walk by type further down takes no position and
  // continues from the last id.
  BTreePosition pos;
  ASSERT_EQ(mDbGetFirstHardGeomOfEntity(&pos, 3, 40, 2, &hid, data), 0);
  EXPECT_EQ(hid, 9);
  EXPECT_EQ(data[0], 5);
  ASSERT_EQ(mDbGetNextHardGeomOfEntity(&pos, 3, 40, 2, &hid, data), 0);
  EXPECT_EQ(hid, 11);
  EXPECT_EQ(mDbGetNextHardGeomOfEntity(&pos, 3, 40, 2, &hid, data), DB_STS_REL_NO_RECORD);
  // Entity 3/40 has hard geometry of kinds 1 and 2 only; the walk must not slip on to rows of
  // another kind.
  EXPECT_EQ(mDbGetFirstHardGeomOfEntity(&pos, 3, 40, 5, &hid, data), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbGetFirstHardGeomOfType(3, 40, 2, &hid, data), 0);
  ASSERT_EQ(mDbGetNextHardGeomOfType(&hid, data), 0);
  EXPECT_EQ(hid, 11);
  // Looks the association up from the hard geometry side: 2/9 leads back to entity 3/40.
  ASSERT_EQ(mDbGetFirstHardGeomEntity(2, 9, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 340);
  ASSERT_EQ(mDbRemoveEntityHardGeom(3, 40, 2, 9), 0);
  EXPECT_EQ(mDbGetFirstHardGeomEntity(2, 9, &k, &id), DB_STS_REL_NO_RECORD);

  // Deleting control 1 removes its associations and nothing of control 2.
  RecordKey key;
  ASSERT_EQ(mDbFindMeshControl(1, &key), 0);
  ASSERT_EQ(deleteRecord(DB_REL_MESH_CONTROL, key), 0);
  EXPECT_EQ(mDbGetFirstEntityOfMeshControl(1, &k, &id), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbGetFirstEntityId(3, 40, &control), 0);
  EXPECT_EQ(control, 2);
  EXPECT_EQ(mDbGetNextEntityId(&control), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbGetFirstEntityId(3, 41, &control), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFindMeshControl(1, &key), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(dbRel(DB_REL_MESH_CONTROL)->recordCount, 1);
  // Hard geometry is stored under the entity, not under a mesh control, so it outlives control 1.
  ASSERT_EQ(mDbGetFirstEntityHardGeom(3, 40, &hk, &hid, data), 0);
}

TEST_F(GeomCad, TagsAndEmbeddingsRoundTripThroughCommitReopenAndUndo) {
  ASSERT_EQ(makeCadModel(DB_EMBEDDED_MODEL_NAME), 1);
  ASSERT_EQ(makeTag(1, 900), 1);
  ASSERT_EQ(mDbAddEntityModelTag(2, 3, 1), 0);
  ASSERT_EQ(mDbAddEntityAssoc(2, 3, 0, 4), 0);
  ASSERT_EQ(makeMeshControl(), 1);
  ASSERT_EQ(DbCommit(), 0);
  // This tag and the association after it belong to the unit that is undone. Their loss is checked
  // both in the running session and after reopening, and tag id 2 is given out again at the end.
  ASSERT_EQ(makeTag(1, 901), 2);
  ASSERT_EQ(mDbAddEntityAssoc(2, 3, 0, 5), 0);
  ASSERT_EQ(dbUndo(), 0);
  EXPECT_EQ(tagsOfModel(1), (std::vector<int32_t>{1}));
  reopen();
  // The tests that open a database themselves install the geometry methods again before working on
  // it.
  dbInstallGeometryMethods();
  // The embedded model is known here without a call of dbFindEmbeddedModel in this test.
  EXPECT_EQ(DbGetEmbeddedModelId(), 1);
  EXPECT_EQ(tagsOfModel(1), (std::vector<int32_t>{1}));
  int32_t k = 0, id = 0;
  ASSERT_EQ(mDbGetFirstEntityOfModelTag(1, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 203);
  ASSERT_EQ(mDbGetFirstEntityAssocRev(2, 3, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 4);
  EXPECT_EQ(mDbGetNextEntityAssocRev(&k, &id), DB_STS_REL_NO_RECORD);
  // Numbering continues from the saved caches.
  EXPECT_EQ(makeTag(1, 902), 2);
  EXPECT_EQ(makeMeshControl(), 2);
}

// ---- cascades --------------------------------------------------------------------------------

TEST_F(GeomCad, DeletingTheLastTagOfAModelDeletesTheModel) {
  ASSERT_EQ(makeCadModel("m1"), 1);
  ASSERT_EQ(makeCadModel("m2"), 2);
  ASSERT_EQ(makeTag(1, 10), 1);
  ASSERT_EQ(makeTag(1, 11), 2);
  ASSERT_EQ(makeTag(2, 10), 3);
  RecordKey key;
  ASSERT_EQ(mDbFindCadModelTag(1, &key), 0);
  // Tag 2 still belongs to model 1, so the model survives this deletion and goes only with the
  // next one.
  ASSERT_EQ(deleteRecord(DB_REL_CAD_MODEL_TAG, key), 0);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(mDbFindCadModelTag(2, &key), 0);
  ASSERT_EQ(deleteRecord(DB_REL_CAD_MODEL_TAG, key), 0);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{2}));
  EXPECT_EQ(tagsOfModel(2), (std::vector<int32_t>{3}));
  EXPECT_EQ(dbRel(DB_REL_CAD_MODEL_TAG)->recordCount, 1);
}

TEST_F(GeomCad, DeletingAModelDeletesTheGeometryOfItsTagsOnly) {
  ASSERT_EQ(makeCadModel("m1"), 1);
  ASSERT_EQ(makeCadModel("m2"), 2);
  ASSERT_EQ(makeTag(1, 10), 1);
  // Both models use kernel tag 10, so a cascade that went by kernel tag instead of tag id would
  // also hit model 2.
  ASSERT_EQ(makeTag(2, 10), 2);
  ASSERT_EQ(makePoint(1, 1, 1), 1);
  ASSERT_EQ(makePoint(2, 2, 2), 2);
  ASSERT_EQ(makeCurve(), 1);
  ASSERT_EQ(makeSurface(), 1);
  ASSERT_EQ(makeSolid(), 1);
  // Curve 2 gets no tag and must survive the deletion of model 1.
  ASSERT_EQ(makeCurve(), 2);
  // Tag associations number the kinds from 1: point 1, curve 2, surface 3, solid 4. The embedding
  // calls such as mDbAddEntityAssoc number the same kinds from 0, so the two must not be mixed.
  for (auto [kind, id] : {std::pair{1, 1}, {2, 1}, {3, 1}, {4, 1}}) ASSERT_EQ(mDbAddEntityModelTag(kind, id, 1), 0);
  ASSERT_EQ(mDbAddEntityModelTag(1, 2, 2), 0);
  ASSERT_EQ(DbDeleteCadModelById(1), 0);
  RecordKey key;
  EXPECT_EQ(mDbFindPoint(1, &key), DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(mDbFindCurve(1, &key), DB_STS_CURVE_NOT_FOUND);
  EXPECT_EQ(mDbFindSurface(1, &key), DB_STS_SURFACE_NOT_FOUND);
  EXPECT_EQ(mDbFindSolid(1, &key), DB_STS_SOLID_NOT_FOUND);
  EXPECT_EQ(mDbFindPoint(2, &key), 0);
  EXPECT_EQ(mDbFindCurve(2, &key), 0);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{2}));
  EXPECT_EQ(mDbFindCadModelTag(1, &key), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFindCadModelTag(2, &key), 0);
  int32_t k = 0, id = 0;
  EXPECT_EQ(mDbGetFirstEntityOfModelTag(1, &k, &id), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbGetFirstEntityOfModelTag(2, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 102);
  // A cascade frees many records of several relations; this checks that the free space bookkeeping
  // still adds up.
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
}

TEST_F(GeomCad, DeletingTheLastGeometryPurgesCadModelsOnlyWhilePurgeIsEnabled) {
  ASSERT_EQ(makeCadModel("m1"), 1);
  ASSERT_EQ(makeTag(1, 10), 1);
  RecordKey p1, p2;
  ASSERT_EQ(makePoint(1, 1, 1, 0, &p1), 1);
  ASSERT_EQ(makePoint(2, 2, 2, 0, &p2), 2);
  ASSERT_EQ(mDbAddEntityModelTag(1, 1, 1), 0);
  ASSERT_EQ(deleteRecord(DB_REL_POINT, p1), 0);
  // Its tag association went with it; geometry is left, so the model stays.
  int32_t k = 0, id = 0;
  EXPECT_EQ(mDbGetFirstEntityOfModelTag(1, &k, &id), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{1}));

  dbDisableCadModelPurge();
  // This removes the last geometry, which would purge the model if the purge were not switched
  // off.
  ASSERT_EQ(deleteRecord(DB_REL_POINT, p2), 0);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{1}));
  dbEnableCadModelPurge();
  RecordKey p3;
  // A new point is made and deleted so that the last geometry goes once more, this time with the
  // purge on.
  ASSERT_EQ(makePoint(3, 3, 3, 0, &p3), 1);
  ASSERT_EQ(deleteRecord(DB_REL_POINT, p3), 0);
  EXPECT_EQ(cadModels(), std::vector<int32_t>{});
  // The purge takes the tags along with their model.
  EXPECT_EQ(dbRel(DB_REL_CAD_MODEL_TAG)->recordCount, 0);
}

TEST_F(GeomCad, TheEmbeddedGeometryModelIsNeverDeleted) {
  ASSERT_EQ(makeCadModel("m1"), 1);
  ASSERT_EQ(makeCadModel(DB_EMBEDDED_MODEL_NAME), 2);
  ASSERT_EQ(makeTag(2, 10), 1);
  ASSERT_EQ(makePoint(1, 1, 1), 1);
  ASSERT_EQ(mDbAddEntityModelTag(1, 1, 1), 0);
  // Makes the id of the embedded model known to the session, which the refusal below depends on.
  ASSERT_EQ(dbFindEmbeddedModel(), 0);
  ASSERT_EQ(DbGetEmbeddedModelId(), 2);
  // Returns 0 although nothing is deleted, so a caller cannot tell the refusal from the status.
  ASSERT_EQ(DbDeleteCadModelById(2), 0);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{1, 2}));
  RecordKey key;
  EXPECT_EQ(mDbFindPoint(1, &key), 0);
  int32_t k = 0, id = 0;
  ASSERT_EQ(mDbGetFirstEntityOfModelTag(1, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 101);
  // The purge after the last geometry entity takes every other model and
  // ends although the embedded one stays.
  ASSERT_EQ(DbEmbGeomAssocAddRoot(0, 1), 0);  // labelled 0: marked to go
  ASSERT_EQ(DbDeletePoint(1), 0);
  // The deletion leaves the point unlabelled; the clean-up frees it.
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  EXPECT_EQ(cadModels(), (std::vector<int32_t>{2}));
}

TEST_F(GeomCad, TheEmbeddedModelIdBelongsToTheOpenDatabase) {
  ASSERT_EQ(makeCadModel(DB_EMBEDDED_MODEL_NAME), 1);
  ASSERT_EQ(dbFindEmbeddedModel(), 0);
  ASSERT_EQ(DbGetEmbeddedModelId(), 1);
  // A database without the model, opened next in the same process.
  ASSERT_EQ(DbCloseDatabase(), 0);
  const std::string other = dbtest::scratchPath("other.db");
  dbtest::createModelDb(other);
  ASSERT_EQ(open(other), 0);
  dbInstallGeometryMethods();
  EXPECT_EQ(DbGetEmbeddedModelId(), 0);
  // The new model gets id 1, the same id the embedded model had in the first database. If that id
  // were still remembered after the close, the deletion below would leave the model in place.
  ASSERT_EQ(makeCadModel("m1"), 1);
  ASSERT_EQ(DbDeleteCadModelById(1), 0);
  EXPECT_EQ(cadModels(), std::vector<int32_t>{});
}

TEST_F(GeomCad, OrphanTagsGoWhenTheirModelAsksForIt) {
  ASSERT_EQ(makeCadModel("keep"), 1);
  ASSERT_EQ(makeCadModel("tidy"), 2);
  RecordKey model;
  ASSERT_EQ(mDbFindCadModel(2, &model), 0);
  // Set in the record of model 2 alone, so model 1 serves as the comparison.
  setWord(model, SGM_CAD_MODEL_REMOVE_ORPHAN_TAGS, 1);
  ASSERT_EQ(makeTag(1, 10), 1);
  ASSERT_EQ(makeTag(2, 10), 2);
  ASSERT_EQ(makeTag(2, 11), 3);
  ASSERT_EQ(makePoint(1, 1, 1), 1);
  // Point 2 keeps some geometry in the database. Without it the deletion of point 1 would purge
  // the models and hide what happens to the tags.
  ASSERT_EQ(makePoint(2, 2, 2), 2);
  ASSERT_EQ(mDbAddEntityModelTag(1, 1, 1), 0);
  ASSERT_EQ(mDbAddEntityModelTag(1, 1, 2), 0);
  ASSERT_EQ(DbEmbGeomAssocAddRoot(0, 1), 0);  // labelled 0: marked to go
  ASSERT_EQ(DbDeletePoint(1), 0);
  // The deletion leaves the point unlabelled; the clean-up frees it.
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  RecordKey key;
  EXPECT_EQ(mDbFindCadModelTag(1, &key), 0);  // model 1 keeps its orphans
  EXPECT_EQ(mDbFindCadModelTag(2, &key), DB_STS_REL_NO_RECORD);
  // Tag 3 never had an entity and stays: a tag goes when it loses its last entity, not merely
  // because it has none.
  EXPECT_EQ(tagsOfModel(2), (std::vector<int32_t>{3}));
}

TEST_F(GeomCad, DeletingACurveRemovesItsXyCurveRowsOnly) {
  Database* db = Db::getCurrent();
  ASSERT_NE(db, nullptr);
  auto makeXy = [&](int id, int rows, int posts) {
    // A failed ASSERT inside the lambda leaves only the lambda; the test itself goes on.
    KdbRef<XYCurve> xyc;
    ASSERT_TRUE(XYCurve::insert(xyc, id).isOk());
    ASSERT_TRUE(xyc.update().isOk());
    for (int i = 0; i < rows; ++i) {
      InstanceHandle h;
      ASSERT_TRUE(db->insert(h, XYCurveData::entity).isOk());
      ASSERT_TRUE(h.setValue(XYCurveData::a_xyCurve, xyc).isOk());
      ASSERT_TRUE(h.setValue(XYCurveData::a_order, static_cast<int64_t>(i)).isOk());
      ASSERT_TRUE(h.update().isOk());
    }
    for (int i = 0; i < posts; ++i) {
      InstanceHandle h;
      ASSERT_TRUE(db->insert(h, XYPostedCurve::entity).isOk());
      ASSERT_TRUE(h.setValue(XYPostedCurve::a_xyCurve, xyc).isOk());
      ASSERT_TRUE(h.update().isOk());
    }
  };
  // The two curves get different numbers of rows, 3 and 2 against 2 and 1. The counts of 2 and 1
  // after the deletion therefore show that the rows of curve 1 went and those of curve 2 stayed.
  makeXy(1, 3, 2);
  makeXy(2, 2, 1);
  RecordKey c1, c2;
  ASSERT_EQ(makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &c1), 1);
  ASSERT_EQ(makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &c2), 2);
  ASSERT_EQ(makeCurve(), 3);  // no XY curve of this id
  dbtest::MessageCapture messages;
  ASSERT_EQ(deleteRecord(DB_REL_CURVE, c1), 0);
  KdbRef<XYCurve> xyc;
  EXPECT_FALSE(XYCurve::lookup(xyc, 1).isOk());
  ASSERT_TRUE(XYCurve::lookup(xyc, 2).isOk());
  EXPECT_EQ(XYCurveData::getCount(), 2);
  EXPECT_EQ(XYPostedCurve::getCount(), 1);
  RecordKey c3;
  ASSERT_EQ(mDbFindCurve(3, &c3), 0);
  ASSERT_EQ(deleteRecord(DB_REL_CURVE, c3), 0);
  // Covers the beginning of the "DbAbort during" message: deleting curve 3, which has no XY curve,
  // must not count as a failed access.
  EXPECT_EQ(messages.count("DbA"), 0);
  EXPECT_EQ(XYCurveData::getCount(), 2);
}

// ---- embedded geometry --------------------------------------------------------------------------

TEST_F(GeomCad, InsertedCurvesRecordTheGeometryTheirBlobsEmbed) {
  ASSERT_EQ(makeCurve(0, 119, {7}), 1);
  ASSERT_EQ(makeSurface(0, 1031, {4}), 1);
  // Both 31 and 32 stand in this blob, but only surface 31 is expected among the recorded
  // references.
  ASSERT_EQ(makeSurface(0, 1030, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 31, 0, 0, 0, 0, 0, 0, 0, 1, 0, 32}), 2);
  int32_t k = 0, id = 0;
  ASSERT_EQ(mDbGetFirstEntityAssocRev(1, 1, &k, &id), 0);
  // Inserting curve 1 was enough to record that it embeds curve 7; no association call was made.
  EXPECT_EQ(k * 100 + id, 107);
  ASSERT_EQ(mDbGetFirstEntityAssoc(2, 4, &k, &id), 0);
  EXPECT_EQ(k * 100 + id, 201);
  std::vector<int32_t> refs;
  for (int st = mDbGetFirstEntityAssocRev(2, 2, &k, &id); st == 0; st = mDbGetNextEntityAssocRev(&k, &id))
    refs.push_back(k * 100 + id);
  EXPECT_EQ(refs, (std::vector<int32_t>{231}));
  int32_t words[30] = {119, 0, 0, 0, 0, 28};
  // Word 5 above holds 28, the index at which the data begins, and the id of the embedded curve
  // stands there.
  words[28] = 7;
  EXPECT_EQ(DbEmbGeomResetAssoc(1, 1, words, 30), 0);  // a duplicate is no failure
  ASSERT_EQ(DbEmbGeomRemoveAllAssoc(2, 2), 0);
  EXPECT_EQ(mDbGetFirstEntityAssocRev(2, 2, &k, &id), DB_STS_REL_NO_RECORD);
}

TEST_F(GeomCad, CandidateSetWalksInKeyOrder) {
  int kind = 0;
  int32_t id = 0;
  EXPECT_EQ(DbEmbGeomCandidateFirst(&kind, &id), DB_STS_EMB_NO_CANDIDATES);
  // Removing from a set that does not exist yet is no failure, whereas walking it reports that
  // there are no candidates.
  EXPECT_EQ(DbEmbGeomAssocRemove(1, 1), 0);
  ASSERT_EQ(DbEmbGeomAssocAdd(2, 5), 0);
  ASSERT_EQ(DbEmbGeomAssocAdd(0, 9), 0);
  ASSERT_EQ(DbEmbGeomAssocAdd(2, 1), 0);
  EXPECT_EQ(DbEmbGeomAssocAdd(2, 1), DB_STS_REL_DUPLICATE);
  std::vector<int32_t> seen;
  for (int st = DbEmbGeomCandidateFirst(&kind, &id); st == 0; st = DbEmbGeomCandidateNext(&kind, &id))
    seen.push_back(kind * 100 + id);
  EXPECT_EQ(seen, (std::vector<int32_t>{9, 201, 205}));
  EXPECT_EQ(DbEmbGeomCandidateFind(2, 5), 0);
  ASSERT_EQ(DbEmbGeomAssocRemove(2, 5), 0);
  // A set that exists but lacks the key gives this status. After the drop below there is no set at
  // all, and the status is a different one.
  EXPECT_EQ(DbEmbGeomCandidateFind(2, 5), DB_STS_REL_NO_RECORD);
  DbEmbGeomCandidatesDrop();
  EXPECT_EQ(DbEmbGeomCandidateFind(0, 9), DB_STS_EMB_NO_CANDIDATES);
}

// Hidden geometry: solid 1 (hidden) uses surface 1 (hidden) uses curve 1
// (hidden); visible surface 2 uses hidden curve 2.
class GeomCleanup : public GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    // A negative label marks the entity as hidden. Surface 2 is the only visible one, with label
    // 5.
    ASSERT_EQ(makeCurve(-1), 1);
    ASSERT_EQ(makeCurve(-2), 2);
    ASSERT_EQ(makeSurface(-1), 1);
    ASSERT_EQ(makeSurface(5), 2);
    ASSERT_EQ(makeSolid(-1), 1);
    // Writes only the list of users on the lower entity: curve 1 names surface 1, and surface 1 in
    // turn names solid 1.
    setUsers(DB_REL_CURVE, 1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {1});
    setUsers(DB_REL_CURVE, 2, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {2});
    setUsers(DB_REL_SURFACE, 1, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {1});
  }
  // Writes a record's list of users (4-byte entries).
  void setUsers(int relation, int32_t id, int32_t countOffset, int32_t keyOffset, std::vector<int32_t> users) {
    RecordKey key;
    const int32_t k[1] = {id};
    ASSERT_EQ(bTreeFetch(&dbRel(relation)->index[0], k, &key), 0);
    RecordKey list;
    // The list is allocated and filled first; only then do the count and key in the record refer
    // to it.
    ASSERT_EQ(dbAllocRecord(relation, &list, nullptr, 4 * static_cast<int32_t>(users.size())), 0);
    char* w = nullptr;
    ASSERT_EQ(dbAddressForWrite(list, &w), 0);
    std::memcpy(w, users.data(), 4 * users.size());
    setWord(key, countOffset, static_cast<int32_t>(users.size()));
    ASSERT_EQ(dbAddressForWrite(key, &w), 0);
    std::memcpy(w + keyOffset, &list, sizeof list);
  }
};

TEST_F(GeomCleanup, HiddenGeometryUsedByVisibleGeometryStays) {
  // Only the two curves are marked. The surface and the solid must be reached from curve 1 through
  // the lists of users.
  ASSERT_EQ(DbEmbGeomAssocAdd(1, 1), 0);
  ASSERT_EQ(DbEmbGeomAssocAdd(1, 2), 0);
  DbEmbGeomSetCleanupNeeded();
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  RecordKey key;
  // Curve 1 took surface 1 and solid 1 with it; curve 2 is used by a visible surface.
  EXPECT_EQ(mDbFindCurve(1, &key), DB_STS_CURVE_NOT_FOUND);
  EXPECT_EQ(mDbFindSurface(1, &key), DB_STS_SURFACE_NOT_FOUND);
  EXPECT_EQ(mDbFindSolid(1, &key), DB_STS_SOLID_NOT_FOUND);
  EXPECT_EQ(mDbFindCurve(2, &key), 0);
  EXPECT_EQ(mDbFindSurface(2, &key), 0);
  int kind = 0;
  int32_t id = 0;
  // Curve 2 was examined and kept, yet it does not remain a candidate for the next run.
  EXPECT_EQ(DbEmbGeomCandidateFirst(&kind, &id), DB_STS_EMB_NO_CANDIDATES);
}

TEST_F(GeomCleanup, PostponedCleanupWaitsAndRootsAndHardGeometryProtect) {
  ASSERT_EQ(DbEmbGeomAssocAdd(3, 1), 0);
  ASSERT_EQ(DbEmbGeomAssocAdd(1, 1), 0);
  DbEmbGeomSetCleanupNeeded();
  DbSetPostponeDeleteUnassoc(1);
  // Returns 0 without deleting anything and keeps the candidates, so the run after the
  // postponement still has them to examine.
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  RecordKey key;
  EXPECT_EQ(mDbFindSolid(1, &key), 0);
  DbSetPostponeDeleteUnassoc(0);
  // The solid is held from outside; the curve is hard geometry.
  ASSERT_EQ(DbEmbGeomAssocAddRoot(3, 1), 0);
  // The curve is kind 2 in this call but kind 1 in the embedding calls, while the solid is 3 in
  // the root call above.
  SgmDbSetHardGeometry(2, 1, 1);
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  EXPECT_EQ(mDbFindSolid(1, &key), 0);
  // The surface has no protection of its own; it stays because solid 1, which uses it, is held.
  EXPECT_EQ(mDbFindSurface(1, &key), 0);
  EXPECT_EQ(mDbFindCurve(1, &key), 0);
  // Nothing left to do until something is marked again.
  EXPECT_EQ(DbBuiltinCascades(), 0);
}

}  // namespace
