/*
 * Exercises the rows that hold field values per element and per node: storing, reading back,
 * counting, replacing, renumbering, deleting and undoing them. Every test starts on a fresh
 * database in which only nodes 1 to 3 and elements 10 and 11 exist, so ids such as 77 and 99 stand
 * for missing records. Rows go in through the insert, put, replace or update calls, and the get
 * and count calls then show what was kept. The node and element records have to be there first,
 * because a row naming a missing one is refused.
 */
#include <vector>

#include "db/util/dbfieldval.h"
#include "tests/db/util/misc/miscTestUtil.h"

namespace {

class FieldValTest : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    // The base opens the database, so it has to run before any record can be allocated.
    imdbtest::ImdbSession::SetUp();
    for (int32_t id : {1, 2, 3}) misctest::addNode(id);
    for (int32_t id : {10, 11}) misctest::addElement(id);
  }
  // Passed by address to the element put and replace calls; it keeps its value between the calls
  // of one test and starts at 0 in the next.
  int32_t counter = 0;
  // Stores type 0 rows with method 0 and no nodes. The row count is taken from elems, so values
  // needs one float for each of its entries; a repeated element gives a further row.
  int putScalar(int32_t field, std::vector<int32_t> elems, std::vector<float> values) {
    const std::vector<int32_t> methods{0};
    return mDbPutElemResults1(field, 0, static_cast<int>(elems.size()), 0, methods.data(), &counter, elems.data(),
                              nullptr, nullptr, nullptr, nullptr, values.data());
  }
  int elemRows(int32_t field) {
    // Starts at -1 so that a count call which writes nothing cannot pass for an empty field.
    int n = -1;
    EXPECT_EQ(mDbCountFieldElemRows(field, &n), 0);
    return n;
  }
  int nodeRows(int32_t field) {
    int n = -1;
    EXPECT_EQ(mDbCountFieldNodeRows(field, &n), 0);
    return n;
  }
};

TEST_F(FieldValTest, BadTypeIsRefusedEverywhere) {
  const int32_t ids[1] = {1}, m[1] = {0};
  const float v[6] = {};
  int n = 1;
  int inserted = 0;
  // Element 10 and node 1 both exist, which leaves type 3 as the only reason for a refusal.
  FieldElemRow row{1, 1, 10, 0, 0, 0, 0, 0};
  FieldNodeRow nrow{1, 1};
  EXPECT_EQ(mDbInsertFieldElemRow(3, 1, &row, v), DB_STS_FV_BAD_TYPE);
  EXPECT_EQ(mDbInsertFieldNodeRow(3, 1, &nrow, v), DB_STS_FV_BAD_TYPE);
  EXPECT_EQ(mDbPutElemResults(1, 3, 1, 1, 0, m, &counter, ids, nullptr, nullptr, nullptr, nullptr, v),
            DB_STS_FV_BAD_TYPE);
  EXPECT_EQ(mDbPutNodeResults(1, 3, 1, 1, ids, v), DB_STS_FV_BAD_TYPE);
  EXPECT_EQ(mDbGetResults1(1, 3, &n, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            DB_STS_FV_BAD_TYPE);
  EXPECT_EQ(mDbReplaceElemResults(1, 3, 1, 0, m, &counter, ids, nullptr, nullptr, nullptr, nullptr, v, &inserted),
            DB_STS_FV_BAD_TYPE);
  EXPECT_EQ(mDbUpdateNodeResults(1, 3, 1, 0, ids, v, &inserted), DB_STS_FV_BAD_TYPE);
  // None of the refused calls may have left a row behind.
  EXPECT_EQ(mDbFieldValueCount(3), 0);
  EXPECT_EQ(elemRows(1), 0);
}

TEST_F(FieldValTest, MissingElementOrNodeIsRefused) {
  const float v[3] = {1, 2, 3};
  FieldElemRow row{1, 1, 99, 0, 0, 0, 0, 0};
  EXPECT_EQ(mDbInsertFieldElemRow(0, 1, &row, v), DB_STS_FV_NO_ELEMENT);
  // Here the element exists, so the check gets as far as the node in the last word, which method 2
  // needs.
  row = {1, 1, 10, 0, 0, 0, 2, 77};
  EXPECT_EQ(mDbInsertFieldElemRow(1, 1, &row, v), DB_STS_FV_NO_NODE);
  FieldNodeRow nrow{1, 77};
  EXPECT_EQ(mDbInsertFieldNodeRow(0, 1, &nrow, v), DB_STS_FV_NO_NODE);
  EXPECT_EQ(dbRel(DB_REL_FIELD_RES_ELEM)->recordCount, 0);
}

TEST_F(FieldValTest, RowsSurviveCommitAndReopenAndUndoDropsNewOnes) {
  ASSERT_EQ(putScalar(5, {10, 11, 10}, {1.5f, 2.5f, 3.5f}), 0);
  const int32_t nodes[2] = {2, 3};
  const float nv[2] = {7.0f, 8.0f};
  ASSERT_EQ(mDbPutNodeResults1(6, 0, 2, nodes, nv), 0);
  ASSERT_EQ(DbCommit(), 0);
  // Closing and opening again makes the reads below depend on what was saved to the file.
  reopen();
  // On entry n is the room in the arrays, on return the number of rows, so it is set again before
  // the next read.
  int n = 8;
  int32_t elems[8], faces[8];
  float values[8];
  ASSERT_EQ(mDbGetResults1(5, 0, &n, 0, nullptr, elems, faces, nullptr, nullptr, nullptr, values), 0);
  ASSERT_EQ(n, 3);
  // Rows come back in the order they were put, 10, 11, 10, not grouped by element.
  EXPECT_EQ(std::vector<int32_t>(elems, elems + 3), (std::vector<int32_t>{10, 11, 10}));
  EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  n = 8;
  int32_t nids[8];
  ASSERT_EQ(mDbGetResultsByKey1(6, 0, &n, nids, values), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(nids[1], 3);
  EXPECT_EQ(values[1], 8.0f);
  int c = 0;
  ASSERT_EQ(DbCountFieldValueRows(6, &c), 0);
  EXPECT_EQ(c, 2);
  ASSERT_EQ(DbCountFieldValueRows(5, &c), 0);
  EXPECT_EQ(c, 3);

  // Both changes come after the commit: element rows go from 3 to 4 and node rows from 2 to 0, and
  // the undo has to bring back 3 and 2.
  ASSERT_EQ(putScalar(5, {11}, {9.0f}), 0);
  ASSERT_EQ(mDbDeleteFieldNodeRows(6), 0);
  EXPECT_EQ(elemRows(5), 4);
  EXPECT_EQ(nodeRows(6), 0);
  ASSERT_EQ(dbUndo(), 0);
  EXPECT_EQ(elemRows(5), 3);
  EXPECT_EQ(nodeRows(6), 2);
}

TEST_F(FieldValTest, VectorMethodTwoStoresZerosAndIndexesTheNode) {
  const int32_t elems[1] = {10}, methods[1] = {2}, nodes[1] = {2};
  const float v[3] = {4, 5, 6};
  ASSERT_EQ(mDbPutElemResults(8, 1, 1, 1, 1, methods, &counter, elems, nullptr, nullptr, nullptr, nodes, v), 0);
  EXPECT_EQ(mDbCountElemNodeResultRows(8, 2), 1);
  // Field 0 counts the node's rows whatever their field, while field 9 has none.
  EXPECT_EQ(mDbCountElemNodeResultRows(0, 2), 1);
  EXPECT_EQ(mDbCountElemNodeResultRows(9, 2), 0);
  int c = 0;
  ASSERT_EQ(mDbCountResultRows(8, &c), 0);
  EXPECT_EQ(c, 1);
  int n = 2;
  int32_t m[2], nid[2];
  // Filled with ones, so the zeros expected below must have been written by the read; the 4, 5, 6
  // handed in are not kept.
  float out[6] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(mDbGetElemResults(8, 1, &n, 10, m, nullptr, nullptr, nullptr, nid, out), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m[0], 2);
  EXPECT_EQ(nid[0], 2);
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 0, 0}));
  // Renumbering the node re-keys the row.
  ASSERT_EQ(mDbRenumberFieldElemNode(2, 3), 0);
  EXPECT_EQ(mDbCountElemNodeResultRows(8, 2), 0);
  EXPECT_EQ(mDbCountElemNodeResultRows(8, 3), 1);
  // Deleting by node 3 finds the row only because the renumbering moved its index entry.
  ASSERT_EQ(mDbDeleteElemNodeFieldRows(3), 0);
  EXPECT_EQ(elemRows(8), 0);
}

TEST_F(FieldValTest, ReplaceRefusesScalarMethodTwoAndUpdatesInPlace) {
  ASSERT_EQ(putScalar(4, {10}, {1.0f}), 0);
  const int32_t elems[2] = {10, 11}, two[1] = {2}, zero[2] = {0, 0};
  const float v[2] = {5.0f, 6.0f};
  int inserted = 0;
  // Method 2 goes with type 1, as in the vector test, but is refused for type 0.
  EXPECT_EQ(mDbReplaceElemResults(4, 0, 1, 0, two, &counter, elems, nullptr, nullptr, nullptr, nullptr, v, &inserted),
            DB_STS_FV_BAD_METHOD);
  // Element 10 has a row, which is overwritten from 1 to 5; element 11 has none and gets a new
  // one, hence one insertion and two rows.
  ASSERT_EQ(mDbReplaceElemResults(4, 0, 2, 0, zero, &counter, elems, nullptr, nullptr, nullptr, nullptr, v, &inserted),
            0);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(elemRows(4), 2);
  int n = 4;
  int32_t ids[4];
  float out[4];
  ASSERT_EQ(mDbGetResults1(4, 0, &n, 0, nullptr, ids, nullptr, nullptr, nullptr, nullptr, out), 0);
  EXPECT_EQ(std::vector<float>(out, out + 2), (std::vector<float>{5.0f, 6.0f}));
}

TEST_F(FieldValTest, ElemResultsBeyondCapacity) {
  ASSERT_EQ(putScalar(3, {10, 10, 10, 11}, {1, 2, 3, 4}), 0);
  int n = 2;
  float out[2];
  // Element 10 has three rows but there is room for two: the status reports it, yet the first two
  // values are still delivered.
  EXPECT_EQ(mDbGetElemResults(3, 0, &n, 10, nullptr, nullptr, nullptr, nullptr, nullptr, out), DB_STS_FV_TOO_MANY_ROWS);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out[1], 2.0f);
  n = 2;
  EXPECT_EQ(mDbGetElemResults(3, 0, &n, 99, nullptr, nullptr, nullptr, nullptr, nullptr, out), DB_STS_MEM_NO_RECORD);
  int c = 0;
  ASSERT_EQ(mDbCountFieldElemRowsOfElem(3, 10, &c), 0);
  EXPECT_EQ(c, 3);
  // Element rows are not merged: the three rows of 10 join the one of 11 and make four.
  ASSERT_EQ(mDbRenumberFieldElem(10, 11), 0);
  ASSERT_EQ(mDbCountFieldElemRowsOfElem(3, 11, &c), 0);
  EXPECT_EQ(c, 4);
  const FieldElemRow* row = mDbFirstFieldElemRow(3);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->elemId, 11);
  ASSERT_EQ(mDbDeleteFieldElemRowsOfElem(3, 11), 0);
  EXPECT_EQ(elemRows(3), 0);
  EXPECT_EQ(dbRel(DB_REL_FIELD_RES_ELEM)->recordCount, 0);
}

TEST_F(FieldValTest, RenumberNodeOntoExistingRowKeepsOne) {
  const int32_t nodes[2] = {1, 2};
  const float v[2] = {1.0f, 2.0f};
  ASSERT_EQ(mDbPutNodeResults1(7, 0, 2, nodes, v), 0);
  // A node has one row per field, so moving node 1 onto node 2 drops one of the two and lowers the
  // relation's count with it.
  ASSERT_EQ(mDbRenumberFieldNode(1, 2), 0);
  EXPECT_EQ(nodeRows(7), 1);
  EXPECT_EQ(dbRel(DB_REL_FIELD_RES_NODE)->recordCount, 1);
  int c = -1;
  ASSERT_EQ(mDbCountFieldNodeRowsOfNode(7, 1, &c), 0);
  EXPECT_EQ(c, 0);
  ASSERT_EQ(mDbRenumberFieldNode(2, 3), 0);
  int n = 1;
  float out = 0;
  ASSERT_EQ(mDbGetResultsByKeys(7, 3, 0, &n, &out), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(mDbDeleteNodeFieldRows(3), 0);
  EXPECT_EQ(nodeRows(7), 0);
}

TEST_F(FieldValTest, UpdateNodeResultsKeepExistingStillAdvancesValues) {
  const int32_t first[1] = {1};
  const float old[1] = {1.0f};
  ASSERT_EQ(mDbPutNodeResults1(9, 0, 1, first, old), 0);
  const int32_t nodes[2] = {1, 2};
  const float v[2] = {10.0f, 20.0f};
  int inserted = 0;
  // With the keep flag 1, node 1 holds on to 1.0 and its new value 10 is skipped; node 2 must
  // still get 20, not the skipped 10.
  ASSERT_EQ(mDbUpdateNodeResults(9, 0, 2, 1, nodes, v, &inserted), 0);
  EXPECT_EQ(inserted, 1);
  int n = 2;
  int32_t ids[2];
  float out[2];
  ASSERT_EQ(mDbGetResultsByKey1(9, 0, &n, ids, out), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 20.0f);
  // With the flag 0 the same existing row is overwritten.
  ASSERT_EQ(mDbUpdateNodeResults(9, 0, 1, 0, nodes, v, &inserted), 0);
  n = 1;
  ASSERT_EQ(mDbGetResultsByKeys(9, 1, 0, &n, out), 0);
  EXPECT_EQ(out[0], 10.0f);
}

}  // namespace
