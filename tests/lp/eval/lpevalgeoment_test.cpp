// Evaluate GeometryDefinition, Location, Label and Id of points, curves,
// surfaces, solids, vectors and planes, with faces, edges and vertices.
#include "lp/eval/lpevalgeoment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/pref/dbpref.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "geom/eval/geocurve.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/lp/eval/lptestlist.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

class LpEvalGeoEntities : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    RecordKey key{0, 0};
    point = geomtest::makePoint(1, 2, 3, 7, &key);
    setHeader(key, DB_POINT_GEOM_KEY, {10, 6, 52054});
    // A line from (0, 0, 0) to (2, 4, 6) with its two vertices.
    v1 = geomtest::makePoint(0, 0, 0, -1);
    v2 = geomtest::makePoint(2, 4, 6, -1);
    line = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 4, SGM_CURVE_FORM_LINE, {}, &key);
    const float lineStart[3] = {0, 0, 0}, lineEnd[3] = {2, 4, 6};
    setBlob(key, DB_CURVE_GEOM_KEY, sgmtest::lineBlob(lineStart, lineEnd));
    geomtest::setList(1, line, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {v1, v2});
    // Two four-sided faces of a solid; the second has curves edges[0..3].
    const int p[4] = {geomtest::makePoint(0, 0, 0, -1), geomtest::makePoint(1, 0, 0, -1),
                      geomtest::makePoint(1, 1, 0, -1), geomtest::makePoint(0, 1, 0, -1)};
    const int senses[4] = {0, 0, 0, 0};
    face1 = geomtest::quadFace(p, senses, 1040);
    face2 = geomtest::quadFace(p, senses, 1001, edges);
    solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 5, 2001, {}, &key);
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {face1, 1, 0, face2, 1, 0});
    ASSERT_TRUE(point && line && face1 && face2 && solid);
  }
  // Words 0 to 2 of an entity's stored geometry.
  static void setHeader(RecordKey key, int32_t geomKey, std::vector<int32_t> words) {
    int32_t* blob = nullptr;
    ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, geomKey), &blob), 0);
    for (size_t i = 0; i < words.size(); ++i) blob[i] = words[i];
  }
  static void setBlob(RecordKey key, int32_t geomKey, const std::vector<int32_t>& words) {
    setHeader(key, geomKey, words);
  }
  // Evaluates the verb on one sublist text; the status and the result's
  // first sublist.
  LpNode* evaluate(const char* verb, const std::string& sublist, int* status) {
    if (!store_) store_ = LpEvalUtil();
    const std::string text = std::string("(Evaluate ") + verb + " (" + sublist + "))";
    LpNode* expression = nullptr;
    EXPECT_EQ(LpEvalParseText(store_, text.c_str(), &expression), 0) << text;
    LpNode* result = nullptr;
    *status = LpEvalExpression(store_, expression, &result);
    return result && result->kind == LP_NODE_PAIR ? static_cast<LpNode*>(result->value) : nullptr;
  }
  void TearDown() override {
    if (store_) LpEvalCleanup(store_);
    geomtest::GeomSession::TearDown();
  }
  static std::string cls(LpNode* s) { return LpItemText(static_cast<const LpNode*>(s->value)); }
  static std::string value(LpNode* s, int attribute) { return lptest::itemValue(s, attribute); }
  static std::vector<std::string> values(LpNode* s, int attribute) {
    std::vector<std::string> out;
    LpNode* item = LpItemFind(s, attribute);
    for (LpNode* p = item ? item->next : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(LpItemText(static_cast<const LpNode*>(p->value)));
    return out;
  }
  static std::vector<float> reals(LpNode* s, int attribute) { return lptest::itemReals(s, attribute); }
  static std::string error(LpNode* s, int attribute) {
    for (LpNode* p = s->next; p && p->kind == LP_NODE_PAIR; p = p->next) {
      auto* item = static_cast<LpNode*>(p->value);
      if (std::string(LpItemText(static_cast<const LpNode*>(item->value))) != "Error") continue;
      auto* inner = static_cast<LpNode*>(item->next->value);
      if (LpItemText(static_cast<const LpNode*>(inner->value)) == std::string(LpKeywordTextOf(attribute)))
        return LpItemFirstValue(inner);
    }
    return "";
  }
  static const char* LpKeywordTextOf(int attribute);

  LpEvalStore* store_ = nullptr;
  int point = 0, v1 = 0, v2 = 0, line = 0, face1 = 0, face2 = 0, solid = 0;
  int edges[4] = {};
};

const char* LpEvalGeoEntities::LpKeywordTextOf(int attribute) {
  switch (attribute) {
    case 1:
      return "Id";
    case 2:
      return "Label";
    case 3:
      return "GeometryDefinition";
    default:
      return "GeometryInNativeForm";
  }
}

constexpr int kId = 1, kLabel = 2, kType = 4, kCompany = 6, kNative = 27, kEvaluated = 32, kParseClass = 23,
              kParseSubclass = 24, kParseSubclassId = 25, kContext = 26;

TEST_F(LpEvalGeoEntities, PointsGainTheirStoredGeometry) {
  int status = -1;
  LpNode* s = evaluate("GeometryDefinition", "(Point (Id " + std::to_string(point) + "))", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(value(s, kLabel), "7");
  EXPECT_EQ(reals(s, kNative).size(), 6u);
  EXPECT_EQ(value(s, kType), "CartesianPoint");
  EXPECT_EQ(value(s, kCompany), "KORVIN");
  EXPECT_EQ(reals(s, kEvaluated), (std::vector<float>{1, 2, 3}));
  // By label the id is added; a second evaluation adds nothing.
  s = evaluate("Location", "(Point (Label 7))", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(value(s, kId), std::to_string(point));
  const int before = LpListLength(s);
  LpaEvalGeometryPoint(store_, s);
  EXPECT_EQ(LpListLength(s), before);
  // Unknown form and company codes.
  s = evaluate("GeometryDefinition", "(Surface (Id " + std::to_string(face1) + "))", &status);
  EXPECT_EQ(value(s, kType), "UnknownGeometryType");
  EXPECT_EQ(value(s, kCompany), "UnknownCompanyOfOrigin");
  // Nothing names the point, or nothing has its id.
  s = evaluate("GeometryDefinition", "(Point)", &status);
  EXPECT_EQ(error(s, kNative), "14000020");
  EXPECT_EQ(error(s, 3), "14000020");
  s = evaluate("GeometryDefinition", "(Point (Id 999))", &status);
  EXPECT_NE(error(s, 3), "");
}

TEST_F(LpEvalGeoEntities, CurvesAtAParameterAndTheirVertices) {
  int status = -1;
  const std::string c = std::to_string(line);
  LpNode* s = evaluate("GeometryDefinition", "(Curve (Id " + c + ") (u 0.5))", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(reals(s, kEvaluated), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(value(s, kLabel), "4");
  s = evaluate("GeometryDefinition", "(Curve (Id " + c + "))", &status);
  EXPECT_TRUE(reals(s, kEvaluated).empty());
  // The second vertex: the sublist becomes that point's.
  s = evaluate("GeometryDefinition", "(Curve (Id " + c + ".2))", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Point");
  EXPECT_EQ(value(s, kId), std::to_string(v2));
  EXPECT_EQ(reals(s, kEvaluated), (std::vector<float>{2, 4, 6}));
  // A third vertex does not exist: the failure stays in the sublist.
  s = evaluate("GeometryDefinition", "(Curve (Id " + c + ".3))", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Curve");
  EXPECT_EQ(error(s, kNative), "14000022");
  EXPECT_EQ(error(s, 3), "14000022");
}

TEST_F(LpEvalGeoEntities, FacesAndEdgesOfSolids) {
  int status = -1;
  const std::string sid = std::to_string(solid);
  LpNode* s = evaluate("Location", "(Solid (Id " + sid + ".2))", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cls(s), "Surface");
  EXPECT_EQ(value(s, kId), std::to_string(face2));
  EXPECT_FALSE(reals(s, kNative).empty());
  s = evaluate("Location", "(Solid (Id " + sid + ".9))", &status);
  EXPECT_EQ(error(s, kNative), "14000026");
  // Under Id: a face's edge ends as the curve with its parse context.
  s = evaluate("Id", "(Solid (Id " + sid + ".2.1))", &status);
  EXPECT_EQ(cls(s), "Curve");
  EXPECT_EQ(value(s, kId), std::to_string(edges[0]));
  EXPECT_EQ(value(s, kParseClass), "3");
  EXPECT_EQ(value(s, kParseSubclass), "7");
  EXPECT_EQ(value(s, kParseSubclassId), sid);
  EXPECT_EQ(values(s, kContext), (std::vector<std::string>{"2", "1"}));
  // Under Label the face number stops at 6 whatever the face count.
  s = evaluate("Label", "(Solid (Id " + sid + ".7))", &status);
  EXPECT_EQ(error(s, kLabel), "14000195");
  s = evaluate("Label", "(Solid (Id " + sid + "))", &status);
  EXPECT_EQ(value(s, kLabel), "5");
}

TEST_F(LpEvalGeoEntities, UnsupportedClassesStopTheVerb) {
  int status = -1;
  // Each with the operation's own status for the class.
  evaluate("Location", "(Plane (Id 1))", &status);
  EXPECT_EQ(status, 14000151);
  evaluate("Id", "(Grid (Id 1))", &status);
  EXPECT_EQ(status, 14000167);
}

// The geometry definition read from the native form the evaluation
// attached: a point's coordinates, a line as one cubic (Bezier control
// values at thirds of the line), a parametric cubic over the unit range as
// its own data words; too small a buffer and an unknown form are refused.
TEST_F(LpEvalGeoEntities, GeometryDefinitionComesFromTheNativeForm) {
  ASSERT_EQ(DbFAddPref(303, DB_PREF_REAL, 0, 0, 0.005f, ""), 0);
  const auto read = [&](const std::string& sublist, int size, std::vector<float>* out) {
    int status = -1;
    LpNode* s = evaluate("GeometryDefinition", sublist, &status);
    EXPECT_EQ(status, 0) << sublist;
    LpNode *nil = nullptr, *pair = nullptr;
    EXPECT_EQ(LpNewNilAtom(&nil), 0);
    EXPECT_EQ(LpCons(s, nil, &pair), 0);
    store_->current = pair;
    out->assign(static_cast<size_t>(size / 4 + 1), -99.0f);
    int length = -1;
    const int st = LpSublistAttributeGet(store_, 3, LP_VALUE_REAL_ARRAY, size, out->data(), &length);
    out->resize(static_cast<size_t>(length / 4));
    return st;
  };
  std::vector<float> v;
  EXPECT_EQ(read("(Point (Id " + std::to_string(point) + "))", 12, &v), 0);
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(read("(Point (Id " + std::to_string(point) + "))", 8, &v), LP_STS_GEODEF_TOO_SMALL);

  ASSERT_EQ(read("(Curve (Id " + std::to_string(line) + "))", 48, &v), 0);
  ASSERT_EQ(v.size(), 12u);
  const float end[3] = {2, 4, 6};
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[static_cast<size_t>(4 * d + i)], end[d] * i / 3.0f, 1e-4) << d << i;

  // Form 111 over [0, 1] without placement: the words after the 22-word
  // header's first 21, as they are.
  std::string words = "111 33 52054 0 0 22";
  for (int w = 6; w < 18; ++w) words += " 0";
  words += " 0 1065353216 0";
  std::vector<int> data;
  for (int w = 21; w < 33; ++w) data.push_back(1000 + w), words += " " + std::to_string(1000 + w);
  const std::string cubic = "(Curve (Label 9) (GeometryInNativeForm " + words + "))";
  ASSERT_EQ(read(cubic, 48, &v), 0);
  ASSERT_EQ(v.size(), 12u);
  std::vector<int> got(12);
  std::memcpy(got.data(), v.data(), 48);
  EXPECT_EQ(got, data);

  EXPECT_EQ(read("(Surface (Id " + std::to_string(face1) + "))", 192, &v), LP_STS_GEODEF_BAD_FORM);
  // A native form shorter than its length word says is not read.
  EXPECT_EQ(read("(Curve (Label 9) (GeometryInNativeForm 106 40 52054 0 0 22))", 48, &v), LP_STS_GEODEF_BAD_FORM);
}

// A sublist whose entity could not be read answers a read of either
// attribute with the status its own Error item holds.
TEST_F(LpEvalGeoEntities, ErrorItemsAnswerForTheirAttributes) {
  int status = 0;
  LpNode* s = evaluate("GeometryDefinition", "(Point)", &status);
  ASSERT_NE(s, nullptr);
  LpNode *nil = nullptr, *pair = nullptr;
  ASSERT_EQ(LpNewNilAtom(&nil), 0);
  ASSERT_EQ(LpCons(s, nil, &pair), 0);
  store_->current = pair;
  for (int code : {3, 26}) {
    float xyz[3] = {};
    int length = -1;
    EXPECT_EQ(LpSublistAttributeGet(store_, code, LP_VALUE_REAL_ARRAY, sizeof xyz, xyz, &length), 14000020) << code;
  }
  float xyz[3] = {};
  int length = -1;
  EXPECT_EQ(LpSublistAttributeGet(store_, 30, LP_VALUE_REAL_ARRAY, sizeof xyz, xyz, &length), LP_STS_ATTR_NOT_FOUND);
}

}  // namespace
