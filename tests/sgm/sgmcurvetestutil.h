// Blob builders shared by the curve evaluation tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "geom/eval/geocurve.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace sgmcurvetest {

inline int32_t realWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A curve blob of the given form and data: 22-word header, range 0..1,
// direction 0, no placement; the integer words come before the reals.
inline std::vector<int32_t> curveBlob(int32_t form, std::initializer_list<float> reals,
                                      std::vector<int32_t> ints = {}) {
  std::vector<int32_t> b(21, 0);
  b[0] = form;
  b[5] = SGM_CURVE_HEADER_LENGTH;
  b[18] = realWord(0.0f);
  b[19] = realWord(1.0f);
  b[20] = realWord(-1.0f);
  for (int32_t i : ints) b.push_back(i);
  for (float f : reals) b.push_back(realWord(f));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// A curve blob whose data are the given words.
inline std::vector<int32_t> curveBlobOfWords(int32_t form, const std::vector<int32_t>& words) {
  std::vector<int32_t> b = curveBlob(form, {});
  b.insert(b.end(), words.begin(), words.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Stores a curve (relation DB_REL_CURVE, block DB_CURVE_GEOM_KEY) or a
// surface whose stored blob is `blob`; its id, 0 on failure.
inline int32_t storeGeomBlob(int relation, int blockKey, const std::vector<int32_t>& blob) {
  RecordKey key{0, 0};
  const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
  const int32_t id = geomtest::makeGeom(relation, blockKey, 0, blob[0], body, &key);
  int32_t* stored = nullptr;
  if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, blockKey), &stored) != 0) return 0;
  std::copy(blob.begin(), blob.end(), stored);
  return id;
}

}  // namespace sgmcurvetest
