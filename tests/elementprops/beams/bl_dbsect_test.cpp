// Beam section records in the database: create, modify, read, look up, walk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/util/dbrel.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

// The base fixture supplies the database; this class adds control of the global id counter. The
// helpers create and walk go through the section calls, while recordCount reads the relation
// itself, so a test can check one view against the other.
class BlSectDbTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    // The counter is global and outlives a test. At -1 it holds no id, so the first creation must
    // take its number from the relation, which gives 1 when the relation is empty.
    BLSectionIdCounter = -1;
  }
  void TearDown() override {
    BLSectionIdCounter = -1;
    ModelDbTest::TearDown();
  }
  // A section of real dimensions 1, 2, ... count.
  static int create(const char* type, const char* name, int count = 2) {
    // With only real kinds the field list is filler, but the call still takes one entry per
    // dimension in all three arrays.
    std::vector<int> kinds(static_cast<size_t>(count), BL_DIM_KIND_REAL);
    std::vector<float> reals;
    for (int i = 0; i < count; ++i) reals.push_back(static_cast<float>(i + 1));
    std::vector<int> fields(static_cast<size_t>(count), 0);
    int id = 0;
    int st = BLCreateStdBeamSection(type, name, count, kinds.data(), reals.data(), fields.data(), &id);
    // One int carries both outcomes: a positive id, or the status negated. A name already taken
    // therefore comes back as -BL_STS_NAME_IN_USE.
    return st ? -st : id;
  }
  // Collects ids until the first nonzero status, then checks that this status is the normal end of
  // the walk, so an error halfway is not mistaken for a short list.
  static std::vector<int> walk() {
    std::vector<int> ids;
    EXPECT_EQ(BLBeamSectionIterStart(), 0);
    int id = 0;
    int st;
    while ((st = BLBeamSectionIterNext(&id)) == 0) ids.push_back(id);
    EXPECT_EQ(st, BL_STS_WALK_END);
    return ids;
  }
  static int recordCount() { return dbRel(DB_REL_BEAM_SECTION)->recordCount; }
};

TEST_F(BlSectDbTest, CreatedSectionReadsBack) {
  const int kinds[3] = {3, 7, 3};
  const float reals[3] = {10.5f, -1.0f, 2.25f};
  const int fields[3] = {0, 12, 0};
  int id = 0;
  // Exactly 32 characters fill the name completely; the read buffers have 33 so that the
  // terminator still fits.
  const std::string name32(32, 'N');
  ASSERT_EQ(BLCreateStdBeamSection("HEXA", name32.c_str(), 3, kinds, reals, fields, &id), 0);
  EXPECT_EQ(id, 1);
  char type[33] = {}, name[33] = {};
  int count = 0, size = 0;
  ASSERT_EQ(DbGetBeamSection(id, type, name, &count, &size), 0);
  EXPECT_STREQ(type, "HEXA");
  EXPECT_EQ(std::string(name), name32);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(size, 8);
  int n = 0;
  ASSERT_EQ(BLGetBeamSectionValueCount(id, &n), 0);
  EXPECT_EQ(n, 3);

  int gotKinds[3] = {};
  // The -9 fill shows which output each pair writes: kind 3 sets only the real and kind 7 only the
  // field number, leaving the other array's entry as the caller had it.
  float gotReals[3] = {-9, -9, -9};
  int gotFields[3] = {-9, -9, -9};
  ASSERT_EQ(BLGetStdBeamSectionDims(id, 3, gotKinds, gotReals, gotFields), 0);
  EXPECT_EQ(gotKinds[0], 3);
  EXPECT_EQ(gotReals[0], 10.5f);
  EXPECT_EQ(gotFields[0], -9);
  EXPECT_EQ(gotKinds[1], 7);
  EXPECT_EQ(gotFields[1], 12);
  EXPECT_EQ(gotReals[1], -9.0f);
  EXPECT_EQ(gotReals[2], 2.25f);

  // The stored values: (kind, value) pairs of 8 bytes.
  unsigned char values[24];
  ASSERT_EQ(BLGetBeamSectionValues(id, values), 0);
  int32_t word;
  // Pair 1 starts at byte 8 and its value follows the 4-byte kind, so the field number 12 sits at
  // byte 12.
  std::memcpy(&word, values + 12, 4);
  EXPECT_EQ(word, 12);
  void* inPlace = nullptr;
  ASSERT_EQ(BLGetBeamSectionRecord(id, &inPlace), 0);
  // The in-place pointer addresses the first value pair, not the start of the record with its type
  // and name.
  EXPECT_EQ(std::memcmp(inPlace, values, sizeof values), 0);
}

TEST_F(BlSectDbTest, SectionsOutliveClosingTheDatabase) {
  ASSERT_EQ(create("BOX", "kept", 4), 1);
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(path_), 0);
  char type[33] = {}, name[33] = {};
  int count = 0, size = 0;
  ASSERT_EQ(DbGetBeamSection(1, type, name, &count, &size), 0);
  EXPECT_STREQ(type, "BOX");
  EXPECT_STREQ(name, "kept");
  int k[4];
  float r[4];
  int f[4];
  ASSERT_EQ(BLGetStdBeamSectionDims(1, 4, k, r, f), 0);
  EXPECT_EQ(r[3], 4.0f);
  // The reopened relation holds id 1, so the next id is 2 whether it comes from the counter or
  // from the relation.
  EXPECT_EQ(create("BOX", "next", 4), 2);
}

TEST_F(BlSectDbTest, AbsentIdsAndNames) {
  char type[33] = {}, name[33] = {};
  int a = 0, b = 0;
  float r[1];
  void* p = nullptr;
  EXPECT_EQ(DbGetBeamSection(4, type, name, &a, &b), BL_STS_NO_SECTION);
  EXPECT_EQ(BLGetStdBeamSectionDims(4, 1, &a, r, &b), BL_STS_NO_SECTION);
  EXPECT_EQ(BLGetBeamSectionValueCount(4, &a), BL_STS_NO_SECTION);
  EXPECT_EQ(BLGetBeamSectionRecord(4, &p), BL_STS_NO_SECTION);
  EXPECT_EQ(BLGetBeamSectionIdByName("none", &a), BL_STS_NO_SECTION);
  EXPECT_EQ(BLGetBeamSectionNameById(4, name), BL_STS_NO_SECTION);
  EXPECT_EQ(BLGetArbitrarySectionCounts(4, &a, &b), BL_STS_NO_SECTION);
  // Deletion works at record level and reports the relation's own status, unlike the section calls
  // above.
  EXPECT_EQ(DbBeamSectionDelete(4), DB_STS_REL_NO_RECORD);
}

TEST_F(BlSectDbTest, DuplicateNameIsRefusedAndChangesNothing) {
  ASSERT_EQ(create("ROD", "s1", 1), 1);
  EXPECT_EQ(create("TUBE", "s1"), -BL_STS_NAME_IN_USE);
  EXPECT_EQ(recordCount(), 1);
  // The count and the walk together show that the refused creation left neither a record nor a gap
  // in the ids.
  EXPECT_EQ(walk(), std::vector<int>{1});
  // Names are compared exactly.
  EXPECT_EQ(create("TUBE", "S1"), 2);
  EXPECT_EQ(create("TUBE", "s1 "), 3);
}

TEST_F(BlSectDbTest, IdsFollowTheLargestIdInTheRelation) {
  // A relation holding ids 1 to 5 made outside this layer.
  for (int id = 1; id <= 5; ++id) {
    void* rec = nullptr;
    // Inserting at record level does not go through the counter, which is still -1 when the first
    // creation below looks for the largest id, 5.
    ASSERT_EQ(DbBeamSectionInsert(id, 80, &rec), 0);
    std::strcpy(static_cast<DbBeamSectionRecord*>(rec)->name, ("old" + std::to_string(id)).c_str());
  }
  EXPECT_EQ(create("BAR", "a"), 6);
  EXPECT_EQ(BLSectionIdCounter, 6);
  EXPECT_EQ(create("BAR", "b"), 7);
  // Deleting the highest id sends the next creation back to the relation.
  ASSERT_EQ(DbBeamSectionDelete(7), 0);
  EXPECT_EQ(BLSectionIdCounter, -1);
  EXPECT_EQ(create("BAR", "c"), 7);
  // Deleting another id keeps the counter.
  ASSERT_EQ(DbBeamSectionDelete(3), 0);
  EXPECT_EQ(create("BAR", "d"), 8);
  EXPECT_EQ(walk(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));
}

TEST_F(BlSectDbTest, StaleCounterNeverReusesAnId) {
  // A counter left from another database lies below this relation's ids.
  void* rec = nullptr;
  ASSERT_EQ(DbBeamSectionInsert(10, 80, &rec), 0);
  // Counting on from 3 would give 4, which is free but below the existing 10. The expected 11
  // shows that creation also compares the counter with the relation.
  BLSectionIdCounter = 3;
  EXPECT_EQ(create("ROD", "x", 1), 11);
}

TEST_F(BlSectDbTest, RecordLevelInsertRefusesATakenId) {
  void* rec = nullptr;
  ASSERT_EQ(DbBeamSectionInsert(2, 96, &rec), 0);
  EXPECT_EQ(DbBeamSectionInsert(2, 96, &rec), DB_STS_REL_DUPLICATE);
  EXPECT_EQ(recordCount(), 1);
  EXPECT_EQ(DbBeamSectionInsert(3, 10, &rec), DB_STS_REL_BAD_ARGUMENT);
}

TEST_F(BlSectDbTest, ModifyReplacesUnderTheSameId) {
  ASSERT_EQ(create("BAR", "one"), 1);
  ASSERT_EQ(create("BAR", "two"), 2);
  ASSERT_EQ(create("BAR", "three"), 3);
  const int kinds[4] = {3, 3, 3, 7};
  const float reals[4] = {5, 6, 7, 0};
  const int fields[4] = {0, 0, 0, 44};
  int id = 0;
  // The second argument finds the section and the third is its new name. Type, name and number of
  // dimensions all change, while the id stays 2 and the record count stays 3.
  ASSERT_EQ(BLModifyStdBeamSection("CHAN", "two", "deux", 4, kinds, reals, fields, &id), 0);
  EXPECT_EQ(id, 2);
  char type[33] = {}, name[33] = {};
  int count = 0, size = 0;
  ASSERT_EQ(DbGetBeamSection(2, type, name, &count, &size), 0);
  EXPECT_STREQ(type, "CHAN");
  EXPECT_STREQ(name, "deux");
  EXPECT_EQ(count, 4);
  int gk[4];
  float gr[4];
  int gf[4];
  ASSERT_EQ(BLGetStdBeamSectionDims(2, 4, gk, gr, gf), 0);
  EXPECT_EQ(gr[2], 7.0f);
  EXPECT_EQ(gf[3], 44);
  EXPECT_EQ(recordCount(), 3);

  // Own name: no duplicate check; another's name or an absent name: refused.
  EXPECT_EQ(BLModifyStdBeamSection("CHAN", "deux", "deux", 4, kinds, reals, fields, &id), 0);
  EXPECT_EQ(BLModifyStdBeamSection("CHAN", "deux", "one", 4, kinds, reals, fields, &id), BL_STS_NAME_IN_USE);
  EXPECT_EQ(BLModifyStdBeamSection("CHAN", "gone", "new", 4, kinds, reals, fields, &id), BL_STS_NO_SECTION);
  // Both refusals must come before the old record is touched, so section 2 is still there under
  // its name.
  ASSERT_EQ(DbGetBeamSection(2, type, name, &count, &size), 0);
  EXPECT_STREQ(name, "deux");

  // Replacing the highest id: the counter is read again, the id kept.
  BLSectionIdCounter = 3;
  ASSERT_EQ(BLModifyStdBeamSection("BAR", "three", "three", 4, kinds, reals, fields, &id), 0);
  EXPECT_EQ(id, 3);
  // The counter equalled the replaced id, so it is dropped just as after deleting the highest id.
  // The next creation finds 3 in the relation and gives 4.
  EXPECT_EQ(BLSectionIdCounter, -1);
  EXPECT_EQ(create("ROD", "four", 1), 4);
}

// The values passed in point into the very record being replaced, so the replacement has to take
// them over before the old record goes away.
TEST_F(BlSectDbTest, ReplaceWithValuesTakenFromTheOldRecord) {
  ASSERT_EQ(create("BAR", "a", 2), 1);
  void* values = nullptr;
  ASSERT_EQ(BLGetBeamSectionRecord(1, &values), 0);
  int id = 0;
  ASSERT_EQ(BLBeamSectionReplace("BAR", "a", "b", 2, 8, values, &id), 0);
  int k[2];
  float r[2];
  int f[2];
  ASSERT_EQ(BLGetStdBeamSectionDims(1, 2, k, r, f), 0);
  EXPECT_EQ(r[0], 1.0f);
  EXPECT_EQ(r[1], 2.0f);
}

TEST_F(BlSectDbTest, LookupsByNameAndId) {
  ASSERT_EQ(create("ROD", "alpha", 1), 1);
  ASSERT_EQ(create("ROD", "beta", 1), 2);
  int id = 0;
  ASSERT_EQ(BLGetBeamSectionIdByName("beta", &id), 0);
  EXPECT_EQ(id, 2);
  char name[33];
  // Filling the buffer with x proves that the terminator at index 32 is written by the call and
  // was not there before.
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(BLGetBeamSectionNameById(1, name), 0);
  EXPECT_STREQ(name, "alpha");
  EXPECT_EQ(name[32], '\0');
}

TEST_F(BlSectDbTest, WalksInAscendingIdOrder) {
  // Starting on an empty relation succeeds; the end shows only at the first step.
  EXPECT_EQ(BLBeamSectionIterStart(), 0);
  int id = 0;
  EXPECT_EQ(BLBeamSectionIterNext(&id), BL_STS_WALK_END);
  for (int id2 : {5, 2, 9}) {
    void* rec = nullptr;
    ASSERT_EQ(DbBeamSectionInsert(id2, 80, &rec), 0);
  }
  EXPECT_EQ(walk(), (std::vector<int>{2, 5, 9}));
  // A walk for writing changes records in place.
  ASSERT_EQ(BLBeamSectionWalkFirst(1), 0);
  while (void* rec = BLBeamSectionWalkNext()) std::strcpy(static_cast<DbBeamSectionRecord*>(rec)->name, "w");
  ASSERT_EQ(BLGetBeamSectionIdByName("w", &id), 0);
  EXPECT_EQ(id, 2);
  char n[33] = {};
  ASSERT_EQ(BLGetBeamSectionNameById(9, n), 0);
  EXPECT_STREQ(n, "w");
}

// Slot k of an outline-defined record: second word only.
void putInt(std::vector<int32_t>& slots, int k, int32_t v) { slots[2 * static_cast<size_t>(k) + 1] = v; }
// Copies the bits of the float into the value word without converting the number. Slot k takes
// words 2k and 2k+1, so slot 5 stores its value in word 11.
void putReal(std::vector<int32_t>& slots, int k, float v) {
  std::memcpy(&slots[2 * static_cast<size_t>(k) + 1], &v, 4);
}

TEST_F(BlSectDbTest, OutlineDefinedSectionLayout) {
  // P = 3 points, L = 1 loop, N = 2 table rows.
  const int P = 3, L = 1, N = 2;
  // With these counts R is 1 + 6 + 6 = 13. Slots 0 and 1 hold P and L, slot 2 the loop, 3 to 6 the
  // header, 7 to 12 the coordinates. The table starts at 13 and ends with the closing value in
  // slot 36, so count is 37.
  const int R = L + 6 + 2 * P;
  const int count = R + 3 + 10 * N + 1;
  // The kind words stay 0, so the readers below must find everything by position.
  std::vector<int32_t> slots(2 * static_cast<size_t>(count), 0);
  putInt(slots, 0, P);
  putInt(slots, 1, L);
  putInt(slots, 2, 3);
  for (int i = 0; i < 4; ++i) putReal(slots, L + 2 + i, 0.5f * static_cast<float>(i));
  for (int i = 0; i < 2 * P; ++i) putReal(slots, L + 6 + i, static_cast<float>(10 + i));
  putInt(slots, R, N);
  putReal(slots, R + 1, 7.0f);
  putReal(slots, R + 2, 8.0f);
  // The table is stored column by column: row i of column c is at R + 3 + c * N + i. The value 100
  // * c + i names its own place, so col[8][0] must read 800.
  for (int c = 0; c < 9; ++c)
    for (int i = 0; i < N; ++i) putReal(slots, R + 3 + c * N + i, static_cast<float>(100 * c + i));
  for (int i = 0; i < N; ++i) putInt(slots, R + 3 + 9 * N + i, 40 + i);
  putReal(slots, R + 3 + 10 * N, 99.0f);
  int id = 0;
  ASSERT_EQ(BLBeamSectionCreate("ARBITRARY", "arb", count, 8, slots.data(), &id), 0);

  int p = 0, l = 0, n = 0;
  ASSERT_EQ(BLGetArbitrarySectionCounts(id, &p, &l), 0);
  EXPECT_EQ(p, P);
  EXPECT_EQ(l, L);
  float coords[6], header[4];
  int loops[1];
  ASSERT_EQ(BLGetArbitrarySectionOutline(id, coords, loops, header), 0);
  EXPECT_EQ(loops[0], 3);
  EXPECT_EQ(header[3], 1.5f);
  EXPECT_EQ(coords[0], 10.0f);
  EXPECT_EQ(coords[5], 15.0f);
  ASSERT_EQ(BLGetArbitrarySectionRowCount(id, &n), 0);
  EXPECT_EQ(n, N);
  float a = 0, b = 0, closing = 0;
  float col[9][2];
  float* cols[9];
  for (int c = 0; c < 9; ++c) cols[c] = col[c];
  int last[2];
  ASSERT_EQ(BLGetArbitrarySectionTable(id, &a, &b, cols, last, &closing), 0);
  EXPECT_EQ(a, 7.0f);
  EXPECT_EQ(b, 8.0f);
  EXPECT_EQ(col[0][1], 1.0f);
  EXPECT_EQ(col[8][0], 800.0f);
  EXPECT_EQ(last[1], 41);
  EXPECT_EQ(closing, 99.0f);

  // A record too short for the counts it claims is refused, not overread.
  int shortId = 0;
  // Creation accepts the two slots unchecked. They claim 3 points and 1 loop, but the record ends
  // before slot 2, so each reader must compare the counts with the stored length.
  ASSERT_EQ(BLBeamSectionCreate("ARBITRARY", "short", 2, 8, slots.data(), &shortId), 0);
  EXPECT_EQ(BLGetArbitrarySectionOutline(shortId, coords, loops, header), BL_STS_BAD_RECORD);
  EXPECT_EQ(BLGetArbitrarySectionRowCount(shortId, &n), BL_STS_BAD_RECORD);

  // Outline-defined sections have no computed properties.
  float props[4] = {1, 2, 3, 4};
  int np = 7;
  // Success here means nothing was computed: the count and the values keep what the caller put in.
  EXPECT_EQ(BLGetPropArbyByIdCheck(id, 1, props, &np), 0);
  EXPECT_EQ(np, 7);
  EXPECT_EQ(props[0], 1.0f);
}

TEST_F(BlSectDbTest, DimsNeverReadPastTheStoredPairs) {
  ASSERT_EQ(create("TUBE", "t", 2), 1);
  int k[4] = {-1, -1, -1, -1};
  float r[4] = {-1, -1, -1, -1};
  int f[4] = {};
  // Four pairs are requested and two exist. The call still succeeds, and entries 2 and 3 keep
  // their -1.
  ASSERT_EQ(BLGetStdBeamSectionDims(1, 4, k, r, f), 0);
  EXPECT_EQ(r[1], 2.0f);
  EXPECT_EQ(k[2], -1);
  EXPECT_EQ(r[3], -1.0f);
}

}  // namespace
