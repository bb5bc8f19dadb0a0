// The placement product, the base definitions, counts, parameter lists and
// sizes of blobs, the members of composite trim surfaces and the word-array
// helpers against values worked by hand and blobs stored in a session.
#include "sgm/toolkit/sgmblobutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmblobutil_test {
namespace {

using geomtest::word;

// The placements are three rows of four words, the translation in the fourth word of each row. The
// order matters: XformCompose(A, B) applies B first, so B's (5, 0, 0) is turned by A before A's
// own translation is added.
TEST(XformCompose, ProductAndAliasing) {
  // A: a quarter turn about z, then (1, 2, 3); B: scale 2, then (5, 0, 0).
  const float A[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  const float B[12] = {2, 0, 0, 5, 0, 2, 0, 0, 0, 0, 2, 0};
  // x -> A(B x): rotation of 2x plus A applied to (5, 0, 0) = (1, 7, 3).
  const float P[12] = {0, -2, 0, 1, 2, 0, 0, 7, 0, 0, 2, 3};
  const float I[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  float c[12];
  XformCompose(A, B, c);
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(c[k], P[k]) << k;
  // The product may overwrite either factor, so both factors must be read before a result word
  // replaces them. With the product in b, storing its word 0 (0) at once would make word 4 come
  // out as 1 * 0 = 0 instead of 1 * 2 = 2.
  float a[12], b[12];
  std::copy(A, A + 12, a);
  std::copy(B, B + 12, b);
  XformCompose(a, B, a);
  XformCompose(A, b, b);
  for (int k = 0; k < 12; ++k) {
    EXPECT_FLOAT_EQ(a[k], P[k]) << "product in the first argument " << k;
    EXPECT_FLOAT_EQ(b[k], P[k]) << "product in the second argument " << k;
  }
  // Multiplying by 0 and 1 rounds nothing, so the identity on either side has to return A exactly
  // and the comparison needs no tolerance.
  XformCompose(I, A, c);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(c[k], A[k]);
  XformCompose(A, I, c);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(c[k], A[k]);
}

// The two counts are the second and third data words, and the values follow them, the p values
// before the q values. A caller's room has to cover both lists together, here 3 + 2 = 5.
TEST(SgmBlobParamList, StoredListsOrTheDefault) {
  // p = 3, q = 2 values behind the header.
  std::vector<int32_t> blob = geomtest::surfaceBlob(1001, {0, 3, 2, word(0), word(0.4), word(1), word(0), word(1)});
  int p = -1, q = -1;
  SgmBlobDataCounts(blob.data(), &p, &q);
  EXPECT_EQ(p, 3);
  EXPECT_EQ(q, 2);
  float values[5] = {9, 9, 9, 9, 9};
  SgmBlobParamList(blob.data(), 5, &p, &q, values);
  const float stored[5] = {0, 0.4f, 1, 0, 1};
  EXPECT_EQ(p, 3);
  EXPECT_EQ(q, 2);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(values[k], stored[k]);
  float fewer[5] = {9, 9, 9, 9, 9};
  // Room for 4 is one short of the 5 stored values. The list is not cut off: both counts become 2
  // and the values become the range 0, 1 in each direction. The fifth word keeps its 9, so nothing
  // is written past the room.
  SgmBlobParamList(blob.data(), 4, &p, &q, fewer);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(q, 2);
  const float defaults[5] = {0, 1, 0, 1, 9};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(fewer[k], defaults[k]);
}

// The first number is the last index in use, not a count: with 3, the four words 0 to 3 are live.
// In the first case words 1 to 3 move up by 2 and zeros fill words 1 and 2. The trailing 7s are
// spare room that the caller must provide, as many words as the gap is wide.
TEST(IntArrayInsertZeros, OpensAGap) {
  struct Case {
    int n, i, c;
    std::vector<int32_t> before, after;
  } cases[] = {
      {3, 1, 2, {1, 2, 3, 4, 7, 7}, {1, 0, 0, 2, 3, 4}},
      {3, 0, 1, {1, 2, 3, 4, 7}, {0, 1, 2, 3, 4}},
      {3, 3, 1, {1, 2, 3, 4, 7}, {1, 2, 3, 0, 4}},
      {3, 1, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (Case& c : cases) {
    SGM_ARRAY_CREATE_HOLE(c.before.data(), &c.n, &c.i, &c.c);
    EXPECT_EQ(c.before, c.after) << c.n << " " << c.i << " " << c.c;
  }
}

// Kind 1 widens float to double and kind 2 narrows double to float. The widened value is compared
// with the cast float, because 1e-3f is not the same number as the double 1e-3.
TEST(SgmConvertRealArray, Kinds) {
  const float f[3] = {1.5f, -2.25f, 1e-3f};
  double d[3] = {0, 0, 0};
  SgmConvertRealArray(1, 3, f, d);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(d[k], static_cast<double>(f[k]));
  const double back[2] = {0.1, 3.0};
  float g[3] = {7, 7, 7};
  SgmConvertRealArray(2, 2, back, g);
  EXPECT_EQ(g[0], 0.1f);
  EXPECT_EQ(g[1], 3.0f);
  EXPECT_EQ(g[2], 7.0f);
  for (int kind : {0, 3}) {
    SgmConvertRealArray(kind, 2, back, g);
    EXPECT_EQ(g[0], 0.1f);
  }
  // A count of 0 writes nothing, so the third word still holds its first value.
  SgmConvertRealArray(2, 0, back, g + 2);
  EXPECT_EQ(g[2], 7.0f);
}

// Word 1 of a blob is its length in words, and a plain curve is its own base. The copy answers 0
// when done, 2 when the room is too small and 1 when there is no base to copy.
TEST(SgmBlobBase, PlainTrimmedAndSolidBlobs) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  EXPECT_EQ(SgmBlobBaseLength(line.data()), line[1]);
  // The two extra words show an overrun: room equal to the length is enough, and the word just
  // behind the copy must stay -5.
  std::vector<int32_t> copy(line.size() + 2, -5);
  EXPECT_EQ(SgmBlobCopyBase(line.data(), line[1], copy.data()), 0);
  for (int k = 0; k < line[1]; ++k) EXPECT_EQ(copy[k], line[k]);
  EXPECT_EQ(copy[line[1]], -5);
  std::vector<int32_t> small(line.size(), -5);
  EXPECT_EQ(SgmBlobCopyBase(line.data(), line[1] - 1, small.data()), 2);
  EXPECT_EQ(small[0], -5) << "nothing copied";
  // A trimmed surface that is no reference is its own base.
  const std::vector<int32_t> trimmed = sgmtest::holedPlane();
  EXPECT_EQ(SgmBlobBaseLength(trimmed.data()), trimmed[1]);
  // Solids are not resolved.
  std::vector<int32_t> solid(29 + 192, 0);
  // The room of 1000 words passed below exceeds the solid's 221, so the answer 1 means that the
  // form is refused; a lack of room would give 2.
  solid[0] = 2001, solid[1] = 29 + 192, solid[5] = 29;
  EXPECT_EQ(SgmBlobBaseLength(solid.data()), 0);
  EXPECT_EQ(SgmBlobCopyBase(solid.data(), 1000, copy.data()), 1);
}

// Fixture for the cases that store blobs and read them back by id; the tests above run without it.
class SgmBlobUtilDb : public geomtest::GeomSession {};

TEST_F(SgmBlobUtilDb, SizesByIdAndReferences) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  const int curve = geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, line);
  ASSERT_GT(curve, 0);
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3, {0, 0, 0, 0});
  const int surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, plane);
  ASSERT_GT(surface, 0);
  int size = -1;
  EXPECT_EQ(SgmDbCurveBlobSize(curve, &size), 0);
  // Sizes by id are in bytes, four for each word of the blob length, unlike SgmBlobBaseLength,
  // which counts words.
  EXPECT_EQ(size, 4 * line[1]);
  EXPECT_EQ(SgmDbSurfaceBlobSize(surface, &size), 0);
  EXPECT_EQ(size, 4 * plane[1]);
  size = -1;
  // Each kind has its own failure code. Adding 1000 gives ids under which this test stored
  // nothing.
  EXPECT_EQ(SgmDbCurveBlobSize(curve + 1000, &size), 13000097);
  EXPECT_EQ(SgmDbSurfaceBlobSize(surface + 1000, &size), 13000122);
  EXPECT_EQ(SgmDbSolidBlobSize(4711, &size), 13000098);
  EXPECT_EQ(size, -1) << "not written on failure";
  // A reference surface (form 1031) resolves to the stored surface.
  std::vector<int32_t> ref = sgmtest::surfaceBlob(SGM_SURFACE_FORM_REFERENCE, 1, 1, {0, surface, 0, 0});
  // ref[5] is the data start counted from 1, so as an index from 0 ref[ref[5]] is the second data
  // word, the one that holds the id. Rewriting this word later points the same blob at another
  // surface.
  ref[ref[5]] = surface;
  EXPECT_EQ(SgmBlobBaseLength(ref.data()), plane[1]);
  // A reference to a trimmed surface resolves to the trimmed surface's
  // parent plane, held inside it.
  const std::vector<int32_t> trimmed = sgmtest::holedPlane();
  const int trimmedId = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, trimmed);
  ASSERT_GT(trimmedId, 0);
  ref[ref[5]] = trimmedId;
  // Compared word for word below, so it must stay equal to the plane that holedPlane() carries;
  // changing the arguments of one without the other breaks the test.
  const std::vector<int32_t> parentPlane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SgmBlobBaseLength(ref.data()), parentPlane[1]);
  std::vector<int32_t> parent(parentPlane.size());
  const int capacity = parentPlane[1];
  EXPECT_EQ(SGM_BLOB_COPY_BASE_DEFN(ref.data(), &capacity, parent.data()), 0);
  EXPECT_EQ(parent, parentPlane);
}

// For k from 1 on, 0 means an embedded member was copied, a negative value is the negated id of a
// stored member that was copied, and 1 is failure. For k = 0 the answer is -3 and the buffer is
// left alone.
TEST_F(SgmBlobUtilDb, CompositeMembers) {
  // A stored member surface, id s.
  const std::vector<int32_t> stored = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 4, 4, {0, 0});
  const int s = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, stored);
  ASSERT_GT(s, 0);
  // Composite of three members: m = 4 records (record 0 the base), table
  // offset d = 2; member 1 and 3 embedded, member 2 stored.
  const std::vector<int32_t> m1 = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 1, 2, {0});
  const std::vector<int32_t> m3 = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 3, 1, {0, 0, 0});
  std::vector<int32_t> blob(28, 0);
  blob[0] = 1030, blob[5] = 28;
  const int h = 28, d = 2;
  blob.resize(h + 11 + d + 10 * 4, 0);
  blob[h + 3] = 4, blob[h + 4] = d;
  const auto entry = [&](int k) { return h + 11 + d + 10 * k; };
  // Positions count from the first data word, index h - 1 = 27. The table ends at 28 + 11 + 2 + 40
  // = 81, so the first member gets 81 - 27 = 54.
  const int e1 = static_cast<int>(blob.size()) - (h - 1);
  blob.insert(blob.end(), m1.begin(), m1.end());
  const int e3 = static_cast<int>(blob.size()) - (h - 1);
  blob.insert(blob.end(), m3.begin(), m3.end());
  // A record starts with 1 for an embedded member, whose position is in its word 3, or with 0 for
  // a stored one, whose id is in its word 2.
  blob[entry(1)] = 1, blob[entry(1) + 3] = e1;
  blob[entry(2)] = 0, blob[entry(2) + 2] = s;
  blob[entry(3)] = 1, blob[entry(3) + 3] = e3;
  blob[1] = static_cast<int32_t>(blob.size());
  // One buffer serves all the calls and keeps leftovers of longer members, so each check compares
  // just the length of the member expected.
  std::vector<int32_t> buffer(64, -7);
  EXPECT_EQ(SgmCompositeGetComponent(0, blob.data(), buffer.data()), -3);
  EXPECT_EQ(buffer[0], -7) << "nothing copied for k = 0";
  EXPECT_EQ(SgmCompositeGetComponent(1, blob.data(), buffer.data()), 0);
  EXPECT_EQ(std::vector<int32_t>(buffer.begin(), buffer.begin() + m1[1]), m1);
  EXPECT_EQ(SgmCompositeGetComponent(2, blob.data(), buffer.data()), -s);
  EXPECT_EQ(std::vector<int32_t>(buffer.begin(), buffer.begin() + stored[1]), stored);
  EXPECT_EQ(SgmCompositeGetComponent(3, blob.data(), buffer.data()), 0);
  EXPECT_EQ(std::vector<int32_t>(buffer.begin(), buffer.begin() + m3[1]), m3);
  EXPECT_EQ(SgmCompositeGetComponent(4, blob.data(), buffer.data()), 1);
  EXPECT_EQ(SgmCompositeGetComponent(-1, blob.data(), buffer.data()), 1);
  blob[entry(2) + 2] = s + 1000;
  EXPECT_EQ(SgmCompositeGetComponent(2, blob.data(), buffer.data()), 1) << "a stored member that is missing";
  // Member 1 was copied above; with the form word no longer 1030 the same call fails, although the
  // table is intact.
  blob[0] = 1002;
  EXPECT_EQ(SgmCompositeGetComponent(1, blob.data(), buffer.data()), 1);
}

}  // namespace
}  // namespace sgmblobutil_test
