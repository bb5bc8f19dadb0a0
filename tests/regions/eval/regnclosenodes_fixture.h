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

}  // namespace regntest
