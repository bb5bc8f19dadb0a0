// Lengths, areas and volumes of geometry by Gauss quadrature.
#include "sgm/sgmmeasure.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/eval/sgmcurve.h"
#include "sgm/sgmdbread.h"
#include "geom/eval/sgmsolid.h"
#include "sgm/sgmsurface.h"

namespace {

// Four-point Gauss rule on [-1, 1].
constexpr double kMeasureGaussNodes[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                          0.8611363115940526};
constexpr double kMeasureGaussWeights[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                            0.3478548451374538};
constexpr int kMeasureCurveCells = 16;
constexpr int kMeasureSolidCells = 4;
constexpr int kMeasureKindCurve = 2;
constexpr int kMeasureKindSurface = 3;
constexpr int kMeasureKindSolid = 4;

// Gauss point g of cell c of n equal cells of [0, 1].
double measureAt(int c, int g, int n) { return (c + 0.5 + 0.5 * kMeasureGaussNodes[g]) / n; }

// The stored blob of a geometry kind; the read's status.
int measureReadBlob(int kind, int id, std::vector<int32_t>& blob) {
  int size = 0, st = 0;
  SgmDbGetBlobSize(kind, id, &size, &st);
  if (st != 0) return st;
  if (size <= 0) return SGM_STS_NO_BLOB;
  try {
    blob.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return SGM_STS_BUFFER_TOO_SMALL;
  }
  if (kind == kMeasureKindCurve)
    SgmDbGetCurve(id, size, blob.data(), &st);
  else if (kind == kMeasureKindSurface)
    SgmDbGetSurface(id, size, blob.data(), &st);
  else
    SgmDbGetSolid(id, size, blob.data(), &st);
  return st;
}

// A measure by id: the blob read, measured; the output is 0 on failure.
template <class Measure>
int measureById(int kind, int id, int unevaluated, float* out, Measure&& measure) {
  *out = 0.0f;
  std::vector<int32_t> blob;
  if (int st = measureReadBlob(kind, id, blob)) return st;
  const double value = measure(blob.data());
  if (!(value >= 0.0)) return unevaluated;
  *out = static_cast<float>(value);
  return 0;
}

}  // namespace

double SgmBlobCurveLength(const int32_t* blob) {
  float cached = 0.0f;
  std::memcpy(&cached, blob + 20, sizeof cached);
  if (cached > 0.0f) return cached;
  const int blocks = CrvevlDblBlocks(blob, 1);
  std::vector<double> r(12 * static_cast<std::size_t>(blocks > 1 ? blocks : 1));
  double length = 0.0;
  for (int c = 0; c < kMeasureCurveCells; ++c)
    for (int g = 0; g < 4; ++g) {
      int st = 0;
      CrvevlDbl(blob, measureAt(c, g, kMeasureCurveCells), 1, r.data(), &st);
      if (st != 0) return -1.0;
      length += kMeasureGaussWeights[g] * std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    }
  return 0.5 * length / kMeasureCurveCells;
}

double SgmBlobSolidVolume(const int32_t* blob) {
  constexpr int n = kMeasureSolidCells;
  double volume = 0.0;
  double r[SGM_SOLID_RESULT_DOUBLES];
  for (int ck = 0; ck < n; ++ck)
    for (int cj = 0; cj < n; ++cj)
      for (int ci = 0; ci < n; ++ci)
        for (int k = 0; k < 4; ++k)
          for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
              int st = 0;
              SolevlDbl(blob, measureAt(ci, i, n), measureAt(cj, j, n), measureAt(ck, k, n), 1, r, &st);
              if (st != 0) return -1.0;
              const double* a = r + 3;
              const double* b = r + 6;
              const double* c = r + 9;
              const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                 a[2] * (b[0] * c[1] - b[1] * c[0]);
              volume += kMeasureGaussWeights[i] * kMeasureGaussWeights[j] * kMeasureGaussWeights[k] * std::fabs(det);
            }
  return volume / (8.0 * n * n * n);
}

int SgmGetCurveLength(int curveId, float* length) {
  return measureById(kMeasureKindCurve, curveId, SGM_STS_CURVE_NOT_EVALUATED, length, SgmBlobCurveLength);
}

int SgmGetSurfaceArea(int surfaceId, float* area) {
  return measureById(kMeasureKindSurface, surfaceId, SGM_STS_SURFACE_NOT_EVALUATED, area, SgmBlobSurfaceArea);
}

int SgmGetSolidVolume(int solidId, float* volume) {
  return measureById(kMeasureKindSolid, solidId, SGM_STS_SOLID_NOT_EVALUATED, volume, SgmBlobSolidVolume);
}
