// Coordinate frames, axes and the immediate classes evaluated through the
// evaluation entry and through their named evaluators, against values
// worked by hand for a frame turned 30 degrees about the global x axis.
#include "lp/eval/lpevalframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/lp/eval/lptestlist.h"

namespace {

// Modes are the second argument of evaluate, while the numbers on the next line name attributes
// inside a result sublist. The ranges overlap: 7 is Location as a mode and Origin as an attribute,
// so the two sets must not be mixed.
constexpr int kFrameTestModeId = 4, kFrameTestModeLabel = 5, kFrameTestModeGeometry = 6, kFrameTestModeLocation = 7;
constexpr int kFrameTestId = 1, kFrameTestLabel = 2, kFrameTestGeometry = 3, kFrameTestOrigin = 7, kFrameTestMatrix = 8,
              kFrameTestType = 9, kFrameTestDisplacement = 12, kFrameTestBase = 13, kFrameTestTip = 14;

// Frame 3: origin (10, 20, 30); its axes are the global ones turned 30
// degrees about x: x' = (1, 0, 0), y' = (0, c, s), z' = (0, -s, c).
const double kFrameCos30 = std::sqrt(3.0) / 2, kFrameSin30 = 0.5;

// Each test works on one store at a time, held in store_. evaluate runs a pick-list text through
// LpEval, and sublist parses list text so that a named evaluator can be called on it directly;
// both free the store of the call before. Nodes from an earlier call must therefore be read before
// the next evaluate or sublist.
class LpEvalFrame : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    int label = 3, next = 0;
    const float origin[3] = {10, 20, 30};
    // Row k of the nine values is axis k of the frame in global components. The float casts are
    // required, since brace initialisation refuses to narrow a double variable.
    const float axes[9] = {
        1, 0, 0, 0, float(kFrameCos30), float(kFrameSin30), 0, float(-kFrameSin30), float(kFrameCos30)};
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
    // Frame 4: cylindrical at the global origin with the global axes.
    label = 4;
    const float zero[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 2, zero, identity, &next), 0);
  }
  void TearDown() override {
    if (store_) LpEvalCleanup(store_);
    femtest::FemSession::TearDown();
  }
  // The pick-list text evaluated in a mode: the status and the sublists.
  std::vector<LpNode*> evaluate(const std::string& text, int mode, int* status) {
    // Releases the previous result and clears the pointer, so the loop below cannot walk a freed
    // store if LpEval sets none.
    if (store_) LpEvalCleanup(store_);
    store_ = nullptr;
    *status = LpEval(text.c_str(), mode, &store_);
    std::vector<LpNode*> out;
    // The result list is a chain of pair nodes closed by a node of another kind, so the kind test
    // ends the walk. A missing store yields an empty vector.
    for (LpNode* p = store_ ? store_->head : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(static_cast<LpNode*>(p->value));
    return out;
  }
  // A sublist read from its list text into a fresh store.
  LpNode* sublist(const std::string& text) {
    if (store_) LpEvalCleanup(store_);
    store_ = LpEvalUtil();
    LpNode* node = nullptr;
    EXPECT_EQ(LpEvalParseText(store_, text.c_str(), &node), 0) << text;
    return node;
  }
  // The list text of one sublist.
  std::string textOf(LpNode* s) {
    // LpSublistFetch takes a store and no sublist, so s is wrapped in a one-element list, closed
    // by a nil node, and that list is put in the store. The store's former head is overwritten,
    // which is why textOf comes after the evaluator under test has run.
    LpNode *nil = nullptr, *pair = nullptr;
    EXPECT_EQ(LpNewNilNode(store_, &nil), 0);
    EXPECT_EQ(LpaGetNewNode(store_, &pair), 0);
    pair->value = s;
    pair->next = nil;
    store_->head = store_->current = pair;
    char buf[512];
    int length = 0;
    EXPECT_EQ(LpSublistFetch(store_, sizeof buf, buf, &length), 0);
    return std::string(buf, static_cast<size_t>(length));
  }
  static std::string cls(LpNode* s) { return LpItemText(static_cast<const LpNode*>(s->value)); }
  static void near(const std::vector<float>& got, const std::vector<double>& want, const std::string& what) {
    // A size mismatch leaves only this helper, before the loop can index past the end of got; the
    // calling test carries on. The 1e-5 below is tight for float: between 32 and 64 neighbouring
    // values are about 3.8e-6 apart.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-5) << what << " [" << k << "]";
  }

  LpEvalStore* store_ = nullptr;
};

// Each text must yield the same global coordinates under both modes. For [1 2 4 Coord 3] they are
// (11, 20 + 1.732 - 2, 30 + 1 + 3.464) = (11, 19.732, 34.464). The vector with the same y and z
// drops the origin and gives (0, -0.268, 4.464).
TEST_F(LpEvalFrame, ImmediatesInATurnedFrameAreGlobal) {
  struct Case {
    const char* text;
    const char* cls;
    int attribute;
    std::vector<double> want;
  } cases[] = {
      {"[1 2 3]", "Point", kFrameTestGeometry, {1, 2, 3}},
      {"<0 0 1>", "Vector", kFrameTestDisplacement, {0, 0, 1}},
      {"ScreenPick 1.5 -2 4e1", "Point", kFrameTestGeometry, {1.5, -2, 40}},
      // origin + 1 x' + 2 y' + 4 z' = (11, 20 + 2c - 4s, 30 + 2s + 4c).
      {"[1 2 4 Coord 3]",
       "Point",
       kFrameTestGeometry,
       {11, 20 + 2 * kFrameCos30 - 4 * kFrameSin30, 30 + 2 * kFrameSin30 + 4 * kFrameCos30}},
      // A vector is turned only: 2 y' + 4 z'.
      {"<0 2 4 Coord 3>",
       "Vector",
       kFrameTestDisplacement,
       {0, 2 * kFrameCos30 - 4 * kFrameSin30, 2 * kFrameSin30 + 4 * kFrameCos30}},
      // Radius 2 at 30 degrees, height 5 in the cylindrical frame 4.
      {"[2 30 5 Coord 4]", "Point", kFrameTestGeometry, {2 * kFrameCos30, 2 * kFrameSin30, 5}},
  };
  for (const Case& c : cases) {
    for (int mode : {kFrameTestModeGeometry, kFrameTestModeLocation}) {
      int status = -1;
      std::vector<LpNode*> got = evaluate(c.text, mode, &status);
      ASSERT_EQ(status, 0) << c.text;
      ASSERT_EQ(got.size(), 1u) << c.text;
      EXPECT_EQ(cls(got[0]), c.cls) << c.text;
      near(lptest::itemReals(got[0], c.attribute), c.want, c.text);
    }
  }
}

TEST_F(LpEvalFrame, FrameAndItsAxesFromTheEvaluationEntry) {
  int status = -1;
  std::vector<LpNode*> got = evaluate("Coord 3", kFrameTestModeLocation, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  near(lptest::itemReals(got[0], kFrameTestOrigin), {10, 20, 30}, "origin");
  near(lptest::itemReals(got[0], kFrameTestMatrix),
       {1, 0, 0, 0, kFrameCos30, kFrameSin30, 0, -kFrameSin30, kFrameCos30}, "matrix");
  EXPECT_EQ(lptest::itemValue(got[0], kFrameTestType), "1");
  // Axis k runs from the origin to the origin plus row k of the matrix.
  const std::vector<std::vector<double>> rows = {
      {1, 0, 0}, {0, kFrameCos30, kFrameSin30}, {0, -kFrameSin30, kFrameCos30}};
  // The digit after the dot selects one axis, and the answer is then an Axis instead of a frame.
  // For k = 2 the base is (10, 20, 30), the tip about (10, 20.866, 30.5) and the displacement (0,
  // 0.866, 0.5).
  for (int k = 1; k <= 3; ++k) {
    const std::string text = "Coord 3." + std::to_string(k);
    got = evaluate(text, kFrameTestModeGeometry, &status);
    ASSERT_EQ(status, 0) << text;
    ASSERT_EQ(got.size(), 1u) << text;
    EXPECT_EQ(cls(got[0]), "Axis") << text;
    const std::vector<double>& r = rows[size_t(k - 1)];
    near(lptest::itemReals(got[0], kFrameTestBase), {10, 20, 30}, text);
    near(lptest::itemReals(got[0], kFrameTestTip), {10 + r[0], 20 + r[1], 30 + r[2]}, text);
    near(lptest::itemReals(got[0], kFrameTestDisplacement), r, text);
  }
  // Id and Label of the frame.
  got = evaluate("Coord 3", kFrameTestModeId, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(lptest::itemValue(got[0], kFrameTestId), "3");
  got = evaluate("Coord 3", kFrameTestModeLabel, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lptest::itemValue(got[0], kFrameTestLabel), "3");
  // A frame that is not there, and an axis number out of range: the sublist
  // stays with its failure as an Error attribute and Location answers 0.
  got = evaluate("Coord 9", kFrameTestModeLocation, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(cls(got[0]), "Coord");
  // sublistTexts reads the store that the last evaluate filled, so it has to come before the next
  // call replaces it.
  EXPECT_EQ(lptest::sublistTexts(store_),
            std::vector<std::string>{"(Coord (Label 9) (Error (GeometryDefinition 13000056)))"});
  got = evaluate("Coord 3.4", kFrameTestModeLocation, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(lptest::sublistTexts(store_), std::vector<std::string>{"(Coord (Label 3.4) (Error (GeometryDefinition " +
                                                                   std::to_string(LP_STS_COORD_BAD_AXIS) + ")))"});
}

TEST_F(LpEvalFrame, AxisFromTwoPointSpecifications) {
  int status = -1;
  std::vector<LpNode*> got = evaluate("{[0 0 0] [1 2 2 Coord 3]}", kFrameTestModeGeometry, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(cls(got[0]), "Axis");
  // Only the second point is turned: (11, 20 + 1.732 - 1, 30 + 1 + 1.732) = (11, 20.732, 32.732).
  // As the base is the global origin, the displacement has to equal the tip.
  const std::vector<double> tip = {11, 20 + 2 * kFrameCos30 - 2 * kFrameSin30, 30 + 2 * kFrameSin30 + 2 * kFrameCos30};
  near(lptest::itemReals(got[0], kFrameTestBase), {0, 0, 0}, "base");
  near(lptest::itemReals(got[0], kFrameTestTip), tip, "tip");
  near(lptest::itemReals(got[0], kFrameTestDisplacement), tip, "displacement");
  // The named evaluator on a sublist whose second point is a frame's axis
  // end given by value.
  LpNode* s = sublist("(AxisImmediate (PointImmediate 10 20 30) (ScreenPick 10 20 31))");
  LpNode* replacement = nullptr;
  ASSERT_EQ(LpaEvalAxisImmediate(store_, s, &replacement), 0);
  ASSERT_NE(replacement, nullptr);
  near(lptest::itemReals(replacement, kFrameTestDisplacement), {0, 0, 1}, "named displacement");
}

TEST_F(LpEvalFrame, NamedEvaluatorsAndTheirStatuses) {
  // The rows fix where each count and value check falls. A point or vector takes three numbers and
  // optionally a frame label, so five values are too many; 99 fails because no such frame is
  // created. A ScreenPick takes no frame, so four values are already too many. 1e39 is beyond
  // float's limit of about 3.4e38. An axis needs two ends that give points: it answers with the
  // vector statuses when an end is missing or is a vector, and hands on an end's own status when
  // that end fails.
  struct Case {
    const char* text;
    int (*fn)(LpEvalStore*, LpNode*, LpNode**);
    int status;
  } cases[] = {
      {"(PointImmediate 1 2)", LpaEvalPointImmediate, LP_STS_POINT_IMMEDIATE_FEW},
      {"(PointImmediate 1 2 3 3 4)", LpaEvalPointImmediate, LP_STS_POINT_IMMEDIATE_MANY},
      {"(PointImmediate 1 2 3 3x)", LpaEvalPointImmediate, LP_STS_POINT_IMMEDIATE_BAD},
      {"(PointImmediate 1 2 3 99)", LpaEvalPointImmediate, LP_STS_POINT_IMMEDIATE_BAD},
      {"(PointImmediate 1 (2) 3)", LpaEvalPointImmediate, LP_STS_POINT_IMMEDIATE_BAD},
      // A value that is no real gives the real read's status.
      {"(PointImmediate 1 2q 3)", LpaEvalPointImmediate, 7000021},
      {"(PointImmediate 1 1e39 3)", LpaEvalPointImmediate, 7000021},
      {"(VectorImmediate 1 2)", LpaEvalVectorImmediate, LP_STS_VECTOR_IMMEDIATE_FEW},
      {"(VectorImmediate 1 2 3 3 3)", LpaEvalVectorImmediate, LP_STS_VECTOR_IMMEDIATE_MANY},
      {"(VectorImmediate 1 2 3 -3)", LpaEvalVectorImmediate, LP_STS_VECTOR_IMMEDIATE_BAD},
      {"(ScreenPick 1 2)", LpaEvalScreenPick, LP_STS_SCREEN_PICK_FEW},
      {"(ScreenPick 1 2 3 4)", LpaEvalScreenPick, LP_STS_SCREEN_PICK_MANY},
      {"(ScreenPick 1 x 3)", LpaEvalScreenPick, LP_STS_SCREEN_PICK_BAD},
      {"(AxisImmediate (PointImmediate 0 0 0))", LpaEvalAxisImmediate, LP_STS_VECTOR_IMMEDIATE_FEW},
      {"(AxisImmediate (VectorImmediate 1 0 0) (PointImmediate 0 0 0))", LpaEvalAxisImmediate,
       LP_STS_VECTOR_IMMEDIATE_BAD},
      {"(AxisImmediate (PointImmediate 1) (PointImmediate 0 0 0))", LpaEvalAxisImmediate, LP_STS_POINT_IMMEDIATE_FEW},
  };
  for (const Case& c : cases) {
    LpNode* replacement = nullptr;
    // Kept out of the call below: sublist replaces store_, and C++ does not fix the order in which
    // arguments are evaluated.
    LpNode* s = sublist(c.text);
    EXPECT_EQ(c.fn(store_, s, &replacement), c.status) << c.text;
    EXPECT_EQ(replacement, nullptr) << c.text;
  }
  // The command language's exponent letters are read.
  LpNode* replacement = nullptr;
  // sublist makes a new store: it runs before store_ is read.
  LpNode* exponents = sublist("(PointImmediate 1.5d1 -2D-1 +3E0)");
  ASSERT_EQ(LpaEvalPointImmediate(store_, exponents, &replacement), 0);
  near(lptest::itemReals(replacement, kFrameTestGeometry), {15, -0.2, 3}, "exponents");
}

TEST_F(LpEvalFrame, FrameEvaluatorsRecordTheirFailures) {
  // These evaluators change the sublist in place: success adds the attribute asked for, failure
  // adds an Error item holding an attribute name and the status. The after text is the whole
  // sublist, so an unwanted extra item fails too. (Coord (Id 7)) succeeds although SetUp creates
  // no frame 7, because an attribute already there is not looked up.
  struct Case {
    const char* text;
    int (*fn)(LpEvalStore*, LpNode*);
    int status;
    const char* after;
  } cases[] = {
      {"(Axis (Id 1))", LpaEvalGeometryAxis, LP_STS_AXIS_NO_ENDS, "(Axis (Id 1) (Error (Base 14000039)))"},
      {"(Axis (Base 0 0 0) (Tip 1 0 0))", LpaEvalGeometryAxis, 0, "(Axis (Base 0 0 0) (Tip 1 0 0))"},
      {"(Coord (Id 3))", LpaEvalLabelCoordinateFrame, 0, "(Coord (Id 3) (Label 3))"},
      // Done tests: the attribute is there already.
      {"(Coord (Label 3))", LpaEvalLabelCoordinateFrame, 0, "(Coord (Label 3))"},
      {"(Coord (Name 3))", LpaEvalLabelCoordinateFrame, LP_STS_COORD_NO_LABEL,
       "(Coord (Name 3) (Error (Label 14000196)))"},
      {"(Coord (Label 3))", LpaEvalIdCoordinateFrame, 0, "(Coord (Label 3) (Id 3))"},
      {"(Coord (Id 7))", LpaEvalIdCoordinateFrame, 0, "(Coord (Id 7))"},
      {"(Coord (Name 3))", LpaEvalIdCoordinateFrame, LP_STS_COORD_NO_ID, "(Coord (Name 3) (Error (Id 14000177)))"},
  };
  for (const Case& c : cases) {
    LpNode* s = sublist(c.text);
    EXPECT_EQ(c.fn(store_, s), c.status) << c.text;
    EXPECT_EQ(textOf(s), c.after) << c.text;
  }

  // The frame under GeometryDefinition: by Id with its notice, by Label
  // without; an axis number beyond 3, and neither attribute.
  LpNode* replacement = nullptr;
  // GoogleTest allows one stdout capture at a time, so each CaptureStdout is closed by
  // GetCapturedStdout before the next one starts.
  testing::internal::CaptureStdout();
  LpNode* s = sublist("(Coord (Id 3.2))");
  ASSERT_EQ(LpaEvalGeometryCoorinateFrame(store_, s, &replacement), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "LpaEvalGeometryCoorinateFrame needs to DbGetCoordFrame by id instead of by label!\n");
  ASSERT_NE(replacement, nullptr);
  near(lptest::itemReals(replacement, kFrameTestTip), {10, 20 + kFrameCos30, 30 + kFrameSin30}, "c.2 tip");
  replacement = nullptr;
  testing::internal::CaptureStdout();
  s = sublist("(Coord (Label 3.33))");
  EXPECT_EQ(LpaEvalGeometryCoorinateFrame(store_, s, &replacement), LP_STS_COORD_BAD_AXIS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(replacement, nullptr);
  EXPECT_EQ(textOf(s), "(Coord (Label 3.33) (Error (GeometryDefinition 14000037)))");
  s = sublist("(Coord (Name 3))");
  // With neither Id nor Label the failure is recorded under Origin, whereas a bad axis or a failed
  // read is recorded under GeometryDefinition.
  EXPECT_EQ(LpaEvalGeometryCoorinateFrame(store_, s, &replacement), LP_STS_COORD_NO_SOURCE);
  EXPECT_EQ(replacement, nullptr);
  EXPECT_EQ(textOf(s), "(Coord (Name 3) (Error (Origin 14000036)))");
  s = sublist("(Coord (Label 8))");
  EXPECT_NE(LpaEvalGeometryCoorinateFrame(store_, s, &replacement), 0);
  // With position 0, rfind can match only at the start, so it serves as a prefix test. The status
  // is checked just by its leading 13, which leaves the other digits of the read failure open.
  EXPECT_EQ(textOf(s).rfind("(Coord (Label 8) (Error (GeometryDefinition 13", 0), 0u) << textOf(s);
}

TEST_F(LpEvalFrame, TableOfEvaluatorsByClassAndVerb) {
  // The evaluator is chosen by attribute and class number, given apart from the text, so the
  // number has to fit the class name written there: 9 goes with PointImmediate, 10 with
  // ScreenPick, 11 with Coord. Immediates under Id or Label answer unknown class, as does an Axis
  // under Id, while Coord under Id is served.
  struct Case {
    int attribute, geometryClass;
    const char* text;
    int status;
  } cases[] = {
      {kFrameTestId, 9, "(PointImmediate 1 2 3)", LP_STS_UNKNOWN_CLASS},
      {kFrameTestLabel, 14, "(VectorImmediate 1 2 3)", LP_STS_UNKNOWN_CLASS},
      {kFrameTestId, 13, "(Axis (Id 1))", LP_STS_UNKNOWN_CLASS},
      {kFrameTestLabel, 10, "(ScreenPick 1 2 3)", LP_STS_UNKNOWN_CLASS},
      {kFrameTestId, 11, "(Coord (Label 3))", 0},
      {kFrameTestGeometry, 2, "(Grid 1)", LP_STS_UNKNOWN_CLASS},
      {11, 10, "(ScreenPick 1 2 3)", 0},
      {kFrameTestGeometry, 15, "(AxisImmediate (PointImmediate 0 0 0) (PointImmediate 0 0 1))", 0},
  };
  for (const Case& c : cases) {
    LpNode* replacement = nullptr;
    LpNode* s = sublist(c.text);  // a new store: made before store_ is read
    EXPECT_EQ(LpEvalFrameSublist(store_, c.attribute, c.geometryClass, s, &replacement), c.status)
        << c.text << " under " << c.attribute;
  }
}

}  // namespace
