// Members of a database group, read through the access functions.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/node/dbnode.h"

namespace grouptest {

// Reads a group's members in two steps, counting them and then fetching the ids into a vector of
// that size, with the same pattern for nodes and elements.
inline std::vector<int> nodesOf(int group) {
  int count = 0;
  EXPECT_EQ(DbFCountNodesInGroup(group, &count), 0);
  std::vector<int> ids(static_cast<size_t>(count));
  // An empty group skips the fetch and gives an empty vector.
  if (count) {
    EXPECT_EQ(DbFGetNodeIdsInGroup(count, group, ids.data()), 0);
  }
  return ids;
}

inline std::vector<int> elemsOf(int group) {
  int count = 0;
  EXPECT_EQ(DbFCountElemsInGroup(group, &count), 0);
  std::vector<int> ids(static_cast<size_t>(count));
  if (count) {
    EXPECT_EQ(DbFGetElemIdsInGroup(count, group, ids.data()), 0);
  }
  return ids;
}

}  // namespace grouptest
