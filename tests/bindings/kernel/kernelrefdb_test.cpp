// The field forwarders on a model database: the target element count of
// the model and a field deleted by reference.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bindings/kernel/kernelref.h"
#include "db/fa/lc/dblcquery.h"
#include "db/results/resaccess/restype.h"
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

// The results database interface by value: a load case found by its
// upper-cased, left-justified name (its description changed the second
// time), a result type found again by its names, a section position with
// its layer, and element positions; refused counts and short texts.
TEST_F(KernelRefDb, ResultsDatabaseInterfaceShims) {
  int lc = 0, again = 0;
  ASSERT_EQ(dbi_res_create_load_case("  Solver run", "first", 0, "", 0.0f, "TKV.Stavrik", &lc), 0);
  ASSERT_GT(lc, 0);
  int found = 0;
  ASSERT_EQ(DbGetLoadCaseId("SOLVER RUN", &found), 0);
  EXPECT_EQ(found, lc);
  ASSERT_EQ(dbi_res_create_load_case("solver run", "second", 0, "", 0.0f, "", &again), 0);
  EXPECT_EQ(again, lc);
  EXPECT_NE(dbi_res_create_load_case("   ", "", 0, "", 0.0f, "", &again), 0);

  const std::string primary = std::string("Stress") + std::string(74, ' ');
  const std::string secondary = std::string("Tensor") + std::string(74, ' ');
  int type = 0, same = 0;
  ASSERT_EQ(dbi_res_create_res_types(1, primary.c_str(), secondary.c_str(), 3, 1, "e2e", 0, &type), 0);
  ASSERT_EQ(dbi_res_create_res_types(1, primary.c_str(), secondary.c_str(), 3, 1, "e2e", 0, &same), 0);
  EXPECT_EQ(same, type);
  int pri = 0;
  EXPECT_EQ(DbGetPriResId("Stress", &pri), 0);
  EXPECT_NE(dbi_res_create_res_types(2, primary.c_str(), secondary.c_str(), 3, 1, "e2e", 0, &same), 0);

  const std::string label = std::string("Z1") + std::string(78, ' ');
  const float sectionCoords[2] = {0, 0};
  int section = 0, layer = 0;
  ASSERT_EQ(dbi_res_create_sect_pos(1, label.c_str(), 0, sectionCoords, &section), 0);
  ASSERT_GT(section, 0);
  ASSERT_EQ(dbi_res_create_layers(1, section, 0, &layer), 0);
  EXPECT_GT(layer, 0);
  EXPECT_NE(dbi_res_create_layers(-1, section, 0, &layer), 0);

  const float positions[8] = {0.5f, 0, 0, 0, 0.25f, 0.25f, 0, 0};
  int ids[2] = {};
  ASSERT_EQ(dbi_res_create_elem_positions(2, 1, positions, ids), 0);
  EXPECT_GT(ids[0], 0);
  EXPECT_NE(ids[1], ids[0]);
}

}  // namespace kernelrefdbtest
