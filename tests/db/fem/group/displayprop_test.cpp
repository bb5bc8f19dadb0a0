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
  // Adds a property with fixed values for the fields several tests read back. Highlight and
  // offsets are parameters because their rounding and sign are checked with more than one value.
  static void addProp(int id, const char* name, float highlight = 0, int16_t offsets = 0) {
    KdbRef<DisplayProperty> p;
    ASSERT_TRUE(DisplayProperty::insert(p, id).isOk());
    ASSERT_TRUE(p->set_name(name).isOk());
    ASSERT_TRUE(p->set_highlight(highlight).isOk());
    // Stored as a float but read through an int getter, which yields -3.
    ASSERT_TRUE(p->set_lines(-3.7f).isOk());
    ASSERT_TRUE(p->set_lineStyle(static_cast<int16_t>(-2)).isOk());
    ASSERT_TRUE(p->set_displayElementOffsets(offsets).isOk());
    ASSERT_TRUE(p->set_bumpMap(11).isOk());
    ASSERT_TRUE(p->set_numberMap(12).isOk());
    ASSERT_TRUE(p->set_texture(0.25f).isOk());
    // The array handle writes into the row held by p, so both loops must run before the update
    // stores it. With id 1 the five load colors are 101 to 105, and the component colors are 10,
    // 20 and 30.
    KdbFixedArray<int32_t> load = p->loadVectorColor();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(load.set(i, 100 + i + id).isOk());
    KdbFixedArray<int32_t> comp = p->vectorCompColor();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(comp.set(i, 10 * (i + 1)).isOk());
    ASSERT_TRUE(p.update().isOk());
  }
  static void setGroupProp(const char* group, int propId) {
    // Reads the whole record first and changes one field, because the update takes a full record
    // and would otherwise write zeros to the rest.
    DbGroupRecord r{};
    ASSERT_EQ(DbGetGroupByName(group, &r), 0);
    r.displayPropertyId = propId;
    ASSERT_EQ(DbUpdateGroup(&r), 0);
  }
};

TEST_F(DisplayPropTest, RecordTruncatesAndSignExtends) {
  // Highlights of 2.9 and -2.9 tell truncation toward zero from rounding down: they must read 2
  // and -2, where rounding down would give -3 for the second.
  addProp(1, "wire", 2.9f, -1);
  addProp(2, "neg", -2.9f);
  DbDisplayPropRecord r{};
  r.id = 1;
  ASSERT_EQ(DbGetDisplayProp(&r), 0);
  EXPECT_STREQ(r.name, "wire");
  EXPECT_EQ(r.highlight, 2);
  EXPECT_EQ(r.lines, -3);
  EXPECT_EQ(r.lineStyle, -2);
  // A 16-bit -1 must stay -1 when widened to int; without sign extension it would read 65535.
  EXPECT_EQ(r.displayElementOffsets, -1);
  EXPECT_FLOAT_EQ(r.texture, 0.25f);
  int v = 0;
  ASSERT_EQ(DbGetDisplayPropHighlight("neg", &v), 0);
  EXPECT_EQ(v, -2);
  ASSERT_EQ(DbGetDisplayPropElementOffsets("wire", &v), 0);
  EXPECT_EQ(v, -1);
  // The getter's number counts from 1, so it reads array index 2, set to 10 * (2 + 1) = 30.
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
  // memcmp compares the whole records, including the bytes after the name's terminator, so both
  // start zeroed. The walk begins with id 1, although "neg" comes before "wire" by name.
  DbDisplayPropRecord walked{};
  ASSERT_EQ(DbGetAllDisplayProps(&walked), 0);
  EXPECT_EQ(std::memcmp(&walked, &r, sizeof r), 0);
}

TEST_F(DisplayPropTest, MissingOrEmptyNamesLeaveOutputs) {
  addProp(1, "wire");
  int v = 77;
  float f = 7.5f;
  // Null, empty and unknown names all count as not found, and the outputs keep their old values.
  EXPECT_EQ(DbGetDisplayPropLines(nullptr, &v), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbGetDisplayPropLines("", &v), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbGetDisplayPropLines("none", &v), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbGetDisplayPropTexture("none", &f), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(v, 77);
  EXPECT_EQ(f, 7.5f);
  int flag = 5;
  // Unlike the getters, the existence check does write on failure: the flag drops from 5 to 0.
  EXPECT_EQ(DbDisplayPropExists("none", &flag), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(DbDisplayPropExists("wire", &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(DbCheckDisplayPropName(""), DB_DP_STS_NOT_FOUND);
  EXPECT_EQ(DbCheckDisplayPropName("wire"), 0);
  // The ByName form separates an empty name from an unknown property, two cases the plain getter
  // reports alike.
  EXPECT_EQ(DbDisplayPropLinesByName("", &v), DB_DP_STS_NO_NAME);
  EXPECT_EQ(DbDisplayPropLinesByName("none", &v), DB_DP_STS_PROP_NOT_FOUND);
  // The failure just returned can also be queried afterwards through the group status.
  EXPECT_EQ(DbGroupStatusFailed(), 1);
  EXPECT_EQ(DbDisplayPropLinesByName("wire", &v), 0);
  EXPECT_EQ(v, -3);
}

TEST_F(DisplayPropTest, CountsAndNameWalk) {
  int count = 9;
  // Without any property the count is still written, turning 9 into 0, but the status is
  // DB_GRP_STS_NO_WALK instead of 0.
  EXPECT_EQ(DbGetDisplayPropCount(&count), DB_GRP_STS_NO_WALK);
  EXPECT_EQ(count, 0);
  // Insertion order gives c, b, a and id order gives b, a, c, so the expected a, b, c can only
  // come from ordering by name.
  addProp(3, "c");
  addProp(1, "b");
  addProp(2, "a");
  ASSERT_EQ(DbGetDisplayPropCount(&count), 0);
  EXPECT_EQ(count, 3);
  char buffers[3][32];
  // The caller owns the buffers and passes one pointer per property, so the count has to be known
  // before the names are fetched.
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
  // With no current property set the call succeeds and gives id 0.
  ASSERT_EQ(DbGetCurrentDisplayPropId(&id), 0);
  EXPECT_EQ(id, 0);
  addProp(4, "shaded");
  KdbRef<ControlInfo> info;
  // The current property is a reference in the ControlInfo row with auto id 1. It is set there
  // directly, and the update has to store it before the getter can see it.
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
  // Only g1 gets a property; g2 exists without one, which the case table below relies on.
  setGroupProp("g1", 1);
  char name[32] = {};
  ASSERT_EQ(DbGetGroupDisplayPropName("g1", name), 0);
  EXPECT_STREQ(name, "wire");
  // This function treats an empty name as an unknown group, while DbGroupDisplayPropName below
  // takes it to mean the current group.
  EXPECT_EQ(DbGetGroupDisplayPropName("", name), DB_GRP_STS_NOT_FOUND);

  struct Case {
    const char* group;
    int status;
    const char* name;
  };
  // An existing group without a property, an unknown group and a null name each have their own
  // status, and none of them writes to the output.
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
  // Clearing the active group is not enough, because the empty name would still resolve to the
  // cached g1; the cache has to be emptied as well before the lookup can report that there is no
  // current group.
  setActiveGroupNull();
  (void)DbGetGroup(nullptr);  // empties the current-group cache
  char out[32] = {};
  EXPECT_EQ(DbGroupDisplayPropName("", out), DB_DP_STS_NO_CURRENT_GROUP);
}

// Every attribute holds a value of its own; each getter reads its own
// field, 16-bit flags sign-extended.
TEST_F(DisplayPropTest, EachGetterReadsItsOwnAttribute) {
  // Supplies the line value, highlight and vector component colors that the table below expects.
  // Line style, element offsets and texture are overwritten by the setters that follow.
  addProp(1, "wire");
  KdbRef<DisplayProperty> p;
  ASSERT_TRUE(DisplayProperty::lookup(p, 1).isOk());
  // The last two digits number the attributes in the order they are set, so a wrong value in a
  // failure message names the field that was read instead: 1008 is the label color. The 16-bit
  // flags are negative, because a lost sign extension would turn -101 into 65435.
  ASSERT_TRUE(p->set_backFacingFlag(static_cast<int16_t>(-101)).isOk());
  ASSERT_TRUE(p->set_lineStyle(static_cast<int16_t>(-102)).isOk());
  ASSERT_TRUE(p->set_silhouette(static_cast<int16_t>(-103)).isOk());
  ASSERT_TRUE(p->set_nspe(static_cast<int32_t>(1004)).isOk());
  ASSERT_TRUE(p->set_specularColor(static_cast<int32_t>(1005)).isOk());
  ASSERT_TRUE(p->set_autoSubdivide(static_cast<int32_t>(1006)).isOk());
  ASSERT_TRUE(p->set_parametricFlag(static_cast<int16_t>(-107)).isOk());
  ASSERT_TRUE(p->set_labelColor(static_cast<int32_t>(1008)).isOk());
  ASSERT_TRUE(p->set_displayUndeformedFlag(static_cast<int16_t>(-109)).isOk());
  ASSERT_TRUE(p->set_resultLabelFlag(static_cast<int16_t>(-110)).isOk());
  ASSERT_TRUE(p->set_resultLabelFormat(static_cast<int32_t>(1011)).isOk());
  ASSERT_TRUE(p->set_contourLabelSpacing(static_cast<int32_t>(1012)).isOk());
  ASSERT_TRUE(p->set_deformScaleInterpretation(static_cast<int32_t>(1013)).isOk());
  ASSERT_TRUE(p->set_undeformColor(static_cast<int32_t>(1014)).isOk());
  ASSERT_TRUE(p->set_undeformStyle(static_cast<int32_t>(1015)).isOk());
  ASSERT_TRUE(p->set_vectorColorStyle(static_cast<int32_t>(1016)).isOk());
  ASSERT_TRUE(p->set_vectorColor(static_cast<int32_t>(1017)).isOk());
  ASSERT_TRUE(p->set_vectorLength(static_cast<int32_t>(1018)).isOk());
  ASSERT_TRUE(p->set_edgeColor(static_cast<int32_t>(1019)).isOk());
  ASSERT_TRUE(p->set_displayEdges(static_cast<int32_t>(1020)).isOk());
  ASSERT_TRUE(p->set_loadVectorLabelFlag(static_cast<int16_t>(-121)).isOk());
  ASSERT_TRUE(p->set_resultVectorLabelFlag(static_cast<int16_t>(-122)).isOk());
  ASSERT_TRUE(p->set_gravitationalFlag(static_cast<int16_t>(-123)).isOk());
  ASSERT_TRUE(p->set_freeFemStyle(static_cast<int32_t>(1024)).isOk());
  ASSERT_TRUE(p->set_displayElementOffsets(static_cast<int16_t>(-125)).isOk());
  ASSERT_TRUE(p->set_elementDrawMode(static_cast<int16_t>(-126)).isOk());
  ASSERT_TRUE(p->set_displayPinDof(static_cast<int16_t>(-127)).isOk());
  ASSERT_TRUE(p->set_displaySpringDof(static_cast<int16_t>(-128)).isOk());
  ASSERT_TRUE(p->set_faMarkerMagFilterOpt(static_cast<int16_t>(-129)).isOk());
  // Halves are exact in binary floating point, so the values can be compared for equality, and a
  // getter that went through an int would lose the .5 and be noticed.
  ASSERT_TRUE(p->set_texture(0.5f).isOk());
  ASSERT_TRUE(p->set_glossFactor(1.5f).isOk());
  ASSERT_TRUE(p->set_transparencyValue(2.5f).isOk());
  ASSERT_TRUE(p->set_shrinkFactor1(3.5f).isOk());
  ASSERT_TRUE(p->set_shrinkFactor2(4.5f).isOk());
  ASSERT_TRUE(p->set_surfaceSubdivision(5.5f).isOk());
  ASSERT_TRUE(p->set_featureAngle(6.5f).isOk());
  ASSERT_TRUE(p->set_autoSubdivideConst(7.5f).isOk());
  ASSERT_TRUE(p->set_diffuseReflectance(8.5f).isOk());
  ASSERT_TRUE(p->set_deformScaleFactor(9.5f).isOk());
  ASSERT_TRUE(p->set_vectorScaleFactor(10.5f).isOk());
  ASSERT_TRUE(p->set_faMarkerMagFilterMin(11.5f).isOk());
  ASSERT_TRUE(p->set_faMarkerMagFilterMax(12.5f).isOk());
  ASSERT_TRUE(p.update().isOk());
  // The name is carried along for failure messages, since a function pointer prints nothing
  // useful. Both gravitational flag getters read the same field and expect -123. Highlight has the
  // default 0 from addProp, Nlsppc is not set in this fixture and reads 0, and lines gives -3 from
  // -3.7.
  const struct {
    const char* name;
    int (*get)(const char*, int*);
    int value;
  } ints[] = {
      {"DbGetDisplayPropBackFacingFlag", DbGetDisplayPropBackFacingFlag, -101},
      {"DbGetDisplayPropLineStyle", DbGetDisplayPropLineStyle, -102},
      {"DbGetDisplayPropSilhouette", DbGetDisplayPropSilhouette, -103},
      {"DbGetDisplayPropNspe", DbGetDisplayPropNspe, 1004},
      {"DbGetDisplayPropSpecularColor", DbGetDisplayPropSpecularColor, 1005},
      {"DbGetDisplayPropAutoSubdivide", DbGetDisplayPropAutoSubdivide, 1006},
      {"DbGetDisplayPropParametricFlag", DbGetDisplayPropParametricFlag, -107},
      {"DbGetDisplayPropLabelColor", DbGetDisplayPropLabelColor, 1008},
      {"DbGetDisplayPropUndeformedFlag", DbGetDisplayPropUndeformedFlag, -109},
      {"DbGetDisplayPropResultLabelFlag", DbGetDisplayPropResultLabelFlag, -110},
      {"DbGetDisplayPropResultLabelFormat", DbGetDisplayPropResultLabelFormat, 1011},
      {"DbGetDisplayPropContourLabelSpacing", DbGetDisplayPropContourLabelSpacing, 1012},
      {"DbGetDisplayPropDeformScaleInterp", DbGetDisplayPropDeformScaleInterp, 1013},
      {"DbGetDisplayPropUndeformColor", DbGetDisplayPropUndeformColor, 1014},
      {"DbGetDisplayPropUndeformStyle", DbGetDisplayPropUndeformStyle, 1015},
      {"DbGetDisplayPropVectorColorStyle", DbGetDisplayPropVectorColorStyle, 1016},
      {"DbGetDisplayPropVectorColor", DbGetDisplayPropVectorColor, 1017},
      {"DbGetDisplayPropVectorLength", DbGetDisplayPropVectorLength, 1018},
      {"DbGetDisplayPropEdgeColor", DbGetDisplayPropEdgeColor, 1019},
      {"DbGetDisplayPropDisplayEdges", DbGetDisplayPropDisplayEdges, 1020},
      {"DbGetDisplayPropLoadVectorLabelFlag", DbGetDisplayPropLoadVectorLabelFlag, -121},
      {"DbGetDisplayPropResultVectorLabelFlag", DbGetDisplayPropResultVectorLabelFlag, -122},
      {"DbGetDisplayPropGravitationalFlag", DbGetDisplayPropGravitationalFlag, -123},
      {"DbGetDisplayPropFreeFemStyle", DbGetDisplayPropFreeFemStyle, 1024},
      {"DbGetDisplayPropElementOffsets", DbGetDisplayPropElementOffsets, -125},
      {"DbGetDisplayPropElementDrawMode", DbGetDisplayPropElementDrawMode, -126},
      {"DbGetDisplayPropPinDof", DbGetDisplayPropPinDof, -127},
      {"DbGetDisplayPropSpringDof", DbGetDisplayPropSpringDof, -128},
      {"DbGetDisplayPropMagFilterOpt", DbGetDisplayPropMagFilterOpt, -129},
      {"DbGetDisplayPropGravitationalFlag2", DbGetDisplayPropGravitationalFlag2, -123},
      {"DbGetDisplayPropVectorCompColor1", DbGetDisplayPropVectorCompColor1, 10},
      {"DbGetDisplayPropVectorCompColor2", DbGetDisplayPropVectorCompColor2, 20},
      {"DbGetDisplayPropVectorCompColor3", DbGetDisplayPropVectorCompColor3, 30},
      {"DbGetDisplayPropHighlight", DbGetDisplayPropHighlight, 0},
      {"DbGetDisplayPropNlsppc", DbGetDisplayPropNlsppc, 0},
      {"DbGetDisplayPropLines", DbGetDisplayPropLines, -3},
  };
  for (const auto& c : ints) {
    int v = 55555;
    EXPECT_EQ(c.get("wire", &v), 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
    // The successful call has overwritten the marker, so it is set again before the two failing
    // calls. 55555 is not an expected value of any getter, so a stray write would show.
    v = 55555;
    EXPECT_EQ(c.get("none", &v), DB_DP_STS_NOT_FOUND) << c.name;
    EXPECT_EQ(c.get("", &v), DB_DP_STS_NOT_FOUND) << c.name;
    EXPECT_EQ(v, 55555) << c.name;
  }
  // The float getters have another output type and need a table of their own.
  const struct {
    const char* name;
    int (*get)(const char*, float*);
    float value;
  } floats[] = {
      {"DbGetDisplayPropTexture", DbGetDisplayPropTexture, 0.5f},
      {"DbGetDisplayPropGlossFactor", DbGetDisplayPropGlossFactor, 1.5f},
      {"DbGetDisplayPropTransparency", DbGetDisplayPropTransparency, 2.5f},
      {"DbGetDisplayPropShrinkFactor1", DbGetDisplayPropShrinkFactor1, 3.5f},
      {"DbGetDisplayPropShrinkFactor2", DbGetDisplayPropShrinkFactor2, 4.5f},
      {"DbGetDisplayPropSurfaceSubdivision", DbGetDisplayPropSurfaceSubdivision, 5.5f},
      {"DbGetDisplayPropFeatureAngle", DbGetDisplayPropFeatureAngle, 6.5f},
      {"DbGetDisplayPropAutoSubdivideConst", DbGetDisplayPropAutoSubdivideConst, 7.5f},
      {"DbGetDisplayPropDiffuseReflectance", DbGetDisplayPropDiffuseReflectance, 8.5f},
      {"DbGetDisplayPropDeformScaleFactor", DbGetDisplayPropDeformScaleFactor, 9.5f},
      {"DbGetDisplayPropVectorScaleFactor", DbGetDisplayPropVectorScaleFactor, 10.5f},
      {"DbGetDisplayPropMagFilterMin", DbGetDisplayPropMagFilterMin, 11.5f},
      {"DbGetDisplayPropMagFilterMax", DbGetDisplayPropMagFilterMax, 12.5f},
  };
  for (const auto& c : floats) {
    // The expected values run from 0.5 to 12.5, so -1 cannot be mistaken for a value that was
    // read.
    float v = -1.0f;
    EXPECT_EQ(c.get("wire", &v), 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
    v = -1.0f;
    EXPECT_EQ(c.get("none", &v), DB_DP_STS_NOT_FOUND) << c.name;
    EXPECT_EQ(v, -1.0f) << c.name;
  }
}

}  // namespace
