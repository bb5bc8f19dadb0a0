// Test helper of the geometry record tests: replaces a 4-byte id list of a
// record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "db/geometry/geomrec.h"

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

}  // namespace geomtest
