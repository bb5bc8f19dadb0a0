// Placement scales and the uniform-scale test against matrices worked by
// hand, and the check of a kernel block's vertex list against the stored
// block linked to it: silent on the sound model, one report per position
// that disagrees once the stored links are changed, 31 when the counts
// differ.
#include "solidtools/pstools/psxformcheck.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "tests/solidtools/pstools/pscadsolid.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/app.h"

namespace psxformcheck_test {
namespace {

using pscadtest::fw;

// The flag is 1 only for a positive diagonal whose entries agree closely, with nothing beside it
// and a last column that adds up to 0. The matrices hold three rows of four, the fourth entry
// being the translation. The tolerance lies between the two near-equal cases: 0.000005 off passes,
// 0.00002 off does not. A pure rotation gets 0 although it scales evenly.
TEST(GeMatrixIsUniformScale, MatricesWorkedByHand) {
  struct Case {
    const char* what;
    float m[12];
    int flag;
  } cases[] = {
      {"2 I", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, 1},
      {"2 I moved (5, -5, 0): only the sum is tested", {2, 0, 0, 5, 0, 2, 0, -5, 0, 0, 2, 0}, 1},
      {"2 I moved (5, 0, 0)", {2, 0, 0, 5, 0, 2, 0, 0, 0, 0, 2, 0}, 0},
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"diagonal (1, 1, 1.00002)", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.00002f, 0}, 0},
      {"diagonal (1, 1, 1.000005)", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.000005f, 0}, 1},
      {"a quarter turn about z", {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 0},
      {"negative diagonal", {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0}, 0},
  };
  for (const Case& c : cases) {
    // The return value is 0 for either answer, so the result is read from the flag; -1 shows
    // whether it was written.
    int flag = -1;
    EXPECT_EQ(GeMatrixIsUniformScale(c.m, &flag), 0);
    EXPECT_EQ(flag, c.flag) << c.what;
  }
}

// Fixture that brings up the geometry session, then the modeller, then a CAD model to link
// against, and takes the modeller down before the session. The application name is set as well,
// because GeVerifySolidVerticesIfEnabled depends on it.
class GeVerify : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    // Arguments go by address, and len must match the number of letters in the name.
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    model_ = geomtest::makeCadModel("block", pscadtest::kParasolid);
    ASSERT_GT(model_, 0);
    AppSetName("Korvin");
  }
  void TearDown() override {
    // The vertex list test ends under another application name; putting it back keeps that from
    // reaching later tests in the same process.
    AppSetName("Korvin");
    int ifail = -1;
    STOMOD(&ifail);
    GeomSession::TearDown();
  }
  // Creates a geometry record of the given relation and form, gives it the matrix through the key
  // that makeGeom filled in, and returns the record's id.
  int32_t placed(int relation, int32_t geomKey, int form, const float m[12]) {
    RecordKey key{0, 0};
    const int32_t id = geomtest::makeGeom(relation, geomKey, 0, form, {}, &key);
    // Not an ASSERT, which needs a function returning void; a failed creation is reported and the
    // helper carries on.
    EXPECT_GT(id, 0);
    pscadtest::place(relation, geomKey, key, m);
    return id;
  }
  int32_t model_ = 0;
};

TEST_F(GeVerify, ScalesOfSolidsSurfacesAndCurves) {
  // First rows (3, 4, 0), (0.6, 0.8, 0) x 7 and (1/3, 2/3, 2/3) x 3.
  const float a[12] = {3, 4, 0, 1, -4, 3, 0, 2, 0, 0, 5, 3};
  const float b[12] = {4.2f, 5.6f, 0, 0, -5.6f, 4.2f, 0, 0, 0, 0, 7, 0};
  const float c[12] = {1, 2, 2, 0, 2, 1, -2, 0, 2, -2, 1, 0};
  const int32_t solid = placed(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 2002, a);
  const int32_t surface = placed(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1013, b);
  const int32_t curve = placed(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 101, c);
  double s = 0;
  EXPECT_EQ(GeSolidScale(solid, &s), 0);
  // The scale equals the length of the first row without its translation: sqrt(9 + 16) = 5, where
  // counting the 1 would give sqrt(26).
  EXPECT_EQ(s, 5.0);
  EXPECT_EQ(GeSurfaceScale(surface, &s), 0);
  // An exact match that relies on rounding to float: 4.2f and 5.6f lie slightly below 4.2 and 5.6,
  // and in double precision their length is about 6.9999998.
  EXPECT_EQ(s, 7.0);
  EXPECT_EQ(GeCurveScale(curve, &s), 0);
  EXPECT_EQ(s, 3.0);
  s = -1;
  EXPECT_EQ(GeSolidScale(solid + 100, &s), GE_STS_DB_READ);
  EXPECT_EQ(GeSurfaceScale(surface + 100, &s), GE_STS_DB_READ);
  EXPECT_EQ(GeCurveScale(curve + 100, &s), GE_STS_DB_READ);
  EXPECT_EQ(s, -1) << "untouched on failure";

  const float twice[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  const float uneven[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.00002f, 0};
  const int32_t even = placed(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 2002, twice);
  const int32_t odd = placed(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1013, uneven);
  const int32_t evenCurve = placed(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 101, twice);
  int flag = -1;
  EXPECT_EQ(GeSolidIsUniformScale(even, &flag), 0);
  EXPECT_EQ(flag, 1);
  // All three rows of this matrix have length 5, yet the flag is 0 because it is also turned and
  // moved.
  EXPECT_EQ(GeSolidIsUniformScale(solid, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(GeSurfaceIsUniformScale(odd, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(GeCurveIsUniformScale(evenCurve, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(GeSolidIsUniformScale(999, &flag), GE_STS_DB_READ);
  EXPECT_EQ(GeSurfaceIsUniformScale(999, &flag), GE_STS_DB_READ);
  EXPECT_EQ(GeCurveIsUniformScale(999, &flag), GE_STS_DB_READ);
}

TEST_F(GeVerify, VertexListOfABlockAgreesUntilALinkChanges) {
  int body = 0;
  ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape(), &body), 0);
  RecordKey key{0, 0};
  const int32_t solid = pscadtest::linkedSolid(model_, body, nullptr, &key);
  // Pairs of kernel vertex tag and stored point id, in that order; sorting or taking the minimum
  // therefore goes by tag.
  std::vector<std::pair<int, int>> points;
  pscadtest::blockTopology(model_, body, key, &points);

  int n = 0, *ids = nullptr, *tags = nullptr;
  // Both arrays become the caller's to free. Ids and tags are each in ascending order on their
  // own, so an id and a tag at the same position need not be linked to each other.
  ASSERT_EQ(GeSolidVertexIdsAndTags(solid, &n, &ids, &tags), 0);
  ASSERT_EQ(n, 8);
  std::vector<int> wantIds, wantTags;
  for (const auto& p : points) wantIds.push_back(p.second), wantTags.push_back(p.first);
  std::sort(wantIds.begin(), wantIds.end());
  std::sort(wantTags.begin(), wantTags.end());
  EXPECT_EQ(std::vector<int>(ids, ids + n), wantIds);
  EXPECT_EQ(std::vector<int>(tags, tags + n), wantTags);
  MEM_FREE(32, ids);
  MEM_FREE(32, tags);

  testing::internal::CaptureStdout();
  EXPECT_EQ(GeVerifySolidVertices(body, solid), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the sound block";

  // The point of the lowest vertex tag linked to a face instead: every
  // position from there on disagrees.
  int nf = 0, *faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &nf, &faces), 0);
  const int face = faces[0];
  PK_MEMORY_free(faces);
  // Pairs compare by their first member, so this is the pair with the lowest tag.
  const auto lowest = std::min_element(points.begin(), points.end());
  int kind = 0, id = 0;
  // Confirms that the stored link leads from this tag back to the expected point before it is
  // changed.
  ASSERT_EQ(SgmDbFirstEntityOfCadTag(lowest->first, &kind, &id), 0);
  ASSERT_EQ(id, lowest->second);
  // The old link has to go first; otherwise the point would be linked to its vertex and to the
  // face.
  ASSERT_EQ(SgmDbUnlinkEntityModelTags(SGM_CAD_KIND_POINT, lowest->second), 0);
  pscadtest::link(model_, SGM_CAD_KIND_POINT, lowest->second, face);
  testing::internal::CaptureStdout();
  // Disagreements do not change the status: it is 0 here as for the sound block, and only the
  // printed text tells them apart.
  EXPECT_EQ(GeVerifySolidVertices(body, solid), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The face's tag sorts after every vertex tag, so each position from the
  // lowest vertex tag's on holds the next tag up.
  std::string want;
  // Builds the expected report by dropping the lowest tag, adding the face's and sorting again.
  // With tags 10, 11, 12 and face 30 the stored list is 11, 12, 30, and all three positions
  // differ.
  for (std::size_t i = 0; i < wantTags.size(); ++i) {
    std::vector<int> changed = wantTags;
    changed.erase(changed.begin());
    changed.push_back(face);
    std::sort(changed.begin(), changed.end());
    // Positions that still agree get no report. A face tag of 15 among 10, 20, 30 would give 15,
    // 20, 30, with only the first position differing.
    if (changed[i] == wantTags[i]) continue;
    want += "\nThe Parasolid and KV8 vertex lists do not agree at vertex " + std::to_string(wantIds[i]) +
            "\nParasolid tag = " + std::to_string(wantTags[i]) + " and KV8 expects = " + std::to_string(changed[i]) +
            "\n";
  }
  // Without this, an empty expectation would match a silent check and the test would prove
  // nothing.
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(out, want);

  // A body of another vertex count: 31, and nothing printed.
  int cylinder = 0;
  ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape(), &cylinder), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(GeVerifySolidVertices(cylinder, solid), GE_STS_NO_BODY);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // An unregistered body gives the same status as a differing vertex count, so callers cannot tell
  // the two apart by it.
  EXPECT_EQ(GeVerifySolidVertices(987654, solid), GE_STS_NO_BODY);
  // Only the other edition checks.
  EXPECT_EQ(GeVerifySolidVerticesIfEnabled(solid, cylinder), GE_STS_NO_BODY);
  AppSetName("Quillmonte");
  // The same mismatched pair now gives 0, so 0 from this function can mean that no check was made.
  // It takes the solid first and the body second, the reverse of GeVerifySolidVertices; both are
  // plain integers, so the compiler will not catch a swap.
  EXPECT_EQ(GeVerifySolidVerticesIfEnabled(solid, cylinder), 0);
}

}  // namespace
}  // namespace psxformcheck_test
