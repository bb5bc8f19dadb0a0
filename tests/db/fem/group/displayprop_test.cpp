// Display properties: records, walks, attribute getters and the group-level
// names.
#include "db/fem/group/displayprop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Groups g1..g3 with viewport 1 showing g1 as the current group.
class DisplayPropTest : public femtest::FemSession {
 protected:
  static void addProp(int id, const char* name, float highlight = 0, int16_t offsets = 0) {
    KdbRef<DisplayProperty> p;
    ASSERT_TRUE(DisplayProperty::insert(p, id).isOk());
    ASSERT_TRUE(p->set_name(name).isOk());
    ASSERT_TRUE(p->set_highlight(highlight).isOk());
    ASSERT_TRUE(p->set_lines(-3.7f).isOk());
    ASSERT_TRUE(p->set_lineStyle(static_cast<int16_t>(-2)).isOk());
    ASSERT_TRUE(p->set_displayElementOffsets(offsets).isOk());
    ASSERT_TRUE(p->set_bumpMap(11).isOk());
    ASSERT_TRUE(p->set_numberMap(12).isOk());
    ASSERT_TRUE(p->set_texture(0.25f).isOk());
    KdbFixedArray<int32_t> load = p->loadVectorColor();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(load.set(i, 100 + i + id).isOk());
    KdbFixedArray<int32_t> comp = p->vectorCompColor();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(comp.set(i, 10 * (i + 1)).isOk());
    ASSERT_TRUE(p.update().isOk());
  }
  static void setGroupProp(const char* group, int propId) {
    DbGroupRecord r{};
    ASSERT_EQ(DbGetGroupByName(group, &r), 0);
    r.displayPropertyId = propId;
    ASSERT_EQ(DbUpdateGroup(&r), 0);
  }
};

TEST_F(DisplayPropTest, RecordTruncatesAndSignExtends) {
  addProp(1, "wire", 2.9f, -1);
  addProp(2, "neg", -2.9f);
  DbDisplayPropRecord r{};
  r.id = 1;
  ASSERT_EQ(DbGetDisplayProp(&r), 0);
  EXPECT_STREQ(r.name, "wire");
  EXPECT_EQ(r.highlight, 2);
  EXPECT_EQ(r.lines, -3);
  EXPECT_EQ(r.lineStyle, -2);
  EXPECT_EQ(r.displayElementOffsets, -1);
  EXPECT_FLOAT_EQ(r.texture, 0.25f);
  int v = 0;
  ASSERT_EQ(DbGetDisplayPropHighlight("neg", &v), 0);
  EXPECT_EQ(v, -2);
  ASSERT_EQ(DbGetDisplayPropElementOffsets("wire", &v), 0);
  EXPECT_EQ(v, -1);
  ASSERT_EQ(DbGetDisplayPropVectorCompColor3("wire", &v), 0);
  EXPECT_EQ(v, 30);

  int maps[2] = {0, 0};
  ASSERT_EQ(DbGetDisplayPropMaps("wire", &maps[0], &maps[1]), 0);
  EXPECT_EQ(maps[0], 11);
  EXPECT_EQ(maps[1], 12);
  int colors[5] = {};
  ASSERT_EQ(DbGetDisplayPropLoadVectorColors("wire", colors), 0);
  EXPECT_EQ(std::vector<int>(colors, colors + 5), (std::vector<int>{101, 102, 103, 104, 105}));

  // The full-record walk gives the same record.
  ASSERT_EQ(DbCountDisplayProps(), 0);
  DbDisplayPropRecord walked{};
  ASSERT_EQ(DbGetAllDisplayProps(&walked), 0);
  EXPECT_EQ(std::memcmp(&walked, &r, sizeof r), 0);
}

TEST_F(DisplayPropTest, MissingOrEmptyNamesLeaveOutputs) {
  addProp(1, "wire");
  int v = 77;
  float f = 7.5f;
  EXPECT_EQ(DbGetDisplayPropLines(nullptr, &v), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbGetDisplayPropLines("", &v), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbGetDisplayPropLines("none", &v), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbGetDisplayPropTexture("none", &f), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(v, 77);
  EXPECT_EQ(f, 7.5f);
  int flag = 5;
  EXPECT_EQ(DbDisplayPropExists("none", &flag), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(DbDisplayPropExists("wire", &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(DbCheckDisplayPropName(""), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbCheckDisplayPropName("wire"), 0);
  EXPECT_EQ(DbDisplayPropLinesByName("", &v), DB_DP_STS_NO_NAME);
  EXPECT_EQ(DbDisplayPropLinesByName("none", &v), DB_DP_STS_PROP_NOT_FOUND);
  EXPECT_EQ(DbGroupStatusFailed(), 1);
  EXPECT_EQ(DbDisplayPropLinesByName("wire", &v), 0);
  EXPECT_EQ(v, -3);
}

TEST_F(DisplayPropTest, CountsAndNameWalk) {
  int count = 9;
  EXPECT_EQ(DbGetDisplayPropCount(&count), DB_GRP_STS_NO_WALK);
  EXPECT_EQ(count, 0);
  addProp(3, "c");
  addProp(1, "b");
  addProp(2, "a");
  ASSERT_EQ(DbGetDisplayPropCount(&count), 0);
  EXPECT_EQ(count, 3);
  char buffers[3][32];
  char* names[3] = {buffers[0], buffers[1], buffers[2]};
  ASSERT_EQ(DbGetDisplayPropNames(names), 0);
  EXPECT_EQ((std::vector<std::string>{buffers[0], buffers[1], buffers[2]}), (std::vector<std::string>{"a", "b", "c"}));
  int id = 0;
  ASSERT_EQ(DbGetDisplayPropId("b", &id), 0);
  EXPECT_EQ(id, 1);
  char name[32];
  ASSERT_EQ(DbGetDisplayPropName(2, name), 0);
  EXPECT_STREQ(name, "a");
  EXPECT_EQ(DbGetDisplayPropName(99, name), DB_DP_STS_NOT_FOUND);
}

TEST_F(DisplayPropTest, CurrentDisplayProperty) {
  int id = -1;
  ASSERT_EQ(DbGetCurrentDisplayPropId(&id), 0);
  EXPECT_EQ(id, 0);
  addProp(4, "shaded");
  KdbRef<ControlInfo> info;
  ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
  KdbRef<DisplayProperty> p;
  ASSERT_TRUE(DisplayProperty::lookup(p, 4).isOk());
  ASSERT_TRUE(info->set_currentDp(p).isOk());
  ASSERT_TRUE(info.update().isOk());
  ASSERT_EQ(DbGetCurrentDisplayPropId(&id), 0);
  EXPECT_EQ(id, 4);
}

TEST_F(DisplayPropTest, GroupDisplayPropertyNames) {
  addProp(1, "wire");
  setGroupProp("g1", 1);
  char name[32] = {};
  ASSERT_EQ(DbGetGroupDisplayPropName("g1", name), 0);
  EXPECT_STREQ(name, "wire");
  EXPECT_EQ(DbGetGroupDisplayPropName("", name), DB_GRP_STS_NOT_FOUND);

  struct Case {
    const char* group;
    int status;
    const char* name;
  };
  const Case cases[] = {
      {"", 0, "wire"},  // the current group g1
      {"g1", 0, "wire"},
      {"g2", DB_DP_STS_GROUP_PROP_NOT_FOUND, ""},
      {"nope", DB_DP_STS_GROUP_NOT_FOUND, ""},
      {nullptr, DB_GRP_STS_NO_NAME, ""},
  };
  for (const Case& c : cases) {
    char out[32] = {};
    EXPECT_EQ(DbGroupDisplayPropName(c.group, out), c.status) << (c.group ? c.group : "null");
    EXPECT_STREQ(out, c.name);
  }
  setActiveGroupNull();
  (void)DbGetGroup(nullptr);  // empties the current-group cache
  char out[32] = {};
  EXPECT_EQ(DbGroupDisplayPropName("", out), DB_DP_STS_NO_CURRENT_GROUP);
}

}  // namespace
