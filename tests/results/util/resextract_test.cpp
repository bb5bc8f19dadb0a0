// Extraction of stored results for the results utilities: derivation short
// names, request records, the current result, and nodal and element values
// with the positions of their extremes, against values worked from the
// stored rows.
#include "results/util/resextract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/fa/lc/dblcquery.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/group/dbgroupid.h"
#include "db/fem/group/dbgroup.h"
#include "db/results/resaccess/respos.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drsource.h"
#include "results/DataRegister/drtypes.h"
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/applist.h"
#include "tests/results/DataRegister/drresultsmodel.h"
#include "tests/results/util/resscriptcell.h"

namespace {

using drresults::stressAt;
using drresults::vonMisesOf;

// Names that differ in case or trailing blanks give the same code, as "VonM " and "vonm" both give
// 0. Since 0 is a real code, only the status can tell a failure, and it starts at -1 to show that
// the call sets it.
TEST(ResUtlDeriveCode, ShortNamesIgnoreCaseAndTrailingBlanks) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"VonM ", 0}, {"vonm", 0},  {"TRESCA", 3}, {"hydro", 2}, {"MaxShr", 7}, {"P3", 12},    {"pd1", 50},
               {"PV2", 31},  {"detn", 53}, {"XX", 13},    {"zx", 18},   {"AVG", 29},   {"mag  ", 28}, {"", 54}};
  for (const auto& c : cases) {
    int st = -1;
    EXPECT_EQ(ResUtlGetDeriveCode(c.name, &st), c.code) << c.name;
    EXPECT_EQ(st, 0) << c.name;
  }
}

TEST(ResUtlDeriveCode, OtherNamesGoToTheFullTable) {
  int st = 0;
  ResUtlGetDeriveCode("NoSuchDerivation", &st);
  EXPECT_EQ(st, DR_STS_UNKNOWN_DERIVATION);
  st = 0;
  // The name begins like the short name "vonm" but is not taken for it; a short name has to match
  // as a whole.
  ResUtlGetDeriveCode("vonmises_long_name", &st);
  EXPECT_NE(st, 0);
}

TEST(ResUtlRequestOp, DefaultsFollowTheLocationAndMethod) {
  DrOpCoerce r{};
  ASSERT_EQ(ResUtlBuildRequestOp("Nodal", "vonm", "Coord 99", nullptr, "", nullptr, &r), 0);
  EXPECT_EQ(r.dataLocation, 0);
  EXPECT_EQ(r.deriveType, 0);
  EXPECT_EQ(r.avgMethod, 1);
  EXPECT_EQ(r.coordSysData.kind, 10);  // the coordinate text is not read for an invariant
  EXPECT_EQ(r.avgDomain, 0);
  EXPECT_EQ(r.extrapMethod, 0);

  // The same record is filled again, so the second call must replace what the first one set: the
  // averaging method goes from 1 to 4 and the domain from 0 to 5.
  ASSERT_EQ(ResUtlBuildRequestOp("Element", "vonm", "", "", "", "", &r), 0);
  EXPECT_EQ(r.avgMethod, 4);
  EXPECT_EQ(r.coordSysData.kind, 12);
  EXPECT_EQ(r.coordSysData.id, 0);
  EXPECT_EQ(r.avgDomain, 5);
}

TEST(ResUtlRequestOp, BadNamesGiveTheirParsersStatus) {
  DrOpCoerce r{};
  // Each call spoils one text and leaves the others acceptable, so the status names the parser
  // that refused.
  EXPECT_EQ(ResUtlBuildRequestOp("Nowhere", "vonm", "", "", "", "", &r), 4600301);
  EXPECT_EQ(ResUtlBuildRequestOp("Nodal", "bogus", "", "", "", "", &r), DR_STS_UNKNOWN_DERIVATION);
  EXPECT_EQ(ResUtlBuildRequestOp("Nodal", "vonm", "", "Zz", "", "", &r), DR_STS_UNKNOWN_AVERAGING_METHOD);
  EXPECT_EQ(ResUtlBuildRequestOp("Nodal", "vonm", "", "", "Zz", "", &r), DR_STS_UNKNOWN_AVERAGING_DOMAIN);
  EXPECT_EQ(ResUtlBuildRequestOp("Nodal", "vonm", "", "", "", "Zz", &r), DR_STS_UNKNOWN_EXTRAPOLATION);
}

// Adds to the model the load case id and the two helpers that the tests share: the id record of a
// stored result, and the positions that the extraction calls take in place of entity ids.
class ResExtractTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc_), 0);
  }
  void TearDown() override {
    // The current result is kept between calls and would outlive the test, so it is dropped before
    // the model it was read from.
    ResUtlClearResult();
    DrContainersReset();
    ResultsModel::TearDown();
  }
  // Fills the record in the order load case, result case, primary id, secondary id, layer. An
  // assertion that fails in here returns to the test with the record unset.
  void idsOf(const char* primary, const char* secondary, int ids[5]) {
    int pri = 0, sec = 0;
    ASSERT_EQ(DrGetResultIds(primary, secondary, &pri, &sec), 0);
    ids[0] = lc_;
    ids[1] = rc_;
    ids[2] = pri;
    ids[3] = sec;
    ids[4] = layer_;
  }
  // Kind 1 stands for nodes and kind 2 for elements. The positions come back in the order of the
  // ids, with -1 for an id that the model does not have.
  std::vector<int> positions(int kind, std::vector<int> ids) {
    std::vector<int> pos(ids.size());
    EXPECT_EQ(ResUtlEntityPositions(kind, static_cast<int>(ids.size()), ids.data(), pos.data()), 0);
    return pos;
  }
  int lc_ = 0;
};

TEST_F(ResExtractTest, NodalValuesWithExtremesFromTheFirstNodeWithValues) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  int st = -1;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st);
  ASSERT_NE(o, nullptr) << st;
  // Node 3 has no values; node 2 comes twice (a tie keeps the first).
  const auto pos = positions(1, {3, 2, 1, 2});
  // Four rows of four values, one more than a displacement has. The -1 shows that the call itself
  // writes the zeros of the fourth column and of the row without values.
  std::vector<float> v(4 * 4, -1.0f);
  int mn[6], mx[6];
  ResUtlExtractNodalValues(o, 4, pos.data(), 4, v.data(), mn, mx);
  const float want[16] = {0, 0, 0, 0, 4, 5, 6, 0, 1, 2, 3, 0, 4, 5, 6, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v[i], want[i]) << i;
  // Extremes are positions in the request, counted from 1. The largest values are at node 2,
  // requested second and fourth, and the second is given. The smallest are at node 1, third in the
  // request; the zero row of node 3 does not take part.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(mx[c], 2) << c;
    EXPECT_EQ(mn[c], 3) << c;
  }
  // Components that the result does not have give 0 for both positions.
  for (int c = 3; c < 6; ++c) EXPECT_EQ(mx[c] + mn[c], 0);
}

TEST_F(ResExtractTest, UnknownIdsGivePositionMinusOneAndZeroRows) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  int st = -1;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st);
  ASSERT_NE(o, nullptr) << st;
  const auto pos = positions(1, {777, 1});
  EXPECT_EQ(pos[0], -1);
  float v[6];
  int mn[6], mx[6];
  ResUtlExtractNodalValues(o, 2, pos.data(), 3, v, mn, mx);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[5], 3.0f);
  // The only row with values is the second, so it is minimum and maximum at once; the zeros of the
  // unknown node are not a minimum.
  EXPECT_EQ(mn[0], 2);
  EXPECT_EQ(mx[2], 2);
  int bad[1];
  EXPECT_EQ(ResUtlEntityPositions(3, 1, ids, bad), RESUTL_STS_BAD_ENTITY_KIND);
}

// Point p of element e holds stressAt(e, p - 1).
TEST_F(ResExtractTest, ElementValuesInFixedBlocksAndPacked) {
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  int st = -1;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st);
  ASSERT_NE(o, nullptr) << st;
  // Element 99 does not exist and stands in the middle, so that the rows after it show whether it
  // takes up room.
  const auto pos = positions(2, {2, 99, 1});
  EXPECT_EQ(ResUtlCountElemPositions(o, 3, pos.data()), 8);

  // Packed: 8 points of 6 components.
  std::vector<float> packed(8 * 6, -1.0f);
  // The first six entries of each array are request positions of elements, the last six the points
  // within them, both counted from 1.
  int ppe[3], mn[12], mx[12];
  // With 0 points per element the rows follow one another without gaps, and the counts in ppe are
  // needed to tell the elements apart.
  ResUtlExtractElemValues(o, 3, pos.data(), 0, 6, packed.data(), ppe, mn, mx, 0);
  EXPECT_EQ(ppe[0], 4);
  EXPECT_EQ(ppe[1], 0);
  EXPECT_EQ(ppe[2], 4);
  for (int e : {2, 1})
    for (int k = 0; k < 4; ++k) {
      float t[6];
      stressAt(e, k, t);
      // Element 2 has rows 0 to 3 and element 1 rows 4 to 7, as element 99 takes none. Point 3 of
      // element 1 (k = 2) is row 6 and begins at value 36.
      const float* row = packed.data() + ((e == 2 ? 0 : 4) + k) * 6;
      for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(row[c], t[c]) << e << " " << k << " " << c;
    }
  // Component 1 (100 e + 10 k): min at element 1 (request position 3) point
  // 1, max at element 2 (position 1) point 4. Component 2 (-20 + k): both
  // elements tie, the first keeps them. Component 3 is constant: position 1,
  // point 1 for both.
  const int wantMin[12] = {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const int wantMax[12] = {1, 1, 1, 1, 1, 1, 4, 4, 1, 4, 1, 1};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(mn[i], wantMin[i]) << i;
    EXPECT_EQ(mx[i], wantMax[i]) << i;
  }

  // Fixed blocks of 2 points and 7 values: elements are cut, the unknown
  // element's block and the seventh value stay zero.
  std::vector<float> fixed(3 * 2 * 7, -1.0f);
  ResUtlExtractElemValues(o, 3, pos.data(), 2, 7, fixed.data(), ppe, mn, mx, 1);
  // The count is that of the points written, 2, not of the 4 points stored.
  EXPECT_EQ(ppe[0], 2);
  EXPECT_EQ(ppe[1], 0);
  EXPECT_EQ(ppe[2], 2);
  for (int j = 0; j < 3; ++j)
    for (int p = 0; p < 2; ++p) {
      float t[6] = {};
      // For the unknown element t stays zero, and its whole block must match that.
      if (j != 1) stressAt(j == 0 ? 2 : 1, p, t);
      // Each element has its block of 2 rows, used or not: the second point of element 1 (j = 2, p
      // = 1) is row 5 and begins at value 35.
      const float* row = fixed.data() + (j * 2 + p) * 7;
      for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(row[c], t[c]) << j << " " << p << " " << c;
      EXPECT_EQ(row[6], 0.0f);
    }
  // The extremes look only at the points that were written; the 230 at point 4 no longer counts.
  EXPECT_EQ(mx[0], 1);  // 210 at element 2 point 2
  EXPECT_EQ(mx[6], 2);
  EXPECT_EQ(mn[0], 3);
  EXPECT_EQ(mn[6], 1);
}

TEST_F(ResExtractTest, CurrentResultIsKeyedByIdsFormAndAngle) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  int st = -1;
  DrDataObject* a = ResUtlGetResult(ids, nullptr, nullptr, "Real", 0.0f, &st);
  ASSERT_NE(a, nullptr) << st;
  // The same ids, form and angle give back the same object and build nothing new.
  EXPECT_EQ(ResUtlGetResult(ids, nullptr, nullptr, "Real", 0.0f, &st), a);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, "Real", 0.0f), 1);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, nullptr, 0.0f), 0);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, "", 0.0f), 0);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, "Real", 0.5f), 0);
  // Only the layer differs, and that is enough for a mismatch.
  int other[5] = {ids[0], ids[1], ids[2], ids[3], ids[4] + 1};
  EXPECT_EQ(ResUtlResultCacheMatches(other, "Real", 0.0f), 0);

  // Only the angle changes: a new object.
  ASSERT_NE(ResUtlGetResult(ids, nullptr, nullptr, "Real", 30.0f, &st), nullptr);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, "Real", 0.0f), 0);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, "Real", 30.0f), 1);

  // An absent form matches only an absent form.
  ASSERT_NE(ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st), nullptr);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, nullptr, 0.0f), 1);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, "", 0.0f), 0);

  EXPECT_EQ(ResUtlClearResult(), 0);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, nullptr, 0.0f), 0);
}

TEST_F(ResExtractTest, AMissingResultLeavesNoCurrentResult) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  int st = -1;
  // Fills the current result first, so that the failure below has something to remove.
  ASSERT_NE(ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st), nullptr);
  ids[1] += 50;  // no such result case
  EXPECT_EQ(ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st), nullptr);
  EXPECT_NE(st, 0);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, nullptr, 0.0f), 0);
  ids[1] -= 50;
  // The earlier ids do not match either: the failed request has dropped the current result instead
  // of keeping the old one. The pointer from the first call is no longer valid to hold on to.
  EXPECT_EQ(ResUtlResultCacheMatches(ids, nullptr, 0.0f), 0);
}

TEST_F(ResExtractTest, ComplexFormsOnRealValues) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  int st = -1;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, "Real", 0.0f, &st);
  ASSERT_NE(o, nullptr) << st;
  // Values that are real already come back as the same object, not a copy, so there is nothing
  // extra to release.
  EXPECT_EQ(ResUtlApplyComplexForm(o, "Real", 0.0f, &st), o);
  EXPECT_EQ(st, 0);
  // A known form that needs a complex pair and an unknown form name both give null; the status
  // tells them apart.
  EXPECT_EQ(ResUtlApplyComplexForm(o, "Magnitude", 0.0f, &st), nullptr);
  EXPECT_EQ(st, DR_STS_COMPLEX_FORM_MISMATCH);
  EXPECT_EQ(ResUtlApplyComplexForm(o, "Zz", 0.0f, &st), nullptr);
  EXPECT_EQ(st, DR_STS_UNKNOWN_COMPLEX_FORM);
}

// Element-nodal stresses requested as nodal von Mises (derive, then average
// over the elements at a node): the cached stresses stay as they are.
TEST_F(ResExtractTest, NodalRequestOnElementResultAveragesDerivedValues) {
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  int st = -1;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st);
  ASSERT_NE(o, nullptr) << st;
  DrOpCoerce rec{};
  ASSERT_EQ(ResUtlBuildRequestOp("Nodal", "vonm", "", "", "", "", &rec), 0);
  // The request works on an object of its own. The caller gets it and has to release it, while o
  // remains the current result.
  DrDataObject* r = ResUtlApplyNodalRequest(o, rec, &st);
  ASSERT_NE(r, nullptr) << st;
  EXPECT_NE(r, o);
  const auto pos = positions(1, {1, 2, 3});
  float v[3], t[6];
  int mn[12], mx[12];  // twelve: the element extraction below fills element and point positions
  ResUtlExtractNodalValues(r, 3, pos.data(), 1, v, mn, mx);
  // Node 1 belongs to element 1 only, as its first point, so no averaging enters this value.
  stressAt(1, 0, t);
  EXPECT_NEAR(v[0], vonMisesOf(t), 1e-3 * vonMisesOf(t));
  float u[6];
  stressAt(1, 1, t);
  stressAt(2, 0, u);
  // Node 2 is the second point of element 1 and the first of element 2. The expected value is the
  // mean of the two von Mises values, which in general differs from the von Mises value of the
  // mean tensor.
  const double node2 = (vonMisesOf(t) + vonMisesOf(u)) / 2;
  EXPECT_NEAR(v[1], node2, 1e-3 * node2);
  // Node 3 belongs to element 2 only, as its second point.
  stressAt(2, 1, t);
  EXPECT_NEAR(v[2], vonMisesOf(t), 1e-3 * vonMisesOf(t));
  ResUtlReleaseResult(r);
  // The current result still holds the stored tensors.
  float first[6];
  int ppe[1];
  const auto e1 = positions(2, {1});
  // Reads element 1 from o again: six stored components there, not one derived value, show that
  // the request did not work in place.
  ResUtlExtractElemValues(o, 1, e1.data(), 1, 6, first, ppe, mn, mx, 1);
  stressAt(1, 0, t);
  EXPECT_EQ(first[0], t[0]);
}

// Plain-function forms: displacements of node 1 (1,2,3), node 2 (4,5,6) and
// node 10 ((1,0,0) in a frame whose x axis is global Y); node 3 has none.
TEST_F(ResExtractTest, PlainNodalFormsByFrameAndDerivation) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  const int nodes[4] = {3, 1, 2, 10};
  int type = 0, has[4], mn[6], mx[6];
  float v[4 * 3];
  // Frame 0 asks for values in the global frame, with three values for each node.
  ASSERT_EQ(ResUtlCExtractNodalResults(ids, 4, nodes, "", 0, 3, &type, has, v, mn, mx), 0);
  EXPECT_EQ(type, 2);
  // The flag, not the value, tells that node 3 has no result; its row is zero like a true zero
  // displacement would be.
  const int wantHas[4] = {0, 1, 1, 1};
  // Node 10 was stored as (1, 0, 0) in its own frame, whose x axis is global Y, so it comes out as
  // (0, 1, 0).
  const float global[12] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 1, 0};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(has[j], wantHas[j]) << j;
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], global[i], 1e-6) << i;
  EXPECT_EQ(mx[0], 3);
  EXPECT_EQ(mn[0], 4);  // 0 at node 10 is below 1 at node 1
  // In y the values are 2, 5 and 1 at the request positions 2, 3 and 4, so the largest is at 3 and
  // the smallest at 4.
  EXPECT_EQ(mx[1], 3);
  EXPECT_EQ(mn[1], 4);

  float m[4];
  ASSERT_EQ(ResUtlCExtractNodalResults(ids, 4, nodes, "Mag", -99, 1, &type, has, m, mn, mx), 0);
  EXPECT_EQ(type, 1);
  // The lengths are sqrt(1 + 4 + 9) and sqrt(16 + 25 + 36), and 1 for node 10, whatever its frame.
  const float mag[4] = {0, std::sqrt(14.0f), std::sqrt(77.0f), 1};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[j], mag[j], 1e-5) << j;
  // The smallest length is the 1 of node 10; the 0 written for node 3 is not counted.
  EXPECT_EQ(mn[0], 4);
  EXPECT_EQ(mx[0], 3);
}

TEST_F(ResExtractTest, PlainElementFormAtElementNodes) {
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  const int elems[2] = {2, 1};
  int type = 0, code = 0, ppe[2], mn[12], mx[12];
  float v[2 * 5];
  ASSERT_EQ(ResUtlCExtractElemResults(ids, 2, elems, "xx", "N", -99, 5, 1, &type, &code, ppe, v, mn, mx), 0);
  EXPECT_EQ(type, 1);
  // The code tells where the values sit: 2 for element nodes here, 1 for the centroid in the
  // script test further down.
  EXPECT_EQ(code, 2);
  EXPECT_EQ(ppe[0], 4);
  EXPECT_EQ(ppe[1], 4);
  // There is room for five points and each element has four, so every fifth slot is zero. The
  // values are 100 e + 10 k, with element 2 first as requested.
  const float want[10] = {200, 210, 220, 230, 0, 100, 110, 120, 130, 0};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(v[i], want[i]) << i;
  // The smallest value, 100, is at the first point of the second element requested; the largest,
  // 230, at the fourth point of the first.
  EXPECT_EQ(mn[0], 2);
  EXPECT_EQ(mn[6], 1);
  EXPECT_EQ(mx[0], 1);
  EXPECT_EQ(mx[6], 4);
}

TEST_F(ResExtractTest, PlainFormsRejectBadRequests) {
  int disp[5], stress[5];
  idsOf("Displacement", "Translation", disp);
  idsOf("Stress", "Tensor", stress);
  const int nodes[1] = {1}, elems[2] = {1, 99};
  int type = 0, code = 0, has[2], ppe[2], mn[12], mx[12];
  float v[64];
  EXPECT_EQ(ResUtlCExtractNodalResults(disp, 0, nodes, "", 0, 3, &type, has, v, mn, mx), RESUTL_STS_NO_NODES);
  EXPECT_EQ(ResUtlCExtractNodalResults(disp, 1, nodes, "", 4242, 3, &type, has, v, mn, mx), RESUTL_STS_NO_FRAME);
  // Three components do not fit into two values for each node; the request is refused, not cut.
  EXPECT_EQ(ResUtlCExtractNodalResults(disp, 1, nodes, "", -99, 2, &type, has, v, mn, mx), RESUTL_STS_ARRAY_TOO_SMALL);
  EXPECT_EQ(ResUtlCExtractNodalResults(disp, 1, nodes, "nosuch", -99, 3, &type, has, v, mn, mx),
            DR_STS_UNKNOWN_DERIVATION);
  EXPECT_EQ(ResUtlCExtractElemResults(stress, 1, elems, "", "Q", -99, 4, 6, &type, &code, ppe, v, mn, mx),
            RESUTL_STS_BAD_ELEM_LOCATION);
  EXPECT_EQ(ResUtlCExtractElemResults(stress, 0, elems, "", "N", -99, 4, 6, &type, &code, ppe, v, mn, mx),
            RESUTL_STS_NO_ELEMENTS);
  // One unknown element refuses the whole request here, whereas the extraction by positions gives
  // such an element an empty block.
  EXPECT_EQ(ResUtlCExtractElemResults(stress, 2, elems, "", "N", -99, 4, 6, &type, &code, ppe, v, mn, mx),
            RESUTL_STS_NO_ELEMENTS);
  // The result case number is moved past those that exist, so the failure comes from reading the
  // result, not from the nodes.
  int missing[5] = {disp[0], disp[1] + 50, disp[2], disp[3], disp[4]};
  EXPECT_NE(ResUtlCExtractNodalResults(missing, 1, nodes, "", -99, 3, &type, has, v, mn, mx), 0);
  // A failed request leaves the current result usable.
  ASSERT_EQ(ResUtlCExtractNodalResults(disp, 1, nodes, "", -99, 3, &type, has, v, mn, mx), 0);
  EXPECT_EQ(v[2], 3.0f);
}

TEST_F(ResExtractTest, FrameCodesOfTheValuesPerEntity) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  const int nodes[4] = {1, 10, 3, 555};
  // The preset -7 shows that each slot is written, also those of nodes without values.
  int codes[4] = {-7, -7, -7, -7};
  ASSERT_EQ(ResUtlCGetResultsCids(ids, 1, 4, nodes, codes), 0);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], frame_);
  // Node 3 has no values and node 555 does not exist. Both give 0, the same as the global frame,
  // so a 0 does not prove that there is a value.
  EXPECT_EQ(codes[2], 0);
  EXPECT_EQ(codes[3], 0);
  // Elements of a nodal result: all zero.
  const int elems[2] = {1, 2};
  int ecodes[2] = {-7, -7};
  ASSERT_EQ(ResUtlCGetResultsCids(ids, 2, 2, elems, ecodes), 0);
  EXPECT_EQ(ecodes[0], 0);
  EXPECT_EQ(ecodes[1], 0);
  EXPECT_EQ(ResUtlCGetResultsCids(ids, 3, 2, elems, ecodes), RESUTL_STS_BAD_ENTITY_KIND);
  // A count of zero is refused with the status that fits the kind: elements here, nodes in the
  // next call.
  EXPECT_EQ(ResUtlCGetResultsCids(ids, 2, 0, elems, ecodes), RESUTL_STS_NO_ELEMENTS);
  EXPECT_EQ(ResUtlCGetResultsCids(ids, 1, 0, nodes, codes), RESUTL_STS_NO_NODES);
}

// The stress rows of each element were stored at positions 0, -1, -2, -3.
TEST_F(ResExtractTest, ElementPositionIdsPerElement) {
  int stress[5], disp[5];
  idsOf("Stress", "Tensor", stress);
  idsOf("Displacement", "Translation", disp);
  const int elems[2] = {2, 1};
  // Five slots for each element, one more than its four points, so that the zero in the unused
  // slot can be checked.
  int per[2] = {-1, -1}, pos[2 * 5];
  ASSERT_EQ(ResUtlCExtractElemPosIds(stress, 2, 5, elems, per, pos), 0);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(per[j], 4);
    std::vector<int> row(pos + 5 * j, pos + 5 * j + 4);
    // Sorted because the order of the points within an element is not part of what is checked.
    std::sort(row.begin(), row.end());
    EXPECT_EQ(row, (std::vector<int>{-3, -2, -1, 0})) << j;
    EXPECT_EQ(pos[5 * j + 4], 0);
  }
  // Three slots cannot hold four points, and the request is refused instead of being cut.
  EXPECT_EQ(ResUtlCExtractElemPosIds(stress, 2, 3, elems, per, pos), RESUTL_STS_ARRAY_TOO_SMALL);
  // A nodal result has no element positions to give.
  EXPECT_EQ(ResUtlCExtractElemPosIds(disp, 2, 5, elems, per, pos), RESUTL_STS_REQUEST_MISFIT);
  const int unknown[1] = {404};
  EXPECT_EQ(ResUtlCExtractElemPosIds(stress, 1, 5, unknown, per, pos), RESUTL_STS_NO_ELEMENTS);
  EXPECT_EQ(ResUtlCExtractElemPosIds(stress, 0, 5, elems, per, pos), RESUTL_STS_NO_ELEMENTS);
}

TEST_F(ResExtractTest, CurrentResultIsLabelledFromItsSource) {
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  int st = -1;
  DrDataObject* o = ResUtlGetResult(ids, nullptr, nullptr, nullptr, 0.0f, &st);
  ASSERT_NE(o, nullptr) << st;
  int count = 0;
  ASSERT_EQ(o->GetLabelCount(&count), 0);
  ASSERT_EQ(count, 3);
  // Room for the 80 characters passed as the length and a terminator.
  char a[81], b[81], c[81];
  char* buffers[3] = {a, b, c};
  ASSERT_EQ(o->GetLabels(3, 80, buffers), 0);
  // The first label joins the names of load case and result case; the other two are both the
  // result's title, as nothing was derived here.
  EXPECT_STREQ(a, "LC1, Static");
  EXPECT_STREQ(b, "Displacement, Translation");
  EXPECT_STREQ(c, "Displacement, Translation");
}

TEST_F(ResExtractTest, ResultInfoOfElementAndNodalResults) {
  int stress[5], disp[5];
  idsOf("Stress", "Tensor", stress);
  idsOf("Displacement", "Translation", disp);
  // Three titles in fields of 80 characters each; the second begins at titles + 80.
  char titles[240];
  int sets = 0, type = 0, kind = 0, code = 0, local = -1, mn[12], mx[12];
  ASSERT_EQ(ResUtlCGetResultInfo(stress, titles, &sets, &type, &kind, &code, &local, mn, mx), 0);
  EXPECT_STREQ(titles, "LC1, Static");
  EXPECT_STREQ(titles + 80, "Stress, Tensor");
  // Two elements with four points each.
  EXPECT_EQ(sets, 8);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(local, 0);
  // 100 e + 10 k: minimum at element 1 point 1, maximum at element 2 point 4.
  EXPECT_EQ(mn[0], 1);
  // No list was requested, so these are entity ids and not request positions: element 1, and below
  // element 2 for the maximum.
  EXPECT_EQ(mn[6], 1);
  EXPECT_EQ(mx[0], 2);
  EXPECT_EQ(mx[6], 4);

  ASSERT_EQ(ResUtlCGetResultInfo(disp, titles, &sets, &type, &kind, &code, &local, mn, mx), 0);
  EXPECT_STREQ(titles + 80, "Displacement, Translation");
  EXPECT_EQ(sets, 3);  // nodes 1, 2 and 10
  EXPECT_EQ(type, 2);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(local, 1);  // node 10 is in its own frame
  EXPECT_EQ(mx[1], 2);  // 5 at node 2
  // The entries for points stay 0 for a nodal result.
  EXPECT_EQ(mx[7], 0);

  // Titles into buffers of another length: cut, the rest zero, a null
  // buffer passed over.
  char first[12], third[12];
  std::fill(first, first + 12, 'x');
  std::fill(third, third + 12, 'x');
  char* const buffers[3] = {first, nullptr, third};
  // With a length of 10, "LC1, Static" loses its last letter and no terminator is written: the x
  // behind the ten characters survives. That is why the strings below are made with an explicit
  // length.
  ASSERT_EQ(ResUtlGetResultInfo(disp, buffers, 10, &sets, &type, &kind, &code, &local, mn, mx), 0);
  EXPECT_EQ(std::string(first, 10), "LC1, Stati");
  EXPECT_EQ(first[10], 'x');
  EXPECT_EQ(std::string(third, 10), "Displaceme");
  EXPECT_EQ(sets, 3);
}

TEST_F(ResExtractTest, LocationsOfElementPositionsAndNodes) {
  // Element 1 has nodes 1 (0,0), 2 (2,0), 5 (2,2) and 4 (0,2).
  float node[4][4] = {};
  // Positions 0, -1, -2 and -3 name the element's own nodes in their order. Mode 1 gives their
  // parametric values, from which the stored positions below are made.
  for (int k = 0; k < 4; ++k) ASSERT_EQ(ResUtlGetElemPosLoc(1, 1, -k, node[k]), 0) << k;
  // The element's own node coordinates through its layout.
  float xyz[4];
  // Mode 0 gives the place in the model: -2 is the third node, node 5, at (2, 2).
  ASSERT_EQ(ResUtlGetElemPosLoc(1, 0, -2, xyz), 0);
  EXPECT_EQ(std::vector<float>(xyz, xyz + 4), (std::vector<float>{2, 2, 0, 0}));
  // An element position at the parametric point of the third node lies on
  // node 5; one halfway between the first and third lies at the centre.
  float at3[4], mid[4];
  std::copy(node[2], node[2] + 4, at3);
  // Halfway between opposite corners in parametric values. For this square that lies at the mean
  // of (0, 0) and (2, 2), which is (1, 1).
  for (int c = 0; c < 4; ++c) mid[c] = 0.5f * (node[0][c] + node[2][c]);
  int ids[2] = {};
  ASSERT_EQ(DbFCreateElemPositions(1, 1, at3, &ids[0]), 0);
  ASSERT_EQ(DbFCreateElemPositions(1, 1, mid, &ids[1]), 0);
  // The fourth value is expected to be set to 0, which a preset of 9 makes visible.
  float out[4] = {9, 9, 9, 9};
  ASSERT_EQ(ResUtlCGetElemPosLoc(1, 0, ids[0], out), 0);
  EXPECT_NEAR(out[0], 2.0f, 1e-6);
  EXPECT_NEAR(out[1], 2.0f, 1e-6);
  EXPECT_NEAR(out[2], 0.0f, 1e-6);
  EXPECT_EQ(out[3], 0.0f);
  ASSERT_EQ(ResUtlGetElemPosLoc(1, 0, ids[1], out), 0);
  EXPECT_NEAR(out[0], 1.0f, 1e-6);
  EXPECT_NEAR(out[1], 1.0f, 1e-6);
  // Mode 1 gives the parametric values of the position, even for an
  // element id that is not asked for.
  ASSERT_EQ(ResUtlGetElemPosLoc(777, 1, ids[1], out), 0);
  for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(out[c], mid[c]) << c;
  // Another mode writes nothing.
  float untouched[4] = {7, 7, 7, 7};
  // The status is 0 although nothing was written, so success alone does not mean that the output
  // is filled.
  ASSERT_EQ(ResUtlGetElemPosLoc(1, 3, ids[1], untouched), 0);
  EXPECT_EQ(untouched[0], 7.0f);
  // An element that is not in the model, a position that does not exist
  // (zeroed) and a node outside the layout.
  EXPECT_EQ(ResUtlGetElemPosLoc(777, 0, ids[1], out), RESUTL_STS_NO_ELEMENTS);
  std::fill(out, out + 4, 5.0f);
  EXPECT_EQ(ResUtlGetElemPosLoc(1, 0, 99999, out), RESUTL_STS_BAD_ELEM_LOCATION);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, 0, 0}));
  // The element has four nodes, 0 to -3, so -4 would be a fifth.
  EXPECT_EQ(ResUtlGetElemPosLoc(1, 1, -4, out), RESUTL_STS_BAD_ELEM_LOCATION);
}

TEST_F(ResExtractTest, EntitiesOfTheCurrentResultAsPickListText) {
  // The list services are registered before any pick list text is asked for.
  LpRegisterAppListServices();
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  std::string text;
  ASSERT_EQ(ResUtlGetResultEntities(ids, &text), 0);
  // A result built without lists is over every node of the model: 1 to 10.
  EXPECT_EQ(text, "Node 1:10");
  idsOf("Stress", "Tensor", ids);
  ASSERT_EQ(ResUtlGetResultEntities(ids, &text), 0);
  // The text of the first request is replaced, not added to, and the two elements are written one
  // by one where the ten nodes became a range.
  EXPECT_EQ(text, "Element 1 2");
}

// The target form: von Mises at node 2, shared by elements 1 and 2,
// averaged over all elements or over the elements of the target group.
TEST_F(ResExtractTest, TargetFormAveragesOverTheTargetGroupsElements) {
  ASSERT_EQ(DbCreateGroupByName("TGT"), 0);
  int group = 0;
  ASSERT_EQ(DbFGetGroupId("TGT", &group), 0);
  // The group gets element 1 alone, so the average over the target at node 2 must be the value of
  // that element.
  ASSERT_EQ(DbFAddMemberToGroup(124, 1, 0, group), 0);
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  const int node[1] = {2};
  float t[6], u[6];
  // Node 2 is the second point of element 1 and the first point of element 2.
  stressAt(1, 1, t);
  stressAt(2, 0, u);
  const double both = (vonMisesOf(t) + vonMisesOf(u)) / 2, first = vonMisesOf(t);
  // The first entry is not a group; it is passed over without an error, and the group behind it
  // still takes effect.
  const char* targets[2] = {"IS:whatever", "GR:TGT"};
  int type = 0, has[1] = {}, mn[6], mx[6];
  float v[1] = {};
  // Dropping the current result makes the request build its own, so the value cannot come from an
  // earlier one.
  ASSERT_EQ(ResUtlClearResult(), 0);
  ASSERT_EQ(ResUtlCExtractNodalResults3(ids, 1, node, "vonm", "", "", "Target", "", nullptr, nullptr, 1, 2, targets,
                                        &type, has, v, mn, mx),
            0);
  EXPECT_NEAR(v[0], first, 1e-3 * first);
  // A later request for node 1, outside the Target lists, still gets its
  // value.
  const int other[1] = {1};
  ASSERT_EQ(
      ResUtlCExtractNodalResults2(ids, 1, other, "vonm", "", "", "All", "", nullptr, nullptr, 1, &type, has, v, mn, mx),
      0);
  // Node 1 lies in element 1 only, so its value is the same whichever elements the average covers.
  stressAt(1, 0, u);
  EXPECT_EQ(has[0], 1);
  EXPECT_NEAR(v[0], vonMisesOf(u), 1e-3 * vonMisesOf(u));
  stressAt(2, 0, u);
  // Without Target the targets are not read.
  ASSERT_EQ(ResUtlClearResult(), 0);
  // The same targets as before, but with the domain "All" the value is the mean over both
  // elements.
  ASSERT_EQ(ResUtlCExtractNodalResults3(ids, 1, node, "vonm", "", "", "All", "", nullptr, nullptr, 1, 2, targets, &type,
                                        has, v, mn, mx),
            0);
  EXPECT_NEAR(v[0], both, 1e-3 * both);
  // A Target request without group targets averages over the node's elements.
  ASSERT_EQ(ResUtlClearResult(), 0);
  ASSERT_EQ(ResUtlCExtractNodalResults3(ids, 1, node, "vonm", "", "", "Target", "", nullptr, nullptr, 1, 0, nullptr,
                                        &type, has, v, mn, mx),
            0);
  EXPECT_NEAR(v[0], both, 1e-3 * both);
  // An unknown target key and a group that does not exist stop the request.
  const char* bad[1] = {"ZZ:x"};
  // The key is a valid one here and only the group is unknown, unlike in the entry above it, whose
  // key is the fault.
  const char* missing[1] = {"GR:NOPE"};
  ASSERT_EQ(ResUtlClearResult(), 0);
  EXPECT_NE(ResUtlCExtractNodalResults3(ids, 1, node, "vonm", "", "", "Target", "", nullptr, nullptr, 1, 1, bad, &type,
                                        has, v, mn, mx),
            0);
  EXPECT_NE(ResUtlCExtractNodalResults3(ids, 1, node, "vonm", "", "", "Target", "", nullptr, nullptr, 1, 1, missing,
                                        &type, has, v, mn, mx),
            0);
  ResUtlClearResult();
}

// The script form: node ids and values in new script arrays of the node
// count (and the component count), node 3 without values giving a zero row.
TEST_F(ResExtractTest, ScriptNodalFormFillsNewArrays) {
  LpRegisterResultsService();
  int ids[5];
  idsOf("Displacement", "Translation", ids);
  // Each cell is made with the type of its elements, integers for the ids and reals for the
  // values.
  resutiltest::ScriptCell nodeIds(SM_TYPE_INTEGER), nodeValues(SM_TYPE_REAL);
  int type = 0, count = 0, mn[6], mx[6];
  ASSERT_EQ(ResUtlExtractNodal(ids, "Node 3 1 2 10", "", "Global", "", "", "", "Real", 0.0f, &type, &count,
                               &nodeIds.cell, &nodeValues.cell, mn, mx),
            0);
  EXPECT_EQ(type, 2);
  ASSERT_EQ(count, 4);
  // Bounds come as pairs of low and high, counted from 1: the ids run from 1 to 4, and the values
  // have the nodes first and then three components.
  EXPECT_EQ(std::vector<int>(nodeIds.bounds + 1, nodeIds.bounds + 3), (std::vector<int>{1, 4}));
  EXPECT_EQ(std::vector<int>(nodeValues.bounds + 1, nodeValues.bounds + 5), (std::vector<int>{1, 4, 1, 3}));
  const auto* nodes = static_cast<const std::int32_t*>(nodeIds.cell.value.p);
  // The ids keep the order of the text and are not sorted, so row j of the values belongs to the
  // j-th node as written.
  EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{3, 1, 2, 10}));
  const auto* v = static_cast<const float*>(nodeValues.cell.value.p);
  // The components of a node lie next to each other. Node 10 is last and has been turned from its
  // own frame into the global one, as in the plain form.
  const float want[12] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], want[i], 1e-6) << i;
  EXPECT_EQ(mx[0], 3);
  // A list without nodes.
  EXPECT_EQ(ResUtlExtractNodal(ids, "Element 1", "", "", "", "", "", "Real", 0.0f, &type, &count, &nodeIds.cell,
                               &nodeValues.cell, mn, mx),
            RESUTL_STS_NO_NODES);
}

// The xx component of the element-nodal stresses of element 1 (nodes 1, 2,
// 5, 4 at points 1 to 4: 100, 110, 120, 130) and element 2 (nodes 2, 3, 6,
// 5: 200, 210, 220, 230). Averaged over all elements, node 2 gives (110 +
// 200) / 2 = 155 and node 5 (120 + 230) / 2 = 175; averaged over the
// target (the requested elements) each element keeps its own values.
TEST_F(ResExtractTest, ElementTargetRequestAveragesOverTheRequestedElements) {
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  const int first[1] = {1}, second[1] = {2};
  int type = 0, code = 0, ppe[1], mn[12], mx[12];
  float v[4];
  // With only element 1 in the target, nothing from element 2 enters at the shared nodes 2 and 5,
  // so the stored values come back unchanged.
  ASSERT_EQ(ResUtlCExtractElemResults2(ids, 1, first, "xx", "N", "AsIs", "AverageDerive", "Target", "", nullptr,
                                       nullptr, 4, 1, &type, &code, ppe, v, mn, mx),
            0);
  EXPECT_EQ(ppe[0], 4);
  EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{100, 110, 120, 130}));
  // The current result was built for the list of element 1 and is keyed on
  // it: a request without lists does not take it.
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  ASSERT_EQ(elems->AddIds(1, first, nullptr), 0);
  // The list made here is another object than the one used in the request, so the match goes by
  // what the lists contain.
  EXPECT_EQ(ResUtlResultCacheMatches(ids, nullptr, 0.0f, elems.get(), elems.get()), 1);
  EXPECT_EQ(ResUtlResultCacheMatches(ids, nullptr, 0.0f), 0);
  // The same Target request again reads the cached object through a copy.
  std::fill(v, v + 4, -1.0f);
  ASSERT_EQ(ResUtlCExtractElemResults2(ids, 1, first, "xx", "N", "AsIs", "AverageDerive", "Target", "", nullptr,
                                       nullptr, 4, 1, &type, &code, ppe, v, mn, mx),
            0);
  EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{100, 110, 120, 130}));
  // Element 2 over all elements after the Target request of element 1.
  ASSERT_EQ(ResUtlCExtractElemResults2(ids, 1, second, "xx", "N", "AsIs", "AverageDerive", "All", "", nullptr, nullptr,
                                       4, 1, &type, &code, ppe, v, mn, mx),
            0);
  EXPECT_EQ(ppe[0], 4);
  // In the node order 2, 3, 6, 5 the shared nodes are the first and the last, and these two carry
  // the means.
  EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{155, 210, 220, 175}));
  // The element of the Target request once more, now over all elements. Its second and third
  // values must change to 155 and 175, which shows that the narrow result was not taken again.
  ASSERT_EQ(ResUtlCExtractElemResults2(ids, 1, first, "xx", "N", "AsIs", "AverageDerive", "All", "", nullptr, nullptr,
                                       4, 1, &type, &code, ppe, v, mn, mx),
            0);
  EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{100, 155, 175, 130}));
}

// The Target request of node 1 (only in element 1) builds the current
// result for that node and element; a later request for node 3 (only in
// element 2) still finds its value.
TEST_F(ResExtractTest, ATargetRequestDoesNotNarrowLaterRequests) {
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  const int node1[1] = {1}, node3[1] = {3};
  int type = 0, has[1] = {}, mn[6], mx[6];
  float v[1] = {};
  // No targets are passed, so the current result is built from the requested node alone.
  ASSERT_EQ(ResUtlCExtractNodalResults3(ids, 1, node1, "vonm", "", "", "Target", "", nullptr, nullptr, 1, 0, nullptr,
                                        &type, has, v, mn, mx),
            0);
  float t[6];
  stressAt(1, 0, t);
  EXPECT_NEAR(v[0], vonMisesOf(t), 1e-3 * vonMisesOf(t));
  // Node 3 lies outside that result. Taking the current result as it stands would find no value,
  // so the request must not rely on it.
  ASSERT_EQ(
      ResUtlCExtractNodalResults2(ids, 1, node3, "vonm", "", "", "All", "", nullptr, nullptr, 1, &type, has, v, mn, mx),
      0);
  EXPECT_EQ(has[0], 1);
  stressAt(2, 1, t);
  EXPECT_NEAR(v[0], vonMisesOf(t), 1e-3 * vonMisesOf(t));
}

TEST_F(ResExtractTest, RealResultAndDerivedComponentCounts) {
  int stress[5], disp[5];
  idsOf("Stress", "Tensor", stress);
  idsOf("Displacement", "Translation", disp);
  int st = -1;
  // The real result becomes the current one under the form "Real" and the angle 0.
  DrDataObject* s = ResUtlGetRealResult(stress, &st);
  ASSERT_NE(s, nullptr) << st;
  EXPECT_EQ(ResUtlResultCacheMatches(stress, "Real", 0.0f), 1);
  // The count is that of the values left after derivation: one for an invariant or a single
  // component. An unknown name gives 0 and no separate status.
  const struct {
    const char* name;
    int count;
  } tensor[] = {{"vonm", 1}, {"P1", 1}, {"", 6}, {"xx", 1}, {"bogus", 0}};
  for (const auto& c : tensor) EXPECT_EQ(ResUtlDeriveComponentCount(s, c.name), c.count) << c.name;
  // Asking for the displacement replaces the current result, so the stress object s is not used
  // after this.
  DrDataObject* d = ResUtlGetRealResult(disp, &st);
  ASSERT_NE(d, nullptr) << st;
  EXPECT_EQ(ResUtlDeriveComponentCount(d, "mag"), 1);
  EXPECT_EQ(ResUtlDeriveComponentCount(d, ""), 3);
  // Four ids are enough for the type; the layer is not part of this record.
  const int record[4] = {disp[0], disp[1], disp[2], disp[3]};
  int type = -1;
  ASSERT_EQ(ResUtlCGetResultType(record, &type), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(ResUtlCClearResult(), 0);
  EXPECT_EQ(ResUtlResultCacheMatches(disp, "Real", 0.0f), 0);
}

// The script element form: element-nodal xx of elements 2 and 1 packed,
// and the centroid values (the mean of the four nodes for a bilinear
// quadrilateral: 115 and 215).
TEST_F(ResExtractTest, ScriptElementFormFillsNewArrays) {
  LpRegisterResultsService();
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  // One script array each for element ids, point counts and values, the same three outputs as in
  // the plain form.
  resutiltest::ScriptCell elemIds(SM_TYPE_INTEGER), points(SM_TYPE_INTEGER), values(SM_TYPE_REAL);
  int type = 0, code = 0, count = 0, mn[12], mx[12];
  ASSERT_EQ(ResUtlExtractElem(ids, "Element 2 1", "xx", "N", "AsIs", "", "", "", "Real", 0.0f, &type, &code, &count,
                              &elemIds.cell, &points.cell, &values.cell, mn, mx),
            0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(code, 2);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(elemIds.values<int>(2), (std::vector<int>{2, 1}));
  EXPECT_EQ(points.values<int>(2), (std::vector<int>{4, 4}));
  // A single component gives one dimension of 2 x 4 = 8 values, with no separate index for the
  // element; the point counts tell where each one ends.
  EXPECT_EQ(std::vector<int>(values.bounds + 1, values.bounds + 3), (std::vector<int>{1, 8}));
  EXPECT_EQ(values.values<float>(8), (std::vector<float>{200, 210, 220, 230, 100, 110, 120, 130}));
  // Positions in the list again: the smallest value, 100, is in element 1, which was written
  // second.
  EXPECT_EQ(mn[0], 2);
  EXPECT_EQ(mn[6], 1);
  EXPECT_EQ(mx[0], 1);
  EXPECT_EQ(mx[6], 4);

  resutiltest::ScriptCell e2(SM_TYPE_INTEGER), p2(SM_TYPE_INTEGER), tensors(SM_TYPE_REAL);
  ASSERT_EQ(ResUtlExtractElem(ids, "Element 1 2", "", "C", "", "", "", "", "Real", 0.0f, &type, &code, &count, &e2.cell,
                              &p2.cell, &tensors.cell, mn, mx),
            0);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(p2.values<int>(2), (std::vector<int>{1, 1}));
  // With all components kept there are two dimensions, one row for each centroid and six values in
  // it.
  EXPECT_EQ(std::vector<int>(tensors.bounds + 1, tensors.bounds + 5), (std::vector<int>{1, 2, 1, 6}));
  const std::vector<float> c = tensors.values<float>(12);
  // (100 + 110 + 120 + 130) / 4 = 115. Element 2 begins at value 6 with the mean 215.
  EXPECT_NEAR(c[0], 115.0f, 1e-4);
  EXPECT_NEAR(c[6], 215.0f, 1e-4);
  EXPECT_NEAR(c[1], -18.5f, 1e-4);  // (-20 - 19 - 18 - 17) / 4
  EXPECT_EQ(mn[0], 1);
  EXPECT_EQ(mx[0], 2);

  // Bad letters and lists.
  resutiltest::ScriptCell a(SM_TYPE_INTEGER), b(SM_TYPE_INTEGER), d(SM_TYPE_REAL);
  // A wrong letter has a status of its own. Lists with the wrong kind of entity, with an unknown
  // element or with nothing in them all count as no elements.
  const struct {
    const char* list;
    const char* letter;
    int status;
  } bad[] = {{"Element 1", "Q", RESUTL_STS_BAD_ELEM_LOCATION},
             {"Node 1", "N", RESUTL_STS_NO_ELEMENTS},
             {"Element 99", "N", RESUTL_STS_NO_ELEMENTS},
             {"", "N", RESUTL_STS_NO_ELEMENTS}};
  for (const auto& x : bad)
    EXPECT_EQ(ResUtlExtractElem(ids, x.list, "", x.letter, "", "", "", "", "Real", 0.0f, &type, &code, &count, &a.cell,
                                &b.cell, &d.cell, mn, mx),
              x.status)
        << x.list << " " << x.letter;
}

TEST_F(ResExtractTest, ScriptElementPositionIdsAndFrameCodes) {
  LpRegisterResultsService();
  int stress[5], disp[5];
  idsOf("Stress", "Tensor", stress);
  idsOf("Displacement", "Translation", disp);
  resutiltest::ScriptCell elemIds(SM_TYPE_INTEGER), per(SM_TYPE_INTEGER), posIds(SM_TYPE_INTEGER);
  int count = 0;
  ASSERT_EQ(ResUtlExtractElemPosIds(stress, "Element 2 1", &count, &elemIds.cell, &per.cell, &posIds.cell), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(elemIds.values<int>(2), (std::vector<int>{2, 1}));
  EXPECT_EQ(per.values<int>(2), (std::vector<int>{4, 4}));
  EXPECT_EQ(posIds.extents(), (std::vector<int>{8}));  // the result's eight value sets
  for (int j = 0; j < 2; ++j) {
    std::vector<int> row = posIds.values<int>(8);
    // The ids of the elements lie end to end, four for each in the order of the list, so element j
    // begins at 4 * j.
    row = std::vector<int>(row.begin() + 4 * j, row.begin() + 4 * j + 4);
    std::sort(row.begin(), row.end());
    EXPECT_EQ(row, (std::vector<int>{-3, -2, -1, 0})) << j;
  }
  resutiltest::ScriptCell a(SM_TYPE_INTEGER), b(SM_TYPE_INTEGER), c(SM_TYPE_INTEGER);
  // A displacement has no element positions; with a fitting result and a list of nodes, the list
  // is refused instead.
  EXPECT_EQ(ResUtlExtractElemPosIds(disp, "Element 1", &count, &a.cell, &b.cell, &c.cell), RESUTL_STS_REQUEST_MISFIT);
  EXPECT_EQ(ResUtlExtractElemPosIds(stress, "Node 1", &count, &a.cell, &b.cell, &c.cell), RESUTL_STS_NO_ELEMENTS);

  resutiltest::ScriptCell codes(SM_TYPE_INTEGER);
  const int nodes[2] = {1, 10};
  ASSERT_EQ(ResUtlGetResultsCids(disp, 1, 2, nodes, &codes.cell), 0);
  // Node 1 is in the global frame, code 0, and node 10 in its own.
  EXPECT_EQ(codes.values<int>(2), (std::vector<int>{0, frame_}));
  resutiltest::ScriptCell unused(SM_TYPE_INTEGER);
  EXPECT_EQ(ResUtlGetResultsCids(disp, 3, 2, nodes, &unused.cell), RESUTL_STS_BAD_ENTITY_KIND);
  EXPECT_EQ(ResUtlGetResultsCids(disp, 2, 0, nodes, &unused.cell), RESUTL_STS_NO_ELEMENTS);
}

// The element values handed over in plain arrays, twice (the scratch
// script arrays are made and removed each time).
TEST_F(ResExtractTest, ElementValuesToPlainArrays) {
  // The script side has to be started first, because the call goes through scratch script arrays.
  SmInit();
  LpRegisterResultsService();
  int ids[5];
  idsOf("Stress", "Tensor", ids);
  for (int round = 0; round < 2; ++round) {
    int type = 0, code = 0, count = 0, mn[12], mx[12];
    int* elems = nullptr;
    int* points = nullptr;
    float* values = nullptr;
    ASSERT_EQ(ResUtlExtractElemToArrays(ids, "Element 1 2", "yy", "N", "AsIs", "", "", "", "Real", 0.0f, &type, &code,
                                        &count, &elems, &points, &values, mn, mx),
              0)
        << round;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::vector<int>(elems, elems + 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(std::vector<int>(points, points + 2), (std::vector<int>{4, 4}));
    // The yy component is -20 + k at point k + 1 and does not depend on the element, so both
    // elements show the same four values.
    EXPECT_EQ(std::vector<float>(values, values + 8), (std::vector<float>{-20, -19, -18, -17, -20, -19, -18, -17}));
    // The three arrays belong to the caller, who has to free them under this memory tag.
    MEM_FREE(MEM_APPL_RES, elems);
    MEM_FREE(MEM_APPL_RES, points);
    MEM_FREE(MEM_APPL_RES, values);
  }
  int type = 0, code = 0, count = 0, mn[12], mx[12];
  // Both pointers are set to something other than null, without being read, so that the checks
  // after the failed call can see them being cleared.
  int* elems = reinterpret_cast<int*>(&type);
  int* points = elems;
  float* values = nullptr;
  EXPECT_EQ(ResUtlExtractElemToArrays(ids, "Element 1", "yy", "Q", "AsIs", "", "", "", "Real", 0.0f, &type, &code,
                                      &count, &elems, &points, &values, mn, mx),
            RESUTL_STS_BAD_ELEM_LOCATION);
  // After a failure the caller has nothing to free: the outputs are null, whatever they held
  // before.
  EXPECT_EQ(elems, nullptr);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(values, nullptr);
}

}  // namespace
