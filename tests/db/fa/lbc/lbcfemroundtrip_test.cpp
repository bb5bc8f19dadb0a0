// Evaluated FE data written through the writers survive a commit, a close and
// a reopen bit for bit, read back through the per-entity walk and the bulk
// input read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

constexpr int kRows = 3000;

// Most of these values have no exact binary form, so a conversion or rounding on the way through
// the database would change their bits.
float valueOf(int i, int j) { return static_cast<float>(i) * 0.37f + static_cast<float>(j) / 7.0f; }

TEST_F(LbcDbTest, FeDataRoundTripThroughCommitCloseAndReopen) {
  const int lbc = makeLbc("big");
  std::vector<int> types(kRows, 123), ids(kRows), subs(kRows, 0), pos(kRows, 0), regions(kRows, 1), counts(kRows, 1);
  std::vector<int> vars(kRows, 1), dtypes(kRows, 3), sov(kRows, 1), dyn(kRows, 0), ints(kRows, 0);
  std::vector<float> reals(3 * kRows);
  std::vector<int> fields(3 * kRows, 0);
  for (int i = 0; i < kRows; ++i) {
    ids[i] = i + 1;
    for (int j = 0; j < 3; ++j) reals[3 * i + j] = valueOf(i, j);
  }
  // Makes one component null, the second of entry 17, to check that the null mark survives as
  // well.
  reals[3 * 17 + 1] = DbLbcNullComponent();
  ASSERT_EQ(
      DbCreateLbcFemData(lbc, kRows, types.data(), ids.data(), subs.data(), pos.data(), regions.data(), counts.data(),
                         vars.data(), dtypes.data(), sov.data(), dyn.data(), ints.data(), reals.data(), fields.data()),
      0);
  ASSERT_EQ(DbCommit(), 0);
  // Closing and opening again makes the reads below come from the stored database and not from
  // objects still in memory.
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(path_), 0);

  ASSERT_EQ(DbGetAllStaticFemDataByLbc(lbc), 0);
  int var, type, id, sub, p, app, flags[3];
  float values[3], scale;
  int n = 0;
  while (DbGetNextStaticFemDataByLbc(&var, &type, &id, &sub, values, flags, &scale, &p, &app) == 0) {
    // Ends the test if the walk returns too many rows, or never stops.
    ASSERT_LT(n, kRows);
    // Entity ids were given as i + 1, so this also checks that the walk keeps the order of
    // writing.
    ASSERT_EQ(id, n + 1);
    for (int j = 0; j < 3; ++j) {
      if (n == 17 && j == 1) {
        // A null component is reported by the flag -1, so its value is not compared.
        EXPECT_EQ(flags[j], -1);
        continue;
      }
      float expected = valueOf(n, j);
      // Compares bytes, since a float comparison with tolerance would let small changes pass.
      ASSERT_EQ(std::memcmp(&values[j], &expected, sizeof expected), 0) << n << "/" << j;
    }
    ++n;
  }
  EXPECT_EQ(n, kRows);
}

}  // namespace
