// Stored solids: copies of their blobs and references to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/util/dbgeom.h"
#include "sgm/sgmdbread.h"
#include "geom/eval/geosolid.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

int32_t solDbWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A solid over the given first range, then the data words.
std::vector<int32_t> solDbBlob(int32_t form, std::vector<int32_t> data, float u0 = 0, float u1 = 1) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  b[18] = solDbWord(u0), b[19] = solDbWord(u1);
  b[21] = b[23] = solDbWord(1.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The cell (2 u, 3 v, 4 w).
std::vector<int32_t> solDbCell() {
  std::vector<int32_t> net(192);
  const float size[3] = {2, 3, 4};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const int at[3] = {i, j, k};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = solDbWord(size[c] * at[c] / 3.0f);
      }
  return solDbBlob(SGM_SOLID_FORM_BEZIER_CELL, net);
}

class SgmSolidRecords : public geomtest::GeomSession {
 protected:
  int32_t storeSolid(const std::vector<int32_t>& blob) {
    return geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, blob);
  }
};

TEST_F(SgmSolidRecords, CopiesOfStoredSolids) {
  const std::vector<int32_t> cell = solDbCell();
  const int32_t id = storeSolid(cell);
  ASSERT_NE(id, 0);
  int size = 0, status = -1;
  const int solidType = 4;
  SGM_DB_GET_BLOB_SIZE(&solidType, &id, &size, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(size, static_cast<int>(cell.size()));
  std::vector<int32_t> buffer(cell.size() + 4, 0);
  const int shortSize = size - 1;
  SGM_DB_GET_SOLID(&id, &shortSize, buffer.data(), &status);
  EXPECT_EQ(status, SGM_STS_BUFFER_TOO_SMALL);
  EXPECT_EQ(buffer[0], 0);
  SgmDbGetSolid(id, size, buffer.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(std::equal(cell.begin(), cell.end(), buffer.begin()));
  SgmDbGetSolid(4711, size, buffer.data(), &status);
  EXPECT_EQ(status, DB_STS_SOLID_NOT_FOUND);
}

// A reference takes the form and data of the solid it names and keeps its
// own ranges and placement.
TEST_F(SgmSolidRecords, ReferencesEvaluateWithTheirOwnHeader) {
  const int32_t id = storeSolid(solDbCell());
  ASSERT_NE(id, 0);
  std::vector<int32_t> ref = solDbBlob(2012, {0, id}, 0.5f, 1.0f);
  double r[33];
  int status = -7;
  SolevlDbl(ref.data(), 0.5, 0.5, 0.5, 1, r, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(r[0], 1.5, 1e-6);  // u = 0.75 on the cell
  EXPECT_NEAR(r[3], 1.0, 1e-6);  // d/du halved by the range
  EXPECT_NEAR(r[7], 3.0, 1e-6);
  ref[SGM_SOLID_HEADER_LENGTH] = 4711;
  SolevlDbl(ref.data(), 0.5, 0.5, 0.5, 1, r, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
