// Frames as a deck defines them: from nodes, from directions, relative to
// other frames; and the 3 x 3 inverse behind the resolution.
#include "trans/gtrac/model/deck_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/node.h"

namespace {

// Row i of the expected matrix is axis i and column j its global component. A failure is reported
// at the line inside this helper, so the label is what tells which frame was wrong.
void expectAxes(const GTraC::CoordFrame& f, const float expected[3][3], const char* what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(f.axis(i, j), expected[i][j], 1e-6) << what << " " << i << j;
}

TEST(DeckFrame, InverseOfRegularAndSingularMatrices) {
  const float rotation[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  // The lower-left 1 makes the matrix asymmetric, so a transposed result would fail: the inverse's
  // last row is (-0.5, 0, 1), as -0.5 * 2 + 1 * 1 = 0.
  const float scaled[3][3] = {{2, 0, 0}, {0, 4, 0}, {1, 0, 1}};
  const float expectedRotation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  const float expectedScaled[3][3] = {{0.5f, 0, 0}, {0, 0.25f, 0}, {-0.5f, 0, 1}};
  struct Case {
    const float (*m)[3];
    const float (*expected)[3];
  };
  for (const Case c : {Case{rotation, expectedRotation}, Case{scaled, expectedScaled}}) {
    float inv[3][3];
    invert3x3(c.m, inv);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(inv[i][j], c.expected[i][j], 1e-6) << i << j;
  }
  // The second row is twice the first, so the determinant is exactly zero in float arithmetic too.
  const float singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 0, 1}};
  float out[3][3];
  testing::internal::CaptureStderr();
  invert3x3(singular, out);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Determinent is zero. Inverse does not exist. Matrix returned unaltered.\n");
  // Compared exactly, unlike the inverses above, because the input must come back as a plain copy.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(out[i][j], singular[i][j]);
}

TEST(DeckFrame, AxesFromDirectionsAndFromNodes) {
  ztest::IsolatedStore<GTraC::Node> nodes(nodeStore());
  const float p1[3] = {1, 1, 0}, p2[3] = {1, 3, 0}, p3[3] = {0, 1, 0};
  nodeStore().insert(new GTraC::Node(1, p1, 0, 0));
  nodeStore().insert(new GTraC::Node(2, p2, 0, 0));
  nodeStore().insert(new GTraC::Node(3, p3, 0, 0));

  // First axis along y, in-plane direction along -x: axis 3 along +z.
  const float values[9] = {1, 1, 0, 0, 2, 0, -1, 0, 0};
  // The nine values are origin, first axis and in-plane direction. The first axis is given with
  // length 2 and expected as (0, 1, 0), so directions are normalised.
  CDeckFrame byValues(4, 1, values);
  byValues.defineFromNodes(nodeStore());
  const float expected[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  expectAxes(byValues, expected, "values");
  EXPECT_EQ(byValues.origin().x(), 1.0f);

  // Node 1 is the origin; the differences to nodes 2 and 3 are (0, 2, 0) and (-1, 0, 0), the same
  // directions as in the values above, hence the same expected axes.
  const int ids[3] = {1, 2, 3};
  CDeckFrame byNodes(5, 1, ids);
  byNodes.defineFromNodes(nodeStore());
  expectAxes(byNodes, expected, "nodes");
  EXPECT_EQ(byNodes.origin().y(), 1.0f);

  // A missing node leaves the frame as it was.
  const int missing[3] = {1, 2, 8};
  CDeckFrame incomplete(6, 1, missing);
  incomplete.defineFromNodes(nodeStore());
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  expectAxes(incomplete, identity, "missing");
  EXPECT_EQ(incomplete.origin().x(), 0.0f);
}

TEST(DeckFrame, RelativeFramesResolveThroughTheirReferences) {
  ztest::IsolatedStore<GTraC::CoordFrame> frames(coordFrameStore());
  ztest::IsolatedStore<GTraC::Node> nodes(nodeStore());
  const float base[9] = {10, 0, 0, 0, 1, 0, -1, 0, 0};  // axes (0 1 0), (-1 0 0), (0 0 1)
  const float relative[9] = {1, 2, 3, 1, 0, 0, 0, 1, 0};
  auto* a = new CDeckFrame(1, 1, base);
  // The second argument is the id of the reference frame, giving the chain 3 -> 2 -> 1.
  auto* b = new CDeckFrame(2, 1, 1, relative);
  auto* c = new CDeckFrame(3, 2, 1, relative);
  // 4 and 5 refer to each other; 6 to a frame that does not exist.
  auto* d = new CDeckFrame(4, 5, 1, relative);
  auto* e = new CDeckFrame(5, 4, 1, relative);
  auto* f = new CDeckFrame(6, 9, 1, relative);
  for (CDeckFrame* x : {a, b, c, d, e, f}) {
    coordFrameStore().insert(x);
    x->defineFromNodes(nodeStore());
  }
  EXPECT_FALSE(c->resolved());
  // Only c is resolved explicitly; b must be resolved on the way, since c builds on its result.
  c->resolve(coordFrameStore());
  EXPECT_TRUE(b->resolved());
  EXPECT_TRUE(c->resolved());
  // Origins add up; axes are the reference's inverse times the own axes.
  EXPECT_EQ(b->origin().x(), 11.0f);
  // Offsets are added unrotated: x is 10 + 1 + 1 and z is 0 + 3 + 3.
  EXPECT_EQ(c->origin().x(), 12.0f);
  EXPECT_EQ(c->origin().z(), 6.0f);
  // The relative axes are the identity, so b gets the inverse of a's axes, here their transpose,
  // and c the inverse of that, which is a's axes again.
  const float once[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  expectAxes(*b, once, "b");
  const float twice[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  expectAxes(*c, twice, "c");
  for (CDeckFrame* x : {d, e, f}) {
    // For the cycle the call must also return instead of following the references forever.
    x->resolve(coordFrameStore());
    EXPECT_FALSE(x->resolved()) << x->id();
  }
}

}  // namespace
