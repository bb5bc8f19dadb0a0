// Sampled bounding box of a curve.
#include "sgm/sgmboxcrv.h"

#include "geom/eval/sgmcurve.h"

namespace {

constexpr int kBoxcrvSamples = 11;
constexpr double kBoxcrvMarginRatio = 0.025;
constexpr float kBoxcrvEmpty = 1e36f;

}  // namespace

void SgmBoxcrv(const int32_t* blob, float* box) {
  float lo[3] = {kBoxcrvEmpty, kBoxcrvEmpty, kBoxcrvEmpty};
  float hi[3] = {-kBoxcrvEmpty, -kBoxcrvEmpty, -kBoxcrvEmpty};
  int accepted = 0;
  for (int i = 0; i < kBoxcrvSamples; ++i) {
    const float t = 0.1f * static_cast<float>(i);
    float point[12];
    int status = 0;
    SgmCurveEvaluate(blob, t, 0, point, &status);
    if (status > 0) continue;
    ++accepted;
    for (int k = 0; k < 3; ++k) {
      // A coordinate that does not compare (NaN) replaces the running value.
      if (!(point[k] >= lo[k])) lo[k] = point[k];
      if (!(point[k] <= hi[k])) hi[k] = point[k];
    }
  }
  if (accepted == 0) return;
  for (int k = 0; k < 3; ++k) {
    const float margin = static_cast<float>(kBoxcrvMarginRatio * static_cast<double>(hi[k] - lo[k]));
    const float low = lo[k] - margin, high = hi[k] + margin;
    if (low < box[k]) box[k] = low;
    if (high > box[k + 3]) box[k + 3] = high;
  }
}

void SGM_BOXCRV(const int32_t* blob, float* box) { SgmBoxcrv(blob, box); }
