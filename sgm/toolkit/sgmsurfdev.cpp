/*
 * Finds how far one surface lies from another by projecting grid samples and keeping the largest
 * gap. The entries share sdMeasure, whose entry number decides which surface is sampled and
 * whether it may stop early. The target is prepared once, its handle serves every projection, and
 * it is released after the loops, including after a failed evaluation.
 */
#include "sgm/toolkit/sgmsurfdev.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmlsqplane.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kSdBreaks = 1000;
constexpr float kSdFailed = 1e10f;

// list holds the nu values of u followed directly by the nv values of v: with nu = 3 the second v
// is list[4].
struct SdGrid {
  std::vector<float> list = std::vector<float>(kSdBreaks + 4);
  int nu = 0, nv = 0;
};

bool sdSplit(const int32_t* s, float tol, SdGrid& g) {
  int st = 0;
  const int room = kSdBreaks;
  SURFACE_SPLIT_UV(s, &tol, &room, &g.nu, &g.nv, g.list.data(), &st);
  return st == 0;
}

void sdMeasure(int entry, const int32_t* a, const int32_t* b, float tol, float threshold, float* result) {
  *result = -1.0f;
  SdGrid ga, gb;
  if (!sdSplit(a, tol, ga)) {
    *result = kSdFailed;
    return;
  }
  const SdGrid* grid = &ga;
  const int32_t* sampled = a;
  const int32_t* target = b;
  if (entry != 1) {
    if (!sdSplit(b, tol, gb)) {
      *result = kSdFailed;
      return;
    }
    // The finer grid wins and its owner becomes the target: with 9 breaks in a and 6 in b, b is
    // sampled on a's grid. On a tie a is sampled on b's grid.
    if (ga.nu + ga.nv > gb.nu + gb.nv) {
      grid = &ga, sampled = b, target = a;
    } else {
      grid = &gb, sampled = a, target = b;
    }
  }
  MemWordIndex handle = 0;
  int st = 0;
  SGM_GEN_SRF_PRP(target, &handle, &st);
  if (st != 0) {
    *result = kSdFailed;
    return;
  }
  float rowU = -1.0f, rowV = -1.0f;
  bool stop = false;
  for (int j = 0; j < grid->nv && !stop; ++j) {
    // Each projection starts from the previous sample's foot point, and each row from the foot of
    // the row before's first sample, which is nearer than the end of that row.
    float gu = rowU, gv = rowV;
    for (int i = 0; i < grid->nu && !stop; ++i) {
      const float u = grid->list[static_cast<std::size_t>(i)];
      const float v = grid->list[static_cast<std::size_t>(grid->nu + j)];
      float p[24];
      int est = 0;
      const int zero = 0;
      SGM_SURFACE_EVALUATE(sampled, &u, &v, &zero, p, &est);
      if (est == 1) {
        *result = kSdFailed;
        stop = true;
        break;
      }
      float r[12];
      SGM_MDPTSFX(p, target, &handle, &gu, &gv, r);
      if (i == 0) rowU = gu, rowV = gv;
      const double d[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
      // r[3] to r[5] is a normal of any length, so the product is divided by that length: a gap of
      // (0, 0, 2) with normal (0, 0, 4) gives 8 / 4 = 2. A vanishing normal skips the division and
      // adds practically nothing.
      const double dw = d[0] * r[3] + d[1] * r[4] + d[2] * r[5];
      const double w2 =
          static_cast<double>(r[3]) * r[3] + static_cast<double>(r[4]) * r[4] + static_cast<double>(r[5]) * r[5];
      const float dist = static_cast<float>(w2 > 1e-20 ? std::fabs(dw) / std::sqrt(w2) : std::fabs(dw));
      *result = std::max(*result, dist);
      // After an early stop the result is merely the first maximum above the threshold, not the
      // largest distance.
      if (entry != 3 && *result > threshold) stop = true;
    }
  }
  if (handle != 0) MEM_FREE_REAL(&handle);
}

}  // namespace

void SURFACE_POINT_PROJECT_E1(const int32_t* a, const int32_t* b, const float* tolerance, const float* threshold,
                              float* result) {
  sdMeasure(1, a, b, *tolerance, *threshold, result);
}
void SURFACE_POINT_PROJECT_E2(const int32_t* a, const int32_t* b, const float* tolerance, const float* threshold,
                              float* result) {
  sdMeasure(2, a, b, *tolerance, *threshold, result);
}
void SURFACE_POINT_PROJECT_E3(const int32_t* a, const int32_t* b, const float* tolerance, float* result) {
  sdMeasure(3, a, b, *tolerance, 0.0f, result);
}
float SurfacePointProjectE3(const int32_t* a, const int32_t* b, float tolerance) {
  float r = 0.0f;
  SURFACE_POINT_PROJECT_E3(a, b, &tolerance, &r);
  return r;
}
