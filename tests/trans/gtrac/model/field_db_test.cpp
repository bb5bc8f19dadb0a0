// Fields read from a database into the model and put back, and field values
// at nodes, at elements and on one element.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "platform/rw/rwerr.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/gtrac_db.h"

using GTraC::Element;
using GField = GTraC::Field;
using GTraC::Node;

namespace {

// What the model holds of one field, in comparable form.
struct FieldImage {
  std::string name;
  int kind, components, entityType, object, tableDim, evalVars;
  std::vector<float> x, values;
  std::vector<int> ids, sub1, sub2, sub3;
  std::vector<std::string> texts;
  // Floats are compared with no tolerance, so a round trip must return equal coordinates and
  // values, not just close ones. A member added to this struct has to be added here too, or a
  // difference in it goes unnoticed.
  bool operator==(const FieldImage& o) const {
    return name == o.name && kind == o.kind && components == o.components && entityType == o.entityType &&
           object == o.object && tableDim == o.tableDim && evalVars == o.evalVars && x == o.x && values == o.values &&
           ids == o.ids && sub1 == o.sub1 && sub2 == o.sub2 && sub3 == o.sub3 && texts == o.texts;
  }
};

// Takes a copy by value, so the image outlives the field and a later reset of the model. The
// braces fill the members in the order they are declared in FieldImage, so the two lists must be
// changed together; texts stays empty here and is filled in the loop.
FieldImage imageOf(const GField& f) {
  FieldImage im{f.name().data(),
                f.kind(),
                f.components(),
                f.entityType(),
                f.object(),
                f.tableDimension(),
                f.evaluationVariables(),
                f.xValues(),
                f.values(),
                f.entityIds(),
                f.subIds(1),
                f.subIds(2),
                f.subIds(3),
                {}};
  if (f.kind() != 1) im.x.clear();  // coordinates of entity entries are all 0
  for (int i = 0; i < f.functionCount(); ++i) im.texts.push_back(f.functionText(i).data());
  return im;
}

// Creates a placeholder for each id, has the store fill all of them from the open database in one
// call, and then copies what came in. The model must not already hold these fields in full, or the
// count checked below no longer equals the number of ids.
std::map<int, FieldImage> readAll(const std::vector<int>& ids) {
  for (int id : ids) fieldStore().findOrCreate(id);
  // This has to be an EXPECT: a fatal ASSERT returns without a value, which does not compile in a
  // function that returns a map.
  EXPECT_EQ(fieldStore().dbGetIncomplete(), static_cast<int>(ids.size()));
  std::map<int, FieldImage> out;
  for (int id : ids) out.emplace(id, imageOf(*fieldStore().find(id)));
  return out;
}

// Turns an error into text that a test can compare. Other exception types pass through to the test
// framework, and a call that raises nothing gives a marker text, so the comparison with an
// expected message fails.
std::string raisedText(const std::function<void()>& f) {
  try {
    f();
  } catch (const RWxmsg& e) {
    // The text is copied into the returned string before the exception object is destroyed.
    return e.why();
  }
  return "(nothing raised)";
}

// Test evaluator of non-discrete fields: x + 2y + 3z of each point.
int fieldTestLinear(int, int n, int m, int k, const float* v, float, float* out) {
  // Any shape other than three variables and one component is refused with a nonzero status, since
  // the loop below reads triples and writes one float per point.
  if (m != 3 || k != 1) return 1;
  // The points lie one after the other as x, y, z. For (0, 1, 2) the result is 0 + 2 + 6 = 8.
  for (int i = 0; i < n; ++i) out[i] = v[3 * i] + 2.0f * v[3 * i + 1] + 3.0f * v[3 * i + 2];
  return 0;
}

// The helpers build on each other: openDb comes first, then putMesh, then the fields, which refer
// to the mesh. createSampleFields calls putMesh itself. A failed ASSERT in a helper leaves only
// that helper, and the test body goes on.
class FieldDbTest : public modeldbtest::ModelDbTest {
 protected:
  // A fresh database with its global frame, as every new database has.
  void openDb(const std::string& suffix) {
    openFresh(suffix);
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
    ASSERT_TRUE(frame->set_label(0).isOk());
    ASSERT_TRUE(frame.update().isOk());
  }

  // Nodes 1 to 12 and elements 20, 21 (triangles), 30, 31 (bars) in the
  // model and in the open database: field values need their entities.
  void putMesh() {
    // The entities are built only while the node store is empty. A test that opens a second
    // database calls this again to put the same mesh there, without inserting the nodes and
    // elements twice.
    if (nodeStore().entries() == 0) {
      for (int i = 1; i <= 12; ++i) nodeStore().insert(new Node(i, static_cast<float>(i), 0.0f, 0.0f, 0, 0));
      const int tri20[3] = {10, 11, 12}, tri21[3] = {1, 2, 3}, bar[2] = {1, 2};
      elementStore().insert(new Element(20, 3, 3, tri20));
      elementStore().insert(new Element(21, 3, 3, tri21));
      elementStore().insert(new Element(30, 2, 2, bar));
      elementStore().insert(new Element(31, 2, 2, bar));
    }
    ASSERT_EQ(gtracDbPutNodes(nodeStore()), 12);
    ASSERT_EQ(gtracDbPutElements(elementStore()), 4);
  }

  // A table of temperature, a node field, an element vector field with
  // sub-ids and a general field: ids 3, 4, 6, 8.
  void createSampleFields() {
    putMesh();
    int id = 3;
    // The table maps 0, 50 and 100 to 1, 1.5 and 3; the round trip test expects these pairs
    // unchanged.
    const float tx[3] = {0.0f, 50.0f, 100.0f}, tv[3] = {1.0f, 1.5f, 3.0f}, zero = 0.0f;
    ASSERT_EQ(DbFCreateField(&id, "k_of_t", 1, 0, 0, 0, 1, 0, -1, 1, 1, 10, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0,
                             3, 1, 1, tx, &zero, &zero, tv),
              0);
    id = 4;
    // The nodes are given out of order, and each value belongs to the node at the same position:
    // 12 has 2, 10 has 0.5, 11 has 1. Read back in id order, the values must move along and become
    // 0.5, 1, 2.
    const int nodes[3] = {12, 10, 11}, none[3] = {0, 0, 0};
    const float nv[3] = {2.0f, 0.5f, 1.0f};
    ASSERT_EQ(DbFCreateFieldDFemElem(&id, "temp", 0, 0, 123, 3, nodes, none, none, none, nv), 0);
    id = 6;
    // Three entries with three components each: element 21 face 1 has 7 8 9, element 20 face 2 has
    // 1 2 3, and element 20 face 1 edge 3 has 4 5 6. Ordered by element and then by sub-ids they
    // become 4 5 6, 1 2 3, 7 8 9.
    const int elems[3] = {21, 20, 20}, faces[3] = {1, 2, 1}, edges[3] = {0, 0, 3}, pos[3] = {0, 0, 0};
    const float ev[9] = {7, 8, 9, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(DbFCreateFieldDFemElem(&id, "orient", 0, 1, 124, 3, elems, faces, edges, pos, ev), 0);
    id = 8;
    ASSERT_EQ(DbFCreateField(&id, "gen", 2, 0, 0, 0, 1, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0,
                             0, 0, nullptr, nullptr, nullptr, nullptr),
              0);
    // The general field gets its terms one at a time, after the field itself exists. The term
    // numbers 1 and 2 set the order in which the texts are read back.
    ASSERT_EQ(DbCreateGeneralField(8, 0, 0, 1, 7, "'X*2.0'"), 0);
    ASSERT_EQ(DbCreateGeneralField(8, 0, 0, 2, 3, "'T'"), 0);
  }
};

}  // namespace

TEST_F(FieldDbTest, FieldsReadAndPutIntoFreshDatabaseComeBackTheSame) {
  openDb("src");
  createSampleFields();
  const std::vector<int> ids = {3, 4, 6, 8};
  // These images are the reference for both halves of the test: the checks below compare them with
  // the values the sample was created from, and the last loop compares them with the second read.
  const std::map<int, FieldImage> first = readAll(ids);

  const FieldImage& table = first.at(3);
  EXPECT_EQ(table.kind, 1);
  EXPECT_EQ(table.object, 1);
  EXPECT_EQ(table.tableDim, 1);
  EXPECT_EQ(table.evalVars, 1);
  EXPECT_EQ(table.x, (std::vector<float>{0.0f, 50.0f, 100.0f}));
  EXPECT_EQ(table.values, (std::vector<float>{1.0f, 1.5f, 3.0f}));

  const FieldImage& node = first.at(4);
  EXPECT_EQ(node.kind, 3);
  EXPECT_EQ(node.entityType, 123);
  EXPECT_EQ(node.components, 1);
  EXPECT_EQ(node.evalVars, 3);
  EXPECT_EQ(node.ids, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(node.values, (std::vector<float>{0.5f, 1.0f, 2.0f}));
  // The order is also kept as a flag on the field, which is not part of the image, so it is asked
  // of the stored field itself.
  EXPECT_TRUE(fieldStore().find(4)->sorted());

  const FieldImage& elem = first.at(6);
  EXPECT_EQ(elem.entityType, 124);
  EXPECT_EQ(elem.components, 3);
  EXPECT_EQ(elem.ids, (std::vector<int>{20, 20, 21}));
  EXPECT_EQ(elem.sub1, (std::vector<int>{1, 2, 1}));
  // The entry of face 1 with edge 3 comes before the one of face 2 with edge 0, so the first
  // sub-id weighs more than the second.
  EXPECT_EQ(elem.sub2, (std::vector<int>{3, 0, 0}));
  EXPECT_EQ(elem.values, (std::vector<float>{4, 5, 6, 1, 2, 3, 7, 8, 9}));

  const FieldImage& gen = first.at(8);
  EXPECT_EQ(gen.kind, 5);
  EXPECT_EQ(gen.texts, (std::vector<std::string>{"'X*2.0'", "'T'"}));

  // The model keeps its fields while the database changes, so what is put into the new one comes
  // from the model alone. The mesh must be there before the fields.
  openDb("dst");
  putMesh();
  EXPECT_EQ(gtracDbPutFields(fieldStore()), 4);
  // Without this reset findOrCreate would hand back the fields still held, and the comparison
  // would set the model against itself instead of against the new database.
  resetModel();
  const std::map<int, FieldImage> second = readAll(ids);
  for (int id : ids) EXPECT_TRUE(first.at(id) == second.at(id)) << "field " << id;
}

TEST_F(FieldDbTest, ModelBuiltFieldsArePutAndReadBack) {
  openDb("built");
  putMesh();
  GField* table = fieldStore().findOrCreate(2);
  table->setName("visc");
  table->setTable1D(1, 13, 1, 1);
  // The points are added with falling x. They come back with rising x, each value still with its
  // own coordinate: 0 gives 20 and 1 gives 10.
  table->addTableValue(1.0f, 10.0f);
  table->addTableValue(0.0f, 20.0f);
  GField* disc = fieldStore().findOrCreate(5);
  disc->setName("load");
  disc->setDimensions(124, 1);
  // Element 31 is added before 30 and carries a first sub-id of 2, so the read back shows both the
  // sorting by id and that the sub-id moves with its entry.
  disc->addValue(31, 2, 0, 0, 4.0f);
  disc->addValue(30, 1.0f);
  // Adds to the entry element 30 already has instead of making a second one: 1.0 + 0.5 = 1.5, and
  // 30 appears once in the ids below.
  disc->accumulateValue(30, 0.5f);
  GField* gen = fieldStore().findOrCreate(9);
  gen->setName("g");
  // The argument 2 does not show in what is read back: one text is set and one text returns.
  gen->setGeneral(2);
  gen->setFunctionText(1, "'Y'");
  EXPECT_EQ(gtracDbPutFields(fieldStore()), 3);
  resetModel();
  const std::map<int, FieldImage> got = readAll({2, 5, 9});
  EXPECT_EQ(got.at(2).x, (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(got.at(2).values, (std::vector<float>{20.0f, 10.0f}));
  EXPECT_EQ(got.at(2).object, 2);
  EXPECT_EQ(got.at(5).ids, (std::vector<int>{30, 31}));
  EXPECT_EQ(got.at(5).sub1, (std::vector<int>{0, 2}));
  EXPECT_EQ(got.at(5).values, (std::vector<float>{1.5f, 4.0f}));
  EXPECT_EQ(got.at(9).texts, (std::vector<std::string>{"'Y'"}));
}

TEST_F(FieldDbTest, TableWhoseNameIsTakenIsStoredAsReplacement) {
  openDb("repl");
  int id = 0;
  // The stored table has a single point and so differs from the two-point table that the model
  // puts under the same name.
  const float x = 1.0f, v = 2.0f, zero = 0.0f;
  ASSERT_EQ(DbFCreateField(&id, "cond", 1, 0, 0, 0, 1, 0, -1, 1, 1, 10, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 1,
                           1, 1, &x, &zero, &zero, &v),
            0);
  // The replacement name takes its number from here: 41 is the highest id in the model, and 41 + 1
  // padded to four digits gives Replacement_0042. Without this placeholder the expected name and
  // id would change.
  fieldStore().findOrCreate(41);
  GField* f = fieldStore().findOrCreate(7);
  f->setName("cond");
  f->setTable1D(1, 10, 1, 1);
  f->addTableValue(0.0f, 1.0f);
  f->addTableValue(5.0f, 2.0f);
  EXPECT_TRUE(f->dbPut());
  int stored = 0;
  // Looking the row up by its new name shows that it was really written, not just that the model's
  // field was renamed.
  ASSERT_EQ(DbFGetFieldId("Replacement_0042", &stored), 0);
  EXPECT_EQ(stored, 42);
  // The model's field follows its stored row, so that words naming it name the replacement
  // rather than the earlier field that holds its id.
  EXPECT_EQ(f->id(), 42);
  EXPECT_STREQ(f->name().data(), "Replacement_0042");
}

TEST_F(FieldDbTest, TableReplacementTakesTheNextFreeNumberWhenTheFirstIsTaken) {
  openDb("repl2");
  const float x = 1.0f, v = 2.0f, zero = 0.0f;
  // Both the wanted name and the first replacement name are occupied, so the number has to step
  // from 42 to 43.
  for (const char* name : {"cond", "Replacement_0042"}) {
    int id = 0;
    ASSERT_EQ(DbFCreateField(&id, name, 1, 0, 0, 0, 1, 0, -1, 1, 1, 10, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 1,
                             1, 1, &x, &zero, &zero, &v),
              0);
  }
  fieldStore().findOrCreate(41);
  GField* f = fieldStore().findOrCreate(7);
  f->setName("cond");
  f->setTable1D(1, 10, 1, 1);
  f->addTableValue(0.0f, 1.0f);
  f->addTableValue(5.0f, 2.0f);
  EXPECT_TRUE(f->dbPut());
  int stored = 0;
  ASSERT_EQ(DbFGetFieldId("Replacement_0043", &stored), 0);
  // Compared with the id found in the database and not with a fixed number: what matters is that
  // the model's field and its stored row agree.
  EXPECT_EQ(f->id(), stored);
  EXPECT_STREQ(f->name().data(), "Replacement_0043");
}

TEST_F(FieldDbTest, DiscreteFieldWhoseNameIsTakenIsRenamed) {
  openDb("rename");
  putMesh();
  const int ids[1] = {1}, none[1] = {0};
  const float v[1] = {1.0f};
  // With press and press_1 both taken, the suffix must count on to press_2. A discrete field keeps
  // its own name with a suffix, where a table gets a Replacement name.
  for (const char* name : {"press", "press_1"}) {
    int id = 0;
    ASSERT_EQ(DbFCreateFieldDFemElem(&id, name, 0, 0, 123, 1, ids, none, none, none, v), 0);
  }
  GField* f = fieldStore().findOrCreate(9);
  f->setName("press");
  f->setDimensions(123, 1);
  f->addValue(1, 3.0f);
  // The two values must differ. With equal values the field would be constant, and dbPut would
  // decline to store it, as the test of constant fields shows.
  f->addValue(2, 4.0f);
  EXPECT_TRUE(f->dbPut());
  EXPECT_STREQ(f->name().data(), "press_2");
  int stored = 0;
  ASSERT_EQ(DbFGetFieldId("press_2", &stored), 0);
  EXPECT_EQ(stored, f->id());
}

TEST_F(FieldDbTest, ConstantIncompleteAndMissingFields) {
  openDb("const");
  GField* f = fieldStore().findOrCreate(3);
  f->setName("same");
  f->setDimensions(123, 1);
  f->addValue(1, 2.0f);
  f->addValue(2, 2.0f);
  // Turns the added points into the arrays the field is examined by, and comes before
  // constantValue and the put.
  f->pointsToArrays();
  int comps = 0;
  float value[3] = {};
  // Status 0 means constant: both nodes hold 2.0, which lies within the tolerance.
  EXPECT_EQ(f->constantValue(1e-4f, &comps, value), 0);
  testing::internal::CaptureStdout();
  // A constant field is not an error: dbPut returns false and prints a line, and nothing is
  // raised.
  EXPECT_FALSE(f->dbPut());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Field [same](3) not Stored in Db as it is constant.\n");
  // Starts at -1 so that the 0 checked below can come only from the call.
  int count = -1;
  ASSERT_EQ(DbCountFields(&count), 0);
  EXPECT_EQ(count, 0);

  // A placeholder that was never filled. It cannot be put, which gives a printed line and false,
  // as for a constant field.
  GField* missing = fieldStore().findOrCreate(77);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(missing->dbPut());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Incomplete Field [unnamed](77) not Stored in Db\n");
  testing::internal::CaptureStdout();
  missing->dbGet();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tried to read field id[77], but could not find it. Continuing.\n");
  // The flag is cleared although nothing was found. A field that is not incomplete may therefore
  // still be without data.
  EXPECT_FALSE(missing->incomplete());

  // The dimensions are set but no point is added. Unlike the two cases above, an empty table
  // raises an error instead of returning false.
  GField bad(5);
  bad.setTable1D(1, 10, 1, 1);
  EXPECT_EQ(raisedText([&] { bad.dbPut(); }), "Attempt to insert empty tabular field was aborted.");
}

// ---- evaluation ----

TEST_F(FieldDbTest, NodeFieldOnElementAveragesNodeMeansOverAllNodes) {
  Element e(1, 3, 3, std::vector<int>{7, 8, 9}.data());
  GField f(1);
  f.setDimensions(123, 1);
  f.addValue(7, 0, 0, 1, 2.0f);
  f.addValue(7, 0, 0, 2, 4.0f);  // node 7: mean 3
  f.addValue(9, 6.0f);
  f.pointsToArrays();
  // A start value that no expected result equals shows whether the call wrote anything.
  float out = -1.0f;
  EXPECT_EQ(f.evaluateAtEntity(&e, 0, 0, 0, &out), 0);
  // Node 8 has no value. It adds 0 to the sum but still counts in the divisor, so the result is 9
  // / 3 = 3 and not 9 / 2 = 4.5.
  EXPECT_FLOAT_EQ(out, (3.0f + 6.0f) / 3.0f);
  // The fourth argument picks a node by its position in the element, counted from 1: position 3 is
  // node 9. With 0, as above, the whole element is meant.
  EXPECT_EQ(f.evaluateAtEntity(&e, 0, 0, 3, &out), 0);
  EXPECT_FLOAT_EQ(out, 6.0f);
  float perNode[3] = {-1, -1, -1};
  // With a last argument of 1 the array gets one value per node, in the element's node order, and
  // node 8 without a value gets 0.
  f.evaluateOnElement(&e, perNode, 1);
  EXPECT_FLOAT_EQ(perNode[0], 3.0f);
  EXPECT_FLOAT_EQ(perNode[1], 0.0f);
  EXPECT_FLOAT_EQ(perNode[2], 6.0f);
}

TEST_F(FieldDbTest, ElementFieldLookupMatchesSubIds) {
  Element e(4, 4, 4, std::vector<int>{1, 2, 3, 4}.data());
  // It has the same nodes as the first element but another id, so it shows that the lookup goes by
  // element id and not by nodes.
  Element other(5, 4, 4, std::vector<int>{1, 2, 3, 4}.data());
  GField f(2);
  f.setDimensions(124, 3);
  const float a[3] = {1, 2, 3}, b[3] = {3, 4, 5}, c[3] = {8, 0, 1};
  f.addFieldPoint(4, 1, 0, 0, a);
  f.addFieldPoint(4, 1, 2, 0, b);
  f.addFieldPoint(4, 2, 0, 0, c);
  f.pointsToArrays();
  struct Case {
    int sub1, sub2;
    float expected[3];
  };
  // A sub-id of 0 in the query matches any sub-id, and the matching entries are averaged by
  // component. For 0, 0 this gives (1+3+8)/3 = 4, (2+4+0)/3 = 2 and (3+5+1)/3 = 3. For 1, 0 it
  // takes a and b, though b has a second sub-id of 2.
  const Case cases[] = {
      {0, 0, {4.0f, 2.0f, 3.0f}},  // all three
      {1, 0, {2.0f, 3.0f, 4.0f}},  // a and b
      {1, 2, {3.0f, 4.0f, 5.0f}},  // b
      {2, 0, {8.0f, 0.0f, 1.0f}},  // c
  };
  for (const Case& k : cases) {
    float out[3] = {-1, -1, -1};
    ASSERT_EQ(f.evaluateAtEntity(&e, k.sub1, k.sub2, 0, out), 0) << k.sub1 << "/" << k.sub2;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[i], k.expected[i]) << k.sub1 << "/" << k.sub2;
  }
  float out[3] = {-1, -1, -1};
  // No entry has a first sub-id of 3. The status is -1 and the output is set to 0, so a caller has
  // to look at the status to tell this from a real zero.
  EXPECT_EQ(f.evaluateAtEntity(&e, 3, 0, 0, out), -1);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(f.evaluateAtEntity(&other, 0, 0, 0, out), -1);
  GField nodeless(3);
  EXPECT_EQ(nodeless.evaluateAtEntity(&e, 0, 0, 0, out), -1);
}

TEST_F(FieldDbTest, OnlyTwentyEntriesOfOneElementCount) {
  Element e(6, 2, 2, std::vector<int>{1, 2}.data());
  GField f(4);
  f.setDimensions(124, 1);
  // The entries differ in their first sub-id, and the query with zeros matches them all. The first
  // twenty give 210 / 20 = 10.5; all 25 would give 325 / 25 = 13.
  for (int i = 1; i <= 25; ++i) f.addValue(6, i, 0, 0, static_cast<float>(i));
  f.pointsToArrays();
  float out = 0.0f;
  ASSERT_EQ(f.evaluateAtEntity(&e, 0, 0, 0, &out), 0);
  EXPECT_FLOAT_EQ(out, 10.5f);  // mean of 1 .. 20
}

// A field without values of its own is evaluated on the element, never taken as zeros: with no
// database to evaluate it in, the evaluation fails and says so.
TEST_F(FieldDbTest, GeneralFieldOnElementIsEvaluatedAndEmptyNodeListCallsNothing) {
  Element e(6, 2, 2, std::vector<int>{1, 2}.data());
  GField f(4);
  f.setName("thickness_terms");
  f.setGeneral(1);
  float out[2] = {5, 5};
  // Both ways of evaluating, one value for the element and one per node, must fail alike.
  // Searching backwards from position 0 finds the text only at the start, so this checks the
  // beginning of the message and leaves the rest open.
  for (int perNode : {0, 1})
    EXPECT_EQ(raisedText([&] { f.evaluateOnElement(&e, out, perNode); }).rfind("Unable to evaluate field : ", 0), 0u)
        << perNode;
  float untouched = 9.0f;
  f.evaluateAtNodes(0, nullptr, &untouched);  // no database open: would raise if called
  EXPECT_EQ(untouched, 9.0f);
}

TEST_F(FieldDbTest, StoredFieldsEvaluateAtNodesAndElements) {
  openDb("eval");
  createSampleFields();
  int id = 10;
  const float x[2] = {0.0f, 10.0f}, v[2] = {0.0f, 10.0f}, zero = 0.0f;
  ASSERT_EQ(DbFCreateField(&id, "ramp", 0, 0, 0, 0, 1, 0, -1, 1, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 2,
                           1, 1, x, &zero, &zero, v),
            0);
  // Only these three are read into the model; the table 3 and the general field 8 stay in the
  // database alone.
  readAll({4, 6, 10});

  Node* n10 = nodeStore().find(10);
  Node* n12 = nodeStore().find(12);
  // Moves the nodes in the model only. The database still has node 12 at (12, 0, 0), for which the
  // test evaluator would give 12, so the 8 expected further down shows that positions come from
  // the model.
  n10->setPosition(1.0f, 0.0f, 0.0f);
  n12->setPosition(0.0f, 1.0f, 2.0f);
  // Node 12 comes before node 10, so the results must follow the order of the request and not the
  // order of the ids.
  Node* nodes[2] = {n12, n10};
  float nodal[2] = {};
  fieldStore().find(4)->evaluateAtNodes(2, nodes, nodal);
  EXPECT_FLOAT_EQ(nodal[0], 2.0f);
  EXPECT_FLOAT_EQ(nodal[1], 0.5f);

  Element& e20 = *elementStore().find(20);
  nodeStore().find(11)->setPosition(2.0f, 2.0f, 1.0f);
  Element* elems[1] = {&e20};
  float vec[3] = {};
  const int face = 2;
  // Face 2 selects the one entry of element 20 with that first sub-id, 1 2 3; no average is taken.
  fieldStore().find(6)->evaluateAtElements(1, elems, vec, 0, &face);
  EXPECT_FLOAT_EQ(vec[0], 1.0f);
  EXPECT_FLOAT_EQ(vec[1], 2.0f);
  EXPECT_FLOAT_EQ(vec[2], 3.0f);

  // Spatial table: the points given are node positions and centroids.
  GField* ramp = fieldStore().find(10);
  EXPECT_EQ(ramp->evaluationVariables(), 3);
  EXPECT_EQ(raisedText([&] { ramp->evaluateAtNodes(2, nodes, nodal); }), "Unable to evaluate field : ramp");
  // The evaluator is set for the whole program and outlasts this test, so the previous one is kept
  // and put back below. An ASSERT in between would return before that.
  const DbFieldGeneralEvaluator previous = DbFieldSetGeneralEvaluator(&fieldTestLinear);
  ramp->evaluateAtNodes(2, nodes, nodal);
  // Node 12 at (0, 1, 2) gives 0 + 2 + 6 = 8, and node 10 at (1, 0, 0) gives 1.
  EXPECT_FLOAT_EQ(nodal[0], 8.0f);
  EXPECT_FLOAT_EQ(nodal[1], 1.0f);
  float one = 0.0f;
  ramp->evaluateAtElements(1, elems, &one, 0);  // centroid (1, 1, 1)
  EXPECT_FLOAT_EQ(one, 6.0f);
  // The last argument is again a position counted from 1, so 2 means node 11: 2 + 4 + 3 = 9.
  ramp->evaluateAtElements(1, elems, &one, 2);  // node 11 at (2, 2, 1)
  EXPECT_FLOAT_EQ(one, 9.0f);
  float perNode[3] = {};
  // One value per node in the order 10, 11, 12, which gives the same 1, 9 and 8 as the single
  // evaluations above.
  ramp->evaluateOnElement(&e20, perNode, 1);
  EXPECT_FLOAT_EQ(perNode[0], 1.0f);
  EXPECT_FLOAT_EQ(perNode[1], 9.0f);
  EXPECT_FLOAT_EQ(perNode[2], 8.0f);
  DbFieldSetGeneralEvaluator(previous);

  // Discrete element field on one element: own lists first, per node the
  // database for entries the lists lack.
  float whole[3] = {};
  fieldStore().find(6)->evaluateOnElement(&e20, whole, 0);
  // Without a face both entries of element 20 count: (4+1)/2 = 2.5, (5+2)/2 = 3.5 and (6+3)/2 =
  // 4.5.
  EXPECT_FLOAT_EQ(whole[0], 2.5f);
  EXPECT_FLOAT_EQ(whole[1], 3.5f);
  EXPECT_FLOAT_EQ(whole[2], 4.5f);
}
