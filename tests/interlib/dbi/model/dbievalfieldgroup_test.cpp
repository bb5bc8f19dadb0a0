// The model interface's field evaluation over a group, its scalars passed by
// value: a linear nodal field over two hexahedra against its closed form,
// and the dimension, group and kind checks.
#include <gtest/gtest.h>

#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "fields/eval/fldeval.h"
#include "interlib/dbi/model/dbimodelref.h"
#include "tests/db/util/catalogtest.h"
#include "tests/fem/femtopotest.h"

namespace {

// Two unit hexahedra side by side along x in group 1, with a nodal field
// linear in x, y and z.
class DbiEvalFieldOnGroup : public femtopotest::FemTopoSession {
 protected:
  void SetUp() override {
    FemTopoSession::SetUp();
    catalogtest::insertGroupsAndCurrentViewport(2);
    // Frame 0 goes in before the nodes, because both frame arguments of DbCreateNodes below are
    // zero for every node.
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
    ASSERT_TRUE(frame->set_label(0).isOk());
    ASSERT_TRUE(frame.update().isOk());
    std::vector<double> xyz, values;
    std::vector<int> ids;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          // Ids run from 1 to 12, x fastest, then y, then z: (2, 1, 0) gets 1 + 2 + 3 = 6. Ids,
          // coordinates and values are appended together, so their entries must stay in step.
          ids.push_back(1 + i + 3 * j + 6 * k);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
          values.push_back(field(i, j, k));
        }
    std::vector<int> frames(ids.size(), 0);
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 1, ids.data(), &dup), 0);
    std::vector<int> nodes, tops(2, 28), geo(2, 0);
    for (int i = 0; i < 2; ++i) {
      // Element i lists its bottom face in turn, then the top: the first is 1, 2, 5, 4, 7, 8, 11,
      // 10. The two share nodes 2, 5, 8 and 11.
      const int n0 = 1 + i;
      nodes.insert(nodes.end(), {n0, n0 + 1, n0 + 4, n0 + 3, n0 + 6, n0 + 7, n0 + 10, n0 + 9});
    }
    int elemIds[2] = {0, 0}, conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 8, tops.data(), geo.data(), geo.data(), nodes.data(), 1, elemIds, &conflict), 0);
    ASSERT_EQ(DbFCreateFieldDFemNode("temperature", 12, ids.data(), values.data()), 0);
    ASSERT_EQ(DbFGetFieldId("temperature", &field_), 0);
  }
  // Trilinear interpolation reproduces a linear field exactly, so this serves both as nodal value
  // and as expected result.
  static double field(double x, double y, double z) { return 3.0 + 2.0 * x - y + 0.25 * z; }
  int field_ = 0;
};

TEST_F(DbiEvalFieldOnGroup, LinearFieldAtPointsOfBothElements) {
  // One point inside each element, then node 9 at (2, 0, 1), where the field is 3 + 4 + 0.25 =
  // 7.25. No expected value equals the prefill of -7, so an unwritten result fails.
  const std::vector<float> pts = {0.25f, 0.75f, 0.5f, 1.5f, 0.1f, 0.9f, 2.f, 0.f, 1.f};
  std::vector<float> out(3, -7.f);
  const int dim = 3, option = 1, frame = 0, nvar = 0;
  ASSERT_EQ(dbi_eval_field_on_group(1, field_, 3, &dim, 1, pts.data(), &option, &frame, &nvar, out.data()), 0);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(out[p], field(pts[3 * p], pts[3 * p + 1], pts[3 * p + 2]), 1e-4) << p;
}

TEST_F(DbiEvalFieldOnGroup, DimensionGroupAndKindAreChecked) {
  const float pt[3] = {0.5f, 0.5f, 0.5f};
  float out[3] = {0, 0, 0};
  const int option = 1, frame = 0, nvar = 0;
  // Each case changes one argument of the valid call (group 1, dimension 3, kind 1). SetUp puts no
  // elements in group 2.
  struct Case {
    int group, dimension, kind, status;
  } cases[] = {{1, 2, 1, FLD_STS_FEM_DIMENSION}, {2, 3, 1, FLD_STS_FEM_EMPTY_GROUP}, {1, 3, 2, FLD_STS_FEM_COMPONENTS}};
  for (const Case& c : cases)
    EXPECT_EQ(dbi_eval_field_on_group(c.group, field_, 1, &c.dimension, c.kind, pt, &option, &frame, &nvar, out),
              c.status)
        << c.group << " " << c.dimension << " " << c.kind;
}

}  // namespace
