// Layer labels over layer positions made through the results tables.
#include "results/util/reslayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/results/resaccess/respos.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Creates layer positions in a new FEM session and checks the label each one gets, the searches
// from label back to id, and the attributes behind a position. The section and layer helpers make
// the rows and return their ids, which the tests use as expected values. The layer table outlives
// a single test, so the fixture frees it both before and after each one.
class ResLayerTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    ResUtlFreeLayerTable();
  }
  void TearDown() override {
    ResUtlFreeLayerTable();
    FemSession::TearDown();
  }
  static int section(const char* label, float at = 0.0f) {
    // The label goes in blank-padded to 80 characters without a terminator, so it must not be
    // longer than that.
    char padded[80];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, label, std::strlen(label));
    const int type = 0;
    const float coords[2] = {at, 0};
    int id = 0;
    EXPECT_EQ(DbFCreateSectPos(1, padded, &type, coords, &id), 0);
    return id;
  }
  static int layer(int sectionId, int number) {
    int id = 0;
    EXPECT_EQ(DbFCreateLayers(1, &sectionId, &number, &id), 0);
    return id;
  }
  static std::string label(int id) {
    // Zeroed, so a failed call yields an empty string instead of stray bytes.
    char text[101] = {};
    EXPECT_EQ(ResUtlGetLayerLabel(id, text), 0);
    return text;
  }
};

TEST_F(ResLayerTest, LabelsAndLookups) {
  // Two blank sections at different points.
  const int top = section("Top"), blank = section("   "), plain1 = section("", 0.5f), plain2 = section("x");
  // Number 0 drops the "Layer n" part of a label and a blank section drops the "At" part, so l4
  // and l5 have neither.
  const int l1 = layer(top, 2), l2 = layer(blank, 3), l3 = layer(top, 0), l4 = layer(blank, 0), l5 = layer(plain1, 0);
  (void)plain2;
  EXPECT_EQ(label(l1), "Layer 2 At Top");
  EXPECT_EQ(label(l2), "Layer 3");
  EXPECT_EQ(label(l3), "At Top");
  int id = 0;
  ASSERT_EQ(ResUtlFindLayerId("Layer 2 At Top", &id), 0);
  EXPECT_EQ(id, l1);
  // The first unlayered, unlabelled position in id order is "(NON-LAYERED)".
  EXPECT_EQ(ResUtlLookupLayerLabel("(NON-LAYERED)"), l4);
  // Later positions without a label carry their id to stay distinct, and are spelled with
  // underscores, not the hyphen of the first.
  EXPECT_EQ(label(l5), "(NON_LAYERED_" + std::to_string(l5) + ")");
  EXPECT_EQ(ResUtlLookupLayerLabel(("(NON_LAYERED_" + std::to_string(l5) + ")").c_str()), l5);
  // A miss overwrites the id with -1, so l1 does not linger.
  EXPECT_EQ(ResUtlFindLayerId("Layer 9", &id), RES_UTL_STS_NO_LAYER);
  EXPECT_EQ(id, -1);
  int number = 0, sectionId = 0;
  char text[81];
  EXPECT_EQ(ResUtlGetLayerAttrs(999, &number, &sectionId, text), 1);
  EXPECT_STREQ(text, "Unknown");
  EXPECT_EQ(ResUtlGetLayerAttrs(l1, &number, &sectionId, text), 0);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(sectionId, top);
  EXPECT_STREQ(text, "Top");
  char untouched[101] = "same";
  EXPECT_EQ(ResUtlGetLayerLabel(999, untouched), 1);
  EXPECT_STREQ(untouched, "same");
}

// Positions made after the table was built are found: the results tables
// drop the table when they create layer positions.
TEST_F(ResLayerTest, CreatedPositionsAreFound) {
  const int top = section("Top");
  layer(top, 1);
  // This lookup builds the table, so the next position is found only if creating it drops that
  // table.
  EXPECT_EQ(ResUtlLookupLayerLabel("Layer 1 At Top"), 1);
  const int later = layer(top, 4);
  EXPECT_EQ(ResUtlLookupLayerLabel("Layer 4 At Top"), later);
  int made = 0;
  // With section id 0 the section is given by name.
  ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "Mid", &made), 0);
  EXPECT_GT(made, 0);
  EXPECT_EQ(ResUtlLookupLayerLabel("At Mid"), made);
  ASSERT_EQ(ResUtlCreateLayerPosition(3, top, "", &made), 0);
  EXPECT_EQ(ResUtlLookupLayerLabel("Layer 3 At Top"), made);
  // An unknown section id gives status 1 and resets the output to -1.
  EXPECT_EQ(ResUtlCreateLayerPosition(1, 9999, "", &made), 1);
  EXPECT_EQ(made, -1);
}

}  // namespace
