// Test helper of the geometry record tests: replaces a 4-byte id list of a
// record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <cstring>

#include "db/geometry/geomrec.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace geomtest {

// Sets the id list at (countOffset, keyOffset) of record (kind, id) to values.
inline void setList(int kind, int id, int32_t countOffset, int32_t keyOffset, std::vector<int32_t> values) {
  ASSERT_EQ(dbGeomListRewrite(kind, id, countOffset, keyOffset,
                              [&](std::vector<int32_t>& list) {
                                list = values;
                                return true;
                              }),
            0);
}

// A list of 3-word items (count = items) at (countOffset, keyOffset).
inline void setItems(RecordKey record, int32_t countOffset, int32_t keyOffset, const std::vector<int32_t>& words) {
  RecordKey block{0, 0};
  ASSERT_EQ(dbMalloc(0, static_cast<int32_t>(words.size() * 4), &block), 0);
  int32_t* out = nullptr;
  ASSERT_EQ(dbAddressForWrite(block, &out), 0);
  std::memcpy(out, words.data(), words.size() * 4);
  setWord(record, countOffset, static_cast<int32_t>(words.size() / 3));
  setWord(record, keyOffset, block.page);
  setWord(record, keyOffset + 4, block.offset);
}

// A four-sided surface on the corners p[0..3]: curves p0-p1, p1-p2, p3-p2,
// p0-p3 with the given direction flags; the curve ids into curves when given.
inline int quadFace(const int p[4], const int senses[4], int form = 1001, int* curves = nullptr) {
  const int ends[4][2] = {{p[0], p[1]}, {p[1], p[2]}, {p[3], p[2]}, {p[0], p[3]}};
  std::vector<int32_t> items;
  for (int i = 0; i < 4; ++i) {
    const int curve = makeCurve(0);
    if (curves) curves[i] = curve;
    setList(1, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {ends[i][0], ends[i][1]});
    items.insert(items.end(), {curve, 1, senses[i]});
  }
  RecordKey key{0, 0};
  const int surface = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, form, {}, &key);
  setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
  return surface;
}

}  // namespace geomtest
