/*
 * Packs four chains of cubics into one boundary record. The three public builders differ only in
 * how they obtain the parameters and share coonsBuild, which checks the corners first and then
 * writes the sides one after another through a moving word index. The corner points are appended
 * and the length word is filled in at the end.
 */
#include "geom/math/coons.h"

#include <cmath>
#include <new>
#include <vector>

#include "geom/math/blobheader.h"

namespace {

enum class CoonsParams { Tangents, Uniform, Given };

const float* coonsCubics(const float* sides, int j) { return sides + 8 * (j - 1); }  // segment j, 1-based
// Each cubic keeps four u reals followed by four v reals, with the start point in slots 0 and 4
// and the end point in 1 and 5.
void coonsStartOf(const float* s, float* p) { p[0] = s[0], p[1] = s[4]; }
void coonsEndOf(const float* s, float* p) { p[0] = s[1], p[1] = s[5]; }

void coonsBuild(CoonsParams mode, const float* given, const float* sides, const int* starts, float tolerance,
                int32_t* record, int* status) {
  const int total = starts[4] - 1;
  std::vector<float> scratch;
  try {
    scratch.assign(static_cast<size_t>(total > 0 ? total : 0) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    *status = 1;
    return;
  }
  *status = 0;
  float corners[8];
  // Runs before the record is touched, so sides that do not meet leave it unwritten.
  COONS_CORNERS_CHECK(sides, starts, &tolerance, corners, status);
  if (*status != 0) return;
  int w = 1;  // 0-based word of record word 2
  int j = 1;
  for (int k = 0; k < 4; ++k) {
    // Side 1 always begins at segment 1, so starts[0] is never read.
    const int first = k == 0 ? 1 : starts[k], n = starts[k + 1] - first;
    record[w] = n;
    scratch[0] = 0.0f;
    for (int i = 1; i <= n; ++i, ++j) {
      const float* s = coonsCubics(sides, j);
      switch (mode) {
        case CoonsParams::Tangents:
          // A segment advances the parameter by the lengths of its two end tangents added
          // together, a measure that needs no arc length.
          scratch[i] = scratch[i - 1] + std::sqrt(s[3] * s[3] + s[7] * s[7]) + std::sqrt(s[2] * s[2] + s[6] * s[6]);
          break;
        case CoonsParams::Uniform:
          scratch[i] = scratch[i - 1] + 1.0f / static_cast<float>(n);
          break;
        case CoonsParams::Given:
          // Here j runs on across all sides and is 1-based, so given[j] is element j + 1 and
          // given[0] goes unused.
          scratch[i] = given[j];
          break;
      }
    }
    // A side whose tangents are all zero would otherwise divide by zero; its last parameter
    // becomes 1 and the earlier ones stay 0.
    if (scratch[n] == 0.0f) scratch[n] = 1.0f;
    if (mode == CoonsParams::Given) scratch[n] = 1.0f;
    for (int i = 0; i <= n; ++i) GeomBlobSetReal(record, w + 1 + i, scratch[i] / scratch[n]);
    GeomBlobSetReals(record, w + n + 2, coonsCubics(sides, first), 8 * n);
    // For n = 2 the count is at w, the parameters at w + 1 to w + 3 and the 16 reals at w + 4 to w
    // + 19, so the next side starts at w + 20.
    w += 2 + 9 * n;
  }
  GeomBlobSetReals(record, w, corners, 8);
  // Starting from word 1, four sides of 2 + 9n words and 8 corner reals add up to 17 + 9m, the
  // size given by CoonsRecordWords.
  record[0] = w + 8;
}

}  // namespace

void COONS_CORNERS_CHECK(const float* sides, const int* starts, const float* tolerance, float* corners, int* status) {
  auto seg = [&](int j) { return coonsCubics(sides, j); };
  float A[2], B[2], S2[2], E2[2], S3[2], E3[2], S4[2], E4[2];
  coonsStartOf(seg(1), A);
  coonsEndOf(seg(starts[1] - 1), B);
  coonsStartOf(seg(starts[1]), S2);
  coonsEndOf(seg(starts[2] - 1), E2);
  coonsStartOf(seg(starts[2]), S3);
  coonsEndOf(seg(starts[3] - 1), E3);
  coonsStartOf(seg(starts[3]), S4);
  coonsEndOf(seg(starts[4] - 1), E4);
  // Side 3 runs from D to C, so it is its end that meets the end of side 2, and its start that
  // meets the end of side 4.
  const float* pairs[4][2] = {{B, S2}, {E2, E3}, {S3, E4}, {A, S4}};
  for (auto& p : pairs) {
    const float du = p[0][0] - p[1][0], dv = p[0][1] - p[1][1];
    const float d = std::sqrt(du * du + dv * dv);
    if (*tolerance < d) {
      *status = 1;
      return;
    }
  }
  *status = 0;
  // Corners are copied from sides 1 and 3 rather than averaged, so they may differ from the other
  // sides' ends by up to the tolerance.
  const float out[8] = {A[0], A[1], B[0], B[1], E3[0], E3[1], S3[0], S3[1]};
  for (int i = 0; i < 8; ++i) corners[i] = out[i];
}

void COONS_RECORD_FROM_SIDES(const float* sides, const int* starts, const float* tolerance, int32_t* record,
                             int* status) {
  coonsBuild(CoonsParams::Tangents, nullptr, sides, starts, *tolerance, record, status);
}

void COONS_RECORD_FROM_SIDES_UNIFORM(const float* sides, const int* starts, const float* tolerance, int32_t* record,
                                     int* status) {
  coonsBuild(CoonsParams::Uniform, nullptr, sides, starts, *tolerance, record, status);
}

void COONS_RECORD_FROM_SIDES_PARAMS(const float* params, const float* sides, const int* starts, const float* tolerance,
                                    int32_t* record, int* status) {
  coonsBuild(CoonsParams::Given, params, sides, starts, *tolerance, record, status);
}
