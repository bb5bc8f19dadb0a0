// Vector and plane records entered and removed through their relation
// methods: ids, labels and the cached largest label.
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

class VectorLabelTest : public geomtest::GeomSession {};

TEST_F(VectorLabelTest, LabelsFollowTheLargestOne) {
  for (int rel : {DB_REL_VECTORS, DB_REL_PLANES}) {
    SCOPED_TRACE(rel);
    RecordKey first, second, third;
    // Label 0 into an empty relation: id 1, label 1.
    ASSERT_EQ(geomtest::makeGeom(rel, DB_VECTOR_GEOM_KEY, 0, 0, {}, &first), 1);
    EXPECT_EQ(geomtest::recordWord(first, 4), 1);
    ASSERT_EQ(geomtest::makeGeom(rel, DB_VECTOR_GEOM_KEY, 3, 0, {}, &second), 2);
    // A label above the largest is kept and becomes the largest.
    ASSERT_EQ(geomtest::makeGeom(rel, DB_VECTOR_GEOM_KEY, 7, 0, {}, &third), 3);
    EXPECT_EQ(geomtest::recordWord(third, 4), 7);
    EXPECT_EQ(dbRel(rel)->highestLabel, 7);
    EXPECT_EQ(dbRel(rel)->latestLabel, 7);
    EXPECT_EQ(dbRel(rel)->recordCount, 3);
    // Removing the largest label makes the next entry find the largest again
    // in the label index.
    ASSERT_EQ(geomtest::deleteRecord(rel, third), 0);
    EXPECT_EQ(dbRel(rel)->recordCount, 2);
    RecordKey next;
    ASSERT_GT(geomtest::makeGeom(rel, DB_VECTOR_GEOM_KEY, 0, 0, {}, &next), 0);
    EXPECT_EQ(geomtest::recordWord(next, 4), 4);
  }
}

}  // namespace
