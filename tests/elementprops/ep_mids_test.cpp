// Material ids of property regions, laminates expanded to any depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/pp/propvalue.h"
#include "elementprops/EpMids.h"
#include "tests/db/pref/dbmodeltest.h"
#include "tests/db/util/catalogtest.h"

namespace {

class EpMidsTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    catalogtest::insertOptionCatalogue();
  }
  // EXPECT is used because the fatal ASSERT forms can't be used in a function that returns a
  // value. A failed insert shows up as a test failure, and the id is returned all the same.
  static int material(const char* name, int type = 0) {
    int id = 0;
    EXPECT_EQ(DbFCreateMaterial(name, "", 1, 1, 2, type, &id), 0);
    return id;
  }
  // Each layer gets thickness 1 and angle 0; the tests look at the layer material ids alone.
  static void laminate(int id, std::vector<int> layers) {
    const std::vector<float> th(layers.size(), 1.0f), angles(layers.size(), 0.0f);
    ASSERT_EQ(DbSetCompLamById(id, static_cast<int>(layers.size()), layers.data(), th.data(), angles.data(), 1, 0.0, 1),
              0);
  }
  static void refer(int region, int word, int materialId) {
    const float reals[3] = {0, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, materialId, 5, 0, reals, "", 0, 0, 0), 0);
  }
  // The output has room for the 50 ids announced in max. The lookup has to set n on failure as
  // well: if it stayed at -1, the cast to size_t would ask resize for an impossible length.
  static std::vector<int> mids(int region, int* status) {
    const int max = 50;
    int n = -1;
    std::vector<int> out(50);
    *status = EP_GET_MIDS_FOR_RID(&region, &max, &n, out.data());
    out.resize(static_cast<size_t>(n));
    return out;
  }
};

TEST_F(EpMidsTest, DirectMaterialsSortedThenLayersInTheOrderFound) {
  const int a = material("A", 1), b = material("B"), c = material("C"), d = material("D", 1);
  laminate(a, {b, b, d});
  // D lists A, which itself lists D, so the expansion has to stop at materials it already holds.
  laminate(d, {a});
  refer(1, 13, c);
  refer(1, 7615, a);
  refer(1, 44, c);
  const float real[3] = {2, 0, 0};
  // A plain real value with material id 0 must add nothing to the list.
  ASSERT_EQ(DbCreatePhysPropValue(1, 1080, 0, 1, 0, real, "", 0, 0, 0), 0);
  int status = -1;
  // The direct references c, a, c become a, c. Expanding a then adds b once and d, and expanding d
  // meets a again, which is already present.
  EXPECT_EQ(mids(1, &status), (std::vector<int>{a, c, b, d}));
  EXPECT_EQ(status, 0);
}

TEST_F(EpMidsTest, RegionsWithoutMaterialsOrWithTooManyValues) {
  const float real[3] = {2, 0, 0};
  ASSERT_EQ(DbCreatePhysPropValue(1, 1080, 0, 1, 0, real, "", 0, 0, 0), 0);
  int status = -1;
  // An empty list with status 0 is a valid answer; the failure below also gives an empty list, but
  // with status -1.
  EXPECT_TRUE(mids(1, &status).empty());
  EXPECT_EQ(status, 0);
  const int m = material("M");
  // One hundred values are still accepted, and their common material is reported once. The 101st
  // makes the whole lookup fail instead of returning a shortened list.
  for (int word = 1; word <= 100; ++word) refer(2, word, m);
  EXPECT_EQ(mids(2, &status), (std::vector<int>{m}));
  EXPECT_EQ(status, 0);
  refer(2, 101, m);
  EXPECT_TRUE(mids(2, &status).empty());
  EXPECT_EQ(status, -1);
}

}  // namespace
