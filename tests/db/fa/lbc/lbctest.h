// Fixture of the LBC tests: a model database with a current group, a frame,
// two fields and three LBC types (one region; two regions; category 2).
#pragma once

#include <cstdint>
#include <string>

#include "db/fa/lbc/lbc.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/region/fatest.h"

namespace lbctest {

constexpr int kTypeForce = 7;         // one application region
constexpr int kTypeTwoRegion = 1045;  // application regions 1 and 2
constexpr int kTypePressure = 8;      // category 2, FE select type ELEM2D

class LbcDbTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    KdbRef<Group> group;
    ASSERT_TRUE(Group::insert(group, 1).isOk());
    group->set_name("default_group");
    KdbRef<Viewport> vp;
    ASSERT_TRUE(Viewport::insert(vp, 1).isOk());
    vp->set_name("default_viewport");
    vp->set_activeGroup(group);
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    info->set_currentVp(vp);
    for (int id : {0, 4}) {
      KdbRef<CoordinateFrame> frame;
      ASSERT_TRUE(CoordinateFrame::insert(frame, id).isOk());
    }
    for (int id : {5, 12}) {
      KdbRef<Field> field;
      ASSERT_TRUE(Field::insert(field, id).isOk());
      field->set_name(("field" + std::to_string(id)).c_str());
    }
    addType(kTypeForce, "Force", {1});
    addType(kTypeTwoRegion, "Beam Pin Flags", {1, 2});
    addType(kTypePressure, "Pressure", {1});
    KdbRef<LbcType> pressure;
    ASSERT_TRUE(LbcType::lookup(pressure, kTypePressure).isOk());
    KdbRef<ApplicationRegion> region;
    ASSERT_TRUE(ApplicationRegion::lookup(region, pressure, 1).isOk());
    KdbRef<LbcSelectDatatype> select;
    ASSERT_TRUE(LbcSelectDatatype::insert(select, pressure, std::int16_t{2}, std::int32_t{2}, region).isOk());
    select->set_geoSelectDatatype("GEO_SURFACE");
    select->set_femSelectDatatype("ELEM2D");
  }

  // Type creation and field modification leave their transaction level to
  // the caller; the next test starts at depth 0.
  void TearDown() override {
    while (DbTransactionDepth() > 0) DbTransactionEnd();
    FaDbTest::TearDown();
  }

  static void addType(int id, const char* name, std::initializer_list<int> regions) {
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::insert(type, id).isOk());
    type->set_name(name);
    for (int r : regions) {
      KdbRef<ApplicationRegion> region;
      ASSERT_TRUE(ApplicationRegion::insert(region, type, r).isOk());
      region->set_databoxLabel("Application Region");
    }
  }

  // Creates an LBC through the translator's entry; returns its id.
  static int makeLbc(const char* name, int type = kTypeForce, int category = 1, int frame = -1) {
    const int dims[3] = {0, 0, 0};
    int id = -1;
    int st = DbCreateLbcNew(name, category, type, dims, 0, frame, 1.0, nullptr, 0, 0, 0, 0, &id);
    EXPECT_EQ(st, 0) << name;
    return id;
  }
};

}  // namespace lbctest
