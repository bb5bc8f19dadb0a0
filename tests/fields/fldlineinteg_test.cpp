// A field-weighted line integral over a trimmed plane with a linear field
// from the database, against the integral worked by hand.
#include "fields/eval/fldlineinteg.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/numerics/lineinteg.h"
#include "geom/math/blobheader.h"
#include "tests/fields/fieldtest_eval.h"

namespace {

class FldLineIntegTest : public fldtest::FldSession {};

void putReal(std::vector<int32_t>& b, float x) {
  b.push_back(0);
  GeomBlobSetReal(b.data(), static_cast<int>(b.size()) - 1, x);
}

// Form 1002 over the plane (4 u, 2 v, 0): box [0, 0.8] x [0, 1], one loop
// around [0.25, 0.75] x [0.2, 0.8].
std::vector<int32_t> trimmedPlane() {
  std::vector<int32_t> b(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1002, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  b[27] = 1;
  b.push_back(0);
  for (float x : {0.0f, 0.8f, 0.0f, 1.0f}) putReal(b, x);
  b.push_back(4);
  const float c[5][2] = {{0.25f, 0.2f}, {0.75f, 0.2f}, {0.75f, 0.8f}, {0.25f, 0.8f}, {0.25f, 0.2f}};
  for (int i = 0; i < 4; ++i) {
    const float du = c[i + 1][0] - c[i][0], dv = c[i + 1][1] - c[i][1];
    for (float x : {c[i][0], c[i + 1][0], du, du, c[i][1], c[i + 1][1], dv, dv, 0.0f, 0.0f, 0.0f, 0.0f}) putReal(b, x);
  }
  if (b.size() % 2 != 0) b.push_back(0);
  const int baseAt = static_cast<int>(b.size());
  std::vector<int32_t> base(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 0, nullptr, base.data());
  GeomBlobSetReal(base.data(), 19, 4.0f);
  GeomBlobSetReal(base.data(), 21, 2.0f);
  base[1] = 28;
  b.insert(b.end(), base.begin(), base.end());
  b[28] = baseAt - 28 + 2;
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

void one(const float*, float* values) { values[0] = 1.0f; }

TEST_F(FldLineIntegTest, LinearFieldWeightsTheLine) {
  Def d;
  d.ivar[0] = 1;  // X
  d.option = 2;
  const int id = table("lin", d, {0, 10}, {}, {}, {0, 100});
  FldInstallLineIntegHook();
  const auto blob = trimmedPlane();
  const int along = 2, none = 0, comps = 1;
  const float v = 0.5f;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float sum = -1;
  ASSERT_EQ(SRF_LINE_INTEG_FIELD(blob.data(), &along, &v, &none, nullptr, one, &comps, &id, identity, &sum), 0);
  // f = 10 x = 40 u over u in [0.25, 0.75], divided by the range 0.8.
  EXPECT_NEAR(sum, 40.0f * 0.25f / 0.8f, 1e-4);
  // A field that does not exist passes its status back.
  const int missing = id + 1000;
  EXPECT_NE(SRF_LINE_INTEG_FIELD(blob.data(), &along, &v, &none, nullptr, one, &comps, &missing, identity, &sum), 0);
  SrfLineIntegSetFieldHooks(SrfLineFieldHooks{});
}

}  // namespace
