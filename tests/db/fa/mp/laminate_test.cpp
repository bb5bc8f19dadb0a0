// Laminates: whole-stack writers and readers, single layers, counts and the
// single-precision range check.
#include "db/fa/mp/dblaminate.h"

#include <cfloat>
#include <functional>
#include <iostream>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "tests/db/fa/mp/materialtest.h"

namespace {

// One laminate material and four plies, with a reader that gathers the outputs of the
// double-precision call into one value. The set-up stores no layers, so each test builds its own
// stack.
class LaminateTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    // The laminate is created first because lam is the fixed id 1; the plies follow as 2 to 5.
    // Changing the order breaks the ids written out in the tests.
    for (const char* name : {"lam", "ply-a", "ply-b", "ply-c", "ply-d"}) {
      int id = 0;
      ASSERT_EQ(DbFCreateMaterial(name, "", name[0] == 'l' ? 6 : 1, 1, 1, name[0] == 'l' ? 1 : 0, &id), 0);
    }
  }
  static constexpr int lam = 1;
  // Material ids 2..5 are the plies a..d.
  struct Read {
    int status = -1;
    // Fields start at -1, so a test can see whether the reader set them; a refused read leaves
    // layers at -1. The arrays hold 8 entries, the largest capacity that may be passed to readDbl.
    int layers = -1;
    std::vector<int> components = std::vector<int>(8, -1);
    std::vector<double> thicknesses = std::vector<double>(8, -1);
    std::vector<double> orientations = std::vector<double>(8, -1);
    std::vector<int> plies = std::vector<int>(8, -1);
    int convention = -1, offsetFlag = -1;
    double offset = -1;
  };
  // Without components the call gets a null id array. That changes more than the output: a stack
  // larger than the capacity is then cut instead of refused.
  Read readDbl(int capacity, bool withComponents = true) {
    Read r;
    char name[32] = "";
    r.status = DbGetCompLamByIdDbl(lam, capacity, name, &r.layers, withComponents ? r.components.data() : nullptr,
                                   r.thicknesses.data(), r.orientations.data(), &r.convention, &r.offset, &r.offsetFlag,
                                   r.plies.data());
    return r;
  }
};

// Every writer variant stores the same stack, and every reader variant
// reads it back exactly.
TEST_F(LaminateTest, WritersAndReadersAgree) {
  const int ids[] = {2, 3, 4};
  char names[3 * 32];
  // Names go in as three slots of 32 characters, blank padded and without terminators. The same
  // buffer later serves as the expected result of the reader by name.
  std::memset(names, ' ', sizeof names);
  std::memcpy(names, "ply-a", 5);
  std::memcpy(names + 32, "ply-b", 5);
  std::memcpy(names + 64, "ply-c", 5);
  // Thicknesses and angles are exact in binary, so the float and double writers store equal values
  // and the comparisons below need no tolerance.
  const float thF[] = {0.125f, 0.25f, 0.5f};
  const float orF[] = {0.0f, 45.0f, -45.0f};
  const double thD[] = {0.125, 0.25, 0.5};
  const double orD[] = {0.0, 45.0, -45.0};
  const int plies[] = {7, 8, 9};
  struct Writer {
    const char* what;
    int status;
    bool ownPlies;
  };
  // Each entry pairs the expectations with a call. The lambdas capture the local arrays by
  // reference, which is fine as long as they run inside this test. The order matters at the end:
  // the checks after the loop use the stack of the last writer.
  const std::vector<std::pair<Writer, std::function<int()>>> writers = {
      {{"ById", 0, false}, [&] { return DbSetCompLamById(lam, 3, ids, thF, orF, 2, 1.5, 1); }},
      {{"ByIdF", 0, false}, [&] { return DbSetCompLamByIdF(lam, 3, ids, thF, orF, 2, 1.5f, 1); }},
      {{"ByIdEx", 0, true}, [&] { return DbSetCompLamByIdEx(lam, 3, ids, thF, orF, 2, 1.5f, 1, plies); }},
      {{"ByIdDbl", 0, true}, [&] { return DbSetCompLamByIdDbl(lam, 3, ids, thD, orD, 2, 1.5, 1, plies); }},
      {{"ByName", 0, false}, [&] { return DbSetCompLamByName("lam", 3, names, thF, orF, 2, 1.5f, 1); }},
      {{"ByNameEx", 0, true}, [&] { return DbSetCompLamByNameEx("lam", 3, names, thF, orF, 2, 1.5f, 1, plies); }},
      {{"ByNameDbl", 0, true}, [&] { return DbSetCompLamByNameDbl("lam", 3, names, thD, orD, 2, 1.5, 1, plies); }},
  };
  // All writers work on the same laminate, so each has to replace the stack of the one before. If
  // layers were added instead, the count would grow past 3.
  for (const auto& [w, write] : writers) {
    ASSERT_EQ(write(), w.status) << w.what;
    const Read r = readDbl(3);
    ASSERT_EQ(r.status, 0) << w.what;
    EXPECT_EQ(r.layers, 3) << w.what;
    EXPECT_EQ(std::vector<int>(r.components.begin(), r.components.begin() + 3), std::vector<int>({2, 3, 4}));
    EXPECT_EQ(std::vector<double>(r.thicknesses.begin(), r.thicknesses.begin() + 3), std::vector<double>(thD, thD + 3));
    EXPECT_EQ(std::vector<double>(r.orientations.begin(), r.orientations.begin() + 3),
              std::vector<double>(orD, orD + 3));
    // Writers without a ply argument must read back as 0, even right after a writer that stored 7,
    // 8, 9.
    EXPECT_EQ(std::vector<int>(r.plies.begin(), r.plies.begin() + 3),
              w.ownPlies ? std::vector<int>({7, 8, 9}) : std::vector<int>({0, 0, 0}))
        << w.what;
    EXPECT_EQ(r.convention, 2);
    EXPECT_EQ(r.offset, 1.5);
    EXPECT_EQ(r.offsetFlag, 1);
    int count = -1;
    ASSERT_EQ(DbFCountLaminateLayers(lam, &count), 0);
    EXPECT_EQ(count, 3) << w.what;
  }

  // Readers by name: the component names come back blank padded.
  char got[3 * 32];
  float th[3], orient[3], offset = 0;
  int convention = 0, flag = 0;
  ASSERT_EQ(DbGetLaminateByName("lam", 3, got, th, orient, &convention, &offset, &flag), 0);
  EXPECT_EQ(std::string(got, sizeof got), std::string(names, sizeof names));
  EXPECT_EQ(th[2], 0.5f);
  EXPECT_EQ(offset, 1.5f);
  int materialId = 0, layers = 0, comps[3];
  ASSERT_EQ(DbGetCompLamIdsByName("lam", 3, &materialId, &layers, comps, th, orient, &convention, &offset, &flag), 0);
  EXPECT_EQ(materialId, lam);
  EXPECT_EQ(comps[1], 3);
  double orientation = 0;
  // Ply id 8 comes from the last writer in the list and belongs to the second layer, hence 45
  // degrees.
  ASSERT_EQ(DbGetLaminateLayerByGlobalIndex(lam, 8, &orientation), 0);
  EXPECT_EQ(orientation, 45.0);
  float orientationF = 0;
  ASSERT_EQ(DbGetLamLyrOrientByLyrId(lam, 3, &orientationF), 0);
  EXPECT_EQ(orientationF, -45.0f);
  // A missing layer of an existing laminate and a missing material have different statuses.
  EXPECT_EQ(DbGetLamLyrOrientByLyrId(lam, 4, &orientationF), DB_STS_LAMINATE_LAYER_NOT_FOUND);
  EXPECT_EQ(DbGetLaminateLayerByIndex(99, 1, &orientation), DB_STS_MATERIAL_NOT_FOUND);
}

TEST_F(LaminateTest, GlobalPlyIdsAreUsedOnlyWhenValid) {
  struct Case {
    std::vector<int> given;
    int valid;
  };
  // Ids are valid when all are positive and none repeats: 10, 20, 30 passes, while the repeated
  // 20, the 0 and the -3 each spoil a whole list.
  const Case cases[] = {{{10, 20, 30}, 1}, {{10, 20, 20}, 0}, {{0, 1, 2}, 0}, {{-3, 1, 2}, 0}};
  for (const Case& c : cases) EXPECT_EQ(DbGlobalPlyIdsValid(3, c.given.data()), c.valid);
  // An empty list or a null array counts as not valid, not as an error.
  EXPECT_EQ(DbGlobalPlyIdsValid(0, cases[0].given.data()), 0);
  EXPECT_EQ(DbGlobalPlyIdsValid(3, nullptr), 0);

  const int ids[] = {2, 3, 4};
  const double th[] = {1, 1, 1}, orient[] = {0, 0, 0};
  const int repeated[] = {10, 20, 20};
  // The write succeeds in spite of the repeated ply id; the given ids are dropped as a whole,
  // including the usable 10.
  ASSERT_EQ(DbSetCompLamByIdDbl(lam, 3, ids, th, orient, 0, 0, 0, repeated), 0);
  // Stored as -1, -2, -3: each is found by its negative id and reads back as 0.
  for (int layer = 1; layer <= 3; ++layer) {
    double o = 9;
    EXPECT_EQ(DbGetLaminateLayerByGlobalIndex(lam, -layer, &o), 0);
  }
  EXPECT_EQ(readDbl(3).plies[1], 0);
}

TEST_F(LaminateTest, MissingComponentLeavesItsLayerOut) {
  // Material 99 does not exist. The writer answers 0 all the same, so only the layer count shows
  // that something was left out.
  const int ids[] = {2, 99, 4};
  const float th[] = {1, 2, 3}, orient[] = {0, 90, 0};
  ASSERT_EQ(DbSetCompLamById(lam, 3, ids, th, orient, 0, 0, 0), 0);
  const Read r = readDbl(3);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.layers, 2);
  // Array positions close up: index 1 now holds the third layer given, with component 4 and
  // thickness 3.
  EXPECT_EQ(r.components[1], 4);
  EXPECT_EQ(r.thicknesses[1], 3.0);
  double o = 0;
  // Layer ids do not close up: the stored layers keep 1 and 3, and id 2 stays empty.
  EXPECT_EQ(DbGetLaminateLayerByIndex(lam, 2, &o), DB_STS_LAMINATE_LAYER_NOT_FOUND);
}

TEST_F(LaminateTest, CapacityAndMissingRows) {
  const int ids[] = {2, 3, 4, 5};
  const float th[] = {1, 2, 3, 4}, orient[] = {0, 0, 0, 0};
  ASSERT_EQ(DbSetCompLamById(lam, 4, ids, th, orient, 0, 0, 0), 0);
  struct Case {
    const char* what;
    int capacity;
    bool withComponents;
    int status;
    int layers;
  };
  // Four layers are stored. With ids asked for, a smaller capacity is refused and the layer count
  // stays untouched; without ids the reader fills what fits and reports that number. A capacity of
  // 0 without ids is answered as a laminate with no layers.
  const Case cases[] = {
      {"too small, ids asked", 3, true, DB_STS_LAMINATE_TOO_MANY_LAYERS, -1},
      {"too small, no ids", 3, false, 0, 3},
      {"zero, ids asked", 0, true, DB_STS_LAMINATE_TOO_MANY_LAYERS, -1},
      {"zero, no ids", 0, false, DB_STS_LAMINATE_NO_LAYERS, 0},
      {"exact", 4, true, 0, 4},
  };
  for (const Case& c : cases) {
    const Read r = readDbl(c.capacity, c.withComponents);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.layers, c.layers) << c.what;
  }
  EXPECT_EQ(readDbl(3).thicknesses[2], 3.0);

  // Layers without a laminate row: not found. A missing material: not found.
  KdbRef<Material> m;
  ASSERT_TRUE(Material::lookup(m, lam).isOk());
  KdbRef<Laminate1> row;
  // Removes only the row of the laminate itself; its four layers stay stored, and the reader must
  // still answer not found.
  ASSERT_TRUE(Laminate1::lookup(row, m).isOk());
  ASSERT_TRUE(row.remove().isOk());
  EXPECT_EQ(readDbl(4).status, DB_STS_MATERIAL_NOT_FOUND);
  EXPECT_EQ(DbSetCompLamById(99, 1, ids, th, orient, 0, 0, 0), DB_STS_MATERIAL_NOT_FOUND);
  int count = -1;
  // Counting does not check the material: an unknown id gives 0 layers and status 0.
  EXPECT_EQ(DbFCountLaminateLayers(99, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(LaminateTest, SinglePrecisionRangeCheck) {
  ASSERT_EQ(DbCreateLaminateLayer(lam, 2, 1.0, 0, 0.0, 0, 1, 0), 0);
  // Both values are fine as doubles but outside the float range: 1e300 is too large and -1e-300
  // too close to zero. Fields 7 and 8, layer id 2 and ply id 5 go with them.
  ASSERT_EQ(DbCreateLaminateLayer(lam, 3, 1.0e+300, 7, -1.0e-300, 8, 2, 5), 0);
  KdbRef<Material> m;
  ASSERT_TRUE(Material::lookup(m, lam).isOk());
  KdbRef<Laminate1> row;
  // Layers created one by one do not bring the laminate row along, and the readers answer not
  // found without it, so it is inserted here.
  ASSERT_TRUE(Laminate1::insert(row, m).isOk());
  ASSERT_TRUE(row.update().isOk());

  std::ostringstream captured;
  // The warnings go to std::cout, so its buffer is swapped for the duration of the call. It has to
  // be put back before the first ASSERT: a failing one leaves the test, and std::cout would keep
  // pointing at the destroyed stream.
  auto* previous = std::cout.rdbuf(captured.rdbuf());
  float th[2] = {0, 0}, orient[2] = {0, 0}, offset = 0;
  int layers = 0, comps[2] = {0, 0}, convention = 0, flag = 0;
  char name[32];
  const int st = DbGetCompLamIdsById(lam, 2, name, &layers, comps, th, orient, &convention, &offset, &flag);
  std::cout.rdbuf(previous);
  ASSERT_EQ(st, 0);
  EXPECT_STREQ(name, "lam");
  // Overflow does not fail the read: the value is clamped to the largest float and a warning is
  // printed.
  EXPECT_EQ(th[1], FLT_MAX);
  EXPECT_EQ(orient[1], -0.0f);
  const std::string text = captured.str();
  // The index in the message counts from 0, so thicknesses[1] is the layer with id 2.
  EXPECT_NE(text.find("DbGetCompLamLocal Warning: thicknesses[1], for LaminateLayer1 with Material id = 1\n is out "
                      "of float range, value = 1e+300 : overflow, using max (positive or negative) float value = "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("orientations[1]"), std::string::npos);
  EXPECT_NE(text.find(" : underflow, using "), std::string::npos);
  EXPECT_NE(text.find("Database may be corrupted!"), std::string::npos);

  // The layer written with its fields and own global ply id.
  double o = 0;
  EXPECT_EQ(DbGetLaminateLayerByGlobalIndex(lam, 5, &o), 0);
  // Layer 1 was created with ply id 0 and is found under its negated layer id, -1, as with the
  // stack writers.
  EXPECT_EQ(DbGetLaminateLayerByGlobalIndex(lam, -1, &o), 0);
  // Differs from the first creation only in the field, 42 instead of 0, and the layer id; it must
  // be refused.
  EXPECT_NE(DbCreateLaminateLayer(lam, 2, 1.0, 42, 0.0, 0, 3, 0), 0);
}

TEST_F(LaminateTest, SinglePrecisionOffsetBeyondRangeIsReported) {
  ASSERT_EQ(DbCreateLaminateLayer(lam, 2, 1.0, 0, 0.0, 0, 1, 0), 0);
  KdbRef<Material> m;
  ASSERT_TRUE(Material::lookup(m, lam).isOk());
  KdbRef<Laminate1> row;
  ASSERT_TRUE(Laminate1::insert(row, m).isOk());
  // The largest float is about 3.4e38, so -1e39 overflows on the negative side and must come back
  // as -FLT_MAX with its sign kept.
  ASSERT_TRUE(row->set_offset(-1.0e+39).isOk());
  ASSERT_TRUE(row.update().isOk());
  std::ostringstream captured;
  auto* previous = std::cout.rdbuf(captured.rdbuf());
  float th[1] = {0}, orient[1] = {0}, offset = 0;
  int layers = 0, comps[1] = {0}, convention = 0, flag = 0;
  char name[32];
  const int st = DbGetCompLamIdsById(lam, 1, name, &layers, comps, th, orient, &convention, &offset, &flag);
  // Restored before the checks, for the same reason as in the test above.
  std::cout.rdbuf(previous);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(offset, -FLT_MAX);
  const std::string text = captured.str();
  // The offset belongs to the laminate and not to a layer, so its message carries no index.
  EXPECT_NE(text.find("DbGetCompLamLocal Warning: offset is out of float range, value = -1e+39 : overflow"),
            std::string::npos)
      << text;
  // A stored value inside the range is rounded to single precision.
  ASSERT_TRUE(row->set_offset(0.1).isOk());
  ASSERT_TRUE(row.update().isOk());
  // Reads the same laminate again after the update; the double 0.1 is not exact in single
  // precision and comes back as 0.1f.
  ASSERT_EQ(DbGetCompLamIdsById(lam, 1, name, &layers, comps, th, orient, &convention, &offset, &flag), 0);
  EXPECT_EQ(offset, 0.1f);
}

}  // namespace
