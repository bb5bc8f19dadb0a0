// Whole texts of the marker and LBC table dumps on a small model: whole and
// keyed dumps, and the column header of the line dumps every 51 rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdump.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/group/groupresdisp.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

// Compares complete dump texts, character by character, with texts built from constants and small
// formatters. The fixture fills the LBC tables with two LBCs and their rows, and the first test
// dumps them whole and by key. The marker tests add their own rows and check that line dumps
// repeat the column header after 51 rows and that rows come out in key order rather than in order
// of insertion. Since the output is compared whole, a change to a column width, a header or a
// fixture value has to be made in the expected texts too.
std::string ldtOut(const std::function<void()>& dump) {
  testing::internal::CaptureStdout();
  dump();
  return testing::internal::GetCapturedStdout();
}

class LbcDumpTextTest : public lbctest::LbcDbTest {
 protected:
  // Two LBCs with input data, application regions, FE regions 501 to 503 and
  // their FE data: LBC a on nodes 7 and 8, LBC b on node 9.
  void SetUp() override {
    // The base class prepares the database first; makeLbc and the create calls below work on it.
    lbctest::LbcDbTest::SetUp();
    a_ = makeLbc("first");
    b_ = makeLbc("second");
    const float reals[3] = {1.5f, 2, -3};
    const int fields[3] = {0, 0, 0};
    // Variable 2 is stored before variable 1, so the dump of this LBC can show that rows are
    // sorted by variable and not by insertion.
    ASSERT_EQ(DbCreateLbcInputData(b_, 2, 5, 2, 0, 1, 0, "", reals, fields, fields, fields, 0), 0);
    ASSERT_EQ(DbCreateLbcInputData(b_, 1, 5, 2, 0, 1, 0, "", reals, fields, fields, fields, 0), 0);
    const int kinds[2] = {123, 3}, ids[2] = {11, 5}, subs[2] = {0, 0};
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(b_, 1, 2, kinds, ids, subs), 0);
    // A count of 1 takes just the first entry of the shared arrays, entity 123 11. The application
    // region table thus holds one row for a and two for b.
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(a_, 1, 1, kinds, ids, subs), 0);
    const struct { int lbc, node, region; } regions[] = {{a_, 7, 501}, {a_, 8, 502}, {b_, 9, 503}};
    for (const auto& r : regions) {
      // Zero initialization leaves the entity sub id at 0, which the expected rows print after the
      // entity id.
      DbLbcFemRegionRecord rec{};
      rec.lbcId = r.lbc;
      rec.entityType = 123;
      rec.entityId = r.node;
      // These fields get distinct values where possible, so that two swapped columns in the dump
      // would show in the text.
      rec.appRegionSetOrder = 1;
      rec.femRegionSetOrder = 2;
      rec.nodePosition = 3;
      rec.appRegionId = 1;
      rec.appRegionSet = 4;
      rec.femSet = 5;
      rec.femRegionId = r.region;
      ASSERT_EQ(DbCreateLbcFemRegionFromRecord(&rec), 0);
      // The node number is the second real value, which ties each FE data row to its region:
      // region 502 on node 8 prints 0.25, 8, 0.
      const float v[3] = {0.25f, static_cast<float>(r.node), 0};
      const int dyn[3] = {0, 0, 0};
      ASSERT_EQ(DbCreateLbcFemDataRow(r.lbc, r.region, 1, 5, 2, 0, 0, v, dyn), 0);
    }
  }
  // Set in SetUp; 0 until then.
  int a_ = 0, b_ = 0;
};

// The 3 in the title is the row count of the table filled by SetUp and does not shrink for a keyed
// dump. Adding a row there means changing it here and in the two headers below.
const char* const kLdtAppRegionHeader =
    "\n==================== LbcAppRegion Table (3) ====================\n\n"
    "           Entity   Entity    Sub  Region Region  Set\n"
    "  Lbc ID    Type      ID       ID    ID     Set  Order\n"
    "---------- ------ ---------- ----- ------ ------ -----\n";
const char* const kLdtFemRegionHeader =
    "\n==================== LbcFemRegion Table (3) ====================\n\n"
    "           ------- Entity -------- App Region FEM Region Node  AppReg AppReg  FEM     FEM \n"
    "  LBC ID    Type     ID     Sub ID Set Order  Set Order  Pos.    ID    Set    Set    Region \n"
    "---------- ----- ---------- ------ ---------- ---------- ----- ------ ------ ----- ----------\n";
const char* const kLdtFemDataHeader =
    "\n==================== LbcFemData Table (3) ====================\n\n"
    "           Var     Fem     Data Scalar Dyn  Integer\n"
    "  LBC ID   ID   Region ID  Type Vector Flg   Value          Real Values         Dyn Field IDs\n"
    "---------- ---- ---------- ---- ------ --- ---------- ----------------------- -----------------\n";
// The rows spell out LBC ids 1 and 2, so they hold only while SetUp's LBCs get those ids.
const char* const kLdtFemRegion1 =
    "         1   123          7      0          1          2     3      1      4     5        501\n";
const char* const kLdtFemRegion2 =
    "         1   123          8      0          1          2     3      1      4     5        502\n";
const char* const kLdtFemRegion3 =
    "         2   123          9      0          1          2     3      1      4     5        503\n";
// Data rows exist for regions 501 to 503, but the first has no text here because no case prints
// it.
const char* const kLdtFemData2 =
    "         1    1        502    5      2   0          0    0.25       8       0     0,    0,    0\n";
const char* const kLdtFemData3 =
    "         2    1        503    5      2   0          0    0.25       9       0     0,    0,    0\n";

// Expected block of one input data row of LBC 2. The variable id is the single part that varies,
// since SetUp stores both rows with the same type 5, vector flag 2, evaluation flag 1 and values.
std::string ldtDataBlock(int variable) {
  return "\n   Lbc ID ........... 2\n   Variable ID ...... " + std::to_string(variable) +
         "\n   Data Type ........ 5\n   Scalar/Vector Flg. 2\n   Dynamic Flag ..... 0\n"
         "   Eval. Flag ....... 1\n   Integer Value .... 0\n   Char Value ....... \n"
         "   Real Value ....... 1.5 2 -3\n   Field IDs ........ 0 0 0\n   Dynamic Field IDs. 0 0 0\n"
         "   App Region IDs ... 0 0 0\n   Node ID .......... 0\n";
}

TEST_F(LbcDumpTextTest, WholeAndKeyedDumpsPrintTheirRowsInKeyOrder) {
  // The expected texts contain the ids as literals, so the test stops here if they differ instead
  // of failing in every case below.
  ASSERT_EQ(a_, 1);
  ASSERT_EQ(b_, 2);
  const std::string femRegions = std::string(kLdtFemRegionHeader) + kLdtFemRegion1 + kLdtFemRegion2 + kLdtFemRegion3;
  const std::string appRegions = std::string(kLdtAppRegionHeader) +
                                 "         1    123         11     0      1      1     1\n"
                                 "         2    123         11     0      1      1     1\n"
                                 "         2      3          5     0      1      1     2\n";
  // The title counts both LBCs though one block follows it.
  const std::string secondLbc =
      "\n==================== Lbc Table (2) ====================\n\n"
      "\n   Lbc ID ........... 2\n   Name ............. second\n   Target Elem Dim .. 0, 0, 0\n"
      "   CID .............. -1\n   Scale Factor ..... 1\n   Lbc Type ID ...... 7\n   Category ......... 1\n"
      "   App Region Couple. 0\n   Dynamic Flag ..... 0\n   All Fem Flag. 0, 0, 0\n   App Region Order . 0\n"
      "   Equiv. Flag ...... 0\n   Mod ACID Flag .... 0\n";
  struct Case {
    const char* what;
    std::function<void()> dump;
    std::string text;
  };
  // Keyed dumps have three outcomes. Matching rows print the header and those rows. A key past the
  // last row, such as LBC 3, prints the empty-table message. A key with rows only after it, such
  // as region 500 before 501 or the input data of LBC 1 before that of LBC 2, prints nothing.
  const Case cases[] = {
      {"whole FE regions", DbDumpLbcFemRegion, femRegions},
      {"FE regions of LBC 1 stop at LBC 2", [] { DbDumpLbcFemRegionByLbc(1); },
       std::string(kLdtFemRegionHeader) + kLdtFemRegion1 + kLdtFemRegion2},
      {"FE regions on node 8", [] { DbDumpLbcFemRegionByEntity(123, 8); },
       std::string(kLdtFemRegionHeader) + kLdtFemRegion2},
      {"FE regions past the last LBC", [] { DbDumpLbcFemRegionByLbc(3); }, "The LBC_FEM_REGION table is empty\n"},
      {"FE data of region 502", [] { DbDumpLbcFemDataByRegion(502); }, std::string(kLdtFemDataHeader) + kLdtFemData2},
      {"FE data of LBC 2", [] { DbDumpLbcFemDataByLbc(2); }, std::string(kLdtFemDataHeader) + kLdtFemData3},
      {"FE data of a region before the first", [] { DbDumpLbcFemDataByRegion(500); }, ""},
      {"whole application regions", DbDumpLbcAppRegion, appRegions},
      {"application regions on entity 3 5", [] { DbDumpLbcAppRegionByEntity(3, 5); },
       std::string(kLdtAppRegionHeader) + "         2      3          5     0      1      1     2\n"},
      {"application regions of LBC 1", [] { DbDumpLbcAppRegionByLbc(1); },
       std::string(kLdtAppRegionHeader) + "         1    123         11     0      1      1     1\n"},
      {"input data of LBC 1, rows only after it", [] { DbDumpLbcDataByLbc(1); }, ""},
      {"input data of LBC 2 in variable order", [] { DbDumpLbcDataByLbc(2); },
       "\n==================== LbcData Table (2) ====================\n\n" + ldtDataBlock(1) + ldtDataBlock(2)},
      {"one LBC", [] { DbDumpLbcById(2); }, secondLbc},
      {"one LBC past the last", [] { DbDumpLbcById(3); }, "The LBC table is empty\n"},
      {"empty marker table", DbDumpMarker, "The MARKER table is empty\n"},
      {"empty marker table by id", [] { DbDumpMarkerById(1); }, "The MARKER table is empty\n"},
  };
  // The description names the failing case, since the texts alone are hard to tell apart.
  for (const Case& c : cases) EXPECT_EQ(ldtOut(c.dump), c.text) << c.what;
}

// Expected text of a line dump: the column header before the first row and
// after every 51 rows.
std::string ldtLines(const char* tableHeader, const char* columns, const std::vector<std::string>& rows) {
  std::string text = tableHeader;
  for (size_t i = 0; i < rows.size(); ++i) {
    // True for row 0 and row 51. With 53 rows the second column header is followed by the last two
    // rows; the table header stays at the top once.
    if (i % 51 == 0) text += columns;
    text += rows[i];
  }
  return text;
}

// Must be above 51 for a second column header to appear. The count 53 is also written out in the
// expected table titles and in the text of the last entity, 252.
constexpr int kLdtRows = 53;

TEST_F(LbcDumpTextTest, MarkerEntityLinesRepeatTheColumnHeaderAfter51Rows) {
  // Locations and normals are flat arrays with three floats per entity, hence index 3 * i for x
  // and 3 * i + 2 for z.
  std::vector<float> loc(3 * kLdtRows), nor(3 * kLdtRows);
  std::vector<int> kinds(kLdtRows, 123), ids(kLdtRows);
  for (int i = 0; i < kLdtRows; ++i) {
    ids[i] = 100 + i;
    // The x coordinate grows by 0.5 per entity, so entity 103 is at 1.5. The other two coordinates
    // stay 0.
    loc[3 * i] = 0.5f * static_cast<float>(i);
    nor[3 * i + 2] = 1;
  }
  int marker = 0;
  ASSERT_EQ(DbMarkerCreate("arrows", 0, 0, kLdtRows, kinds.data(), ids.data(), loc.data(), nor.data(), nullptr, nullptr,
                           nullptr, nullptr, &marker),
            0);
  // Marker ids come from a process-wide counter.
  std::vector<std::string> rows;
  // An entity takes two lines of text. In the expected row the Lab Stl column holds 1 and the
  // other columns that were given no value hold 0.
  for (int i = 0; i < kLdtRows; ++i) {
    char row[160];
    std::snprintf(row, sizeof row,
                  "%3d 123 %5d   0   0   0   0   0   1   0   0   0  0 0 0 0 0 \n    [%7g       0       0] <      0 "
                  "      0       1>\n",
                  marker, 100 + i, 0.5 * i);
    rows.push_back(row);
  }
  // Checks the formatter itself against a row written by hand. The first three characters are the
  // marker id, which depends on earlier tests in the process, so they are cut off.
  EXPECT_EQ(rows[3].substr(3),
            " 123   103   0   0   0   0   0   1   0   0   0  0 0 0 0 0 \n"
            "    [    1.5       0       0] <      0       0       1>\n");
  const char* columns =
      "\nTab Ent Ent   Sub FA  Vec Anc     Lab InH         CRes\n"
      "ID  Typ ID    ID  Typ Typ Stl ULF Stl Alt CRF CID Array      Label\n"
      "--- --- ----- --- --- --- --- --- --- --- --- --- ---------- -----\n";
  // Entity ids rise from 100 in the order they were passed, so the rows need no sorting here.
  EXPECT_EQ(ldtOut(DbDumpMarkerEntity2),
            ldtLines("\n==================== MarkerEntity Table (53) ====================\n\n", columns, rows));
  char line[32];
  std::snprintf(line, sizeof line, "%10d arrows\n", marker);
  const std::string markerHeader =
      "\n==================== Marker Table (1) ====================\n\n    Id     Name\n"
      "---------- ---------------------------------------------------\n";
  EXPECT_EQ(ldtOut(DbDumpMarker), markerHeader + line);
  EXPECT_EQ(ldtOut([marker] { DbDumpMarkerById(marker); }), markerHeader + line);
  // The id after the one marker is past the last row, which gives the empty-table message.
  EXPECT_EQ(ldtOut([marker] { DbDumpMarkerById(marker + 1); }), "The MARKER table is empty\n");
}

TEST_F(LbcDumpTextTest, LbcMarkerEntityLinesRepeatTheColumnHeaderAfter51Rows) {
  std::vector<std::string> rows;
  // Marker 2 holds every row but one; marker 1's row comes first in the dump.
  for (int i = 0; i < kLdtRows; ++i) {
    DbLbcMarkerEntityRecord rec{};
    // The last row inserted, i = 52, goes to marker 1 and the others to marker 2, so insertion
    // order and key order differ.
    rec.markerId = i == kLdtRows - 1 ? 1 : 2;
    rec.entityType = 123;
    rec.entityId = 200 + i;
    rec.location[1] = 2.5f;
    rec.normal[0] = -1;
    rec.colorBoxId = 4;
    rec.variableId = 9;
    rec.displacementDof = 3;
    rec.cFrameId = 6;
    // The dump prints this array whole, so a value in the fifth place appears as "0 0 0 0 7" and
    // shows that the end of the array is reached.
    rec.conflictResolution[4] = 7;
    rec.order = i;
    rec.entityOrder = 1;
    std::snprintf(rec.label, sizeof rec.label, "L%d", i);
    // One key is marker and order, the other is entity type, entity id and order. They repeat
    // fields of the record and must match them.
    const std::int32_t byId[2] = {rec.markerId, i};
    const std::int32_t byEntity[3] = {rec.entityType, rec.entityId, i};
    const void* keys[2] = {byId, byEntity};
    void* address = nullptr;
    ASSERT_EQ(dbRelInsertRow(DB_REL_LBC_MARKER_ENTITY, keys, &address, 0), 0);
    // The insert supplies the address of the row; the contents, label included, are copied there
    // as raw bytes.
    std::memcpy(address, &rec, sizeof rec);
    char row[200];
    std::snprintf(row, sizeof row,
                  "%3d 123 %5d   0   4   0   0   9   0   3   0   6   0   0  0 0 0 0 7 %3d   1 L%d\n"
                  "    [      0     2.5       0] <     -1       0       0>\n",
                  rec.markerId, rec.entityId, i, i);
    // Marker 1 sorts before marker 2, so its row is put at the front of the expected list.
    if (rec.markerId == 1)
      rows.insert(rows.begin(), row);
    else
      rows.push_back(row);
  }
  // Confirms by hand that the row inserted last leads: marker 1, entity 200 + 52 = 252, order 52,
  // label L52.
  EXPECT_EQ(rows[0],
            "  1 123   252   0   4   0   0   9   0   3   0   6   0   0  0 0 0 0 7  52   1 L52\n"
            "    [      0     2.5       0] <     -1       0       0>\n");
  const char* columns =
      "\nTab Ent Ent   Sub CBx Vec Anc Var         Lab     InH     CRes           Ent\n"
      "ID  Typ ID    ID  ID  Typ Stl ID  ULF DOF Stl CID Alt CRF Array      Ord Ord Label\n"
      "--- --- ----- --- --- --- --- --- --- --- --- --- --- --- ---------- --- --- -----\n";
  EXPECT_EQ(ldtOut(DbDumpLbcMarkerEntity2),
            ldtLines("\n==================== LbcMarkerEntity Table (53) ====================\n\n", columns, rows));
  // Selecting by entity prints a block of named fields instead of table lines. Entity 252 occurs
  // once, and the title still counts 53 rows.
  const std::string one = ldtOut([] { DbDumpLbcMarkerEntityByEnt(123, 252); });
  EXPECT_EQ(one,
            "\n==================== LbcMarkerEntity Table (53) ====================\n\n"
            "\n   Marker Table ID .. 1\n   Entity ID ........ 252\n   Entity Type ...... 123\n"
            "   Entity Sub ID .... 0\n   Order ............ 52\n   Entity Order ..... 1\n"
            "   Location ......... 0 2.5 0\n   Normal ........... -1 0 0\n   Color Box ID ..... 4\n"
            "   Vector Type ...... 0\n   Anchor Style ..... 0\n   Variable ID ...... 9\n   Use Loc. Flag .... 0\n"
            "   Disp. DOF ........ 3\n   Label ............ L52\n   Label Style ...... 0\n   CID .............. 6\n"
            "   Inhibit Alt. CID . 0\n   Conf. Res. Flag .. 0\n   Conf. Res. ....... 0 0 0 0 7\n");
  // Markers 1 and 2 are the ones stored, so 3 is past the last key.
  EXPECT_EQ(ldtOut([] { DbDumpLbcMarkerEntityById(3); }), "The LBC_MARKER_ENTITY table is empty\n");
}

TEST_F(LbcDumpTextTest, MarkerLinksInKeyOrder) {
  const int kinds[1] = {123}, ids[1] = {4};
  int first = 0, second = 0;
  ASSERT_EQ(DbMarkerCreate("m1", 0, 0, 1, kinds, ids, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &first), 0);
  ASSERT_EQ(DbMarkerCreate("m2", 0, 0, 1, kinds, ids, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &second),
            0);
  // Creating markers with entities makes no links by itself.
  EXPECT_EQ(ldtOut(DbDumpLbcMarkerInMarker), "The LBC_MARKER_IN_MARKER table is empty\n");
  // The links are inserted out of order on purpose: the second marker first, and b before a for
  // the first marker.
  const int lbcs[2] = {b_, a_};
  ASSERT_EQ(DbInsertLbcMarkerInMarker(second, 1, &a_), 0);
  ASSERT_EQ(DbInsertLbcMarkerInMarker(first, 2, lbcs), 0);
  char rows[128];
  // Expected order is by marker, then by LBC. This relies on the first marker having the lower id,
  // as ids come from a counter.
  std::snprintf(rows, sizeof rows, "%15d  %19d\n%15d  %19d\n%15d  %19d\n", first, a_, first, b_, second, a_);
  EXPECT_EQ(ldtOut(DbDumpLbcMarkerInMarker),
            std::string("\n==================== LbcMarkerInMarker Table (3) ====================\n\n"
                        "                    Marker Tbl\nMarker Table ID  LBC Marker Table ID\n"
                        "---------------  -------------------\n") +
                rows);
}

}  // namespace
