/*
 * Checks parts of the model that need no open database: renumbering of stored nodes, conversion of
 * frame-local coordinates to global ones, lookup in the group store, and what the database and
 * beam writers do when there is nothing to write to or nothing to write. The renumbering tests
 * share NodeSet, which owns the nodes and lists the ids as the store iterates them. Printed
 * messages count as results, so stdout is captured around the calls that may print.
 */
#include "trans/gtrac/model/gtrac_fem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"

namespace {

// A store of nodes with the given ids; the nodes are deleted with it.
struct NodeSet {
  explicit NodeSet(const std::vector<int>& ids) {
    for (int id : ids) {
      nodes.push_back(new GTraC::Node(id, 0.0f, 0.0f, 0.0f, 0, 0));
      store.insert(nodes.back());
    }
  }
  ~NodeSet() {
    for (GTraC::Node* n : nodes) delete n;
  }
  std::vector<int> ids() {
    std::vector<int> out;
    DbObjectStoreIterator<GTraC::Node> it(store);
    while (GTraC::Node* n = it()) out.push_back(n->id());
    return out;
  }
  NodeStore store;
  // Kept in creation order, so nodes[2] stays the node made from ids[2] whatever id it carries
  // later.
  std::vector<GTraC::Node*> nodes;
};

TEST(GtracRenumber, RenumbersFromNextWhenTheFirstIdIsBelowIt) {
  struct Case {
    std::vector<int> ids;
    int next;
    std::vector<int> expected;
    std::string out;
  };
  // Only the first id decides: with 5, 7, 60 and next 10, 5 is below 10, so all three become 10,
  // 11, 12, even the 60. With 100 first and next 41 nothing changes, nor with -1 or an empty
  // store.
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 41, {41, 42, 43, 44, 45, 46, 47, 48, 49, 50}, "Renumbering nodes from 41 up\n"},
      {{100, 101, 110}, 41, {100, 101, 110}, ""},
      {{5, 7, 60}, 10, {10, 11, 12}, "Renumbering nodes from 10 up\n"},
      {{5, 7}, -1, {5, 7}, ""},
      {{}, 10, {}, ""},
  };
  for (const Case& c : cases) {
    NodeSet set(c.ids);
    GTraC::Node* third = c.ids.size() > 2 ? set.nodes[2] : nullptr;
    testing::internal::CaptureStdout();
    const bool renumbered = gtracRenumberFrom(set.store, c.next, "Renumbering nodes from ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(renumbered, !c.out.empty());
    EXPECT_EQ(set.ids(), c.expected);
    // The same object must be found under its new id, so renumbering has to keep the store's
    // lookup in step.
    if (third) {
      EXPECT_EQ(set.store.find(c.expected[2]), third);
    }
  }
}

TEST(GtracRenumber, FramesFollowTheirOwnRule) {
  NodeSet set({100, 101});
  testing::internal::CaptureStdout();
  // 100 is already above 5, which would leave nodes alone, yet frames are still renumbered.
  gtracRenumberAll(set.store, 5, "Renumbering coordinate frames from ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Renumbering coordinate frames from 5 up\n");
  EXPECT_EQ(set.ids(), (std::vector<int>{5, 6}));
}

TEST(GtracFem, LocalCoordinatesBecomeGlobal) {
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float origin[3] = {1, 1, 1};
  float g[3];
  // Radius 2 at -90 degrees and height 3 is (0, -2, 3); adding the origin (1, 1, 1) gives (1, -1,
  // 4).
  const float cyl[3] = {2.0f, -90.0f, 3.0f};
  CGtracFEM::toGlobal(2, identity, origin, cyl, g);
  EXPECT_NEAR(g[0], 1.0f, 1e-5);
  EXPECT_NEAR(g[1], -1.0f, 1e-5);
  EXPECT_NEAR(g[2], 4.0f, 1e-5);
  // The second value is the angle from the z axis, so 90 degrees puts the whole radius on x: 2 + 1
  // = 3.
  const float sph[3] = {2.0f, 90.0f, 0.0f};
  CGtracFEM::toGlobal(3, identity, origin, sph, g);
  EXPECT_NEAR(g[0], 3.0f, 1e-5);
  EXPECT_NEAR(g[2], 1.0f, 1e-5);
  // Rotated frame: local x along global y.
  const float rotated[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  const float rect[3] = {1.0f, 0.0f, 0.0f};
  const float zero[3] = {0, 0, 0};
  CGtracFEM::toGlobal(1, rotated, zero, rect, g);
  EXPECT_NEAR(g[0], 0.0f, 1e-6);
  EXPECT_NEAR(g[1], 1.0f, 1e-6);
  // A singular frame leaves the local vector as it is.
  const float singular[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  CGtracFEM::toGlobal(1, singular, zero, rect, g);
  EXPECT_EQ(g[0], 1.0f);
}

TEST(GtracModelStores, GroupsLoadCasesAndMpcs) {
  GroupStore groups;
  GTraC::Group a(2, "left"), b(1, "right"), c(3, "left");
  groups.insert(&a);
  groups.insert(&b);
  groups.insert(&c);
  // Two groups are called "left"; the one returned was inserted first and has the lower id.
  EXPECT_EQ(groupByName(groups, "left"), &a);
  EXPECT_EQ(groupByName(groups, "none"), nullptr);
  EXPECT_FALSE(a.incomplete());
  GTraC::Group placeholder(9);
  EXPECT_TRUE(placeholder.incomplete());
  EXPECT_EQ(placeholder.name().length(), 0u);

  GTraC::LoadCase lc(4);
  EXPECT_EQ(lc.type(), 1);
  EXPECT_EQ(lc.name().length(), 0u);
  EXPECT_TRUE(lc.incomplete());
}

TEST(GtracDb, MissingServicesReportOnceAndWriteNothing) {
  GTraC::Mpc mpc(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(gtracDbPutMpc(mpc), -1);
  EXPECT_EQ(gtracDbPutMpc(mpc), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "Insertion of MPCs into the database not available\n";
  // First and last occurrence coincide, so the second call may not repeat the message.
  EXPECT_EQ(out.find(line), out.rfind(line)) << out;
  EXPECT_EQ(gtracDbNextNodeId(), -1);
}

TEST(GtracFem, EmptyBeamStoreWritesNothing) {
  CGtracFEM fem;
  // The beam store is shared by the whole process, so the check only holds while no other test has
  // filled it.
  if (beamStore().entries() != 0) GTEST_SKIP();
  testing::internal::CaptureStdout();
  fem.insertBeams();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
