// Field built-ins through scripts on a model database, and the field
// by-reference entries.
#include "bindings/db/dbfldblt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/fa/field/fieldtest.h"
#include "tests/sm/smtestrun.h"

namespace {

// Name and argument count of each field built-in.
struct DbFldBuiltin {
  // Name under which scripts call the built-in.
  const char* name;
  // Exact number of arguments; the check below needs it to be at least 1, because it puts a
  // logical in the first place.
  int argc;
};
// Adding a field built-in means adding a row here; the check loops over the rows and compares no
// total.
const DbFldBuiltin kDbFldBuiltins[] = {
    {"db_get_max_field", 1},
    {"db_get_min_field", 1},
    {"db_get_all_field_names", 1},
    {"db_get_next_field_name", 2},
    {"db_create_field_lbc", 11},
    {"db_create_field", 28},
    {"db_create_field_v2", 31},
    {"db_get_field_lbc", 7},
    {"db_get_field_lbc_type", 3},
    {"db_get_field_objmth", 3},
    {"db_get_field", 21},
    {"db_get_field_v2", 23},
    {"db_get_field_attrs", 7},
    {"db_get_field_function", 7},
    {"db_get_field_table", 9},
    {"db_get_field_table_v2", 11},
    {"db_get_field_table_dyn_data", 3},
    {"db_delete_field", 1},
    {"db_get_field_name", 3},
    {"db_get_field_id", 2},
    {"db_modify_field_name", 2},
    {"db_modify_field", 28},
    {"db_modify_field_v2", 31},
    {"db_modify_field_lbc", 11},
    {"db_delete_field_res", 1},
    {"db_add_general_field_func", 4},
    {"db_count_general_field_func", 4},
    {"db_get_general_field_func", 5},
    {"db_count_subtypes_given_acid", 3},
    {"db_get_subtypes_given_acid", 4},
    {"db_create_general_field", 6},
    {"db_count_general_field", 2},
    {"db_get_general_field_length", 4},
    {"db_get_general_field", 6},
    {"db_create_field_dfem", 13},
    {"Dump_Field_Res_Elem", 1},
    {"Dump_Field_Res_Node", 1},
    {"db_create_field_dfem_v2", 17},
    {"db_get_field_dfem", 9},
    {"db_get_field_dfem_v2", 11},
    {"db_get_field_dfem_by_time", 11},
    {"db_modify_field_dfem", 13},
    {"db_modify_field_dfem_v2", 17},
    {"db_dfem_nodetype_exists", 2},
    {"db_count_fields_by_object", 2},
    {"db_count_field_res", 2},
    {"db_modify_field_dfem_by_entity", 10},
    {"db_get_field_dfem_by_entity", 9},
    {"db_count_field_dfem_by_entity", 3},
};

// Variables declared by run and by single scripts. A new name used in a test belongs here, or its
// declaration would outlive the script.
const char* const kDbFldGlobals[] = {"st", "id", "n", "m", "nm", "r",    "t8",  "names", "ia",
                                     "ib", "ic", "v", "p", "d",  "x",    "y",   "z",     "w",
                                     "a",  "b",  "c", "e", "f",  "meth", "ent", "zz",    "vals"};

// "db_create_field(id, name, <15 integers>, "fn", "", "", FALSE, nx, 0, 0, r, r, r, v)" and its v2 form.
std::string dbFldCall(const std::string& builtin, const std::string& name, const std::vector<int>& ints,
                      const std::string& text, const std::string& tail) {
  std::string s = builtin + "(id, \"" + name + "\"";
  // The integers follow the name in the order given, so the caller must pass exactly as many as
  // the built-in takes at this place.
  for (int v : ints) s += ", " + std::to_string(v);
  // The tail holds the arguments that differ between the two forms, already separated by commas.
  return s + ", \"" + text + "\", \"\", \"\", FALSE, " + tail + ")";
}

// Fixture for scripts on a field database. run starts each script with fresh variables, but fields
// stay in the database for the whole test, so ids and counts depend on the calls before.
class DbFldBlt : public fieldtest::FieldSession {
 protected:
  void SetUp() override {
    fieldtest::FieldSession::SetUp();
    SmInit();
    // Finding one field built-in means all were registered by an earlier test.
    if (!SmBltFind("db_get_field")) DbFldBltRegister();
    clean();
  }
  void TearDown() override {
    clean();
    fieldtest::FieldSession::TearDown();
  }
  static void clean() {
    // Messages are cleared too; otherwise the code of an earlier script could be taken for that of
    // the next one.
    smtest::Clean({});
    for (const char* g : kDbFldGlobals) SmSymbDeleteGlobal(g);
    SmMsgFirstClear();
    SmMsgLastClear();
  }
  static std::string run(const std::string& text) {
    // Cleaning comes before the run and not after it, so the test can still read the message code
    // of the script it just ran.
    clean();
    std::string all;
    for (const std::string& l :
         smtest::Run("INTEGER st, id, n, m, ia(4), ib(4), ic(4)\nREAL r(8), v(8)\nSTRING nm[32], t8[8]\n" + text))
      all += (all.empty() ? "" : " ") + l;
    return all;
  }
  // A function field "f<n>" of id 0 (the next free id); the status and id.
  static std::string functionField(const std::string& name) {
    // With id 0 a created field answers "0 1": the status and the id it was given. In the list,
    // the eighth integer 0 makes it a function field, and 5 is the size of the first text, one
    // more than the four characters of 'X*2.
    return run("id = 0\nwrite(" +
               dbFldCall("db_create_field", name, {0, 0, 0, 0, 0, 0, -1, 0, 1, 1, 0, 0, 5, 0, 0}, "'X*2",
                         "0, 0, 0, r, r, r, v") +
               ", id)");
  }
};

}  // namespace

TEST_F(DbFldBlt, EveryBuiltinIsRegisteredAndChecksItsArguments) {
  for (const DbFldBuiltin& b : kDbFldBuiltins) {
    ASSERT_NE(SmBltFind(b.name), nullptr) << b.name;
    std::string args;
    // Runs from 0 to argc inclusive, which gives one argument too many: for argc 2 the text is "1,
    // 1, 1".
    for (int k = 0; k <= b.argc; ++k) args += k ? ", 1" : "1";
    run(std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000018) << b.name;
    // A logical is no number and no string.
    args = "TRUE";
    // Now the count is right, argc - 1 ones after the logical, so the call passes the count check
    // and must fail on the kind of argument 1.
    for (int k = 1; k < b.argc; ++k) args += ", 1";
    run(std::string(b.name) + "(" + args + ")");
    EXPECT_EQ(SmMsgFirstCode(), 7000019) << b.name;
  }
}

TEST_F(DbFldBlt, CreationNamesAndTheWalk) {
  EXPECT_EQ(functionField("f1"), "0 1");
  // A second field of the same name is refused and id keeps the 0 it had before the call.
  EXPECT_EQ(functionField("f1"), "13000124 0");
  // The refused call used up no id, so this field gets 2.
  EXPECT_EQ(functionField("f2"), "0 2");
  // The rows run in order on fields f1 and f2. The walk gives both names, then 13000117 at the end
  // and 13000085 once it is closed. Later rows rename f2 to g2 and delete it, which frees id 2 for
  // the field created after the loop.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_get_max_field(n), n, db_get_min_field(m), m)", "0 2 0 1"},
      {"write(db_get_field_name(2, nm, n), nm, n)", "0 f2 0"},
      {"write(db_get_field_id(\"f1\", n), n, db_get_field_id(\"none\", n))", "0 1 13000127"},
      {"write(db_get_field_objmth(1, n, m), n, m)", "0 0 0"},
      {"STRING a[32], b[32], c[32]\nwrite(db_get_field_function(1, 0, 0, 0, a, b, c), a)", "0 'X*2"},
      {"write(db_get_next_field_name(n, nm))", "13000085"},
      {"write(db_get_all_field_names(0))\nwrite(db_get_next_field_name(n, nm))\nwrite(n, nm)\n"
       "write(db_get_next_field_name(n, nm))\nwrite(n)\nwrite(db_get_next_field_name(n, nm))\n"
       "write(db_get_next_field_name(n, nm))",
       "0 0 1 f1 0 2 13000117 13000085"},
      {"write(db_modify_field_name(\"f2\", \"g2\"), db_get_field_name(2, nm, n), nm)", "0 0 g2"},
      {"write(db_count_fields_by_object(0, n), n)", "0 2"},
      {"write(db_delete_field(2), db_get_field_name(2, nm, n))", "0 13000127"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    // Database statuses are written by the script as values; they raise no message, even where the
    // status is an error.
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // By reference: a name longer than the caller's text is cut to it.
  ASSERT_EQ(functionField("abcdefghij"), "0 2");
  const int two = 2;
  // Room for eight characters and no terminator, which is why the comparison builds its string
  // with an explicit length.
  char name[8];
  int object = -1;
  EXPECT_EQ(DB_GET_FIELD_NAME(&two, name, 8, &object), 0);
  EXPECT_EQ(std::string(name, 8), "abcdefgh");
  int id = 0;
  // The two blanks at the end are dropped, so the lookup matches the whole ten-letter name and not
  // the cut one.
  EXPECT_EQ(DB_GET_FIELD_ID("abcdefghij  ", 12, &id), 0);
  EXPECT_EQ(id, 2);
}

// The dynamic-variable checks come before any change; step ranges of a
// table with and without dynamic values.
TEST_F(DbFldBlt, DynamicTablesAndTheirSteps) {
  // Object, type, entity type and id, extrapolation, frame type, frame, definition kind, variables and their types,
  // three text sizes; then texts, logical, dynamic variable, dynamic values and variable counts.
  auto v2 = [](const std::string& name, int object, int kind, int dyn, int ndyn) {
    // Only five values vary between the calls; the fixed 2 says that each dynamic step has two
    // table values.
    return dbFldCall("db_create_field_v2", name, {object, 0, 0, 0, 0, 0, -1, kind, 1, 1, 0, 0, 0, 0, 0}, "",
                     std::to_string(dyn) + ", " + std::to_string(ndyn) + ", 2, 0, 0, r, r, r, r, v");
  };
  // The three refusals differ from the valid call further down in one value each: object 5 instead
  // of 0, dynamic variable 12 instead of 13, and 0 dynamic values instead of 4.
  EXPECT_EQ(run("id = 0\nwrite(" + v2("d1", 5, 1, 13, 4) + ")"), "13000248");
  EXPECT_EQ(run("id = 0\nwrite(" + v2("d1", 0, 1, 12, 4) + ")"), "13000249");
  EXPECT_EQ(run("id = 0\nwrite(" + v2("d1", 0, 1, 13, 0) + ")"), "13000250");
  // No field was left behind by the refused calls.
  EXPECT_EQ(run("write(db_count_fields_by_object(0, n), n)"), "0 0");
  // r holds the four dynamic values 0 to 3 and v two table values per step. Step k counts from 0
  // and starts at v(2k + 1), so step 0 is v(1), v(2) with 5 and 6, and step 3 is v(7), v(8) with 8
  // and 9.
  EXPECT_EQ(run("r(1) = 0\nr(2) = 1\nr(3) = 2\nr(4) = 3\nv(1) = 5\nv(2) = 6\nv(7) = 8\nv(8) = 9\nid = 0\nwrite(" +
                v2("d1", 0, 1, 13, 4) + ", id)"),
            "0 1");
  // Arguments 2 and 3 are the first and last step. The range 2 to 1 runs backwards and is refused
  // with 13000252; the range 3 to 3 returns one step, whose dynamic value 3 lands in d(1).
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"write(db_get_field_table_v2(1, 2, 1, 2, 0, 0, r, r, r, r, v))", "13000252"},
      {"REAL d(4), x(2), y(1), z(1), w(8)\nwrite(db_get_field_table_v2(1, 3, 3, 2, 0, 0, d, x, y, z, w), d(1))",
       "0 3."},
      {"write(db_get_field_table_dyn_data(1, 4, r), r(4))", "0 3."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), c.line) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
  // The values of the last step are those the table function gives.
  float dyn[4] = {}, x[2] = {}, unused[2] = {}, direct[8] = {};
  ASSERT_EQ(DbFGetFieldTableRange(1, 3, 3, 2, 1, 1, dyn, x, unused, unused, direct), 0);
  float first[2] = {};
  // Reading step 0 as well shows that the range picks its own part of the table, not just the
  // start of it.
  ASSERT_EQ(DbFGetFieldTableRange(1, 0, 0, 2, 1, 1, dyn, x, unused, unused, first), 0);
  EXPECT_EQ(first[0], 5.0f);
  EXPECT_EQ(first[1], 6.0f);
  // Both sides are printed by the script's write, so the numbers are formatted alike and can be
  // compared as text.
  EXPECT_EQ(run("REAL d(4), x(2), y(1), z(1), w(8)\nst = db_get_field_table_v2(1, 3, 3, 2, 1, 1, d, x, y, z, w)\n"
                "write(w(1), w(2))"),
            run("REAL p(2) = " + std::to_string(direct[0]) + ", " + std::to_string(direct[1]) + "\nwrite(p(1), p(2))"));
  // Rules out that the two sides agree merely because both are zero.
  EXPECT_NE(direct[0] + direct[1], 0.0f);
  // A plain table accepts only step 0.
  ASSERT_EQ(run("id = 0\nwrite(" + v2("plain", 0, 1, 0, 0) + ", id)"), "0 2");
  // This field has no dynamic values, so asking for step 1 gives 13000251.
  EXPECT_EQ(run("write(db_get_field_table_v2(2, 1, 1, 2, 0, 0, r, r, r, r, v))"), "13000251");
}

// Discrete fields: rows written and read back; an output array shorter than
// the rows keeps what fits.
TEST_F(DbFldBlt, DiscreteFieldsRoundTrip) {
  // Two rows are stored: entity 3 with 1.5 and entity 5 with 2.5. The four unused integer columns
  // share the array zz.
  const std::string made =
      run("INTEGER meth(2) = 1, 1, ent(2) = 3, 5, zz(2)\nREAL vals(2) = 1.5, 2.5\nid = 0\n"
          "write(db_create_field_dfem(id, \"temps\", 0, 0, 123, 2, meth, ent, zz, zz, zz, zz, vals), id)");
  ASSERT_EQ(made, "0 1");
  EXPECT_EQ(run("write(db_count_field_res(1, n), n, db_dfem_nodetype_exists(1, m))"), "0 2 0");
  // The arrays have room for both rows, so b returns the entities and w the values in the order
  // they were stored.
  EXPECT_EQ(run("INTEGER a(2), b(2), c(2), d(2), e(2), f(2)\nREAL w(2)\nn = 2\n"
                "write(db_get_field_dfem(1, n, a, b, c, d, e, f, w), n, b, w)"),
            "0 2 3 5 1.5 2.5");
  // n asks for two rows but each array holds one: the first row is kept and n still says 2, so a
  // script must not take n as the number of values it received.
  EXPECT_EQ(run("INTEGER a(1), b(1), c(1), d(1), e(1), f(1)\nREAL w(1)\nn = 2\n"
                "write(db_get_field_dfem(1, n, a, b, c, d, e, f, w), n, b, w)"),
            "0 2 3 1.5");
  int count = -1;
  const int one = 1;
  EXPECT_EQ(DB_COUNT_FIELD_RES(&one, &count), 0);
  EXPECT_EQ(count, 2);
}

// General field functions: a count asks for names; the names that exist
// are written and the count keeps its value; none gives 0 and 13000072.
TEST_F(DbFldBlt, GeneralFieldFunctionNames) {
  // The functions below are added for analysis code 32, so its catalog row is put in first.
  catalogtest::insertCoded<AnalysisCode, std::int32_t>(32);
  ASSERT_EQ(run("write(db_add_general_field_func(32, 0, \"sub\", \"fa\"), db_add_general_field_func(32, 0, \"sub\", "
                "\"fb\"), db_add_general_field_func(32, 0, \"sub\", \"fc\"))"),
            "0 0 0");
  // Five names are asked for and three exist: names(1) to names(3) are filled and n remains 5, so
  // n does not tell how many were found.
  EXPECT_EQ(run("STRING names[32](5)\nn = 5\nwrite(db_get_general_field_func(32, 0, \"sub\", n, names), n, "
                "names(1), names(3))"),
            "0 5 fa fc");
  // With room for two names the third one is dropped without an error.
  EXPECT_EQ(run("STRING names[32](2)\nn = 5\nwrite(db_get_general_field_func(32, 0, \"sub\", n, names), names(2))"),
            "0 fb");
  // For a subtype without functions n is set to 0 along with the status, unlike in the partly
  // filled case above.
  EXPECT_EQ(run("STRING names[32](2)\nn = 2\nwrite(db_get_general_field_func(32, 0, \"other\", n, names), n)"),
            "13000072 0");
  // The count built-in gives the true number, 3, which a script needs to size its array.
  EXPECT_EQ(run("write(db_count_general_field_func(32, 0, \"sub\", n), n)"), "0 3");
}
