// Resolved LBC table built from marker records.
#include "interlib/dbi/model/dbiresolvedlbcs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fem/util/lbcrecarray.h"
#include "utilities/memory/mem.h"

namespace {

// Builds marker records word by word, runs them through the table builder and compares the
// entries. A test describes its input in a short struct whose defaults give one eligible record;
// one helper lays it out in the record array, another runs the builder, copies the table and frees
// it. The cases cover which records become entries, how variables are counted over a run of the
// same marker type and entity, and when a vector is replaced by a signed length. Records are held
// in memory or in a paged scratch file, and the results must agree.
struct ResolvedLbcRecord {
  int type = 1;
  int entity = 1;  // word 1
  int location = 0;
  int variable = 1;
  int count = 2;
  float value[3] = {1, 0, 0};
  float reference[3] = {0, 0, 0};
  int word21 = 0;
  char flag44 = 0;
};

// Clears the record first so that words not set here read as 0. Words are 4 bytes, and integers
// and floats are copied in by their bits.
void resolvedPut(LbcRecordArray& array, int i, const ResolvedLbcRecord& in) {
  char* r = array.at(i);
  std::memset(r, 0, LBC_RECORD_BYTES);
  auto set = [&](int w, const void* v) { std::memcpy(r + 4 * w, v, 4); };
  set(1, &in.entity);
  set(2, &in.location);
  // Fixed, mostly distinct values, so that an entry field copied from the wrong word shows up;
  // word 10 also carries the record's index.
  const int three = 7, ten = 10 + i, twelve = 12, k24 = 24, k25 = 25;
  set(3, &three);
  for (int c = 0; c < 3; ++c) {
    set(4 + c, &in.reference[c]);
    set(7 + c, &in.value[c]);
  }
  set(10, &ten);
  // Byte 44 is the first byte of word 11 and is written as a single char, not through the word
  // setter.
  r[44] = in.flag44;
  set(12, &twelve);
  set(21, &in.word21);
  set(22, &in.type);
  set(23, &in.variable);
  set(24, &k24);
  set(25, &k25);
  set(26, &in.count);
}

std::vector<DbiResolvedLbc> resolvedRun(const std::vector<ResolvedLbcRecord>& records, char mode = 'M',
                                        int* status = nullptr) {
  LbcRecordArray array(mode, 0);
  // Room for four records is less than the seven that EntriesCopyTheRecordAndCountRunVariables
  // puts in file mode.
  if (mode == 'F') array.setMemoryLimit(4 * LBC_RECORD_BYTES);
  array.grow(static_cast<int>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) resolvedPut(array, static_cast<int>(i), records[i]);
  // The value -5 shows later whether the count was written: with no table it must still be there.
  int count = -5;
  DbiResolvedLbc* table = nullptr;
  const int st = DbiResolvedLbcsTableFromRecords(static_cast<int>(records.size()), array, 0, &count, &table);
  if (status) *status = st;
  std::vector<DbiResolvedLbc> out;
  if (table) {
    out.assign(table, table + count);
    // The table is allocated by the call and owned by the caller, so it is released once its
    // entries are copied.
    MEM_FREE(MEM_APPL_TRANS, table);
  } else {
    EXPECT_EQ(count, -5);
  }
  return out;
}

TEST(ResolvedLbcs, Eligibility) {
  struct Case {
    int type, count, eligible;
  };
  // Type 1 needs a count of 2, while 6 and 281 pass with 1 and 11 even with 0. Types 181, 183 and
  // 186 give no entry even with counts of 2 or more.
  const Case cases[] = {{1, 2, 1},   {1, 1, 0},   {6, 1, 1},   {11, 0, 1},  {281, 1, 1},
                        {183, 5, 0}, {181, 2, 0}, {186, 2, 0}, {187, 2, 1}, {12, 1, 0}};
  for (const Case& c : cases) {
    ResolvedLbcRecord in;
    in.type = c.type;
    in.count = c.count;
    const std::vector<DbiResolvedLbc> t = resolvedRun({in});
    EXPECT_EQ(static_cast<int>(t.size()), c.eligible) << c.type << "/" << c.count;
  }
}

TEST(ResolvedLbcs, EntriesCopyTheRecordAndCountRunVariables) {
  for (char mode : {'M', 'F'}) {
    std::vector<ResolvedLbcRecord> in(7);
    // Entity 5: variables 2 and 1 from the same load; entity 3: variable 4
    // twice; entity 9 of another marker type; a 183 on entity 5.
    in[0].entity = 5, in[0].variable = 2;
    in[1].entity = 3, in[1].variable = 4;
    in[2].entity = 5, in[2].variable = 1;
    in[3].entity = 9, in[3].type = 2;
    in[4].entity = 3, in[4].variable = 4;
    in[5].entity = 5, in[5].type = 183, in[5].variable = 6;
    in[6].entity = 5, in[6].count = 1, in[6].variable = 3;  // not an entry but counted in the run
    const std::vector<DbiResolvedLbc> t = resolvedRun(in, mode);
    ASSERT_EQ(t.size(), 5u) << mode;
    const int entities[] = {5, 3, 5, 9, 3};
    // Entity 5 has variables 2, 1 and 3, the last from a record that makes no entry itself, so
    // both of its entries say 3. Variable 6 is not counted because its marker type differs. Entity
    // 3 has variable 4 twice, which counts once.
    const int variables[] = {3, 1, 3, 1, 1};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(t[i].key1, entities[i]) << mode << i;
      EXPECT_EQ(t[i].variables, variables[i]) << mode << i;
      EXPECT_EQ(t[i].key3, 7);
      EXPECT_EQ(t[i].key24, 24);
      EXPECT_EQ(t[i].key25, 25);
      EXPECT_EQ(t[i].word12, 12);
      EXPECT_EQ(t[i].count, 2);
      EXPECT_EQ(t[i].reserved7 + t[i].reserved14 + t[i].reserved15 + t[i].reserved17 + t[i].reserved20, 0);
    }
    EXPECT_EQ(t[0].word10, 10);  // record order: the first record's word 10
    EXPECT_EQ(t[3].markerType, 2);
  }
}

TEST(ResolvedLbcs, TwoVariablesOnOneEntityGiveTwoEach) {
  std::vector<ResolvedLbcRecord> in(2);
  in[1].variable = 2;
  const std::vector<DbiResolvedLbc> t = resolvedRun(in);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].variables, 2);
  EXPECT_EQ(t[1].variables, 2);
  // A zero variable id is listed but not counted.
  in[1].variable = 0;
  const std::vector<DbiResolvedLbc> z = resolvedRun(in);
  EXPECT_EQ(z[0].variables, 1);
}

// With word21 = -1 and a nonzero flag, the vector becomes its length in the first component,
// signed by its direction against the reference. For (3, 4, 0) and reference (1, 0, 0) the dot
// product is 3, so variable 2 gives 5 and variables 1 and 3 give -5. With word21 or the flag at 0
// the vector is kept.
TEST(ResolvedLbcs, SignedMagnitude) {
  struct Case {
    int type, word21;
    char flag;
    int variable;
    float reference[3];
    float expected[3];
  };
  // Value (3, 4, 0): length 5.
  const Case cases[] = {
      {1, -1, 1, 1, {1, 0, 0}, {-5, 0, 0}},  // along the reference, variable 1: negative
      {1, -1, 1, 3, {1, 0, 0}, {-5, 0, 0}},  {1, -1, 1, 2, {1, 0, 0}, {5, 0, 0}},  // other variables: positive along
      {1, -1, 1, 2, {-1, 0, 0}, {-5, 0, 0}},                                       // and negative against
      {1, -1, 1, 1, {-1, 0, 0}, {5, 0, 0}},  {1, -1, 1, 1, {0, 0, 1}, {5, 0, 0}},  // perpendicular: positive
      {34, -1, 1, 1, {1, 0, 0}, {3, 4, 0}},                                        // marker type 34 keeps the vector
      {1, 0, 1, 1, {1, 0, 0}, {3, 4, 0}},    {1, -1, 0, 1, {1, 0, 0}, {3, 4, 0}},
  };
  for (const Case& c : cases) {
    ResolvedLbcRecord in;
    in.type = c.type;
    in.word21 = c.word21;
    in.flag44 = c.flag;
    in.variable = c.variable;
    in.value[0] = 3, in.value[1] = 4, in.value[2] = 0;
    std::memcpy(in.reference, c.reference, sizeof in.reference);
    const std::vector<DbiResolvedLbc> t = resolvedRun({in});
    ASSERT_EQ(t.size(), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(t[0].value[i], c.expected[i]) << c.type << " var " << c.variable;
    // The flag and word21 are passed on unchanged, whether or not the value was replaced.
    EXPECT_EQ(t[0].flag44, c.flag);
    EXPECT_EQ(t[0].word21, c.word21);
  }
}

TEST(ResolvedLbcs, MoreThanFiveVariablesAreCappedAndReported) {
  std::vector<ResolvedLbcRecord> in(7);
  for (int i = 0; i < 7; ++i) in[static_cast<std::size_t>(i)].variable = i + 1;
  // A count of 1 keeps the seventh record from becoming an entry, but its variable still belongs
  // to the run.
  in[6].count = 1;  // seven distinct ids, six entries
  testing::internal::CaptureStdout();
  const std::vector<DbiResolvedLbc> t = resolvedRun(in);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(t.size(), 6u);
  for (const DbiResolvedLbc& e : t) EXPECT_EQ(e.variables, 5);
  // Each of the six entries meets two ids past the fifth.
  const std::string first = "lbcgetresolvedlbcs: variable_ids dimension 5 exceeded 5.\n";
  // The closing numbers 5 and 6 match the sixth and seventh ids counted from zero. Six entries
  // with two lines each make twelve lines, and the exact comparison allows no others.
  const std::string second = "lbcgetresolvedlbcs: variable_ids dimension 5 exceeded 6.\n";
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += first + second;
  EXPECT_EQ(out, expected);
}

// Having nothing to list is a success with status 0, both for ineligible records and for no
// records at all.
TEST(ResolvedLbcs, NoEligibleRecordWritesNothing) {
  ResolvedLbcRecord in;
  in.type = 183;
  int status = -1;
  EXPECT_TRUE(resolvedRun({in, in}, 'M', &status).empty());
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(resolvedRun({}, 'M', &status).empty());
  EXPECT_EQ(status, 0);
}

TEST(ResolvedLbcs, RecordsOverManyPagesOfAFile) {
  // 19 pages of the scratch file, the last one short, sorted through as many runs. A million
  // records is timed by BM_Db24ResolvedLbcTable (bench_db24_resolvedlbcs).
  const int n = 100002;
  LbcRecordArray array('F', n);
  ASSERT_EQ(array.pageCount(), 19);
  ResolvedLbcRecord in;
  for (int i = 0; i < n; ++i) {
    // Pairs of variables 1 and 2 on entities in descending order.
    in.entity = (n - i) / 2;
    in.variable = 1 + i % 2;
    resolvedPut(array, i, in);
  }
  int count = 0;
  DbiResolvedLbc* table = nullptr;
  ASSERT_EQ(DbiResolvedLbcsTableFromRecords(n, array, 0, &count, &table), 0);
  // The default type and count make each record eligible, so there are as many entries as records.
  ASSERT_EQ(count, n);
  // Mismatches are summed and checked once, so a failure prints one line instead of up to 100002.
  int wrong = 0;
  for (int i = 0; i < n; ++i)
    wrong += table[i].variables == (table[i].key1 == n / 2 || table[i].key1 == 0 ? 1 : 2) ? 0 : 1;
  EXPECT_EQ(wrong, 0);
  MEM_FREE(MEM_APPL_TRANS, table);
}

}  // namespace
