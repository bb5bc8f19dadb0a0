// Surface- and curve-query built-ins through scripts and their by-reference
// entries, with the product names of the database-utility built-ins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bindings/db/dbcurveblt.h"
#include "bindings/db/dbsurfblt.h"
#include "bindings/db/dbutilblt.h"
#include "db/util/dbgeom.h"
#include "db/util/dbsession.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/bindings/db/bindingtest.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/pref/dbmodeltest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

// Arrays do not count as outputs here: db_get_solids_for_surface fills ids but has -1, while a
// scalar or text output is given by its index from 0.
struct GqBuiltin {
  const char* name;
  int argc;
  int firstOutput;
};
// Surface, curve and product-name built-ins come from three separate registrations, which SetUp()
// makes sure of.
const GqBuiltin kGqBuiltins[] = {
    {"db_get_surface_coo_and_type", 3, 1},
    {"db_get_surface_id", 2, 1},
    {"db_get_min_surface_label", 1, 0},
    {"db_get_max_surface_label", 1, 0},
    {"db_query_next_surface_label", 1, 0},
    {"db_get_last_surface_label", 1, 0},
    {"db_count_surface", 1, 0},
    {"db_get_surface_label", 2, 1},
    {"db_count_solids_for_surface", 2, 1},
    {"db_get_solids_for_surface", 3, -1},
    {"db_get_curve_coo_and_type", 3, 1},
    {"db_get_curve_id", 2, 1},
    {"db_count_curve", 1, 0},
    {"db_get_curve_label", 2, 1},
    {"db_get_min_curve_label", 1, 0},
    {"db_get_max_curve_label", 1, 0},
    {"db_query_next_curve_label", 1, 0},
    {"db_get_last_curve_label", 1, 0},
    {"db_count_surfaces_for_edge", 2, 1},
    {"db_get_surfaces_for_edge", 3, -1},
    {"db_get_curve_topo_ref", 7, 1},
    {"db_get_last_product_using_db", 1, 0},
    {"db_get_curr_product_using_db", 1, 0},
    {"db_set_curr_product_using_db", 1, -1},
};
// Matches the declarations in run(), and is used to clear the same names before and after each
// test.
const char* const kGqGlobals[] = {"st", "n", "m", "k", "a", "b", "c", "d", "ids", "txt", "t4"};

class GeomQueryBlt : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    dbmodeltest::ModelDbTest::SetUp();
    // Installed on the open model database before the tests make points, curves, surfaces and
    // solids through geomtest.
    dbInstallGeometryMethods();
    SmInit();
    if (!SmBltFind("db_get_surface_id")) DbSurfaceBltRegister();
    if (!SmBltFind("db_get_curve_id")) DbCurveBltRegister();
    // db_is_open is not in the table above; it serves as the probe for the set that holds the
    // product-name built-ins.
    if (!SmBltFind("db_is_open")) DbUtilBltRegister();
    bindingtest::cleanScript(kGqGlobals);
  }
  void TearDown() override {
    bindingtest::cleanScript(kGqGlobals);
    dbmodeltest::ModelDbTest::TearDown();
  }
  // t4 is deliberately short: the cases use it to see a text cut at the declared length, while txt
  // has room for the full one.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kGqGlobals, "INTEGER st, n, m, k, a, b, c, d, ids(3)\nSTRING txt[64], t4[4]\n", text);
  }
};

TEST_F(GeomQueryBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  bindingtest::checkArgumentCountsAndKinds(kGqBuiltins, run);
}

TEST_F(GeomQueryBlt, QueriesOfAnEmptyAndOfASmallModel) {
  // No curves: the smallest label is 0 with status 0, the next one 1.
  EXPECT_EQ(run("n = 9\nm = 9\nwrite(db_get_min_curve_label(n), n, db_query_next_curve_label(m), m)"), "0 0 0 1");
  // The helpers take a label and return an id. Built-ins such as db_get_curve_topo_ref expect the
  // id, so it is put into the script text at run time.
  const int free7 = geomtest::makeCurve(7);
  const int surface = geomtest::makeSurface(3);
  const int solidA = geomtest::makeSolid(1), solidB = geomtest::makeSolid(2);
  // The list names solidB twice. Counting gives 2, not 3, and reading gives solidB before solidA,
  // the order of first appearance and not of labels.
  geomtest::setList(2, surface, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {solidB, solidA, solidB});
  // The texts are std::string because they contain ids known only at run time. For the same reason
  // some rows compare inside the script and write TRUE instead of the id itself.
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      // A free curve of label 7.
      {"write(db_get_curve_topo_ref(" + std::to_string(free7) + ", a, b, c, d, k, txt), a, b, c, d, k, txt)",
       "0 7 -1 0 -1 0 Curve 7"},
      // The text is cut to the variable's declared length.
      {"write(db_get_curve_topo_ref(" + std::to_string(free7) + ", a, b, c, d, k, t4), t4)", "0 Curv"},
      {"write(db_count_curve(n), n, db_count_surface(m), m)", "0 1 0 1"},
      {"write(db_get_max_curve_label(n), n, db_get_max_surface_label(m), m)", "0 7 0 3"},
      {"write(db_get_curve_id(7, n), n == " + std::to_string(free7) + ")", "0 TRUE"},
      // Distinct solids in the order first met; capacity 0 gives none.
      {"write(db_count_solids_for_surface(" + std::to_string(surface) + ", n), n)", "0 2"},
      {"ids(1) = 0\nwrite(db_get_solids_for_surface(" + std::to_string(surface) + ", 0, ids), ids(1))", "0 0"},
      {"write(db_get_solids_for_surface(" + std::to_string(surface) + ", 3, ids), ids(1) == " + std::to_string(solidB) +
           ", ids(2) == " + std::to_string(solidA) + ")",
       "0 TRUE TRUE"},
      {"write(db_get_curve_label(999, n) != 0)", "TRUE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text << ": " << SmMsgFirstText();
  }
}

// These two built-ins return their label through the argument and give no status, so a script
// calls them as statements, not inside write(). The test calls them directly to look at the result
// cell itself.
TEST_F(GeomQueryBlt, TheLastLabelLeavesTheResultCell) {
  geomtest::makeCurve(5);
  for (const char* name : {"db_get_last_curve_label", "db_get_last_surface_label"}) {
    SmValue result;
    SmSymbInit(&result);
    // With the type left at SM_TYPE_NONE and 77 in the value, a write to either part of the cell
    // would show.
    result.value.i = 77;
    SmValue out;
    SmSymbInit(&out);
    // The argument is set up as a global integer, standing in for a script variable that can
    // receive the label.
    out.dataType = SM_TYPE_INTEGER;
    out.storageClass = SM_CLASS_GLOBAL;
    out.value.i = -1;
    // SmBltFind() returns the function behind the name, called with the argument count, the
    // arguments and the result cell.
    SmBltFind(name)(1, &out, &result);
    EXPECT_EQ(result.dataType, SM_TYPE_NONE) << name;
    EXPECT_EQ(result.value.i, 77) << name;
  }
  // Seen from a script: the label of the curve made above arrives in n, replacing the -1.
  EXPECT_EQ(run("n = -1\ndb_get_last_curve_label(n)\nwrite(n)"), "5");
}

// Builds one face on four points and then queries it through the entries, which take their inputs
// by address as well. Ids and labels are kept apart: a label read from an id must lead back to the
// same id.
TEST_F(GeomQueryBlt, ByReferenceEntries) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = geomtest::makePoint(static_cast<float>(i), 0, 0);
  const int senses[4] = {0, 0, 0, 0};
  int curves[4];
  // quadFace() fills curves with the ids of the four edges and returns the id of the surface; 1001
  // is the form that DB_GET_SURFACE_COO_AND_TYPE reports later.
  const int face = geomtest::quadFace(p, senses, 1001, curves);
  // The references from edge to face and from point to edge are entered by hand. The surfaces of
  // an edge and of a point are found through them, and the other edges and points get none.
  geomtest::setList(1, curves[0], DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {face});
  geomtest::setList(0, p[0], DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {curves[0]});
  int value = 0, count = 0, label = 0;
  const int first = 1;
  ASSERT_EQ(DB_GET_SURFACE_ATTR(&face, &first, &value), 0);
  EXPECT_EQ(value, curves[0]);
  ASSERT_EQ(DB_GET_NUM_EDGES_FACE(&face, &count), 0);
  EXPECT_EQ(count, 4);
  ASSERT_EQ(DB_COUNT_SURFACES_FOR_EDGE(&curves[0], &count), 0);
  EXPECT_EQ(count, 1);
  int ids[2] = {}, room = 2;
  ASSERT_EQ(DB_GET_SURFACES_FOR_EDGE(&curves[0], &room, ids), 0);
  EXPECT_EQ(ids[0], face);
  int n = 0;
  // n is both input and output: it goes in as the room in ids and comes back as the number found.
  // Room 0 fails with 13000093; room 2 succeeds and leaves n at 1.
  EXPECT_EQ(DB_GET_POINT_SURFACE_IDS(&p[0], &n, ids), 13000093);
  n = 2;
  ASSERT_EQ(DB_GET_POINT_SURFACE_IDS(&p[0], &n, ids), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(DB_GET_SURFACE_FLAG(&face), 0);
  const int missing = 999;
  // A surface that does not exist gives the same 0 as the existing face, so this result cannot be
  // used to test for existence.
  EXPECT_EQ(DB_GET_SURFACE_FLAG(&missing), 0);
  ASSERT_EQ(DB_GET_SURFACE_LABEL(&face, &label), 0);
  int back = 0;
  ASSERT_EQ(DB_GET_SURFACE_ID(&label, &back), 0);
  EXPECT_EQ(back, face);
  ASSERT_EQ(DB_COUNT_SURFACE(&count), 0);
  EXPECT_EQ(count, 1);
  int company = -1, form = -1;
  ASSERT_EQ(DB_GET_SURFACE_COO_AND_TYPE(&face, &company, &form), 0);
  EXPECT_EQ(form, 1001);
  ASSERT_EQ(DB_GET_CURVE_COO_AND_TYPE(&curves[1], &company, &form), 0);
  EXPECT_EQ(form, 0);
  ASSERT_EQ(DB_GET_CURVE_LABEL(&curves[1], &label), 0);
  ASSERT_EQ(DB_GET_CURVE_ID(&label, &back), 0);
  EXPECT_EQ(back, curves[1]);
  // Deleting by label: the surface goes, then a curve.
  int surfaceLabel = 0;
  // The label has to be read before the deletion, because the delete entry takes a label while the
  // checks after it go by id.
  ASSERT_EQ(DB_GET_SURFACE_LABEL(&face, &surfaceLabel), 0);
  EXPECT_EQ(DB_DELETE_SURFACE(&surfaceLabel), 0);
  // The id no longer leads to a surface, so asking for its label must fail; the curve is checked
  // in the same way.
  EXPECT_NE(DB_GET_SURFACE_LABEL(&face, &label), 0);
  int curveLabel = 0;
  ASSERT_EQ(DB_GET_CURVE_LABEL(&curves[2], &curveLabel), 0);
  EXPECT_EQ(DB_DELETE_CURVE(&curveLabel), 0);
  EXPECT_NE(DB_GET_CURVE_LABEL(&curves[2], &label), 0);
}

TEST_F(GeomQueryBlt, ProductNamesOfTheControlRecord) {
  // Before any product is set both names are empty and the status is still 0, so the script writes
  // nothing but the two zeros.
  EXPECT_EQ(run("write(db_get_curr_product_using_db(txt), txt, db_get_last_product_using_db(txt), txt)"), "0 0");
  // Setting a new product moves the previous one into the last name: after "Translator" and
  // "Modeller" the last product is "Translator", shown as "Tran" in the four characters of t4.
  EXPECT_EQ(run("st = db_set_curr_product_using_db(\"Translator\")\nst = db_set_curr_product_using_db(\"Modeller\")\n"
                "write(db_get_curr_product_using_db(txt), txt, db_get_last_product_using_db(t4), t4)"),
            "0 Modeller 0 Tran");
  // At most len characters with the terminator.
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  // A length of 5 leaves 4 characters and the terminator, so "Modeller" becomes "Mode".
  ASSERT_EQ(DbGetCurrProductUsingDb(buffer, 5), 0);
  EXPECT_STREQ(buffer, "Mode");
  // Setting the same name again keeps the last product.
  ASSERT_EQ(DbSetCurrProductUsingDb("Modeller"), 0);
  ASSERT_EQ(DbGetLastProductUsingDb(buffer, 5), 0);
  // Had the repeated name been moved along, this would read "Mode".
  EXPECT_STREQ(buffer, "Tran");
  // Without a database the control record cannot be read.
  DbCloseDatabase();
  EXPECT_EQ(DbGetCurrProductUsingDb(buffer, 5), 13000009);
  EXPECT_EQ(DbSetCurrProductUsingDb("x"), 13000009);
  // The database is opened again so that TearDown() runs with one open, as it does after the other
  // tests.
  ASSERT_EQ(open(path_), 0);
}

}  // namespace
