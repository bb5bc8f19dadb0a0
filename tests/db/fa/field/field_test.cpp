// Field records, queries, table and function data, general fields,
// modification, renaming and deletion.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/fa/beamsect/dbbeamsect.h"
#include "db/fa/mp/dbmaterial.h"
#include "tests/db/fa/field/fieldtest.h"

namespace {

using fieldtest::FieldSession;

// Receives the outputs of dbGetField in one place, so that a test can check single members after
// one call to readField.
struct FieldRead {
  char name[32];
  int object, type, entityType, entityId, option, cidType, cid, defn, dyn, nvar, ivar1, ivar2, ivar3, k1, k2, k3,
      linear, ndyn, nx, ny, nz;
};

// Fills the struct with 0x5a bytes before the call, so a member that dbGetField leaves unwritten
// shows up as a wild value and not as a plausible zero. The read of the missing id 99 depends on
// this: the empty name and zero numbers it finds must have been written by the failing call.
int readField(int id, FieldRead* f) {
  std::memset(f, 0x5a, sizeof *f);
  return dbGetField(id, f->name, &f->object, &f->type, &f->entityType, &f->entityId, &f->option, &f->cidType, &f->cid,
                    &f->defn, &f->dyn, &f->nvar, &f->ivar1, &f->ivar2, &f->ivar3, &f->k1, &f->k2, &f->k3, &f->linear,
                    &f->ndyn, &f->nx, &f->ny, &f->nz);
}

class FieldTest : public FieldSession {};

// An id of 0 on entry asks for a new id, and a nonzero one asks for exactly that id. The two plain
// fields take ids 1 and 2, which the refusals below then collide with.
TEST_F(FieldTest, CreateAllocatesIdsAndRefusesDuplicates) {
  EXPECT_EQ(plainField("a"), 1);
  EXPECT_EQ(plainField("b"), 2);
  int id = 0;
  // The id is left to allocation here, so the name "a" is the one thing that can clash.
  EXPECT_EQ(DbFCreateField(&id, "a", 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr),
            DB_STS_FIELD_NAME_IN_USE);
  // Now the name "c" is free and the id is taken, which gives a different status from a taken
  // name. Id 2 is tried as well, so both stored records are covered.
  id = 1;
  EXPECT_EQ(DbFCreateField(&id, "c", 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr),
            DB_STS_DUPLICATE);
  id = 2;
  EXPECT_EQ(DbFCreateField(&id, "c", 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr),
            DB_STS_DUPLICATE);
  // A frame that does not exist creates nothing.
  id = 0;
  // The 5 is the frame id, the place where the calls above pass -1 for no frame.
  EXPECT_EQ(DbFCreateField(&id, "d", 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr),
            DB_STS_FIELD_FRAME_NOT_FOUND);
  // The count and the lookup by name together show that the refused calls left neither a record
  // nor a name behind.
  EXPECT_EQ(fieldCount(), 2);
  int found = 0;
  EXPECT_EQ(DbFGetFieldId("d", &found), DB_STS_FIELD_NOT_FOUND);
}

// Each row breaks one rule for a dynamic variable and names the status expected for it. Object 1
// and definition 0 share a status, 12 is refused as a variable, and the last two rows have a
// variable without steps and steps without a variable.
TEST_F(FieldTest, DynamicVariableChecks) {
  struct Case {
    int object, defn, dynVar, ndyn, status;
  } cases[] = {{1, 1, 13, 2, DB_STS_FIELD_DYN_OBJECT},
               {0, 0, 13, 2, DB_STS_FIELD_DYN_OBJECT},
               {0, 1, 12, 2, DB_STS_FIELD_DYN_VARIABLE},
               {0, 1, 14, 0, DB_STS_FIELD_DYN_COUNT},
               {0, 1, 0, 2, DB_STS_FIELD_DYN_COUNT}};
  const float v[2] = {0, 1};
  for (const Case& c : cases) {
    // Reset for each case, so that every call is a fresh create and cannot fail on an id left from
    // the case before.
    int id = 0;
    EXPECT_EQ(dbCreateField(&id, "dyn", c.object, 0, 0, 0, 0, 0, -1, c.defn, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0,
                            c.dynVar, c.ndyn, 0, 0, 0, v, nullptr, nullptr, nullptr, nullptr),
              c.status);
  }
  EXPECT_EQ(fieldCount(), 0);
}

// The count is grid points times components times dynamic steps, and a number of variables outside
// the supported range gives 0.
TEST_F(FieldTest, TableValueCounts) {
  // Type 1 has three components: 3 x 4 points x 3 = 36. The nz of 0 does not zero the product,
  // because with two variables the third direction is not used.
  EXPECT_EQ(DbFieldTableValueCount(1, 2, 0, 0, 3, 4, 0), 36);
  EXPECT_EQ(DbFieldTableValueCount(0, 2, 0, 0, 3, 4, 0), 12);
  // Type 10 has two components per point, so the same 12 points need 24 values.
  EXPECT_EQ(DbFieldTableValueCount(10, 2, 0, 0, 3, 4, 0), 24);
  // No variables at all, and four variables in the next call, both give 0 even though the grid
  // counts are positive.
  EXPECT_EQ(DbFieldTableValueCount(1, 0, 0, 0, 3, 4, 0), 0);
  EXPECT_EQ(DbFieldTableValueCount(1, 4, 0, 0, 3, 4, 5), 0);
  // Five steps of variable 13 repeat the 36 values of the first case: 36 x 5 = 180.
  EXPECT_EQ(DbFieldTableValueCount(1, 2, 13, 5, 3, 4, 0), 180);
}

TEST_F(FieldTest, TableFieldReadWholeAndByStep) {
  // Vector table over two variables (3 x 2), 4 time steps.
  const float x[3] = {0, 1, 2}, y[2] = {5, 6}, dyn[4] = {0.0f, 0.5f, 1.0f, 2.0f};
  // Three components at 3 x 2 points make 18 values per step, and four steps make 72. Each value
  // equals its own index, so a read from a wrong offset is visible at once.
  std::vector<float> vals(3 * 6 * 4);
  for (size_t i = 0; i < vals.size(); ++i) vals[i] = static_cast<float>(i);
  int id = 0;
  // Frame 1 has to exist already, since an unknown frame is refused at creation.
  ASSERT_EQ(dbCreateField(&id, "table", 0, 1, 0, 0, 2, 0, 1, DB_FIELD_DEFN_TABLE, 2, 1, 2, 0, 0, 0, 0, "", "", "", 1,
                          13, 4, 3, 2, 0, dyn, x, y, nullptr, vals.data()),
            0);
  FieldRead f;
  ASSERT_EQ(readField(id, &f), 0);
  EXPECT_STREQ(f.name, "table");
  EXPECT_EQ(f.defn, 1);
  EXPECT_EQ(f.type, 1);
  EXPECT_EQ(f.cid, 1);
  EXPECT_EQ(f.dyn, 13);
  EXPECT_EQ(f.option, 2);
  EXPECT_EQ(f.linear, 1);
  EXPECT_EQ(f.ndyn, 4);
  EXPECT_EQ(f.nx, 3);
  EXPECT_EQ(f.ny, 2);
  EXPECT_EQ(f.nz, 0);
  EXPECT_EQ(f.k1, 0);

  // Steps 1 to 2: 2 x 18 values starting at 18, dynamic values 0.5 and 1.0.
  std::vector<float> data(36, -1), d(2, -1), xs(5, -1), ys(2, -1);
  // Steps count from 0 and both ends of the range are included. The caller's nx of 5 is a limit
  // and not a layout: the values still come back packed by the stored nx of 3, so all 36 follow on
  // from 18 without gaps.
  ASSERT_EQ(DbFGetFieldTableRange(id, 1, 2, 5, 2, 1, d.data(), xs.data(), ys.data(), nullptr, data.data()), 0);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(data[i], 18.0f + i);
  EXPECT_EQ(d[0], 0.5f);
  EXPECT_EQ(d[1], 1.0f);
  EXPECT_EQ(xs[2], 2.0f);
  EXPECT_EQ(xs[3], -1.0f);  // cut to the stored length
  // The last step may not lie before the first.
  EXPECT_EQ(DbFGetFieldTableRange(id, 2, 1, 3, 2, 1, nullptr, nullptr, nullptr, nullptr, data.data()),
            DB_STS_FIELD_LAST_STEP);
  // With four steps the highest index is 3, so 4 as the last step is one too far.
  EXPECT_EQ(DbFGetFieldTableRange(id, 0, 4, 3, 2, 1, nullptr, nullptr, nullptr, nullptr, data.data()),
            DB_STS_FIELD_LAST_STEP);
  // Both ends are out of range here, and the error of the first step is the one reported.
  EXPECT_EQ(DbFGetFieldTableRange(id, 4, 4, 3, 2, 1, nullptr, nullptr, nullptr, nullptr, data.data()),
            DB_STS_FIELD_FIRST_STEP);
  // ny 0 yields no data values.
  std::vector<float> none(4, -1);
  // A count of 0 is a successful read of nothing, so the -1 in the buffer must survive.
  ASSERT_EQ(DbFGetFieldTableRange(id, 0, 0, 3, 0, 1, nullptr, nullptr, nullptr, nullptr, none.data()), 0);
  EXPECT_EQ(none[0], -1.0f);
  int count = 0;
  EXPECT_EQ(DbFGetFieldDynValsCount(id, &count), 0);
  EXPECT_EQ(count, 4);
  std::vector<float> all(6, -1);
  // The size passed is the room in the buffer. Four values are stored, so entries 4 and 5 keep
  // their -1.
  EXPECT_EQ(DbFGetFieldDynVals(id, 6, all.data()), 0);
  EXPECT_EQ(all[3], 2.0f);
  EXPECT_EQ(all[4], -1.0f);
  // DbFGetField gives the same counts.
  int o, t, et, ei, op, ct, cid, dt, nv, i1, i2, i3, k1, k2, k3, ld, nx, ny, nz;
  char name[32];
  // This form has no outputs for the dynamic variable and its number of steps, unlike dbGetField,
  // so just the counts that both return can be compared.
  ASSERT_EQ(DbFGetField(id, name, &o, &t, &et, &ei, &op, &ct, &cid, &dt, &nv, &i1, &i2, &i3, &k1, &k2, &k3, &ld, &nx,
                        &ny, &nz),
            0);
  EXPECT_EQ(nx, 3);
  EXPECT_EQ(ny, 2);
  EXPECT_EQ(nv, 2);
}

TEST_F(FieldTest, StaticTableReadsWholeArray) {
  const float x[4] = {0, 1, 2, 3}, vals[4] = {1.5f, 2.5f, 3.5f, 4.5f};
  int id = 0;
  // Definition 1 with one variable and four x values. This create call takes no dynamic arguments,
  // so the table is static.
  ASSERT_EQ(DbFCreateField(&id, "t1", 0, 0, 0, 0, 0, 0, -1, 1, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0, 4, 0, 0, x, nullptr,
                           nullptr, vals),
            0);
  float xs[4] = {}, data[4] = {};
  // The unused y and z directions are read with a count of 1, although the table was created with
  // 0 for both.
  ASSERT_EQ(DbFGetFieldTable(id, 1, 4, 1, 1, xs, nullptr, nullptr, data), 0);
  EXPECT_EQ(std::vector<float>(data, data + 4), std::vector<float>(vals, vals + 4));
  EXPECT_EQ(xs[3], 3.0f);
  // A static table has no step 1, so a range starting there fails on its first step.
  EXPECT_EQ(DbFGetFieldTableRange(id, 1, 1, 4, 1, 1, nullptr, nullptr, nullptr, nullptr, data),
            DB_STS_FIELD_FIRST_STEP);
  // The function texts of a table field leave the buffers alone.
  char a[8] = "keep";
  EXPECT_EQ(DbFGetFieldFunction(id, 4, 4, 4, a, nullptr, nullptr), 0);
  EXPECT_STREQ(a, "keep");
}

TEST_F(FieldTest, FunctionAndFemFieldsReadBack) {
  int id = 0;
  // The sizes 5, 3 and 1 are stored as given and not measured from the texts: the first text has
  // four characters, yet k1 reads back as 5.
  ASSERT_EQ(DbFCreateField(&id, "fn", 1, 1, 0, 0, 0, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 7, 0, 0, 5, 3, 1, "'X*2", "1.0",
                           "0", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  FieldRead f;
  ASSERT_EQ(readField(id, &f), 0);
  EXPECT_EQ(f.object, 1);
  EXPECT_EQ(f.cid, -1);
  EXPECT_EQ(f.k1, 5);
  EXPECT_EQ(f.k2, 3);
  EXPECT_EQ(f.k3, 1);
  EXPECT_EQ(f.nx, 0);
  // Each buffer is zeroed and one character longer than the size asked for, so the texts end in a
  // null whether or not the call writes one.
  char t1[6] = {}, t2[4] = {}, t3[2] = {};
  ASSERT_EQ(DbFGetFieldFunction(id, 5, 3, 1, t1, t2, t3), 0);
  EXPECT_STREQ(t1, "'X*2");
  EXPECT_STREQ(t2, "1.0");
  EXPECT_STREQ(t3, "0");
  // A text longer than its size is cut to the caller's buffer.
  char small[3] = {};
  // Size 2 keeps the first two characters of the text, and the zeroed third one ends the string.
  // The texts that are not wanted are skipped with size 0 and a null pointer.
  ASSERT_EQ(DbFGetFieldFunction(id, 2, 0, 0, small, nullptr, nullptr), 0);
  EXPECT_STREQ(small, "'X");

  id = 0;
  // For this definition k1 to k3 are plain numbers and no texts go with them. Frame 0 is also kept
  // apart from -1: the function field above read back -1, this one reads back 0.
  ASSERT_EQ(DbFCreateField(&id, "fem", 0, 0, 0, 0, 0, 0, 0, DB_FIELD_DEFN_FEM, 0, 0, 0, 0, 2, 11, 12, "", "", "", 0, 0,
                           0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(readField(id, &f), 0);
  EXPECT_EQ(f.cid, 0);
  EXPECT_EQ(f.k1, 2);
  EXPECT_EQ(f.k2, 11);
  EXPECT_EQ(f.k3, 12);

  // A failed read clears its outputs, replacing the 0x5a fill of readField.
  ASSERT_EQ(readField(99, &f), DB_STS_FIELD_NOT_FOUND);
  EXPECT_STREQ(f.name, "");
  EXPECT_EQ(f.type, 0);
  EXPECT_EQ(f.nz, 0);
}

TEST_F(FieldTest, Queries) {
  // The ids are fixed and leave gaps, so the smallest and largest differ from any count. Fields 4
  // and 12 belong to object 0 and field 9 to object 1; field 12 has definition 5.
  EXPECT_EQ(plainField("f4", 0, 4), 4);
  EXPECT_EQ(plainField("f9", 1, 9, 1), 9);
  EXPECT_EQ(plainField("f12", 5, 12), 12);
  int v = -1;
  EXPECT_EQ(DbGetMaxField(&v), 0);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(DbGetMinField(&v), 0);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(DbFGetFieldId("f9", &v), 0);
  EXPECT_EQ(v, 9);
  // A failed lookup by name must leave the caller's id as it was, hence the odd start value.
  v = 77;
  EXPECT_EQ(DbFGetFieldId("nope", &v), DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(v, 77);
  char name[32] = "";
  int object = -1, defn = -1;
  EXPECT_EQ(DbFGetFieldName(9, name, &object), 0);
  EXPECT_STREQ(name, "f9");
  EXPECT_EQ(object, 1);
  EXPECT_EQ(DbFGetFieldObjMth(12, &object, &defn), 0);
  EXPECT_EQ(defn, 5);
  EXPECT_EQ(DbFGetFieldName(5, name, &object), DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(DbCountFieldsByObject(0, &v), 0);
  EXPECT_EQ(v, 2);

  // Names walk over object 0, then a walk without material fields.
  ASSERT_EQ(DbFGetAllFieldNames(0), 0);
  // The walk needs no handle from the caller, so its position is kept on the library side. The
  // call that ends this loop also closes the walk, which is why one more call reports that no walk
  // is open.
  std::vector<int> ids;
  int id = 0;
  while (DbFGetNextFieldName(&id, name) == 0) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{4, 12}));
  EXPECT_EQ(DbFGetNextFieldName(&id, name), DB_STS_FIELD_NO_WALK);
  ASSERT_EQ(DbFGetAllFieldNames(2), 0);
  // A walk with no matches still opens. Its first step reports the end and closes it, and the
  // second finds no walk.
  EXPECT_EQ(DbFGetNextFieldName(&id, name), DB_STS_FIELD_END_OF_WALK);
  EXPECT_EQ(DbFGetNextFieldName(&id, name), DB_STS_FIELD_NO_WALK);

  const int codeDefn[] = {1}, valueGeneral[] = {5};
  // Code 1 selects by definition type: value 5 matches field 12 alone.
  EXPECT_EQ(DbCountFieldsByAttr(1, codeDefn, valueGeneral, &v), 0);
  EXPECT_EQ(v, 1);
  const int codeAll[] = {4}, seven[] = {7}, zero[] = {0};
  // Under code 4 the value 7 accepts all three fields, while 0 accepts none.
  EXPECT_EQ(DbCountFieldsByAttr(1, codeAll, seven, &v), 0);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(DbCountFieldsByAttr(1, codeAll, zero, &v), 0);
  EXPECT_EQ(v, 0);
  int got[2] = {0, 0};
  int capacity = 2;
  // The capacity goes in and the number of ids comes out. Three fields match but there is room for
  // two, so the call succeeds with the two lowest ids.
  EXPECT_EQ(DbGetFieldIdsByAttr(1, codeAll, seven, &capacity, got), 0);
  EXPECT_EQ(capacity, 2);
  EXPECT_EQ(got[0], 4);
  EXPECT_EQ(got[1], 9);
}

TEST_F(FieldTest, EmptyDatabaseMaxIsZero) {
  DbLastSqlCode = -1;
  int v = -1;
  // An empty table is no error: both ends read 0, which cannot be taken for an allocated id, as 0
  // on create means that an id is wanted.
  EXPECT_EQ(DbGetMaxField(&v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(DbGetMinField(&v), 0);
  EXPECT_EQ(v, 0);
}

TEST_F(FieldTest, GeneralFieldTermsAndCatalogue) {
  const int g = plainField("gen", DB_FIELD_DEFN_GENERAL);
  const int other = plainField("other");
  // Adds term 1 of kind 3, which refers to another field and carries five characters of text. Term
  // 2 has neither a term field nor text.
  ASSERT_EQ(DbCreateGeneralField(g, other, 3, 1, 5, "abcde"), 0);
  ASSERT_EQ(DbCreateGeneralField(g, 0, 4, 2, 0, ""), 0);
  // The field already has a term 2, so adding it again is refused.
  EXPECT_EQ(DbCreateGeneralField(g, 0, 4, 2, 0, ""), DB_STS_DUPLICATE);
  int count = -1;
  EXPECT_EQ(DbCountGeneralFieldFuncs(g, &count), 0);
  EXPECT_EQ(count, 2);
  int termIds[3] = {-1, -1, -1}, lengths[3] = {-1, -1, -1};
  count = 3;
  // There is room for three terms but two exist, so the third slot keeps its -1.
  EXPECT_EQ(DbGetGeneralFieldLength(g, &count, termIds, lengths), 0);
  EXPECT_EQ(termIds[0], 1);
  EXPECT_EQ(termIds[1], 2);
  EXPECT_EQ(termIds[2], -1);
  EXPECT_EQ(lengths[0], 5);
  EXPECT_EQ(lengths[1], 0);
  int termField = -1, kind = -1;
  char text[8] = "zzzzzzz";
  // The length must equal the stored one. Asking for 4 of the 5 characters finds no term, whereas
  // the text of a function field would be cut.
  EXPECT_EQ(DbGetGeneralField(g, 1, 4, &termField, &kind, text), DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(DbGetGeneralField(g, 1, 5, &termField, &kind, text), 0);
  // Takes exactly five characters, so the check does not depend on a terminating null.
  EXPECT_EQ(std::string(text, 5), "abcde");
  EXPECT_EQ(termField, other);
  EXPECT_EQ(kind, 3);
  count = 2;
  // A field without terms reports that there are no rows and sets the count, 2 on entry, to 0.
  EXPECT_EQ(DbGetGeneralFieldLength(other, &count, termIds, lengths), DB_STS_FIELD_NO_ROWS);
  EXPECT_EQ(count, 0);

  KdbRef<AnalysisCode> code;
  // Puts analysis code 1 in place before functions are filed under it.
  ASSERT_TRUE(AnalysisCode::insert(code, 1).isOk());
  ASSERT_EQ(DbAddGeneralFieldFunc(1, 2, "A", "f1"), 0);
  ASSERT_EQ(DbAddGeneralFieldFunc(1, 2, "A", "f2"), 0);
  ASSERT_EQ(DbAddGeneralFieldFunc(1, 2, "B", "g1"), 0);
  EXPECT_EQ(DbAddGeneralFieldFunc(1, 2, "B", "g1"), DB_STS_DUPLICATE);
  // Subtypes are counted once each: A holds two functions and B one, which gives 2 and not 3.
  EXPECT_EQ(DbCountSubtypesGivenAcid(1, 2, &count), 0);
  EXPECT_EQ(count, 2);
  char subs[2][32] = {};
  count = 2;
  EXPECT_EQ(DbGetSubTypesGivenAcid(1, 2, &count, subs), 0);
  EXPECT_STREQ(subs[0], "A");
  EXPECT_STREQ(subs[1], "B");
  EXPECT_EQ(DbCountGenFldFunc(1, 2, "A", &count), 0);
  EXPECT_EQ(count, 2);
  char names[2][32] = {};
  // The count of 2 from the call above serves as the capacity here, so it must not be reset in
  // between.
  EXPECT_EQ(DbGetGenFldFunc(1, 2, "A", &count, names), 0);
  EXPECT_STREQ(names[0], "f1");
  EXPECT_STREQ(names[1], "f2");
  count = 1;
  EXPECT_EQ(DbGetGenFldFunc(1, 3, "A", &count, names), DB_STS_FIELD_NO_ROWS);
  EXPECT_EQ(count, 0);
}

TEST_F(FieldTest, ModifyReplacesTableAndKeepsFrame) {
  const float x[2] = {0, 1}, vals[2] = {1, 2};
  int id = 0;
  ASSERT_EQ(DbFCreateField(&id, "t", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0, 2, 0, 0, x, nullptr,
                           nullptr, vals),
            0);
  const float x2[3] = {0, 5, 10}, vals2[3] = {7, 8, 9};
  // Passing -1 as the frame keeps the stored frame 1. The table grows from two points to three, so
  // the old arrays have to be replaced, not overwritten in place.
  ASSERT_EQ(DbFModifyField(id, "t2", 0, 0, 0, 0, 0, 0, -1, 1, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0, 3, 0, 0, x2, nullptr,
                           nullptr, vals2),
            0);
  FieldRead f;
  ASSERT_EQ(readField(id, &f), 0);
  EXPECT_STREQ(f.name, "t2");
  EXPECT_EQ(f.cid, 1);
  EXPECT_EQ(f.nx, 3);
  float data[3] = {};
  // The third value had no counterpart in the old table, so reading 9 shows that the new array is
  // in use.
  ASSERT_EQ(DbFGetFieldTable(id, 1, 3, 1, 1, nullptr, nullptr, nullptr, data), 0);
  EXPECT_EQ(data[2], 9.0f);
  // The type of a field cannot change; nothing is written.
  EXPECT_EQ(DbFModifyField(id, "t3", 0, 1, 0, 0, 0, 0, -1, 1, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0, 3, 0, 0, x2, nullptr,
                           nullptr, vals2),
            DB_STS_FIELD_TYPE_CHANGE);
  EXPECT_EQ(DbFModifyField(55, "t3", 0, 0, 0, 0, 0, 0, -1, 1, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0, 3, 0, 0, x2, nullptr,
                           nullptr, vals2),
            DB_STS_FIELD_NOT_FOUND);
  // Both refused calls carried the name "t3", so finding "t2" shows that not even the name was
  // written.
  ASSERT_EQ(readField(id, &f), 0);
  EXPECT_STREQ(f.name, "t2");
}

TEST_F(FieldTest, Rename) {
  plainField("a");
  plainField("b");
  // A taken name is reported as a duplicate here, whereas creating a field gives the name-in-use
  // status.
  EXPECT_EQ(DbModifyFieldName("a", "b"), DB_STS_DUPLICATE);
  EXPECT_EQ(DbModifyFieldName("zz", "c"), DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(DbModifyFieldName("a", "c"), 0);
  int id = 0;
  // The field keeps id 1 under its new name, so references by id stay valid.
  EXPECT_EQ(DbFGetFieldId("c", &id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(DbFGetFieldId("a", &id), DB_STS_FIELD_NOT_FOUND);
}

TEST_F(FieldTest, DeleteRefusedWhileReferenced) {
  // Field `used` will be held by a material property and `term` by a term of `gen`, two separate
  // kinds of reference that each block deletion.
  const int used = plainField("used");
  const int gen = plainField("gen", DB_FIELD_DEFN_GENERAL);
  const int term = plainField("term");
  ASSERT_EQ(DbCreateGeneralField(gen, term, 0, 1, 3, "abc"), 0);
  KdbRef<MaterialLinearity> l;
  KdbRef<MaterialDirectionality> d;
  // The material below is created with 1 in its code arguments, so these rows are inserted first.
  ASSERT_TRUE(MaterialLinearity::insert(l, std::int16_t{1}).isOk());
  ASSERT_TRUE(MaterialDirectionality::insert(d, std::int16_t{1}).isOk());
  int matId = 0;
  ASSERT_EQ(DbFCreateMaterial("steel", "", 1, 1, 1, 0, &matId), 0);
  const int prop = 2;
  const float value = 1.0f;
  ASSERT_EQ(DbCreateMaterialPropValue(matId, &prop, &used, &value, 1), 0);

  EXPECT_EQ(DbFDeleteField(used), DB_STS_FIELD_IN_USE);
  EXPECT_EQ(DbFDeleteField(term), DB_STS_FIELD_IN_USE);
  EXPECT_EQ(DbFDeleteField(404), DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(fieldCount(), 3);
  char name[32];
  int object;
  // The refused field can still be read by its id.
  EXPECT_EQ(DbFGetFieldName(used, name, &object), 0);

  // Deleting the general field takes its terms; then its term field is free.
  EXPECT_EQ(DbFDeleteField(gen), 0);
  // Counts the terms of all fields, which works because `gen` is the one field that has any.
  EXPECT_EQ(FieldGeneral::getCount(), 0);
  EXPECT_EQ(DbFDeleteFieldF(term), 0);
  EXPECT_EQ(fieldCount(), 1);
}

// Stores a beam section of (kind, value) pairs as the section library lays
// it out.
void storeSection(int id, const char* type, const std::vector<std::pair<int, int>>& pairs) {
  void* address = nullptr;
  const int n = static_cast<int>(pairs.size());
  // Each pair is two 32-bit integers, so three pairs take 24 bytes after the fixed part. A failed
  // ASSERT leaves this helper and not the calling test, and it requires the helper to return void.
  ASSERT_EQ(DbMemInsertBeamSection(id, DB_BEAM_SECTION_FIXED_BYTES + 8 * n, &address), 0);
  auto* rec = static_cast<DbBeamSectionRecord*>(address);
  std::strncpy(rec->typeName, type, sizeof rec->typeName - 1);
  std::snprintf(rec->name, sizeof rec->name, "sect%d", id);
  rec->valueCount = n;
  rec->valueSize = 8;
  // The pairs start directly behind the fixed part and follow each other every 8 bytes, matching
  // valueSize.
  auto* values = static_cast<unsigned char*>(address) + DB_BEAM_SECTION_FIXED_BYTES;
  for (int i = 0; i < n; ++i) {
    const int32_t pair[2] = {pairs[static_cast<size_t>(i)].first, pairs[static_cast<size_t>(i)].second};
    std::memcpy(values + 8 * i, pair, sizeof pair);
  }
}

TEST_F(FieldTest, DeleteRefusedWhileABeamSectionHoldsTheField) {
  const int dim = plainField("dim");
  const int outline = plainField("outline");
  const int realBits = plainField("realBits");
  // Section 4 gives a dimension by field `dim` (kind 7) and one as a real
  // whose bits equal the id of `realBits` (kind 3); the outline section holds
  // the pair (7, outline) among its outline data.
  storeSection(4, "I", {{3, 0x40000000}, {3, realBits}, {7, dim}});
  storeSection(2, "ARBITRARY", {{7, outline}, {7, outline}});
  // The pair (7, dim) in section 4 is a real reference, so this delete is refused.
  EXPECT_EQ(DbFDeleteField(dim), DB_STS_FIELD_IN_USE);
  EXPECT_EQ(fieldCount(), 3);
  // The same kind 7 does not count in an ARBITRARY section, and the next delete shows that a
  // matching number under kind 3 does not count either.
  EXPECT_EQ(DbFDeleteField(outline), 0);
  EXPECT_EQ(DbFDeleteField(realBits), 0);
  // With the section gone the field is free.
  ASSERT_EQ(DbMemDeleteBeamSection(4), 0);
  EXPECT_EQ(DbFDeleteField(dim), 0);
  EXPECT_EQ(fieldCount(), 0);
}

}  // namespace
