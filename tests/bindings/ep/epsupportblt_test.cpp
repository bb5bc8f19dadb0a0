// The support entries reached by reference on a model database: function
// field texts, parameter references, the first parameter of a field,
// standard sections created and renamed, shape functions and the section
// words of beam regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "bindings/ep/epbeamblt.h"
#include "bindings/ep/epsupportblt.h"
#include "elementprops/beams/BLDbBeamSect.h"
#include "elementprops/beams/BLSectionProps.h"
#include "tests/db/fa/field/fieldtest.h"

namespace epsupportblttest {

// Runs the by-reference support entries on the model database that the base fixture provides. The
// helpers store parameters and function fields, and the ids they leave or return are then passed
// to the entries by pointer. Strings cross the interface as a pointer and a length, blank-filled
// and without a terminator, so results are compared at their full buffer length. The shape
// function test needs no database and stands outside the fixture.
class EpSupportBlt : public fieldtest::FieldSession {
 protected:
  // A failed ASSERT returns from this helper alone, so the calling test runs on without the
  // parameter.
  void addParam(int id, const char* label, double value) {
    KdbRef<Param> p;
    ASSERT_TRUE(Param::insert(p, id).isOk());
    ASSERT_TRUE(p->set_label(label).isOk());
    ASSERT_TRUE(p->set_defaultValue(value).isOk());
    ASSERT_TRUE(p.update().isOk());
  }
  // Stores a function field of up to three texts and returns its id. The lengths leave out the
  // terminator. The check is an EXPECT because ASSERT cannot be used in a function that returns a
  // value; if creation leaves the id unwritten, 0 comes back.
  int function(const char* name, const char* t1, const char* t2 = "", const char* t3 = "") {
    int id = 0;
    const int n1 = static_cast<int>(std::strlen(t1)), n2 = static_cast<int>(std::strlen(t2)),
              n3 = static_cast<int>(std::strlen(t3));
    EXPECT_EQ(DbFCreateField(&id, name, 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 1, 0, 0, n1, n2, n3, t1, t2,
                             t3, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              0);
    return id;
  }
};

TEST_F(EpSupportBlt, FunctionTextsComeBackBlankFilledAndCutToTheirStrings) {
  const int id = function("f", "2*'X+1", "'Y", "");
  char f1[10], f2[4], f3[3];
  const int ignored = 999;
  // The three arguments before the texts are all 999, yet the results follow the length given with
  // each buffer.
  EXPECT_EQ(DB_F_GET_FIELD_FUNCTION(&id, &ignored, &ignored, &ignored, f1, 10, f2, 4, f3, 3), 0);
  // Six characters in a buffer of ten leave four blanks. The explicit length is needed because no
  // terminator is written.
  EXPECT_EQ(std::string(f1, 10), "2*'X+1    ");
  EXPECT_EQ(std::string(f2, 4), "'Y  ");
  EXPECT_EQ(std::string(f3, 3), "   ");
  char cut[4];
  EXPECT_EQ(DB_F_GET_FIELD_FUNCTION(&id, &ignored, &ignored, &ignored, cut, 4, f2, 4, f3, 3), 0);
  // A text longer than its buffer loses its tail, and the status is still 0.
  EXPECT_EQ(std::string(cut, 4), "2*'X");
}

TEST_F(EpSupportBlt, ParameterReferencesAndTheFirstParameterOfAField) {
  const int spatial = function("spatial", "'X*'x+'Q");
  int refs = -1;
  const int one = 1, two = 2, three = 3;
  EXPECT_EQ(PARAM_CHECK_REFS(&spatial, &one, &refs), 0);
  EXPECT_EQ(refs, 2);
  EXPECT_EQ(PARAM_CHECK_REFS(&spatial, &three, &refs), -1);
  // B gets the lower id so that storage order and text order disagree.
  addParam(1, "B", 1);
  addParam(2, "A", 2);
  const int ab = function("ab", "A+B*W");
  EXPECT_EQ(PARAM_CHECK_REFS(&ab, &two, &refs), 0);
  // The count matches A and B, the two names stored above; W is not stored here.
  EXPECT_EQ(refs, 2);
  // Text order decides: A comes first although B was stored first.
  char name[6];
  std::memcpy(name, "old   ", 6);
  EXPECT_EQ(GET_FIRST_FIELD_PARAM(&ab, name, 6), 0);
  EXPECT_EQ(std::string(name, 6), "A     ");
  // A field that names no parameter leaves the string as it was.
  std::memcpy(name, "old   ", 6);
  // The status is 0 here too, so only the unchanged string shows that no parameter was found.
  EXPECT_EQ(GET_FIRST_FIELD_PARAM(&spatial, name, 6), 0);
  EXPECT_EQ(std::string(name, 6), "old   ");
}

TEST_F(EpSupportBlt, StandardSectionsAreCreatedRenamedAndReadByReference) {
  const int kinds[2] = {3, 3}, fieldIds[2] = {0, 0}, count = 2;
  const float reals[2] = {2, 3};
  int id = 0;
  ASSERT_EQ(BL_CREATE_STD_BEAM_SECTION("plate  ", 7, "BAR ", 4, &count, kinds, reals, &id, fieldIds), 0);
  int again = 0;
  // The name was stored as "plate  " with length 7. The clash with "plate" shows that trailing
  // blanks are not part of a section's name.
  EXPECT_EQ(BL_CREATE_STD_BEAM_SECTION("plate", 5, "BAR", 3, &count, kinds, reals, &again, fieldIds),
            BL_STS_NAME_IN_USE);
  const float wider[2] = {4, 3};
  int renamedId = 0;
  // Finds the section by its old name, then gives it the new name and new dimensions under the
  // same id.
  ASSERT_EQ(BL_CREATE_STD_BEAM_SECTION2("plate", 5, "BAR", 3, "slab  ", 6, &count, kinds, wider, fieldIds, &renamedId),
            0);
  EXPECT_EQ(renamedId, id);
  char type[BL_SECT_NAME_BYTES], name[BL_SECT_NAME_BYTES];
  int values = 0, size = 0;
  ASSERT_EQ(DbGetBeamSection(id, type, name, &values, &size), 0);
  EXPECT_STREQ(type, "BAR");
  EXPECT_STREQ(name, "slab");
  int gotKinds[2] = {}, gotFields[2] = {};
  float gotReals[2] = {};
  ASSERT_EQ(BL_GET_STD_BEAM_SECTION_DIMS(&id, &count, gotKinds, gotReals, gotFields), 0);
  // Packs both kinds into one number: 3 * 10 + 3 = 33.
  EXPECT_EQ(gotKinds[0] * 10 + gotKinds[1], 33);
  // The first dimension was created as 2, so 4 shows that the rename also replaced the values.
  EXPECT_EQ(gotReals[0], 4.0f);
  EXPECT_EQ(gotReals[1], 3.0f);
  // An unknown old name is refused; no section is created in its place.
  EXPECT_EQ(BL_CREATE_STD_BEAM_SECTION2("gone", 4, "BAR", 3, "x", 1, &count, kinds, wider, fieldIds, &renamedId),
            BL_STS_NO_SECTION);
  // The outline point count of a stored standard section is its type's.
  int byId = 0, loopsById = 0, byType = 0, loopsByType = 0;
  const float tolerance = 0.01f;
  EXPECT_EQ(BL_GET_SECTION_OUTLINE_POINT_COUNT_BY_ID(&id, &tolerance, &byId, &loopsById), 0);
  EXPECT_EQ(BL_GET_SECTION_OUTLINE_POINT_COUNT("BAR", 3, &tolerance, &byType, &loopsByType), 0);
  EXPECT_EQ(byId * 10 + loopsById, byType * 10 + loopsByType);
}

TEST_F(EpSupportBlt, SectionWordsOfBeamRegionsByReference) {
  const int kind = BL_KIND_UNIFORM_BEAM, region = 1, count = 2;
  const int words[2] = {2, 3};
  // The nines make a written zero distinguishable from an untouched entry.
  int found[2] = {9, 9}, types[2] = {9, 9}, fields[2] = {9, 9};
  float values[6] = {};
  EXPECT_EQ(BL_READ_STD_BEAM_SECTIONS(&kind, &region, &count, words, found, types, values, fields), 0);
  EXPECT_EQ(found[0] + found[1], 0);
  EXPECT_EQ(types[0] + types[1], 0);
  // The area is derived: the region's read fails, and the failure ends the
  // loop with its status before the second word.
  const int area[2] = {1, 2};
  const int missingRegion = 4242;
  // The call above set this to 0, so the marker must be restored before the failing call.
  found[1] = 9;
  EXPECT_NE(BL_READ_STD_BEAM_SECTIONS(&kind, &missingRegion, &count, area, found, types, values, fields), 0);
  EXPECT_EQ(found[1], 9);
}

TEST(EpSupportShapes, ShapeFunctionsOfANamedElementByReference) {
  ShapeFnTable table = {};
  int n = 0;
  ASSERT_EQ(SHAPE_FN_TABLE_FOR_ELEMENT("QUAD4   ", 8, &n, table), 0);
  ASSERT_EQ(n, 4);
  // Bilinear functions at (0.25, 0.5): (1-x)(1-y), x(1-y), xy, (1-x)y in
  // some corner order: two of 0.375 and two of 0.125, summing to 1.
  float values[8] = {};
  const float xi = 0.25f, eta = 0.5f;
  // Four functions fill values[0] to values[3]. The other four stay zero, so the loop over all
  // eight still sums to 1.
  EXPECT_EQ(SHAPE_FN_EVAL_ALL_2D(&n, table, &xi, &eta, values), 0);
  float sum = 0, big = 0;
  for (float v : values) {
    sum += v;
    if (std::fabs(v - 0.375f) < 1e-6f) big += 1;
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  EXPECT_EQ(big, 2);
  ASSERT_EQ(SHAPE_FN_TABLE_FOR_ELEMENT("BAR2", 4, &n, table), 0);
  ASSERT_EQ(n, 2);
  const float t = 0.25f;
  EXPECT_EQ(SHAPE_FN_EVAL_ALL(&n, table, &t, values), 0);
  EXPECT_NEAR(values[0] + values[1], 1.0f, 1e-6f);
  EXPECT_NEAR(values[0] * values[1], 0.1875f, 1e-6f);  // 0.75 x 0.25
  ASSERT_EQ(SHAPE_FN_TABLE_FOR_ELEMENT("HEX8", 4, &n, table), 0);
  ASSERT_EQ(n, 8);
  const float c = 0.5f;
  EXPECT_EQ(SHAPE_FN_EVAL_ALL_3D(&n, table, &c, &c, &c, values), 0);
  // At the centre each function is 0.5 * 0.5 * 0.5 = 0.125, whatever the corner order.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(values[i], 0.125f, 1e-6f) << i;
  // An unknown element name returns 1 and resets n, which still held 8.
  EXPECT_EQ(SHAPE_FN_TABLE_FOR_ELEMENT("NOPE", 4, &n, table), 1);
  EXPECT_EQ(n, 0);
}

}  // namespace epsupportblttest
