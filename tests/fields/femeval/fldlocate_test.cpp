// Location of points in FEM elements: element maps, candidate search and the
// located coordinates.
#include "fields/femeval/fldlocate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "fem/elemmap.h"
#include "tests/fem/femtopotest.h"

namespace {

using femtopotest::FemTopoSession;
using femtopotest::standardTopologies;
using femtopotest::TopologyRow;

// Node positions of a distorted element of a topology: its natural
// coordinates bent by a smooth map, jittered, and moved to `offset`.
std::vector<double> distortedNodes(const TopologyRow& t, std::mt19937* rng, double offset) {
  // The jitter is small against the element's size, so the shape is disturbed but keeps its
  // general form. The generator comes in by pointer so that its sequence runs on from one element
  // to the next, while the fixed seeds keep runs repeatable.
  std::uniform_real_distribution<double> jitter(-0.04, 0.04);
  std::vector<double> xyz(3 * static_cast<size_t>(t.nodes));
  for (int k = 0; k < t.nodes; ++k) {
    double n[3] = {0, 0, 0};
    // Axes beyond the topology's dimension stay 0, so the formulas below serve curves, surfaces
    // and solids alike.
    for (int a = 0; a < t.dimension; ++a) n[a] = t.coords[static_cast<size_t>(k) * t.dimension + a];
    // Curves and surfaces bend out of their line and plane.
    const double x = 2.0 * n[0] + 0.3 * n[1] + offset;
    const double y = 1.5 * n[1] + 0.2 * n[0] * n[0];
    const double z = t.dimension == 3 ? 1.2 * n[2] + 0.1 * n[0] * n[1] : 0.3 * n[0] * n[0] + 0.2 * n[1];
    xyz[3 * k] = x + jitter(*rng);
    xyz[3 * k + 1] = y + jitter(*rng);
    xyz[3 * k + 2] = z + jitter(*rng);
  }
  return xyz;
}

// Checks the analytic derivatives, d[k][c] for component c along local axis k, against central
// differences of the same map.
TEST_F(FemTopoSession, ElementMapDerivativesMatchFiniteDifferences) {
  std::mt19937 rng(7);
  for (const TopologyRow& t : standardTopologies()) {
    if (t.dimension == 0) continue;
    SCOPED_TRACE(t.name);
    const std::vector<double> xyz = distortedNodes(t, &rng, 0.0);
    FemElemMap map;
    ASSERT_EQ(FemElemMapBuild(t.shape, t.nodes, xyz.data(), nullptr, &map), 0);
    const double u[3] = {0.31, 0.47, 0.62};
    double x[3], d[3][3];
    FemElemMapEval(map, u, x, d);
    for (int k = 0; k < t.dimension; ++k) {
      const double h = 1e-6;
      // Both copies start from u, because just one axis may be stepped at a time.
      double up[3] = {u[0], u[1], u[2]}, um[3] = {u[0], u[1], u[2]}, xp[3], xm[3];
      up[k] += h;
      um[k] -= h;
      FemElemMapEval(map, up, xp, nullptr);
      FemElemMapEval(map, um, xm, nullptr);
      // The error of a central difference shrinks with h squared, and with h = 1e-6 the rounding
      // error stays far below the tolerance of 1e-7.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(d[k][c], (xp[c] - xm[c]) / (2 * h), 1e-7) << "axis " << k;
    }
  }
}

TEST_F(FemTopoSession, ElementMapsPassThroughTheirNodes) {
  std::mt19937 rng(3);
  for (const TopologyRow& t : standardTopologies()) {
    if (t.dimension == 0) continue;
    SCOPED_TRACE(t.name);
    const std::vector<double> xyz = distortedNodes(t, &rng, 0.0);
    FemElemMap map;
    ASSERT_EQ(FemElemMapBuild(t.shape, t.nodes, xyz.data(), nullptr, &map), 0);
    int dim = 0, order = 0, n = 0, grid[64];
    ASSERT_EQ(FEM_PARAM_ELEM_LAYOUT(&t.code, &dim, &order, &n, grid), 0);
    for (int k = 0; k < t.nodes; ++k) {
      double u[3] = {0, 0, 0}, x[3];
      // The grid numbers are 1-based, hence the -1. Dividing by order - 1 spreads the grid indices
      // over 0 to 1: with order 3, the indices 0, 1, 2 become 0, 0.5 and 1.
      for (int a = 0; a < dim; ++a) u[a] = map.index[grid[k] - 1][a] / static_cast<double>(order - 1);
      FemElemMapEval(map, u, x, nullptr);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[c], xyz[3 * k + c], 1e-12) << "node " << k + 1;
    }
  }
}

// Elements of every topology side by side, each distorted; points mapped into
// them come back with their element and local coordinates.
TEST_F(FemTopoSession, PointsMappedIntoDistortedElementsAreLocatedAgain) {
  std::mt19937 rng(11);
  FldElemData elems;
  // This is the stride of nodeIds and rows: each element takes 20 slots whatever its node count,
  // and the unused ones hold id 0 and row -1.
  elems.maxNodes = 20;
  std::vector<double> nodeXyz;
  std::vector<int> rows;
  std::vector<double> points, expectLocal;
  std::vector<int> expectElement;
  std::vector<bool> folded;
  int pos = 0;
  for (const TopologyRow& t : standardTopologies()) {
    ++pos;
    // Moves each element a further 5 along x, so that a sampled point belongs to one element and
    // the expected answer is unique.
    const std::vector<double> xyz = distortedNodes(t, &rng, 5.0 * pos);
    // Ids differ from positions on purpose: the search reports the 1-based position, so an id
    // returned by mistake would not match.
    elems.ids.push_back(100 + pos);
    elems.shapes.push_back(t.shape);
    elems.nodeCounts.push_back(t.nodes);
    for (int k = 0; k < elems.maxNodes; ++k) {
      const bool has = k < t.nodes;
      elems.nodeIds.push_back(has ? 1000 * pos + k + 1 : 0);
      // The first row of this element is the number of nodes stored so far, so the coordinates may
      // be appended only after this loop.
      rows.push_back(has ? static_cast<int>(nodeXyz.size() / 3) + k : -1);
    }
    nodeXyz.insert(nodeXyz.end(), xyz.begin(), xyz.end());
    FemElemMap map;
    ASSERT_EQ(FemElemMapBuild(t.shape, t.nodes, xyz.data(), nullptr, &map), 0) << t.name;
    const double samples[][3] = {{0.2, 0.3, 0.4}, {0.5, 0.5, 0.5}, {0.75, 0.15, 0.6}, {0.4, 0.8, 0.25}};
    for (const auto& s : samples) {
      double x[3], d[3][3];
      FemElemMapEval(map, s, x, d);
      if (t.dimension == 3) {
        // The determinant of the map's derivatives. A value of zero or below means that the map is
        // folded or flat at the sample, so local coordinates cannot be compared there.
        const double det = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                           d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                           d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
        // The quadratic tetrahedron on its collapsed grid folds over
        // away from its first corner: there a point has several local
        // coordinates, and only the point itself is compared.
        folded.push_back(det <= 0.0);
        if (det <= 0.0) {
          EXPECT_STREQ(t.name, "Tet10");
        }
      } else {
        folded.push_back(false);
      }
      points.insert(points.end(), x, x + 3);
      expectElement.push_back(pos);
      // Unused axes are padded to keep three values for each point; the comparison further down
      // stops at the topology's dimension.
      for (int a = 0; a < 3; ++a) expectLocal.push_back(a < t.dimension ? s[a] : 0.0);
      if (t.dimension == 0) expectLocal[expectLocal.size() - 3] = 1.0;
    }
  }
  elems.count = pos;
  FldLocateSettings settings;
  settings.distTol = 1e-6;
  settings.paramTol = 1e-6;
  FldLocated out;
  const int n = static_cast<int>(expectElement.size());
  ASSERT_EQ(FldLocatePoints(elems, rows.data(), nodeXyz.data(), n, points.data(), settings, &out), 0);
  for (int p = 0; p < n; ++p) {
    // Turns the 1-based position back into an index of the topology table, which was walked in the
    // same order.
    const int e = expectElement[p] - 1;
    SCOPED_TRACE(testing::Message() << standardTopologies()[e].name << " point " << p);
    ASSERT_EQ(out.element[p], expectElement[p]);
    EXPECT_EQ(out.outside[p], 0);
    // Compared exactly: a point found inside reports a distance of 0, not a small rounding
    // remainder.
    EXPECT_EQ(out.distance[p], 0.0);
    for (int a = 0; a < standardTopologies()[e].dimension && !folded[p]; ++a) {
      EXPECT_NEAR(out.local[3 * p + a], expectLocal[3 * p + a], 1e-9);
    }
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(out.projected[3 * p + a], points[3 * p + a], 1e-9);
  }
  EXPECT_EQ(out.withoutElement + out.beyondLimit + out.beyondTolerance, 0);
}

// The power form of every element map reproduces the map, and the
// foot-point search from a nearby start finds the local coordinates of a
// point of the element (and of a point moved off a curve or surface along
// its normal).
TEST_F(FemTopoSession, FootPointSearchOnThePowerFormOfEachElement) {
  std::mt19937 rng(5);
  for (const TopologyRow& t : standardTopologies()) {
    if (t.dimension == 0) continue;
    SCOPED_TRACE(t.name);
    const std::vector<double> xyz = distortedNodes(t, &rng, 0.0);
    FemElemMap map;
    ASSERT_EQ(FemElemMapBuild(t.shape, t.nodes, xyz.data(), nullptr, &map), 0);
    // Room for the largest case, a solid with 3 components of 64 coefficients.
    float coeffs[192];
    FldElemPowerForm(map, coeffs);
    const double u[3] = {0.35, 0.55, 0.45};
    double x[3], d[3][3];
    FemElemMapEval(map, u, x, d);
    // The power sums at u against the map.
    const int per = t.dimension == 1 ? 4 : (t.dimension == 2 ? 16 : 64);
    // Each component has its own block of 4, 16 or 64 coefficients, highest powers first. Index 0
    // belongs to the cubic term in each axis and the last index to the constant, so for a surface
    // coefficient 15 of a block is the constant.
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < (t.dimension == 3 ? 4 : 1); ++k)
        for (int j = 0; j < (t.dimension >= 2 ? 4 : 1); ++j)
          for (int i = 0; i < 4; ++i)
            sum += coeffs[per * c + 16 * k + i + 4 * j] * std::pow(u[0], 3 - i) *
                   (t.dimension >= 2 ? std::pow(u[1], 3 - j) : 1.0) * (t.dimension == 3 ? std::pow(u[2], 3 - k) : 1.0);
      // The coefficients are floats, which limits how closely the sum can follow the map.
      EXPECT_NEAR(sum, x[c], 1e-5);
    }
    double target[3] = {x[0], x[1], x[2]};
    if (t.dimension == 2) {
      // Off the surface along its normal by a tenth of the element.
      double n[3] = {d[0][1] * d[1][2] - d[0][2] * d[1][1], d[0][2] * d[1][0] - d[0][0] * d[1][2],
                     d[0][0] * d[1][1] - d[0][1] * d[1][0]};
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // The division by len makes the shift 0.02 whatever the size of the normal. Moving along the
      // normal leaves the foot point where it was, so u remains the expected answer.
      for (int c = 0; c < 3; ++c) target[c] += 0.02 * n[c] / len;
    }
    // Starts 0.08 off in each axis, with mixed signs, at (0.43, 0.47, 0.53), so the search must
    // really move to reach u.
    const double start[3] = {u[0] + 0.08, u[1] - 0.08, u[2] + 0.08};
    double found[3] = {-1, -1, -1};
    ASSERT_TRUE(FldElemFootPoint(map, target, start, 50, found));
    for (int a = 0; a < t.dimension; ++a) EXPECT_NEAR(found[a], u[a], t.dimension == 2 ? 2e-3 : 2e-4) << a;
  }
}

// A block of unit hexahedra (boxes and centres only).
struct HexBlock {
  int elements = 0;
  std::vector<double> boxes, centres;
  // Lays out the arrays as the candidate searches read them: seven values for each box, with low
  // and high bounds paired by axis and then the diagonal, and three for each centre. The cell at
  // (2, 0, 1) stores 2, 3, 0, 1, 1, 2 and the square root of 3.
  explicit HexBlock(int n) {
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const double lo[3] = {double(i), double(j), double(k)};
          for (int a = 0; a < 3; ++a) {
            boxes.push_back(lo[a]);
            boxes.push_back(lo[a] + 1.0);
          }
          boxes.push_back(std::sqrt(3.0));
          for (int a = 0; a < 3; ++a) centres.push_back(lo[a] + 0.5);
          ++elements;
        }
  }
};

TEST(FldCandidates, GridFindsExactlyTheElementsABruteForceScanFinds) {
  const HexBlock block(9);
  const int E = block.elements;
  // Sized for all 729 elements, the most a search could return.
  std::vector<double> ratios(E), allRatios(E);
  std::vector<int> positions(E), allPositions(E);
  std::mt19937 rng(5);
  // The range reaches 2 beyond the block on both sides, so points outside it are tried as well.
  std::uniform_real_distribution<double> coord(-2.0, 11.0);
  for (int trial = 0; trial < 200; ++trial) {
    const double p[3] = {coord(rng), coord(rng), coord(rng)};
    for (int withBox = 0; withBox < 2; ++withBox) {
      int found = 0;
      if (withBox) {
        // The flag is true in the first trial only; later trials query the same unchanged block.
        // Unlike the scan below, this search also requires the point to lie in the element's box.
        FldCandidatesGrid(trial == 0, E, 1.0, p, E, block.centres.data(), block.boxes.data(), ratios.data(),
                          positions.data(), &found);
      } else {
        FldCandidatesScan(0, E, 1.0, p, E, block.centres.data(), block.boxes.data(), ratios.data(), positions.data(),
                          &found);
      }
      FldCandidatesAll(p, block.centres.data(), E, block.boxes.data(), allRatios.data(), allPositions.data());
      // Sets are compared because elements with equal ratios may come in either order.
      std::set<int> want, got(positions.begin(), positions.begin() + found);
      // Stops at the first ratio above 1, so it relies on the full list being in ascending order.
      for (int k = 0; k < E && allRatios[k] <= 1.0; ++k) {
        // Positions are 1-based and a box takes seven values, so the box of position 3 starts at
        // 14.
        const double* b = &block.boxes[7 * (allPositions[k] - 1)];
        const bool inBox = p[0] >= b[0] && p[0] <= b[1] && p[1] >= b[2] && p[1] <= b[3] && p[2] >= b[4] && p[2] <= b[5];
        if (!withBox || inBox) want.insert(allPositions[k]);
      }
      EXPECT_EQ(got, want) << "trial " << trial << " box " << withBox;
      for (int k = 1; k < found; ++k) EXPECT_LE(ratios[k - 1], ratios[k]);
      // The slot after the last candidate holds ratio 1.1, above the limit of 1.0, which marks the
      // end of the list. A full list has no such slot.
      if (found < E) {
        EXPECT_DOUBLE_EQ(ratios[found], 1.1);
        EXPECT_EQ(positions[found], 1);
      }
    }
  }
  // Lets go of what the grid search kept between the trials, so that nothing about this block
  // remains for later tests.
  FldReleaseSearch();
}

TEST_F(FemTopoSession, FarPointsFollowTheExtrapolationOption) {
  // Two unit quadrilaterals in the plane z = 0.
  FldElemData elems;
  elems.count = 2;
  elems.maxNodes = 4;
  elems.ids = {1, 2};
  elems.shapes = {4, 4};
  elems.nodeCounts = {4, 4};
  elems.nodeIds = {1, 2, 3, 4, 2, 5, 6, 3};
  // Node ids less one, since the coordinates below are stored in id order. The elements share
  // nodes 2 and 3, which are rows 1 and 2.
  const std::vector<int> rows = {0, 1, 2, 3, 1, 4, 5, 2};
  const std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0};
  // On the shared edge; just above element 2; far beyond element 2.
  const std::vector<double> points = {1.0, 0.5, 0.0, 1.5, 0.5, 0.3, 2.0 + 3.0 * std::sqrt(2.0) * 1.5, 0.5, 0.0};
  const struct {
    int option;
    int far;  // element of the far point
    // Option 1 keeps an element for both outside points, so two count as beyond the tolerance.
    // Under option 2 the far point gets no element and only the near one counts; option 3 counts
    // none. The far point is beyond the limit in all three.
    int beyond, without, beyondTol;
  } cases[] = {{1, 2, 1, 0, 2}, {2, 0, 1, 0, 1}, {3, 0, 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    FldLocateSettings s;
    s.distTol = 1e-4;
    s.option = c.option;
    FldLocated out;
    ASSERT_EQ(FldLocatePoints(elems, rows.data(), xyz.data(), 3, points.data(), s, &out), 0);
    EXPECT_EQ(out.outside[0], 0);
    // Either neighbour is a correct answer for a point on their common edge.
    EXPECT_TRUE(out.element[0] == 1 || out.element[0] == 2);
    EXPECT_EQ(out.element[1], 2);
    EXPECT_EQ(out.outside[1], 1);
    EXPECT_NEAR(out.distance[1], 0.3, 1e-9);
    // Local coordinates are stored three to a point, so index 3 is the first one of the second
    // point: x = 1.5 lies halfway across element 2.
    EXPECT_NEAR(out.local[3], 0.5, 1e-9);
    EXPECT_EQ(out.element[2], c.far);
    EXPECT_EQ(out.beyondLimit, c.beyond);
    EXPECT_EQ(out.withoutElement, c.without);
    EXPECT_EQ(out.beyondTolerance, c.beyondTol);
    if (c.option == 1) {
      EXPECT_EQ(out.outside[2], 1);
      EXPECT_NEAR(out.local[6], 1.0, 1e-12);  // clamped onto the far edge
      EXPECT_NEAR(out.projected[6], 2.0, 1e-12);
    }
  }
}

TEST_F(FemTopoSession, TakenOutCoordinateAndPointElement) {
  // A point element accepts a point within the distance tolerance of its
  // node; with nvar 3 a quadrilateral lifted off z = 0 still holds points.
  FldElemData elems;
  elems.count = 2;
  elems.maxNodes = 4;
  elems.ids = {1, 2};
  elems.shapes = {1, 4};
  elems.nodeCounts = {1, 4};
  elems.nodeIds = {9, 0, 0, 0, 1, 2, 3, 4};
  // Row 4 is the node at (7, 7, 7). Rows index the coordinates directly and need not follow the
  // ids, here node 9.
  const std::vector<int> rows = {4, -1, -1, -1, 0, 1, 2, 3};
  const std::vector<double> xyz = {0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 1, 5, 7, 7, 7};
  const std::vector<double> points = {0.25, 0.75, -3.0, 7.0, 7.0, 7.00001};
  FldLocateSettings s;
  s.distTol = 1e-3;
  // Leaves z out of the search. The first point has z = -3 and the quadrilateral z = 5, so without
  // this the point would be 8 away from it.
  s.nvar = 3;
  FldLocated out;
  ASSERT_EQ(FldLocatePoints(elems, rows.data(), xyz.data(), 2, points.data(), s, &out), 0);
  EXPECT_EQ(out.element[0], 2);
  // The quadrilateral is a unit square with a corner at the origin, so its local coordinates equal
  // x and y.
  EXPECT_NEAR(out.local[0], 0.25, 1e-12);
  EXPECT_NEAR(out.local[1], 0.75, 1e-12);
  // The point is 0.00001 from the node, well within distTol = 0.001, and so counts as inside.
  EXPECT_EQ(out.element[1], 1);
  EXPECT_EQ(out.outside[1], 0);
}

}  // namespace
