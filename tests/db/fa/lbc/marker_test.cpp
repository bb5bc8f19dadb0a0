// Markers: creation, reads, LBC links and clean-up when entities change.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/marker.h"
#include "db/fem/group/groupresdisp.h"
#include "db/fem/group/dbgroup.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

using lbctest::LbcDbTest;

int create(const char* name, std::vector<int> types, std::vector<int> ids, std::vector<int> vectorTypes = {},
           char** labels = nullptr, int labelLength = 0) {
  const int n = static_cast<int>(types.size());
  std::vector<float> normals(static_cast<size_t>(3 * n), 1.0f);
  if (vectorTypes.empty()) vectorTypes.assign(static_cast<size_t>(n), 1);
  int id = -1;
  EXPECT_EQ(DbLoadMarkerCreate(name, 0, 0, n, types.data(), ids.data(), nullptr, normals.data(), vectorTypes.data(),
                               nullptr, nullptr, nullptr, labelLength, labels, &id),
            0);
  return id;
}

std::vector<int> entitiesOf(int marker) {
  std::vector<int> out;
  if (DbInitMarkerEntities(marker) != 0) return out;
  while (DbMarkerEntityRecord* r = DbNextMarkerEntity()) out.push_back(r->entityId);
  return out;
}

TEST_F(LbcDbTest, MarkersCreatedWithConsecutiveIdsAndRecords) {
  char label0[] = "abcdef";
  char* labels[2] = {label0, nullptr};
  const int first = create("m1", {123, 124}, {-7, 8}, {1, 100}, labels, 5);
  KdbRef<Marker> other;
  ASSERT_TRUE(Marker::insert(other, first + 10).isOk());
  const int second = create("m2", {123}, {9});
  EXPECT_EQ(second, first + 1);

  char name[64] = "";
  int count = 0;
  DbMarkerEntityRecord* records = nullptr;
  ASSERT_EQ(DbGetMarkerEntities(first, name, &count, &records), 0);
  EXPECT_STREQ(name, "m1");
  ASSERT_EQ(count, 2);
  EXPECT_EQ(records[0].entityId, 7);
  EXPECT_EQ(records[0].useLocationFlag, 1);
  EXPECT_STREQ(records[0].label, "abcd");
  EXPECT_EQ(records[0].labelStyle, 2);
  EXPECT_STREQ(records[1].label, "");
  MemFree(7, records, __FILE__, __LINE__);

  int vectors = -1;
  ASSERT_EQ(DbCountMarkerVectors(first, &vectors), 0);
  EXPECT_EQ(vectors, 1);
  int types[2], ids[2], subs[2];
  float normals[6];
  ASSERT_EQ(DbGetMarkerVectors(first, types, ids, normals, subs), 0);
  EXPECT_EQ(ids[0], -7);

  int markers = 0;
  ASSERT_EQ(DbGetMarkerCount(&markers), 0);
  EXPECT_EQ(markers, 3);
  ASSERT_EQ(DbGetAllMarkerIds(), 0);
  std::vector<int> all;
  int id = 0;
  while (DbGetNextMarkerId(&id) == 0) all.push_back(id);
  EXPECT_EQ(all.size(), 3u);
  DbMarkerRecord* rec = nullptr;
  EXPECT_EQ(DbGetMarker(second, &rec), 0);
  EXPECT_STREQ(rec->name, "m2");
  EXPECT_EQ(DbGetMarker(9999, &rec), 13000213);
}

TEST_F(LbcDbTest, MarkerEntitiesAsArraysAndCountedByEntityKey) {
  // Entities (type, id): (123, 7) by location, (124, 8), (5, 0).
  const int marker = create("arrays", {123, 124, 5}, {-7, 8, 0}, {1, 100, 2});
  char buffer[64] = "";
  char* name = buffer;
  short types[3] = {}, subs[3] = {-1, -1, -1}, fa[3] = {-1, -1, -1};
  int ids[3] = {}, frames[3] = {};
  float locations[9], normals[9];
  char vectors[3] = {}, anchors[3] = {9, 9, 9};
  ASSERT_EQ(DbGetMarkerEntityArrays(marker, &name, types, ids, subs, locations, normals, vectors, fa, anchors, frames),
            0);
  EXPECT_STREQ(buffer, "arrays");
  std::vector<std::vector<int>> got;
  for (int i = 0; i < 3; ++i) got.push_back({types[i], ids[i], subs[i], vectors[i], fa[i], anchors[i], frames[i]});
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got,
            (std::vector<std::vector<int>>{{5, 0, 0, 2, 0, 0, 0}, {123, 7, 0, 1, 0, 0, 0}, {124, 8, 0, 100, 0, 0, 0}}));
  EXPECT_EQ(normals[4], 1.0f);
  // A missing marker: the lookup's not-found kind, nothing written.
  types[0] = -5;
  EXPECT_EQ(DbGetMarkerEntityArrays(9999, &name, types, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr),
            1);
  EXPECT_EQ(types[0], -5);
  // The entity key (id, 0): the entity of type 5 and id 0 is counted for 5.
  EXPECT_EQ(DbCountMarkerEntitiesOfEntity(5), 1);
  EXPECT_EQ(DbCountMarkerEntitiesOfEntity(123), 0);
  ASSERT_EQ(DbDeleteMarkerTable(marker), 0);
  EXPECT_EQ(DbCountMarkerEntitiesOfEntity(5), 0);
}

TEST_F(LbcDbTest, MarkerLinksAndDeletion) {
  const int marker = create("links", {123, 123}, {1, 2});
  const int lbc = makeLbc("shown");
  ASSERT_EQ(DbInsertLbcMarkerInMarker(marker, 1, &lbc), 0);
  int count = 0;
  int* ids = nullptr;
  ASSERT_EQ(DbGetMarkersOfLbc(lbc, &count, &ids), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], marker);
  MemFree(7, ids, __FILE__, __LINE__);
  ASSERT_EQ(DbGetLbcsOfMarker(marker, &count, &ids), 0);
  ASSERT_EQ(count, 1);
  MemFree(7, ids, __FILE__, __LINE__);
  EXPECT_EQ(DbGetLbcsOfMarker(9999, &count, &ids), 13000213);

  ASSERT_EQ(DbDeleteLbcMarkerLinks(lbc), 0);
  ASSERT_EQ(DbGetMarkersOfLbc(lbc, &count, &ids), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids, nullptr);

  EXPECT_EQ(DbDeleteMarkersForFA(marker, 0), 0);
  EXPECT_TRUE(entitiesOf(marker).empty());
  EXPECT_EQ(DbDeleteMarkerTable(marker), 0);
  EXPECT_EQ(Marker::getCount(), 0);
}

TEST_F(LbcDbTest, EntityDeletionAndRenumberingReachMarkers) {
  const int faces = create("faces", {153, 154, 124, 123}, {5, 5, 6, 5});
  const int lonely = create("lonely", {124}, {5});
  DbGroupRecord group{};
  group.id = 1;
  ASSERT_EQ(DbGetGroup(&group), 0);
  group.crntMarkerId = lonely;
  ASSERT_EQ(DbUpdateGroup(&group), 0);

  ASSERT_EQ(DbMarkersEntityRenumbered(124, 6, 60), 0);
  EXPECT_EQ(entitiesOf(faces), (std::vector<int>{5, 5, 60, 5}));

  // Element 5 with its face and edge leaves both markers; "lonely" has
  // nothing left and goes, and the group no longer shows it.
  ASSERT_EQ(DbMarkersEntityDeleted(124, 5), 0);
  EXPECT_EQ(entitiesOf(faces), (std::vector<int>{60, 5}));
  KdbRef<Marker> gone;
  EXPECT_FALSE(Marker::lookup(gone, lonely).isOk());
  ASSERT_EQ(DbGetGroup(&group), 0);
  EXPECT_EQ(group.crntMarkerId, 0);

  ASSERT_EQ(DbMarkersEntityDeleted(161, 60), 0) << "an MPC is not a marker kind";
  EXPECT_EQ(entitiesOf(faces).size(), 2u);
}

}  // namespace
