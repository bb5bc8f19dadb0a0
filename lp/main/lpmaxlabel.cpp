// Highest labels of the geometry classes, from the in-memory label indexes.
#include <cstdint>

#include "db/util/dbgeom.h"
#include "lp/main/lppick.h"

namespace {

// Runs one highest-label query and passes its status through; the public functions each bind it to
// a class. The label is written even when the query fails, and is 0 if the query stored nothing.
int lpMaxLabelOf(int (*query)(int32_t*), int* label) {
  int32_t value = 0;
  const int st = query(&value);
  *label = value;
  return st;
}

}  // namespace

int LpMaxPointLabel(int* label) { return lpMaxLabelOf(mDbGetMaxPointLabel, label); }
int LpMaxCurveLabel(int* label) { return lpMaxLabelOf(mDbGetMaxCurveLabel, label); }
int LpMaxSurfaceLabel(int* label) { return lpMaxLabelOf(mDbGetMaxSurfaceLabel, label); }
int LpMaxSolidLabel(int* label) { return lpMaxLabelOf(mDbGetMaxSolidLabel, label); }
int LpMaxPlaneLabel(int* label) { return lpMaxLabelOf(mDbGetMaxPlaneLabel, label); }
int LpMaxVectorLabel(int* label) { return lpMaxLabelOf(mDbGetMaxVectorLabel, label); }

// Despite the general names, these two answer for surfaces and for curves.
int LpDecoderMaxId(int* label) { return LpMaxSurfaceLabel(label); }
int LpDecoderMaxId2(int* label) { return LpMaxCurveLabel(label); }
