// Points located in the elements of a group through the model interface:
// two unit hexahedra side by side, element ids, nodes and trilinear weights
// worked from the corner coordinates, a point beyond the search, and the
// kind, group and node-slot checks.
#include "interlib/dbi/model/dbievalgroupelems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/pref/dbpref.h"
#include "fields/eval/fldeval.h"
#include "sgm/sgmevalsettings.h"
#include "tests/db/util/catalogtest.h"
#include "tests/fem/femtopotest.h"

namespace {

class DbiGroupElems : public femtopotest::FemTopoSession {
 protected:
  void SetUp() override {
    FemTopoSession::SetUp();
    catalogtest::insertGroupsAndCurrentViewport(2);
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
    ASSERT_TRUE(frame->set_label(0).isOk());
    ASSERT_TRUE(frame.update().isOk());
    std::vector<double> xyz;
    std::vector<int> ids;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          // The ids have gaps and do not follow the loop order: (0, 0, 0) gets 7, (0, 1, 0) gets 4
          // and (2, 1, 0) gets 44. A result that held positions in the node list instead of ids
          // would not match.
          ids.push_back(nodeId(i, j, k));
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
        }
    std::vector<int> frames(ids.size(), 0);
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 1, ids.data(), &dup), 0);
    std::vector<int> nodes, tops(2, 28), geo(2, 0);
    for (int i = 0; i < 2; ++i)
      nodes.insert(nodes.end(), {nodeId(i, 0, 0), nodeId(i + 1, 0, 0), nodeId(i + 1, 1, 0), nodeId(i, 1, 0),
                                 nodeId(i, 0, 1), nodeId(i + 1, 0, 1), nodeId(i + 1, 1, 1), nodeId(i, 1, 1)});
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 8, tops.data(), geo.data(), geo.data(), nodes.data(), 1, elemIds_, &conflict), 0);
    // The geometry evaluation settings: logical preference 301 and the
    // geometry tolerance 303.
    if (withSettings_) {
      ASSERT_EQ(DbFAddPref(SGM_EVAL_PREF_FLAG, 2, 0, 0, 0.0f, ""), 0);
      ASSERT_EQ(DbFAddPref(303, 3, 0, 0, 0.005f, ""), 0);
    }
  }
  bool withSettings_ = true;
  // Node ids out of coordinate order: 7 + i - 3j + 6k over the 3 x 2 x 2 grid.
  static int nodeId(int i, int j, int k) { return 7 + 20 * i - 3 * j + 6 * k; }
  // Inverse of nodeId by search over the grid. An id that is not in the grid leaves c as the
  // caller set it.
  static void corner(int id, double c[3]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
          if (nodeId(i, j, k) == id) c[0] = i, c[1] = j, c[2] = k;
  }
  // Filled by DbFCreateElems in SetUp: entry 0 spans x from 0 to 1, entry 1 from 1 to 2.
  int elemIds_[2] = {0, 0};
};

// Result buffers for q points with m node slots each: slot s of point p is at p * m + s, while
// local and projected hold three floats a point. Prefills of -5 and -1 make unwritten ids, flags
// and totals show up.
struct Out {
  explicit Out(int q, int m)
      : elem(q, -5),
        local(3 * q),
        distance(q),
        projected(3 * q),
        outside(q, -5),
        counts(q),
        nodes(q * m),
        weights(q * m) {}
  // The view only points into this object, so the Out must outlive it and its vectors must not be
  // resized meanwhile.
  DbiGroupElemsOutputs view() {
    return {elem.data(),   local.data(), distance.data(), projected.data(), outside.data(),
            counts.data(), nodes.data(), weights.data(),  &beyond,          &without};
  }
  std::vector<int> elem;
  std::vector<float> local, distance, projected;
  std::vector<int> outside, counts, nodes;
  std::vector<float> weights;
  int beyond = -1, without = -1;
};

TEST_F(DbiGroupElems, PointsGetTheirElementNodesAndTrilinearWeights) {
  const std::vector<float> pts = {1.75f, 0.25f, 0.6f, 0.2f, 0.9f, 0.3f, 5000.f, 0.f, 0.f};
  const int group = 1, q = 3, kind = 3, m = 8;
  const DbiGroupElemsSettings settings;
  Out out(q, m);
  const DbiGroupElemsOutputs view = out.view();
  ASSERT_EQ(DbiEvalFieldOnGroupElems(&group, &q, &kind, pts.data(), &settings, &m, &view), 0);
  // The third point lies far beyond the second element: it is extrapolated
  // from its nearest point (2, 0, 0).
  const int expected[3] = {elemIds_[1], elemIds_[0], elemIds_[1]};
  for (int p = 0; p < q; ++p) {
    // Low x of the element expected to hold the point: only the second point lies in the first
    // element.
    const double origin = p == 1 ? 0.0 : 1.0;
    double near[3], dist2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double lo = c == 0 ? origin : 0.0;
      // Clamping to the unit cube gives the nearest point of the element. Inner points stay put at
      // distance 0; the third moves to (2, 0, 0), at distance 4998.
      near[c] = std::clamp(double(pts[3 * p + c]), lo, lo + 1.0);
      dist2 += (pts[3 * p + c] - near[c]) * (pts[3 * p + c] - near[c]);
    }
    EXPECT_EQ(out.elem[p], expected[p]) << p;
    EXPECT_EQ(out.counts[p], 8) << p;
    EXPECT_EQ(out.outside[p], p == 2 ? 1 : 0) << p;
    EXPECT_NEAR(out.distance[p], std::sqrt(dist2), 1e-3) << p;
    double sum = 0.0;
    for (int s = 0; s < m; ++s) {
      // No grid node has a negative coordinate, so an unknown id keeps -1 and fails the check
      // below. For the second element that check also rejects nodes at x = 0.
      double c[3] = {-1, -1, -1};
      corner(out.nodes[p * m + s], c);
      ASSERT_GE(c[0], origin) << p << " slot " << s;
      // With unit edges a corner's weight is the product of 1 - |corner - point| over the axes:
      // the first point gives corner (2, 0, 1) 0.75 * 0.75 * 0.6 = 0.3375. Looking corners up by
      // node id leaves the slot order free.
      const double w =
          (1.0 - std::fabs(c[0] - near[0])) * (1.0 - std::fabs(c[1] - near[1])) * (1.0 - std::fabs(c[2] - near[2]));
      EXPECT_NEAR(out.weights[p * m + s], w, 1e-5) << p << " slot " << s;
      sum += out.weights[p * m + s];
    }
    // The slots are checked one by one above; the sum also catches a node listed twice in place of
    // one with another weight.
    EXPECT_NEAR(sum, 1.0, 1e-5) << p;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.projected[3 * p + c], near[c], 1e-4) << p;
  }
  EXPECT_EQ(out.beyond, 1);
  EXPECT_EQ(out.without, 0);
}

TEST_F(DbiGroupElems, KindGroupAndSlotsAreChecked) {
  const float pt[3] = {0.5f, 0.5f, 0.5f};
  const DbiGroupElemsSettings settings;
  // The hexahedra have eight nodes, so 4 or 0 slots cannot hold them. The buffers are still made
  // for eight, whatever slot count is passed.
  struct Case {
    int group, kind, slots, status;
  } cases[] = {{1, 2, 8, FLD_STS_FEM_DIMENSION},
               {2, 3, 8, DBI_STS_NO_GROUP_ELEMS},
               {1, 3, 4, DBI_STS_GROUP_ELEMS_TOPOLOGY},
               {1, 3, 0, DBI_STS_GROUP_ELEMS_TOPOLOGY}};
  for (const Case& c : cases) {
    Out out(1, 8);
    const DbiGroupElemsOutputs view = out.view();
    const int q = 1;
    EXPECT_EQ(DbiEvalFieldOnGroupElems(&c.group, &q, &c.kind, pt, &settings, &c.slots, &view), c.status)
        << c.group << " " << c.kind << " " << c.slots;
  }
}

// A database without the geometry evaluation settings: the call returns the
// failed read's status before it looks at anything else.
class DbiGroupElemsWithoutSettings : public DbiGroupElems {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, which reads the flag, so it has to be
  // cleared here and not in a test body.
  DbiGroupElemsWithoutSettings() { withSettings_ = false; }
};

TEST_F(DbiGroupElemsWithoutSettings, TheUnreadableSettingsAreTheStatus) {
  const float pt[3] = {0.5f, 0.5f, 0.5f};
  const DbiGroupElemsSettings settings;
  Out out(1, 8);
  const DbiGroupElemsOutputs view = out.view();
  // Kind 2 gives FLD_STS_FEM_DIMENSION when the settings exist. Getting 1 here shows that the
  // settings are read before the kind is checked.
  const int q = 1, group = 1, kind = 2, slots = 8;
  EXPECT_EQ(DbiEvalFieldOnGroupElems(&group, &q, &kind, pt, &settings, &slots, &view), 1);
}

}  // namespace
