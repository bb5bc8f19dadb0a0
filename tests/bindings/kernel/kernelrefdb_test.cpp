// The field forwarders on a model database: the target element count of
// the model and a field deleted by reference.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bindings/kernel/kernelref.h"
#include "elementprops/EpMids.h"
#include "fields/femeval/fldlocate.h"
#include "tests/db/fa/field/fieldtest.h"

namespace kernelrefdbtest {

using KernelRefDb = fieldtest::FieldSession;

TEST_F(KernelRefDb, TargetElementCountAndFieldDeletion) {
  // The fixture's largest element has eight nodes.
  int count = 0, direct = 0;
  const int model = 0;
  EXPECT_EQ(fld_count_target_elems(0, &count), FLD_COUNT_TARGET_ELEMS(&model, &direct));
  EXPECT_EQ(count, 8);
  EXPECT_EQ(direct, 8);
  int id = 0;
  const char* text = "'X";
  ASSERT_EQ(DbFCreateField(&id, "gone", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 1, 0, 0,
                           static_cast<int>(std::strlen(text)), 0, 0, text, "", "", 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  int found = 0;
  ASSERT_EQ(DbFGetFieldId("gone", &found), 0);
  EXPECT_EQ(found, id);
  EXPECT_EQ(DB_F_DELETE_FIELD(&id), 0);
  EXPECT_NE(DbFGetFieldId("gone", &found), 0);
}

TEST_F(KernelRefDb, NodeLocationsAndRegionMaterialsByValue) {
  // Node 5 of the fixture's grid stands at (2, 2, 0) and gives itself.
  const int types[1] = {123}, ids[1] = {5}, subIds[1] = {0}, unused = 0;
  int counts[1] = {}, positions[4] = {-1}, nodeIds[4] = {};
  float xyz[12] = {}, vectors[12] = {}, d[36] = {};
  ASSERT_EQ(lbc_fem_locs(3, 0, 1, types, ids, subIds, counts, xyz, vectors, positions, nodeIds, d, &unused), 0);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(std::vector<float>(xyz, xyz + 3), (std::vector<float>{2, 2, 0}));
  EXPECT_EQ(nodeIds[0] * 10 + positions[0], 50);
  // A missing node fails as the routine fails.
  const int missing = 9999, node = 123, one = 1;
  EXPECT_EQ(lbc_fem_locs(1, 0, 1, &node, &missing, &one, counts, xyz, vectors, positions, nodeIds, d, &unused), -1);
  // A region that holds no values names no materials.
  int count = -1, mids[4] = {};
  const int rid = 777, room = 4;
  int directCount = -1, directMids[4] = {};
  EXPECT_EQ(ep_get_mids_for_rid(rid, 4, &count, mids), EP_GET_MIDS_FOR_RID(&rid, &room, &directCount, directMids));
  EXPECT_EQ(count, directCount);
}

}  // namespace kernelrefdbtest
