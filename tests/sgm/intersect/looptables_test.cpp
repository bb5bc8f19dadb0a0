// Composite members narrowed to the composite's trimming range, and inner
// loops of a face appended to loop tables, against values worked by hand.
#include "sgm/intersect/looptables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/build/compositecurve.h"
#include "geom/math/blobheader.h"
#include "ixfixtures.h"
#include "sgm/sgmsurftrim.h"

namespace {

float real(const int32_t* w, int k) {
  float f;
  std::memcpy(&f, w + k, 4);
  return f;
}

// Two straight members of lengths 1 and 3 (breaks 0, 0.25, 1), the
// composite trimmed to [d, e].
std::vector<int32_t> composite(float d, float e) {
  std::vector<int32_t> words;
  std::vector<int> offsets{1};
  for (const auto& ab : {std::vector<float>{0, 0, 0, 1, 0, 0}, std::vector<float>{1, 0, 0, 4, 0, 0}}) {
    std::vector<int32_t> l(27, 0);
    GeomBlobHeaderInit(GEOM_CURVE_BODY, 106, GEOM_ORIGIN_OWN, 0, nullptr, l.data());
    GeomBlobSetReals(l.data(), 21, ab.data(), 6);
    l[1] = 27;
    words.insert(words.end(), l.begin(), l.end());
    offsets.push_back(offsets.back() + 27);
  }
  const int n = 2, flag = 0, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> blob(GeomCompositeCurveWords(n, static_cast<int>(words.size())) + 4, 0);
  std::vector<float> breaks(3);
  float total = 0;
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), words.data(), &flag, nullptr, &origin, breaks.data(), &total,
                            blob.data());
  std::memcpy(&blob[18], &d, 4);
  std::memcpy(&blob[19], &e, 4);
  return blob;
}

TEST(CompositeCurveMember, MembersNarrowedToTheKeptRange) {
  struct Case {
    float d, e;
    int member, status;
    float r0, r1;
  };
  for (const Case& c :
       {Case{0.1f, 0.9f, 1, 0, 0.4f, 1.0f}, Case{0.1f, 0.9f, 2, 0, 0.0f, 0.65f / 0.75f},
        Case{0.0f, 1.0f, 2, 0, 0.0f, 1.0f}, Case{0.25f, 0.8f, 1, -1, 0, 0},
        Case{0.25f, 0.8f, 2, 0, 0.0f, 0.55f / 0.75f}, Case{0.0f, 1.0f, 3, 1, 0, 0}, Case{0.0f, 1.0f, 0, 1, 0, 0}}) {
    const std::vector<int32_t> blob = composite(c.d, c.e);
    EXPECT_EQ(COMPOSITE_CURVE_MEMBER_COUNT(blob.data()), 2);
    std::vector<int32_t> out(40, -7);
    int status = 9;
    COMPOSITE_CURVE_MEMBER(blob.data(), &c.member, out.data(), &status);
    EXPECT_EQ(status, c.status) << c.d << " " << c.member;
    if (status != 0) {
      EXPECT_EQ(out[0], -7);
      continue;
    }
    EXPECT_EQ(out[0], 106);
    EXPECT_EQ(out[1], 27);
    EXPECT_NEAR(real(out.data(), 18), c.r0, 1e-6);
    EXPECT_NEAR(real(out.data(), 19), c.r1, 1e-6);
    // The member's own points are kept.
    EXPECT_EQ(real(out.data(), 24), c.member == 1 ? 1.0f : 4.0f);
  }
}

TEST(FaceInnerLoopAppend, HoleJoinsTheTablesOuterLoopsStayOut) {
  // Loop 1 the outer square, loop 2 a hole inside it, loop 3 a square
  // outside loop 1.
  const std::vector<int32_t> face =
      ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4),
                      {{0.1f, 0.5f, 0.1f, 0.5f}, {0.2f, 0.3f, 0.2f, 0.3f}, {0.7f, 0.9f, 0.7f, 0.9f}});
  SgmTrimData trim;
  ASSERT_TRUE(SgmTrimDataOf(face.data(), &trim));
  ASSERT_EQ(trim.loops, 3);
  // Tables holding the outer loop: one edge of four segments.
  int m = 1, S[4] = {4}, A[4] = {1}, V[16] = {4}, D[16] = {};
  std::vector<int32_t> records(12 * 12, 0);
  std::memcpy(records.data(), trim.loop[0].segments, sizeof(int32_t) * 48);
  const int hole = 2, outside = 3;
  EXPECT_EQ(FACE_INNER_LOOP_APPEND(face.data(), &outside, &m, S, A, V, D, records.data()), 0);
  EXPECT_EQ(m, 1);
  FACE_INNER_LOOP_APPEND(face.data(), &hole, &m, S, A, V, D, records.data());
  ASSERT_EQ(m, 2);
  EXPECT_EQ(S[1], 4);
  EXPECT_EQ(A[1], 1);
  EXPECT_EQ(V[0], 4);  // V(1, 1) with the leading dimension 2
  EXPECT_EQ(V[1], 4);  // V(2, 1)
  EXPECT_EQ(std::memcmp(records.data() + 48, trim.loop[1].segments, sizeof(int32_t) * 48), 0);
  // The records already in the tables are untouched.
  EXPECT_EQ(std::memcmp(records.data(), trim.loop[0].segments, sizeof(int32_t) * 48), 0);
}

}  // namespace
