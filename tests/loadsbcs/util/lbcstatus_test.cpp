// The loads/BCs layer and the database access layer name their own
// out-of-memory statuses, and both headers can be used together.
#include <gtest/gtest.h>

#include "db/fa/lbc/lbcstatus.h"
#include "loadsbcs/util/LbcReport.h"

namespace {

TEST(LbcStatusNames, OutOfMemoryOfEachLayer) {
  EXPECT_EQ(LBC_STS_NO_MEMORY, 26006004);
  EXPECT_EQ(DB_LBC_STS_NO_MEMORY, 13000210);
}

}  // namespace
