// Parameter sets: typed entries created, read, counted and deleted.
#include "db/fa/lc/dbparamset.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/db/fa/lc/lctest.h"

using dbmodeltest::NoCurrentDb;
using dbtest::MessageCapture;

namespace {

// Exercises named, typed values grouped under a positive set id. Create calls store a value
// according to its type number, and the single-entry, whole-set and matrix reads hand it back,
// while row() fetches the stored record to show which attributes are null. In whole-set reads
// count goes in as the capacity and may come back changed, so the tests set it anew before each of
// these calls. Set id and name together form the key that typed and matrix entries share.
class ParamSetTest : public lctest::LcDbTest {
 protected:
  static KdbRef<ParamSet> row(int set, const char* name) {
    KdbRef<ParamSet> ps;
    EXPECT_TRUE(ParamSet::lookup(ps, set, name).isOk()) << name;
    return ps;
  }
};

// Inputs come first; members ending in an underscore are the expected outputs. A real that the
// type does not carry is expected as 0 and an integer as -1.
struct RoundTrip {
  int type;
  double real;
  const char* text;
  int integer;
  // Expected read-back.
  float real_;
  const char* text_;  // null: text output untouched
  int integer_;
};

TEST_F(ParamSetTest, TypedEntriesRoundTrip) {
  // Type 1 carries the integer, 2 and 4 the text, 3 the real, and 6 all three. Type 9 stands for a
  // number with no handling of its own: it keeps the text, while its 2.5 and 4 read back as 0 and
  // -1.
  const RoundTrip cases[] = {
      {1, 9.5, "ignored", 3, 0.0f, nullptr, 3},
      {2, 9.5, "TRUE", 3, 0.0f, "TRUE", -1},
      {3, 0.1, "ignored", 3, static_cast<float>(0.1), nullptr, -1},
      {4, 9.5, "Reader_JobT1.FEM", 3, 0.0f, "Reader_JobT1.FEM", -1},
      {6, 2.5, "both", 4, 2.5f, "both", 4},
      {9, 2.5, "other", 4, 0.0f, "other", -1},
  };
  int n = 0;
  for (const RoundTrip& c : cases) {
    std::string name = "P" + std::to_string(n++);
    ASSERT_EQ(DbCreateParamSetEntryF(7, name.c_str(), c.type, c.real, c.text, c.integer), 0);
    // The presets differ from every expected output, so an output that the read fails to set shows
    // up.
    int type = 0, integer = 123;
    float real = 77.0f;
    char text[64] = "untouched";
    ASSERT_EQ(DbFGetParamSetEntry(7, name.c_str(), &type, &real, text, &integer), 0) << c.type;
    EXPECT_EQ(type, c.type);
    // Exact comparison holds because the expected value is the same double narrowed to float; 0.1
    // left as a double would not equal what the float output returns.
    EXPECT_EQ(real, c.real_) << c.type;
    EXPECT_EQ(integer, c.integer_) << c.type;
    EXPECT_STREQ(text, c.text_ ? c.text_ : "untouched") << c.type;
  }
}

TEST_F(ParamSetTest, EntryStoresOnlyTheAttributesItsTypeCarries) {
  ASSERT_EQ(DbFCreateParamSetEntry(7, "SUPERELEMENT", 4, 5.0f, "Reader_JobT1.FEM", 8), 0);
  KdbRef<ParamSet> ps = row(7, "SUPERELEMENT");
  EXPECT_EQ(ps->valType(), 4);
  EXPECT_STREQ(ps->charVal().c_str(), "Reader_JobT1.FEM");
  // The reads give -1 and 0 for absent numbers, which stored values could give as well, so only
  // the null state of the record proves that 8 and 5.0 were dropped.
  EXPECT_TRUE(ps->intVal_is_null());
  EXPECT_TRUE(ps->realVal_is_null());
  ASSERT_EQ(DbFCreateParamSetEntry(7, "N", 1, 5.0f, "text", 8), 0);
  EXPECT_TRUE(row(7, "N")->charVal_is_null());
  EXPECT_TRUE(row(7, "N")->realVal_is_null());
}

TEST_F(ParamSetTest, DuplicatesAndBadSetIds) {
  ASSERT_EQ(DbFCreateParamSetEntry(7, "A", 1, 0.0f, "", 1), 0);
  EXPECT_EQ(DbFCreateParamSetEntry(7, "A", 1, 0.0f, "", 2), DB_STS_DUPLICATE);
  // A matrix entry competes for the same key as a typed one: set 7 already has an "A", whatever
  // its type.
  EXPECT_EQ(DbFCreatePsetMatrixEntry(7, "A", 1, 1, std::vector<float>{1.0f}.data()), DB_STS_DUPLICATE);
  // The same name in another set is a different key and is accepted.
  EXPECT_EQ(DbFCreateParamSetEntry(8, "A", 1, 0.0f, "", 3), 0);
  for (int bad : {0, -4}) {
    EXPECT_EQ(DbFCreateParamSetEntry(bad, "B", 1, 0.0f, "", 1), DB_STS_PSET_BAD_ID);
    EXPECT_EQ(DbCreateParamSetEntryF(bad, "B", 1, 0.0, "", 1), DB_STS_PSET_BAD_ID);
    EXPECT_EQ(DbFCreatePsetMatrixEntry(bad, "B", 1, 1, std::vector<float>{1.0f}.data()), DB_STS_PSET_BAD_ID);
  }
  // Only "A" in set 7 and "A" in set 8 exist; the duplicates and the ids 0 and -4 added no row.
  EXPECT_EQ(ParamSet::getCount(), 2);
}

TEST_F(ParamSetTest, MissingEntryReadsTypeMinusOne) {
  int type = 0, integer = 5;
  float real = 6.0f;
  char text[16] = "x";
  // For a missing entry the type becomes -1 and the text is emptied, but the integer and the real
  // keep what the caller had in them.
  EXPECT_EQ(DbFGetParamSetEntry(7, "none", &type, &real, text, &integer), DB_STS_PSET_ENTRY_NOT_FOUND);
  EXPECT_EQ(type, -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(integer, 5);
  EXPECT_EQ(real, 6.0f);
}

TEST_F(ParamSetTest, MatrixEntries) {
  const float values[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(DbFCreatePsetMatrixEntry(3, "M", 2, 3, values), 0);
  EXPECT_EQ(row(3, "M")->valType(), 5);
  int nrows = 0, ncols = 0;
  // The matrix read takes no capacity, so a caller asks for the size first and provides rows times
  // columns, here 2 * 3 = 6 floats.
  ASSERT_EQ(DbFGetPsetMatrixSize(3, "M", &nrows, &ncols), 0);
  EXPECT_EQ(nrows, 2);
  EXPECT_EQ(ncols, 3);
  float out[6] = {};
  ASSERT_EQ(DbFGetPsetMatrixEntry(3, "M", out), 0);
  EXPECT_EQ(std::vector<float>(out, out + 6), std::vector<float>(values, values + 6));

  // An entry of this name exists but is no matrix; both matrix calls answer as if it were absent.
  ASSERT_EQ(DbFCreateParamSetEntry(3, "S", 1, 0.0f, "", 1), 0);
  EXPECT_EQ(DbFGetPsetMatrixSize(3, "S", &nrows, &ncols), DB_STS_PSET_ENTRY_NOT_FOUND);
  EXPECT_EQ(DbFGetPsetMatrixEntry(3, "S", out), DB_STS_PSET_ENTRY_NOT_FOUND);
  EXPECT_EQ(DbFGetPsetMatrixSize(3, "none", &nrows, &ncols), DB_STS_PSET_ENTRY_NOT_FOUND);
}

TEST_F(ParamSetTest, SetReadInNameOrderIntoPaddedCells) {
  // The entries are created against name order, so the order of the read cannot come from the
  // order of creation.
  ASSERT_EQ(DbFCreateParamSetEntry(5, "NUM", 1, 0.0f, "", 2), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(5, "ANALYSIS_SET", 4, 0.0f, "all", 0), 0);
  int count = 0;
  ASSERT_EQ(DbCountParamSetEntries(5, &count), 0);
  ASSERT_EQ(count, 2);
  // Cells lie back to back with no terminator between them. The 'x' filling shows whether the
  // padding reaches every position of a cell.
  std::vector<char> names(2 * DB_PSET_NAME_CELL, 'x'), texts(2 * DB_PSET_TEXT_CELL, 'x');
  int types[2] = {}, ints[2] = {};
  float reals[2] = {};
  ASSERT_EQ(DbGetParamSetEntries(5, &count, names.data(), types, reals, texts.data(), ints), 0);
  // The 12 characters of the name leave 68 blanks in an 80-character cell, and the next name
  // starts right after them.
  EXPECT_EQ(std::string(names.data(), DB_PSET_NAME_CELL), "ANALYSIS_SET" + std::string(68, ' '));
  EXPECT_EQ(std::string(names.data() + DB_PSET_NAME_CELL, DB_PSET_NAME_CELL), "NUM" + std::string(77, ' '));
  EXPECT_EQ(std::string(texts.data(), DB_PSET_TEXT_CELL), "all" + std::string(253, ' '));
  // An integer entry has no text, so its cell is blank throughout.
  EXPECT_EQ(std::string(texts.data() + DB_PSET_TEXT_CELL, DB_PSET_TEXT_CELL), std::string(256, ' '));
  EXPECT_EQ(types[0], 4);
  EXPECT_EQ(ints[0], -1);
  EXPECT_EQ(types[1], 1);
  EXPECT_EQ(ints[1], 2);
}

TEST_F(ParamSetTest, SetReadCountsFewerAndNone) {
  ASSERT_EQ(DbFCreateParamSetEntry(5, "B", 1, 0.0f, "", 2), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(5, "A", 3, 1.5f, "", 0), 0);
  std::vector<char> names(3 * DB_PSET_NAME_CELL), texts(3 * DB_PSET_TEXT_CELL);
  int types[3] = {}, ints[3] = {};
  float reals[3] = {};
  int count = 3;
  // Three entries are asked for and two exist: the status tells of the shortfall, while count
  // stays 3 and does not give the number found.
  EXPECT_EQ(DbGetParamSetEntries(5, &count, names.data(), types, reals, texts.data(), ints), DB_STS_PSET_FEWER_ENTRIES);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(names[0], 'A');
  EXPECT_EQ(names[DB_PSET_NAME_CELL], 'B');
  EXPECT_EQ(reals[0], 1.5f);

  count = 3;
  EXPECT_EQ(DbGetParamSetEntries(6, &count, names.data(), types, reals, texts.data(), ints),
            DB_STS_PSET_ENTRY_NOT_FOUND);
  EXPECT_EQ(count, 0);
  // Asking for fewer entries than the set holds is a plain success; the status does not tell that
  // more exist.
  count = 1;
  EXPECT_EQ(DbGetParamSetEntries(5, &count, names.data(), types, reals, texts.data(), ints), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(ParamSetTest, BufferFormsOfTheSetRead) {
  ASSERT_EQ(DbFCreateParamSetEntry(5, "B", 1, 0.0f, "", 2), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(5, "A", 4, 0.0f, "txt", 0), 0);
  char n0[80], n1[80], n2[80];
  char t0[257] = {}, t1[257] = {}, t2[257] = {};
  char* names[] = {n0, n1, n2};
  char* texts[] = {t0, t1, t2};
  int types[3] = {}, ints[3] = {};
  float reals[3] = {};

  int count = 3;
  EXPECT_EQ(DbGetParamSetEntriesKvs(5, &count, names, types, reals, texts, ints), DB_STS_PSET_FEWER_ENTRIES);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(n0, "A");
  EXPECT_STREQ(n1, "B");
  EXPECT_STREQ(t0, "txt");
  // The terminator follows the text inside the blank-padded cell: "txt" ends at index 3 and
  // indices 4 to 255 stay blank. An entry without text therefore gives a string of 256 blanks.
  EXPECT_EQ(std::string(t0 + 4, 252), std::string(252, ' '));
  EXPECT_EQ(std::string(t1), std::string(256, ' '));

  count = 3;
  // The read above left 256 blanks in t1. Clearing it lets the next check show that the list form
  // puts no blanks there.
  std::memset(t1, 0, sizeof t1);
  EXPECT_EQ(DbGetParamSetEntryList(5, &count, names, types, reals, texts, ints), DB_STS_PSET_FEWER_ENTRIES);
  // Unlike the two other whole-set reads, the list form sets count to the number found when there
  // are fewer.
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(t1, "");
  // With room for no entry the answer is not found, even though the set holds two.
  count = 0;
  EXPECT_EQ(DbGetParamSetEntryList(5, &count, names, types, reals, texts, ints), DB_STS_PSET_ENTRY_NOT_FOUND);
  count = 2;
  EXPECT_EQ(DbGetParamSetEntryList(5, &count, names, types, reals, texts, ints), 0);
  EXPECT_EQ(count, 2);
  count = 2;
  EXPECT_EQ(DbGetParamSetEntryList(9, &count, names, types, reals, texts, ints), DB_STS_PSET_ENTRY_NOT_FOUND);
  EXPECT_EQ(count, 0);
}

TEST_F(ParamSetTest, CountAndDeletes) {
  for (const char* n : {"X", "Y", "Z"}) ASSERT_EQ(DbFCreateParamSetEntry(4, n, 1, 0.0f, "", 1), 0);
  // Set 40 shares the name "X" with set 4 and must outlive both kinds of deletion there.
  ASSERT_EQ(DbFCreateParamSetEntry(40, "X", 1, 0.0f, "", 1), 0);
  int count = -1;
  EXPECT_EQ(DbCountParamSetEntries(4, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(DbFDeleteParamSetEntry(4, "Y"), 0);
  // Deleting an entry that is already gone succeeds, and so does deleting an empty set further
  // down.
  EXPECT_EQ(DbFDeleteParamSetEntry(4, "Y"), 0);
  EXPECT_EQ(DbCountParamSetEntries(4, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbFDeleteParamSetEntries(4), 0);
  EXPECT_EQ(DbCountParamSetEntries(4, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbFDeleteParamSetEntries(4), 0);
  EXPECT_EQ(DbCountParamSetEntries(40, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(ParamSetTest, EngineFailuresAbortWithReport) {
  MessageCapture capture;
  int count = 9;
  {
    NoCurrentDb hidden;
    EXPECT_EQ(DbFCreateParamSetEntry(1, "A", 1, 0.0f, "", 1), DB_STS_ABORT);
    EXPECT_EQ(DbCountParamSetEntries(1, &count), DB_STS_ABORT);
    EXPECT_EQ(DbFDeleteParamSetEntries(1), DB_STS_ABORT);
  }
  // The count is zeroed although the call aborted, so the preset 9 does not survive.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbIsAbortPending(), 1);
  // The abort stays pending from the first call on, yet each later call still reports its own
  // failure: the insert as DbError, the select and the delete as DbAbort.
  EXPECT_EQ(capture.count("DbError during insert - param_set"), 1);
  EXPECT_EQ(capture.count("DbAbort during select - pararm_set"), 1);
  EXPECT_EQ(capture.count("DbAbort during delete - param_set"), 1);
}

}  // namespace
