// Coordinate values: real constants and coordinates of points (by label)
// and nodes (by id) named by direction words.
#include "lp/util/lpcoord.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

class LpCoord : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    dbInstallGeometryMethods();
    DbGeometryRegisterEvalHooks();
    // Nodes 1 to 9 on a 2.0 grid: node k at ((k-1) % 3 x 2, (k-1) / 3 x 2, 0).
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    geomtest::makePoint(9.0f, 9.0f, 9.0f, 3);
    geomtest::makePoint(1.5f, -2.0f, 3.25f, 7);
  }
};

TEST_F(LpCoord, ReadsConstantsAndCoordinateReferences) {
  struct Case {
    const char* text;
    float value;
    int kind;
  };
  const Case cases[] = {
      {"2.5", 2.5f, 0}, {" -1e2 ", -100.0f, 0}, {"xp7", 1.5f, 1},   {"YP 7", -2.0f, 2}, {"zp7", 3.25f, 3},
      {"XP3", 9.0f, 1}, {"xn6", 4.0f, 4},       {"YN 8 ", 4.0f, 5}, {"zn9", 0.0f, 6},
  };
  for (const Case& c : cases) {
    float value = -7.0f;
    int kind = -1;
    EXPECT_EQ(LpReadCoordinate(c.text, &value, &kind), nullptr) << c.text;
    EXPECT_FLOAT_EQ(value, c.value) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

TEST_F(LpCoord, RefusesUnknownWordsTrailingTextAndMissingIds) {
  struct Case {
    const char* text;
    int failsAt;
  };
  const Case cases[] = {
      {"qq7", 0},    // not a direction word
      {"xp5", 2},    // no point labelled 5
      {"xn10", 2},   // no node 10
      {"xp7x", 3},   // text after the id
      {"2.5 m", 4},  // text after the constant
      {"xp", 2},     // no id
      {"nan", 0},    // not a finite number
      {"", 0},
  };
  for (const Case& c : cases) {
    float value = 0.0f;
    int kind = 0;
    const char* at = LpReadCoordinate(c.text, &value, &kind);
    ASSERT_NE(at, nullptr) << c.text;
    EXPECT_EQ(at - c.text, c.failsAt) << c.text;
  }
  const std::string longWord(64, 'x');
  float value = 0.0f;
  int kind = 0;
  EXPECT_NE(LpReadCoordinate((longWord + "1").c_str(), &value, &kind), nullptr);
}

}  // namespace
