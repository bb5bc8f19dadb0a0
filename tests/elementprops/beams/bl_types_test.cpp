/*
 * Checks the section type tables and small converters behind the beam dialogs. One name order, ROD
 * at 0 to T2 at 18, is read as an index, a dimension count, a name and a filled list, so the
 * expectations of the tests must change together when a type is added. Output buffers are filled
 * with a marker before several calls, so that a refused call can be seen to have written nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "elementprops/beams/BLGetTypeInfo.h"

namespace {

TEST(BlTypes, TableLookups) {
  const char* names[] = {"ROD",  "TUBE",  "L",    "I",   "CHAN", "T",  "BOX",   "BAR",   "H", "Z",
                         "BOX1", "CROSS", "HEXA", "HAT", "T1",   "I1", "CHAN1", "CHAN2", "T2"};
  const int dims[] = {1, 2, 4, 6, 4, 4, 4, 2, 4, 4, 6, 4, 3, 4, 4, 4, 4, 4, 4};
  for (int i = 0; i < 19; ++i) {
    // Position in names is itself the expected index, so moving an entry breaks both directions of
    // the lookup.
    EXPECT_EQ(BLGetSectionTypeIndex(names[i]), i);
    EXPECT_EQ(BLGetSectionNumDims(names[i]), dims[i]);
    EXPECT_STREQ(BLGetSectionTypeName(i), names[i]);
  }
  // Names match exactly: another case, a trailing blank or an empty string is refused rather than
  // trimmed or folded. MORE has a section icon but is no type.
  for (const char* bad : {"rod", "ROD ", "GENERAL", "ARBITRARY", "", "MORE"}) {
    EXPECT_EQ(BLGetSectionTypeIndex(bad), -1) << bad;
    EXPECT_EQ(BLGetSectionNumDims(bad), -1) << bad;
  }
  EXPECT_EQ(BLGetSectionTypeIndex(nullptr), -1);
  EXPECT_EQ(BLGetSectionTypeName(19), nullptr);
}

TEST(BlTypes, Icons) {
  char out[BL_ICON_NAME_MAX] = "untouched";
  EXPECT_EQ(BLGetLabelIcon("CHAN1", out), 0);
  EXPECT_STREQ(out, "bl_chan1_dia.icon");
  EXPECT_EQ(BLGetSectionIconName("ROD", out), 0);
  EXPECT_STREQ(out, "bl_rod_sec.icon");
  // MORE has a section icon but no label icon, so the two functions cannot share one list of
  // accepted names.
  EXPECT_EQ(BLGetSectionIconName("MORE", out), 0);
  EXPECT_STREQ(out, "bl_more_sec.icon");
  std::strcpy(out, "untouched");
  EXPECT_EQ(BLGetLabelIcon("MORE", out), 1);
  EXPECT_EQ(BLGetLabelIcon("rod", out), 1);
  EXPECT_EQ(BLGetSectionIconName("ROD ", out), 1);
  EXPECT_STREQ(out, "untouched");
}

TEST(BlTypes, CountsListsAndFamilies) {
  int n = 0, m = 0;
  EXPECT_EQ(BLGetMaxStdSectionCounts(&n, &m), 0);
  EXPECT_EQ(n, 19);
  EXPECT_EQ(m, 6);
  EXPECT_EQ(BLGetMaxStdSectionCounts2(&n, &m), 0);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(m, 6);

  // Six bytes a row hold the longest names, such as CHAN1 or CROSS, with their terminator.
  char buf[19][6];
  char* names[19];
  for (int i = 0; i < 19; ++i) {
    names[i] = buf[i];
    std::strcpy(buf[i], "-");
  }
  int dims[19], flags[19];
  for (int i = 0; i < 19; ++i) dims[i] = flags[i] = 9;
  // List kind 3 is refused with 1, and neither the names nor the dimensions are touched.
  EXPECT_EQ(BLGetStdSectionList(3, names, dims, flags), 1);
  EXPECT_STREQ(buf[0], "-");
  EXPECT_EQ(dims[0], 9);
  // The second list stops after ten names, Z at index 9, in line with the count of 10 above; row
  // 10 keeps its marker.
  EXPECT_EQ(BLGetStdSectionList2(2, names, dims, flags), 0);
  EXPECT_STREQ(buf[9], "Z");
  EXPECT_STREQ(buf[10], "-");
  EXPECT_EQ(BLGetStdSectionList(1, names, dims, flags), 0);
  EXPECT_STREQ(buf[17], "CHAN2");
  EXPECT_EQ(dims[3], 6);
  EXPECT_EQ(flags[18], 0);

  // Families 1 to 3 stand for themselves, while 1001 to 1009 all fold into 1001; the values just
  // outside either range give -1.
  const int fam[][2] = {{1, 1},     {2, 2},       {3, 3},       {0, -1},      {4, -1},
                        {1000, -1}, {1001, 1001}, {1005, 1001}, {1009, 1001}, {1010, -1}};
  for (const auto& f : fam) EXPECT_EQ(BLGetSectionFamily(f[0]), f[1]) << f[0];
}

TEST(BlTypes, KindFlag) {
  const int ok[][2] = {{1, 1}, {9, 1}, {3, 2}, {5, 3}, {7, 4}, {11, 135}};
  for (const auto& k : ok) {
    int cls = 0;
    EXPECT_EQ(BLSectionKindFlag(0, k[0], &cls), 0);
    EXPECT_EQ(cls, k[1]);
  }
  int cls = 0;
  EXPECT_EQ(BLSectionKindFlag(0, 2, &cls), BL_KIND_FLAG_BAD);
  EXPECT_EQ(cls, -1);
}

TEST(BlTypes, CellConversions) {
  const int n = 4;
  // Any nonzero value becomes 1, the negative one included.
  const int in[4] = {0, 3, -1, 0};
  int logical[4] = {7, 7, 7, 7};
  BLIntToLogical(&n, in, logical);
  EXPECT_EQ(logical[0], 0);
  EXPECT_EQ(logical[1], 1);
  EXPECT_EQ(logical[2], 1);
  const int zero = 0;
  BLIntToLogical(&zero, in, logical);

  // Only the low byte of a cell is replaced: 0x12345600 takes 'A' (0x41) and becomes 0x12345641,
  // its upper three bytes kept.
  int cells[4] = {0x12345600, 0x7f7f7f7f, 0, 0};
  BLCharsToCells(&n, "AB ]", cells);
  EXPECT_EQ(cells[0], 0x12345641);
  EXPECT_EQ(cells[1], 0x7f7f7f42);
  char out[8];
  // Reading back gives AB alone: the text ends before the blank, and the bracket behind it does
  // not come through.
  BLCellsToChars(&n, cells, &n, out);
  EXPECT_STREQ(out, "AB");
  // With a count of 2 there is no blank to stop at, so the count ends the text; a negative count
  // gives an empty string.
  const int two = 2, neg = -1;
  BLCellsToChars(&two, cells, &n, out);
  EXPECT_STREQ(out, "AB");
  BLCellsToChars(&neg, cells, &n, out);
  EXPECT_STREQ(out, "");
}

}  // namespace
