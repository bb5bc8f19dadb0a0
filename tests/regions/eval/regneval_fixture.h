// Test models of the region evaluation tests: straight-line curves and
// plane surfaces stored as blobs, nodes at given coordinates, and a quad
// mesh on a square surface.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/fa/region/namedregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "pref/env/env_pref.h"
#include "regions/eval/RegnNodeEvaluator.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmsurface.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"

namespace regntest {

inline int32_t lineRealWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A stored straight curve from a to b (range 0..1, no placement), its
// length cached in word 20 as the curve writer keeps it; its id.
inline int32_t storeLine(std::initializer_list<float> ends) {
  std::vector<int32_t> blob(21, 0);
  blob[0] = SGM_CURVE_FORM_LINE;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  blob[18] = lineRealWord(0.0f);
  blob[19] = lineRealWord(1.0f);
  const std::vector<float> xyz(ends);
  double length = 0.0;
  for (std::size_t c = 0; c + 3 < xyz.size() && c < 3; ++c) length += (xyz[c + 3] - xyz[c]) * (xyz[c + 3] - xyz[c]);
  blob[20] = lineRealWord(static_cast<float>(std::sqrt(length)));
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

// A 2 x 2 quad mesh of nodes 1..9 on a square surface 0..4 in x and y whose
// four edges are straight curves; node 4 (on the left edge) may be moved off
// the curve. Vertices, edges and the surface carry the other nodes.
class MeshOnSquare : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    const int edges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(kQuad, "QUAD4E", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 4, edges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    const float corner[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i) p_[i] = geomtest::makePoint(corner[i][0], corner[i][1], 0);
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    std::vector<int32_t> items;
    for (int i = 0; i < 4; ++i) {
      const float* a = corner[ends[i][0]];
      const float* b = corner[ends[i][1]];
      c_[i] = regntest::storeLine({a[0], a[1], 0, b[0], b[1], 0});
      ASSERT_NE(c_[i], 0);
      geomtest::setList(1, c_[i], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p_[ends[i][0]], p_[ends[i][1]]});
      items.insert(items.end(), {c_[i], 1, 0});
    }
    RecordKey key{0, 0};
    surface_ = regntest::storeSurface(regntest::planeBlob(0, 4, 0, 4), &key);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    for (int i = 0; i < 4; ++i) geomtest::setList(1, c_[i], DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {surface_});
  }
  void TearDown() override {
    EnvPrefDelete("fem_geo_lbc_adj_geo_check");
    FemSession::TearDown();
  }

  // The mesh, node 4 at x = leftX.
  void mesh(double leftX) {
    std::vector<double> xyz;
    for (int k = 0; k < 9; ++k) xyz.insert(xyz.end(), {(k % 3) * 2.0, (k / 3) * 2.0, 0.0});
    xyz[9] = leftX;
    ASSERT_EQ(regntest::makeNodesAt(1, xyz), 0);
    elements({1, 2, 3, 4}, {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8}, surface_);
    const int vertexNode[4] = {1, 3, 9, 7};
    for (int i = 0; i < 4; ++i) associate(vertexNode[i], 1, p_[i]);
    associate(2, 2, c_[0]);
    associate(6, 2, c_[1]);
    associate(8, 2, c_[2]);
    associate(5, 3, surface_);
  }
  void elements(std::vector<int> ids, std::vector<int> nodes, int onSurface) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, kQuad), types(n, 3), geo(n, onSurface);
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(n, 4, tops.data(), types.data(), geo.data(), nodes.data(), -1, ids.data(), &conflict), 0);
  }
  void associate(int node, int type, int id) {
    const float at[3] = {0, 0, 0};
    ASSERT_EQ(mDbReplaceNodeGeometry(node, type, id, at), 0);
  }
  void adjacencyCheck(int on) {
    EnvPref* pref = EnvPrefFind("fem_geo_lbc_adj_geo_check");
    if (!pref) pref = EnvPrefCreate("fem_geo_lbc_adj_geo_check", ENV_PREF_LOGICAL, 0);
    ASSERT_NE(pref, nullptr);
    pref->value.i = on;
  }
  // The nodes of a named node region of the items.
  static std::vector<int> evaluate(const std::vector<int>& types, const std::vector<int>& ids) {
    static int serial = 0;
    const std::string name = "nodes_" + std::to_string(++serial);
    const std::vector<int> subIds(types.size(), 0);
    EXPECT_EQ(DbCreateNamedAppRegion(name.c_str(), 123, 0, static_cast<int>(types.size()), 0, types.data(), ids.data(),
                                     subIds.data()),
              0);
    const RegnNodeEvaluator eval{RegnAppRegion(name.c_str())};
    return std::vector<int>(eval.getNodeIds(), eval.getNodeIds() + eval.getNodeCount());
  }
  // A named region of the target type and element dimension; its name.
  static std::string named(int target, int dimension, const std::vector<int>& types, const std::vector<int>& ids) {
    static int serial = 0;
    const std::string name = "region_" + std::to_string(++serial);
    const std::vector<int> subIds(types.size(), 0);
    EXPECT_EQ(DbCreateNamedAppRegion(name.c_str(), target, dimension, static_cast<int>(types.size()), 0, types.data(),
                                     ids.data(), subIds.data()),
              0);
    return name;
  }

  static constexpr int kQuad = 40;
  int p_[4] = {};
  int c_[4] = {};
  int surface_ = 0;
};

}  // namespace regntest
