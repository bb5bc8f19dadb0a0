// Geometry blobs shared by the curve, surface and list-processor tests: a
// straight line, a surface header around form data, plane patches, a trimmed
// plane with a hole, the ids of written curves and surfaces, and the model's
// geometry tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/pref/dbpref.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmtest {

using geomtest::boxSides;
using geomtest::lineBlob;
using geomtest::planePatch;
using geomtest::word;

// A surface of the form with the identity placement, parameter ranges
// [0, a1] and [0, b1], no cached area, and the form data.
inline std::vector<int32_t> surfaceBlob(int32_t form, float a1 = 1, float b1 = 1, std::vector<int32_t> data = {}) {
  return geomtest::surfaceBlob(form, data, a1, b1);
}

// A surface trimmed to the box outer = {u0, u1, v0, v1} of its unit square,
// counter-clockwise, around the hole box, clockwise.
inline std::vector<int32_t> trimmedWithHole(const std::vector<int32_t>& parent, const float outer[4],
                                            const float hole[4]) {
  std::vector<int32_t> loops;
  for (const float* box : {outer, hole}) {
    const float a = box[0], b = box[1], c = box[2], e = box[3];
    const float ccw[5][2] = {{a, c}, {b, c}, {b, e}, {a, e}, {a, c}};
    const float cw[5][2] = {{a, c}, {a, e}, {b, e}, {b, c}, {a, c}};
    const auto& pts = box == outer ? ccw : cw;
    loops.push_back(4);
    for (int s = 0; s < 4; ++s) {
      const float u0 = pts[s][0], v0 = pts[s][1], u1 = pts[s + 1][0], v1 = pts[s + 1][1];
      for (float f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::fmin(u0, u1), std::fmax(u0, u1),
                      std::fmin(v0, v1), std::fmax(v0, v1)})
        loops.push_back(word(f));
    }
  }
  std::vector<int32_t> data = {2, static_cast<int32_t>(6 + loops.size() + 1)};
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) data.push_back(word(f));
  data.insert(data.end(), loops.begin(), loops.end());
  data.insert(data.end(), parent.begin(), parent.end());
  for (int32_t w : {4, 1, 1, 1, 1, 4, 1, 1, 1, 1}) data.push_back(w);
  return surfaceBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, data);
}

// A plane with a square hole [0.45, 0.55]^2 inside the loop [0.25, 0.75]^2.
inline std::vector<int32_t> holedPlane() {
  const float outer[4] = {0.25f, 0.75f, 0.25f, 0.75f}, hole[4] = {0.45f, 0.55f, 0.45f, 0.55f};
  return trimmedWithHole(surfaceBlob(SGM_SURFACE_FORM_PLANE), outer, hole);
}

// The id of the entity the blob is written as at tolerance tol by the
// writer, found from its label by idOf.
inline int writtenId(void (*write)(int32_t*, float, int*, int*, int*, int*, int*, int*), int (*idOf)(int, int*),
                     std::vector<int32_t> blob, float tol) {
  int label = 0, a = 0, b = 0, c = 0, d = 0, st = 0;
  write(blob.data(), tol, &label, &a, &b, &c, &d, &st);
  EXPECT_EQ(st, 0);
  int id = 0;
  EXPECT_EQ(idOf(label, &id), 0);
  return id;
}

// The id of the curve the blob is written as at tolerance tol.
inline int writtenCurve(std::vector<int32_t> blob, float tol) {
  return writtenId(SgmDbWriteCurve, DbGetCurveIdFromLabel, std::move(blob), tol);
}

// The id of the surface the blob is written as at tolerance tol.
inline int writtenSurface(std::vector<int32_t> blob, float tol) {
  return writtenId(SgmDbWriteSurface, DbGetSurfaceIdFromLabel, std::move(blob), tol);
}

// The model's geometry tolerance set to tol (the preference added when the
// model has none).
inline void setGeoTol(float tol) {
  if (DbFSetRealPref(SGM_GEO_TOL_PREF, tol) != 0) {
    ASSERT_EQ(DbFAddPref(SGM_GEO_TOL_PREF, DB_PREF_REAL, 0, 0, tol, nullptr), 0);
  }
}

}  // namespace sgmtest
