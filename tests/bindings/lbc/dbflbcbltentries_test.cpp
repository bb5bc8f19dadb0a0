// By-reference entries of the load/BC binding file: strings by length,
// fixed 32-character names, reals by value and the statuses passed through.
#include "bindings/lbc/dbflbcbltentries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// A blank-padded text of the width.
std::string lbcEntryText(const std::string& text, std::size_t width) {
  // The cut comes before the padding, so the result has exactly the given width either way:
  // "pad_me" at width 12 becomes the name and six blanks, and a longer text loses its tail.
  std::string t = text.substr(0, width);
  t.resize(width, ' ');
  return t;
}

// The entries take scalars by address and each text with its length right after it, so the tests
// keep even constants in named locals. create() supplies the LBCs that most tests start from.
class DbFlbcEntries : public LbcDbTest {
 protected:
  // An LBC created through the entry; returns its id.
  static int create(const std::string& name, float scale = 2.5f) {
    // One zero serves four separate flag arguments, which works because the entry takes them as
    // read-only addresses.
    const int category = 1, type = lbctest::kTypeForce, dyn = 0, frame = -1, zero = 0;
    const int dims[3] = {0, 0, 0};
    // A failed creation is reported with EXPECT_EQ, since the ASSERT macros return without a value
    // and cannot stand in a function that returns int. The test then goes on with whatever id
    // holds, -1 if nothing was written.
    int id = -1;
    EXPECT_EQ(DB_CREATE_LBC_NEW(name.data(), static_cast<int>(name.size()), &category, &type, dims, &dyn, &frame,
                                &scale, nullptr, &zero, &zero, &zero, &zero, &id),
              0)
        << name;
    return id;
  }
};

TEST_F(DbFlbcEntries, NamesGoThroughFixed32Buffers) {
  // The name is exactly 32 characters long, so it fills the fixed buffer with no blank left at its
  // end.
  const int id = create("a_rather_long_load_name_of_32chr");
  // 40 characters: the name in the first 32, then text that is never read.
  std::string arg = "a_rather_long_load_name_of_32chrXXXXXXXX";
  int found = 0;
  ASSERT_EQ(DB_GET_LBC_ID(arg.data(), 40, &found), 0);
  EXPECT_EQ(found, id);
  const int shortId = create("short");
  // The blanks after "short" run up to character 32 and "garbage!" takes 33 to 40. Finding the
  // LBC, which was created with a length of 5, shows that trailing blanks don't count and that the
  // rest is ignored.
  arg = lbcEntryText("short", 32) + "garbage!";
  ASSERT_EQ(DB_GET_LBC_ID(arg.data(), 40, &found), 0);
  EXPECT_EQ(found, shortId);
  // A name that no LBC carries gives 13000103, the same status that renaming an unknown LBC
  // returns in the last test.
  EXPECT_EQ(DB_GET_LBC_ID("nothing", 7, &found), 13000103);

  // The buffer has no room for a terminating null and none is expected. The checks therefore build
  // their strings from a pointer and a count; a plain C string read would run past the end.
  char eight[8];
  ASSERT_EQ(DB_GET_LBC_NAME(&id, eight, 8), 0);
  EXPECT_EQ(std::string(eight, 8), "a_rather");
  // The caller's 40 characters exceed the 32 of the fixed buffer, so the entry has to blank-fill
  // the last eight as well.
  char forty[40];
  ASSERT_EQ(DB_GET_LBC_NAME(&shortId, forty, 40), 0);
  EXPECT_EQ(std::string(forty, 40), lbcEntryText("short", 40));
}

TEST_F(DbFlbcEntries, RecordReadersPadTheirNames) {
  const int id = create("pad_me", 2.5f);
  char name[40];
  // Starting values differ from the expected ones, such as frame 0 against -1 and category -1
  // against 1, so an output that the entry leaves unwritten fails its check.
  int category = -1, type = -1, dims[3] = {-1, -1, -1}, dyn = -1, frame = 0, allFem[3] = {}, couple = -1, order = -1,
      equiv = -1, modAcid = -1;
  float scale = 0.0f;
  ASSERT_EQ(DB_GET_LBC_NEW(&id, name, 40, &category, &type, dims, &dyn, &frame, &scale, allFem, &couple, &order, &equiv,
                           &modAcid),
            0);
  EXPECT_EQ(std::string(name, 40), lbcEntryText("pad_me", 40));
  EXPECT_EQ(category, 1);
  EXPECT_EQ(type, lbctest::kTypeForce);
  EXPECT_EQ(frame, -1);
  EXPECT_FLOAT_EQ(scale, 2.5f);
  // An id that does not exist gives 13000213, whereas an unknown name gives 13000103.
  const int missing = 999;
  EXPECT_EQ(DB_GET_LBC_NEW(&missing, name, 40, &category, &type, dims, &dyn, &frame, &scale, allFem, &couple, &order,
                           &equiv, &modAcid),
            13000213);

  // The walk of all LBCs gives the type before the category.
  ASSERT_EQ(DB_GET_ALL_LBCS_NEW(), 0);
  int walked = 0;
  // Two more pairs change places against DB_GET_LBC_NEW: frame comes before dyn, and modAcid
  // before equiv. All of them are int pointers, so the compiler cannot catch a mix-up.
  ASSERT_EQ(DB_GET_NEXT_LBCS_NEW(&walked, name, 12, &type, &category, dims, &frame, &dyn, &scale, allFem, &couple,
                                 &order, &modAcid, &equiv),
            0);
  EXPECT_EQ(walked, id);
  EXPECT_EQ(std::string(name, 12), lbcEntryText("pad_me", 12));
  EXPECT_EQ(type, lbctest::kTypeForce);
  // The test made a single LBC, so the second step already meets the end of the walk, reported as
  // 13000117.
  EXPECT_EQ(DB_GET_NEXT_LBCS_NEW(&walked, name, 12, &type, &category, dims, &frame, &dyn, &scale, allFem, &couple,
                                 &order, &modAcid, &equiv),
            13000117);
}

TEST_F(DbFlbcEntries, WriterTakesADoubleScaleAndTheRetryFlag) {
  const int first = create("first");
  // The flag works backwards from what its position might suggest: 0 lets the writer choose
  // another id when the given one is taken, 1 turns a taken id into the error 13000092.
  const int category = 1, type = lbctest::kTypeForce, dyn = 0, frame = -1, zero = 0, retry = 0, noRetry = 1;
  const int dims[3] = {0, 0, 0};
  // 0.125 is a power of two, so it passes from this double to the float read back below without
  // rounding.
  const double scale = 0.125;
  int id = first;  // a taken id
  EXPECT_EQ(DB_LBC_WRITER("second", 6, &category, &type, dims, &dyn, &frame, &scale, nullptr, &zero, &zero, &zero,
                          &zero, &id, &noRetry),
            13000092);
  // The id is both input and output, so it is set again to make the second call start from the
  // same taken id, whatever the first call left in it.
  id = first;
  ASSERT_EQ(DB_LBC_WRITER("second", 6, &category, &type, dims, &dyn, &frame, &scale, nullptr, &zero, &zero, &zero,
                          &zero, &id, &retry),
            0);
  EXPECT_GT(id, first);
  char name[32];
  int category2 = 0, type2 = 0, dims2[3], dyn2, frame2, allFem[3], couple, order, equiv, modAcid;
  float got = 0.0f;
  ASSERT_EQ(DB_GET_LBC_NEW(&id, name, 32, &category2, &type2, dims2, &dyn2, &frame2, &got, allFem, &couple, &order,
                           &equiv, &modAcid),
            0);
  EXPECT_EQ(std::string(name, 6), "second");
  EXPECT_FLOAT_EQ(got, 0.125f);
  const int unknownType = 4242;
  // The id of "second" is cleared, so the refusal below comes from the unknown type and not from a
  // taken id.
  id = 0;
  EXPECT_EQ(DB_LBC_WRITER("third", 5, &category, &unknownType, dims, &dyn, &frame, &scale, nullptr, &zero, &zero, &zero,
                          &zero, &id, &retry),
            13000174);
}

TEST_F(DbFlbcEntries, FeDataOfEachEntityIsCounted) {
  const int lbc = create("fe");
  const int n = 3;
  // The three entities are (123, 5), (123, 6) and (124, 6). Two of them share id 6 under different
  // types, which is what the count by entity id depends on below.
  const int types[3] = {123, 123, 124}, ids[3] = {5, 6, 6}, subs[3] = {0, 0, 0}, pos[3] = {0, 0, 0};
  // counts gives the rows of each entity, and its sum sizes the arrays that follow: 1 + 2 + 1 = 4
  // rows, hence four elements in vars and its companions.
  const int regions[3] = {1, 1, 1}, counts[3] = {1, 2, 1};
  const int vars[4] = {1, 1, 2, 1}, dtypes[4] = {3, 3, 3, 3}, sov[4] = {}, dyn[4] = {}, ints[4] = {};
  // Each row takes three reals, so four rows need 12, and fields has the same layout.
  const float reals[12] = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
  const int fields[12] = {};
  ASSERT_EQ(DB_CREATE_LBC_FEM_DATA(&lbc, &n, types, ids, subs, pos, regions, counts, vars, dtypes, sov, dyn, ints,
                                   reals, fields),
            0);
  // Rows are counted by id alone, whatever the entity type: id 6 gets 2 rows from type 123 and 1
  // from type 124, together 3. An id without data is no error and gives 0.
  const struct {
    int entity;
    int rows;
  } cases[] = {{5, 1}, {6, 3}, {9, 0}};
  for (const auto& c : cases) {
    int rows = -1;
    ASSERT_EQ(DB_COUNT_LBC_FEM_DATA_FOR_ENTITY(&lbc, &c.entity, &rows), 0);
    EXPECT_EQ(rows, c.rows) << c.entity;
  }
  // Each of the three entities made its own region. No input data was created for this LBC, so the
  // input rows stay 0.
  int regionCount = 0, inputRows = -1;
  ASSERT_EQ(DB_COUNT_LBC_FEM_DATA(&lbc, &regionCount, &inputRows), 0);
  EXPECT_EQ(regionCount, 3);
  EXPECT_EQ(inputRows, 0);
  // LBC id 0 is accepted here with a count of 0, unlike the unknown id 999, which other entries
  // refuse.
  const int none = 0, five = 5;
  int rows = -1;
  ASSERT_EQ(DB_COUNT_LBC_FEM_DATA_FOR_ENTITY(&none, &five, &rows), 0);
  EXPECT_EQ(rows, 0);
}

TEST_F(DbFlbcEntries, ApplicationRegionsInBulk) {
  const int lbc = create("region");
  const int region = 1, count = 2;
  // unread merely fills the last argument. It has one element against a count of 2, so the entry
  // must not read it per entity.
  const int types[2] = {123, 123}, ids[2] = {11, 12}, subs[2] = {0, 0}, unread[1] = {};
  ASSERT_EQ(DB_CREATE_BULK_LBC_APP_REGION_N(&lbc, &region, &count, types, ids, subs, unread), 0);
  // Both slots start at -1, so the zeros expected in the second one show that the entry also fills
  // the slots of regions without entities.
  int regionIds[2] = {-1, -1}, counts[2] = {-1, -1};
  ASSERT_EQ(DB_COUNT_LBC_APPL_REGION_ENTITY(&lbc, regionIds, counts), 0);
  EXPECT_EQ(regionIds[0], 1);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(regionIds[1], 0);
  EXPECT_EQ(counts[1], 0);
  int entries = -1;
  ASSERT_EQ(DB_COUNT_LBC_APP_REGION_ENTRIES(&lbc, &region, &entries), 0);
  EXPECT_EQ(entries, 2);
  // The entry writes one element per entity into each of the five arrays, so each needs room for
  // both entities.
  int got = 0, gotTypes[2], gotIds[2], gotSubs[2], sets[2], orders[2];
  ASSERT_EQ(DB_GET_BULK_LBC_APP_REGION(&lbc, &region, &got, gotTypes, gotIds, gotSubs, sets, orders), 0);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(std::vector<int>(gotIds, gotIds + 2), (std::vector<int>{11, 12}));
}

TEST_F(DbFlbcEntries, MarkerEntitiesSkipVectorlessOnes) {
  const int zero = 0, count = 3;
  // Vector type 100 marks the entity without a vector, so id 4 is left out on reading and three
  // entities come back as two. The negative id -17 must survive unchanged.
  const int types[3] = {123, 123, 123}, ids[3] = {-17, 4, 5}, vectorTypes[3] = {1, 100, 2}, anchors[3] = {1, 1, 1};
  const float locations[9] = {}, normals[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  int marker = -1;
  ASSERT_EQ(DB_MARKER_CREATE("arrows", 6, &zero, &zero, &count, types, ids, locations, normals, vectorTypes, anchors,
                             nullptr, nullptr, &marker),
            0);
  int n = 0;
  ASSERT_EQ(DB_COUNT_MARKER_ENTITIES(&marker, &n), 0);
  // This must stop the test on a mismatch, because the arrays below have room for two entities
  // only.
  ASSERT_EQ(n, 2);
  int gotTypes[2], gotIds[2], subs[2];
  float gotNormals[6];
  ASSERT_EQ(DB_GET_MARKER_ENTITIES(&marker, gotTypes, gotIds, gotNormals, subs), 0);
  EXPECT_EQ(std::vector<int>(gotIds, gotIds + 2), (std::vector<int>{-17, 5}));
  // The second entity returned is id 5 with normal (1, 0, 0), found at elements 3 to 5. If the
  // skipped entity's normal (0, 1, 0) were still there, element 3 would be 0.
  EXPECT_FLOAT_EQ(gotNormals[5], 0.0f);
  EXPECT_FLOAT_EQ(gotNormals[3], 1.0f);
  char name[10];
  ASSERT_EQ(DB_GET_MARKER_NAME(&marker, name, 10), 0);
  EXPECT_EQ(std::string(name, 10), lbcEntryText("arrows", 10));
}

TEST_F(DbFlbcEntries, TypesOfACodeWalkedWithTheCodePerStep) {
  KdbRef<AnalysisCode> code;
  ASSERT_TRUE(AnalysisCode::insert(code, 50).isOk());
  code->set_name("code50");
  const int codeId = 50;
  // Pressure is added before Force, but the names are later accepted in either order, so the order
  // of the walk is not fixed by this test.
  for (int t : {lbctest::kTypePressure, lbctest::kTypeForce}) {
    ASSERT_EQ(DB_ADD_LBC_TYPE_FOR_AC(&codeId, &t), 0);
  }
  int id = 0, v[10];
  char name[12];
  // Walked before the start: no walk open.
  EXPECT_EQ(DB_GET_NEXT_LBC_TYPE_FOR_AC(&codeId, &id, name, 12, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                                        &v[8], &v[9]),
            13000085);
  ASSERT_EQ(DB_GET_ALL_LBC_TYPES_FOR_AC(), 0);
  std::vector<std::string> names;
  // The status is kept outside the loop because the loop stops on any nonzero value; only the
  // check after it tells the normal end, 13000117, from a failure.
  int st = 0;
  while ((st = DB_GET_NEXT_LBC_TYPE_FOR_AC(&codeId, &id, name, 12, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                                           &v[7], &v[8], &v[9])) == 0)
    names.push_back(std::string(name, 12));
  EXPECT_EQ(st, 13000117);
  EXPECT_EQ(names.size(), 2u);
  for (const std::string& n : names) EXPECT_TRUE(n == lbcEntryText("Force", 12) || n == lbcEntryText("Pressure", 12));
  // The end closes the walk.
  EXPECT_EQ(DB_GET_NEXT_LBC_TYPE_FOR_AC(&codeId, &id, name, 12, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                                        &v[8], &v[9]),
            13000085);
  // A code without types ends at once.
  const int other = 77;
  // Starting the walk takes no code, so the same start serves any code; the code comes with each
  // step, here one that this test gave no types.
  ASSERT_EQ(DB_GET_ALL_LBC_TYPES_FOR_AC(), 0);
  EXPECT_EQ(DB_GET_NEXT_LBC_TYPE_FOR_AC(&other, &id, name, 12, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                                        &v[8], &v[9]),
            13000117);
}

TEST_F(DbFlbcEntries, StatusesPassThroughUnchanged) {
  const int missing = 999, zero = 0;
  // The no-op entry does not look the id up: 999, refused with 13000213 by the readers below,
  // gives 0 here.
  EXPECT_EQ(DB_NO_OP_BY_ID(&missing), 0);
  EXPECT_EQ(DB_NO_OP_BY_ID(&zero), 0);
  int value = 0;
  EXPECT_EQ(DB_GET_LBC_TYPE_ID(&missing, &value), 13000213);
  char name[16];
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  EXPECT_EQ(DB_GET_LBC(&missing, name, 16, &a, &b, &c, &d, &e), 13000213);
  EXPECT_EQ(DB_GET_APP_REG_COUPLE(&missing, &a, &b), 13000213);
  const int flag = 3;
  ASSERT_EQ(DB_SET_SYNC_FLAG(&flag), 0);
  ASSERT_EQ(DB_GET_SYNC_FLAG(&value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(DB_MODIFY_LBC_NAME("none", 4, "other", 5), 13000103);
}

}  // namespace
