// Curves through picked points on a database of points, read back by their
// labels: the interpolating curves pass through the points, the control
// polygon's curve starts and ends at its end points, a closed curve returns
// to its first point; labels, the string and label results, and the
// refusals with their messages.
#include "bindings/sgm/sgmpickcurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomlabel.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/geocurve.h"
#include "lp/eval/lphandle.h"
#include "sgm/sgmdbread.h"
#include "sm/interface/smvalue.h"
#include "solidtools/pstools/pstopolist.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/message/message.h"
#include "utilities/sys/applist.h"

namespace sgmpickcurve_test {
namespace {

std::vector<int> gPosted;
int pcRecordForm(int code, int, const char*, const char*, int, const int*, int) {
  gPosted.push_back(code);
  return 0;
}

// The point reader in place of the list processor's geometry evaluation:
// the points stored by the test, in order, from the first "Point" list
// read; the end of the list after the last.
std::vector<std::array<float, 3>> gPoints;
size_t gNext = 0;
void pcNextPoint(const char*, int, const char*, int, int* first, const int*, int* done, int* handle, float* p,
                 int* status) {
  *status = 0;
  if (*first) *first = 0, *handle = 0, gNext = 0;
  if (gNext >= gPoints.size()) {
    *done = 1;
    return;
  }
  std::copy(gPoints[gNext].begin(), gPoints[gNext].end(), p);
}
void pcEndCreation(int* status, const int*, const char*, int, const int*, int* done) {
  if (*status != 0 && *status != 1000040) {
    *done = 1;
    return;
  }
  if (++gNext >= gPoints.size()) *done = 1;
}

class SgmPickCurve : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    LpRegisterAppListServices();
    GeomBuildHooks h;
    h.pickListNextPoint = pcNextPoint;
    h.pickListEndCreation = pcEndCreation;
    GeomBuildSetHooks(h);
    previous_ = UiSetFormHook(pcRecordForm);
    gPosted.clear();
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    GeomBuildSetHooks(GeomBuildHooks{});
    AppSetListServices(nullptr);
    geomtest::GeomSession::TearDown();
  }
  // Points labelled from 1 in order; the point reader hands them out.
  void points(const std::vector<std::array<float, 3>>& p) {
    for (size_t i = 0; i < p.size(); ++i)
      ASSERT_GT(geomtest::makePoint(p[i][0], p[i][1], p[i][2], static_cast<int32_t>(i + 1)), 0);
    gPoints = p;
  }
  static int run(bool a, const std::string& label, const std::string& list, int k, int q, int r, int s,
                 intptr_t* word) {
    const auto entry = a ? PICK_STRING_TO_GEOMETRY_A : PICK_STRING_TO_GEOMETRY_B;
    return entry(label.data(), static_cast<int>(label.size()), list.data(), static_cast<int>(list.size()), &k, &q, &r,
                 &s, word);
  }
  // The stored curve of the label.
  static std::vector<int32_t> curve(int label) {
    int id = 0;
    if (DbGetCurveIdFromLabel(label, &id) != 0) return {};
    std::vector<int32_t> blob(20000, 0);
    int status = -1;
    SgmDbGetCurve(id, static_cast<int>(blob.size()), blob.data(), &status);
    if (status != 0) return {};
    return blob;
  }
  static std::array<float, 3> at(const std::vector<int32_t>& blob, float t) {
    float r[12] = {};
    int st = -1;
    SgmCurveEvaluate(blob.data(), t, 0, r, &st);
    EXPECT_EQ(st, 0);
    return {r[0], r[1], r[2]};
  }
  // Distance from p to the nearest of 2001 samples of the curve.
  static double nearest(const std::vector<int32_t>& blob, const std::array<float, 3>& p) {
    double best = 1e9;
    for (int i = 0; i <= 2000; ++i) {
      const auto c = at(blob, static_cast<float>(i) / 2000);
      best = std::min<double>(best, std::hypot(c[0] - p[0], c[1] - p[1], c[2] - p[2]));
    }
    return best;
  }
  // A fresh string value of one element.
  static void newText(SmValue* v) {
    SmSymbInit(v);
    v->dataType = SM_TYPE_STRING;
    v->flags = SM_FLAG_VIRTUAL_STRING;
    SmVirtStrAllocate(v, 1);
  }
  // The text of the string value's first element (null when it has none).
  static const char* textOf(SmValue* v) {
    int maxLen = 0, elements = 0;
    char* p = nullptr;
    SmSymbGetStrPtr(v, 0, &maxLen, &elements, &p);
    return p;
  }
  static int labelOf(intptr_t word) { return static_cast<int>(word); }
  static bool refused() {
    return std::count(gPosted.begin(), gPosted.end(), SGM_MSG_PICK_CURVE_FAILED) +
               std::count(gPosted.begin(), gPosted.end(), SGM_MSG_PICK_CURVE_TOO_MANY) >
           0;
  }

 private:
  UiFormHook previous_ = nullptr;
};

const std::vector<std::array<float, 3>> kWave = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, -1, 1}, {4, 0, 0}};

TEST_F(SgmPickCurve, OpenCurvesInterpolateOrFollowTheirControlPolygon) {
  points(kWave);
  // Interpolating, cubic, with the next free label in the word.
  intptr_t word = 0;
  ASSERT_EQ(run(false, "#", "Point 1:5", 4, 1, 1, 0, &word), 0);
  const auto through = curve(labelOf(word));
  ASSERT_FALSE(through.empty());
  for (const auto& p : kWave) EXPECT_LT(nearest(through, p), 2e-3);
  const auto a = at(through, 0), b = at(through, 1);
  EXPECT_NEAR(a[0], 0, 1e-5);
  EXPECT_NEAR(b[0], 4, 1e-5);
  // The points as control points: the curve runs from the first to the last
  // and, a B-spline of order 2, along the polygon through them all.
  word = 0;
  ASSERT_EQ(run(false, " ", "Point 1:5", 2, 0, 1, 0, &word), 0);
  const auto polygon = curve(labelOf(word));
  ASSERT_FALSE(polygon.empty());
  for (const auto& p : kWave) EXPECT_LT(nearest(polygon, p), 2e-3);
  EXPECT_NEAR(at(polygon, 1)[0], 4, 1e-5);
  // Cubic over the control points: the ends only.
  word = 0;
  ASSERT_EQ(run(false, "0", "Point 1:5", 4, 0, 1, 0, &word), 0);
  const auto cubic = curve(labelOf(word));
  ASSERT_FALSE(cubic.empty());
  EXPECT_NEAR(at(cubic, 0)[1], 0, 1e-5);
  EXPECT_NEAR(at(cubic, 1)[0], 4, 1e-5);
  EXPECT_GT(nearest(cubic, kWave[1]), 0.05);
  EXPECT_FALSE(refused());
}

TEST_F(SgmPickCurve, ClosedCurvesReturnToTheirFirstPoint) {
  // Eight points of the circle of radius 3 about (1, 2, 0).
  std::vector<std::array<float, 3>> ring;
  for (int i = 0; i < 8; ++i) {
    const double t = 2 * 3.14159265358979323846 * i / 8;
    ring.push_back({static_cast<float>(1 + 3 * std::cos(t)), static_cast<float>(2 + 3 * std::sin(t)), 0.0f});
  }
  points(ring);
  for (int q : {1, 0}) {
    SCOPED_TRACE(q);
    intptr_t word = 0;
    ASSERT_EQ(run(false, "#", "Point 1:8", 4, q, 1, 1, &word), 0);
    const auto c = curve(labelOf(word));
    ASSERT_FALSE(c.empty());
    const auto a = at(c, 0), b = at(c, 1);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(a[d], b[d], 1e-4);
    if (q) {
      for (const auto& p : ring) EXPECT_LT(nearest(c, p), 2e-3);
      EXPECT_NEAR(a[0], 4, 1e-4);
    } else {
      // The periodic cubic of a regular polygon lies inside it, within
      // (1 - cos 22.5 deg) x 2/3 + ... of the circle: closer than 0.5.
      for (int i = 0; i <= 40; ++i) {
        const auto p = at(c, static_cast<float>(i) / 40);
        const double r = std::hypot(p[0] - 1, p[1] - 2);
        EXPECT_LT(r, 3.0);
        EXPECT_GT(r, 2.5);
      }
    }
  }
}

TEST_F(SgmPickCurve, StringAndLabelResults) {
  points(kWave);
  // Entry A writes the pick list of the new curve, the database's next free
  // label, into the string value.
  SmValue text;
  newText(&text);
  intptr_t word = reinterpret_cast<intptr_t>(&text);
  ASSERT_EQ(run(true, "#", "Point 1:4", 3, 1, 1, 0, &word), 0);
  EXPECT_FALSE(curve(1).empty());
  const char* p = textOf(&text);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "CURVE 1");
  SmVirtStrFree(&text, 1);
  // Entry B with a string value: the string, the word kept.
  SmValue other;
  newText(&other);
  word = reinterpret_cast<intptr_t>(&other);
  ASSERT_EQ(run(false, "0", "Point 1:4", 3, 1, 1, 0, &word), 0);
  EXPECT_EQ(word, reinterpret_cast<intptr_t>(&other));
  p = textOf(&other);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "CURVE 2");
  SmVirtStrFree(&other, 1);
  // Entry B with a zero word: the label in the word.
  word = 0;
  ASSERT_EQ(run(false, " ", "Point 1:4", 3, 1, 1, 0, &word), 0);
  EXPECT_EQ(word, 3);
  // An integer value is left as it is; the curve is made all the same.
  SmValue number;
  SmSymbInit(&number);
  number.dataType = SM_TYPE_INTEGER;
  number.value.i = 41;
  word = reinterpret_cast<intptr_t>(&number);
  EXPECT_EQ(run(true, "#", "Point 1:4", 3, 1, 1, 0, &word), 0);
  EXPECT_EQ(number.value.i, 41);
  EXPECT_FALSE(curve(4).empty());
  EXPECT_FALSE(refused());
}

// The string shims take terminated texts: an empty label list leaves the
// label to the database, and the curve interpolates the points as the
// entry's would; entry A's shim writes the pick list; an empty points list
// is the blank list of the entry (its count's message, result 0).
TEST_F(SgmPickCurve, StringShimsPassTheTextsBlankPadded) {
  points(kWave);
  intptr_t word = 0;
  ASSERT_EQ(PickStringToGeometryB("", "Point 1:5", 4, 1, 1, 0, &word), 0);
  EXPECT_EQ(word, 1);
  const auto through = curve(1);
  ASSERT_FALSE(through.empty());
  for (const auto& p : kWave) EXPECT_LT(nearest(through, p), 2e-3);
  SmValue text;
  newText(&text);
  word = reinterpret_cast<intptr_t>(&text);
  ASSERT_EQ(PickStringToGeometryA("#", "Point 1:4", 3, 1, 1, 0, &word), 0);
  const char* p = textOf(&text);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "CURVE 2");
  SmVirtStrFree(&text, 1);
  EXPECT_FALSE(refused());
  word = 0;
  EXPECT_EQ(PickStringToGeometryB("#", "", 4, 1, 1, 0, &word), 0);
  EXPECT_EQ(word, 0);
  EXPECT_NE(std::find(gPosted.begin(), gPosted.end(), 1000055), gPosted.end());
  // Fewer points than the order: the entry's refusal comes back.
  EXPECT_EQ(PickStringToGeometryA(nullptr, "Point 1:2", 4, 1, 1, 0, &word), -1);
  EXPECT_TRUE(refused());
}

TEST_F(SgmPickCurve, RefusalsAndTheirMessages) {
  points(kWave);
  struct Case {
    const char* label;
    const char* list;
    int k, s, result, message;
  } cases[] = {
      {"#", "Point 1:3", 4, 0, -1, SGM_MSG_PICK_CURVE_FAILED},   // fewer points than the order
      {"#", "   ", 4, 0, 0, 1000055},                            // blank: the count's own message
      {"((", "Point 1:5", 4, 0, -1, SGM_MSG_PICK_CURVE_FAILED},  // a label list that cannot be read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    gPosted.clear();
    intptr_t word = 0;
    EXPECT_EQ(run(false, c.label, c.list, c.k, 1, 1, c.s, &word), c.result);
    EXPECT_EQ(word, 0);
    EXPECT_NE(std::find(gPosted.begin(), gPosted.end(), c.message), gPosted.end());
  }
  int id = 0;
  EXPECT_NE(DbGetCurveIdFromLabel(1, &id), 0) << "nothing created";
}

TEST_F(SgmPickCurve, ClosedOnOnePointIsRefused) {
  points({{1, 1, 1}, {1, 1, 1}});
  intptr_t word = 0;
  EXPECT_EQ(run(false, "#", "Point 1:2", 2, 1, 1, 1, &word), -1);
  EXPECT_TRUE(refused());
  int id = 0;
  EXPECT_NE(DbGetCurveIdFromLabel(1, &id), 0);
}

TEST_F(SgmPickCurve, MoreThanAThousandPointsAreRefused) {
  std::vector<std::array<float, 3>> many;
  for (int i = 0; i < 1001; ++i) many.push_back({static_cast<float>(i), 0.0f, 0.0f});
  points(many);
  intptr_t word = 0;
  EXPECT_EQ(run(false, "#", "Point 1:1001", 4, 1, 1, 0, &word), -1);
  EXPECT_NE(std::find(gPosted.begin(), gPosted.end(), SGM_MSG_PICK_CURVE_TOO_MANY), gPosted.end());
  gPosted.clear();
  EXPECT_EQ(run(false, "#", "Point 1:1000", 4, 1, 1, 0, &word), 0);
  EXPECT_FALSE(refused());
  EXPECT_FALSE(curve(labelOf(word)).empty());
}

// The whole path over the list processor: the points list evaluated for
// geometry definitions and read point by point by the modeller tools'
// readers, the label list evaluated as a token.
class SgmPickCurveListed : public SgmPickCurve {
 protected:
  void SetUp() override {
    SgmPickCurve::SetUp();
    GeomBuildHooks h;
    h.pickListNextPoint = ASM_U_LP_GET_POINTS;
    h.pickListEndCreation = ASM_U_LP_END_GEOMETRY_CREATION;
    GeomBuildSetHooks(h);
  }
  void TearDown() override {
    LpHandleTableClear();
    SgmPickCurve::TearDown();
  }
  static int runA(const std::string& label, const std::string& list, int k, intptr_t* word) {
    const int q = 1, r = 1, s = 0;
    return PICK_STRING_TO_GEOMETRY_A(label.data(), static_cast<int>(label.size()), list.data(),
                                     static_cast<int>(list.size()), &k, &q, &r, &s, word);
  }
  // The text of a fresh string value after entry A filled it.
  static std::string runForText(const std::string& label, const std::string& list, int k, int* result) {
    SmValue text;
    newText(&text);
    intptr_t word = reinterpret_cast<intptr_t>(&text);
    *result = runA(label, list, k, &word);
    const char* p = textOf(&text);
    std::string out = p ? p : "";
    SmVirtStrFree(&text, 1);
    return out;
  }
  // A point stored by the modeller tools' point writer under the label.
  static void store(const std::array<float, 3>& p, int label) {
    int id = label, accept = 0, refuse = 0, dup = 0, refuseDup = 0, kind = 0, status = -1;
    RecordKey key{0, 0};
    AsmDbWriteGrid(p.data(), 1e-4f, 0, &id, &accept, &refuse, &dup, &refuseDup, 52054, &kind, &key, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(id, label);
  }
  static void storeWave() {
    for (size_t i = 0; i < kWave.size(); ++i) store(kWave[i], static_cast<int>(i + 1));
  }
};

TEST_F(SgmPickCurveListed, PointsReadFromTheDatabaseAndLabelFromTheLabelList) {
  // Stored points 1 to 5 in a scrambled order of labels: the curve follows
  // the order the list names them in, not the order they were stored in.
  const int order[] = {3, 1, 5, 2, 4};
  for (int label : order) store(kWave[static_cast<size_t>(label - 1)], label);
  int result = -9;
  EXPECT_EQ(runForText("25", "Point 1:5", 4, &result), "CURVE 25");
  ASSERT_EQ(result, 0);
  const auto c = curve(25);
  ASSERT_FALSE(c.empty());
  // The interpolating cubic starts at point 1, ends at point 5 and passes
  // through the three between.
  const auto a = at(c, 0), b = at(c, 1);
  for (int d = 0; d < 3; ++d) {
    EXPECT_NEAR(a[static_cast<size_t>(d)], kWave[0][static_cast<size_t>(d)], 1e-5);
    EXPECT_NEAR(b[static_cast<size_t>(d)], kWave[4][static_cast<size_t>(d)], 1e-5);
  }
  for (const auto& p : kWave) EXPECT_LT(nearest(c, p), 2e-3);
  EXPECT_FALSE(refused());

  // The same points named one by one and backwards, without a label: the
  // next free label, the curve reversed.
  EXPECT_EQ(runForText("#", "Point 5 4 3 2 1", 4, &result), "CURVE 26");
  ASSERT_EQ(result, 0);
  const auto back = curve(26);
  ASSERT_FALSE(back.empty());
  EXPECT_NEAR(at(back, 0)[0], 4, 1e-5);
  EXPECT_NEAR(at(back, 1)[0], 0, 1e-5);
}

TEST_F(SgmPickCurveListed, NodesServeAsPoints) {
  // Nodes 1 to 5 at the wave's points: evaluated for their geometry they
  // become points, and the curve goes through them.
  std::vector<float> xyz;
  for (const auto& p : kWave) xyz.insert(xyz.end(), p.begin(), p.end());
  std::vector<int> frames(kWave.size(), 0), ids(kWave.size(), 0);
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i + 1);
  int duplicate = 0;
  ASSERT_EQ(DbCreateGroupByName("mesh"), 0);
  ASSERT_EQ(DbFCreateNodes(static_cast<int>(kWave.size()), frames.data(), frames.data(), xyz.data(), 1, ids.data(),
                           &duplicate),
            0);
  int result = -9;
  EXPECT_EQ(runForText("3", "Node 1:5", 4, &result), "CURVE 3");
  ASSERT_EQ(result, 0);
  const auto c = curve(3);
  ASSERT_FALSE(c.empty());
  for (const auto& p : kWave) EXPECT_LT(nearest(c, p), 2e-3);
  EXPECT_NEAR(at(c, 1)[0], kWave[4][0], 1e-5);
}

TEST_F(SgmPickCurveListed, OtherClassesArePassedOver) {
  storeWave();
  ASSERT_GT(geomtest::makeCurve(4), 0);
  // The curve is not a point: it is not counted, it is reported once as not
  // a point (message 1000054) and the new curve goes through the four points.
  int result = -9;
  EXPECT_EQ(runForText("7", "Point 1 2 Curve 4 Point 3 4", 3, &result), "CURVE 7");
  ASSERT_EQ(result, 0);
  EXPECT_EQ(std::count(gPosted.begin(), gPosted.end(), 1000054), 1);
  const auto c = curve(7);
  ASSERT_FALSE(c.empty());
  for (size_t i = 0; i < 4; ++i) EXPECT_LT(nearest(c, kWave[i]), 2e-3);
  EXPECT_NEAR(at(c, 1)[0], kWave[3][0], 1e-5);
}

TEST_F(SgmPickCurveListed, UnreadablePointsAndLabelsAreRefused) {
  storeWave();
  struct Case {
    const char* label;
    const char* list;
    int result, message;
  } cases[] = {
      // Point 9 is not stored: its sublist keeps the read failure, reading its
      // point reports the database's status (message 16000102) and the curve
      // is refused.
      {"#", "Point 1:4 9", -1, 16000102},
      {"Curve 25", "Point 1:5", -1, SGM_MSG_PICK_CURVE_FAILED},  // an entity, not a label value
      {"abc", "Point 1:5", -1, SGM_MSG_PICK_CURVE_FAILED},       // a word, not a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " / " + c.list);
    gPosted.clear();
    intptr_t word = 0;
    EXPECT_EQ(runA(c.label, c.list, 4, &word), c.result);
    EXPECT_NE(std::find(gPosted.begin(), gPosted.end(), c.message), gPosted.end());
  }
  for (int label : {1, 6, 25}) {
    int id = 0;
    EXPECT_NE(DbGetCurveIdFromLabel(label, &id), 0) << "nothing created: " << label;
  }
}

TEST(SgmPickCurveWork, BlockSizeByEntityCount) {
  const struct {
    int c, words;
  } rows[] = {{1, 10000},   {99, 10000},  {100, 30000},  {299, 30000},
              {300, 60000}, {499, 60000}, {500, 100000}, {1000, 100000}};
  for (const auto& r : rows) EXPECT_EQ(SgmPickCurveWorkWords(r.c), r.words) << r.c;
}

}  // namespace
}  // namespace sgmpickcurve_test
