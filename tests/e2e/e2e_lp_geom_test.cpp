// Coordinate frames, their axes and points and vectors given in a frame,
// evaluated from pick lists against a database that the reverse translation
// of a small deck made; checked against the deck's frame card.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpstore.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace e2elpgeom {

// SetUp turns a small beam deck with one rotated frame into a database and opens it, and the
// single test evaluates pick-list texts against it, all in location mode. Each result is read back
// as an array of 32-bit reals and compared with values worked out from the frame's axes. Sublists
// point into store_, which the next evaluate() replaces, so each result is checked before the
// following text is evaluated.
constexpr int kModeLocation = 7;
constexpr int kAttrGeometry = 3, kAttrOrigin = 7, kAttrMatrix = 8, kAttrDisplacement = 12, kAttrBase = 13,
              kAttrTip = 14;

// The cosines of frame 9's card, row by row; the reverse translation takes
// their columns as the frame's axes: the first along -y, the second along x.
const std::vector<double> kFrameRows = {0, 1, 0, -1, 0, 0, 0, 0, 1};
// The transpose of kFrameRows. The matrix is not symmetric, so rows taken for columns would show:
// the first axis would then point along +y.
const std::vector<double> kFrameAxes = {0, -1, 0, 1, 0, 0, 0, 0, 1};

// Three nodes at x = 0, 1 and 2 joined by two beams, with node 3 referring to frame 9 through its
// BNDOF card.
std::string lpGeomDeck() {
  std::string d = e2eCard("IDENT", {1, 1, 1});
  for (int n = 1; n <= 3; ++n) {
    d += e2eCard("GNODE", {double(n), double(n), 6, 123456});
    d += e2eCard("GCOORD", {double(n), double(n - 1), 0, 0});
  }
  // The card is the frame number, nine cosines and two zeros, twelve values in all.
  std::vector<double> frame = {9};
  frame.insert(frame.end(), kFrameRows.begin(), kFrameRows.end());
  frame.insert(frame.end(), {0, 0});
  d += e2eCard("BNTRCOS", frame);
  d += e2eCard("BNDOF", {3, 9, 9});
  d += e2eCard("GELMNT1", {501, 1, 15, 0, 1, 2});
  d += e2eCard("GELMNT1", {502, 2, 15, 0, 2, 3});
  for (int e = 1; e <= 2; ++e) d += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, 21, 0, 0, 7});
  d += e2eCard("GPIPE", {21, 80, 100, 10, 1, 1});
  d += e2eCard("GUNIVEC", {7, 0, 0, 1});
  d += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0, 1.2e-5});
  d += e2eCard("IEND", {0, 0, 0, 0});
  return d;
}

class E2ELpGeom : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    dbtest::SessionTest::SetUp();
    const std::string dir = e2eTmp() + "/e2e_lp_geom";
    mkdir(dir.c_str(), 0755);
    const std::string db = e2eNewDatabase("e2e_lp_geom/lp.db");
    ASSERT_FALSE(db.empty());
    const std::string deck = dir + "/lp.fem";
    // The temporary stream closes the file here, before the translator opens it.
    std::ofstream(deck) << lpGeomDeck();
    RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
    ASSERT_EQ(rev.status, 0) << rev.out;
    ASSERT_EQ(open(db), 0);
  }
  // The store may be null if SetUp failed or nothing was evaluated; it is released before the base
  // class ends the session.
  void TearDown() override {
    if (store_) LpEvalCleanup(store_);
    dbtest::SessionTest::TearDown();
  }
  // Invalidates the sublists of the previous call. The list is walked whatever the status, so
  // callers check the status first.
  std::vector<LpNode*> evaluate(const std::string& text, int* status) {
    if (store_) LpEvalCleanup(store_);
    store_ = nullptr;
    *status = LpEval(text.c_str(), kModeLocation, &store_);
    std::vector<LpNode*> out;
    for (LpNode* p = store_ ? store_->head : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next)
      out.push_back(static_cast<LpNode*>(p->value));
    return out;
  }
  // Gives an empty vector when the attribute is missing or is not an array. A frame matrix of 36
  // bytes gives nine reals.
  static std::vector<float> reals(LpNode* s, int attribute) {
    LpNode* item = LpItemFind(s, attribute);
    if (!item || !item->next) return {};
    const auto* atom = static_cast<const LpNode*>(item->next->value);
    if (!atom || atom->type != LP_ATOM_ARRAY) return {};
    const auto* array = static_cast<const LpArrayValue*>(atom->value);
    std::vector<float> out(static_cast<size_t>(array->bytes / 4));
    std::memcpy(out.data(), array->words, out.size() * 4);
    return out;
  }
  static std::string cls(LpNode* s) { return LpItemText(static_cast<const LpNode*>(s->value)); }

  LpEvalStore* store_ = nullptr;
};

// The size check returns before the loop could index past the shorter vector, but it leaves only
// this helper: the calling test goes on. The tolerance allows for single-precision results.
void expectValues(const std::vector<float>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << what << " [" << k << "]";
}

TEST_F(E2ELpGeom, FramesOfTheDeckPlacePointsAndVectors) {
  int status = -1;
  std::vector<LpNode*> got = evaluate("Coord 9", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  // BNTRCOS gives directions only, so the frame sits at the global origin.
  expectValues(reals(got[0], kAttrOrigin), {0, 0, 0}, "origin");
  expectValues(reals(got[0], kAttrMatrix), kFrameAxes, "matrix");
  // (1, 2, 3) in frame 9: 1 along -y, 2 along x, 3 along z.
  got = evaluate("[1 2 3 Coord 9]", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(cls(got[0]), "Point");
  // 1 * (0, -1, 0) + 2 * (1, 0, 0) + 3 * (0, 0, 1) = (2, -1, 3).
  expectValues(reals(got[0], kAttrGeometry), {2, -1, 3}, "point");
  got = evaluate("<0 1 0 Coord 9>", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  // A unit vector along the frame's second axis comes out as that axis in global terms.
  expectValues(reals(got[0], kAttrDisplacement), {1, 0, 0}, "vector");
  // The first axis of the frame.
  got = evaluate("Coord 9.1", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(cls(got[0]), "Axis");
  expectValues(reals(got[0], kAttrBase), {0, 0, 0}, "base");
  // The tip is the base plus the unit axis; with the base at the origin, tip and displacement are
  // equal.
  expectValues(reals(got[0], kAttrTip), {0, -1, 0}, "tip");
  expectValues(reals(got[0], kAttrDisplacement), {0, -1, 0}, "displacement");
}

}  // namespace e2elpgeom
#endif
