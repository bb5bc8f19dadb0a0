/*
 * Converts a vector between coordinate frames at a given point and follows undefined components
 * through the conversion. LBC_VEC_FRAME_TO_FRAME splits the vector into values, with zero for
 * undefined, and a mask holding 1 where undefined; both take the same way through the global
 * frame, and the turned mask tells where the undefined part has landed. LBC_VEC_FRAME_TO_GLOBAL
 * stands alone and works from frame data passed by the caller.
 */
#include "interlib/dbi/model/dbiframevec.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "bindings/db/dbcoordblt.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/coord/dbframevec.h"
#include "fields/eval/fldnull.h"
#include "loadsbcs/femeval/LbcVarValues.h"
#include "results/DataRegister/drcurvilinear.h"
#include "geom/math/mathvec.h"

namespace {

constexpr float dbiFrameVecTolerance = 1.0e-5f;

// The undefined value is recognised by its exact bits, not by a float comparison; memcpy reads
// them without breaking the aliasing rules.
std::uint32_t dbiFrameVecBits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

float dbiFrameVecUndefined() {
  float x;
  const std::uint32_t b = UTL_UNDEFINED_REAL_BITS;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

int dbiFrameVecFetch(int frameId) {
  int label = 0, id = 0, type = 0;
  float origin[3], axes[9];
  if (const int st = DbFGetCoordFrameLabel(frameId, &label)) return st;
  return DB_GET_COORD(&label, &id, &type, origin, axes);
}

}  // namespace

int LBC_VEC_FRAME_TO_GLOBAL(const int* frameType, const float* origin, const float* rotation, const float* point,
                            float* vector) {
  // The rotation holds the frame's axes as its rows, as frames are stored: the point goes into
  // the frame by the rotation, the vector out of it by the transposed rotation.
  const int one = 1, three = 3;
  float local[3] = {point[0], point[1], point[2]};
  MATH_GLOBAL_TO_LOCAL_POINTS(local, origin, rotation, frameType, &one);
  MathCurvilinearVectorsToRect(local, frameType, &one, vector);
  // A copy, because vector is also the output of the product below.
  const float rect[3] = {vector[0], vector[1], vector[2]};
  float transposed[9];
  MathMatTransposeF(rotation, transposed, 3, 3);
  MATH_MAT_MULT(transposed, rect, vector, &three, &three, &one);
  return 0;
}

int LBC_VEC_FRAME_TO_FRAME(const int* targetId, const int* sourceId, float* vector, const float* point, int* clean) {
  if (*targetId == *sourceId ||
      (dbiFrameVecBits(vector[0]) == 0 && dbiFrameVecBits(vector[1]) == 0 && dbiFrameVecBits(vector[2]) == 0)) {
    *clean = 1;
    return 0;
  }
  float values[3], mask[3];
  for (int k = 0; k < 3; ++k) {
    const bool undefined = dbiFrameVecBits(vector[k]) == UTL_UNDEFINED_REAL_BITS;
    values[k] = undefined ? 0.0f : vector[k];
    mask[k] = undefined ? 1.0f : 0.0f;
  }
  // Only the status counts here. The vector is written in the last loop alone, so a failure leaves
  // it as it came, and *clean is then not set.
  if (const int st = dbiFrameVecFetch(*targetId)) return st;
  if (const int st = dbiFrameVecFetch(*sourceId)) return st;
  const int one = 1;
  if (*sourceId > 0) {
    if (const int st = LBC_VEC_LOCAL_TO_GLOBAL(sourceId, &one, point, values)) return st;
    if (const int st = LBC_VEC_LOCAL_TO_GLOBAL(sourceId, &one, point, mask)) return st;
  }
  if (*targetId != 0) {
    if (const int st = LBC_VEC_LOCAL_TO_GLOBAL2(targetId, &one, point, values)) return st;
    if (const int st = LBC_VEC_LOCAL_TO_GLOBAL2(targetId, &one, point, mask)) return st;
  }
  *clean = 1;
  for (int k = 0; k < 3; ++k) {
    // The sign is dropped because an axis may come out reversed. From a source frame turned 90
    // degrees about z to the global frame, (undefined, 5, 0) gives values (-5, 0, 0) and mask (0,
    // 1, 0), hence (-5, undefined, 0); at 45 degrees the two share components and *clean becomes
    // 0.
    const float m = std::fabs(mask[k]);
    if (std::fabs(values[k]) >= dbiFrameVecTolerance) {
      vector[k] = values[k];
      if (m > dbiFrameVecTolerance) *clean = 0;
    } else if (m >= 1.0f - dbiFrameVecTolerance && m <= 1.0f + dbiFrameVecTolerance) {
      vector[k] = dbiFrameVecUndefined();
    } else {
      vector[k] = values[k];
    }
  }
  return 0;
}
