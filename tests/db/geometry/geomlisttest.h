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

// A four-sided surface over the given curves (items of loop 1 with the given
// direction flags).
inline int faceOver(const int curves[4], const int senses[4]) {
  std::vector<int32_t> items;
  for (int i = 0; i < 4; ++i) items.insert(items.end(), {curves[i], 1, senses[i]});
  RecordKey key{0, 0};
  const int surface = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1001, {}, &key);
  setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
  return surface;
}

// A swept solid (form 2014) that closes on itself, as a square section
// turned a full circle: its base face is its cap, and the side face swept
// by base curve base[i] is bounded by base[i] at both ends and by the circles
// ring[i] and ring[(i + 1) % 4] that its ends trace. It has 8 distinct edges,
// and its edge list (4 base, 4 opposite, 4 side items) holds 12.
struct RingBody {
  int solid = 0;
  int base[4] = {0, 0, 0, 0};
  int ring[4] = {0, 0, 0, 0};
};
inline RingBody ringBody() {
  RingBody b;
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 2, 0);
  const int against[4] = {0, 0, 0, 0};
  const int f0 = quadFace(p, against, 1001, b.base);
  for (int i = 0; i < 4; ++i) {
    b.ring[i] = makeCurve(0);
    setList(1, b.ring[i], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p[i]});
  }
  std::vector<int32_t> items = {f0, 1, 0, f0, 1, 0};
  for (int i = 0; i < 4; ++i) {
    const int curves[4] = {b.base[i], b.ring[(i + 1) % 4], b.base[i], b.ring[i]};
    items.insert(items.end(), {faceOver(curves, against), 1, 0});
  }
  RecordKey key{0, 0};
  b.solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2014, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
  return b;
}

}  // namespace geomtest
