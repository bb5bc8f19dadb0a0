// The tapered station scheme: stations laid out NW = NDIMI / 11 words apart,
// the last given station in block 11, the station-count code and the end words.
#include <gtest/gtest.h>

#include <vector>

#include "elementprops/beams/BLGetProp.h"

namespace {

typedef void (*BlRoutine)(const int*, const int*, int*, const int*, const double*, const int*, double*, const int*,
                          int*);

struct BlRun {
  std::vector<double> out = std::vector<double>(BL_OUT_TAPERED, 0.0);
  int idout[4] = {};
  int error = -1;
  double w(int k) const { return out[k - 1]; }  // OUT(k)
  // Block b (1..11), word k (1..16).
  double block(int b, int k) const { return out[16 * (b - 1) + 1 + (k - 1)]; }
};

// Stations of n dimensions each: SW1, SW2, dims, NSM.
BlRun blRunStations(BlRoutine routine, int n, const std::vector<std::vector<double>>& stations) {
  const int nw = n + 3;
  std::vector<double> dim(11 * nw, 0.0);
  for (size_t s = 0; s < stations.size(); ++s) {
    dim[s * nw] = 100 + s;      // SW1
    dim[s * nw + 1] = 200 + s;  // SW2
    for (int k = 0; k < n; ++k) dim[s * nw + 2 + k] = stations[s][k];
    dim[s * nw + 2 + n] = 0.5 + s;  // NSM
  }
  BlRun r;
  const int idin[4] = {1, 1, 1, 1}, nid = 4, ndimi = 11 * nw, nout = BL_OUT_TAPERED;
  routine(idin, &nid, r.idout, &nid, dim.data(), &ndimi, r.out.data(), &nout, &r.error);
  return r;
}

// Uniform record of one station, for comparison.
std::vector<double> blUniform(BlRoutine routine, const std::vector<double>& dims) {
  std::vector<double> dim(dims);
  dim.push_back(0.0);
  std::vector<double> out(BL_PROPS_UNIFORM, 0.0);
  const int idin[2] = {1, 1}, nid = 2, ndimi = static_cast<int>(dim.size()), nout = 17;
  int idout[2], error = -1;
  routine(idin, &nid, idout, &nid, dim.data(), &ndimi, out.data(), &nout, &error);
  EXPECT_EQ(error, 0);
  return out;
}

TEST(BlTapered, ThreeAngleStations) {
  const std::vector<std::vector<double>> st = {{3, 4, 0.5, 0.3}, {2.5, 3.5, 0.4, 0.3}, {2, 3, 0.3, 0.2}};
  BlRun r = blRunStations(BMLLPD, 4, st);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.idout[2], 1);
  EXPECT_EQ(r.idout[3], 2);
  EXPECT_EQ(r.w(1), 0.0);
  // Blocks 1, 2 and 11 hold stations 1, 2 and 3, each with its own values.
  const int blocks[3] = {1, 2, 11};
  for (int s = 0; s < 3; ++s) {
    std::vector<double> u = blUniform(BRLLPD, st[s]);
    const int b = blocks[s];
    EXPECT_EQ(r.block(b, 1), 100 + s);
    EXPECT_EQ(r.block(b, 2), 200 + s);
    EXPECT_DOUBLE_EQ(r.block(b, 3), u[0]);   // AREA
    EXPECT_DOUBLE_EQ(r.block(b, 4), u[1]);   // I1
    EXPECT_DOUBLE_EQ(r.block(b, 5), u[2]);   // I2
    EXPECT_DOUBLE_EQ(r.block(b, 6), u[16]);  // I12
    EXPECT_DOUBLE_EQ(r.block(b, 7), u[3]);   // J
    EXPECT_EQ(r.block(b, 8), 0.5 + s);       // NSM
  }
  for (int b = 3; b <= 10; ++b)
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(r.block(b, k), 0.0) << b;
  // End A from station 1, end B, K1 and K2 from station 3.
  std::vector<double> u1 = blUniform(BRLLPD, st[0]), u3 = blUniform(BRLLPD, st[2]);
  EXPECT_DOUBLE_EQ(r.w(178), u3[14]);
  EXPECT_DOUBLE_EQ(r.w(179), u3[15]);
  // Angle warping constant from the leg mid-line lengths of each end.
  auto cw = [](const std::vector<double>& d) {
    const double b = d[0] - d[3] / 2, h = d[1] - d[2] / 2;
    return (h * h * h * d[3] * d[3] * d[3] + b * b * b * d[2] * d[2] * d[2]) / 36;
  };
  EXPECT_NEAR(r.w(184), cw(st[0]), 1e-12);
  EXPECT_NEAR(r.w(185), cw(st[2]), 1e-12);
  EXPECT_NE(r.w(190), r.w(192));
  // Centroid offset from the leg mid-line intersection: point C about the
  // intersection minus point C about the centroid.
  EXPECT_NEAR(r.w(190), r.block(1, 9) - u1[6], 1e-12);
  EXPECT_NEAR(r.w(191), r.block(1, 10) - u1[7], 1e-12);
}

TEST(BlTapered, StationCountCodes) {
  // Two stations: the second goes to block 11.
  BlRun two = blRunStations(BMRDPD, 1, {{1}, {2}});
  ASSERT_EQ(two.error, 0);
  EXPECT_EQ(two.idout[2], 1);
  EXPECT_EQ(two.idout[3], 1);
  EXPECT_DOUBLE_EQ(two.block(11, 3), 4 * 3.14159265358979323846);
  EXPECT_EQ(two.block(2, 3), 0.0);
  // One station: block 11 only.
  BlRun one = blRunStations(BMBRPD, 2, {{2, 3}});
  ASSERT_EQ(one.error, 0);
  EXPECT_EQ(one.idout[2], -1);
  EXPECT_EQ(one.block(1, 3), 0.0);
  EXPECT_EQ(one.block(11, 3), 6.0);
  // Eleven stations: every block in order; SW2 of stations 10 and 11 differ.
  std::vector<std::vector<double>> eleven;
  for (int s = 0; s < 11; ++s) eleven.push_back({1.0 + s});
  BlRun all = blRunStations(BMRDPD, 1, eleven);
  ASSERT_EQ(all.error, 0);
  EXPECT_EQ(all.idout[2], 10);
  EXPECT_EQ(all.idout[3], 0);
  for (int b = 1; b <= 11; ++b) EXPECT_DOUBLE_EQ(all.block(b, 3), 3.14159265358979323846 * b * b);
}

TEST(BlTapered, FailingSecondStation) {
  BlRun r = blRunStations(BMLLPD, 4, {{3, 4, 0.5, 0.3}, {3, 4, 0.5, 3}, {2, 3, 0.3, 0.2}});
  EXPECT_EQ(r.error, 5107);
  EXPECT_EQ(r.idout[2], 1);
  EXPECT_EQ(r.idout[3], 2);
  EXPECT_GT(r.block(1, 3), 0.0);
  EXPECT_GT(r.w(184), 0.0);         // end A written
  EXPECT_EQ(r.block(2, 1), 101.0);  // SW1, SW2 copied before the test
  EXPECT_EQ(r.block(2, 3), 0.0);
  EXPECT_EQ(r.w(178), 0.0);
  EXPECT_EQ(r.w(185), 0.0);
  // The later types copy nothing of a failing station.
  BlRun b1 =
      blRunStations(BMB1PD, 6, {{4, 6, 0.5, 1, 0.25, 0.75}, {4, 1, 0.5, 1, 0.25, 0.75}, {3, 5, 0.5, 0.5, 0.5, 0.5}});
  EXPECT_EQ(b1.error, 5217);
  EXPECT_EQ(b1.idout[2], 1);
  EXPECT_EQ(b1.idout[3], 2);
  EXPECT_NE(b1.w(184), 0.0);
  EXPECT_EQ(b1.block(2, 1), 0.0);
  EXPECT_EQ(b1.w(178), 0.0);
  EXPECT_EQ(b1.w(185), 0.0);
}

TEST(BlTapered, TerminatorWordsOfT1AndT2) {
  // T2 ends on its fourth dimension: the third station's A = 0 ends the list.
  BlRun t2 = blRunStations(BMT2PD, 4, {{3, 4, 0.5, 1}, {2, 3, 0.5, 1}, {3, 4, 0.5, 0}, {3, 4, 0.5, 1}});
  ASSERT_EQ(t2.error, 0);
  EXPECT_EQ(t2.idout[2], 1);
  EXPECT_EQ(t2.idout[3], 1);
  EXPECT_NEAR(t2.w(185), 0.584635416667, 1e-10);
  EXPECT_NEAR(t2.w(192), 1.071428571429, 1e-10);
  // T1 ends on its second dimension.
  BlRun t1 = blRunStations(BMT1PD, 4, {{4, 3, 0.5, 1}, {3, 2, 0.5, 1}});
  ASSERT_EQ(t1.error, 0);
  EXPECT_NEAR(t1.block(1, 10), 0.25, 1e-12);
  EXPECT_NEAR(t1.w(184), 1.009114583333, 1e-10);
  EXPECT_NEAR(t1.w(185), 0.33984375, 1e-12);
  EXPECT_NEAR(t1.w(191), -1.05, 1e-12);
  EXPECT_NEAR(t1.w(178), 0.428571428571, 1e-10);
}

TEST(BlTapered, DispatcherLayoutZeroRadius) {
  // One section with a zero first dimension: code -2, the station goes to
  // block 11 and fails its test.
  const double dim[4] = {0, 0, 0, 0};
  double out[BL_OUT_TAPERED] = {};
  int idout[4] = {}, error = 0;
  const int idin[4] = {1, 1, 1, 1}, nid = 4, ndimi = 4, nout = BL_OUT_TAPERED;
  BMRDPD(idin, &nid, idout, &nid, dim, &ndimi, out, &nout, &error);
  EXPECT_EQ(error, 5101);
  EXPECT_EQ(idout[2], -2);
  EXPECT_EQ(idout[3], 0);
  // Equal SW2 words of stations 10 and 11 (the same word): code 9.
  const double rod[4] = {0, 0, 1, 0};
  BMRDPD(idin, &nid, idout, &nid, rod, &ndimi, out, &nout, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(idout[2], 9);
  EXPECT_EQ(out[177], 0.9);
}

TEST(BlTapered, StatCount) {
  const int cases[][3] = {{2, 1, 1}, {3, 1, 2}, {0, -2, 0}, {1, -1, 0}, {7, 5, 0}};
  for (const auto& c : cases) {
    int a = 99, b = 99;
    BLSTATCOUNT(&a, &b, &c[0]);
    EXPECT_EQ(a, c[1]);
    EXPECT_EQ(b, c[2]);
  }
}

}  // namespace
