// Curve, surface and solid blob headers and the alignment predicates.
#include "geom/math/blobheader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace h53_blobheader_test {

// Writes blob headers for body starts 22, 28 and 29 into arrays of marker values and reads the
// words back, as integers or through GeomBlobReal. Word 0 holds the form, word 3 the placement
// flag, word 5 the body start and words 6 to 17 a 3 by 4 matrix; what follows depends on the body
// start. The form test reuses one header and changes its words in place, so the order of its steps
// matters.
struct HeaderCase {
  int bodyStart, rangeWords, cacheWord;
  std::vector<int> unitWords;  // range ends set to 1.0
};

TEST(BlobHeaderInit, EachFamilyLaysDownItsWordsAndKeepsTheFirstBodyWord) {
  const HeaderCase cases[] = {{22, 3, 20, {19}}, {28, 4, 26, {19, 21}}, {29, 6, 27, {19, 21, 23}}};
  for (const HeaderCase& c : cases) {
    std::vector<int32_t> blob(40, 77);
    const float ignored[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(GeomBlobHeaderInit(c.bodyStart, 1234, 52054, 0, ignored, blob.data()), c.bodyStart);
    EXPECT_EQ(blob[0], 1234);
    EXPECT_EQ(blob[1], 0);
    EXPECT_EQ(blob[2], 52054);
    EXPECT_EQ(blob[3], 0);
    EXPECT_EQ(blob[4], 0);
    EXPECT_EQ(blob[5], c.bodyStart);
    // The matrix is stored row by row, which puts its diagonal at words 6, 11 and 16. With the
    // fourth argument 0 the identity is expected, and none of the nines passed in.
    for (int w = 6; w < 18; ++w) EXPECT_EQ(GeomBlobReal(blob.data(), w), (w == 6 || w == 11 || w == 16) ? 1.0f : 0.0f);
    // Body starts count from one, so the last header word is bodyStart - 2: word 20 for 22, which
    // must hold -1.
    for (int w = 18; w <= c.bodyStart - 2; ++w) {
      float expect = 0.0f;
      for (int u : c.unitWords)
        if (w == u) expect = 1.0f;
      if (w == c.cacheWord) expect = -1.0f;
      EXPECT_EQ(GeomBlobReal(blob.data(), w), expect) << "word " << w << " of header " << c.bodyStart;
    }
    EXPECT_EQ(blob[c.bodyStart - 1], 77);  // the first body word is the caller's
  }
}

TEST(BlobHeaderInit, PlacementFlagFollowsTheFamilyAndTheDeterminant) {
  const float identity[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
  const float reflection[12] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // Row two is twice row one, so the determinant is 0 and the flag stays 1.
  const float singular[12] = {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0};
  struct Case {
    int bodyStart;
    const float* m;
    int flag;
  } cases[] = {{28, identity, 1},   {28, reflection, -1}, {28, singular, 1},
               {22, reflection, 1}, {29, reflection, 1},  {22, singular, 1}};
  for (const Case& c : cases) {
    std::vector<int32_t> blob(30, 0);
    GeomBlobHeaderInit(c.bodyStart, 1001, 1, 1, c.m, blob.data());
    EXPECT_EQ(blob[3], c.flag) << c.bodyStart;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(GeomBlobReal(blob.data(), 6 + i), c.m[i]);
  }
}

TEST(BlobHeaderInit, UnknownHeaderSizeWritesNothing) {
  std::vector<int32_t> blob(30, 5);
  EXPECT_EQ(GeomBlobHeaderInit(23, 101, 1, 0, nullptr, blob.data()), 0);
  EXPECT_EQ(blob, std::vector<int32_t>(30, 5));
}

TEST(BlobFormInSet, FormsAndTheBodyWordOf1003) {
  std::vector<int32_t> blob(40, 0);
  GeomBlobHeaderInit(28, 1003, 1, 0, nullptr, blob.data());
  // Body start 28 is index 27 here.
  blob[27] = 4;
  EXPECT_EQ(SGM_BLOB_FORM_IN_SET(blob.data()), 0);
  blob[27] = 5;
  EXPECT_EQ(SGM_BLOB_FORM_IN_SET(blob.data()), 1);
  // 1030 is in the set without its body being read: word 5 points far away.
  int32_t shortBlob[6] = {1030, 0, 0, 0, 0, 100000};
  EXPECT_EQ(SGM_BLOB_FORM_IN_SET(shortBlob), 1);
  for (int32_t form : {1020, 1036, 1042}) {
    blob[0] = form;
    EXPECT_EQ(SGM_BLOB_FORM_IN_SET(blob.data()), 1);
  }
  // The body word is still 5, so the form alone decides this result.
  blob[0] = 1001;
  EXPECT_EQ(SGM_BLOB_FORM_IN_SET(blob.data()), 0);
}

TEST(MemIsDoubleAligned, AlternatesOverConsecutiveWords) {
  alignas(8) int32_t words[4] = {};
  EXPECT_EQ(MEM_IS_DOUBLE_ALIGNED(&words[0]), 1);
  EXPECT_EQ(MEM_IS_DOUBLE_ALIGNED(&words[1]), 0);
  EXPECT_EQ(MEM_IS_DOUBLE_ALIGNED(&words[2]), 1);
}

}  // namespace h53_blobheader_test
