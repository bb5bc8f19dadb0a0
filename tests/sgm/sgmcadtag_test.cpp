// CAD model tags: the CAD words of blobs, the entities of tags and the tags
// of entities, creating and modifying tag records with their values, and
// what deleting entities does to tags and models.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbcad.h"
#include "db/util/dbcascade.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "db/geometry/geomrec.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmxmt.h"
#include "tests/db/saved_layer_hooks.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using geomtest::makeCadModel;

// Entity kinds as the tag calls number them; points are kind 1.
constexpr int kCurve = 2, kSurface = 3;

// A CAD curve blob (form 112): kernel tag in word 21, tag id in word 22.
std::vector<int32_t> cadCurve(int32_t kernelTag, int32_t tagId) {
  // Both CAD words lie inside the 28-word header given in word 5, unlike those of a face, which
  // start at its last header word.
  std::vector<int32_t> b(30, 0);
  b[0] = 112;
  b[1] = 30;
  b[5] = 28;
  b[21] = kernelTag;
  b[22] = tagId;
  return b;
}
// A CAD face blob (form 1010) with a 30-word header: D[0] is word 29.
std::vector<int32_t> cadFace(int32_t kernelTag, int32_t word, int32_t flags, int32_t form = 1010) {
  // The meaning of word 30 depends on the flags in word 31: with flags 0 it is a tag id, with bit
  // 8 set it is the id of a surface.
  std::vector<int32_t> b(34, 0);
  b[0] = form;
  b[1] = 34;
  b[5] = 30;
  b[29] = kernelTag;
  b[30] = word;
  b[31] = flags;
  return b;
}

// Equal blobs are stored as separate curves with ids of their own, which the tests with several
// curves under one kernel tag rely on.
int32_t storeCurve(const std::vector<int32_t>& blob) {
  return geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, blob);
}
int32_t storeSurface(const std::vector<int32_t>& blob) {
  return geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
}

// One tag record of the model for the entities; its id.
int32_t tagEntities(int32_t model, int kind, std::vector<int> ids, int kernelTag, const char* handle = "h") {
  // One record shared by all the ids, so one handle, one kernel tag and one kind are enough
  // however many ids are given. No values are stored: their count is 0 and their arrays are null.
  const char* handles[1] = {handle};
  const int kernelTags[1] = {kernelTag}, kinds[1] = {0};
  EXPECT_EQ(SgmDbCCadModelTagEntry(model, kind, 1, static_cast<int>(ids.size()), 0, handles, kernelTags, kinds,
                                   ids.data(), nullptr, nullptr),
            0);
  // The entry call returns only a status. The new id has to be asked for before another record is
  // created.
  return SgmDbLastCreatedModelTag();
}

// The pairs come in the order the database walks them. The next call is not handed the tag, so one
// walk should be finished before another begins. Any nonzero status ends the loop, so a tag
// without a record gives an empty list just as a tag without entities does.
std::vector<std::pair<int, int>> entitiesOfTag(int32_t tag) {
  std::vector<std::pair<int, int>> out;
  int32_t kind = 0, id = 0;
  for (int st = mDbGetFirstEntityOfModelTag(tag, &kind, &id); st == 0; st = mDbGetNextEntityOfModelTag(&kind, &id))
    out.emplace_back(kind, id);
  return out;
}

// The lookup goes by model and kernel tag together, so records with the same kernel tag in another
// model are not returned.
std::vector<int32_t> tagsOfKernelTag(int32_t model, int32_t kernelTag) {
  std::vector<int32_t> out;
  int32_t tag = 0;
  for (int st = mDbGetFirstModelTagTag(model, kernelTag, &tag); st == 0; st = mDbGetNextModelTagTag(&tag))
    out.push_back(tag);
  return out;
}

// Walks the index of tags by model, which is separate from the index by kernel tag; a change to a
// record has to keep both in step.
std::vector<int32_t> tagsOfModel(int32_t model) {
  std::vector<int32_t> out;
  int32_t tag = 0;
  for (int st = mDbGetFirstTagOfModel(model, &tag); st == 0; st = mDbGetNextTagOfModel(&tag)) out.push_back(tag);
  return out;
}

// Reads one word of the stored tag record: word 1 is the model, 66 the kernel tag, 67 the kind and
// 68 the number of values. A missing record gives -999, which matches none of the expected values,
// so the comparison fails and no null record is read.
int32_t tagWord(int32_t tag, int word) {
  void* a = nullptr;
  if (mDbGetCadModelTagReadKeyId(tag, &a) != 0) return -999;
  return static_cast<const int32_t*>(a)[word];
}

// Each test starts with two models: ps_ counts as a Parasolid model when entities are asked
// whether they are CAD-linked, ug_ does not. The delete triggers and the geometry layer's hooks
// are registered too, because the deletion tests depend on both to unlink tags and free records.
class SgmCadTagTest : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    SgmRegisterDbSessionHooks();  // the delete triggers unlink tags
    GeomSession::SetUp();
    // The clean-up of unassociated geometry frees deleted entities through
    // the geometry layer's record deletions.
    DbGeometryRegisterHooks();
    ps_ = makeCadModel("wing", 101867);
    ug_ = makeCadModel("flap", 101254);
    ASSERT_GT(ps_, 0);
    ASSERT_GT(ug_, 0);
  }
  void TearDown() override {
    // The session is closed while the hooks are still in place; they are put back only afterwards.
    GeomSession::TearDown();
    hooks_.restore();
  }
  // Being a member, it is constructed before SetUp registers any hooks.
  dbtest::SavedLayerHooks hooks_;
  int32_t ps_ = 0, ug_ = 0;
};

TEST_F(SgmCadTagTest, BlobWordsNameTheKernelTagAndTheTagId) {
  // The second argument is the tag id for both kinds, since the flags of the two faces are 0.
  const auto curve = cadCurve(77, 5);
  const auto face = cadFace(88, 6, 0), trim = cadFace(89, 7, 0, 1035);
  int v = 0;
  EXPECT_EQ(SgmBlobIsCadLinked(curve.data()), 1);
  EXPECT_EQ(SgmBlobIsCadLinked(face.data()), 1);
  EXPECT_EQ(SgmBlobIsForm1035(face.data()), 0);
  EXPECT_EQ(SgmBlobIsForm1035(trim.data()), 1);
  ASSERT_EQ(SgmBlobGetCadTag(curve.data(), &v), 0);
  EXPECT_EQ(v, 77);
  ASSERT_EQ(SgmBlobGetModelTagId(curve.data(), &v), 0);
  EXPECT_EQ(v, 5);
  // Form 1035 keeps its CAD words in the same place as form 1010: the kernel tag in word 29.
  ASSERT_EQ(SgmBlobGetCadTag(trim.data(), &v), 0);
  EXPECT_EQ(v, 89);
  ASSERT_EQ(SgmBlobGetModelTagId(face.data(), &v), 0);
  EXPECT_EQ(v, 6);
  std::vector<int32_t> line(30, 0);
  // Form 1 is not a CAD form, whatever its other words hold.
  line[0] = 1;
  line[5] = 28;
  EXPECT_EQ(SgmBlobIsCadLinked(line.data()), 0);
  EXPECT_EQ(SgmBlobGetCadTag(line.data(), &v), SGM_STS_NOT_CAD_FORM);
  EXPECT_EQ(SgmBlobGetModelTagId(line.data(), &v), SGM_STS_NOT_CAD_FORM);
  // v still held 6 from the face above, so a refused call must clear its output.
  EXPECT_EQ(v, 0);
}

TEST_F(SgmCadTagTest, BitEightNamesTheSurfaceItselfAndItsFirstTag) {
  const int32_t surface = storeSurface(cadFace(88, 0, 0));
  ASSERT_GT(surface, 0);
  const int32_t tag = tagEntities(ps_, kSurface, {surface}, 88);
  // A second blob refers to the surface through bit 8.
  const auto ref = cadFace(88, surface, 8);
  int v = 0;
  // With bit 8 the entity is read straight from word 30, without going through a tag.
  ASSERT_EQ(SgmBlobGetModelTagEntity(ref.data(), &v), 0);
  EXPECT_EQ(v, surface);
  ASSERT_EQ(SgmBlobGetModelTagId(ref.data(), &v), 0);
  // The blob holds no tag id here, so the id is found as the first tag of the surface it names.
  EXPECT_EQ(v, tag);
  EXPECT_EQ(SgmBlobRefersToSurface(ref.data(), surface), 1);
  EXPECT_EQ(SgmBlobRefersToSurface(ref.data(), surface + 1), 0);
  // The same number without bit 8 is a tag id and refers to no surface.
  EXPECT_EQ(SgmBlobRefersToSurface(cadFace(88, surface, 0).data(), surface), 0);
  // A surface without tags: the lookup's status.
  const auto lonely = cadFace(88, surface + 40, 8);
  EXPECT_EQ(SgmBlobGetModelTagId(lonely.data(), &v), DB_STS_REL_NO_RECORD);
}

TEST_F(SgmCadTagTest, TheEntityOfABlobMustBeTheOnlyOneOfItsKind) {
  const int32_t c1 = storeCurve(cadCurve(77, 0)), c2 = storeCurve(cadCurve(77, 0));
  const int32_t s1 = storeSurface(cadFace(88, 0, 0));
  const int32_t one = tagEntities(ps_, kCurve, {c1}, 77);
  // Tag one now has a curve and a surface. Each blob picks the entity of its own kind, so the
  // curve blob finds c1 and the face blob further down finds s1 through the same tag.
  ASSERT_EQ(mDbAddEntityModelTag(kSurface, s1, one), 0);  // another kind does not count
  int v = 0;
  ASSERT_EQ(SgmBlobGetModelTagEntity(cadCurve(77, one).data(), &v), 0);
  EXPECT_EQ(v, c1);
  // Two curves under one tag leave the choice open, and the lookup fails instead of taking the
  // first.
  const int32_t two = tagEntities(ps_, kCurve, {c1, c2}, 78);
  EXPECT_EQ(entitiesOfTag(two).size(), 2u);
  EXPECT_EQ(SgmBlobGetModelTagEntity(cadCurve(78, two).data(), &v), SGM_STS_NOT_ONE_ENTITY);
  ASSERT_EQ(SgmBlobGetModelTagEntity(cadFace(88, one, 0).data(), &v), 0);
  EXPECT_EQ(v, s1);
  // Word 0 stays 0, so this blob has no CAD form and no kind to look for; it gets the same status
  // as an ambiguous tag.
  std::vector<int32_t> line(30, 0);
  line[5] = 28;
  EXPECT_EQ(SgmBlobGetModelTagEntity(line.data(), &v), SGM_STS_NOT_ONE_ENTITY);
}

TEST_F(SgmCadTagTest, EntityQueriesReadTheFirstTag) {
  const int32_t c1 = storeCurve(cadCurve(77, 0));
  const int32_t plain = geomtest::makeCurve(0, 1);
  const int32_t cUg = storeCurve(cadCurve(79, 0));
  // plain shares the Parasolid tag of c1 but has no CAD blob, while cUg has a CAD blob but a tag
  // of the other model. Each lacks exactly one of the two conditions for being CAD-linked.
  tagEntities(ps_, kCurve, {c1, plain}, 77, "4 wing      handle-one");
  tagEntities(ug_, kCurve, {cUg}, 79);
  int v = 0;
  ASSERT_EQ(SgmDbGetEntityCadTag(kCurve, c1, &v), 0);
  EXPECT_EQ(v, 77);
  ASSERT_EQ(SgmDbGetEntityCadModel(kCurve, c1, &v), 0);
  EXPECT_EQ(v, ps_);
  char handle[257];
  ASSERT_EQ(SgmDbGetEntityModelHandle(kCurve, c1, handle), 0);
  EXPECT_STREQ(handle, "4 wing      handle-one");
  // An id without any tag gives the status of the failed relation lookup.
  EXPECT_EQ(SgmDbGetEntityCadTag(kCurve, c1 + 50, &v), DB_STS_REL_NO_RECORD);
  // CAD-linked: a Parasolid model's tag and CAD geometry, both needed.
  EXPECT_EQ(SgmDbIsCadEntity(kCurve, c1), 1);
  EXPECT_EQ(SgmDbIsCadEntity(kCurve, plain), 0);
  EXPECT_EQ(SgmDbIsCadEntity(kCurve, cUg), 0);
  EXPECT_EQ(SgmDbIsCadEntity(kCurve, c1 + 50), 0);
}

TEST_F(SgmCadTagTest, EntitiesOfAKernelTagAndOfAHandle) {
  const int32_t c1 = storeCurve(cadCurve(77, 0)), c2 = storeCurve(cadCurve(77, 0));
  const int32_t c3 = storeCurve(cadCurve(77, 0));
  char text[256];
  // The handle text has to be composed as the search by part name and number expects it; the plain
  // text "other" is only found by its whole handle.
  SgmComposeHandleText("wing", "123", text);
  ASSERT_GT(geomtest::makeTag(ps_, 77), 0);  // no entity: passed over
  tagEntities(ps_, kCurve, {c1, c2}, 77, text);
  // A second record with entities under kernel tag 77, whose curve the walk below must not reach.
  tagEntities(ps_, kCurve, {c3}, 77, "other");
  int kind = 0, id = 0;
  ASSERT_EQ(SgmDbFirstEntityOfCadTag(77, &kind, &id), 0);
  EXPECT_EQ(kind, kCurve);
  EXPECT_EQ(id, c1);
  ASSERT_EQ(SgmDbNextEntityOfCadTag(&kind, &id), 0);
  EXPECT_EQ(id, c2);
  // The walk covers only the first record that has entities: c3 has kernel tag 77 as well but
  // belongs to a later record.
  EXPECT_NE(SgmDbNextEntityOfCadTag(&kind, &id), 0);  // the tag record's end
  EXPECT_NE(SgmDbFirstEntityOfCadTag(76, &kind, &id), 0);
  ASSERT_EQ(SgmDbFirstEntityOfHandle("other", &kind, &id), 0);
  EXPECT_EQ(id, c3);
  // By part name and handle number, then on until the tag's entities end.
  kind = id = 0;
  // kind and id are both input and output: 0, 0 starts the search, and the pair last returned
  // continues it. The end is reported as 0, 0 with status 0, so a caller has to test the id and
  // not the status.
  ASSERT_EQ(SgmDbFindEntityByHandle("wing", 123, 0, &kind, &id), 0);
  EXPECT_EQ(id, c1);
  ASSERT_EQ(SgmDbFindEntityByHandle("wing", 123, 0, &kind, &id), 0);
  EXPECT_EQ(id, c2);
  ASSERT_EQ(SgmDbFindEntityByHandle("wing", 123, 0, &kind, &id), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(id, 0);
  // The pair is back at 0, 0, so this starts a new search; a handle that does not exist also gives
  // status 0 with id 0.
  ASSERT_EQ(SgmDbFindEntityByHandle("wing", 124, 0, &kind, &id), 0);
  EXPECT_EQ(id, 0);
}

TEST_F(SgmCadTagTest, HandleTextLayout) {
  char text[256];
  SgmComposeHandleText("wing", "123", text);
  // The count takes two columns, left-aligned, and the name is padded to 128, so the number part
  // begins at column 130: 6 characters of "4 wing" plus 124 blanks.
  const std::string expected = "4 wing" + std::string(124, ' ') + "3 123";
  EXPECT_EQ(std::string(text), expected);
  const std::string longName(120, 'n');
  SgmComposeHandleText(longName.c_str(), "7", text);
  // A name of 120 characters is cut to 99, the largest count that fits two digits; 2 + 99 + 29 is
  // again 130.
  EXPECT_EQ(std::string(text), "99" + std::string(99, 'n') + std::string(29, ' ') + "1 7");
}

TEST_F(SgmCadTagTest, RecordsForOneOrEachEntityWithTheirValues) {
  const int32_t c1 = storeCurve(cadCurve(70, 0)), c2 = storeCurve(cadCurve(71, 0));
  const char* handles[2] = {"a", "b"};
  const int kernelTags[2] = {70, 71}, kinds[2] = {3, 4}, ids[2] = {c1, c2}, keys[3] = {11, 12, 11};
  const double values[3] = {1.5, 2.5, 9.0};
  // The third argument is the number of records and the fourth the number of entities. One record
  // for two curves takes the first handle, kernel tag and kind, so 70 and 3 are stored, not 71 and
  // 4.
  ASSERT_EQ(SgmDbCCadModelTagEntry(ps_, kCurve, 1, 2, 3, handles, kernelTags, kinds, ids, keys, values), 0);
  const int32_t shared = SgmDbLastCreatedModelTag();
  EXPECT_EQ(entitiesOfTag(shared), (std::vector<std::pair<int, int>>{{kCurve, c1}, {kCurve, c2}}));
  EXPECT_EQ(tagWord(shared, 1), ps_);
  EXPECT_EQ(tagWord(shared, 66), 70);
  EXPECT_EQ(tagWord(shared, 67), 3);
  EXPECT_EQ(tagWord(shared, 68), 2);  // the repeated key 11 was passed over
  double value = 0;
  ASSERT_EQ(SgmDbGetModelTagValue(shared, 11, &value), 0);
  // For the repeated key the first value stays: 1.5, not 9.0.
  EXPECT_EQ(value, 1.5);
  ASSERT_EQ(SgmDbGetModelTagValue(shared, 12, &value), 0);
  EXPECT_EQ(value, 2.5);
  // Adding a value under an existing key is refused and does not replace the old one.
  EXPECT_EQ(SgmDbAddCadModelTagValue(shared, 12, 7.0), SGM_STS_DUPLICATE);
  EXPECT_EQ(tagWord(shared, 68), 2);
  ASSERT_EQ(SgmDbAddCadModelTagValue(shared, 13, 7.0), 0);
  EXPECT_EQ(tagWord(shared, 68), 3);
  ASSERT_EQ(SgmDbGetModelTagValue(shared, 13, &value), 0);
  EXPECT_EQ(value, 7.0);
  // The earlier values must survive when the record grows by one.
  ASSERT_EQ(SgmDbGetModelTagValue(shared, 11, &value), 0);
  EXPECT_EQ(value, 1.5);

  // One record per entity.
  ASSERT_EQ(SgmDbCCadModelTagEntry(ug_, kCurve, 2, 2, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  // Two records were made in the order of the curves; only the last id is reported, and the first
  // is the id before it.
  const int32_t second = SgmDbLastCreatedModelTag();
  EXPECT_EQ(entitiesOfTag(second), (std::vector<std::pair<int, int>>{{kCurve, c2}}));
  EXPECT_EQ(entitiesOfTag(second - 1), (std::vector<std::pair<int, int>>{{kCurve, c1}}));
  // With one record per entity, each takes the kernel tag at its own position.
  EXPECT_EQ(tagWord(second, 66), 71);
  EXPECT_EQ(tagWord(second, 1), ug_);
  EXPECT_EQ(tagsOfModel(ug_), (std::vector<int32_t>{second - 1, second}));
  // Two records for three entities is neither one shared record nor one for each entity, so the
  // call is refused.
  EXPECT_EQ(SgmDbCCadModelTagEntry(ps_, kCurve, 2, 3, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), -1);
  // A record without any entity is refused as well.
  EXPECT_EQ(SgmDbCCadModelTagEntry(ps_, kCurve, 1, 0, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), -1);
}

TEST_F(SgmCadTagTest, ModifyKeepsTheIndexesInStep) {
  const int32_t c1 = storeCurve(cadCurve(70, 0));
  // The first argument of the modify call is a mask of what to change: 1 the model, 2 the handle,
  // 4 the kernel tag, 8 the kind, 16 the values. Arguments whose bit is not set are ignored, which
  // is why zeros and nulls can be passed for them below.
  const int32_t tag = tagEntities(ps_, kCurve, {c1}, 70, "old");
  // The handle alone: both indexes as they were.
  ASSERT_EQ(SgmDbModifyCadModelTag(2, tag, 0, "new", 0, 0, 0, nullptr, nullptr), 0);
  char handle[257];
  ASSERT_EQ(SgmDbGetEntityModelHandle(kCurve, c1, handle), 0);
  EXPECT_STREQ(handle, "new");
  EXPECT_EQ(tagsOfModel(ps_), std::vector<int32_t>{tag});
  EXPECT_EQ(tagsOfKernelTag(ps_, 70), std::vector<int32_t>{tag});
  // A new kernel tag moves its index entry.
  ASSERT_EQ(SgmDbModifyCadModelTag(4, tag, 0, nullptr, 90, 0, 0, nullptr, nullptr), 0);
  // The old entry must be gone as well as the new one present; a stale entry would still lead to
  // this record under 70.
  EXPECT_TRUE(tagsOfKernelTag(ps_, 70).empty());
  EXPECT_EQ(tagsOfKernelTag(ps_, 90), std::vector<int32_t>{tag});
  // A new model moves both.
  ASSERT_EQ(SgmDbModifyCadModelTag(1 | 8, tag, ug_, nullptr, 0, 5, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(tagsOfModel(ps_).empty());
  EXPECT_EQ(tagsOfModel(ug_), std::vector<int32_t>{tag});
  // The kernel tag is still 90 although 0 was passed, as bit 4 is not set. Its index entry moves
  // all the same because the model is part of the key.
  EXPECT_EQ(tagsOfKernelTag(ug_, 90), std::vector<int32_t>{tag});
  EXPECT_EQ(tagWord(tag, 67), 5);
  // The values replaced as a whole.
  const int keys[2] = {1, 2};
  const double values[2] = {0.25, 0.5};
  // Added so that the replacement has something to drop: key 9 must be gone afterwards, not merged
  // with 1 and 2.
  ASSERT_EQ(SgmDbAddCadModelTagValue(tag, 9, 3.0), 0);
  ASSERT_EQ(SgmDbModifyCadModelTag(16, tag, 0, nullptr, 0, 0, 2, keys, values), 0);
  EXPECT_EQ(tagWord(tag, 68), 2);
  double value = 0;
  EXPECT_EQ(SgmDbGetModelTagValue(tag, 9, &value), SGM_STS_NO_LIST_ENTRY);
  ASSERT_EQ(SgmDbGetModelTagValue(tag, 2, &value), 0);
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(SgmDbModifyCadModelTag(2, tag + 30, 0, "x", 0, 0, 0, nullptr, nullptr), DB_STS_REL_NO_RECORD);
}

TEST_F(SgmCadTagTest, DeletingAnEntityUnlinksItsTagsAndExternalModelsDropOrphans) {
  RecordKey key;
  ASSERT_EQ(mDbFindCadModel(ug_, &key), 0);
  // Only the flap model is marked external, so only its tags are dropped once they have no entity
  // left.
  geomtest::setWord(key, SGM_CAD_MODEL_EXTERNAL, 1);
  const int32_t c1 = storeCurve(cadCurve(70, 0)), c2 = storeCurve(cadCurve(71, 0));
  const int32_t keep = storeCurve(cadCurve(72, 0));
  // c1 is under a tag of each model, c2 alone under ugTag, and keep shares sharedUg with c1.
  // Deleting c1 and c2 therefore empties psTag and ugTag but leaves sharedUg with one curve.
  const int32_t psTag = tagEntities(ps_, kCurve, {c1}, 70);
  const int32_t ugTag = tagEntities(ug_, kCurve, {c2}, 71);
  const int32_t sharedUg = tagEntities(ug_, kCurve, {c1, keep}, 72);
  // Labelled, the curves go when marked for deletion.
  ASSERT_EQ(DbEmbGeomAssocAddRoot(1, c1), 0);
  ASSERT_EQ(DbEmbGeomAssocAddRoot(1, c2), 0);
  ASSERT_EQ(DbDeleteCurve(c1), 0);
  ASSERT_EQ(DbDeleteCurve(c2), 0);
  // The deletions leave the curves unlabelled; the clean-up frees them.
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  int32_t tag = 0;
  EXPECT_EQ(mDbGetFirstModelTagOfEntity(kCurve, c1, &tag), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFindCadModelTag(psTag, &key), 0);  // the model is not external: kept
  // c2 was the only entity of this tag and the model is external, so the record went with it.
  EXPECT_EQ(mDbFindCadModelTag(ugTag, &key), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFindCadModelTag(sharedUg, &key), 0);  // still has an entity
  EXPECT_EQ(entitiesOfTag(sharedUg), (std::vector<std::pair<int, int>>{{kCurve, keep}}));
}

TEST_F(SgmCadTagTest, DeletingTheLastGeometryDeletesEveryModelButTheEmbeddedOne) {
  const int32_t embedded = makeCadModel(DbGetEmbeddedModelName(), 101867);
  // The embedded model is recognised by its name, and its id has to be looked up before the purge
  // can spare it.
  ASSERT_EQ(dbFindEmbeddedModel(), 0);
  ASSERT_EQ(DbGetEmbeddedModelId(), embedded);
  const int32_t c1 = storeCurve(cadCurve(70, 0));
  const int32_t p1 = geomtest::makePoint(1, 2, 3);
  tagEntities(ps_, kCurve, {c1}, 70);
  tagEntities(embedded, 1, {p1}, 5);
  // Switched on before the first deletion, so the check that ps_ outlives the point is made with
  // the purge active.
  dbEnableCadModelPurge();
  // The root call numbers kinds differently from the tags: 0 for a point and 1 for a curve, where
  // the tag calls use 1 and 2.
  ASSERT_EQ(DbEmbGeomAssocAddRoot(0, p1), 0);
  ASSERT_EQ(DbDeletePoint(p1), 0);
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  int32_t model = 0;
  RecordKey key;
  EXPECT_EQ(mDbFindCadModel(ps_, &key), 0);  // geometry is left
  ASSERT_EQ(DbEmbGeomAssocAddRoot(1, c1), 0);
  // c1 is the last geometry left; once the clean-up has freed it, the models are purged.
  ASSERT_EQ(DbDeleteCurve(c1), 0);
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  std::vector<int32_t> models;
  for (int st = mDbGetFirstCadModel(&model); st == 0; st = mDbGetNextCadModel(&model)) models.push_back(model);
  EXPECT_EQ(models, std::vector<int32_t>{embedded});
  // The tags of a purged model leave the index along with it.
  EXPECT_TRUE(tagsOfModel(ps_).empty());
}

TEST_F(SgmCadTagTest, DeleteAllCadModelsTakesTheTagsEntities) {
  const int32_t c1 = storeCurve(cadCurve(70, 0)), c2 = storeCurve(cadCurve(71, 0));
  // Belongs to no tag, so neither the deletion of the models nor the clean-up may take it.
  const int32_t plain = geomtest::makeCurve(0, 1);
  tagEntities(ps_, kCurve, {c1}, 70);
  tagEntities(ug_, kCurve, {c2}, 71);
  ASSERT_EQ(SgmDbDeleteAllCadModels(), 0);
  // The tags' entities are left unlabelled to the clean-up, which frees them.
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  int32_t model = 0;
  EXPECT_EQ(mDbGetFirstCadModel(&model), DB_STS_CAD_MODEL_NOT_FOUND);
  const int32_t* blob = nullptr;
  EXPECT_NE(SgmUGetCurveBlobById(c1, &blob), 0);
  EXPECT_NE(SgmUGetCurveBlobById(c2, &blob), 0);
  // The untagged curve can still be read.
  EXPECT_EQ(SgmUGetCurveBlobById(plain, &blob), 0);
}

// CAD blobs whose CAD words lie past their stated length, as the blob fuzz target found them:
// not CAD words, and nothing read past the blob.
TEST(SgmCadTagWords, BlobsTooShortForTheirCadWordsAreRefused) {
  // The first blob states 22 words, so a curve's tag id in word 22 lies just past its end. The
  // second has a 28-word header, which puts its CAD words at 27, 28 and 29, and with a length of
  // 29 the flags word is missing. One missing word is enough to refuse the kernel tag too, even
  // where that word itself is present.
  const std::vector<std::vector<int32_t>> blobs = {
      {112,         22, 52054, 0,           0,          22,       0,         0,         0,         0,     0,
       -2147420160, 63, 0,     -2147483648, 2147352382, 16777024, 707395584, 707406378, 707406378, 10794, 1962934272},
      {1010, 29, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 9},
  };
  for (const std::vector<int32_t>& words : blobs) {
    int tag = -1, id = -1, entity = -1;
    EXPECT_EQ(SgmBlobGetCadTag(words.data(), &tag), 13000022) << words[0];
    EXPECT_EQ(SgmBlobGetModelTagId(words.data(), &id), 13000022) << words[0];
    EXPECT_NE(SgmBlobGetModelTagEntity(words.data(), &entity), 0) << words[0];
    // This call returns an answer and no status, so a blob that is too short simply refers to no
    // surface.
    EXPECT_EQ(SgmBlobRefersToSurface(words.data(), 5), 0) << words[0];
  }
}

}  // namespace
