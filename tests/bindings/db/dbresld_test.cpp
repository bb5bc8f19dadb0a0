// By-reference entries of the results loading: labels of 80 characters,
// reused positions, and saves that stop at a missing node.
#include "bindings/db/dbresld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/sumresinfo.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Gives each test a load case with one subcase, nodes 1 and 2, and coordinate frame 0. There are
// no elements, which the last check of the file depends on.
class DbResLoad : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    SumResInfoInsert(0, 0, 0);
    int lc = 0, second = 0;
    ASSERT_EQ(DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    const std::string title = "Static    ";
    // The title is passed with its length, trailing blanks included, as the by-reference entries
    // take their text. The subcase id it returns is what results are later attached to.
    ASSERT_EQ(DB_CREATE_EXTERNAL_SUB_CASE(&lc, title.data(), static_cast<int>(title.size()), &subCase_, &second), 0);
    const int frames[2] = {0, 0};
    const float xyz[6] = {0, 0, 0, 1, 0, 0};
    int ids[2] = {1, 2}, duplicate = 0;
    ASSERT_EQ(DbFCreateNodes(2, frames, frames, xyz, 0, ids, &duplicate), 0);
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
  }
  void TearDown() override {
    // Results may still be held in the bulk buffer, so they are written out before the base class
    // takes the session down.
    DbFlushResultsDataBulk();
    femtest::FemSession::TearDown();
  }
  // Labels of 80 blank-padded characters each.
  static std::string labels(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) {
      std::string one(t);
      // Pads a short text with blanks; a text over 80 characters would be cut, which keeps the
      // offsets right.
      one.resize(80, ' ');
      out += one;
    }
    return out;
  }
  // Set in SetUp and passed by address to the entries.
  int subCase_ = 0;
};

}  // namespace

TEST_F(DbResLoad, GlobalVariableLabelsLoseTheirTrailingBlanks) {
  const std::string label = labels({"Time"});
  const int one = 1, form = 1, system = 0, frame = 0;
  // Room for six values, though only the first is used and checked here.
  const float values[6] = {2.5f, 0, 0, 0, 0, 0};
  int id = 0;
  ASSERT_EQ(
      DB_CREATE_GLOBAL_VARIABLES(&one, &subCase_, label.data(), &form, &system, &frame, "Loader  ", 8, &id, values), 0);
  EXPECT_GT(id, 0);
  GlobalVarHolder holder{};
  ASSERT_EQ(DbBulkGetAllGlobalVariables(subCase_, &holder), 0);
  ASSERT_EQ(holder.count, 1);
  // The label was stored from 80 characters but must compare equal to the bare word.
  EXPECT_STREQ(holder.records[0].label, "Time");
  EXPECT_FLOAT_EQ(holder.records[0].values[0], 2.5f);
  // The holder's records were allocated by the read call, so they are released here once the
  // checks are done.
  DbFreeGlobalVars(&holder);
  const int missing = 999;
  // No subcase 999 exists, and the entry reports that as 13000054.
  EXPECT_EQ(DB_CREATE_GLOBAL_VARIABLES(&one, &missing, label.data(), &form, &system, &frame, "Loader", 6, &id, values),
            13000054);
}

TEST_F(DbResLoad, PositionsAndLayers) {
  const int zero = 0, two = 2, type = 1;
  // With a count of 0 the arrays are not touched, so null pointers are accepted.
  EXPECT_EQ(DB_CREATE_SECT_POS(&zero, nullptr, nullptr, nullptr, nullptr), 0);
  // Two positions of four values each, identical on purpose: the second must reuse the record of
  // the first and return the same id.
  const float same[8] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0};
  int ids[2] = {};
  ASSERT_EQ(DB_CREATE_ELEM_POSITIONS(&two, &type, same, ids), 0);
  EXPECT_EQ(ids[0], ids[1]);
  const std::string sections = labels({"top", "bottom"});
  const int types[2] = {1, 1};
  const float coordinates[4] = {0, 1, 0, -1};
  int sectionIds[2] = {};
  ASSERT_EQ(DB_CREATE_SECT_POS(&two, sections.data(), types, coordinates, sectionIds), 0);
  const int layerIds[2] = {1, 2};
  int layers[2] = {};
  EXPECT_EQ(DB_CREATE_LAYERS(&two, layerIds, sectionIds, layers), 0);
  EXPECT_NE(layers[0], layers[1]);
  // The first section position exists and the second does not. One bad reference is enough for the
  // call to return 13000062.
  const int missingSections[2] = {sectionIds[0], 999};
  EXPECT_EQ(DB_CREATE_LAYERS(&two, layerIds, missingSections, layers), 13000062);
}

TEST_F(DbResLoad, NodalSavesStopAtTheFirstMissingNode) {
  const std::string primary = labels({"Stress"}), secondary = labels({"Mag"});
  const int one = 1, dataType = 1, form = 1;
  const float unit = 0.0f;
  int type = 0;
  ASSERT_EQ(DB_CREATE_RES_TYPES(&one, primary.data(), secondary.data(), &dataType, &form, "Loader", 6, &unit, &type),
            0);
  // The missing node stands in the middle: node 1 is saved before it, and node 2 behind it is
  // never reached although it exists.
  const int three = 3, layers[3] = {1, 1, 1}, nodes[3] = {1, 99, 2};
  const float values[3] = {1.5f, 2.5f, 3.5f};
  EXPECT_EQ(DB_SAVE_NODAL_SCALAR_RESULTS(&three, &type, &subCase_, layers, nodes, values), 13000020);
  const int layer = 1, node = 2;
  const float more[1] = {4.5f};
  const int types[1] = {type};
  const int missingNode = 77;
  EXPECT_EQ(DB_SAVE_NODAL_SCALARS_BY_TYPE(&one, types, &subCase_, &layer, &missingNode, more), 13000020);
  // Written out first, so that the read below sees what the stopped save left behind.
  DbFlushResultsDataBulk();
  std::vector<int> ids(4, -1), positions(4), cids(4), cidTypes(4);
  // Six floats for each of the four rows the buffers can take. The -1 filling keeps an unwritten
  // slot from looking like a result.
  std::vector<float> read(24, -1.0f);
  ResDataArrays out{ids.data(), positions.data(), cids.data(), cidTypes.data(), read.data()};
  int found = 0;
  ASSERT_EQ(DbBulkGetAllResData(subCase_, type, 21, 1, 4, &found, &out), 0);
  // Just the row of node 1 with 1.5. Neither 3.5 for node 2 nor the 4.5 meant for node 77 was
  // stored.
  ASSERT_EQ(found, 1);
  EXPECT_EQ(ids[0], 1);
  EXPECT_FLOAT_EQ(read[0], 1.5f);
  EXPECT_EQ(DB_SAVE_NODAL_SCALARS_BY_TYPE(&one, types, &subCase_, &layer, &node, more), 0);
  const int element = 5, position = 1;
  // Element 5 was never created, and for elements the status is 13000021 where a missing node
  // gives 13000020.
  EXPECT_EQ(DB_SAVE_ELEM_SCALARS_BY_TYPE(&one, types, &subCase_, &layer, &position, &element, more), 13000021);
}
