// Cubic records of curves, patches and cells evaluated by dimension and
// derivative flag, against the polynomials they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sgm/sgmcubicrec.h"

namespace sgmcubicrectest {

constexpr float kSentinel = 99.0f;

// Coefficient index of u^p v^q in a patch block (4b + c with c = 3 - p,
// b = 3 - q) and of u^p v^q w^r in a cell block (16a + 4b + c).
int patchIndex(int p, int q) { return 4 * (3 - q) + (3 - p); }
int cellIndex(int p, int q, int r) { return 16 * (3 - r) + 4 * (3 - q) + (3 - p); }

std::vector<float> evaluate(int kind, int dimension, const std::vector<float>& record, std::vector<float> params,
                            int flag) {
  std::vector<float> out(24, kSentinel);
  EXPECT_EQ(CUBIC_RECORD_EVAL(&kind, &dimension, record.data(), params.data(), &flag, out.data()), 0);
  return out;
}

void expectValues(const std::vector<float>& got, const std::vector<double>& want, const char* what) {
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-5) << what << " [" << i << "]";
  for (std::size_t i = want.size(); i < got.size(); ++i) EXPECT_EQ(got[i], kSentinel) << what << " [" << i << "]";
}

TEST(CubicRecordEval, CurveValueAndTangent) {
  // x = 2t^3 - t + 1, y = t^2, z = -3t + 4.
  const std::vector<float> record = {2, 0, -1, 1, 0, 1, 0, 0, 0, 0, -3, 4};
  const double t = 0.4;
  expectValues(evaluate(1, 1, record, {0.4f}, 0), {2 * t * t * t - t + 1, t * t, -3 * t + 4}, "point");
  expectValues(evaluate(1, 1, record, {0.4f}, 1),
               {2 * t * t * t - t + 1, t * t, -3 * t + 4, 6 * t * t - 1, 2 * t, -3, 0, 0, 0, 0, 0, 0}, "tangent");
}

TEST(CubicRecordEval, PatchByBasisKind) {
  // x = u^3 v + 2 u v^2 + u v, y = u + v, z = u^2 v^2 + 3 u^3.
  std::vector<float> record(48, 0.0f);
  record[patchIndex(3, 1)] = 1, record[patchIndex(1, 2)] = 2, record[patchIndex(1, 1)] = 1;
  record[16 + patchIndex(1, 0)] = 1, record[16 + patchIndex(0, 1)] = 1;
  record[32 + patchIndex(2, 2)] = 1, record[32 + patchIndex(3, 0)] = 3;
  const double u = 0.3, v = 0.7;
  const std::vector<double> cubic = {u * u * u * v + 2 * u * v * v + u * v,
                                     u + v,
                                     u * u * v * v + 3 * u * u * u,
                                     3 * u * u * v + 2 * v * v + v,
                                     1,
                                     2 * u * v * v + 9 * u * u,
                                     u * u * u + 4 * u * v + u,
                                     1,
                                     2 * u * u * v,
                                     3 * u * u + 4 * v + 1,
                                     0,
                                     4 * u * v};
  expectValues(evaluate(1, 2, record, {0.3f, 0.7f}, 0), {cubic[0], cubic[1], cubic[2]}, "cubic point");
  expectValues(evaluate(1, 2, record, {0.3f, 0.7f}, 1), cubic, "cubic derivatives");
  // Kinds outside 1-3 act as 1.
  expectValues(evaluate(7, 2, record, {0.3f, 0.7f}, 0), {cubic[0], cubic[1], cubic[2]}, "kind 7");
  // Linear (kind 2): only the terms of degree at most one in each parameter.
  expectValues(evaluate(2, 2, record, {0.3f, 0.7f}, 0), {u * v, u + v, 0}, "bilinear point");
  expectValues(evaluate(2, 2, record, {0.3f, 0.7f}, 1), {u * v, u + v, 0, v, 1, 0, u, 1, 0, 1, 0, 0},
               "bilinear derivatives");
  // Quadratic (kind 3): degree at most two in each parameter.
  expectValues(evaluate(3, 2, record, {0.3f, 0.7f}, 0), {2 * u * v * v + u * v, u + v, u * u * v * v},
               "biquadratic point");
}

TEST(CubicRecordEval, CellValueAndMixedPartials) {
  // x = u v w + w^3, y = u^2 v, z = v w^2 + u.
  std::vector<float> record(192, 0.0f);
  record[cellIndex(1, 1, 1)] = 1, record[cellIndex(0, 0, 3)] = 1;
  record[64 + cellIndex(2, 1, 0)] = 1;
  record[128 + cellIndex(0, 1, 2)] = 1, record[128 + cellIndex(1, 0, 0)] = 1;
  const double u = 0.2, v = 0.5, w = 0.9;
  const std::vector<double> want = {u * v * w + w * w * w,
                                    u * u * v,
                                    v * w * w + u,  // point
                                    v * w,
                                    2 * u * v,
                                    1,  // d/du
                                    u * w,
                                    u * u,
                                    w * w,  // d/dv
                                    u * v + 3 * w * w,
                                    0,
                                    2 * v * w,  // d/dw
                                    w,
                                    2 * u,
                                    0,  // d2/dudv
                                    v,
                                    0,
                                    0,  // d2/dudw
                                    u,
                                    0,
                                    2 * w};  // d2/dvdw
  expectValues(evaluate(1, 3, record, {0.2f, 0.5f, 0.9f}, 0), {want[0], want[1], want[2]}, "cell point");
  expectValues(evaluate(1, 3, record, {0.2f, 0.5f, 0.9f}, 1), want, "cell partials");
}

TEST(CubicRecordEval, OtherDimensionsAndFlagsWriteNothing) {
  const std::vector<float> record(192, 1.0f);
  expectValues(evaluate(1, 4, record, {0.5f, 0.5f, 0.5f}, 0), {}, "dimension 4");
  expectValues(evaluate(1, 2, record, {0.5f, 0.5f}, 2), {}, "flag 2");
  expectValues(evaluate(1, 0, record, {0.5f}, 1), {}, "dimension 0");
}

}  // namespace sgmcubicrectest
