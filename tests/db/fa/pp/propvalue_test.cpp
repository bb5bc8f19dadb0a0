// Property value table (relation 39).
#include <cstdio>
#include <string>
#include <unistd.h>

#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/propvalue.h"
#include "db/util/btree/bTreeEngine.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Rows are identified by region and property id. The tests write them with put and read them back
// singly or through propsOf, which walks one region in the table's own order.
class PropValueTest : public fatest::FaDbTest {
 protected:
  // The arguments are ordered by how often tests set them and not as DbCreatePhysPropValue takes
  // them: material moves to the front there and node to the back.
  static int put(int region, int prop, int type = 1, int intValue = 0, int node = 0, int material = 0) {
    const float reals[3] = {1.5f, 0.0f, 0.0f};
    return DbCreatePhysPropValue(region, prop, material, type, intValue, reals, "txt", node, 0, 0);
  }
  static std::vector<int> propsOf(int region) {
    std::vector<int> out;
    // Starting the walk sets the position from which the next calls read, so it must come first; a
    // null row ends the walk.
    if (DbMemInitPropValuesByRegion(region) != 0) return out;
    while (const DbPhysPropValueRecord* row = DbMemNextPropValueOfRegion(region)) out.push_back(row->physPropId);
    return out;
  }
  // Enters a node id into the node relation's id index.
  static void addNode(int id) {
    // Only an index entry with zeroed data is made, with no node record behind it. That is enough
    // for the existence check in DbCreatePhysPropValue.
    std::int32_t key = id;
    unsigned char data[8] = {};
    ASSERT_EQ(bTreeInsert(&dbRel(DB_REL_NODE)->index[0], &key, data), 0);
  }
};

TEST_F(PropValueTest, StoresReadsAndRefusesDuplicates) {
  ASSERT_EQ(put(1, 5, 1, 42), 0);
  // The integer differs from the first row's 42, but region and property are the same, and these
  // decide. The read below still finds 42.
  EXPECT_EQ(put(1, 5), DB_STS_DUPLICATE);
  int mid, type, iv, cid, nid, fid;
  float reals[3];
  char text[32];
  ASSERT_EQ(DbGetPropValue(1, 5, &mid, &type, &iv, reals, text, &cid, &nid, &fid), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(iv, 42);
  EXPECT_FLOAT_EQ(reals[0], 1.5f);
  EXPECT_STREQ(text, "txt");
  EXPECT_EQ(DbGetPropValue(1, 6, &mid, &type, &iv, reals, text, &cid, &nid, &fid), FA_STS_PROP_VALUE_MISSING);
  EXPECT_EQ(DbMemSetPropValueFieldId(1, 6, 3), FA_STS_PROP_VALUE_MISSING);
  ASSERT_EQ(DbMemSetPropValueFieldId(1, 5, 3), 0);
  ASSERT_EQ(DbGetPropValue(1, 5, &mid, &type, &iv, reals, text, &cid, &nid, &fid), 0);
  EXPECT_EQ(fid, 3);
  ASSERT_EQ(DbDeletePhysPropValue(1, 5), 0);
  // Deleting an absent row reports a different status from reading one.
  EXPECT_EQ(DbDeletePhysPropValue(1, 5), FA_STS_NO_ROW);
}

TEST_F(PropValueTest, DataTypesElevenAndTwelveKeepTheIntegerInSid) {
  ASSERT_EQ(put(2, 1, 11, 77), 0);
  const DbPhysPropValueRecord* row = nullptr;
  ASSERT_EQ(DbMemGetPropValue(2, 1, &row), 0);
  EXPECT_EQ(row->intValue, 0);
  EXPECT_EQ(row->sid, 77);
  int mid, type, iv, cid, nid, fid;
  float reals[3];
  char text[32];
  ASSERT_EQ(DbGetPropValue(2, 1, &mid, &type, &iv, reals, text, &cid, &nid, &fid), 0);
  // The read call hides where the value is stored: it returns 77 as the integer although the row
  // keeps it in sid.
  EXPECT_EQ(iv, 77);
}

TEST_F(PropValueTest, WalksAreOrderedAndBoundedByRegion) {
  ASSERT_EQ(put(3, 10), 0);
  // The lowest 16-bit value. A walk that starts just above it would lose this row, and the rows
  // must come out sorted by signed value, not in the order entered.
  ASSERT_EQ(put(3, -32768), 0);
  ASSERT_EQ(put(3, -5), 0);
  ASSERT_EQ(put(5, 1), 0);
  EXPECT_EQ(propsOf(3), std::vector<int>({-32768, -5, 10}));
  // A region without values yields nothing, though a later region has some.
  EXPECT_EQ(propsOf(4), std::vector<int>());
  int count = -1;
  ASSERT_EQ(DbMemCountPropValuesOfRegion(3, &count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(DbFCountProps(5, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbFCountProps(9, &count), 0);
  EXPECT_EQ(count, 0);
  int props[2] = {0, 0};
  // The room comes first and the region second. With room for two of three values, the lowest two
  // are returned and the call still succeeds.
  ASSERT_EQ(DbFGetPropsByRegion(2, 3, props), 0);
  EXPECT_EQ(props[0], -32768);
  EXPECT_EQ(props[1], -5);
  // More than the region holds: the rest hold none, whether a later region has values or not.
  for (int region : {3, 5, 9}) {
    // Filled with -7 so that the trailing zeros are known to be written by the call.
    int room[6] = {-7, -7, -7, -7, -7, -7};
    ASSERT_EQ(DbFGetPropsByRegion(6, region, room), 0);
    const std::vector<int> want = region == 3   ? std::vector<int>{-32768, -5, 10, 0, 0, 0}
                                  : region == 5 ? std::vector<int>{1, 0, 0, 0, 0, 0}
                                                : std::vector<int>(6, 0);
    EXPECT_EQ(std::vector<int>(room, room + 6), want) << region;
  }
}

TEST_F(PropValueTest, NodeReferencesAreCheckedAndRenumbered) {
  EXPECT_EQ(put(1, 1, 1, 0, 8), FA_STS_NODE_MISSING);
  addNode(8);
  // The same key works once the node exists, so the refused attempt left no row behind.
  ASSERT_EQ(put(1, 1, 1, 0, 8), 0);
  ASSERT_EQ(put(1, 2, 1, 0, -4), 0);  // negative ids are not checked but indexed
  ASSERT_EQ(put(1, 3), 0);
  EXPECT_EQ(DbMemIsNodeInPropValues(8), 1);
  EXPECT_EQ(DbMemIsNodeInPropValues(-4), 1);
  EXPECT_EQ(DbMemIsNodeInPropValues(0), 0);
  // Renumbering a node to itself must neither fail nor drop the reference.
  ASSERT_EQ(DbMemRenumberPropValueNode(8, 8), 0);
  EXPECT_EQ(DbMemIsNodeInPropValues(8), 1);
  ASSERT_EQ(DbMemRenumberPropValueNode(8, 20), 0);
  EXPECT_EQ(DbMemIsNodeInPropValues(8), 0);
  EXPECT_EQ(DbMemIsNodeInPropValues(20), 1);
  const DbPhysPropValueRecord* row = nullptr;
  ASSERT_EQ(DbMemGetPropValue(1, 1, &row), 0);
  EXPECT_EQ(row->nodeId, 20);
  ASSERT_EQ(DbMemDeletePropValuesOfNode(20), 0);
  // Row 1 referred to node 20 and goes with it; the rows with node -4 and with no node remain.
  EXPECT_EQ(propsOf(1), std::vector<int>({2, 3}));
}

TEST_F(PropValueTest, RenumberPropertyAndMaterialThenDeleteRegion) {
  ASSERT_EQ(put(1, 4, 5, 0, 0, 9), 0);
  ASSERT_EQ(put(2, 4, 1, 0, 0, 9), 0);
  ASSERT_EQ(put(2, 6), 0);
  ASSERT_EQ(DbRenumberPropValuePropId(4, 8), 0);
  EXPECT_EQ(propsOf(1), std::vector<int>({8}));
  // The renumbering reaches both regions, and the changed row takes its sorted place: 4 became 8
  // and now follows 6.
  EXPECT_EQ(propsOf(2), std::vector<int>({6, 8}));
  ASSERT_EQ(DbMemRenumberPropValueMaterial(9, 11), 0);
  const DbPhysPropValueRecord* row = nullptr;
  ASSERT_EQ(DbMemGetPropValue(1, 8, &row), 0);
  EXPECT_EQ(row->materialId, 11);
  ASSERT_EQ(DbMemGetPropValue(2, 8, &row), 0);
  EXPECT_EQ(row->materialId, 9);  // only data type 5 references a material
  ASSERT_EQ(DbMemDeletePropValuesOfRegion(2), 0);
  EXPECT_EQ(propsOf(2), std::vector<int>());
  EXPECT_EQ(propsOf(1), std::vector<int>({8}));
}

TEST_F(PropValueTest, DumpShowsSidValuesUnderSid) {
  ASSERT_EQ(put(1, 2, 11, 33), 0);
  std::string path = dbtest::scratchPath("dump.txt");
  // Sends out pending text before the switch, so that it does not end up in the dump file.
  std::fflush(stdout);
  // Keeps a copy of the real standard output, because freopen closes the original descriptor.
  int fd = dup(1);
  ASSERT_NE(std::freopen(path.c_str(), "w", stdout), nullptr);
  DbDumpPhysPropValue();
  // The dump must reach the file before descriptor 1 is pointed back, or its buffered rest would
  // go to the real output.
  std::fflush(stdout);
  dup2(fd, 1);
  close(fd);
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  EXPECT_NE(text.find("Dump of phys_prop_value table"), std::string::npos);
  EXPECT_NE(text.find("    1     2 11      0 "), std::string::npos) << text;
  // The 33 is the last number of the row, directly before the text line.
  EXPECT_NE(text.find("  0   0   0  33\n\t\ttxt\n"), std::string::npos) << text;
}

}  // namespace
