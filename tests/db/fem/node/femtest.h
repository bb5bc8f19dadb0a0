// Fixture of the node and element tests: a session on a fresh model database
// with groups 1 to 3, viewport 1 whose active group is 1 (current), and the
// QUAD4 and QUAD8 topologies.
#pragma once

#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/util/catalogtest.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace femtest {

// Nodes 1..9 on a 3 x 3 grid of spacing 2 in the z = 0 plane (node k at
// ((k-1)%3*2, (k-1)/3*2, 0)); 0 or the creation status.
inline int makeGridNodes() {
  int ids[9], frames[9] = {};
  double xyz[27];
  for (int k = 0; k < 9; ++k) {
    ids[k] = k + 1;
    xyz[3 * k] = (k % 3) * 2.0;
    xyz[3 * k + 1] = (k / 3) * 2.0;
    xyz[3 * k + 2] = 0;
  }
  int dup = 0;
  return DbCreateNodes(9, frames, frames, xyz, 0, ids, &dup);
}

// A two-node bar topology (code 2, "BAR2") without edge or face tables; 0 or the creation status.
inline int makeBar2Topology() {
  return DbFCreateElemTopology(2, "BAR2", 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
}

// A three-node triangle topology (code 3, "TRI3") without edge or face tables; 0 or the creation
// status.
inline int makeTri3Topology() {
  return DbFCreateElemTopology(3, "TRI3", 2, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
}

// A linear hexahedron topology with its edges, faces and natural node
// coordinates under the given code and name; 0 or the creation status.
inline int makeHex8Topology(int code, const char* name) {
  const float hexNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const int hexEdges[] = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5, 1, 5, 2, 6, 3, 7, 4, 8};
  const int hexLeading[] = {4, 4, 4, 4, 4, 4};
  const int hexFaces[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 10, 5, 9, 2, 11, 6, 10, 3, 12, 7, 11, 4, 9, 8, 12};
  return DbFCreateElemTopology(code, name, 3, 1, 8, 8, 0, 0, 0, 12, 6, 4, 0, 0, 3, 8, 8, hexEdges, hexLeading, hexFaces,
                               nullptr, hexNat);
}

class FemSession : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    DbElemTopCacheReset();
    catalogtest::insertGroupsAndCurrentViewport(3);
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    // QUAD8: one mid-side node on each of its four edges.
    const int quad8Edges[] = {1, 5, 2, 2, 6, 3, 3, 7, 4, 4, 8, 1};
    ASSERT_EQ(DbFCreateElemTopology(8, "QUAD8", 2, 2, 8, 4, 1, 0, 0, 4, 0, 0, 0, 0, 0, 4, 8, quad8Edges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
  }
  void setActiveGroupNull() {
    KdbRef<Viewport> vp;
    ASSERT_TRUE(Viewport::lookup(vp, 1).isOk());
    ASSERT_TRUE(vp->set_activeGroup_null().isOk());
    ASSERT_TRUE(vp.update().isOk());
  }
};

}  // namespace femtest
