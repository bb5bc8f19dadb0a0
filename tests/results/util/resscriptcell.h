// A script cell of the results-utility tests: a new virtual array of one
// data type that the script forms of the extraction routines fill, freed
// with the cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sm/interface/smvalue.h"

namespace resutiltest {

struct ScriptCell {
  explicit ScriptCell(int type) {
    SmSymbInit(&cell);
    cell.storageClass = SM_CLASS_GLOBAL;
    cell.dataType = type;
    cell.bounds = bounds;
  }
  ~ScriptCell() { SmVirtualFree(&cell, 1); }
  ScriptCell(const ScriptCell&) = delete;
  ScriptCell& operator=(const ScriptCell&) = delete;
  // The extent of each dimension the array was given.
  std::vector<int> extents() const {
    std::vector<int> e;
    for (int d = 0; d < 4 && bounds[2 + 2 * d] != 0; ++d) e.push_back(bounds[2 + 2 * d]);
    return e;
  }
  // The first n values of the array.
  template <class T>
  std::vector<T> values(size_t n) const {
    const auto* v = static_cast<const T*>(cell.value.p);
    return std::vector<T>(v, v + n);
  }
  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue cell;
};

}  // namespace resutiltest
