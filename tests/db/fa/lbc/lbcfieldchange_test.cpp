// A field modified through the field writers reaches the LBCs whose input
// rows use it in their first field or dynamic field slot.
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/group/groupresdisp.h"
#include "db/fem/group/dbgroup.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

// Builds four evaluated LBCs, modifies one field and checks which LBCs fall out of evaluation.
// usingLbc gives each LBC one input row, one FE region and a marker of its own, and evaluated and
// markerExists read the outcome back. The rows differ only in where the field's id stands, and a
// group showing the first marker has to lose its vector flag too.
class LbcFieldChangeTest : public lbctest::LbcDbTest {
 protected:
  // An evaluated LBC on node `node` with one input row whose field slots are
  // given, and a marker of its own.
  int usingLbc(const char* name, int node, const int fields[3], const int dynFields[3], int* marker) {
    const int lbc = makeLbc(name);
    const int kind = 123, noSub = 0;
    EXPECT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, &kind, &node, &noSub), 0);
    const float reals[3] = {1, 0, 0};
    const int z[3] = {0, 0, 0};
    EXPECT_EQ(DbCreateLbcInputData(lbc, 1, 5, 0, 0, 0, 0, "", reals, fields, dynFields, z, node), 0);
    KdbRef<LbcFemRegion> region;
    EXPECT_EQ(DbCreateLbcFemRegionForEntity(lbc, 123, node, 0, region), 0);
    // Set after the region is made, so each LBC starts with flag 1 and one FE region, the state an
    // unaffected LBC must still show at the end.
    EXPECT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
    EXPECT_EQ(DbMarkerCreate(name, 0, 0, 1, &kind, &node, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, marker),
              0);
    // This link ties the marker to the LBC; the test expects the marker to disappear together with
    // the LBC's evaluation.
    EXPECT_EQ(DbInsertLbcMarkerInMarker(*marker, 1, &lbc), 0);
    return lbc;
  }

  static int evaluated(int lbc) {
    int flag = -1;
    EXPECT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    return flag;
  }
  static bool markerExists(int marker) {
    DbMarkerRecord* rec = nullptr;
    return DbGetMarker(marker, &rec) == 0;
  }
};

TEST_F(LbcFieldChangeTest, ModifiedFieldTakesItsLbcsOutOfEvaluation) {
  int field = 0;
  ASSERT_EQ(DbFCreateField(&field, "fn", 0, 0, 0, 0, 0, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 7, 0, 0, 4, 3, 1, "'X*2",
                           "1.0", "0", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  // The position within the triple decides the outcome: first has the field in slot 0, second has
  // it in slot 1.
  const int none[3] = {0, 0, 0}, first[3] = {field, 0, 0}, second[3] = {0, field, 0};
  int markers[4] = {0, 0, 0, 0};
  const int lbcs[4] = {
      usingLbc("static", 5, first, none, &markers[0]), usingLbc("dynamic", 6, none, first, &markers[1]),
      usingLbc("secondSlot", 7, second, none, &markers[2]), usingLbc("other", 8, none, none, &markers[3])};
  // Group 1 shows the marker of the first LBC.
  DbGroupRecord group{};
  group.id = 1;
  ASSERT_EQ(DbGetGroup(&group), 0);
  group.crntMarkerId = markers[0];
  group.vectorLoadFlag = 1;
  ASSERT_EQ(DbUpdateGroup(&group), 0);

  ASSERT_EQ(DbFModifyField(field, nullptr, 0, 0, 0, 0, 0, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 7, 0, 0, 5, 2, 0, "'Y+10",
                           "2.", nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);

  // Same order as lbcs. The first two hold the field in slot 0 of fields or dynFields and end with
  // flag 0, no region and no marker; secondSlot has it in slot 1 and, like other, keeps all three.
  const bool changed[4] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(evaluated(lbcs[i]), changed[i] ? 0 : 1);
    int regions = -1;
    EXPECT_EQ(DbCountLbcFemRegions(lbcs[i], &regions), 0);
    EXPECT_EQ(regions, changed[i] ? 0 : 1);
    EXPECT_EQ(markerExists(markers[i]), !changed[i]);
  }
  // Read again, because the record in hand still carries the flag value 1 written before the field
  // was modified.
  ASSERT_EQ(DbGetGroup(&group), 0);
  EXPECT_EQ(group.vectorLoadFlag, 0);
}

}  // namespace
