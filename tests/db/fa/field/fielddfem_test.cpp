// Discrete FEM fields and field evaluation.
#include <cmath>
#include <string>
#include <vector>

#include "db/fa/field/dbfieldeval.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbfieldval.h"
#include "tests/db/fa/field/fieldtest.h"

namespace {

using fieldtest::FieldSession;

// Keeps the echoed lines in static storage, because the hook lambda captures nothing and needs
// somewhere to put them. The list outlives a test, so it is cleared before use.
std::vector<std::string>& infoLines() {
  static std::vector<std::string> lines;
  return lines;
}

class FieldDFemTest : public FieldSession {
 protected:
  // Returns nvar from the field record, which holds the number of rows for a discrete field. It
  // does not count the rows themselves, so it shows whether the stored number keeps up when rows
  // come and go.
  static int rowsOf(int id) {
    int nvar = -1, o, i1, i2, i3;
    char name[32];
    EXPECT_EQ(DbFGetFieldAttributes(id, name, &o, &nvar, &i1, &i2, &i3), 0);
    return nvar;
  }
  // Reads the sequence counter from control record 1. EXPECT is used because ASSERT cannot be used
  // in a function that returns a value.
  static int seqCounter() {
    KdbRef<ControlInfo> info;
    EXPECT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    return info->maxFieldResElemSeqNum();
  }
};

TEST_F(FieldDFemTest, NodeFieldStepsAndReads) {
  // Vector node field of 3 nodes with 2 time steps: 18 values.
  const int nodes[3] = {4, 2, 6};
  const float steps[2] = {0.0f, 1.0f};
  // Values run by row, then step, then component, in the order of the node list: node 4 holds 0 to
  // 5, node 2 holds 6 to 11 and node 6 holds 12 to 17. The nodes are unsorted on purpose, to show
  // the reordering on reading.
  std::vector<float> values(18);
  for (int i = 0; i < 18; ++i) values[i] = static_cast<float>(i);
  int id = 0;
  ASSERT_EQ(DbFCreateFieldDFemV2(&id, "disp", 2, 1, DB_FIELD_ENTITY_NODE, 3, nullptr, nodes, nullptr, nullptr, nullptr,
                                 nullptr, DB_FIELD_VAR_TIME, 1, 2, steps, values.data()),
            0);
  EXPECT_EQ(id, 1);
  int count = 3;
  int ids[3] = {};
  float got[9] = {};
  // Asks for step 1 alone, so three rows of three components fill the nine floats.
  ASSERT_EQ(DbFGetFieldDFemV2(id, &count, 1, 1, nullptr, ids, nullptr, nullptr, nullptr, nullptr, got), 0);
  ASSERT_EQ(count, 3);
  // Rows come in node order: node 2 holds values 6..11, its second step 9..11.
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 4);
  EXPECT_EQ(got[0], 9.0f);
  EXPECT_EQ(got[3], 3.0f);
  EXPECT_EQ(got[8], 17.0f);
  // Step-by-step order: all rows of step 0, then all rows of step 1.
  std::vector<float> byTime(18);
  count = 3;
  // One step takes 3 rows x 3 components = 9 floats, so step 1 starts at index 9. The row count is
  // both input and output and is set again before the call.
  ASSERT_EQ(DbFGetFieldDFemByTime(id, &count, 0, 1, nullptr, ids, nullptr, nullptr, nullptr, nullptr, byTime.data()),
            0);
  EXPECT_EQ(byTime[0], 6.0f);   // node 2, step 0
  EXPECT_EQ(byTime[3], 0.0f);   // node 4, step 0
  EXPECT_EQ(byTime[9], 9.0f);   // node 2, step 1
  EXPECT_EQ(byTime[12], 3.0f);  // node 4, step 1
  // The field reads back with its step table.
  int o, t, et, ei, op, ct, cid, dt, nv, i1, i2, i3, k1, k2, k3, ld, nx, ny, nz;
  char name[32];
  // A discrete field reuses the table columns: nvar is the 3 rows, ivar1 the dynamic variable and
  // nx the 2 time steps.
  ASSERT_EQ(DbFGetField(id, name, &o, &t, &et, &ei, &op, &ct, &cid, &dt, &nv, &i1, &i2, &i3, &k1, &k2, &k3, &ld, &nx,
                        &ny, &nz),
            0);
  EXPECT_EQ(dt, DB_FIELD_DEFN_DISCRETE);
  EXPECT_EQ(nv, 3);
  EXPECT_EQ(i1, 13);
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(cid, 0);
  // By entity and counts.
  float one[3] = {};
  count = 1;
  // With no step argument the first step is returned: node 6 holds 12 to 14 there.
  EXPECT_EQ(DbGetFieldDFemByEnt(id, &count, 6, nullptr, nullptr, nullptr, nullptr, nullptr, one), 0);
  EXPECT_EQ(one[0], 12.0f);
  // A missing entity gives the status of the row storage, not one of the field statuses.
  EXPECT_EQ(DbGetFieldDFemByEnt(id, &count, 9, nullptr, nullptr, nullptr, nullptr, nullptr, one), DB_STS_MEM_NO_RECORD);
  EXPECT_EQ(DbCountFieldDFemByEnt(id, 4, &count), 0);
  EXPECT_EQ(count, 1);
  // A capacity below the rows returns that many.
  count = 2;
  ASSERT_EQ(DbFGetFieldDFem(id, &count, nullptr, ids, nullptr, nullptr, nullptr, nullptr, got), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(FieldDFemTest, ElementFieldsShareTheSequenceCounter) {
  // The two rows differ in element and in face, so a mix-up of rows would show in either array.
  const int elems[2] = {7, 9}, faces[2] = {0, 1}, edges[2] = {0, 0}, pos[2] = {0, 0};
  const float values[2] = {1.5f, 2.5f};
  int a = 0, b = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&a, "thick", 0, 0, DB_FIELD_ENTITY_ELEMENT, 2, elems, faces, edges, pos, values), 0);
  ASSERT_EQ(DbFCreateFieldDFemElem(&b, "thick2", 0, 0, DB_FIELD_ENTITY_ELEMENT, 2, elems, faces, edges, pos, values),
            0);
  // Two fields with two rows each bring the counter to 4: the numbering runs on from one field to
  // the next and does not restart.
  EXPECT_EQ(seqCounter(), 4);
  int count = 2, methods[2] = {}, ids[2] = {}, f[2] = {}, e[2] = {}, p[2] = {}, nids[2] = {-1, -1};
  float got[2] = {};
  // The create call took neither methods nor node ids. They read back as method 1 and node 0, the
  // latter replacing the -1 put in the buffer.
  ASSERT_EQ(DbFGetFieldDFem(b, &count, methods, ids, f, e, p, nids, got), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(methods[0], 1);
  EXPECT_EQ(ids[1], 9);
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(nids[0], 0);
  EXPECT_EQ(got[1], 2.5f);
  EXPECT_EQ(DbFieldDFemNodeTypeExists(b, &count), 0);
  EXPECT_EQ(count, 0);
  // Adding a row of a new entity raises nvar.
  const int newElem = 7, newFace = 2, zero = 0, method = 0;
  const float v = 9.0f;
  // Element 7 has a row for face 0 but none for face 2, so this adds a row instead of changing
  // one.
  ASSERT_EQ(DbModifyFieldDFemByEnt(b, 1, 0, &newElem, &newFace, &zero, &zero, &method, &zero, &v), 0);
  EXPECT_EQ(rowsOf(b), 3);
  EXPECT_EQ(DbCountFieldDFemByEnt(b, 7, &count), 0);
  EXPECT_EQ(count, 2);
  // After rows disappear with their element the counts follow.
  ASSERT_EQ(mDbDeleteFieldElemRowsOfElem(b, 7), 0);
  // Runs after the row deletion and before the counts are read. Field b had three rows, two of
  // them on element 7, so one is left.
  ASSERT_EQ(DbFieldDFemAllocBuffers(), 0);
  EXPECT_EQ(rowsOf(b), 1);
  // Field a also has a row on element 7, but the deletion named field b, so both its rows remain.
  EXPECT_EQ(rowsOf(a), 2);
}

TEST_F(FieldDFemTest, RowCountsFollowNodeDeletionAndEquivalencing) {
  int ids[] = {101, 102, 103, 104, 105}, frames[5] = {}, dup = 0;
  const double xyz[15] = {};
  // The nodes must exist as records, since the steps below delete and merge nodes and not just
  // field rows.
  ASSERT_EQ(DbCreateNodes(5, frames, frames, xyz, 0, ids, &dup), 0);
  const int one = nodeField("one", {101, 102}, {1.0f, 2.0f});
  const int batch = nodeField("batch", {103, 104, 105}, {3.0f, 4.0f, 5.0f});
  ASSERT_EQ(rowsOf(one), 2);
  // One node at once.
  ASSERT_EQ(DbDeleteNode(102), 0);
  // Only the node was deleted, yet the field lost its row for node 102 and its stored count fell
  // from 2 to 1.
  EXPECT_EQ(rowsOf(one), 1);
  // A list in one batch.
  const int list[] = {104};
  ASSERT_EQ(DbFDeleteNodes(1, list), 0);
  // Rows for nodes 103 and 105 remain.
  EXPECT_EQ(rowsOf(batch), 2);
  // Equivalencing node 105 onto node 101 moves its row onto node 101.
  const int removed[] = {105}, retained[] = {101};
  // Field `batch` has no row on node 101 yet, so its row is moved and the count stays at 2. Field
  // `one` already has a row there and keeps its single row, since the rows of different fields are
  // not merged.
  ASSERT_EQ(DbFEquivNodes2(1, removed, retained), 0);
  int count = 0;
  EXPECT_EQ(DbCountFieldDFemByEnt(batch, 101, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rowsOf(batch), 2);
  EXPECT_EQ(rowsOf(one), 1);
}

TEST_F(FieldDFemTest, BadInputChangesNothing) {
  const int nodes[1] = {1};
  const float v[6] = {};
  int id = 0;
  // Type 5 is not a type these rows can hold, and the check comes before any record is made.
  EXPECT_EQ(DbFCreateFieldDFemStatic(&id, "t", 0, 5, DB_FIELD_ENTITY_NODE, 1, nullptr, nodes, nullptr, nullptr, nullptr,
                                     nullptr, v),
            DB_STS_FV_BAD_TYPE);
  EXPECT_EQ(fieldCount(), 0);
  id = nodeField("s", {1}, {1.0f});
  int other = 0;
  EXPECT_EQ(DbFCreateFieldDFemStatic(&other, "s", 0, 0, DB_FIELD_ENTITY_NODE, 1, nullptr, nodes, nullptr, nullptr,
                                     nullptr, nullptr, v),
            DB_STS_FIELD_NAME_IN_USE);
  // As with table fields, the type is fixed once the field exists, here 0 against the requested 1.
  EXPECT_EQ(DbFModifyFieldDFemStatic(id, "s", 0, 1, DB_FIELD_ENTITY_NODE, 1, nullptr, nodes, nullptr, nullptr, nullptr,
                                     nullptr, v),
            DB_STS_FIELD_TYPE_CHANGE);
  EXPECT_EQ(DbFModifyFieldDFemStatic(77, "s", 0, 0, DB_FIELD_ENTITY_NODE, 1, nullptr, nodes, nullptr, nullptr, nullptr,
                                     nullptr, v),
            DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(fieldCount(), 1);
  float got = 0;
  int count = 1;
  // The refused calls all passed zeros, so reading 1 shows that none of them touched the stored
  // row.
  ASSERT_EQ(DbGetFieldDFemByEnt(id, &count, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &got), 0);
  EXPECT_EQ(got, 1.0f);
  // This form answers an empty name, or one with a space in it, with a plain -1.
  EXPECT_EQ(DbFCreateFieldDFemNode("", 1, nodes, nullptr), -1);
  EXPECT_EQ(DbFCreateFieldDFemNode("a b", 1, nodes, nullptr), -1);
  EXPECT_EQ(fieldCount(), 1);
}

TEST_F(FieldDFemTest, NodeFieldByNameReusesTheId) {
  const int nodes[2] = {1, 2};
  const double v1[2] = {1.0, 2.0}, v2[2] = {5.0, 6.0};
  ASSERT_EQ(DbFCreateFieldDFemNode("temp", 2, nodes, v1), 0);
  // Takes the next id, so that a plain delete and create could not get id 1 back by chance as the
  // next free number.
  plainField("later");
  infoLines().clear();
  // Setting the hook returns the earlier one, which is put back after the call. The text is
  // checked for null because a std::string must not be built from a null pointer.
  UiTextHook previous = UiSetEchoHookA([](const char* text) { infoLines().emplace_back(text ? text : ""); });
  ASSERT_EQ(DbFCreateFieldDFemNode("temp", 2, nodes, v2), 0);
  UiSetEchoHookA(previous);
  ASSERT_EQ(infoLines().size(), 1u);
  EXPECT_NE(infoLines()[0].find("Field 'temp' already existed, was deleted and re-used"), std::string::npos);
  int id = 0;
  ASSERT_EQ(DbFGetFieldId("temp", &id), 0);
  // Keeping the id means that whatever refers to the field by number still finds it.
  EXPECT_EQ(id, 1);
  float got = 0;
  int count = 1;
  // Node 2 held 2 before and now holds 6 from the second list. Values go in as double and come out
  // as float.
  ASSERT_EQ(DbGetFieldDFemByEnt(id, &count, 2, nullptr, nullptr, nullptr, nullptr, nullptr, &got), 0);
  EXPECT_EQ(got, 6.0f);
}

TEST_F(FieldDFemTest, ModifyElementFieldIntoNodeField) {
  const int elems[1] = {7}, zero[1] = {0};
  const float one[1] = {3.0f};
  int id = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&id, "f", 0, 0, DB_FIELD_ENTITY_ELEMENT, 1, elems, zero, zero, zero, one), 0);
  const int nodes[2] = {3, 5};
  const float values[2] = {30.0f, 50.0f};
  // The entity type may change from element to node, although the value type of a field may not.
  ASSERT_EQ(DbFModifyFieldDFemStatic(id, "f", 0, 0, DB_FIELD_ENTITY_NODE, 2, nullptr, nodes, nullptr, nullptr, nullptr,
                                     nullptr, values),
            0);
  int n = -1;
  // The element rows must go when the node rows come in, or the field would have rows of both
  // sorts.
  ASSERT_EQ(mDbCountFieldElemRows(id, &n), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(mDbCountFieldNodeRows(id, &n), 0);
  EXPECT_EQ(n, 2);
  KdbRef<Field> f;
  KdbRef<Field25Lbc> keys;
  ASSERT_TRUE(Field::lookup(f, id).isOk());
  ASSERT_TRUE(Field25Lbc::lookup(keys, f).isOk());
  // The key of the table in use equals the field id and the other one is 0, so the keys changed
  // over together with the rows.
  EXPECT_EQ(keys->fieldResNodeId(), id);
  EXPECT_EQ(keys->fieldResElemId(), 0);
}

TEST_F(FieldDFemTest, DeleteRemovesRowsAndKeys) {
  const int id = nodeField("gone", {1, 2, 3}, {1, 2, 3});
  ASSERT_EQ(DbFDeleteField(id), 0);
  int n = -1;
  ASSERT_EQ(mDbCountFieldNodeRows(id, &n), 0);
  EXPECT_EQ(n, 0);
  // This counts the keys of all fields. It can be 0 because the deleted field was the only one.
  EXPECT_EQ(Field25Lbc::getCount(), 0);
  char name[32];
  int object;
  EXPECT_EQ(DbFGetFieldName(id, name, &object), DB_STS_FIELD_NOT_FOUND);
}

// ---- evaluation --------------------------------------------------------------------------

class FieldEvalTest : public FieldSession {
 protected:
  // Evaluates one point with one component. With no status pointer the call is expected to
  // succeed; a test that wants a failure passes one and checks the status itself.
  static float eval(int field, int entityType, int id, int face = 0, int edge = 0, int pos = 0, int* status = nullptr) {
    float out = -1;
    const int st = GetFieldValues25(field, 1, 0, 1, nullptr, entityType, &id, &face, &edge, &pos, &out);
    if (status)
      *status = st;
    else
      EXPECT_EQ(st, 0);
    return out;
  }
};

TEST_F(FieldEvalTest, NodeFieldAtNodesAndElements) {
  // Node k holds 10 k; node 2 (a mid-side node of element 9) has no row.
  std::vector<int> nodes{1, 3, 4, 5, 6, 7, 8, 9};
  std::vector<float> values;
  for (int k : nodes) values.push_back(10.0f * k);
  // As each value is ten times its node id, an average tells which nodes took part: nodes 3, 6 and
  // 9 give 60.
  const int id = nodeField("n", nodes, values);
  EXPECT_EQ(eval(id, DB_FIELD_ENTITY_NODE, 4), 40.0f);
  // A node without a row is not an error. The call succeeds and the output is the null real, so
  // callers have to test the value as well as the status.
  EXPECT_TRUE(DbFieldIsNullReal(eval(id, DB_FIELD_ENTITY_NODE, 2)));
  // Several points in one call.
  const int ids[3] = {9, 2, 1};
  float out[3] = {};
  // The missing node 2 sits in the middle, to show that its neighbours keep their places in the
  // output. Node points need no face, edge or position arrays.
  ASSERT_EQ(GetFieldValues25(id, 3, 0, 1, nullptr, DB_FIELD_ENTITY_NODE, ids, nullptr, nullptr, nullptr, out), 0);
  EXPECT_EQ(out[0], 90.0f);
  EXPECT_TRUE(DbFieldIsNullReal(out[1]));
  EXPECT_EQ(out[2], 10.0f);
  // Element 9, face 1: the mid-side node 2 is skipped.
  EXPECT_FLOAT_EQ(eval(id, DB_FIELD_ENTITY_ELEMENT, 9, 1), (10 + 30 + 90 + 70 + 60 + 80 + 40) / 7.0f);
  // Edge 2 of element 9: nodes 3, 6, 9.
  EXPECT_FLOAT_EQ(eval(id, DB_FIELD_ENTITY_ELEMENT, 9, 0, 2), (30 + 60 + 90) / 3.0f);
  // Node position 3 of element 7 is node 5.
  EXPECT_EQ(eval(id, DB_FIELD_ENTITY_ELEMENT, 7, 0, 0, 3), 50.0f);
  // Element 7 misses corner node 2.
  EXPECT_TRUE(DbFieldIsNullReal(eval(id, DB_FIELD_ENTITY_ELEMENT, 7)));
  // k must match the field's values per point; the types must fit.
  int st = 0;
  float three[3];
  const int one = 1;
  // The field is scalar, so asking for three components per point is refused.
  EXPECT_EQ(GetFieldValues25(id, 1, 0, 3, nullptr, DB_FIELD_ENTITY_NODE, &one, nullptr, nullptr, nullptr, three),
            FLD_STS_BAD_COMPONENTS);
  // Type 5 is neither node nor element here. The status pointer keeps eval from expecting success.
  eval(id, 5, 1, 0, 0, 0, &st);
  EXPECT_EQ(st, FLD_STS_ENTITY_MISMATCH);
}

TEST_F(FieldEvalTest, ElementFieldFallbacksAndAverages) {
  const int e7[1] = {7}, zero[1] = {0};
  const float five[1] = {5.0f};
  int whole = 0;
  // Face, edge and position 0 make this a row for the whole element.
  ASSERT_EQ(DbFCreateFieldDFemElem(&whole, "w", 0, 0, DB_FIELD_ENTITY_ELEMENT, 1, e7, zero, zero, zero, five), 0);
  // There is no row for position 2, so the value of the whole element is used.
  EXPECT_EQ(eval(whole, DB_FIELD_ENTITY_ELEMENT, 7, 0, 0, 2), 5.0f);
  // The fallback stays within one element: element 9 has no rows and gives null.
  EXPECT_TRUE(DbFieldIsNullReal(eval(whole, DB_FIELD_ENTITY_ELEMENT, 9)));

  // Values at the four node positions of element 7: the element value is their mean.
  const int elems[4] = {7, 7, 7, 7}, z4[4] = {}, pos[4] = {1, 2, 3, 4};
  // The mean is (1 + 2 + 3 + 6) / 4 = 3. The uneven values keep it apart from the midpoint of the
  // middle two, 2.5.
  const float v[4] = {1, 2, 3, 6};
  int corners = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&corners, "c", 0, 0, DB_FIELD_ENTITY_ELEMENT, 4, elems, z4, z4, pos, v), 0);
  EXPECT_EQ(eval(corners, DB_FIELD_ENTITY_ELEMENT, 7), 3.0f);
  // A row that matches the position exactly is used directly, without averaging.
  EXPECT_EQ(eval(corners, DB_FIELD_ENTITY_ELEMENT, 7, 0, 0, 4), 6.0f);

  // Without position 3 the point is partly covered: null, reported once.
  const int pos3[3] = {1, 2, 4};
  // The three values present also average to 3, so a mean over an incomplete set would look right;
  // the result has to be null instead.
  const float v3[3] = {1, 2, 6};
  int partial = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&partial, "p", 0, 0, DB_FIELD_ENTITY_ELEMENT, 3, elems, z4, z4, pos3, v3), 0);
  // Must exist before the evaluation, so that the message raised there is captured and counted.
  dbtest::FormCapture forms;
  EXPECT_TRUE(DbFieldIsNullReal(eval(partial, DB_FIELD_ENTITY_ELEMENT, 7)));
  EXPECT_EQ(dbtest::FormCapture::count(FLD_MSG_PARTLY_COVERED), 1);

  // A field without rows gives the null real everywhere.
  int empty = 0;
  // With zero rows the arrays may be null, and the field is still created.
  ASSERT_EQ(DbFCreateFieldDFemElem(&empty, "e", 0, 0, DB_FIELD_ENTITY_ELEMENT, 0, nullptr, nullptr, nullptr, nullptr,
                                   nullptr),
            0);
  EXPECT_TRUE(DbFieldIsNullReal(eval(empty, DB_FIELD_ENTITY_ELEMENT, 7)));
}

TEST_F(FieldEvalTest, VectorToNodeRows) {
  // Method 2: the vector from the element centre (1, 1, 0) to node 3 (4, 0, 0).
  const int methods[1] = {2}, elems[1] = {7}, zero[1] = {0}, node3[1] = {3};
  // The stored values are zero, so a nonzero result must come from the geometry.
  const float values[3] = {};
  int id = 0;
  ASSERT_EQ(DbFCreateFieldDFemStatic(&id, "orient", 0, 1, DB_FIELD_ENTITY_ELEMENT, 1, methods, elems, zero, zero, zero,
                                     node3, values),
            0);
  int count = 0;
  EXPECT_EQ(DbFieldDFemNodeTypeExists(id, &count), 0);
  // The count is 1 because this row names a node; it was 0 for a field whose rows name none.
  EXPECT_EQ(count, 1);
  const int e = 7;
  float out[3] = {};
  // The result is (4, 0, 0) - (1, 1, 0) = (3, -1, 0), the plain difference, not scaled to unit
  // length.
  ASSERT_EQ(GetFieldValues25(id, 1, 0, 3, nullptr, DB_FIELD_ENTITY_ELEMENT, &e, zero, zero, zero, out), 0);
  EXPECT_FLOAT_EQ(out[0], 3.0f);
  EXPECT_FLOAT_EQ(out[1], -1.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST_F(FieldEvalTest, TimeInterpolationAndExtrapolation) {
  const int node[1] = {5}, node6[1] = {6};
  const float steps[2] = {0.0f, 1.0f}, values[2] = {10.0f, 20.0f};
  int ids[3] = {};
  // Creates three fields that differ in name and in the option, which decides what happens outside
  // the stored steps 0 and 1.
  for (int option = 0; option < 3; ++option) {
    const std::string name = "dyn" + std::to_string(option);
    ASSERT_EQ(
        DbFCreateFieldDFemV2(&ids[option], name.c_str(), DB_FIELD_NON_SPATIAL, 0, DB_FIELD_ENTITY_NODE, 1, nullptr,
                             node, nullptr, nullptr, nullptr, nullptr, DB_FIELD_VAR_TIME, option, 2, steps, values),
        0);
  }
  // Evaluates one scalar at a given time and expects success, even where the result is null.
  auto at = [&](int field, float time, const int* n) {
    float out = -1;
    EXPECT_EQ(
        GetFieldValues25Dyn(field, 1, 0, 1, nullptr, DB_FIELD_ENTITY_NODE, n, nullptr, nullptr, nullptr, time, &out),
        0);
    return out;
  };
  // Between the steps the value is linear: 10 + 0.25 x (20 - 10) = 12.5.
  EXPECT_FLOAT_EQ(at(ids[0], 0.25f, node), 12.5f);
  EXPECT_FLOAT_EQ(at(ids[1], 1.0f, node), 20.0f);
  // Time 2 lies past the last step. Option 0 gives 0, option 1 holds the last value 20, and option
  // 2 extends the line to 10 + 2 x 10 = 30.
  EXPECT_FLOAT_EQ(at(ids[0], 2.0f, node), 0.0f);
  EXPECT_FLOAT_EQ(at(ids[1], 2.0f, node), 20.0f);
  EXPECT_FLOAT_EQ(at(ids[2], 2.0f, node), 30.0f);
  // Option 1 also holds the value before the first step.
  EXPECT_FLOAT_EQ(at(ids[1], -1.0f, node), 10.0f);
  // Node 6 has no row, so extrapolation settings do not matter and the result is null.
  EXPECT_TRUE(DbFieldIsNullReal(at(ids[2], 0.5f, node6)));
  // The by-reference form evaluates at time 0.
  const int n = 1, m = 0, k = 1, type = DB_FIELD_ENTITY_NODE;
  float out = -1;
  // Takes its numbers by pointer and has no time argument, so the field yields its value at step
  // 0.
  ASSERT_EQ(GET_FIELD_VALUES_25(&ids[0], &n, &m, &k, nullptr, &type, node, nullptr, nullptr, nullptr, &out), 0);
  EXPECT_FLOAT_EQ(out, 10.0f);
}

int fieldEvalTestGeneral(int fieldId, int n, int, int k, const float* variables, float, float* out) {
  for (int i = 0; i < n * k; ++i) out[i] = 2.0f * variables[i] + static_cast<float>(fieldId);
  return 0;
}

TEST_F(FieldEvalTest, OtherDefinitionTypesGoToTheGeneralEvaluator) {
  const int id = plainField("fn");
  const float vars[2] = {1.0f, 3.0f};
  float out[2] = {};
  // The field is not discrete and no evaluator is set, so the evaluation fails.
  EXPECT_EQ(GetFieldValues25(id, 2, 1, 1, vars, 0, nullptr, nullptr, nullptr, nullptr, out), FLD_STS_EVAL_FAILED);
  DbFieldGeneralEvaluator previous = DbFieldSetGeneralEvaluator(&fieldEvalTestGeneral);
  EXPECT_EQ(GetFieldValues25(id, 2, 1, 1, vars, 0, nullptr, nullptr, nullptr, nullptr, out), 0);
  // Put back so that later tests start without this evaluator.
  DbFieldSetGeneralEvaluator(previous);
  // The field has id 1, so the variables 1 and 3 give 2 x 1 + 1 = 3 and 2 x 3 + 1 = 7.
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], 7.0f);
  // With the evaluator removed again, an unknown id still reports not found, so the field is
  // looked up before an evaluator is needed.
  EXPECT_EQ(GetFieldValues25(99, 1, 1, 1, vars, 0, nullptr, nullptr, nullptr, nullptr, out), DB_STS_FIELD_NOT_FOUND);
}

}  // namespace
