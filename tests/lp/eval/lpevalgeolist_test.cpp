// Pick-list texts naming stored points, curves, surfaces, solids, vectors and
// planes, evaluated under Location, GeometryDefinition, Label and Id: the
// attributes against the geometry the database holds (a bilinear Coons
// surface on four straight edges, one face of a solid).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/lp/eval/lptestlist.h"

namespace lpevalgeolist {

constexpr int kModeId = 4, kModeLabel = 5, kModeGeometry = 6, kModeLocation = 7;
constexpr int kId = 1, kLabel = 2, kType = 4, kCompany = 6, kDisplacement = 12, kBase = 13, kTip = 14, kParseClass = 23,
              kParseSubclass = 24, kParseSubclassId = 25, kContext = 26, kNative = 27, kEvaluated = 32, kNormal = 42;

struct Pt {
  float x, y, z;
};
// Corners of the surface: edges A-B, B-C, D-C, A-D.
constexpr Pt kA{0, 0, 0}, kB{0, 2, 0}, kC{3, 2, 1}, kD{3, 0, 0};

// The bilinear Coons surface on the corners at (u, v).
Pt coons(float u, float v) {
  // The weights belong to A, B, C and D in that order and add up to 1, so each corner is met
  // exactly at its own (u, v): A at (0, 0), B at (0, 1), C at (1, 1), D at (1, 0). At (0.25, 0.5)
  // they are 0.375, 0.375, 0.125 and 0.125, giving (0.75, 1, 0.125).
  const double w[4] = {(1.0 - u) * (1.0 - v), (1.0 - u) * v, double(u) * v, u * (1.0 - v)};
  const Pt c[4] = {kA, kB, kC, kD};
  double r[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i) r[0] += w[i] * c[i].x, r[1] += w[i] * c[i].y, r[2] += w[i] * c[i].z;
  return {float(r[0]), float(r[1]), float(r[2])};
}

std::vector<int32_t> lineWords(Pt a, Pt b) {
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
  return geomtest::lineBlob(from, to);
}

// SetUp builds a small model from the bottom up: points, then the curves that list them, then the
// surface on those curves, then the solid that lists the surface, because each list stores ids
// that must already be known. Tests evaluate texts into store_ and compare the results with the
// ids kept in the members. Returned sublists point into store_ and last until the next evaluate.
class LpEvalGeoList : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    // Each create call given &key overwrites it, and setWords and setItems use it to find the
    // entity just made. Another such create slipped in between would send the words to the wrong
    // record.
    RecordKey key{0, 0};
    point = geomtest::makePoint(1, 2, 3, 7, &key);
    setWords(key, DB_POINT_GEOM_KEY, {10, 6, 52054});
    // Corner points 11 to 14 and the edges 1 to 4 with their vertices.
    const Pt corners[4] = {kA, kB, kC, kD};
    int p[4];
    for (int i = 0; i < 4; ++i) p[i] = geomtest::makePoint(corners[i].x, corners[i].y, corners[i].z, 11 + i);
    // Opposite edges run the same way: 1 and 3 go A to B and D to C, along v; 2 and 4 go B to C
    // and A to D, along u. Turning edge 3 round would change which points 3.1 and 3.2 name.
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    std::vector<int32_t> items;
    for (int i = 0; i < 4; ++i) {
      edges[i] =
          store(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 1 + i, lineWords(corners[ends[i][0]], corners[ends[i][1]]), &key);
      geomtest::setList(1, edges[i], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p[ends[i][0]], p[ends[i][1]]});
      // Holds the end point of each edge, so the four entries are B, C, C and D; A is not among
      // them.
      vertices[i] = p[ends[i][1]];
      items.insert(items.end(), {edges[i], 1, 0});
    }
    // The Coons surface 6 on the four edges.
    std::vector<int32_t> d(5);
    for (int k = 0; k < 4; ++k) {
      const std::vector<int32_t> line = lineWords(corners[ends[k][0]], corners[ends[k][1]]);
      // The first five words of d are one-based positions of the four lines and of the corner
      // block. Each position is taken before its data is appended: with five words in d, the first
      // line starts at word 6.
      d[k] = static_cast<int32_t>(d.size()) + 1;
      d.insert(d.end(), line.begin(), line.end());
    }
    d[4] = static_cast<int32_t>(d.size()) + 1;
    for (const Pt& c : {kA, kB, kC, kD})
      d.insert(d.end(), {geomtest::word(c.x), geomtest::word(c.y), geomtest::word(c.z)});
    std::vector<int32_t> coonsWords = geomtest::surfaceBlob(SGM_SURFACE_FORM_COONS, d);
    // The company word has to be set before store writes the blob to the database.
    coonsWords[2] = 52054;
    surface = store(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 6, coonsWords, &key);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    // Solid 5: an unlabelled plane face, then the Coons surface.
    other = store(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE), &key);
    solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 5, 2001, {}, &key);
    // Faces are numbered by their place in this list, each taking three words that start with its
    // id, so 5.2 is the Coons surface. The same kind of triple lists the edges of the surface.
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {other, 1, 0, surface, 1, 0});
    // Vector 44 from (1, 1, 1) along (0, 0, 2); plane 45 through (0, 0, 5)
    // with normal (0, 1, 0), of a company without a keyword.
    vector = geomtest::makeGeom(DB_REL_VECTORS, DB_VECTOR_GEOM_KEY, 44, 30, {}, &key);
    // Three header words, for form, length and company, are followed by base and direction as
    // float words: 3 + 3 + 3 makes the 9 in the second word. The plane below has the same layout,
    // with its point and normal.
    setWords(key, DB_VECTOR_GEOM_KEY, {30, 9, 52054, w(1), w(1), w(1), w(0), w(0), w(2)});
    plane = geomtest::makeGeom(DB_REL_PLANES, DB_PLANE_GEOM_KEY, 45, 20, {}, &key);
    setWords(key, DB_PLANE_GEOM_KEY, {20, 9, 22058, w(0), w(0), w(5), w(0), w(1), w(0)});
    ASSERT_TRUE(point && surface && other && solid && vector && plane);
  }
  void TearDown() override {
    if (store_) LpEvalCleanup(store_);
    geomtest::GeomSession::TearDown();
  }
  static int32_t w(float f) { return geomtest::word(f); }
  // Overwrites from the first word on and does not grow the record, which must already hold at
  // least words.size() words.
  static void setWords(RecordKey key, int32_t geomKey, const std::vector<int32_t>& words) {
    int32_t* blob = nullptr;
    ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, geomKey), &blob), 0);
    for (size_t i = 0; i < words.size(); ++i) blob[i] = words[i];
  }
  // A stored entity with the label whose geometry is the blob; its id.
  static int store(int relation, int32_t geomKey, int32_t label, const std::vector<int32_t>& blob, RecordKey* key) {
    // The size test keeps the unsigned subtraction from wrapping: a blob of 20 words gives an
    // empty body, one of 30 gives 2 words. The zeros are only filler, since setWords then writes
    // the whole blob.
    const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
    const int id = geomtest::makeGeom(relation, geomKey, label, blob[0], body, key);
    if (id) setWords(*key, geomKey, blob);
    return id;
  }
  // The evaluated sublists of a pick-list text.
  std::vector<LpNode*> evaluate(const char* text, int mode, int* status) {
    if (store_) LpEvalCleanup(store_), store_ = nullptr;
    *status = LpEval(text, mode, &store_);
    std::vector<LpNode*> out;
    for (LpNode* p = store_ ? store_->head : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(static_cast<LpNode*>(p->value));
    return out;
  }
  static std::string cls(LpNode* s) { return LpItemText(static_cast<const LpNode*>(s->value)); }
  static std::vector<std::string> values(LpNode* s, int attribute) {
    std::vector<std::string> out;
    LpNode* item = LpItemFind(s, attribute);
    for (LpNode* p = item ? item->next : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(LpItemText(static_cast<const LpNode*>(p->value)));
    return out;
  }
  // The attribute names in order.
  static std::vector<std::string> names(LpNode* s) {
    std::vector<std::string> out;
    for (LpNode* p = s->next; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(LpItemText(static_cast<const LpNode*>(static_cast<LpNode*>(p->value)->value)));
    return out;
  }

  LpEvalStore* store_ = nullptr;
  int point = 0, surface = 0, other = 0, solid = 0, vector = 0, plane = 0;
  int edges[4] = {}, vertices[4] = {};
};

void expectPoint(const std::vector<float>& got, Pt want, const std::string& what) {
  ASSERT_EQ(got.size(), 3u) << what;
  EXPECT_NEAR(got[0], want.x, 1e-5f) << what;
  EXPECT_NEAR(got[1], want.y, 1e-5f) << what;
  EXPECT_NEAR(got[2], want.z, 1e-5f) << what;
}

TEST_F(LpEvalGeoList, GeometryOfEachClassAndItsSubEntities) {
  const auto id = [](int n) { return std::to_string(n); };
  struct Case {
    std::string text;
    int mode;
    std::string cls;
    std::string id, label, type, company;
    std::vector<std::pair<int, Pt>> points;  // attribute, expected value
  };
  // Expected points follow from the corners. Curve 2 runs from B (0, 2, 0) to C (3, 2, 1), so U
  // .75 gives (2.25, 2, 0.75). Edge 4 of the surface runs from A to D, so U 0.5 gives (1.5, 0, 0).
  // Vector 44 ends at (1, 1, 1) + (0, 0, 2), and the plane's tip is its point plus its normal, (0,
  // 0, 5) + (0, 1, 0).
  const Case cases[] = {
      {"Point 7", kModeLocation, "Point", id(point), "7", "CartesianPoint", "KORVIN", {{kEvaluated, {1, 2, 3}}}},
      {"Curve 2 (U .75)",
       kModeGeometry,
       "Curve",
       id(edges[1]),
       "2",
       "StraightLine",
       "KORVIN",
       {{kEvaluated, {2.25f, 2, 0.75f}}}},
      {"Surface 6 (U 0.25)(V 0.5)",
       kModeLocation,
       "Surface",
       id(surface),
       "6",
       "BilinearCoonsSurface",
       "KORVIN",
       {{kEvaluated, coons(0.25f, 0.5f)}}},
      // Edge 2 of the surface is its second curve; vertex 2 of curve 3 is C.
      {"Surface 6.2", kModeGeometry, "Curve", id(edges[1]), "2", "StraightLine", "KORVIN", {}},
      {"Curve 3.2", kModeLocation, "Point", id(vertices[2]), "13", "", "", {{kEvaluated, kC}}},
      // Face 2 of the solid, its edge 3 and that edge's first vertex (D).
      {"Solid 5.2", kModeLocation, "Surface", id(surface), "6", "BilinearCoonsSurface", "KORVIN", {}},
      {"Solid 5.2.3", kModeGeometry, "Curve", id(edges[2]), "3", "StraightLine", "KORVIN", {}},
      {"Solid 5.2.3.1", kModeGeometry, "Point", id(vertices[3]), "14", "", "", {{kEvaluated, kD}}},
      // The parameter goes down with the sub-entity.
      {"Surface 6.4 (U 0.5)",
       kModeGeometry,
       "Curve",
       id(edges[3]),
       "4",
       "StraightLine",
       "KORVIN",
       {{kEvaluated, {1.5f, 0, 0}}}},
      {"Vector 44",
       kModeLocation,
       "Vector",
       id(vector),
       "44",
       "SgmVector",
       "KORVIN",
       {{kDisplacement, {0, 0, 2}}, {kBase, {1, 1, 1}}, {kTip, {1, 1, 3}}}},
      {"Plane 45",
       kModeGeometry,
       "Plane",
       id(plane),
       "45",
       "SgmPlane",
       "UnknownCompanyOfOrigin",
       {{kNormal, {0, 1, 0}}, {kDisplacement, {0, 1, 0}}, {kBase, {0, 0, 5}}, {kTip, {0, 1, 5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int status = -1;
    const std::vector<LpNode*> out = evaluate(c.text.c_str(), c.mode, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(out.size(), 1u);
    LpNode* s = out[0];
    EXPECT_EQ(cls(s), c.cls);
    EXPECT_EQ(lptest::itemValue(s, kId), c.id);
    EXPECT_EQ(lptest::itemValue(s, kLabel), c.label);
    EXPECT_EQ(lptest::itemValue(s, kType), c.type);
    EXPECT_EQ(lptest::itemValue(s, kCompany), c.company);
    EXPECT_FALSE(lptest::itemReals(s, kNative).empty());
    for (const auto& [attribute, want] : c.points)
      expectPoint(lptest::itemReals(s, attribute), want, "attribute " + std::to_string(attribute));
  }
}

TEST_F(LpEvalGeoList, NativeWordsAndAttributeOrder) {
  int status = -1;
  std::vector<LpNode*> out = evaluate("Plane 45", kModeGeometry, &status);
  ASSERT_EQ(out.size(), 1u);
  // Pins the order as well as the set: the Label given in the text comes first and the evaluated
  // attributes follow it.
  EXPECT_EQ(names(out[0]), (std::vector<std::string>{"Label", "Id", "GeometryInNativeForm", "Normal", "GeometryType",
                                                     "GeometryCompanyOfOrigin", "Displacement", "Base", "Tip"}));
  // The stored words come back unchanged.
  const std::vector<float> native = lptest::itemReals(out[0], kNative);
  ASSERT_EQ(native.size(), 9u);
  int32_t head[3];
  // The integers travel bit for bit inside floats, so they are copied back, not converted: the
  // bits of 20 read as a float are about 2.8e-44. The size check above keeps the copy of three
  // words within the vector.
  std::memcpy(head, native.data(), sizeof head);
  EXPECT_EQ(head[0], 20);
  EXPECT_EQ(head[1], 9);
  EXPECT_EQ(head[2], 22058);
  EXPECT_EQ(native[5], 5.0f);
  // The surface's stored words: its form and length.
  out = evaluate("Surface 6", kModeGeometry, &status);
  ASSERT_EQ(out.size(), 1u);
  const std::vector<float> words = lptest::itemReals(out[0], kNative);
  ASSERT_GE(words.size(), 3u);
  std::memcpy(head, words.data(), sizeof head);
  EXPECT_EQ(head[0], SGM_SURFACE_FORM_COONS);
  EXPECT_EQ(static_cast<size_t>(head[1]), words.size());
}

TEST_F(LpEvalGeoList, LabelsAndIdsWithParseContext) {
  struct Case {
    std::string text;
    int mode;
    std::string cls, label, id;
  };
  // A number after a dot counts places in the parent's list: face 2 of solid 5 is surface 6, edge
  // 1 of that surface is curve 1, and curve 4 ends at D, the point labelled 14.
  const Case cases[] = {
      {"Point 7", kModeId, "Point", "7", std::to_string(point)},
      {"Vector 44", kModeId, "Vector", "44", std::to_string(vector)},
      {"Plane 45", kModeLabel, "Plane", "45", ""},
      {"Curve 3", kModeId, "Curve", "3", std::to_string(edges[2])},
      {"Solid 5", kModeLabel, "Solid", "5", ""},
      // Under Label a sub-entity takes the class and label of what it names.
      {"Solid 5.2", kModeLabel, "Surface", "6", ""},
      {"Surface 6.1", kModeLabel, "Curve", "1", ""},
      {"Curve 4.2", kModeLabel, "Point", "14", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int status = -1;
    const std::vector<LpNode*> out = evaluate(c.text.c_str(), c.mode, &status);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(cls(out[0]), c.cls);
    EXPECT_EQ(lptest::itemValue(out[0], kLabel), c.label);
    EXPECT_EQ(lptest::itemValue(out[0], kId), c.id);
  }
  // Under Id the face's edge carries where it came from: face 2, edge 1.
  int status = -1;
  std::vector<LpNode*> out = evaluate("Solid 5.2.1", kModeId, &status);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(cls(out[0]), "Curve");
  EXPECT_EQ(lptest::itemValue(out[0], kId), std::to_string(edges[0]));
  EXPECT_EQ(lptest::itemValue(out[0], kParseClass), "3");
  // The parse subclass and its id belong to the entity the text began with, not to the direct
  // parent: solid 5 gives 7 and the solid's id, although the edge was reached through a face.
  // Starting from surface 6 gives 5 and the surface's id.
  EXPECT_EQ(lptest::itemValue(out[0], kParseSubclass), "7");
  EXPECT_EQ(lptest::itemValue(out[0], kParseSubclassId), std::to_string(solid));
  // One entry for each step below that entity, outermost first.
  EXPECT_EQ(values(out[0], kContext), (std::vector<std::string>{"2", "1"}));
  out = evaluate("Surface 6.3", kModeId, &status);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(lptest::itemValue(out[0], kParseSubclass), "5");
  EXPECT_EQ(lptest::itemValue(out[0], kParseSubclassId), std::to_string(surface));
  EXPECT_EQ(values(out[0], kContext), (std::vector<std::string>{"3"}));
}

TEST_F(LpEvalGeoList, MissingEntitiesAndSubEntitiesOutOfRange) {
  struct Case {
    // Full expressions are parsed here instead of pick-list text, so a sublist with no label at
    // all can be given.
    const char* expression;
    int status;
    std::vector<std::string> errors;  // name and status of each error attribute
  };
  // The numbers are one past what SetUp stores: two faces in solid 5, four edges on surface 6, two
  // vertices on curve 1. The lists without a Label or Id leave the evaluator nothing to look up.
  // Location and GeometryDefinition record the failure twice, under the native form and under the
  // definition, while Label and Id record it once.
  const Case cases[] = {
      {"(Evaluate Location ((Solid (Label 5.3))))",
       0,
       {"GeometryInNativeForm", "14000026", "GeometryDefinition", "14000026"}},
      {"(Evaluate GeometryDefinition ((Surface (Label 6.5))))",
       0,
       {"GeometryInNativeForm", "14000024", "GeometryDefinition", "14000024"}},
      {"(Evaluate GeometryDefinition ((Curve (Label 1.3))))",
       0,
       {"GeometryInNativeForm", "14000022", "GeometryDefinition", "14000022"}},
      {"(Evaluate GeometryDefinition ((Vector)))",
       0,
       {"GeometryInNativeForm", "14000038", "GeometryDefinition", "14000038"}},
      {"(Evaluate GeometryDefinition ((Plane)))",
       0,
       {"GeometryInNativeForm", "14000351", "GeometryDefinition", "14000351"}},
      // A face number beyond the solid's count under Label.
      {"(Evaluate Label ((Solid (Label 5.3))))", 0, {"Label", "14000195"}},
      {"(Evaluate Label ((Vector)))", 0, {"Label", "14000355"}},
      {"(Evaluate Id ((Plane)))", 0, {"Id", "14000352"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    if (store_) LpEvalCleanup(store_);
    store_ = LpEvalUtil();
    ASSERT_NE(store_, nullptr);
    LpNode* expression = nullptr;
    ASSERT_EQ(LpEvalParseText(store_, c.expression, &expression), 0);
    LpNode* result = nullptr;
    EXPECT_EQ(LpEvalExpression(store_, expression, &result), c.status);
    // Checked before the casts below follow the result; each expression names one entity, so the
    // first sublist is the one examined.
    ASSERT_TRUE(result && result->kind == LP_NODE_PAIR);
    auto* s = static_cast<LpNode*>(result->value);
    std::vector<std::string> errors;
    for (LpNode* p = s->next; p && p->kind == LP_NODE_PAIR; p = p->next) {
      auto* item = static_cast<LpNode*>(p->value);
      if (std::string(LpItemText(static_cast<const LpNode*>(item->value))) != "Error") continue;
      // An error has the form (Error (Name status)): the item's second node holds an inner list,
      // whose first node is the name and whose first value after it is the status.
      auto* inner = static_cast<LpNode*>(item->next->value);
      errors.push_back(LpItemText(static_cast<const LpNode*>(inner->value)));
      errors.push_back(LpItemFirstValue(inner));
    }
    EXPECT_EQ(errors, c.errors);
  }
  // A label that names nothing records the read failure under both names;
  // the sublist stays in the result.
  int status = -1;
  const std::vector<LpNode*> none = evaluate("Curve 99", kModeGeometry, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(lptest::sublistTexts(store_),
            std::vector<std::string>{"(Curve (Label 99) (Error (GeometryInNativeForm 13000097)) (Error "
                                     "(GeometryDefinition 13000097)))"});
}

}  // namespace lpevalgeolist
