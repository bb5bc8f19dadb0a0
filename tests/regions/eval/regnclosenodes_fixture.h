// Test models of the node-on-geometry tests: straight-line curves stored as
// curve blobs, and nodes at given coordinates.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "db/fem/node/dbnode.h"
#include "sgm/sgmcurve.h"
#include "sgm/sgmsurface.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"

namespace regntest {

inline int32_t lineRealWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A stored straight curve from a to b (range 0..1, no placement); its id.
inline int32_t storeLine(std::initializer_list<float> ends) {
  std::vector<int32_t> blob(21, 0);
  blob[0] = SGM_CURVE_FORM_LINE;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  blob[18] = lineRealWord(0.0f);
  blob[19] = lineRealWord(1.0f);
  blob[20] = lineRealWord(-1.0f);
  for (float f : ends) blob.push_back(lineRealWord(f));
  blob[1] = static_cast<int32_t>(blob.size());
  RecordKey key{0, 0};
  const int32_t id = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, blob[0], {}, &key);
  int32_t* stored = nullptr;
  if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &stored) != 0) return 0;
  std::copy(blob.begin(), blob.end(), stored);
  return id;
}

// Nodes first, first + 1, ... at the given coordinates (x, y, z each).
inline int makeNodesAt(int first, const std::vector<double>& xyz) {
  const int n = static_cast<int>(xyz.size() / 3);
  std::vector<int> ids(n), frames(n, 0);
  for (int i = 0; i < n; ++i) ids[i] = first + i;
  int dup = 0;
  return DbCreateNodes(n, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup);
}

// A plane surface blob over [x0, x1] x [y0, y1] at z = 0, parameters
// mapped linearly; no placement.
inline std::vector<int32_t> planeBlob(float x0, float x1, float y0, float y1) {
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_PLANE;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = lineRealWord(1.0f);
  b[18] = lineRealWord(x0), b[19] = lineRealWord(x1), b[20] = lineRealWord(y0), b[21] = lineRealWord(y1);
  b[26] = lineRealWord(-1.0f);
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The unit-square plane trimmed to the square loop [lo, hi]^2 of four
// straight segments.
inline std::vector<int32_t> trimmedPlaneBlob(float lo, float hi) {
  const float corner[5][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
  std::vector<int32_t> loop = {4};
  for (int s = 0; s < 4; ++s) {
    const float u0 = corner[s][0], v0 = corner[s][1], u1 = corner[s + 1][0], v1 = corner[s + 1][1];
    for (float f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                    std::min(v0, v1), std::max(v0, v1)})
      loop.push_back(lineRealWord(f));
  }
  std::vector<int32_t> b = planeBlob(0, 1, 0, 1);
  const std::vector<int32_t> parent = b;
  b[0] = SGM_SURFACE_FORM_TRIMMED;
  b.insert(b.end(), {1, static_cast<int32_t>(6 + loop.size() + 1)});
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) b.push_back(lineRealWord(f));
  b.insert(b.end(), loop.begin(), loop.end());
  b.insert(b.end(), parent.begin(), parent.end());
  b.insert(b.end(), {4, 1, 1, 1, 1});
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// A stored surface holding the blob; its id.
inline int32_t storeSurface(const std::vector<int32_t>& blob, RecordKey* out = nullptr) {
  RecordKey key{0, 0};
  const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
  const int32_t id = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, blob[0], body, &key);
  int32_t* stored = nullptr;
  if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored) != 0) return 0;
  std::copy(blob.begin(), blob.end(), stored);
  if (out) *out = key;
  return id;
}

}  // namespace regntest
