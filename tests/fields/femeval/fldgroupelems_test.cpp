// A FEM field over the elements of a group through the pool-backed
// evaluation: values against the closed form of a linear field, and the
// argument and group checks.
#include "fields/femeval/fldgroupelems.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "fields/eval/fldeval.h"
#include "fields/femeval/fldfemvalues.h"
#include "tests/db/util/catalogtest.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/fem/femtopotest.h"

namespace {

using femtopotest::FemTopoSession;

// Two unit hexahedra side by side along x in group 1 with a nodal field
// linear in x, y and z, and a vector field of three such components.
class GroupElemsSession : public FemTopoSession {
 protected:
  // Frame 0 has to be stored before the nodes that name it, and nodes and elements before the
  // field is evaluated over group 1. Group 2 stays without elements for the check of an empty
  // group.
  void SetUp() override {
    FemTopoSession::SetUp();
    catalogtest::insertGroupsAndCurrentViewport(2);
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
    ASSERT_TRUE(frame->set_label(0).isOk());
    ASSERT_TRUE(frame.update().isOk());
    std::vector<double> xyz, scalar, vector;
    std::vector<int> ids, frames;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          // Ids run fastest in x: the node at (2, 1, 1) is 1 + 2 + 3 + 6 = 12. The scalar values
          // follow the same order.
          ids.push_back(1 + i + 3 * j + 6 * k);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
          scalar.push_back(field(i, j, k));
        }
    frames.assign(ids.size(), 0);
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 1, ids.data(), &dup), 0);
    std::vector<int> nodes, tops(2, 28), geo(2, 0);
    for (int i = 0; i < 2; ++i) {
      const int n0 = 1 + i;
      // For the first element this gives 1, 2, 5, 4, 7, 8, 11, 10. The second shares nodes 2, 5, 8
      // and 11 with it, so the field is continuous across the common face.
      nodes.insert(nodes.end(), {n0, n0 + 1, n0 + 4, n0 + 3, n0 + 6, n0 + 7, n0 + 10, n0 + 9});
    }
    int elemIds[2] = {0, 0}, conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 8, tops.data(), geo.data(), geo.data(), nodes.data(), 1, elemIds, &conflict), 0);
    ASSERT_EQ(DbFCreateFieldDFemNode("heat", 12, ids.data(), scalar.data()), 0);
    ASSERT_EQ(DbFGetFieldId("heat", &field_), 0);
  }
  // Being linear, it is reproduced without error by the unit hexahedra, so it serves both as nodal
  // input and as expected value; at (0.5, 0.5, 0.5) it is 3.75.
  static double field(double x, double y, double z) { return 2.0 - x + 4.0 * y + 0.5 * z; }
  int field_ = 0;
};

TEST_F(GroupElemsSession, LinearFieldIsReproducedAtPoints) {
  const std::vector<float> pts = {0.5f, 0.5f, 0.5f, 1.75f, 0.25f, 0.9f, 2.f, 1.f, 1.f, 0.f, 0.f, 0.f};
  std::vector<float> out(4, -7.f);
  // The entry point takes its arguments by address, so even constants need a named variable.
  const int group = 1, n = 4, dim = 3, kind = 1, option = 1, frame = 0, nvar = 0;
  ASSERT_EQ(FLD_EVAL_GROUP_ELEMS(&group, &field_, &n, &dim, &kind, pts.data(), &option, &frame, &nvar, out.data()), 0);
  for (int p = 0; p < 4; ++p) EXPECT_NEAR(out[p], field(pts[3 * p], pts[3 * p + 1], pts[3 * p + 2]), 1e-4) << p;
}

TEST_F(GroupElemsSession, ArgumentsAndGroupAreChecked) {
  const float pt[3] = {0.5f, 0.5f, 0.5f};
  float out[3] = {0, 0, 0};
  const int option = 1, frame = 0, nvar = 0, n = 1;
  // Each case departs from a valid call in one argument only: dimension 2, the empty group 2, or
  // kind 2 on a scalar field. The status therefore tells which check stopped the call.
  struct Case {
    int group, dimension, kind, status;
  } cases[] = {{1, 2, 1, FLD_STS_FEM_DIMENSION}, {2, 3, 1, FLD_STS_FEM_EMPTY_GROUP}, {1, 3, 2, FLD_STS_FEM_COMPONENTS}};
  for (const Case& c : cases)
    EXPECT_EQ(FLD_EVAL_GROUP_ELEMS(&c.group, &field_, &n, &c.dimension, &c.kind, pt, &option, &frame, &nvar, out),
              c.status)
        << c.group << " " << c.dimension << " " << c.kind;
  // A field without entries fails in the nodal-value step.
  const int some[1] = {1};
  const double vals[1] = {1};
  // The entry count is 0, so the arrays contribute nothing and the field exists without values.
  // Group, dimension and kind are valid here, which lets the call get past the checks above.
  ASSERT_EQ(DbFCreateFieldDFemNode("bare", 0, some, vals), 0);
  int bare = 0;
  ASSERT_EQ(DbFGetFieldId("bare", &bare), 0);
  const int group = 1, dim = 3, kind = 1;
  dbtest::FormCapture forms;
  EXPECT_EQ(FLD_EVAL_GROUP_ELEMS(&group, &bare, &n, &dim, &kind, pt, &option, &frame, &nvar, out), FLD_STS_NO_RESULTS);
}

}  // namespace
