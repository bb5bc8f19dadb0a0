// Vectors moved between coordinate frames with undefined components kept.
#include "interlib/dbi/model/dbiframevec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/coord/dbframevec.h"
#include "fields/eval/fldnull.h"
#include "interlib/dbi/model/dbimodelref.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

float dbiFvUndefined() {
  float x;
  const std::uint32_t b = UTL_UNDEFINED_REAL_BITS;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

bool dbiFvIsUndefined(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b == UTL_UNDEFINED_REAL_BITS;
}

struct DbiFrameToGlobalCase {
  int type;
  float point[3];
  float vec[3];
  float global[3];
};

TEST(DbiFrameToGlobal, LocalBasisAtThePointThenTheRotation) {
  // Origin (1, 2, 0); the frame's x axis is global y, its y axis global -x: the axes are the
  // rows, as a stored frame holds them (DbFGetCoordinateFrame).
  const float origin[3] = {1.0f, 2.0f, 0.0f};
  const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  const float r = std::sqrt(0.5f);
  const DbiFrameToGlobalCase cases[] = {
      {1, {7, 7, 7}, {1, 0, 0}, {0, 1, 0}},
      {1, {7, 7, 7}, {1, 2, 3}, {-2, 1, 3}},
      // Cylindrical at local (0, 1, 0): radial is local y, global -x.
      {2, {0, 2, 0}, {1, 0, 0}, {-1, 0, 0}},
      {2, {0, 2, 0}, {0, 1, 0}, {0, -1, 0}},
      {2, {0, 3, 5}, {1, 0, 0}, {-r, r, 0}},
      // Spherical on the local z axis: radial is z, polar local x.
      {3, {1, 2, 4}, {1, 0, 0}, {0, 0, 1}},
      {3, {1, 2, 4}, {0, 1, 0}, {0, 1, 0}},
      // Spherical at local (1, 0, 0): polar -z, azimuth local y.
      {3, {1, 3, 0}, {0, 1, 0}, {0, 0, -1}},
      {3, {1, 3, 0}, {0, 0, 1}, {-1, 0, 0}},
  };
  for (const DbiFrameToGlobalCase& c : cases) {
    float v[3] = {c.vec[0], c.vec[1], c.vec[2]};
    EXPECT_EQ(LBC_VEC_FRAME_TO_GLOBAL(&c.type, origin, rotation, c.point, v), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.global[k], 1e-5) << "type " << c.type << " component " << k;
  }
}

class DbiFrameToFrame : public dbmodeltest::ModelDbTest {
 protected:
  // The global frame (id and label 0) that every model database holds.
  void SetUp() override {
    dbmodeltest::ModelDbTest::SetUp();
    KdbRef<CoordinateFrame> global;
    ASSERT_TRUE(CoordinateFrame::insert(global, 0).isOk());
    ASSERT_TRUE(global->set_label(0).isOk());
    ASSERT_TRUE(global->set_cfType(1).isOk());
    ASSERT_TRUE(global.update().isOk());
    const float origin[3] = {0, 0, 0};
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(DbFUpdateCoordinateFrame(0, 1, origin, axes), 0);
  }
  // A frame at the global origin whose x axis is (c, s, 0) and y axis (-s, c, 0).
  static int frame(int type, float degrees) {
    const float t = degrees * 0.017453292f;
    const float c = std::cos(t), s = std::sin(t);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float axes[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    int label = 0, next = 0, id = 0, type2 = 0;
    float o[3], a[9];
    EXPECT_EQ(DbFCreateCoordinateFrame(&label, type, origin, axes, &next), 0);
    EXPECT_EQ(DbFGetCoordinateFrame(label, &id, &type2, o, a), 0);
    return id;
  }
};

TEST_F(DbiFrameToFrame, EqualFramesAndZeroVectorsAreLeftAsTheyAre) {
  const int f = frame(1, 30.0f);
  const float point[3] = {1, 2, 3};
  float v[3] = {dbiFvUndefined(), 2.5f, -1.0f};
  int clean = 0;
  EXPECT_EQ(LBC_VEC_FRAME_TO_FRAME(&f, &f, v, point, &clean), 0);
  EXPECT_EQ(clean, 1);
  EXPECT_TRUE(dbiFvIsUndefined(v[0]));
  EXPECT_EQ(v[1], 2.5f);
  EXPECT_EQ(v[2], -1.0f);
  // An all-zero vector needs no frame, not even an existing one.
  const int missing = 999, global = 0;
  float zero[3] = {0, 0, 0};
  clean = 0;
  EXPECT_EQ(LBC_VEC_FRAME_TO_FRAME(&global, &missing, zero, point, &clean), 0);
  EXPECT_EQ(clean, 1);
  float one[3] = {1, 0, 0};
  EXPECT_NE(LBC_VEC_FRAME_TO_FRAME(&global, &missing, one, point, &clean), 0) << "a missing frame fails";
  EXPECT_EQ(one[0], 1.0f);
}

TEST_F(DbiFrameToFrame, AStoredFrameGoesToGlobalAsTheFrameTransformTakesIt) {
  // The axes as the database hands them out give the global vector that the frame's own
  // transform by id gives, for every frame type.
  const float point[3] = {0.5f, 2.0f, 1.5f};
  for (int type = 1; type <= 3; ++type) {
    const int f = frame(type, 30.0f);
    int label = 0, id = 0, type2 = 0;
    float origin[3], axes[9];
    ASSERT_EQ(DbFGetCoordFrameLabel(f, &label), 0);
    ASSERT_EQ(DbFGetCoordinateFrame(label, &id, &type2, origin, axes), 0);
    float byAxes[3] = {1.0f, -2.0f, 0.75f};
    float byId[3] = {1.0f, -2.0f, 0.75f};
    const int one = 1;
    ASSERT_EQ(LBC_VEC_FRAME_TO_GLOBAL(&type2, origin, axes, point, byAxes), 0);
    ASSERT_EQ(LBC_VEC_LOCAL_TO_GLOBAL(&f, &one, point, byId), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(byAxes[k], byId[k], 1e-5) << "type " << type << " component " << k;
  }
}

TEST_F(DbiFrameToFrame, UndefinedComponentsFollowTheRotation) {
  const float point[3] = {1, 1, 0};
  const float r = std::sqrt(0.5f);
  const int global = 0;
  struct Case {
    float degrees;
    float in[3];   // NAN marks the undefined component
    float out[3];  // NAN: undefined
    int clean;
  };
  const Case cases[] = {
      // A quarter turn moves the undefined x onto global y, alone.
      {90.0f, {NAN, 2, 0}, {-2, NAN, 0}, 1},
      {90.0f, {3, 0, NAN}, {0, 3, NAN}, 1},
      // An eighth turn spreads the undefined x over global x and y, where
      // the defined y lands too.
      {45.0f, {NAN, 1, 0}, {-r, r, 0}, 0},
  };
  for (const Case& c : cases) {
    const int f = frame(1, c.degrees);
    float v[3];
    for (int k = 0; k < 3; ++k) v[k] = std::isnan(c.in[k]) ? dbiFvUndefined() : c.in[k];
    int clean = -1;
    ASSERT_EQ(LBC_VEC_FRAME_TO_FRAME(&global, &f, v, point, &clean), 0);
    EXPECT_EQ(clean, c.clean) << c.degrees;
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(c.out[k]))
        EXPECT_TRUE(dbiFvIsUndefined(v[k])) << c.degrees << " component " << k;
      else
        EXPECT_NEAR(v[k], c.out[k], 1e-5) << c.degrees << " component " << k;
    }
  }
}

TEST_F(DbiFrameToFrame, IntoACylindricalFrame) {
  // At global (0, 2, 0) the radial direction of a cylindrical frame at the
  // origin is global y and its tangential direction global -x.
  const int cyl = frame(2, 0.0f), global = 0;
  const float point[3] = {0, 2, 0};
  float v[3] = {0, 5, dbiFvUndefined()};
  int clean = -1;
  ASSERT_EQ(LBC_VEC_FRAME_TO_FRAME(&cyl, &global, v, point, &clean), 0);
  EXPECT_EQ(clean, 1);
  EXPECT_NEAR(v[0], 5.0f, 1e-5);
  EXPECT_NEAR(v[1], 0.0f, 1e-5);
  EXPECT_TRUE(dbiFvIsUndefined(v[2]));
}

TEST(DbiFrameShims, ByValueFrameTypeToGlobal) {
  // The frame's x axis is global y, its y axis global -x (axes as rows).
  const float origin[3] = {1.0f, 2.0f, 0.0f};
  const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  const float point[3] = {7, 7, 7};
  float v[3] = {1, 2, 3};
  float w[3] = {1, 2, 3};
  const int rect = 1;
  EXPECT_EQ(dbi_vectors_to_frame(1, origin, rotation, point, v), 0);
  EXPECT_EQ(LBC_VEC_FRAME_TO_GLOBAL(&rect, origin, rotation, point, w), 0);
  const float expected[3] = {-2, 1, 3};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(v[k], expected[k], 1e-6f) << k;
    EXPECT_EQ(v[k], w[k]) << k;
  }
}

TEST_F(DbiFrameToFrame, ByValueFrameToFrame) {
  const int f = frame(1, 90.0f);
  const float point[3] = {1, 2, 3};
  // Frame f's x axis is global y: (1, 0, 0) in f is (0, 1, 0) globally.
  float v[3] = {1, 0, dbiFvUndefined()};
  int clean = -1;
  EXPECT_EQ(dbi_vec_local_to_global(0, f, v, point, &clean), 0);
  EXPECT_EQ(clean, 1);
  EXPECT_NEAR(v[0], 0.0f, 1e-5);
  EXPECT_NEAR(v[1], 1.0f, 1e-5);
  EXPECT_TRUE(dbiFvIsUndefined(v[2])) << "the undefined z stays on z";
  float same[3] = {4, 5, 6};
  EXPECT_EQ(dbi_vec_local_to_global(f, f, same, point, &clean), 0);
  EXPECT_EQ(same[0], 4.0f);
  float one[3] = {1, 0, 0};
  EXPECT_NE(dbi_vec_local_to_global(0, 999, one, point, &clean), 0) << "a missing frame fails";
}

}  // namespace
