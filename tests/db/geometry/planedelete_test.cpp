// Plane and vector deletion by label and id.
#include "db/geometry/geomrec.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// Runs one deletion scenario over a table of two entity kinds, planes and vectors, where each row
// carries that kind's own functions, geometry key and not-found status. For each kind it makes two
// records, puts them in groups, deletes one by label and the other by id, and after each deletion
// checks that neither the record nor its group can be found.
class PlaneDeleteTest : public GeomSession {};

TEST_F(PlaneDeleteTest, RecordAndGroupsGo) {
  struct Kind {
    int relation;
    int32_t geomKey;
    int (*byLabel)(int32_t);
    int (*byId)(int32_t);
    int (*find)(int32_t, RecordKey*);
    int (*addToGroup)(int32_t, int32_t, int32_t);
    int (*firstGroup)(int32_t, int32_t*);
    int notFound;
  };
  const Kind kinds[] = {
      {DB_REL_PLANES, DB_PLANE_GEOM_KEY, DbDeletePlaneByLabel, DbDeletePlane, mDbFindPlane, mDbAddPlaneToGroup,
       mDbGetFirstGroupOfPlane, DB_STS_PLANE_NOT_FOUND},
      {DB_REL_VECTORS, DB_VECTOR_GEOM_KEY, DbDeleteVectorByLabel, DbDeleteVector, mDbFindVector, mDbAddVectorToGroup,
       mDbGetFirstGroupOfVector, DB_STS_VECTOR_NOT_FOUND},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.relation);
    const int a = makeGeom(k.relation, k.geomKey, 5), b = makeGeom(k.relation, k.geomKey, 6);
    ASSERT_EQ(k.addToGroup(1, a, 0), 0);
    ASSERT_EQ(k.addToGroup(2, a, 0), 0);
    // Group 2 now holds both a and b, so deleting a must take out a's membership alone.
    ASSERT_EQ(k.addToGroup(2, b, 0), 0);
    ASSERT_EQ(k.byLabel(5), 0);
    RecordKey key{0, 0};
    EXPECT_EQ(k.find(a, &key), k.notFound);
    int32_t group = 0;
    EXPECT_EQ(k.firstGroup(a, &group), DB_STS_GROUP_OF_ENTITY_NOT_FOUND);
    EXPECT_EQ(k.firstGroup(b, &group), 0);  // the other keeps its group
    EXPECT_EQ(group, 2);
    // Repeating either kind of delete must report not found.
    EXPECT_EQ(k.byLabel(5), k.notFound);
    ASSERT_EQ(k.byId(b), 0);
    EXPECT_EQ(k.find(b, &key), k.notFound);
    EXPECT_EQ(k.firstGroup(b, &group), DB_STS_GROUP_OF_ENTITY_NOT_FOUND);
    EXPECT_EQ(k.byId(b), k.notFound);
  }
}

}  // namespace
