// Stored surfaces: copies of their blobs and references to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sgm/sgmsurface.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

int32_t srfDbWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A surface blob of the form: 28-word header, unit ranges, orientation 0, no
// placement, then the data words.
std::vector<int32_t> srfDbBlob(int32_t form, std::vector<int32_t> data = {}) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = srfDbWord(1.0f);
  b[19] = b[21] = srfDbWord(1.0f);
  b[26] = srfDbWord(-1.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

class SgmSurfaceRecords : public geomtest::GeomSession {
 protected:
  int32_t storeSurface(const std::vector<int32_t>& blob) {
    return geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
  }
};

TEST_F(SgmSurfaceRecords, CopiesOfStoredSurfaces) {
  const std::vector<int32_t> cyl = srfDbBlob(SGM_SURFACE_FORM_CYLINDER, {srfDbWord(2.0f)});
  const int32_t id = storeSurface(cyl);
  ASSERT_NE(id, 0);
  int size = 0, status = -1;
  const int surfaceType = 3;
  SGM_DB_GET_BLOB_SIZE(&surfaceType, &id, &size, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(size, 28);
  // Buffers of 8-byte aligned words; word 1 of each lies 4 modulo 8.
  alignas(8) int32_t buffer[40] = {};
  const int shortSize = 27;
  SGM_DB_GET_SURFACE(&id, &shortSize, buffer, &status);
  EXPECT_EQ(status, SGM_STS_BUFFER_TOO_SMALL);
  EXPECT_EQ(buffer[0], 0);
  SgmDbGetSurface(id, 28, buffer, &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(std::equal(cyl.begin(), cyl.end(), buffer));
  // At an address 4 modulo 8 with no spare word the copy is exact.
  SgmDbGetSurface(id, 28, buffer + 1, &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(std::equal(cyl.begin(), cyl.end(), buffer + 1));
  // With a spare word the data part moves one word on.
  std::fill(buffer, buffer + 40, -5);
  SgmDbGetSurface(id, 29, buffer + 1, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(buffer[1 + 1], 29);
  EXPECT_EQ(buffer[1 + 5], 29);
  EXPECT_EQ(buffer[1 + 27], -5);
  EXPECT_EQ(buffer[1 + 28], cyl[27]);
  double r[21];
  SrfevlDbl(buffer + 1, 0.0, 0.5, 0, r, &status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(r[0], 2.0);
  SgmDbGetSurface(4711, 40, buffer, &status);
  EXPECT_NE(status, 0);
}

TEST_F(SgmSurfaceRecords, ReferencesEvaluateWithTheirOwnHeader) {
  const int32_t plane = storeSurface(srfDbBlob(SGM_SURFACE_FORM_PLANE));
  ASSERT_NE(plane, 0);
  std::vector<int32_t> ref = srfDbBlob(SGM_SURFACE_FORM_REFERENCE, {0, plane});
  ref[4] = 1;
  double r[21];
  int status = -7;
  SrfevlDbl(ref.data(), 0.2, 0.7, 1, r, &status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(r[0], 0.7);
  EXPECT_DOUBLE_EQ(r[1], 0.2);
  EXPECT_DOUBLE_EQ(r[5], -1.0);
  EXPECT_EQ(SgmBlobIsTrimmed(ref.data()), 0);
  ref[28] = 4711;
  SrfevlDbl(ref.data(), 0.2, 0.7, 1, r, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(SgmBlobIsTrimmed(ref.data()), 0);
}

}  // namespace
