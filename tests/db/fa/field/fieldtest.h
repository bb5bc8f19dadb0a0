// Fixture of the field tests: the FEM session with coordinate frames 0 and
// 1, nodes 1..9 on a 3 x 3 grid of spacing 2 (node k at ((k-1)%3*2,
// (k-1)/3*2, 0)), QUAD4 element 7 on nodes 1 2 5 4 and an eight-node element
// 9 with one face (corners 1 3 9 7, mid-side nodes 2 6 8 4).
#pragma once

#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/node/femtest.h"

namespace fieldtest {

class FieldSession : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    for (int id : {0, 1}) {
      KdbRef<CoordinateFrame> frame;
      ASSERT_TRUE(CoordinateFrame::insert(frame, id).isOk());
      ASSERT_TRUE(frame->set_label(id).isOk());
      ASSERT_TRUE(frame.update().isOk());
    }
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    const int edges[] = {1, 5, 2, 2, 6, 3, 3, 7, 4, 4, 8, 1};
    const int faceLeading[] = {0};
    const int faceTable[] = {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(DbFCreateElemTopology(9, "QUAD8F", 2, 2, 8, 4, 1, 0, 0, 4, 1, 4, 8, 0, 0, 4, 9, edges, faceLeading,
                                    faceTable, nullptr, nullptr),
              0);
    createElem(7, 4, {1, 2, 5, 4});
    createElem(9, 9, {1, 3, 9, 7, 2, 6, 8, 4});
  }
  void TearDown() override {
    // Creation of general terms and modification open transaction levels
    // that their callers close.
    while (DbTransactionDepth() > 0) DbTransactionEnd();
    femtest::FemSession::TearDown();
  }
  void createElem(int id, int topology, std::vector<int> nodes) {
    int conflict = 0;
    const int maxNodes = static_cast<int>(nodes.size());
    ASSERT_EQ(DbFCreateElems(1, maxNodes, &topology, nullptr, nullptr, nodes.data(), 0, &id, &conflict), 0);
  }
  // A scalar spatial field of any definition type without data.
  int plainField(const char* name, int defn = DB_FIELD_DEFN_FUNCTION, int id = 0, int object = 0) {
    int st = DbFCreateField(&id, name, object, 0, 0, 0, 0, 0, -1, defn, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0, 0,
                            nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(st, 0) << name;
    return id;
  }
  // A scalar node field with values per node id.
  int nodeField(const char* name, std::vector<int> nodes, std::vector<float> values, int object = 0) {
    int id = 0;
    const int n = static_cast<int>(nodes.size());
    EXPECT_EQ(DbFCreateFieldDFemStatic(&id, name, object, 0, DB_FIELD_ENTITY_NODE, n, nullptr, nodes.data(), nullptr,
                                       nullptr, nullptr, nullptr, values.data()),
              0);
    return id;
  }
  int fieldCount() {
    int n = -1;
    DbCountFields(&n);
    return n;
  }
};

}  // namespace fieldtest
