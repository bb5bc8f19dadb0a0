// The storing entries of the splits: a plane square, a one-loop face and a
// face with a hole cut by lines and circles, every new face written to the
// database. The faces are read back by label through the access functions:
// as many surfaces as the count says, of the expected kinds, whose areas
// (the trimmed regions by their stored loops, and the measure of each
// stored surface) sum to the whole and match the closed forms. A refused
// cut writes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "db/geometry/geomlabel.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/math/uvchain.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "pref/env/env_pref.h"
#include "sgm/intersect/facesplit.h"
#include "sgm/intersect/surfacesplit.h"
#include "sgm/intersect/trimsplit.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

class SplitStore : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterGeomServiceHooks();
    EnvPrefDelete("create_dup_geometry");
    SgmDbExitGlobalTransform();
    ixtest::setNearestPointHook();
  }
  void TearDown() override {
    ixtest::clearBuildHooks();
    dbGroupForgetCurrent();
    GeomSession::TearDown();
  }
};

// A stored face read back by label.
struct StoredFace {
  int form = 0;
  double loopArea = 0;  // the trimmed region by its loops, in the base's unit parameters
  float measured = 0;   // the access function's area
};

StoredFace readBack(int label, const std::string& what) {
  StoredFace f;
  int id = 0;
  EXPECT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0) << what << " label " << label;
  const int32_t* blob = nullptr;
  EXPECT_EQ(DbGetSurfaceBlob(id, &blob), 0) << what;
  if (!blob) return f;
  f.form = blob[0];
  EXPECT_EQ(SgmGetSurfaceArea(id, &f.measured), 0) << what;
  if (f.form != 1002) return f;
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(blob);
  for (size_t k = 0; k < loops.areas.size(); ++k) {
    const double a = loops.areas[k];
    if (k == 0)
      EXPECT_GT(a, 0.0) << what << ": outer loop counter-clockwise";
    else
      EXPECT_LT(a, 0.0) << what << ": hole " << k << " clockwise";
    f.loopArea += a;
  }
  return f;
}

int surfaceCount() {
  int n = 0;
  int32_t id = 0;
  for (int st = mDbGetFirstSurface(&id); st == 0; st = mDbGetNextSurface(&id)) ++n;
  return n;
}

std::vector<int32_t> circle(double cx, double cy, double r) {
  const double place[12] = {1, 0, 0, cx, 0, 1, 0, cy, 0, 0, 1, 0};
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                             {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(r),
                              geomtest::word(0.0), geomtest::word(2 * M_PI)},
                             0.0, 1.0, 0, place);
}

std::vector<int32_t> plane() { return ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4); }

// The base kept on [a, b]^2 of its unit parameters, its outer loop of
// four edges; by default the plane kept on [0.4, 3.6]^2.
std::vector<int32_t> squareFace(const std::vector<int32_t>& base = plane(), float a = 0.1f, float b = 0.9f) {
  return ixtest::trimmed(base, {{a, b, a, b}}, true);
}

enum class Entry { Surface, Trimmed, Face };

// An expected form: a four-sided (untrimmed) surface of any form.
constexpr int kFourSided = -1;

struct Case {
  const char* what;
  Entry entry;
  std::vector<int32_t> blob, curve;
  int forms[2];       // expected forms of the two faces (0: either kind; kFourSided)
  double second;      // area of the second face
  double tol;         // on the second face's area
  double scale = 16;  // model area per unit of the base's parameter area
};

// Runs the storing entry with the labels first and first + 1 for the two
// faces.
int runEntry(const Case& c, int first, int* count, int labels[3]) {
  std::vector<int32_t> blob = c.blob, curve = c.curve;
  int record[4] = {0, 0, 0, 0};
  const float tol = 0.005f;
  int status = -1;
  labels[0] = first, labels[1] = first + 1, labels[2] = 0;
  *count = -1;
  switch (c.entry) {
    case Entry::Surface: {
      std::vector<int32_t> out(SplitSurfaceOutWords(blob.data()), 0);
      SPLIT_SURFACE_BY_CURVE_DB(labels, blob.data(), curve.data(), &tol, record, count, out.data(), &status);
      break;
    }
    case Entry::Trimmed: {
      std::vector<int32_t> out(SplitTrimmedSurfaceOutWords(blob.data()), 0);
      SPLIT_TRIMMED_SURFACE_BY_CURVE_DB(labels, blob.data(), curve.data(), record, count, out.data(), &status);
      break;
    }
    case Entry::Face: {
      std::vector<int32_t> out(SplitFaceOutWords(blob.data(), curve.data(), &tol), 0);
      SPLIT_FACE_BY_CURVE_DB(labels, blob.data(), curve.data(), &tol, record, count, out.data(), &status);
      break;
    }
  }
  return status;
}

// Area of a face whose base has scale model units per unit of parameter
// area, by its loops.
double wholeArea(const std::vector<int32_t>& blob, double scale) {
  if (blob[0] != 1002) return scale;
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(blob.data());
  return scale * std::accumulate(loops.areas.begin(), loops.areas.end(), 0.0);
}

// The cylinder of radius 1 about z over heights [0, 2], closed in u, kept
// whole: 4 pi per unit of parameter area.
std::vector<int32_t> cylinderFace() {
  std::vector<int32_t> base = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 2, {1.0});
  base[22] = 1;
  return squareFace(base, 0.0f, 1.0f);
}

// The region of the unit cylinder onto which the disc of radius r in the
// tangent plane x = -1 about (-1, 0, 1) projects: tan^2 theta + (z - 1)^2
// <= r^2, its area the integral over z of 2 atan of the half chord.
double projectedDisc(double r) {
  double a = 0;
  const int steps = 200000;
  for (int i = 0; i < steps; ++i) {
    const double w = -r + 2 * r * (i + 0.5) / steps;
    a += 2 * std::atan(std::sqrt(r * r - w * w)) * 2 * r / steps;
  }
  return a;
}

}  // namespace

TEST_F(SplitStore, FacesAreWrittenAndReadBackWithTheirAreas) {
  const std::vector<int32_t> oneLoop = ixtest::trimmed(plane(), {{0.1f, 0.9f, 0.1f, 0.9f}});
  const std::vector<int32_t> holed = ixtest::trimmed(plane(), {{0.05f, 0.95f, 0.05f, 0.95f}, {0.8f, 0.9f, 0.8f, 0.9f}});
  const double circleTol = 2 * M_PI * 0.01;
  const Case cases[] = {
      // Two four-sided faces, the rectangles above and below the line; the
      // first face of a surface split lies clockwise of the cut, the
      // second face of a face split below it.
      {"surface, side to side",
       Entry::Surface,
       plane(),
       ixtest::line(0, 1.5, 0, 4, 1.5, 0),
       {kFourSided, kFourSided},
       10.0,
       0.02},
      {"surface, closed circle", Entry::Surface, plane(), circle(2, 2, 1), {1002, 1002}, M_PI, circleTol},
      {"trimmed, one loop", Entry::Trimmed, oneLoop, circle(2, 2.1, 0.8), {1002, 0}, M_PI * 0.64, circleTol},
      {"trimmed, with a hole", Entry::Trimmed, holed, circle(2, 2, 1.1), {1002, 1002}, M_PI * 1.21, circleTol},
      {"face, left to right",
       Entry::Face,
       squareFace(),
       ixtest::line(0.2, 1.6, 0, 3.8, 1.6, 0),
       {kFourSided, kFourSided},
       3.2 * 1.2,
       2e-3},
      {"face, circle inside", Entry::Face, squareFace(), circle(2, 2, 0.9), {1002, 0}, M_PI * 0.81, circleTol},
      // A circle in the plane x = -1 about (-1, 0, 1), away from the seam,
      // on a face whose base is closed: the face with the hole and the
      // face inside.
      {"face on a closed base, circle inside",
       Entry::Face,
       cylinderFace(),
       geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                           {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.3),
                            geomtest::word(0.0), geomtest::word(2 * M_PI)},
                           0.0, 1.0, 0, std::vector<double>{0, 0, 1, -1, 1, 0, 0, 0, 0, 1, 0, 1}.data()),
       {1002, 0},
       projectedDisc(0.3),
       2 * M_PI * 0.3 * 0.01,
       4 * M_PI},
  };
  int first = 701;
  for (const Case& c : cases) {
    const int before = surfaceCount();
    int count = -1, labels[3];
    ASSERT_EQ(runEntry(c, first, &count, labels), 0) << c.what;
    EXPECT_EQ(count, 2) << c.what;
    EXPECT_EQ(surfaceCount(), before + 2) << c.what;
    EXPECT_EQ(labels[0], first) << c.what;
    EXPECT_EQ(labels[1], first + 1) << c.what;
    const StoredFace a = readBack(labels[0], c.what), b = readBack(labels[1], c.what);
    for (int k = 0; k < 2; ++k) {
      const int form = (k == 0 ? a : b).form;
      if (c.forms[k] == kFourSided) {
        EXPECT_NE(form, 1002) << c.what << " face " << k;
        EXPECT_NE(form, 0) << c.what << " face " << k;
      } else if (c.forms[k] != 0) {
        EXPECT_EQ(form, c.forms[k]) << c.what << " face " << k;
      }
    }
    const double whole = wholeArea(c.blob, c.scale);
    // The measured areas of the stored surfaces against the whole.
    EXPECT_NEAR(a.measured + b.measured, whole, 2e-3 * whole) << c.what;
    EXPECT_NEAR(b.measured, c.second, c.tol) << c.what;
    // Trimmed pieces on one base: their loops split the region exactly.
    if (a.form == 1002 && b.form == 1002) {
      EXPECT_NEAR(c.scale * (a.loopArea + b.loopArea), whole, 1e-6 * whole) << c.what;
    }
    first += 2;
  }
}

TEST_F(SplitStore, RefusedCutsWriteNothing) {
  const std::vector<int32_t> oneLoop = ixtest::trimmed(plane(), {{0.1f, 0.9f, 0.1f, 0.9f}});
  const Case cases[] = {
      {"surface, trimmed input", Entry::Surface, oneLoop, ixtest::line(0, 1, 0, 4, 1, 0), {0, 0}, 0, 0},
      {"surface, ends inside", Entry::Surface, plane(), ixtest::line(0, 1, 0, 2, 1, 0), {0, 0}, 0, 0},
      {"trimmed, circle leaving the face", Entry::Trimmed, oneLoop, circle(2, 2, 1.9), {0, 0}, 0, 0},
      {"face, along the boundary", Entry::Face, squareFace(), ixtest::line(0.4, 0.4, 0, 3.6, 0.4, 0), {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    int count = -1, labels[3];
    EXPECT_EQ(runEntry(c, 801, &count, labels), 1) << c.what;
    EXPECT_EQ(count, 0) << c.what;
    EXPECT_EQ(surfaceCount(), 0) << c.what;
  }
}
