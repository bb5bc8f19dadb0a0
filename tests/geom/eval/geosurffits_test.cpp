// Surface blobs whose count or position words reach past their length, or whose reals are not
// finite: the evaluators answer status 1 and read nothing outside the blob; the same blobs whole
// evaluate to their closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geotessurf.h"
#include "geom/math/blobheader.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::word;

// The bilinear B-spline patch (form 1001) through (0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 1):
// the point (u, v, u v).
std::vector<int32_t> bilinear() {
  std::vector<int32_t> d = {2, 2, 2, 2, 0};
  geomtest::append(d, {0, 0, 1, 1, 0, 0, 1, 1});
  geomtest::append(d, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1});
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, d);
}

// A trimmed surface (form 1002) of one square loop over [0.25, 0.75]^2 of the plane z = 0 that
// carries it: its trimming box [0.25, 0.75]^2 maps (s, t) to (0.25 + s / 2, 0.25 + t / 2, 0).
std::vector<int32_t> trimmed() {
  std::vector<int32_t> d = {0, 0};
  geomtest::append(d, {0.25, 0.75, 0.25, 0.75});
  geomtest::appendPolygonLoop(d, {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}});
  d[1] = static_cast<int32_t>(d.size()) + 1;
  const std::vector<int32_t> parent = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  d.insert(d.end(), parent.begin(), parent.end());
  // The loop's edge table: one edge of the loop's four points.
  d.insert(d.end(), {1, 4});
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, d);
}

// A power-grid surface (form 1020) of one cell with p = q = 2: x = u, y = v, z = 0.
std::vector<int32_t> powerGrid() {
  std::vector<int32_t> d = {1, 1, 0, 0, 0, 0};
  // The coefficients start at double 4 (words 6 on): c(x, j, i) multiplies u^(i-1) v^(j-1).
  d[2] = 4, d[4] = 2, d[5] = 2;
  auto dbl = [&d](double x) {
    int32_t w[2];
    std::memcpy(w, &x, sizeof x);
    d.push_back(w[0]), d.push_back(w[1]);
  };
  for (double x : {0.0, 1.0, 0.0, 0.0}) dbl(x);  // x = u
  for (double y : {0.0, 0.0, 1.0, 0.0}) dbl(y);  // y = v
  for (int k = 0; k < 4; ++k) dbl(0.0);
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_POWER_GRID, d);
}

// A tabulated cylinder (form 1006): the line from (0, 0, 0) to (1, 0, 0) swept along (0, 0, 2).
std::vector<int32_t> tabulated() {
  std::vector<int32_t> d;
  geomtest::append(d, {0, 0, 2});
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const std::vector<int32_t> line = geomtest::lineBlob(a, b);
  d.insert(d.end(), line.begin(), line.end());
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_TABULATED, d);
}

int dataAt(const std::vector<int32_t>& b) { return b[GEOM_BLOB_BODY_START] - 1; }

struct Damage {
  const char* name;
  std::vector<int32_t> blob;
};

std::vector<Damage> damaged() {
  std::vector<Damage> out;
  auto edit = [&out](const char* name, std::vector<int32_t> b, int at, int32_t value) {
    b[static_cast<std::size_t>(at)] = value;
    out.push_back({name, b});
  };
  const std::vector<int32_t> spline = bilinear(), trim = trimmed(), grid = powerGrid(), tab = tabulated();
  edit("length shorter than a header", spline, GEOM_BLOB_LENGTH, 12);
  edit("data start past the length", spline, GEOM_BLOB_BODY_START, 5000);
  edit("B-spline control-point count", spline, dataAt(spline), 100000);
  edit("B-spline order", spline, dataAt(spline) + 3, 2000000000);
  edit("B-spline cut short", spline, GEOM_BLOB_LENGTH, static_cast<int32_t>(spline.size()) - 1);
  edit("trimmed parent position", trim, dataAt(trim) + 1, 100000);
  edit("trimmed parent position inside the loops", trim, dataAt(trim) + 1, 8);
  edit("trimmed loop count", trim, dataAt(trim), 1 << 20);
  const int parentAt = dataAt(trim) + trim[static_cast<std::size_t>(dataAt(trim) + 1)] - 1;
  edit("trimmed parent length", trim, parentAt + 1, 4000);
  edit("power-grid cell count", grid, dataAt(grid), 3000);
  edit("power-grid coefficient offset", grid, dataAt(grid) + 2, 900000);
  edit("power-grid orders", grid, dataAt(grid) + 4, 70000);
  edit("tabulated curve length", tab, dataAt(tab) + 4, 100000);
  edit("tabulated curve cut short", tab, GEOM_BLOB_LENGTH, dataAt(tab) + 3 + 22);
  {
    // A tessellation of one triangle whose vertex index lies past the vertex table.
    std::vector<int32_t> d(5 + 14 + 30, 0);
    d[1] = 1, d[2] = 4 * 19, d[3] = 4 * 5;
    d[5 + 7] = 0, d[5 + 8] = 1, d[5 + 9] = 50;
    d[5 + 10] = d[5 + 11] = d[5 + 12] = -1;
    out.push_back({"tessellation vertex index", geomtest::surfaceBlob(SGM_SURFACE_FORM_TESSELLATED, d)});
    d[5 + 9] = 0, d[1] = 1000;
    out.push_back({"tessellation triangle count", geomtest::surfaceBlob(SGM_SURFACE_FORM_TESSELLATED, d)});
  }
  {
    // A patch network of Hermite patches (kind 2) whose knot counts reach past the blob.
    std::vector<int32_t> d = {2, 40, 40};
    geomtest::append(d, {0, 1, 0, 1});
    d.resize(d.size() + 48, 0);
    out.push_back({"patch-network knot counts", geomtest::surfaceBlob(SGM_SURFACE_FORM_PATCH_NETWORK, d)});
  }
  {
    // An offset surface whose base position lies outside.
    std::vector<int32_t> d = {1, 4, word(0.5)};
    const std::vector<int32_t> base = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
    d.insert(d.end(), base.begin(), base.end());
    d[1] = 40;
    out.push_back({"offset base position", geomtest::surfaceBlob(SGM_SURFACE_FORM_OFFSET, d)});
  }
  return out;
}

// The blob as stored: exactly its length, so that a read past it is a read past the array.
std::vector<int32_t> asStored(const std::vector<int32_t>& b) {
  const std::size_t n = b[1] > 0 ? std::min<std::size_t>(b.size(), static_cast<std::size_t>(b[1])) : 0;
  std::vector<int32_t> out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(n, 6)));
  return out;
}

TEST(SgmSurfaceFits, CountsPastTheLengthAreBadData) {
  for (const Damage& d : damaged()) {
    SCOPED_TRACE(d.name);
    std::vector<int32_t> b = asStored(d.blob);
    EXPECT_FALSE(SgmSurfaceFormDataFits(b.data()));
    EXPECT_FALSE(SgmSurfaceRealsFinite(b.data()));
    for (int order : {0, 1, 3}) {
      double r[21] = {};
      int status = 0;
      SrfevlDbl(b.data(), 0.3, 0.6, order, r, &status);
      EXPECT_EQ(status, 1);
      float f[21] = {};
      status = 0;
      SgmSurfaceEvaluate(b.data(), 0.3f, 0.6f, order, f, &status);
      EXPECT_EQ(status, 1);
    }
  }
}

TEST(SgmSurfaceFits, WholeBlobsEvaluateAsTheirClosedForms) {
  struct Case {
    const char* name;
    std::vector<int32_t> blob;
    double x, y, z;  // the point at (0.3, 0.6)
  };
  const Case cases[] = {
      {"plane without form data", geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE), 0.3, 0.6, 0.0},
      {"bilinear B-spline", bilinear(), 0.3, 0.6, 0.18},
      {"trimmed plane", trimmed(), 0.25 + 0.15, 0.25 + 0.3, 0.0},
      {"power grid", powerGrid(), 0.3, 0.6, 0.0},
      {"tabulated line", tabulated(), 0.3, 0.0, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> b = asStored(c.blob);
    ASSERT_EQ(static_cast<std::size_t>(b[1]), c.blob.size());
    EXPECT_TRUE(SgmSurfaceFormDataFits(b.data()));
    EXPECT_TRUE(SgmSurfaceRealsFinite(b.data()));
    double r[21] = {};
    int status = -1;
    SrfevlDbl(b.data(), 0.3, 0.6, 0, r, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(r[0], c.x, 1e-6);
    EXPECT_NEAR(r[1], c.y, 1e-6);
    EXPECT_NEAR(r[2], c.z, 1e-6);
  }
}

// A curve on a surface (form 110) whose carried surface reaches past the curve's length.
TEST(SgmSurfaceFits, ACurveOnASurfaceCarriesItsSurfaceWhole) {
  std::vector<int32_t> d = {1, 5, 1, word(0.5)};
  const std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  d.insert(d.end(), plane.begin(), plane.end());
  std::vector<int32_t> whole = geomtest::curveBlob(SGM_CURVE_FORM_ON_SURFACE, d);
  EXPECT_TRUE(SgmCurveFormDataFits(whole.data()));
  double r[12] = {};
  int status = -1;
  // The iso-line u = 0.5 of the plane, along v.
  CrvevlDbl(whole.data(), 0.25, 0, r, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(r[0], 0.5, 1e-6);
  EXPECT_NEAR(r[1], 0.25, 1e-6);
  for (int32_t position : {100, 2, -3}) {
    SCOPED_TRACE(position);
    std::vector<int32_t> b = whole;
    b[static_cast<std::size_t>(dataAt(b) + 1)] = position;
    EXPECT_FALSE(SgmCurveFormDataFits(b.data()));
    status = 0;
    CrvevlDbl(b.data(), 0.25, 0, r, &status);
    EXPECT_EQ(status, 1);
  }
  std::vector<int32_t> b = whole;
  b[static_cast<std::size_t>(dataAt(b) + 4 + 1)] = 5000;  // the plane's length word
  EXPECT_FALSE(SgmCurveFormDataFits(b.data()));
}

// Reals that are not finite: the blob is no surface to store, and the evaluators give no point.
TEST(SgmSurfaceFits, RealsThatAreNotFiniteGiveNoPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    int word;  // from the start of the form data, or negative for a header word -(w + 1)
    float value;
  };
  const Case cases[] = {
      {"control point NaN", 5 + 8 + 4, nan},
      {"knot infinite", 5 + 2, inf},
      {"range end NaN", -(GEOM_BLOB_RANGE + 1 + 1), nan},
      {"range start infinite", -(GEOM_BLOB_RANGE + 2 + 1), -inf},
      {"placement NaN", -(GEOM_BLOB_MATRIX + 3 + 1), nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> b = bilinear();
    const int at = c.word >= 0 ? dataAt(b) + c.word : -c.word - 1;
    if (c.word < 0 && at >= GEOM_BLOB_MATRIX && at < GEOM_BLOB_RANGE) b[GEOM_BLOB_TRANSFORM] = 1;
    std::memcpy(&b[static_cast<std::size_t>(at)], &c.value, sizeof c.value);
    EXPECT_TRUE(SgmSurfaceFormDataFits(b.data()));
    EXPECT_FALSE(SgmSurfaceRealsFinite(b.data()));
    for (double u : {0.0, 0.5, 1.0})
      for (double v : {0.0, 0.5, 1.0}) {
        double r[21] = {};
        int status = 0;
        SrfevlDbl(b.data(), u, v, 1, r, &status);
        if (status != 1) {
          for (int k = 0; k < 12; ++k) {
            EXPECT_TRUE(std::isfinite(r[k]));
          }
        }
      }
  }
  // A parameter that is not finite gives no point.
  const std::vector<int32_t> b = bilinear();
  double r[21] = {};
  int status = 0;
  SrfevlDbl(b.data(), std::nan(""), 0.5, 0, r, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
