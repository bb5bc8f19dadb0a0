// The application field object: reading, lookup by name, next names, copies
// and dumps.
#include "fields/eval/cappfield.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/db/fa/field/fieldtest.h"

namespace {

// Supplies the field database session, plus a capture of file output and a small time-dependent
// node field shared by the step and dump tests.
class CAppFieldTest : public fieldtest::FieldSession {
 protected:
  // What the callable writes to a temporary file.
  template <class F>
  static std::string captured(F write) {
    std::FILE* f = std::tmpfile();
    write(f);
    std::string text;
    // The writer leaves the position at the end of the file, so without the rewind the loop below
    // would read nothing.
    std::rewind(f);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // Closing also removes the temporary file.
    std::fclose(f);
    return text;
  }
  int dynamicNodeField(const char* name, int fieldType) {
    const int nodes[] = {4, 6};
    const float steps[] = {0.5f, 1.5f};
    // Per node, step-major: two steps of 1 or 3 values.
    const float scalar[] = {1, 2, 3, 4};
    // Two nodes, two steps and three components make 12 values. The scalar array needs 4: node 4
    // gets 1 and 2, node 6 gets 3 and 4.
    const float vector[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    int id = 0;
    // A non-fatal check, since the fatal kind returns without a value and cannot be used in a
    // function that returns the id.
    EXPECT_EQ(DbFCreateFieldDFemV2(&id, name, DB_FIELD_NON_SPATIAL, fieldType, DB_FIELD_ENTITY_NODE, 2, nullptr, nodes,
                                   nullptr, nullptr, nullptr, nullptr, DB_FIELD_VAR_TIME, 1, 2, steps,
                                   fieldType == 0 ? scalar : vector),
              0);
    return id;
  }
};

TEST_F(CAppFieldTest, ReadsByIdAndByNameAndReportsMissingFields) {
  const int id = plainField("press", DB_FIELD_DEFN_FUNCTION);
  cAppField f;
  EXPECT_EQ(f.setByName("press"), 0);
  EXPECT_FALSE(f.isError());
  EXPECT_EQ(f.getId(), id);
  EXPECT_STREQ(f.getName(), "press");
  EXPECT_EQ(f.getFieldDefnType(), DB_FIELD_DEFN_FUNCTION);
  EXPECT_EQ(f.getNumberOfSteps(), 0);

  cAppField missing;
  EXPECT_NE(missing.setByName("nothing"), 0);
  EXPECT_TRUE(missing.isError());
  EXPECT_NE(missing.readById(id + 100), 0);
  // A failed read keeps the requested id, so an id in the object does not prove that the field
  // exists; the status has to be checked.
  EXPECT_EQ(missing.getId(), id + 100);

  // Copies carry the definition and the status.
  cAppField copy(missing);
  EXPECT_EQ(copy.getErrStatus(), missing.getErrStatus());
  // Assignment replaces the error status along with the definition, so the former failure does not
  // stick.
  copy = f;
  EXPECT_EQ(copy.getId(), id);
  EXPECT_STREQ(copy.getName(), "press");
  EXPECT_FALSE(copy.isError());

  EXPECT_EQ(f.deleteField(), 0);
  EXPECT_NE(cAppField().setByName("press"), 0);
}

TEST_F(CAppFieldTest, StepsValuesPerEntryAndOneDimensionalTables) {
  const int id = dynamicNodeField("steps", 1);
  cAppField f;
  ASSERT_EQ(f.readById(id), 0);
  EXPECT_TRUE(f.isDefnType3());
  EXPECT_EQ(f.getNumberOfSteps(), 2);
  EXPECT_EQ(f.getValuesPerEntry(), 3);
  EXPECT_EQ(f.getNvar(), 2);
  EXPECT_FALSE(f.isOneDimTable());

  const float x[] = {0, 1, 2}, v[] = {5, 6, 7};
  int tid = 0;
  ASSERT_EQ(DbFCreateField(&tid, "t1", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_TABLE, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0, 3,
                           1, 1, x, nullptr, nullptr, v),
            0);
  // The object is reused: the second read has to replace the type and sizes left by the node
  // field.
  ASSERT_EQ(f.readById(tid), 0);
  EXPECT_TRUE(f.isDefnTypeTable());
  EXPECT_EQ(f.getNbrXvals(), 3);
  // Compared with the definition itself: one-dimensional means a single y and a single z value,
  // whatever the number of x values.
  EXPECT_EQ(f.isOneDimTable(), f.getNbrYvals() == 1 && f.getNbrZvals() == 1);
}

TEST_F(CAppFieldTest, NextNames) {
  plainField("load_008");
  plainField("load_009");
  plainField("xx_1");
  // 28 letters and "_99" fill the 31 characters a name may have. Counting on to "_100" needs one
  // more, so the stem is cut to 27 letters.
  const std::string name31(28, 'a');
  struct Case {
    std::string name;
    const char* separator;
    // Used only when the name has no number to continue: "load_007" goes to 008 whatever the
    // start, while "load" becomes "load_1".
    int start;
    bool check;
    std::string expected;
  };
  // A suffix counts as a number only if it is all digits after the separator, and its zero padding
  // is kept. "x7" and the empty suffix of "step_" are not numbers, so a separator and the start
  // value are appended. A null or empty separator behaves as "_".
  const Case cases[] = {
      {"load_007", "_", 1, false, "load_008"},
      {"load_007", "_", 1, true, "load_010"},  // 008 and 009 exist
      {"load", "_", 1, true, "load_1"},
      {"load_x7", "_", 1, true, "load_x7_1"},
      {"load_x7", nullptr, 4, false, "load_x7_4"},
      {"load_x7", "", 4, false, "load_x7_4"},
      {"xx", "", 1, true, "xx_2"},
      {"run.09", ".", 1, false, "run.10"},
      {"step_", "_", 3, false, "step__3"},
      {name31 + "_99", "_", 1, false, name31.substr(0, 27) + "_100"},
  };
  for (const Case& c : cases) {
    cAppField f;
    // The status is ignored on purpose: most of these names are not in the database, and the call
    // serves to put the name into the object.
    f.lookUpId(c.name.c_str());
    const char* got = c.check ? f.nextName(c.separator, c.start) : f.nextNameUnchecked(c.separator, c.start);
    EXPECT_EQ(std::string(got), c.expected) << c.name;
    // The new name also replaces the one held by the object, so a further call would continue from
    // it.
    EXPECT_STREQ(f.getName(), got);
    EXPECT_LE(std::string(got).size(), 31u);
  }
}

TEST_F(CAppFieldTest, DumpsEndWithTheirNotices) {
  plainField("func", DB_FIELD_DEFN_FUNCTION);
  const std::string text = captured([](std::FILE* f) { cAppField::dumpByName("func", f); });
  // Searching backwards from position 0 can only match at the very beginning, which makes this a
  // starts-with test.
  EXPECT_EQ(text.rfind("cAppField::dump\n", 0), 0u);
  EXPECT_NE(text.find("                 m_name: func\n"), std::string::npos);
  EXPECT_NE(text.find("        m_fieldDefnType: 0\n"), std::string::npos);
  EXPECT_NE(text.find("                  m_cid: -1\n"), std::string::npos);
  const std::string tail = "\n\nExtended dump for this m_fieldDefnType not implemented !\n";
  // Guards the subtraction below, which is unsigned and would wrap around for a text shorter than
  // the tail.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // A missing field dumps nothing.
  EXPECT_EQ(captured([](std::FILE* f) { cAppField::dumpByName("none", f); }), "");
  EXPECT_EQ(captured([](std::FILE* f) { cAppField::dumpById(98765, f); }), "");
}

TEST_F(CAppFieldTest, NodeDumpListsEntriesPerStep) {
  const int id = dynamicNodeField("disp", 0);
  const std::string text = captured([id](std::FILE* f) { cAppField::dumpById(id, f); });
  const std::string expected =
      "\t\tDump of fem_res_node table\n  NodID\n"
      "     4\nDynStep   1        0.5          1\nDynStep   2        1.5          2\n\n"
      "     6\nDynStep   1        0.5          3\nDynStep   2        1.5          4\n\n";
  ASSERT_GE(text.size(), expected.size());
  // Only the end is compared, because the dump of the general members comes before the table. Each
  // node lists its own steps: 1 and 2 for node 4, then 3 and 4 for node 6.
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

TEST_F(CAppFieldTest, ElementDumpOfStaticField) {
  // The arrays run in parallel, one entry per result: element 7 with face 0 and position 2,
  // element 9 with face 1 and position 0. They reappear in the ElmID, Face and NodPs columns.
  const int elems[] = {7, 9}, faces[] = {0, 1}, positions[] = {2, 0};
  const float values[] = {1.5f, -2.0f};
  int id = 0;
  ASSERT_EQ(
      DbFCreateFieldDFemElem(&id, "thick", 0, 0, DB_FIELD_ENTITY_ELEMENT, 2, elems, faces, nullptr, positions, values),
      0);
  const std::string text = captured([id](std::FILE* f) { cAppField::dumpById(id, f); });
  const std::string expected =
      "\t\tDump of fem_res_elem table\n  ElmID  Face  Edge NodPs  Meth NodID\n"
      "     7     0     0     2     1     0\nStatic         1.5\n\n"
      "     9     1     0     0     1     0\nStatic          -2\n\n";
  ASSERT_GE(text.size(), expected.size());
  // A field without steps prints one "Static" line per entry in place of the numbered "DynStep"
  // lines.
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

}  // namespace
