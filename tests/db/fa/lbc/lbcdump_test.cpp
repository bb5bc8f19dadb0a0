// Dumps of the marker and LBC tables: empty tables, keyed dumps and the row
// layouts printed.
#include "db/fa/lbc/lbcdump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/group/groupresdisp.h"
#include "db/util/dbrel.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

// Captures what the marker and LBC table dumps print and checks characteristic pieces of it:
// messages, header counts, line counts and single rows. The fixture redirects stdout around a
// dump, counts substrings in the result and creates FE region rows with known attributes. The
// tests fill tables through the database calls or, for the LBC marker relation, by inserting raw
// rows. Several expectations turn on where the key falls among the stored rows: a match, no row at
// or after it, or rows only after it.
class LbcDumpTest : public lbctest::LbcDbTest {
 protected:
  static std::string out(const std::function<void()>& dump) {
    testing::internal::CaptureStdout();
    dump();
    return testing::internal::GetCapturedStdout();
  }
  static int count(const std::string& text, const std::string& needle) {
    int n = 0;
    // The search resumes one character after the last hit, so overlapping matches count as well.
    // For "\n" the result is the number of complete lines.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }
  // Returns void because the ASSERT macros need it. A failure in here ends this helper but not the
  // calling test.
  static void femRegion(int lbc, int node) {
    KdbRef<LbcFemRegion> r;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, 123, node, 0, r), 0);
    // These six numbers appear in the same order in the printed row, after the sub id.
    ASSERT_EQ(DbLbcFemRegionSetAttributes(r, lbc, 1, 2, 3, 1, 4, 5), 0);
  }
};

TEST_F(LbcDumpTest, EmptyTablesPrintTheirMessageOnly) {
  struct Case {
    std::function<void()> dump;
    const char* text;
  };
  const Case cases[] = {
      {DbDumpMarker, "The MARKER table is empty\n"},
      {DbDumpMarkerEntity2, "The MARKER_ENTITY table is empty\n"},
      {DbDumpLbcMarker, "The LBC_MARKER table is empty\n"},
      {DbDumpLbcMarkerEntity, "The LBC_MARKER_ENTITY table is empty\n"},
      {DbDumpLbc, "The LBC table is empty\n"},
      {DbDumpLbcMarkerInMarker, "The LBC_MARKER_IN_MARKER table is empty\n"},
      {DbDumpLbcData, "The LBC_DATA table is empty\n"},
      {DbDumpLbcAppRegion, "The LBC_APP_REGION table is empty\n"},
      {DbDumpLbcFemRegion, "The LBC_FEM_REGION table is empty\n"},
      {DbDumpLbcFemData, "The LBC_FEM_DATA table is empty\n"},
      {[] { DbDumpLbcById(4); }, "The LBC table is empty\n"},
  };
  // Comparing the entire output also proves that no header is printed before the message.
  for (const Case& c : cases) EXPECT_EQ(out(c.dump), c.text);
}

TEST_F(LbcDumpTest, KeyedDumpsPrintTheHeaderOnceWithTheWholeCount) {
  const int a = makeLbc("a"), b = makeLbc("b");
  femRegion(a, 7);
  femRegion(a, 8);
  femRegion(b, 9);
  const std::string text = out([&] { DbDumpLbcFemRegionByLbc(a); });
  // The number in the header is the size of the table, 3, although the dump prints just the two
  // rows of a.
  EXPECT_EQ(count(text, "LbcFemRegion Table (3)"), 1);
  EXPECT_EQ(count(text, "\n"), 8) << text;  // header (6 lines) and two rows
  char row[128];
  // The row of node 8: LBC, entity type, entity id and sub id 0, then 1, 2, 3, 1, 4, 5 as set in
  // femRegion.
  std::snprintf(row, sizeof row, "%10d %5d %10d %6d %10d %10d %5d %6d %6d %5d", a, 123, 8, 0, 1, 2, 3, 1, 4, 5);
  EXPECT_NE(text.find(row), std::string::npos) << text;
  // Six header lines and the single row on node 9.
  EXPECT_EQ(count(out([] { DbDumpLbcFemRegionByEntity(123, 9); }), "\n"), 7);

  // Rows exist only after the key: nothing at all.
  const float reals[3] = {1, 2, 3};
  const int z[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(b, 1, 5, 0, 0, 0, 0, "", reals, z, z, z, 0), 0);
  // The one data row belongs to b, whose id is above a, so the table is not empty and no message
  // appears either.
  EXPECT_EQ(out([&] { DbDumpLbcDataByLbc(a); }), "");
  EXPECT_NE(out([&] { DbDumpLbcDataByLbc(b); }).find("   Real Value ....... 1 2 3\n"), std::string::npos);
}

TEST_F(LbcDumpTest, OneLbcAndItsRegions) {
  const int a = makeLbc("first");
  const int b = makeLbc("second");
  // No LBC has an id this high or higher, and the dump then reports an empty table even though it
  // holds two rows.
  EXPECT_EQ(out([&] { DbDumpLbcById(a + 100); }), "The LBC table is empty\n");
  const std::string one = out([&] { DbDumpLbcById(b); });
  EXPECT_EQ(count(one, "Lbc Table (2)"), 1);
  EXPECT_NE(one.find("   Name ............. second\n"), std::string::npos);
  EXPECT_EQ(count(one, "   Lbc ID ..."), 1);
  // With a removed, b still follows the requested key, so the next dump gives the "does not exist"
  // message instead of the empty one.
  DbDeleteLbcEntity(a);
  const std::string gone = out([&] { DbDumpLbcById(a); });
  EXPECT_EQ(gone, "The specified LBC ID (" + std::to_string(a) + ") does not exist.\n");

  const int kinds[2] = {123, 3}, ids[2] = {11, 5}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(b, 1, 2, kinds, ids, subs), 0);
  const std::string regions = out([] { DbDumpLbcAppRegionByEntity(3, 5); });
  EXPECT_EQ(count(regions, "LbcAppRegion Table (2)"), 1);
  char row[96];
  // Covers the first five columns; the set columns at the end of the row are left out of the
  // search.
  std::snprintf(row, sizeof row, "%10d %6d %10d %5d %6d", b, 3, 5, 0, 1);
  EXPECT_NE(regions.find(row), std::string::npos) << regions;
}

TEST_F(LbcDumpTest, MarkersWithTheirEntitiesAndLinks) {
  const int kinds[2] = {123, 123}, ids[2] = {4, 5};
  int marker = 0;
  ASSERT_EQ(
      DbMarkerCreate("arrows", 0, 0, 2, kinds, ids, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &marker), 0);
  const int lbc = makeLbc("load");
  ASSERT_EQ(DbInsertLbcMarkerInMarker(marker, 1, &lbc), 0);
  char line[64];
  std::snprintf(line, sizeof line, "%10d %s\n", marker, "arrows");
  EXPECT_NE(out(DbDumpMarker).find(line), std::string::npos);
  std::snprintf(line, sizeof line, "%15d  %19d\n", marker, lbc);
  EXPECT_NE(out(DbDumpLbcMarkerInMarker).find(line), std::string::npos);
  const std::string blocks = out([] { DbDumpMarkerEntityByEntity(123, 5); });
  // Entity 5 is one of the two on this marker, so a single block must appear.
  EXPECT_EQ(count(blocks, "  Marker Table ID .. "), 1);
  EXPECT_NE(blocks.find("    Entity ID ........ 5\n"), std::string::npos);
  EXPECT_EQ(count(out(DbDumpMarkerEntity2), "Tab Ent Ent"), 1) << "one column header for two rows";
}

TEST_F(LbcDumpTest, LbcMarkerRelationRows) {
  // Two rows of the in-memory LBC marker relation, keyed by marker, and by
  // (LBC, marker).
  for (int marker : {3, 6}) {
    DbLbcMarkerRecord rec{};
    rec.markerId = marker;
    rec.lbcId = 40 + marker;
    rec.dynamicEvalValue = 1.5f;
    rec.useFlag = 1;
    rec.displayLines = 2;
    // The second key is the pair of LBC and marker. Both keys have to agree with the fields of the
    // record that is copied in afterwards.
    const int32_t byLbc[2] = {rec.lbcId, marker};
    const void* keys[2] = {&rec.markerId, byLbc};
    void* address = nullptr;
    ASSERT_EQ(dbRelInsertRow(DB_REL_LBC_MARKER, keys, &address, 0), 0);
    // The insert hands back the address of the new row, and the record's contents are written
    // there.
    std::memcpy(address, &rec, sizeof rec);
  }
  // The loop made marker 3 with LBC 43 and marker 6 with LBC 46, so this key selects the second
  // row while the header still counts both.
  const std::string text = out([] { DbDumpLbcMarkerByLbc(46); });
  EXPECT_EQ(count(text, "LbcMarker Table (2)"), 1);
  char line[64];
  std::snprintf(line, sizeof line, "%10d %10d %12.8g %4d %5d\n", 6, 46, 1.5, 1, 2);
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(count(text, "\n"), 7) << "header (6 lines) and the one row of LBC 46";
  // Id 4 lies between markers 3 and 6: a row exists after the key, so nothing is printed.
  EXPECT_EQ(out([] { DbDumpLbcMarkerById(4); }), "");
}

}  // namespace
