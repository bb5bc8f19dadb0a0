// Evaluate Id, Label, GeometryDefinition and Location of coordinate frames,
// axes and immediate values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "lp/eval/lpstore.h"
#include "tests/lp/eval/lptestlist.h"
#include "tests/lp/lptestmodel.h"

namespace {

class LpEvalGeom : public lptest::LpModel {
 protected:
  void SetUp() override {
    lptest::LpModel::SetUp();
    // Frame 5 at (1, 2, 3), its x axis along global y and its y axis along -x.
    int label = 5, next = 0;
    const float origin[3] = {1, 2, 3}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
    // Frame 6: cylindrical at (1, 2, 3) with the global axes; frame 7:
    // spherical with the axes of frame 5.
    label = 6;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 2, origin, identity, &next), 0);
    label = 7;
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 3, origin, axes, &next), 0);
  }
  // The status with which the expression's evaluation ends; -1, with a failure, when no store
  // is to be had or the text does not parse.
  static int statusOf(const char* text) {
    LpEvalStore* store = LpEvalUtil();
    if (!store) {
      ADD_FAILURE() << "no evaluation store for " << text;
      return -1;
    }
    LpNode* expression = nullptr;
    int status = -1;
    if (LpEvalParseText(store, text, &expression) != 0)
      ADD_FAILURE() << "does not parse: " << text;
    else
      status = LpEvalExpression(store, expression, &store->head);
    LpEvalCleanup(store);
    return status;
  }
  // The evaluated sublists as texts, or the status as the only entry.
  static std::vector<std::string> evaluate(const char* text, int mode) {
    LpEvalStore* store = nullptr;
    const int st = LpEval(text, mode, &store);
    if (st != 0) return {std::to_string(st)};
    std::vector<std::string> out = lptest::sublistTexts(store);
    LpEvalCleanup(store);
    return out;
  }
};

TEST_F(LpEvalGeom, ImmediatesFramesAndAxes) {
  const int id = 4, label = 5, geometry = 6, location = 7;
  struct Case {
    const char* text;
    int mode;
    std::vector<std::string> expect;
  } cases[] = {
      {"[4 5 6]", geometry, {"(Point (GeometryDefinition [4.000000 5.000000 6.000000]))"}},
      {"ScreenPick 1 2 3", location, {"(Point (GeometryDefinition [1.000000 2.000000 3.000000]))"}},
      {"<1 2 3>", geometry, {"(Vector (Displacement [1.000000 2.000000 3.000000]))"}},
      // In frame 5: the point is placed, the vector only turned.
      {"[1 0 0 Coord 5]", geometry, {"(Point (GeometryDefinition [1.000000 3.000000 3.000000]))"}},
      {"<0 1 0 Coord 5>", geometry, {"(Vector (Displacement [-1.000000 0.000000 0.000000]))"}},
      // Curvilinear frames: radius 2 at 90 degrees, height 5 in frame 6 is
      // (0, 2, 5) from its origin; polar 90, azimuth 90 in frame 7 is along
      // its y axis, global -x.
      {"[2 90 5 Coord 6]", geometry, {"(Point (GeometryDefinition [1.000000 4.000000 8.000000]))"}},
      {"<2 90 90 Coord 7>", geometry, {"(Vector (Displacement [-2.000000 0.000000 0.000000]))"}},
      {"[2 90 90 Coord 7]", location, {"(Point (GeometryDefinition [-1.000000 2.000000 3.000000]))"}},
      {"Coord 5", id, {"(Coord (Label 5) (Id 5))"}},
      {"Coord 5", label, {"(Coord (Label 5))"}},
      {"Coord 5",
       geometry,
       {"(Coord (Label 5) (Origin [1.000000 2.000000 3.000000]) (RotationMatrix [0.000000 1.000000 0.000000 "
        "-1.000000 0.000000 0.000000 0.000000 0.000000 1.000000]) (CoordinateFrameType 1))"}},
      {"Coord 5.2",
       location,
       {"(Axis (Base [1.000000 2.000000 3.000000]) (Tip [0.000000 2.000000 3.000000]) (Displacement [-1.000000 "
        "0.000000 0.000000]))"}},
      // An axis number out of range stays as an Error attribute.
      {"Coord 5.4", geometry, {"(Coord (Label 5.4) (Error (GeometryDefinition 14000037)))"}},
      {"Coord 9", id, {"(Coord (Label 9) (Error (Id 13000056)))"}},
      {"[1 2 3 Coord 9]", geometry, {"14000032"}},
      {"Grid 1", id, {"14000167"}},
      {"<1 2 3>", id, {"14000164"}},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluate(c.text, c.mode), c.expect) << c.text << " mode " << c.mode;
}

// A class without an evaluator under an operation stops it with that
// operation's own status; a sublist without a class, and an expression whose
// result holds sublists of no class, likewise. An argument that is an
// expression is evaluated first and its sublists take its place.
TEST_F(LpEvalGeom, EachOperationAnswersItsOwnStatusForClassesWithoutAnEvaluator) {
  struct Case {
    const char* expression;
    int status;
  } cases[] = {
      {"(Evaluate Location ((Plane (Id 1))))", 14000151},
      {"(Evaluate Location ((Grid 1)))", 14000151},
      {"(Evaluate Location ((Nonsense 1)))", 14000151},
      {"(Evaluate Location (((Node 1))))", 14000151},
      {"(Evaluate Id ((Axis (Id 1))))", 14000166},
      {"(Evaluate Id ((PointImmediate 1 2 3)))", 14000163},
      {"(Evaluate Id ((ScreenPick 1 2 3)))", 14000162},
      {"(Evaluate Id ((VectorImmediate 1 2 3)))", 14000164},
      {"(Evaluate Id ((AxisImmediate (PointImmediate 0 0 0) (PointImmediate 1 0 0))))", 14000167},
      {"(Evaluate Id ((Patch 1)))", 14000167},
      {"(Evaluate Id ((Nonsense 1)))", 14000169},
      {"(Evaluate Label ((Axis (Id 1))))", 14000185},
      {"(Evaluate Label ((PointImmediate 1 2 3)))", 14000182},
      {"(Evaluate Label ((ScreenPick 1 2 3)))", 14000181},
      {"(Evaluate Label ((VectorImmediate 1 2 3)))", 14000183},
      {"(Evaluate Label ((AxisImmediate (PointImmediate 0 0 0) (PointImmediate 1 0 0))))", 14000186},
      {"(Evaluate Label ((Line 1)))", 14000186},
      {"(Evaluate Label ((Nonsense 1)))", 14000188},
      {"(Evaluate GeometryDefinition ((Hyperpatch 1)))", 14000019},
      {"(Evaluate GeometryDefinition ((Nonsense 1)))", 14000019},
      // Token results are sublists of classes in neither row.
      {"(Evaluate Label (Evaluate Token (12)))", 14000188},
      // The inner expression's own failure.
      {"(Evaluate Id (Evaluate Label ((Axis (Id 1)))))", 14000185},
  };
  for (const Case& c : cases) EXPECT_EQ(statusOf(c.expression), c.status) << c.expression;
  // The frames that an inner expression evaluates are labelled, then given
  // their ids, in their order.
  LpEvalStore* store = LpEvalUtil();
  ASSERT_NE(store, nullptr);
  LpNode* expression = nullptr;
  ASSERT_EQ(LpEvalParseText(store, "(Evaluate Id (Evaluate Label ((Coord (Label 6)) (Coord (Label 5)))))", &expression),
            0);
  ASSERT_EQ(LpEvalExpression(store, expression, &store->head), 0);
  store->current = store->head;
  EXPECT_EQ(lptest::sublistTexts(store),
            (std::vector<std::string>{"(Coord (Label 6) (Id 6))", "(Coord (Label 5) (Id 5))"}));
  LpEvalCleanup(store);
}

TEST_F(LpEvalGeom, CountsAndValuesOfImmediates) {
  struct Case {
    const char* expression;
    int status;
  } cases[] = {
      {"(Evaluate GeometryDefinition ((PointImmediate 1 2)))", 14000030},
      {"(Evaluate GeometryDefinition ((PointImmediate 1 2 3 5 6)))", 14000031},
      {"(Evaluate GeometryDefinition ((PointImmediate 1 2 3 7x)))", 14000032},
      {"(Evaluate GeometryDefinition ((PointImmediate 1 b 3)))", 7000021},
      {"(Evaluate Location ((VectorImmediate 1)))", 14000033},
      {"(Evaluate Location ((VectorImmediate 1 2 3 5 5)))", 14000034},
      {"(Evaluate Location ((VectorImmediate 1 2 3 x)))", 14000035},
      {"(Evaluate GeometryDefinition ((ScreenPick 1 2)))", 14000027},
      {"(Evaluate GeometryDefinition ((ScreenPick 1 2 3 4)))", 14000028},
      {"(Evaluate GeometryDefinition ((ScreenPick 1 x 3)))", 14000029},
      {"(Evaluate GeometryDefinition ((PointImmediate 1 2 3 5)))", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(statusOf(c.expression), c.status) << c.expression;
  // Axes from two point specifications.
  struct AxisCase {
    const char* expression;
    int status;
    std::vector<std::string> expect;
  } axes[] = {
      {"(Evaluate GeometryDefinition ((AxisImmediate (PointImmediate 0 0 0) (PointImmediate 1 0 0))))",
       0,
       {"(Axis (Base [0.000000 0.000000 0.000000]) (Tip [1.000000 0.000000 0.000000]) (Displacement [1.000000 "
        "0.000000 0.000000]))"}},
      {"(Evaluate Location ((AxisImmediate (PointImmediate 0 0 0 5) (ScreenPick 4 5 6))))",
       0,
       {"(Axis (Base [1.000000 2.000000 3.000000]) (Tip [4.000000 5.000000 6.000000]) (Displacement [3.000000 "
        "3.000000 3.000000]))"}},
      {"(Evaluate GeometryDefinition ((AxisImmediate (PointImmediate 0 0 0))))", 14000033, {}},
      {"(Evaluate GeometryDefinition ((AxisImmediate (PointImmediate 0 0 0) (PointImmediate 1 0 0) (PointImmediate 2 "
       "0 0))))",
       14000034,
       {}},
      {"(Evaluate GeometryDefinition ((AxisImmediate (PointImmediate 0 0 0) (VectorImmediate 1 0 0))))", 14000035, {}},
      {"(Evaluate GeometryDefinition ((AxisImmediate (PointImmediate 0 0) (PointImmediate 1 0 0))))", 14000030, {}},
  };
  for (const AxisCase& c : axes) {
    LpEvalStore* store = LpEvalUtil();
    ASSERT_NE(store, nullptr);
    LpNode* expression = nullptr;
    ASSERT_EQ(LpEvalParseText(store, c.expression, &expression), 0) << c.expression;
    EXPECT_EQ(LpEvalExpression(store, expression, &store->head), c.status) << c.expression;
    if (c.status == 0) {
      EXPECT_EQ(lptest::sublistTexts(store), c.expect) << c.expression;
    }
    LpEvalCleanup(store);
  }
  // An axis keeps its base and tip; without them it records the error in
  // the sublist, which stays in the result, and the verb answers 0.
  LpEvalStore* store = LpEvalUtil();
  LpNode* expression = nullptr;
  ASSERT_EQ(LpEvalParseText(store, "(Evaluate Location ((Axis (Id 1))))", &expression), 0);
  ASSERT_EQ(LpEvalExpression(store, expression, &store->head), 0);
  EXPECT_EQ(lptest::sublistTexts(store), (std::vector<std::string>{"(Axis (Id 1) (Error (Base 14000039)))"}));
  LpEvalCleanup(store);
}

TEST_F(LpEvalGeom, RefusalsByOperationAndClass) {
  // Each operation refuses a class it has no evaluator for with a status of
  // its own; a keyword of no class row gets the operation's no-class status.
  struct Case {
    const char* sublist;
    int id, label, location, geometry;
  } cases[] = {
      {"(Axis)", 14000166, 14000185, -1, -1},
      {"(PointImmediate 1 2 3)", 14000163, 14000182, -1, -1},
      {"(ScreenPick 1 2 3)", 14000162, 14000181, -1, -1},
      {"(VectorImmediate 1 2 3)", 14000164, 14000183, -1, -1},
      {"(AxisImmediate (PointImmediate 0 0 0) (PointImmediate 1 0 0))", 14000167, 14000186, -1, -1},
      {"(Grid (Label 1))", 14000167, 14000186, 14000151, 14000019},
      {"(Patch (Label 1))", 14000167, 14000186, 14000151, 14000019},
      {"(Plane (Label 1))", -1, -1, 14000151, -1},
      {"(Gizmo 1)", 14000169, 14000188, 14000151, 14000019},
  };
  const char* const operations[4] = {"Id", "Label", "Location", "GeometryDefinition"};
  for (const Case& c : cases) {
    const int expected[4] = {c.id, c.label, c.location, c.geometry};
    for (int k = 0; k < 4; ++k) {
      if (expected[k] < 0) continue;
      const std::string text = std::string("(Evaluate ") + operations[k] + " (" + c.sublist + "))";
      EXPECT_EQ(statusOf(text.c_str()), expected[k]) << text;
    }
  }
}

TEST_F(LpEvalGeom, AnExpressionAmongTheArgumentsIsEvaluatedFirst) {
  // Id of the sublists that Label gives.
  LpEvalStore* store = LpEvalUtil();
  ASSERT_NE(store, nullptr);
  LpNode* expression = nullptr;
  ASSERT_EQ(LpEvalParseText(store, "(Evaluate Id (Evaluate Label ((Coord (Label 5)))))", &expression), 0);
  ASSERT_EQ(LpEvalExpression(store, expression, &store->head), 0);
  EXPECT_EQ(lptest::sublistTexts(store), (std::vector<std::string>{"(Coord (Label 5) (Id 5))"}));
  LpEvalCleanup(store);
}

}  // namespace
