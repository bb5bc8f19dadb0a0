// A surface closed in u split by a curve that crosses its seam once: the
// curve's image in the unit square is given as straight pieces, and the
// three regions are stored as surfaces of the plane z = 0 over [0, 1]^2,
// whose areas equal the regions' areas in the square (worked by hand).
#include "solidtools/trace/tracesplitseam.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmsurface.h"
#include "solidtools/trace/tracesplitloops.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/intersect/ixocct.h"

namespace tracesplitseam_test {
namespace {

using Pt = std::array<float, 2>;

class TraceSplitSeam : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterSurfaceFormHooks();
    SgmRegisterGeomServiceHooks();
    result_.assign(100000, 0);
  }
  // The plane at height z, so that the regions of one case share no edge
  // with those of another (the writers would keep the earlier ones).
  void planeAt(double z) {
    plane_ = ixocct::plane(z, 0.0, 1.0, 0.0, 1.0).blob;
    plane_[22] = 1;  // closed in u
  }
  // Pieces of one straight segment each.
  struct Run {
    std::vector<float> segs;
    std::vector<int> pieces;
  };
  static Run pieces(const std::vector<std::pair<Pt, Pt>>& lines) {
    Run run;
    for (const auto& [a, b] : lines) {
      float box[4] = {2, -1, 2, -1}, s[12];
      UV_LINE_SEGMENT(&a[0], &a[1], &b[0], &b[1], box, s);
      run.segs.insert(run.segs.end(), s, s + 12);
      run.pieces.push_back(1);
    }
    return run;
  }
  // Pieces each a polyline of straight segments.
  static Run polylines(const std::vector<std::vector<Pt>>& lines) {
    Run run;
    for (const auto& l : lines) {
      for (size_t k = 0; k + 1 < l.size(); ++k) {
        float box[4] = {2, -1, 2, -1}, sg[12];
        UV_LINE_SEGMENT(&l[k][0], &l[k][1], &l[k + 1][0], &l[k + 1][1], box, sg);
        run.segs.insert(run.segs.end(), sg, sg + 12);
      }
      run.pieces.push_back(static_cast<int>(l.size()) - 1);
    }
    return run;
  }
  // Splits and gives the status, the count and the stored regions' areas.
  int split(const Run& run, int start, int end, int* count, std::vector<double>* areas) {
    const int n = static_cast<int>(run.pieces.size()), nSeg = static_cast<int>(run.segs.size() / 12);
    std::vector<float> segs(12 * static_cast<size_t>(SplitSeamSegmentRoom(nSeg)), 0.0f);
    std::copy(run.segs.begin(), run.segs.end(), segs.begin());
    std::vector<float> work(static_cast<size_t>(SplitSeamWorkReals(nSeg)), 0.0f);
    int ids[3] = {0, 0, 0}, args[4] = {0, 0, 0, 0}, status = -1;
    const float tol = 0.001f;
    const int orient = 0, closedU = 1, closedV = 0;
    *count = -1;
    SPLIT_SURFACE_ACROSS_SEAM(ids, args, plane_.data(), &tol, &start, &end, &nSeg, &n, run.pieces.data(), &orient,
                              &closedU, &closedV, segs.data(), work.data(), count, result_.data(), &status);
    areas->clear();
    for (int k = 0; k < *count; ++k) {
      int id = 0;
      const int32_t* stored = nullptr;
      if (DbGetSurfaceIdFromLabel(ids[k], &id) != 0 || DbGetSurfaceBlob(id, &stored) != 0) {
        areas->push_back(-1);
        continue;
      }
      areas->push_back(SgmBlobSurfaceArea(stored));
    }
    return status;
  }
  std::vector<int32_t> plane_, result_;
};

TEST_F(TraceSplitSeam, OneCrossingGivesThreeRegions) {
  struct Case {
    const char* what;
    std::vector<std::pair<Pt, Pt>> lines;
    int start, end;
    std::array<double, 3> areas;
  };
  const Case cases[] = {
      // From (0.5, 0) on side 4 to the seam at (0, 0.5), on from (1, 0.5)
      // to (0.5, 1) on side 2: the middle band, then the two corners.
      {"part A ends on side 1", {{{0.5f, 0}, {0, 0.5f}}, {{1, 0.5f}, {0.5f, 1}}}, 4, 2, {0.75, 0.125, 0.125}},
      // The mirror image: part A ends on side 3.
      {"part A ends on side 3", {{{0.5f, 0}, {1, 0.5f}}, {{0, 0.5f}, {0.5f, 1}}}, 4, 2, {0.75, 0.125, 0.125}},
      // Part A ends at u = 0.00009, within the seam's reach.
      {"end just off the seam", {{{0.5f, 0}, {0.00009f, 0.5f}}, {{1, 0.5f}, {0.5f, 1}}}, 4, 2, {0.75, 0.125, 0.125}},
  };
  double z = 0;
  for (const Case& c : cases) {
    planeAt(z++);
    int count = 0;
    std::vector<double> areas;
    EXPECT_EQ(split(pieces(c.lines), c.start, c.end, &count, &areas), 0) << c.what;
    ASSERT_EQ(count, 3) << c.what;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(areas[static_cast<size_t>(k)], c.areas[static_cast<size_t>(k)], 1e-3) << c.what << " " << k;
  }
}

// A curve that leaves the seam side 1 and comes back to it, then goes on
// from side 3 and ends on side 3: the two lenses against the sides
// (triangles of areas 0.06 and 0.045) and the rest of the square.
TEST_F(TraceSplitSeam, CurveReturningToItsStartSide) {
  planeAt(10);
  const Run run = polylines({{{0, 0.2f}, {0.3f, 0.4f}, {0, 0.6f}}, {{1, 0.6f}, {0.7f, 0.75f}, {1, 0.9f}}});
  int count = 0;
  std::vector<double> areas;
  EXPECT_EQ(split(run, 1, 3, &count, &areas), 0);
  ASSERT_EQ(count, 3);
  const double want[3] = {0.895, 0.06, 0.045};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(areas[static_cast<size_t>(k)], want[k], 1e-3) << k;
}

TEST_F(TraceSplitSeam, CurvesThatDoNotCrossOnceStoreNothing) {
  struct Case {
    const char* what;
    std::vector<std::pair<Pt, Pt>> lines;
    int start, end;
  };
  const Case cases[] = {
      {"three seam ends",
       {{{0.5f, 0}, {0, 0.2f}}, {{1, 0.2f}, {0, 0.5f}}, {{1, 0.5f}, {0, 0.8f}}, {{1, 0.8f}, {0.5f, 1}}},
       4,
       2},
      {"seam crossing only at the end", {{{0.5f, 0}, {0.5f, 0.5f}}, {{0.5f, 0.5f}, {0, 1}}}, 4, 1},
      {"end at u = 0.00011 is off the seam", {{{0.5f, 0}, {0.00011f, 0.5f}}, {{1, 0.5f}, {0.5f, 1}}}, 4, 2},
      {"starts where part A ends, ends beside", {{{0, 0.2f}, {0, 0.6f}}, {{1, 0.6f}, {0.5f, 1}}}, 1, 2},
  };
  planeAt(0);
  for (const Case& c : cases) {
    int count = 0;
    std::vector<double> areas;
    EXPECT_EQ(split(pieces(c.lines), c.start, c.end, &count, &areas), 1) << c.what;
    EXPECT_EQ(count, 0) << c.what;
  }
}

}  // namespace
}  // namespace tracesplitseam_test
