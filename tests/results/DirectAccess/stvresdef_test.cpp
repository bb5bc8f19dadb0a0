// Result definitions of the structural-solver client: nodal, grid-point-force
// and element rows, their collectors, result-type ids and the post-code rows
// that nonlinear datablocks add.
#include "results/DirectAccess/stvresdef.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/stvtrace.h"

#include <set>
#include <string>
#include <tuple>

namespace {

// Checks the lookup functions over the result-definition tables: a row number gives name codes,
// data type and numerical form, a collector number gives a list of rows with their partner rows,
// and a result-type id leads to a row or key and back. Lookups that return a status give 0 for a
// hit and 1 for a number outside the table. The tables belong to the process and the tests share
// them, so the test that adds post-code rows must hand its collectors back unchanged. The last
// test compares the printed form of the same tables as whole text.
TEST(StvResDef, NodalRowsFollowTheQuantityLayout) {
  const struct {
    int row, primary, secondary, dataType, form, combine;
  } cases[] = {
      {1, 87, 5, 2, 1, 1},   {2, 87, 6, 2, 1, 1},     {4, 87, 6, 2, 2, 1},   {8, 87, 6, 2, 4, 1},
      {12, 24, 6, 2, 2, 2},  {13, 24, 5, 2, 3, 2},    {49, 92, 5, 2, 1, 2},  {80, 98, 6, 2, 4, 1},
      {65, 97, 5, 2, 1, 1},  {81, 114, 122, 1, 1, 1}, {84, 116, 1, 1, 1, 1}, {91, 120, 129, 2, 1, 1},
      {96, 122, 1, 2, 1, 1}, {99, 123, 135, 2, 1, 1},
  };
  for (const auto& c : cases) {
    // No expected value is -1, so an output that the call left unset shows up as a mismatch in the
    // tuple.
    int p = -1, s = -1, d = -1, f = -1, rule = -1;
    ASSERT_EQ(DraStvGetNodalResDef(c.row, &p, &s, &d, &f), 0) << c.row;
    ASSERT_EQ(DraStvGetNodalCombineRule(c.row, &rule), 0);
    EXPECT_EQ(std::make_tuple(p, s, d, f, rule), std::make_tuple(c.primary, c.secondary, c.dataType, c.form, c.combine))
        << "row " << c.row;
  }
  // The 7 is put in beforehand to show that a rejected row leaves the output alone. Row 99 is
  // accepted above, so 0 and 100 sit just outside the two ends of the table.
  int p = 7, s = 7, d = 7, f = 7;
  for (int bad : {0, 100, -1}) {
    EXPECT_EQ(DraStvGetNodalResDef(bad, &p, &s, &d, &f), 1);
    EXPECT_EQ(p, 7);
  }
}

// Slot i of assoc holds the partner of the row in slot i of rows, not of row number i. In
// collector 2, rows 1,3,2,4 go with 3,1,4,2: row 1 (real) names row 3 (imaginary), and row 3 names
// row 1.
TEST(StvResDef, NodalCollectorsPairEachHalfWithItsPartner) {
  const struct {
    int collector;
    std::vector<int> rows, assoc;
  } cases[] = {
      {1, {1, 2}, {}},
      {2, {1, 3, 2, 4}, {3, 1, 4, 2}},
      {3, {5, 7, 6, 8}, {7, 5, 8, 6}},
      {24, {61, 63, 62, 64}, {63, 61, 64, 62}},
      {25, {65, 66}, {}},
      {26, {69, 71, 70, 72}, {71, 69, 72, 70}},
      {29, {77, 79, 78, 80}, {79, 77, 80, 78}},
      {30, {81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91}, {}},
      {31, {92, 93, 94, 95, 96, 97, 98, 99}, {}},
  };
  for (const auto& c : cases) {
    // Twelve slots are enough for the longest list expected here, the eleven rows of collector 30.
    int count = 0, rows[12] = {}, assoc[12] = {};
    ASSERT_EQ(DraStvGetNodalEntryDef(c.collector, &count, rows, assoc), 0);
    // This has to stop the test on a mismatch, since the loop below indexes c.rows by the count
    // the call returned.
    ASSERT_EQ(count, static_cast<int>(c.rows.size())) << c.collector;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(rows[i], c.rows[i]) << c.collector << " " << i;
      // An empty assoc list in the table above stands for a collector without partners, where a 0
      // is expected in each used slot.
      EXPECT_EQ(assoc[i], c.assoc.empty() ? 0 : c.assoc[i]) << c.collector << " " << i;
    }
  }
  // Across every collector: a partner has the same names and the other half
  // of the complex pair (real with imaginary, magnitude with phase).
  for (int c = 1; c <= DRA_STV_NODAL_COLLECTORS; ++c) {
    int count = 0, rows[12] = {}, assoc[12] = {};
    ASSERT_EQ(DraStvGetNodalEntryDef(c, &count, rows, assoc), 0);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
      // 0 means no partner. It is not a valid row either, so looking it up would leave p2 to f2
      // unset.
      if (assoc[i] == 0) continue;
      int p1, s1, d1, f1, p2, s2, d2, f2;
      DraStvGetNodalResDef(rows[i], &p1, &s1, &d1, &f1);
      DraStvGetNodalResDef(assoc[i], &p2, &s2, &d2, &f2);
      EXPECT_EQ(std::make_tuple(p1, s1), std::make_tuple(p2, s2)) << c;
      // Integer division puts forms 1 and 2 in group 0 and forms 3 and 4 in group 1. Together with
      // the inequality below, a row of form 3 can only be paired with one of form 4.
      EXPECT_EQ((f1 - 1) / 2, (f2 - 1) / 2) << c;
      EXPECT_NE(f1, f2) << c;
    }
  }
  // Collector 32 lies just past 31, the highest one used above. The null arrays and the untouched
  // -5 show that the number is rejected before anything is written.
  int count = -5;
  EXPECT_EQ(DraStvGetNodalEntryDef(32, &count, nullptr, nullptr), 1);
  EXPECT_EQ(count, -5);
}

// A nodal id is the row plus 10000 and a grid-point-force id is the row plus 20000, so row 42 and
// id 10042 convert into each other. Both directions answer 0 when there is no such row, which
// works because rows start at 1.
TEST(StvResDef, ResultTypeIdsOfNodalAndGridPointForceRows) {
  EXPECT_EQ(DraStvNodalResultTypeId(1), 10001);
  EXPECT_EQ(DraStvNodalResultTypeId(99), 10099);
  EXPECT_EQ(DraStvNodalResultTypeId(0), 0);
  EXPECT_EQ(DraStvNodalResultTypeId(-4), 0);
  EXPECT_EQ(DraStvNodalResDefRow(10000), 0);
  EXPECT_EQ(DraStvNodalResDefRow(10042), 42);
  EXPECT_EQ(DraStvNodalResDefRow(0), 0);
  EXPECT_EQ(DraStvGpfResultTypeId(3), 20003);
  EXPECT_EQ(DraStvGpfResDefRow(20001), 1);
  // The sign counts: -20001 must not be read as row 1.
  EXPECT_EQ(DraStvGpfResDefRow(-20001), 0);
}

// The ten rows form five pairs, forces on the odd row (primary 30) and moments on the even one
// (primary 31). Both rows of a pair share a force code: rows 5 and 6, for example, have -1.
TEST(StvResDef, GridPointForceRowsAndTheirForceCodes) {
  const int codes[10] = {-4, -4, 0, 0, -1, -1, -2, -2, -3, -3};
  const int categories[10] = {2, 2, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int row = 1; row <= 10; ++row) {
    // No row has the code 1, so a call that fails to set the output is noticed.
    int code = 1;
    EXPECT_EQ(DraStvGetGpfForceCode(row, &code), 0);
    EXPECT_EQ(code, codes[row - 1]) << row;
    int p, s, cat, d, f, rule;
    ASSERT_EQ(DraStvGetGpfResDef(row, &p, &s, &cat, &d, &f), 0);
    ASSERT_EQ(DraStvGetGpfCombineRule(row, &rule), 0);
    EXPECT_EQ(p, row % 2 ? 30 : 31);
    EXPECT_EQ(cat, categories[row - 1]);
    EXPECT_EQ(std::make_tuple(d, f), std::make_tuple(2, 1));
    // Internal forces take the first record, the balance contributions sum.
    EXPECT_EQ(rule, row <= 2 ? DRA_STV_COMBINE_FIRST : DRA_STV_COMBINE_SUM);
  }
  // Unlike the nodal lookup, this one overwrites its output on failure. It writes -999, as 0 is a
  // real code, that of rows 3 and 4.
  int code = 0;
  EXPECT_EQ(DraStvGetGpfForceCode(11, &code), 1);
  EXPECT_EQ(code, -999);
  // The arrays are not initialised, so the 0 expected in assoc[4] has to be written by the call.
  int count = 0, rows[10], assoc[10];
  ASSERT_EQ(DraStvGetGpfEntryDef(1, &count, rows, assoc), 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(rows[9], 10);
  EXPECT_EQ(assoc[4], 0);
  EXPECT_EQ(DraStvGetGpfEntryDef(2, &count, rows, assoc), 1);
  EXPECT_STREQ(DraStvResultCategoryName(2), "ELEMENT_RESULT");
  EXPECT_STREQ(DraStvResultCategoryName(3), "UNKOWN_RESULT");
}

// An element result-type id is the rank of a row's key among the distinct keys, counted from 1,
// and not an offset row number as for nodal rows. Adding a row with a new key can therefore shift
// the ids of the keys behind it.
TEST(StvResDef, UniqueElementResultTypes) {
  // Row 4 repeats row 2.
  EXPECT_GT(DraStvElemResultTypeId(2), 0);
  EXPECT_EQ(DraStvElemResultTypeId(2), DraStvElemResultTypeId(4));
  int p, s, d, f;
  ASSERT_EQ(DraStvGetElemResultType(DraStvElemResultTypeId(4), &p, &s, &d, &f), 0);
  EXPECT_EQ(std::make_tuple(p, s, d, f), std::make_tuple(4, 6, 2, 1));
  // Bar forces, translational, real then imaginary: neighbours in key order.
  EXPECT_EQ(DraStvElemResultTypeId(3), DraStvElemResultTypeId(1) + 1);
  EXPECT_EQ(DraStvElemResultTypeId(0), 0);
  EXPECT_EQ(DraStvElemResultTypeId(-7), 0);
  EXPECT_EQ(DraStvElemResultTypeId(765), 0);

  // The ids are dense, each names a row with that id, and rows with equal
  // keys share an id while different keys differ.
  const int n = DraStvElemResultTypeCount();
  std::set<std::tuple<int, int, int, int>> keys;
  for (int row = 1; row <= DRA_STV_ELEM_RESDEFS; ++row) {
    ASSERT_EQ(DraStvGetElemResDef(row, &p, &s, &d, &f), 0);
    // Rows with a primary code of 0 or less define no result type. Counting them would add a key
    // that has no id.
    if (p > 0) keys.insert({p, s, d, f});
  }
  // The set drops repeated keys, so its size is the number of ids the table should hand out.
  EXPECT_EQ(n, static_cast<int>(keys.size()));
  for (int id = 1; id <= n; ++id) {
    int p2, s2, d2, f2;
    ASSERT_EQ(DraStvGetElemResultType(id, &p2, &s2, &d2, &f2), 0) << id;
    EXPECT_TRUE(keys.count({p2, s2, d2, f2})) << id;
  }
  EXPECT_EQ(DraStvGetElemResultType(n + 1, &p, &s, &d, &f), 1);
  EXPECT_EQ(DraStvGetElemResultType(0, &p, &s, &d, &f), 1);
  // Ordering by (primary, secondary, data type, form): shear panel forces
  // (primary 2) come before bar forces (primary 4).
  EXPECT_LT(DraStvElemResultTypeId(22), DraStvElemResultTypeId(1));
  // The key of row 22 is (2, 16, 1, 1), the smallest in the table, hence the first id.
  EXPECT_EQ(DraStvElemResultTypeId(22), 1);
}

TEST(StvResDef, ElementRowsAndCollectors) {
  const struct {
    int row, primary, secondary, dataType, coord, form, epKey, layerKey, post;
  } rows[] = {
      {1, 4, 5, 2, 1, 1, 1, 8, 0},         {12, 62, 7, 1, 0, 1, 4, 8, 0},       {22, 2, 16, 1, 0, 1, 5, 3, 0},
      {150, 6, 1, 3, 1, 1, 1, 8, 0},       {603, 63, 92, 3, 1, 1, 4, 4, 0},     {692, 124, 150, 1, 0, 5, 2, 10, 0},
      {727, 132, 164, 1, 0, 1, 2, 10, 49}, {747, 125, 164, 1, 0, 1, 2, 10, 91}, {764, 168, 164, 3, 0, 1, 2, 10, 541},
  };
  for (const auto& r : rows) {
    int p, s, d, f, c, ep, lk;
    ASSERT_EQ(DraStvGetElemResDef(r.row, &p, &s, &d, &f), 0);
    ASSERT_EQ(DraStvGetElemResDefKeys(r.row, &c, &ep, &lk), 0);
    // The coordinate type comes from the separate keys lookup, yet stands before the form here to
    // match the field order of the struct above. The post code is 0 for the ordinary rows and set
    // for the samples from row 727 on.
    EXPECT_EQ(std::make_tuple(p, s, d, c, f, ep, lk, DraStvGetElemPostCode(r.row)),
              std::make_tuple(r.primary, r.secondary, r.dataType, r.coord, r.form, r.epKey, r.layerKey, r.post))
        << r.row;
  }
  // 32 is the most rows a collector can hold, and collector 8 uses them all, so smaller arrays
  // would be overrun.
  int count = 0, list[32], assoc[32];
  ASSERT_EQ(DraStvGetElemEntryDef(8, &count, list, assoc), 0);
  EXPECT_EQ(count, 32);
  EXPECT_EQ(list[7], 29);
  EXPECT_EQ(list[8], 38);
  EXPECT_EQ(list[31], 61);
  // Slot 0 names row 38 as its partner, which is the row found in slot 8 above.
  EXPECT_EQ(assoc[0], 38);
  EXPECT_EQ(assoc[8], 22);
  EXPECT_EQ(assoc[16], 54);
  EXPECT_EQ(assoc[31], 53);
  std::uint8_t gg, mid, lay, beam;
  ASSERT_EQ(DraStvGetElemEntryFlags(121, &gg, &mid, &lay, &beam), 0);
  EXPECT_EQ(std::make_tuple(gg, mid, lay, beam), std::make_tuple(31, 0, 1, 0));
  ASSERT_EQ(DraStvGetElemEntryFlags(4, &gg, &mid, &lay, &beam), 0);
  EXPECT_EQ(beam, 1);
  EXPECT_EQ(DraStvGetElemPositionCount(76), 9);
  EXPECT_EQ(DraStvElemEntry(76)->wordsPerPosition, 21);
  // An empty collector inside the table has an entry, with -1 in its first slot, so readers must
  // go by count. Past the table, from 141, there is no entry at all and the pointer is null.
  EXPECT_EQ(DraStvElemEntry(140)->rows[0], -1);
  EXPECT_EQ(DraStvElemEntry(140)->count, 0);
  EXPECT_EQ(DraStvElemEntry(141), nullptr);
  EXPECT_EQ(DraStvGetElemEntryDef(0, &count, list, assoc), 1);
}

// Adding walks the post-code rows and appends each one whose code is in the given list, unless the
// collector already has it or is full. The order of the codes in the list has no effect.
TEST(StvResDef, PostCodeRowsJoinACollectorOnceAndInRowOrder) {
  // Collectors 136 and 137 start empty and are used by no other test; the
  // table is the process's, so both are given back as they were at the end.
  struct Restore {
    DraStvElemEntryDef* e[2];
    // Must stay declared after e: members are initialised in declaration order, and these copies
    // are read through the pointers in e.
    DraStvElemEntryDef saved[2];
    // The lookup gives out const entries. The cast is needed only so that the destructor can write
    // the saved contents back into the live table.
    Restore()
        : e{const_cast<DraStvElemEntryDef*>(DraStvElemEntry(136)),
            const_cast<DraStvElemEntryDef*>(DraStvElemEntry(137))},
          saved{*e[0], *e[1]} {}
    // Runs also when an ASSERT leaves the test early, so a failure here does not carry over into
    // other tests.
    ~Restore() {
      *e[0] = saved[0];
      *e[1] = saved[1];
    }
  } restore;
  // The counts expected below, 2 and then 4, hold only if the collector starts empty.
  ASSERT_EQ(restore.saved[0].count, 0);
  ASSERT_EQ(restore.saved[1].count, 0);
  // Code 128 is given before 49, but row 727 (code 49) still comes ahead of row 728 (code 128). No
  // row has code 7777; it adds nothing and is not an error.
  const int first[] = {128, 49, 7777};
  EXPECT_EQ(DraStvAddPostCodeResDefs(136, 3, first), 0);
  int count = 0, rows[32];
  DraStvGetElemEntryDef(136, &count, rows, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(rows[0], 727);
  EXPECT_EQ(rows[1], 728);
  const int again[] = {49};
  DraStvAddPostCodeResDefs(136, 1, again);
  DraStvGetElemEntryDef(136, &count, rows, nullptr);
  EXPECT_EQ(count, 2);
  // Code 541 belongs to row 764, so row 732 comes from code 9. It is placed first although its
  // code is given second.
  const int more[] = {541, 9};
  DraStvAddPostCodeResDefs(136, 2, more);
  DraStvGetElemEntryDef(136, &count, rows, nullptr);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(rows[2], 732);
  EXPECT_EQ(rows[3], 764);

  // Every code of the table: 38 rows, all taken.
  int all[38];
  // Collects the codes of rows 727 to 764, the whole post-code range.
  for (int i = 0; i < 38; ++i) all[i] = DraStvGetElemPostCode(727 + i);
  DraStvAddPostCodeResDefs(137, 38, all);
  DraStvGetElemEntryDef(137, &count, rows, nullptr);
  // All 38 rows match, but only 32 fit. The last one taken is 727 + 31 = 758, and rows 759 to 764
  // are left out.
  EXPECT_EQ(count, 32);
  EXPECT_EQ(rows[31], 758);

  // A full collector keeps its 32 rows.
  DraStvAddPostCodeResDefs(8, 1, again);
  DraStvGetElemEntryDef(8, &count, rows, nullptr);
  EXPECT_EQ(count, 32);
  EXPECT_EQ(rows[31], 61);
  // A collector outside the table is an error, whereas a code without a row, as above, is not.
  EXPECT_EQ(DraStvAddPostCodeResDefs(141, 1, again), 1);
}

// Unknown codes give a fallback text and not a null pointer, so the names can be printed
// unchecked. What 0 means differs: it is unknown as a data type but a proper value as a coordinate
// type, used by element row 12 among others.
TEST(StvResDef, CodeNames) {
  EXPECT_STREQ(DraStvDataTypeName(5), "ENG_TENSOR_CURV");
  EXPECT_STREQ(DraStvDataTypeName(0), "Unknown Data Type");
  EXPECT_STREQ(DraStvCoordTypeName(0), "Not Applicable");
  EXPECT_STREQ(DraStvCoordTypeName(6), "MAT_SYS");
  EXPECT_STREQ(DraStvCoordTypeName(7), "Unknown Coordinate Type");
  EXPECT_STREQ(DraStvNumericalFormName(4), "COMPLEX_PHASE");
  EXPECT_STREQ(DraStvNumericalFormName(5), "Unknown Numerical Form");
}

}  // namespace

namespace {

// The debug setting names a kind of output and a destination, here the table dumps on standard
// output. Both dumps run in one call, so the expected text is the nodal collector followed
// directly by the element collector.
TEST(StvResDefDump, CollectorDumpsAndPrintouts) {
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "MAP,stdout"}}, [] {
    DraStvSetDebug("/nonexistent/model.db", 0);
    DraStvDumpNodalEntryDef(2);
    DraStvDumpElemEntryDef(1);
  });
  // All four rows of nodal collector 2 are displacements, so this line comes back in each block.
  // Names are padded with blanks to a fixed width inside the quotes.
  const std::string displacement = "       Result Type primary name = \"(87)\" \"Displacements                   \"\n";
  // Rows are described in collector order, 1,3,2,4, and not by number. Only the nodal part lists
  // partners; only the element part gives flags, the coordinate type and the position keys.
  EXPECT_EQ(run.out,
            "   Number of RES_DEFS= \"4\" \n\n"
            "   RES_DEF entries \n"
            "   ++++++++++++++++\n"
            "   1,3,2,4,\n"
            "   \n   associated RES_DEF entries \n"
            "   ++++++++++++++++++++++++++ \n"
            "   3,1,4,2,\n"
            " \n"
            "       RES_DEF[ 1 ]   \n"
            "       ----------------\n\n" +
                displacement +
                "       Result Type secondary name = \"(5)\" \"Translational                   \"\n"
                "       Data Type = \"(2)\" \"VECTOR\"\n"
                "       Numerical Form = \"(1)\" \"REAL_TYPE\"\n"
                " \n"
                "       RES_DEF[ 3 ]   \n"
                "       ----------------\n\n" +
                displacement +
                "       Result Type secondary name = \"(5)\" \"Translational                   \"\n"
                "       Data Type = \"(2)\" \"VECTOR\"\n"
                "       Numerical Form = \"(2)\" \"IMAG_TYPE\"\n"
                " \n"
                "       RES_DEF[ 2 ]   \n"
                "       ----------------\n\n" +
                displacement +
                "       Result Type secondary name = \"(6)\" \"Rotational                      \"\n"
                "       Data Type = \"(2)\" \"VECTOR\"\n"
                "       Numerical Form = \"(1)\" \"REAL_TYPE\"\n"
                " \n"
                "       RES_DEF[ 4 ]   \n"
                "       ----------------\n\n" +
                displacement +
                "       Result Type secondary name = \"(6)\" \"Rotational                      \"\n"
                "       Data Type = \"(2)\" \"VECTOR\"\n"
                "       Numerical Form = \"(2)\" \"IMAG_TYPE\"\n"
                "   Number of Element Positions, i.e. EP = \"1\" \n"
                "   Number of words per EP = \"2\" \n"
                "   Grid/Gauss Flag= \"0\" \n"
                "   Element MID Flag= \"0\" \n"
                "   Layered results Flag= \"0\" \n"
                "   Beam with intermediate station flag= \"0\" \n\n"
                "   Number of RES_DEFS= \"2\" \n\n"
                "   RES_DEF entries \n"
                "   ++++++++++++++++\n"
                "   1,2,\n\n\n"
                "       RES_DEF[ 1 ]   \n"
                "       ----------------\n\n"
                "       Result Type primary name = \"(4)\" \"Bar Forces                      \"\n"
                "       Result Type secondary name = \"(5)\" \"Translational                   \"\n"
                "       Data Type = \"(2)\" \"VECTOR\"\n"
                "       Coordinate Type = \"(1)\" \"ELEM_SYS\"\n"
                "       Numerical Form = \"(1)\" \"REAL_TYPE\"\n"
                "       Element Position key= \"(1)\" \n"
                "       Layer Position key= \"(8)\" \n\n"
                "       RES_DEF[ 2 ]   \n"
                "       ----------------\n\n"
                "       Result Type primary name = \"(4)\" \"Bar Forces                      \"\n"
                "       Result Type secondary name = \"(6)\" \"Rotational                      \"\n"
                "       Data Type = \"(2)\" \"VECTOR\"\n"
                "       Coordinate Type = \"(1)\" \"ELEM_SYS\"\n"
                "       Numerical Form = \"(1)\" \"REAL_TYPE\"\n"
                "       Element Position key= \"(1)\" \n"
                "       Layer Position key= \"(8)\" \n\n");

  // The grid-point-force table printout: form, category, data type, combine
  // rule and the two names of each row.
  testing::internal::CaptureStdout();
  DraStvPrintGpfResDefs();
  const std::string printed = testing::internal::GetCapturedStdout();
  // Names are padded to 80 columns: 17 letters and 63 blanks, then 15 letters and 65 blanks. The
  // numbers are those of row 1: form 1, category 2, data type 2, rule 1.
  const std::string first =
      "   1   2   2   1\nGrid Point Forces" + std::string(63, ' ') + "\nInternal Forces" + std::string(65, ' ') + "\n";
  EXPECT_EQ(printed.substr(0, first.size()), first);
  // Each of the ten rows takes three lines, one of numbers and two of names.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 30);
}

}  // namespace
