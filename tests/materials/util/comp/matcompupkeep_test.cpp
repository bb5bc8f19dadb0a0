// Composites kept derived from their constituents through the database.
#include "materials/util/comp/matcompupkeep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/mp/dbcomposite.h"
#include "db/fa/mp/dblaminate.h"
#include "materials/util/comp/matproprec.h"
#include "tests/materials/util/comp/matcomptest.h"
#include "utilities/memory/mem.h"

namespace {

// Builds a small graph of composites over two plain materials in the test database and checks how
// it is listed, re-derived and guarded against cycles. Steel and aluminium feed a laminate and a
// Halpin-Tsai material; the mixture is built on the laminate and the short fibre on the
// Halpin-Tsai material, so a change to steel has to travel two levels. Tests of the cascade
// install the composite hooks first, then write a property and read the derived words back. Names
// go to the database calls as blank-padded fields of 32 characters without a terminator, which is
// the layout built here.
std::vector<char> upkeepNames(std::initializer_list<const char*> names) {
  std::vector<char> out(names.size() * 32, ' ');
  size_t i = 0;
  for (const char* n : names) std::memcpy(&out[32 * i++], n, std::strlen(n));
  return out;
}

class MatCompUpkeepTest : public matcomptest::CompositeDbTest {
 protected:
  // Constituents are created before the composites that name them: the laminate before the
  // mixture, and hal before sfc.
  void SetUp() override {
    CompositeDbTest::SetUp();
    steel_ = material("steel", 1, {{2, 200.0f}, {5, 0.25f}, {16, 7.8f}});
    alu_ = material("alu", 1, {{2, 70.0f}, {5, 0.33f}, {16, 2.7f}});
    // Laminate [steel / alu / steel], 0.1 each: ply count and thickness stored.
    lam_ = material("lam", 2, {{39, 0.3f}, {40, 3.0f}}, 1, 6, 1);
    const std::vector<char> plies = upkeepNames({"steel", "alu", "steel"});
    const float t[] = {0.1f, 0.1f, 0.1f}, a[] = {0, 0, 0};
    // The -0.15 is minus half of the total thickness, 3 * 0.1 = 0.3.
    EXPECT_EQ(DbSetCompLamByName("lam", 3, plies.data(), t, a, 0, -0.15f, 1), 0);
    // A mixture of the laminate and aluminium: one level above the laminate.
    mix_ = material("mix", 3, {}, 1, 6, 2);
    const std::vector<char> comps = upkeepNames({"lam", "alu"});
    const float f[] = {0.5f, 0.5f}, o[] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(DbSetCompMixture("mix", 2, comps.data(), f, o), 0);
    hal_ = material("hal", 1, {}, 1, 6, 3);
    const float ratios[2] = {1, 1}, xi[9] = {};
    EXPECT_EQ(DbSetCompHalpinTsai("hal", 5, "steel", "alu", 0.3f, 0.7f, 1, 0, ratios, xi), 0);
    sfc_ = material("sfc", 1, {}, 1, 6, 4);
    EXPECT_EQ(DbSetCompShortFiber("sfc", "hal", 1, 20, 0, 10, 0, 0, 0), 0);
  }
  // The hooks are cleared before the base fixture takes the database down, so a test that
  // installed them leaves none behind for the next one.
  void TearDown() override {
    DbMaterialSetCompositeHooks(nullptr, nullptr);
    CompositeDbTest::TearDown();
  }
  // The constituent arrays are blocks of their own, reached through the list, so they go first. A
  // null list is accepted when count is 0.
  static void freeList(int count, CompositeRecord* list) {
    for (int i = 0; i < count; ++i)
      if (list[i].constituents) MEM_FREE(30, list[i].constituents);
    if (list) MEM_FREE(30, list);
  }
  int steel_ = 0, alu_ = 0, lam_ = 0, mix_ = 0, hal_ = 0, sfc_ = 0;
};

TEST_F(MatCompUpkeepTest, ListsEveryCompositeWithItsConstituents) {
  int count = -1;
  CompositeRecord* list = nullptr;
  ASSERT_EQ(GetAllCompositeConstituents(&count, &list), 0);
  ASSERT_EQ(count, 4);
  struct Expected {
    int id, method;
    std::vector<int> constituents;
  } expected[] = {{lam_, 1, {steel_, alu_}}, {mix_, 2, {alu_, lam_}}, {hal_, 3, {steel_, alu_}}, {sfc_, 4, {hal_}}};
  // Records are looked up by material id, so the test does not depend on the order of the
  // composites in the list.
  for (const Expected& e : expected) {
    const CompositeRecord* r = nullptr;
    for (int i = 0; i < count; ++i)
      if (list[i].materialId == e.id) r = &list[i];
    ASSERT_NE(r, nullptr) << e.id;
    EXPECT_EQ(r->compositeType, e.method);
    std::vector<int> got(r->constituents, r->constituents + r->constituentCount);
    std::vector<int> want = e.constituents;
    // Only the expected ids are sorted, not the ones read: the constituents must come back in
    // ascending order and without repeats.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "composite " << e.id << " (steel used twice by the laminate is listed once)";
  }
  freeList(count, list);
}

TEST_F(MatCompUpkeepTest, ChangingAConstituentRederivesEveryCompositeBuiltFromIt) {
  MatInstallCompositeHooks();
  // First derivation of everything from steel.
  const int e[] = {2};
  const int nf[] = {0};
  const float v200[] = {200.0f};
  // Steel already holds 200. The write itself starts the cascade and gives the composites the
  // first derived values, which serve as the baseline below.
  ASSERT_EQ(DbModifyMaterialPropValue(steel_, e, nf, v200, 1), 0);
  // stored() returns the undefined entry when a word is missing, so the null checks that follow
  // prove that the words were written.
  const float lamQ11 = stored(lam_, 75), mixC11 = stored(mix_, 54), halE = stored(hal_, 2), sfcE = stored(sfc_, 2);
  ASSERT_FALSE(MatIsNullReal(lamQ11));
  ASSERT_FALSE(MatIsNullReal(mixC11)) << "derived one level up";
  ASSERT_FALSE(MatIsNullReal(halE));
  ASSERT_FALSE(MatIsNullReal(sfcE));
  // Q11 of the laminate by hand: thickness average of E / (1 - nu^2).
  const double q = (2 * 200.0 / (1 - 0.0625) + 70.0 / (1 - 0.33 * 0.33)) / 3;
  // In numbers: 200 / 0.9375 = 213.33 for steel and 70 / 0.8911 = 78.55 for aluminium, so (2 *
  // 213.33 + 78.55) / 3 = 168.41.
  EXPECT_NEAR(lamQ11, q, 1e-3 * q);
  // The ply count is an input of the laminate and has to survive the derivation.
  EXPECT_EQ(stored(lam_, 40), 3.0f);

  // Created after the first cascade, so the counts below belong to the second write alone.
  matcomptest::MessageRecorder messages;
  const float v300[] = {300.0f};
  ASSERT_EQ(DbModifyMaterialPropValue(steel_, e, nf, v300, 1), 0);
  EXPECT_GT(stored(lam_, 75), lamQ11);
  EXPECT_GT(stored(mix_, 54), mixC11);
  EXPECT_GT(stored(hal_, 2), halE);
  EXPECT_GT(stored(sfc_, 2), sfcE);
  EXPECT_TRUE(messages.posted(28003304));
  EXPECT_EQ(messages.count(28003305), 4) << "laminate and Halpin-Tsai, then the mixture and the short fibre";
  EXPECT_FALSE(messages.posted(28003303));

  // Deleting a constituent's value starts the cascade as well.
  const float lamNow = stored(lam_, 75);
  // Word 5 of aluminium was 0.33 and entered the laminate average; without it the stored result
  // has to differ.
  ASSERT_EQ(DbFDeleteMaterialProps(alu_, 5), 0);
  EXPECT_NE(stored(lam_, 75), lamNow);
}

TEST_F(MatCompUpkeepTest, FailuresArePostedAndTheCascadeGoesOn) {
  MatInstallCompositeHooks();
  const int w40[] = {40};
  const int nf[] = {0};
  const float zero[] = {0.0f};
  // A ply count of 0 makes the laminate impossible to derive, while the Halpin-Tsai material does
  // not depend on it.
  ASSERT_EQ(DbModifyMaterialPropValues(lam_, w40, nf, zero, 1, nullptr, 0, nullptr), 0);
  float v[120];
  EXPECT_EQ(UpdateCompositePropValues(lam_, 1, v), 1) << "ply count 0";
  EXPECT_EQ(UpdateCompositePropValues(lam_, 7, v), 1) << "unknown method";
  // Recording starts after the two direct calls, so the failure code checked below must come from
  // the cascade.
  matcomptest::MessageRecorder messages;
  const int e[] = {2};
  const float v250[] = {250.0f};
  ASSERT_EQ(DbModifyMaterialPropValue(steel_, e, nf, v250, 1), 0);
  EXPECT_TRUE(messages.posted(28003303));
  // hal was created without property values, so a defined word 2 can only come from a derivation
  // that ran despite the laminate's failure.
  EXPECT_FALSE(MatIsNullReal(stored(hal_, 2))) << "the other composites are still derived";
}

// The first id is the composite that would receive a constituent, the second the candidate, the
// third the candidate's category (6 for the composites here, 1 for steel). The result is -1 when
// the candidate is the composite itself or is already built from it.
TEST_F(MatCompUpkeepTest, CycleCheck) {
  const int six = 6, one = 1;
  EXPECT_EQ(MatCompParentIsChildCheck(&lam_, &mix_, &six), -1) << "the mixture already contains the laminate";
  // sfc leads to hal and from there to steel and aluminium, never to the laminate.
  EXPECT_EQ(MatCompParentIsChildCheck(&lam_, &sfc_, &six), 0);
  EXPECT_EQ(MatCompParentIsChildCheck(&hal_, &sfc_, &six), -1) << "the short fibre is built from hal";
  EXPECT_EQ(MatCompParentIsChildCheck(&lam_, &steel_, &one), 0) << "not a composite";
  EXPECT_EQ(MatCompParentIsChildCheck(&lam_, &lam_, &six), -1) << "a composite in itself";
}

TEST_F(MatCompUpkeepTest, NoCompositesGiveAnEmptyList) {
  // Dependants are deleted before what they are built from: sfc before hal, mix before lam.
  for (const char* name : {"sfc", "hal", "mix", "lam"}) ASSERT_EQ(DbFDeleteMaterial(name), 0) << name;
  int count = -1;
  // Starts as a non-null pointer, so the null check below proves that the call sets it.
  CompositeRecord* list = reinterpret_cast<CompositeRecord*>(this);
  ASSERT_EQ(GetAllCompositeConstituents(&count, &list), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);
  matcomptest::MessageRecorder messages;
  int depth = 0;
  EXPECT_EQ(UpdateCompositesForMatlModify(steel_, 0, nullptr, &depth), 0);
  EXPECT_TRUE(messages.codes().empty());
}

}  // namespace
