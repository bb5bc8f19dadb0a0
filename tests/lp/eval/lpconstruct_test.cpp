// Construct expressions: points, curves, surfaces, solids, vectors, axes
// and planes built from pick lists, with the count, expression, class and data statuses.
#include "lp/eval/lpconstruct.h"
#include "lp/eval/lpconstructgeo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "db/pref/dbaccess.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "platform/kdb/kdb.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/lp/eval/lptestlist.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurfint.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

// Attribute codes of keyword row 6, where 28 is u, 29 is v and 46 is VectorList. The tests use
// them to find the items of a result sublist.
constexpr int kConTestId = 1, kConTestLabel = 2, kConTestGeometry = 3, kConTestType = 4, kConTestCompany = 6,
              kConTestDisplacement = 12, kConTestBase = 13, kConTestTip = 14, kConTestNative = 27, kConTestU = 28,
              kConTestV = 29, kConTestEvaluated = 32, kConTestPointCount = 33, kConTestCurveCount = 34,
              kConTestSurfaceCount = 35, kConTestPointList = 37, kConTestCurveList = 38, kConTestSurfaceList = 39,
              kConTestNormal = 42, kConTestPlaneCount = 43, kConTestPlaneList = 44, kConTestVectorCount = 45,
              kConTestVectorList = 46;

// The words of a blob as list text.
std::string conTestWords(const std::vector<int32_t>& words) {
  // Each word brings its own leading blank, so the text can follow an item name directly; no words
  // give an empty string.
  std::string text;
  for (int32_t w : words) text += " " + std::to_string(w);
  return text;
}

// The words of an array item as integers.
std::vector<int32_t> conTestInts(LpNode* s, int attribute) {
  // The item reader returns floats, but these items hold integer words in the same four bytes. The
  // bits are copied, because converting the values would destroy them. An empty item skips the
  // copy and gives an empty vector.
  const std::vector<float> r = lptest::itemReals(s, attribute);
  std::vector<int32_t> out(r.size());
  if (!r.empty()) std::memcpy(out.data(), r.data(), r.size() * 4);
  return out;
}

// A point (x, y, z) of the native form of a constructed point.
std::vector<float> conTestNativePoint(LpNode* s) {
  // A native point has six words, three of header and then x, y and z. With another size the
  // result is empty, which the size check in conTestNear then reports.
  std::vector<float> r = lptest::itemReals(s, kConTestNative);
  return r.size() == 6 ? std::vector<float>(r.begin() + 3, r.end()) : std::vector<float>{};
}

// The sizes are compared first, so the loop cannot read past the shorter vector. A size mismatch
// ends this helper but not the calling test.
void conTestNear(const std::vector<float>& got, std::vector<float> want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-4f) << what << " [" << i << "]";
}

// Provides a stored line and a stored plane, and runs construct expressions written as text. The
// same blobs are kept in memory, so an argument can carry the geometry in its own text or name the
// stored entity by label.
class LpConstructTest : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    const float a[3] = {0, 0, 0}, b[3] = {2, 4, 6};
    lineWords = sgmtest::lineBlob(a, b);
    planeWords = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
    // Labels 4 and 6 are chosen here, while the returned ids come from the database. The tests
    // compare reference lists with the ids and label items with 4 and 6.
    line = store(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 4, lineWords);
    plane = store(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 6, planeWords);
    ASSERT_TRUE(line && plane);
  }
  void TearDown() override {
    // The list store is created by the first run, so a test without one has nothing to clean up.
    // It is released before the geometry session is closed.
    if (store_) LpEvalCleanup(store_);
    geomtest::GeomSession::TearDown();
  }
  // A curve or surface with the label whose stored geometry is the blob.
  static int store(int relation, int32_t geomKey, int32_t label, const std::vector<int32_t>& words) {
    RecordKey key{0, 0};
    // The entity is first made with a zero body that only reserves room for the words beyond the
    // first 28. The size test is needed because the subtraction is unsigned and would wrap to a
    // huge number for a shorter blob.
    const std::vector<int32_t> body(words.size() > 28 ? words.size() - 28 : 0, 0);
    const int id = geomtest::makeGeom(relation, geomKey, label, words[0], body, &key);
    int32_t* blob = nullptr;
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(key, geomKey), &blob), 0);
    // Overwrites the stored block with the whole blob, header words included, so that what is read
    // back is exactly the geometry passed in.
    std::memcpy(blob, words.data(), words.size() * 4);
    return id;
  }
  // Runs an expression text; the status and the result's first sublist.
  LpNode* run(const std::string& text, int* status) {
    // The store is made on first use and kept until TearDown, so the nodes of a result can still
    // be read after this method returns.
    if (!store_) store_ = LpEvalUtil();
    LpNode* expression = nullptr;
    EXPECT_EQ(LpEvalParseText(store_, text.c_str(), &expression), 0) << text;
    // Must come between parsing and evaluation: the parser leaves coordinates as separate texts,
    // and the constructions are to see them as one array.
    definitionsToArrays(expression);
    LpNode* result = nullptr;
    *status = LpEvalExpression(store_, expression, &result);
    // Null for a failed evaluation and for a result that is not a list, so callers check the
    // status before they read the node.
    return *status == 0 && result && result->kind == LP_NODE_PAIR ? static_cast<LpNode*>(result->value) : nullptr;
  }
  // Every (GeometryDefinition x y z ...) item of the tree holds its reals as
  // one array value, as the evaluators and the pick-list reader give them.
  void definitionsToArrays(LpNode* n) {
    // Ends the recursion at atoms and at the null after the last element.
    if (!n || n->kind != LP_NODE_PAIR) return;
    // The head has no text when the first element is itself a list, as in "((Point ...))"; such a
    // node goes on to the loop below.
    const char* head = LpItemText(static_cast<const LpNode*>(n->value));
    if (head && std::string(head) == "GeometryDefinition") {
      std::vector<float> reals;
      for (LpNode* p = n->next; p && p->kind == LP_NODE_PAIR; p = p->next)
        reals.push_back(std::stof(LpItemText(static_cast<const LpNode*>(p->value))));
      LpNode* item = nullptr;
      ASSERT_EQ(LpItemBlock(store_, kConTestGeometry, reals.data(), static_cast<int>(reals.size()), &item), 0);
      // The head node with the item's name stays in the tree. Only what follows it is replaced, by
      // the value part of the new item, so the coordinate texts drop out and one array takes their
      // place.
      n->next = item->next;
      return;
    }
    // Visits the value of each element, so definitions inside nested expressions are converted as
    // well.
    for (LpNode* p = n; p && p->kind == LP_NODE_PAIR; p = p->next) definitionsToArrays(static_cast<LpNode*>(p->value));
  }
  static std::string cls(LpNode* s) { return LpItemText(static_cast<const LpNode*>(s->value)); }

  // Argument texts.
  static std::string point(float x, float y, float z, int id = 0) {
    char text[128];
    // With id 0 the point gets no Id item, and constructions then give no reference to it. The
    // temporary string lives until the end of this statement, so its c_str is valid during the
    // call.
    std::snprintf(text, sizeof text, "((Point%s (GeometryDefinition %g %g %g)))",
                  id ? (" (Id " + std::to_string(id) + ")").c_str() : "", x, y, z);
    return text;
  }
  static std::string entity(const char* name, const std::string& naming, const std::vector<int32_t>& words) {
    // The double parentheses make a pick list with one sublist. The naming part is " (Id n)" or "
    // (Label n)" with its leading blank, or empty for an entity that cannot be referred to.
    return std::string("((") + name + naming + " (GeometryInNativeForm" + conTestWords(words) + ")))";
  }
  std::string lineArg() const { return entity("Curve", " (Id " + std::to_string(line) + ")", lineWords); }
  std::string planeArg() const { return entity("Surface", " (Id " + std::to_string(plane) + ")", planeWords); }

  LpEvalStore* store_ = nullptr;
  std::vector<int32_t> lineWords, planeWords;
  int line = 0, plane = 0;
};

// The line runs from (0, 0, 0) to (2, 4, 6); the plane is z = 0 over the
// unit square (x = u, y = v). (3, 1, 3) lies off the line's middle (1, 2, 3)
// along (2, -1, 0), which is perpendicular to the line.
TEST_F(LpConstructTest, PointsFromPickLists) {
  // The nearest point is limited to the curve. (3, 1, 3) gives parameter 28/56 = 0.5 and so (1, 2,
  // 3); (-5, 0, 0) would give -10/56, before the start, and ends at (0, 0, 0). The line with id 78
  // runs from z = -1 to z = 1, so it crosses the plane at its middle, (0.4, 0.5, 0).
  struct Case {
    std::string text;
    std::vector<float> point;
    std::vector<int> points, curves, surfaces;
  } cases[] = {
      {"(Construct UCurvePoint " + lineArg() + " (u 0.5))", {1, 2, 3}, {}, {line}, {}},
      {"(Construct UCurvePoint " + lineArg() + " (u 1))", {2, 4, 6}, {}, {line}, {}},
      {"(Construct UVSurfacePoint " + planeArg() + " (u 0.25) (v 0.5))", {0.25f, 0.5f, 0}, {}, {}, {plane}},
      {"(Construct PointCurvePoint " + point(3, 1, 3, 9) + lineArg() + ")", {1, 2, 3}, {9}, {line}, {}},
      {"(Construct PointCurvePoint " + point(-5, 0, 0, 9) + lineArg() + ")", {0, 0, 0}, {9}, {line}, {}},
      // The point without an id still gives the point, without point references.
      {"(Construct PointCurvePoint " + point(3, 1, 3) + lineArg() + ")", {1, 2, 3}, {}, {line}, {}},
      // The line meets a segment through (1, 2, 3) and crosses the plane at
      // its start.
      {"(Construct 2CurvePoint " + lineArg() +
           entity("Curve", " (Id 77)",
                  sgmtest::lineBlob(std::vector<float>{0, 2, 3}.data(), std::vector<float>{2, 2, 3}.data())) +
           ")",
       {1, 2, 3},
       {},
       {line, 77},
       {}},
      {"(Construct CurveSurfacePoint " +
           entity(
               "Curve", " (Id 78)",
               sgmtest::lineBlob(std::vector<float>{0.2f, 0.3f, -1}.data(), std::vector<float>{0.6f, 0.7f, 1}.data())) +
           planeArg() + ")",
       {0.4f, 0.5f, 0},
       {},
       {78},
       {plane}},
      // A stored curve named by label through an Evaluate expression.
      {"(Construct UCurvePoint (Evaluate GeometryDefinition ((Curve (Label 4)))) (u 0.25))",
       {0.5f, 1, 1.5f},
       {},
       {line},
       {}},
  };
  for (const Case& c : cases) {
    int status = -1;
    LpNode* s = run(c.text, &status);
    ASSERT_EQ(status, 0) << c.text;
    EXPECT_EQ(cls(s), "Point") << c.text;
    const std::vector<int32_t> header = conTestInts(s, kConTestNative);
    // The size is checked before the header words are read. The second of them repeats the length
    // of six words, three of header and three coordinates.
    ASSERT_EQ(header.size(), 6u) << c.text;
    EXPECT_EQ(header[0], 10);
    EXPECT_EQ(header[1], 6);
    EXPECT_EQ(header[2], 52054);
    conTestNear(conTestNativePoint(s), c.point, c.text);
    EXPECT_EQ(LpItemFind(s, kConTestType), nullptr) << c.text;
    const struct {
      int count, list;
      const std::vector<int>& ids;
    } refs[] = {{kConTestPointCount, kConTestPointList, c.points},
                {kConTestCurveCount, kConTestCurveList, c.curves},
                {kConTestSurfaceCount, kConTestSurfaceList, c.surfaces}};
    for (const auto& r : refs) {
      // A kind of entity without ids must leave out both its count and its list; an item with the
      // count 0 would be wrong.
      if (r.ids.empty()) {
        EXPECT_EQ(LpItemFind(s, r.count), nullptr) << c.text;
        EXPECT_EQ(LpItemFind(s, r.list), nullptr) << c.text;
        continue;
      }
      EXPECT_EQ(lptest::itemValue(s, r.count), std::to_string(r.ids.size())) << c.text;
      EXPECT_EQ(conTestInts(s, r.list), std::vector<int32_t>(r.ids.begin(), r.ids.end())) << c.text;
    }
  }
}

// The parameters given in the expression are carried into the result as items of their own, next
// to the evaluated point.
TEST_F(LpConstructTest, ParameterItemsOfPointsOnCurvesAndSurfaces) {
  int status = -1;
  LpNode* s = run("(Construct UVSurfacePoint " + planeArg() + " (u 0.25) (v 0.5))", &status);
  ASSERT_EQ(status, 0);
  conTestNear(lptest::itemReals(s, kConTestU), {0.25f}, "u");
  conTestNear(lptest::itemReals(s, kConTestV), {0.5f}, "v");
}

// These constructions return the curve or surface itself with the nearest parameters added, not a
// new point. The id that the label alone does not give is found because the fixture stored the
// line under label 4.
TEST_F(LpConstructTest, CurveAndSurfaceAnnotatedWithTheNearestParameters) {
  // The curve carries only a label: the result gains its id as well.
  int status = -1;
  LpNode* s = run("(Construct PointCurveUOnCurve " + point(3, 1, 3, 9) + entity("Curve", " (Label 4)", lineWords) + ")",
                  &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Curve");
  EXPECT_EQ(lptest::itemValue(s, kConTestId), std::to_string(line));
  EXPECT_EQ(lptest::itemValue(s, kConTestLabel), "4");
  // The curve's own native form item is carried over.
  EXPECT_EQ(lptest::itemValue(s, kConTestNative), std::to_string(SGM_CURVE_FORM_LINE));
  // The foot of (3, 1, 3) lies halfway along the line. This item is text with six decimals, so it
  // is compared as a string, while the evaluated point next to it is an array of reals.
  EXPECT_EQ(lptest::itemValue(s, kConTestU), "0.500000");
  conTestNear(lptest::itemReals(s, kConTestEvaluated), {1, 2, 3}, "evaluated");
  EXPECT_EQ(conTestInts(s, kConTestPointList), std::vector<int32_t>{9});
  EXPECT_EQ(conTestInts(s, kConTestCurveList), std::vector<int32_t>{line});

  // The point is 2 above the plane, so its foot is (0.25, 0.75, 0), and on this plane u and v
  // equal x and y. It has no id, hence no point count below.
  s = run("(Construct PointSurfaceUVOnSurface " + point(0.25f, 0.75f, 2) + planeArg() + ")", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Surface");
  EXPECT_EQ(lptest::itemValue(s, kConTestId), std::to_string(plane));
  EXPECT_EQ(lptest::itemValue(s, kConTestLabel), "6");
  EXPECT_NEAR(std::stof(lptest::itemValue(s, kConTestU)), 0.25f, 1e-4f);
  EXPECT_NEAR(std::stof(lptest::itemValue(s, kConTestV)), 0.75f, 1e-4f);
  conTestNear(lptest::itemReals(s, kConTestEvaluated), {0.25f, 0.75f, 0}, "evaluated");
  EXPECT_EQ(LpItemFind(s, kConTestPointCount), nullptr);
  EXPECT_EQ(conTestInts(s, kConTestSurfaceList), std::vector<int32_t>{plane});
}

TEST_F(LpConstructTest, VectorsAxesAndPlanes) {
  int status = -1;
  // A vector keeps its two ends and their difference: base (0, 0, 0), tip (1, 2, 3), displacement
  // tip minus base. The ids are listed in the order of the arguments.
  LpNode* s = run("(Construct 2PointVector " + point(0, 0, 0, 1) + point(1, 2, 3, 2) + ")", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Vector");
  conTestNear(lptest::itemReals(s, kConTestBase), {0, 0, 0}, "base");
  conTestNear(lptest::itemReals(s, kConTestTip), {1, 2, 3}, "tip");
  conTestNear(lptest::itemReals(s, kConTestDisplacement), {1, 2, 3}, "displacement");
  EXPECT_EQ(lptest::itemValue(s, kConTestPointCount), "2");
  EXPECT_EQ(conTestInts(s, kConTestPointList), (std::vector<int32_t>{1, 2}));

  s = run("(Construct 2PointAxis " + point(1, 1, 1) + point(1, 1, 4) + ")", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Axis");
  // The displacement from (1, 1, 1) to (1, 1, 4) keeps its length of 3; it is not scaled to a unit
  // vector.
  conTestNear(lptest::itemReals(s, kConTestDisplacement), {0, 0, 3}, "axis displacement");
  EXPECT_EQ(LpItemFind(s, kConTestPointCount), nullptr);

  // The line's direction (2, 4, 6) has length 2 times the root of 14, so the unit tangent is (1,
  // 2, 3) times this factor.
  const float r14 = 1.0f / std::sqrt(14.0f);
  s = run("(Construct CurvePointTangent " + lineArg() + point(3, 1, 3, 9) + ")", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Vector");
  const std::vector<int32_t> def = conTestInts(s, kConTestGeometry);
  // Three header words and six reals, base point and tangent. The size must be known before the
  // vector is split at its third word.
  ASSERT_EQ(def.size(), 9u);
  EXPECT_EQ((std::vector<int32_t>(def.begin(), def.begin() + 3)), (std::vector<int32_t>{30, 9, 52054}));
  const std::vector<float> defReals = lptest::itemReals(s, kConTestGeometry);
  conTestNear(std::vector<float>(defReals.begin() + 3, defReals.end()), {1, 2, 3, r14, 2 * r14, 3 * r14},
              "tangent definition");
  conTestNear(lptest::itemReals(s, kConTestDisplacement), {r14, 2 * r14, 3 * r14}, "tangent");
  conTestNear(lptest::itemReals(s, kConTestBase), {1, 2, 3}, "tangent base");
  conTestNear(lptest::itemReals(s, kConTestTip), {1 + r14, 2 + 2 * r14, 3 + 3 * r14}, "tangent tip");
  EXPECT_EQ(conTestInts(s, kConTestCurveList), std::vector<int32_t>{line});
  EXPECT_EQ(conTestInts(s, kConTestPointList), std::vector<int32_t>{9});

  // The base of the normal is the foot of the point on the plane, not the point itself, so its z
  // is 0 and not 2.
  s = run("(Construct SurfacePointNormal " + planeArg() + point(0.25f, 0.75f, 2) + ")", &status);
  ASSERT_EQ(status, 0);
  conTestNear(lptest::itemReals(s, kConTestBase), {0.25f, 0.75f, 0}, "normal base");
  conTestNear(lptest::itemReals(s, kConTestDisplacement), {0, 0, 1}, "normal");
  EXPECT_EQ(conTestInts(s, kConTestSurfaceList), std::vector<int32_t>{plane});

  s = run("(Construct 3PointPlane " + point(0, 0, 0, 1) + point(1, 0, 0, 2) + point(0, 1, 0, 3) + ")", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Plane");
  const std::vector<float> native = lptest::itemReals(s, kConTestNative);
  // The first six of the ten words are base and normal. The normal (0, 0, 1) is the cross product
  // of the edges from point 1 to points 2 and 3, so exchanging those two points would turn it
  // round.
  ASSERT_EQ(native.size(), 10u);
  conTestNear(std::vector<float>(native.begin(), native.begin() + 6), {0, 0, 0, 0, 0, 1}, "plane native");
  EXPECT_EQ(lptest::itemValue(s, kConTestType), "SgmPlane");
  EXPECT_EQ(lptest::itemValue(s, kConTestCompany), "KORVIN");
  EXPECT_EQ(conTestInts(s, kConTestPointList), (std::vector<int32_t>{1, 2, 3}));
  conTestNear(lptest::itemReals(s, kConTestNormal), {0, 0, 1}, "plane normal");
  conTestNear(lptest::itemReals(s, kConTestTip), {0, 0, 1}, "plane tip");

  // The vector's displacement (0, 0, 2) is scaled to the unit normal (0, 0, 1), and the tip is
  // base plus normal, (1, 1, 2). The native form has 9 words here, against 10 for the plane
  // through three points.
  s = run("(Construct VectorPlane ((Vector (Id 12) (GeometryDefinition 1 1 1 0 0 2))))", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Plane");
  EXPECT_EQ(lptest::itemReals(s, kConTestNative).size(), 9u);
  conTestNear(lptest::itemReals(s, kConTestNormal), {0, 0, 1}, "vector plane normal");
  conTestNear(lptest::itemReals(s, kConTestBase), {1, 1, 1}, "vector plane base");
  conTestNear(lptest::itemReals(s, kConTestTip), {1, 1, 2}, "vector plane tip");
  EXPECT_EQ(lptest::itemValue(s, kConTestVectorCount), "1");
  EXPECT_EQ(conTestInts(s, kConTestVectorList), std::vector<int32_t>{12});

  // In this direction nothing is scaled: the plane's normal of length 3 becomes the displacement
  // as it stands, and the tip lies 3 above the base.
  s = run("(Construct PlaneVector ((Plane (Id 5) (GeometryDefinition 0 0 0 0 0 3))))", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Vector");
  EXPECT_EQ(lptest::itemValue(s, kConTestType), "SgmVector");
  conTestNear(lptest::itemReals(s, kConTestNormal), {0, 0, 3}, "plane vector normal");
  conTestNear(lptest::itemReals(s, kConTestDisplacement), {0, 0, 3}, "plane vector displacement");
  conTestNear(lptest::itemReals(s, kConTestTip), {0, 0, 3}, "plane vector tip");
  EXPECT_EQ(lptest::itemValue(s, kConTestPlaneCount), "1");
  EXPECT_EQ(conTestInts(s, kConTestPlaneList), std::vector<int32_t>{5});
}

// A constructed vector (with its header words) feeds a plane construction.
TEST_F(LpConstructTest, ConstructionsNest) {
  int status = -1;
  LpNode* s = run("(Construct VectorPlane (Construct CurvePointTangent " + lineArg() + point(3, 1, 3) + "))", &status);
  ASSERT_EQ(status, 0);
  const float r14 = 1.0f / std::sqrt(14.0f);
  // The foot of (3, 1, 3) on the line is the start of the inner tangent and becomes the base of
  // the plane; the unit tangent becomes its normal.
  conTestNear(lptest::itemReals(s, kConTestBase), {1, 2, 3}, "base");
  conTestNear(lptest::itemReals(s, kConTestNormal), {r14, 2 * r14, 3 * r14}, "normal");
}

TEST_F(LpConstructTest, Statuses) {
  const std::string p = point(1, 2, 3, 9);
  // Has an id but no coordinates, so it passes the class check and fails where the geometry is
  // read.
  const std::string noData = "((Point (Id 9)))";
  const float c[3] = {1, 1, 1};
  // A line from a point to itself has a zero derivative, so no tangent direction exists, although
  // the blob is otherwise well formed.
  const std::string cusp = entity("Curve", "", sgmtest::lineBlob(c, c));
  const struct {
    std::string text;
    int status;
  } cases[] = {
      // Counts come before any argument is looked at.
      {"(Construct UCurvePoint " + lineArg() + " (u 0.5) junk)", 14000316},
      {"(Construct UCurvePoint " + lineArg() + ")", 14000315},
      {"(Construct VectorPlane ((Vector (GeometryDefinition 0 0 0 0 0 1))) ((Vector)))", 14000381},
      {"(Construct UCurvePoint (Evaluate Id ()) (u 0.5))", 14000317},
      {"(Construct UCurvePoint (Frobnicate Id ()) (u 0.5))", LP_STS_EXPR_BAD_VERB},
      {"(Construct UCurvePoint " + planeArg() + " (u 0.5))", 14000318},
      {"(Construct UCurvePoint " + lineArg() + " (v 0.5))", 14000319},
      {"(Construct UCurvePoint " + lineArg() + " (u))", 14000319},
      {"(Construct UCurvePoint " + lineArg() + " (u 1.5))", 14000320},
      {"(Construct UCurvePoint ((Curve (Id 3))) (u 0.5))", 14000321},
      {"(Construct UCurvePoint " + entity("Curve", "", {999, 27}) + " (u 0.5))", 14000322},
      {"(Construct UVSurfacePoint " + planeArg() + " (u 0.5) (v -0.5))", 14000330},
      {"(Construct UVSurfacePoint " + planeArg() + " (u 0.5) (u 0.5))", 14000329},
      {"(Construct PointCurvePoint " + lineArg() + p + ")", 14000251},
      {"(Construct PointCurvePoint " + p + p + ")", 14000252},
      {"(Construct PointCurvePoint " + noData + lineArg() + ")", 14000253},
      {"(Construct PointCurvePoint " + p + "((Curve (Id 3))))", 14000254},
      {"(Construct PointCurveUOnCurve " + p + entity("Curve", "", lineWords) + ")", 14000259},
      {"(Construct PointSurfaceUVOnSurface " + p + entity("Surface", "", planeWords) + ")", 14000260},
      {"(Construct 2PointVector " + p + noData + ")", 14000126},
      {"(Construct 2PointAxis " + p + lineArg() + ")", 14000134},
      {"(Construct CurvePointTangent " + cusp + p + ")", 14000341},
      {"(Construct SurfacePointNormal " + p + p + ")", 14000346},
      {"(Construct 3PointPlane " + p + p + noData + ")", 14000379},
      {"(Construct PlaneVector ((Vector (GeometryDefinition 0 0 0 0 0 1))))", 14000388},
      {"(Construct PlaneVector ((Plane (GeometryDefinition 0 0 0))))", 14000389},
      {"(Construct CurveSurfacePoint " + entity("Curve", "", sgmtest::lineBlob(c, c)) + planeArg() + ")", 14000272},
      {"(Construct CurveSurfacePoint " + lineArg() + lineArg() + ")", 14000269},
      {"(Construct 2CurvePoint " + lineArg() + "((Curve (Id 3))))", 14000096},
      {"(Construct 2CurvePoint " + lineArg() + ")", 14000079},
      {"(Construct 2SurfaceCurve " + planeArg() + planeArg() + ")", 14000258},
      {"(Construct NoSuchThing " + p + ")", LP_STS_EXPR_BAD_CONSTRUCTION},
  };
  for (const auto& k : cases) {
    int status = -1;
    // The returned node is ignored because it is null for a failed expression; the status is what
    // the case compares.
    run(k.text, &status);
    EXPECT_EQ(status, k.status) << k.text;
  }
}

class LpConstructViewTest : public LpConstructTest {
 protected:
  // The view normal is reached through a chain of records: ControlInfo refers to the current
  // viewport and the viewport to its view. Each record is stored by its update before the next one
  // refers to it. The ControlInfo record is looked up, not inserted.
  void setView(float nx, float ny, float nz) {
    KdbRef<View> view;
    ASSERT_TRUE(View::insert(view, 11).isOk());
    ASSERT_TRUE(view->planeNormal().set(0, nx).isOk());
    ASSERT_TRUE(view->planeNormal().set(1, ny).isOk());
    ASSERT_TRUE(view->planeNormal().set(2, nz).isOk());
    ASSERT_TRUE(view.update().isOk());
    KdbRef<Viewport> vp;
    ASSERT_TRUE(Viewport::insert(vp, 1).isOk());
    ASSERT_TRUE(vp->set_currentView(view).isOk());
    ASSERT_TRUE(vp.update().isOk());
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_currentVp(vp).isOk());
    ASSERT_TRUE(info.update().isOk());
  }
  std::vector<float> project(const std::string& surface, const std::string& pointText) {
    int status = -1;
    LpNode* s = run("(Construct PointSurfacePoint " + pointText + surface + ")", &status);
    EXPECT_EQ(status, 0) << pointText;
    // After a failed run the empty vector makes the caller's size comparison fail, so no
    // coordinates are read from a null node.
    return s ? conTestNativePoint(s) : std::vector<float>{};
  }
};

TEST_F(LpConstructViewTest, PointSurfacePointWithoutAViewGivesTheViewStatus) {
  int status = -1;
  run("(Construct PointSurfacePoint " + point(0.3f, 0.6f, 5) + planeArg() + ")", &status);
  // The status of the view lookup comes through unchanged; it is not one of the 14000000 codes
  // that the construction uses for its arguments.
  EXPECT_EQ(status, 13000014);
}

TEST_F(LpConstructViewTest, PointSurfacePointProjectsAlongTheViewNormal) {
  // The root of 0.5 gives (0, h, h) unit length, so the view looks at the plane at 45 degrees and
  // y moves as far as z does.
  const float h = std::sqrt(0.5f);
  setView(0, h, h);
  // From (0.3, 0.6, 0.2) along -(0, 1, 1) the plane z = 0 is met at y = 0.4;
  // the point below the plane is met along +(0, 1, 1).
  conTestNear(project(planeArg(), point(0.3f, 0.6f, 0.2f)), {0.3f, 0.4f, 0}, "above");
  // Going up by 0.2 from z = -0.2 to the plane also raises y by 0.2, from 0.4 to 0.6.
  conTestNear(project(planeArg(), point(0.3f, 0.4f, -0.2f)), {0.3f, 0.6f, 0}, "below");
  int status = -1;
  LpNode* s = run("(Construct PointSurfacePoint " + point(0.3f, 0.6f, 0.2f, 9) + planeArg() + ")", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(conTestInts(s, kConTestPointList), std::vector<int32_t>{9});
  EXPECT_EQ(conTestInts(s, kConTestSurfaceList), std::vector<int32_t>{plane});
}

TEST_F(LpConstructViewTest, PointSurfacePointOutsideTheTrimmingGivesTheNearestBoundaryPoint) {
  // With the view straight along z the projection keeps x and y, so a change in them comes from
  // the trimming alone. (0.5, 0.47) moves 0.02 to the hole's edge at y = 0.45, and (0.9, 0.5)
  // moves to the outer edge at x = 0.75.
  setView(0, 0, 1);
  const std::string holed = entity("Surface", "", sgmtest::holedPlane());
  const struct {
    float x, y;
    std::vector<float> want;
  } cases[] = {
      {0.35f, 0.3f, {0.35f, 0.3f, 0}},  // inside the trimming
      {0.5f, 0.47f, {0.5f, 0.45f, 0}},  // in the hole
      {0.9f, 0.5f, {0.75f, 0.5f, 0}},   // beyond the outer loop
  };
  for (const auto& c : cases) conTestNear(project(holed, point(c.x, c.y, 1)), c.want, std::to_string(c.x));
}

// ---- curves, surfaces and solids ------------------------------------------------------------------

// A plane z = height over the unit square (x = u, y = v).
std::vector<int32_t> conTestPlaneAt(float height) {
  std::vector<int32_t> w = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  w[3] = 1;
  // Words 6 to 17 hold three rows of four, one row each for x, y and z, and the last word of a row
  // is its offset. Word 17 is therefore the z offset, stored as the bits of a float.
  w[17] = sgmtest::word(height);
  return w;
}

std::vector<float> conTestCurveAt(const std::vector<int32_t>& blob, float t) {
  float r[12] = {};
  // Starts nonzero, so an evaluator that does not set the status fails the check. Of the results
  // only the first three, the position, are used.
  int status = 1;
  SgmCurveEvaluate(blob.data(), t, 0, r, &status);
  EXPECT_EQ(status, 0);
  return {r[0], r[1], r[2]};
}

std::vector<float> conTestSurfaceAt(const std::vector<int32_t>& blob, float u, float v) {
  float r[21] = {};
  int status = 1;
  SgmSurfaceEvaluate(blob.data(), u, v, 0, r, &status);
  EXPECT_EQ(status, 0);
  return {r[0], r[1], r[2]};
}

// The solid evaluator works in doubles; the position is narrowed to float so that conTestNear can
// compare it like curve and surface points.
std::vector<float> conTestSolidAt(const std::vector<int32_t>& blob, double u, double v, double w) {
  double r[SGM_SOLID_RESULT_DOUBLES] = {};
  int status = 1;
  SolevlDbl(blob.data(), u, v, w, 0, r, &status);
  EXPECT_EQ(status, 0);
  return {float(r[0]), float(r[1]), float(r[2])};
}

// Each construction evaluated at a few parameters, against points worked by
// hand: the line of the fixture runs from (0, 0, 0) to (2, 4, 6).
TEST_F(LpConstructTest, CurvesSurfacesAndSolidsFromPickLists) {
  // The two lines are parallel to x, one at y = z = 0 and one at y = z = 1. The ruled surface has
  // u along them and v from the first to the second, so (0.5, 0.5) lies between (1, 0, 0) and (1,
  // 1, 1), at (1, 0.5, 0.5).
  const float a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0}, b0[3] = {0, 1, 1}, b1[3] = {2, 1, 1};
  // The ids 21 to 33 stand in the argument text only, with no stored entity behind them. The
  // reference lists must repeat them, since the geometry comes with the argument.
  const std::string lower = entity("Curve", " (Id 21)", sgmtest::lineBlob(a0, a1));
  const std::string upper = entity("Curve", " (Id 22)", sgmtest::lineBlob(b0, b1));
  const std::string floor = entity("Surface", " (Id 31)", conTestPlaneAt(0));
  const std::string roof = entity("Surface", " (Id 32)", conTestPlaneAt(2));
  const std::string cellar = entity("Surface", " (Id 33)", conTestPlaneAt(-2));
  enum Kind { kCurve, kSurface, kSolid };
  // A curve uses u alone and a surface u and v; the parameters that do not apply are written as 0.
  struct Sample {
    float u, v, w;
    std::vector<float> point;
  };
  struct Case {
    std::string text;
    Kind kind;
    const char* type;
    std::vector<Sample> samples;
    std::vector<int> points, curves, surfaces;
  } cases[] = {
      {"(Construct 2PointCurve " + point(1, 2, 3, 9) + point(3, 6, 9, 10) + ")",
       kCurve,
       "ParametricCubic",
       {{0, 0, 0, {1, 2, 3}}, {0.25f, 0, 0, {1.5f, 3, 4.5f}}, {1, 0, 0, {3, 6, 9}}},
       {9, 10},
       {},
       {}},
      {"(Construct 2PointOnCurve " + lineArg() + point(0.5f, 1, 1.5f, 9) + point(1.5f, 3, 4.5f, 10) + ")",
       kCurve,
       "StraightLine",
       {{0, 0, 0, {0.5f, 1, 1.5f}}, {0.5f, 0, 0, {1, 2, 3}}, {1, 0, 0, {1.5f, 3, 4.5f}}},
       {9, 10},
       {line},
       {}},
      // The points in the other order give the same piece.
      {"(Construct 2PointOnCurve " + lineArg() + point(1.5f, 3, 4.5f) + point(0.5f, 1, 1.5f) + ")",
       kCurve,
       "StraightLine",
       {{0, 0, 0, {0.5f, 1, 1.5f}}, {1, 0, 0, {1.5f, 3, 4.5f}}},
       {},
       {line},
       {}},
      {"(Construct 2CurveSurface " + lower + upper + ")",
       kSurface,
       "RuledSurface",
       {{0.5f, 0.5f, 0, {1, 0.5f, 0.5f}}, {1, 0, 0, {2, 0, 0}}, {0.25f, 1, 0, {0.5f, 1, 1}}},
       {},
       {21, 22},
       {}},
      {"(Construct 2SurfaceSolid " + floor + roof + ")",
       kSolid,
       "SurfaceInterpolatingSolid",
       {{0.25f, 0.5f, 0.5f, {0.25f, 0.5f, 1}}, {1, 0, 1, {1, 0, 2}}},
       {},
       {},
       {31, 32}},
      // Below the first surface the solid comes out left-handed: its
      // parameters u and v exchange.
      {"(Construct 2SurfaceSolid " + floor + cellar + ")",
       kSolid,
       "SurfaceInterpolatingSolid",
       {{0.25f, 0.5f, 0.5f, {0.5f, 0.25f, -1}}, {1, 0, 1, {0, 1, -2}}},
       {},
       {},
       {31, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int status = -1;
    LpNode* s = run(c.text, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(cls(s), c.kind == kCurve ? "Curve" : c.kind == kSurface ? "Surface" : "Solid");
    const std::vector<int32_t> blob = conTestInts(s, kConTestNative);
    ASSERT_GE(blob.size(), 2u);
    // The second word of a native form is its length in words. It must agree with the item's real
    // size, because the evaluators get the bare pointer without a length.
    EXPECT_EQ(blob[1], static_cast<int32_t>(blob.size()));
    EXPECT_EQ(lptest::itemValue(s, kConTestType), c.type);
    EXPECT_EQ(lptest::itemValue(s, kConTestCompany), "KORVIN");
    for (const Sample& p : c.samples) {
      const std::vector<float> got = c.kind == kCurve     ? conTestCurveAt(blob, p.u)
                                     : c.kind == kSurface ? conTestSurfaceAt(blob, p.u, p.v)
                                                          : conTestSolidAt(blob, p.u, p.v, p.w);
      conTestNear(got, p.point, "at " + std::to_string(p.u) + " " + std::to_string(p.v) + " " + std::to_string(p.w));
    }
    // A missing item reads as an empty vector, so an empty list of wanted ids also checks that no
    // reference was written.
    const auto ids = [&](int attribute, const std::vector<int>& want) {
      std::vector<int32_t> w(want.begin(), want.end());
      EXPECT_EQ(conTestInts(s, attribute), w) << attribute;
    };
    ids(kConTestPointList, c.points);
    ids(kConTestCurveList, c.curves);
    ids(kConTestSurfaceList, c.surfaces);
    if (c.kind == kSolid) {
      // Starts at -1, so the 0 expected below can only come from the orientation test itself.
      int inverted = -1;
      EXPECT_EQ(LpSolidOrientationTest(blob.data(), 0.005f, &inverted), 0);
      EXPECT_EQ(inverted, 0) << "the result's parametrization is right-handed";
    }
  }
}

TEST_F(LpConstructTest, CurveConstructionWordsAndRanges) {
  int status = -1;
  // Two equal points still give a curve: 22 header words and 12 of data.
  LpNode* s = run("(Construct 2PointCurve " + point(1, 1, 1) + point(1, 1, 1) + ")", &status);
  ASSERT_EQ(status, 0);
  std::vector<int32_t> blob = conTestInts(s, kConTestNative);
  ASSERT_EQ(blob.size(), 34u);
  EXPECT_EQ(blob[1], 34);
  EXPECT_EQ(blob[0], SGM_CURVE_FORM_BEZIER);
  // With both ends at the same point the curve must stay there at each parameter, here at 0.7,
  // instead of failing to evaluate.
  conTestNear(conTestCurveAt(blob, 0.7f), {1, 1, 1}, "degenerate");
  EXPECT_EQ(LpItemFind(s, kConTestPointList), nullptr);
  // Points at parameters 0.25 and 0.75 of a curve over 0 to 1.
  s = run("(Construct 2PointOnCurve " + lineArg() + point(1.5f, 3, 4.5f) + point(0.5f, 1, 1.5f) + ")", &status);
  ASSERT_EQ(status, 0);
  blob = conTestInts(s, kConTestNative);
  // The piece is the same line with a narrower parameter range, so the blob has as many words as
  // its source and no new geometry is fitted.
  ASSERT_EQ(blob.size(), lineWords.size());
  float range[3];
  std::memcpy(range, blob.data() + 18, sizeof range);
  // The points lie at 0.75 and 0.25 in the order given, yet the range must rise from 0.25 to 0.75.
  // Words 18 and 19 of the blob hold its two ends.
  EXPECT_NEAR(range[0], 0.25f, 1e-4f);
  EXPECT_NEAR(range[1], 0.75f, 1e-4f);
  EXPECT_EQ(range[2], -1.0f);
}

// Argument counts, the class of each argument and the geometry have separate codes, so a swapped
// order shows in the status: 2PointCurve gives 14000073 for a curve in first place and 14000074 in
// second. The planes z = 0 and z = 1 are parallel and never meet, which gives 14000258.
TEST_F(LpConstructTest, CurveSurfaceAndSolidStatuses) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const std::string curve = entity("Curve", "", sgmtest::lineBlob(a, b));
  std::vector<int32_t> longWords = sgmtest::lineBlob(a, b);
  // The length word claims five words more than the item holds, so the form looks valid but must
  // be refused before it is evaluated.
  longWords[1] = static_cast<int32_t>(longWords.size()) + 5;
  const std::string overlong = entity("Curve", "", longWords);
  const std::string surface = planeArg();
  const std::string p = point(1, 2, 3);
  const std::string nothing = "(Evaluate ((Point (Id 999999))))";
  const struct {
    std::string text;
    int status;
  } cases[] = {
      {"(Construct 2PointCurve " + p + ")", 14000069},
      {"(Construct 2PointCurve " + p + p + p + ")", 14000070},
      {"(Construct 2PointCurve " + p + curve + ")", 14000074},
      {"(Construct 2PointCurve " + curve + p + ")", 14000073},
      {"(Construct 2PointOnCurve " + curve + p + ")", 14000359},
      {"(Construct 2PointOnCurve " + curve + p + p + p + ")", 14000358},
      {"(Construct 2PointOnCurve " + p + p + p + ")", 14000361},
      {"(Construct 2PointOnCurve " + curve + p + curve + ")", 14000367},
      {"(Construct 2PointOnCurve " + overlong + p + p + ")", 14000362},
      {"(Construct 2CurveSurface " + curve + ")", 14000089},
      {"(Construct 2CurveSurface " + curve + curve + curve + ")", 14000090},
      {"(Construct 2CurveSurface " + curve + surface + ")", 14000094},
      {"(Construct 2CurveSurface " + curve + overlong + ")", 14000096},
      {"(Construct 2SurfaceCurve " + surface + ")", 14000099},
      {"(Construct 2SurfaceCurve " + surface + surface + surface + ")", 14000100},
      {"(Construct 2SurfaceCurve " + surface + curve + ")", 14000104},
      {"(Construct 2SurfaceCurve " + surface + entity("Surface", "", conTestPlaneAt(1)) + ")", 14000258},
      {"(Construct 2SurfaceSolid " + surface + ")", 14000109},
      {"(Construct 2SurfaceSolid " + surface + surface + surface + ")", 14000110},
      {"(Construct 2SurfaceSolid " + curve + surface + ")", 14000113},
  };
  for (const auto& c : cases) {
    int status = -1;
    run(c.text, &status);
    EXPECT_EQ(status, c.status) << c.text;
  }
}

// The plane z = 0 meets the upright plane x = 1/2 (y = u, z = v - 1/2) along
// the line from (1/2, 0, 0) to (1/2, 1, 0).
TEST_F(LpConstructTest, SurfaceCurveFollowsTheIntersection) {
  std::vector<int32_t> upright = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  upright[3] = 1;
  // Clears the three placement rows before the new ones are set. Word 9 gives x = 1/2, word 10
  // gives y = u, and words 15 and 17 give z = v - 1/2, so z is 0 at v = 1/2.
  for (int k = 6; k <= 17; ++k) upright[k] = 0;
  upright[9] = sgmtest::word(0.5f);
  upright[10] = upright[15] = sgmtest::word(1.0f);
  upright[17] = sgmtest::word(-0.5f);
  int status = -1;
  LpNode* s = run("(Construct 2SurfaceCurve " + planeArg() + entity("Surface", " (Id 41)", upright) + ")", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Curve");
  const std::vector<int32_t> blob = conTestInts(s, kConTestNative);
  ASSERT_GE(blob.size(), 2u);
  EXPECT_EQ(blob[1], static_cast<int32_t>(blob.size()));
  EXPECT_EQ(lptest::itemValue(s, kConTestCompany), "KORVIN");
  EXPECT_EQ(conTestInts(s, kConTestSurfaceList), (std::vector<int32_t>{plane, 41}));
  const std::vector<float> start = conTestCurveAt(blob, 0), end = conTestCurveAt(blob, 1);
  // The direction of an intersection curve is not fixed, so the test finds out which end has the
  // smaller y and accepts both directions.
  const bool forward = start[1] < end[1];
  conTestNear(forward ? start : end, {0.5f, 0, 0}, "first end");
  conTestNear(forward ? end : start, {0.5f, 1, 0}, "second end");
  for (float t : {0.2f, 0.5f, 0.9f}) {
    const std::vector<float> p = conTestCurveAt(blob, t);
    EXPECT_NEAR(p[0], 0.5f, 0.005f) << t;
    EXPECT_NEAR(p[2], 0.0f, 0.005f) << t;
    // Besides lying on the line, the curve must run along it evenly: y follows the parameter, or 1
    // minus it when the curve runs backwards.
    EXPECT_NEAR(p[1], forward ? t : 1 - t, 0.01f) << t;
  }
}

// The unit cylinder x^2 + y^2 = 1 (u the angle over [0, 2 pi], z = v over
// [0, 1]) cut by the plane z = 1/2 over [-2, 2] x [-2, 2] meets it in the
// whole unit circle. A cubic Hermite piece over half of it strays far from
// the circle (its middle lies at (a + b) / 2 + (ta - tb) / 8, 0.785 from the
// centre where the circle is 1 away), so the fit within 0.005 needs at least
// four pieces: 21 + 5 + 4 x 12 = 74 words or more, beyond the room of twice
// the larger native form (2 x 28 = 56 words). The intersection fails.
TEST_F(LpConstructTest, SurfaceCurveWhoseFitOverrunsItsRoomFails) {
  const std::vector<int32_t> cylinder =
      sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 2 * static_cast<float>(M_PI), 1, {sgmtest::word(1.0f)});
  // Corner (-2, -2, 0.5) with edges of length 4 along x and y, so the patch reaches past the unit
  // circle on each side and cuts off no part of it.
  const std::vector<int32_t> level = sgmtest::planePatch({-2, -2, 0.5f}, {4, 0, 0}, {0, 4, 0});
  // The room of 56 words is twice the larger of these two sizes. If a blob grew, the reasoning
  // above would no longer hold, so the sizes are checked before the expression runs.
  ASSERT_EQ(cylinder.size(), 28u);
  ASSERT_LE(level.size(), 28u);
  int status = -1;
  run("(Construct 2SurfaceCurve " + entity("Surface", " (Id 51)", cylinder) + entity("Surface", " (Id 52)", level) +
          ")",
      &status);
  EXPECT_EQ(status, 14000257);
  // With room enough the same intersection is one curve longer than 56 words.
  std::vector<int32_t> out(400, 0);
  int count = 0, fit = -1;
  // The capacity of 400 passed here is the size of the output buffer, and the two must change
  // together.
  IntersectCurvesByFitShim(cylinder.data(), level.data(), 0.005f, 0.005f, 52054, 400, &count, out.data(), &fit);
  ASSERT_EQ(fit, 0);
  ASSERT_EQ(count, 1);
  // At least 74 words for a single curve shows that the failure above comes from the room of 56
  // words and not from surfaces that cannot be intersected.
  EXPECT_GE(out[1], 74);
}

}  // namespace
