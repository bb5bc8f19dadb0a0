// Results-loading interface: the load case found by job and sequence number,
// by name or by its upper-case spelling, or created; the record creators.
#include "db/results/resload/resloadif.h"

#include <cstring>
#include <string>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/respos.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

// The helpers reduce each loader call to plain C strings and expose what the tests compare: the
// number of load cases and the stored description. Both show whether a call created, changed or
// only found a load case.
class ResLoadIfTest : public lctest::LcDbTest {
 protected:
  static int loadCase(const char* name, const char* description = "") {
    int id = 0;
    EXPECT_EQ(DbCreateLoadCase(name, 0, description, 0, nullptr, "", 0.0f, nullptr, &id), 0);
    return id;
  }
  // Calls the loader with blank-padded strings, as by-reference callers do.
  static int findOrCreate(const char* code, const char* job, int seq, const char* name, const char* description,
                          int* id) {
    // The lengths passed include the padding, so "RUN" goes in as 15 characters and the loader has
    // to ignore the trailing blanks.
    const std::string c = pad(code), j = pad(job), n = pad(name), d = pad(description);
    const int type = 0;
    return RES_FIND_OR_CREATE_LOAD_CASE(c.data(), static_cast<int>(c.size()), j.data(), static_cast<int>(j.size()),
                                        &seq, n.data(), static_cast<int>(n.size()), &type, d.data(),
                                        static_cast<int>(d.size()), id);
  }
  static std::string pad(const char* s) { return std::string(s) + std::string(12, ' '); }
  static int count() {
    int n = 0;
    EXPECT_EQ(DbCountLoadCases(&n), 0);
    return n;
  }
  // The id must belong to an existing load case, since the record found is read directly.
  static std::string description(int id) {
    KdbRef<LoadCase> lc;
    EXPECT_TRUE(LoadCase::lookup(lc, id).isOk());
    return lc->description().c_str();
  }
};

TEST_F(ResLoadIfTest, JobAndSequenceFindTheLoadCaseAndReplaceMarkedDescriptions) {
  const int a = loadCase("First", "old"), b = loadCase("Second", "old");
  int job = 0, pset = 0;
  // The job is stored under code 32, and the look-ups below reach it with the code name "ZEPRA".
  ASSERT_EQ(DbCreateJobNameForACode(32, "RUN", "", 0, &job, &pset), 0);
  const int ids[] = {a, b};
  // The order of this list gives the sequence numbers, counted from 1: sequence 1 is a and
  // sequence 2 is b.
  ASSERT_EQ(DbCreateJobNameList(job, 2, ids), 0);
  const int before = count();

  int id = -1;
  // Job and sequence decide before the name does, so "Other" is neither looked up nor created. The
  // description "plain" carries no mark, so "old" stays.
  EXPECT_EQ(findOrCreate("ZEPRA", "RUN", 2, "Other", "plain", &id), 0);
  EXPECT_EQ(id, b);
  EXPECT_EQ(description(b), "old");
  // The description ending in ";-1" replaces the stored one, and the mark itself is stored with
  // it.
  EXPECT_EQ(findOrCreate("ZEPRA", "RUN", 1, "Other", "step;-1", &id), 0);
  EXPECT_EQ(id, a);
  EXPECT_EQ(description(a), "step;-1");
  EXPECT_EQ(count(), before);
}

// The order of the steps matters. The first step relies on "Mixed" being the only spelling stored;
// once the ZEPRA step has added "MIXED", the same request would also have an exact match.
TEST_F(ResLoadIfTest, NameLookupByCodeFallsBackOrCreates) {
  const int mixed = loadCase("Mixed");
  const int before = count();
  int id = -1;
  // Code 1 finds the stored spelling of an upper-case name.
  EXPECT_EQ(findOrCreate("TKV.Stavrik", "NOJOB", 1, "MIXED", "", &id), 0);
  EXPECT_EQ(id, mixed);
  EXPECT_EQ(count(), before);
  // An unknown code or job still finds the exact name.
  EXPECT_EQ(findOrCreate("NOCODE", "NOJOB", 1, "Mixed", "", &id), 0);
  EXPECT_EQ(id, mixed);
  // Another code creates the upper-case name as a new load case.
  EXPECT_EQ(findOrCreate("ZEPRA", "NOJOB", 1, "MIXED", "made", &id), 0);
  EXPECT_GT(id, 0);
  // For this code a stored name that differs only in case is no match, so "Mixed" is left alone
  // and a second load case appears.
  EXPECT_NE(id, mixed);
  EXPECT_EQ(count(), before + 1);
  int byName = 0;
  EXPECT_EQ(DbGetIdGivenLoadCaseName("MIXED", &byName), 0);
  EXPECT_EQ(byName, id);
  EXPECT_EQ(description(id), "made");
  // Code 1 with no matching spelling creates it too.
  EXPECT_EQ(findOrCreate("TKV.Stavrik", "NOJOB", 1, "FRESH", "", &id), 0);
  // Looking the name up again shows that the returned id belongs to a load case really stored
  // under the upper-case name.
  EXPECT_EQ(DbGetIdGivenLoadCaseName("FRESH", &byName), 0);
  EXPECT_EQ(byName, id);
}

// Output ids start at -1, so an id that a failing call had written would show. The first argument
// of each creator is a count, and a count of 1 is what the successful calls use.
TEST_F(ResLoadIfTest, CreatorsWriteTheIdOnlyOnSuccess) {
  const int one = 1, two = 2;
  const std::string label = pad("Top");
  int section = -1;
  const int coordType = 1;
  const float c1 = 0.5f, c2 = 0.25f;
  ASSERT_EQ(
      RES_CREATE_SECTION_POSITION(&one, label.data(), static_cast<int>(label.size()), &coordType, &c1, &c2, &section),
      0);
  EXPECT_GT(section, 0);
  SectionPosRec rec{};
  // Reading the record back by the new id proves that the position was stored. Only the first
  // three characters of the label are compared, so what follows them does not matter.
  rec.id = section;
  ASSERT_EQ(DbGetSectionPosAttrs(&rec), 0);
  EXPECT_EQ(std::string(rec.label, 3), "Top");

  int layer = -1;
  const int layerId = 4;
  EXPECT_EQ(RES_CREATE_LAYER(&one, &section, &layerId, &layer), 0);
  EXPECT_GT(layer, 0);
  int missing = -1;
  // This test creates a single section position, so an id 100 higher does not exist.
  const int noSection = section + 100;
  EXPECT_EQ(RES_CREATE_LAYER(&one, &noSection, &layerId, &missing), DB_STS_SECTION_POSITION_NOT_FOUND);
  EXPECT_EQ(missing, -1);
  // The section is valid here; only the count of 2 differs from the successful call. The result is
  // the plain status 1, and the output id stays untouched.
  EXPECT_EQ(RES_CREATE_LAYER(&two, &section, &layerId, &missing), 1);
  EXPECT_EQ(missing, -1);

  int pos = -1;
  const float e[4] = {0.1f, 0.2f, 0.3f, 0.0f};
  // The four coordinates go in as separate addresses, not as one array.
  EXPECT_EQ(RES_CREATE_ELEM_POSITION(&one, &coordType, &e[0], &e[1], &e[2], &e[3], &pos), 0);
  EXPECT_GT(pos, 0);

  const std::string primary = pad("Stress"), secondary = pad("Von Mises"), by = pad("loader");
  const int dataType = 1, form = 1, unit = 0;
  int type = -1;
  EXPECT_EQ(RES_CREATE_RESULT_TYPE(&one, primary.data(), static_cast<int>(primary.size()), secondary.data(),
                                   static_cast<int>(secondary.size()), &dataType, &form, by.data(),
                                   static_cast<int>(by.size()), &unit, &type),
            0);
  EXPECT_GT(type, 0);
}

}  // namespace
