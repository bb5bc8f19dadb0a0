// Material property records read from the database.
#include "materials/util/comp/matproprec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kdb/kdb.h"
#include "tests/materials/util/comp/matcomptest.h"

namespace {

// Checks how stored property values become a complete material record, and which gaps are
// tolerated, reported or refused. Some tests go through the database with the read helper, others
// hand word, field and value arrays straight to the record builder. The report flag is passed by
// pointer and cleared once a soft failure has been posted, so a test sets it to 1 again before
// expecting another message. Field services are global and are replaced for one test, and the
// analysis code that decides a property name is taken from the database.
class MatPropRecordTest : public matcomptest::CompositeDbTest {
 protected:
  int read(int id, const char* name, int dir, MatModelFlags* models, int* report, MatPropRecord* rec,
           int* fieldDefined) {
    // Whether the material has values is asked of the database first and handed on, so a material
    // without values takes the reader's empty path.
    int hasValues = 0;
    EXPECT_EQ(DbFGetMaterialFull(id, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &hasValues), 0);
    return MAT_GET_PROP_RECORD(id, name, dir, 0, hasValues, models, report, fieldDefined, rec);
  }
};

TEST_F(MatPropRecordTest, PlainValuesGiveACompleteRecordWithoutUndefinedWords) {
  // Word 121 is one past the 120-word record that nullRecord builds; the read must still succeed
  // with it present.
  const int steel = material("steel", 1, {{1, 20.0f}, {2, 200.0f}, {5, 0.25f}, {16, 7.8f}, {121, 5.0f}});
  matcomptest::MessageRecorder messages;
  MatModelFlags models;
  int report = 1, fieldDefined = -1;
  MatPropRecord rec;
  ASSERT_EQ(read(steel, "steel", 1, &models, &report, &rec, &fieldDefined), 0);
  EXPECT_EQ(fieldDefined, 0);
  EXPECT_EQ(report, 1);
  EXPECT_TRUE(messages.codes().empty());
  for (float v : rec.w) EXPECT_FALSE(MatIsNullReal(v));
  EXPECT_EQ(rec.word(1), 20.0f);
  // The shear modulus is filled in from E and NU: 200 / (2 * 1.25) = 80.
  EXPECT_NEAR(rec.word(8), 80.0f, 1e-3);
  EXPECT_EQ(rec.word(16), 7.8f);
  EXPECT_EQ(rec.word(30), 0.0f) << "unset words read 0";
  // The first stiffness term is lambda + 2G. Lambda is 200 * 0.25 / (1.25 * 0.5) = 80, so 80 + 160
  // = 240.
  EXPECT_NEAR(rec.word(54), 240.0f, 1e-2);
  EXPECT_EQ(models.noneElastic, 0);
  EXPECT_EQ(models.allElastic, 1);
}

TEST_F(MatPropRecordTest, SoftFailuresAreReportedOnce) {
  const int empty = material("empty", 1, {});
  const int steel = material("steel", 1, {{2, 200.0f}, {5, 0.25f}});
  matcomptest::MessageRecorder messages;
  MatModelFlags models;
  int report = 1, fd = 0;
  MatPropRecord rec;
  // A material without values still returns 0; the message and the cleared report flag are the
  // signs of the failure.
  ASSERT_EQ(read(empty, "empty", 1, &models, &report, &rec, &fd), 0);
  EXPECT_TRUE(messages.posted(28003086));
  EXPECT_EQ(report, 0);
  // The flag is still 0 from the call before, so even a good material yields a zeroed record and
  // no second message.
  ASSERT_EQ(read(steel, "steel", 1, &models, &report, &rec, &fd), 0);
  EXPECT_EQ(rec.word(2), 0.0f) << "zeroed without being read";
  EXPECT_EQ(messages.codes().size(), 1u);

  const int plastic = material("plastic", 1, {{2, 3.0f}, {5, 0.3f}}, 500);
  // Set again, otherwise the next failure would pass without a message.
  report = 1;
  ASSERT_EQ(read(plastic, "plastic", 1, &models, &report, &rec, &fd), 0);
  EXPECT_TRUE(messages.posted(28003085)) << "neither an elastic model nor model 10";
  EXPECT_EQ(report, 0);

  const int bare = material("bare", 1, {{2, 3.0f}}, 0);
  report = 1;
  // A missing constitutive model is a hard failure: the call returns 1, unlike the soft cases
  // above.
  EXPECT_EQ(read(bare, "bare", 1, &models, &report, &rec, &fd), 1);
  EXPECT_TRUE(messages.posted(28003084)) << "no constitutive model";
}

TEST_F(MatPropRecordTest, FieldDefinedAndIncompleteProperties) {
  int id = material("graded", 1, {{2, 200.0f}, {5, 0.25f}});
  const int words[] = {16};
  const int fields[] = {7};
  const float values[] = {1.0f};
  // Density is tied to field 7 here, so the value 1 stored beside it must not reach the record.
  ASSERT_EQ(DbCreateMaterialPropValue(id, words, fields, values, 1), 0);
  matcomptest::MessageRecorder messages;
  MatModelFlags models;
  int report = 1, fd = 0;
  MatPropRecord rec;
  ASSERT_EQ(read(id, "graded", 1, &models, &report, &rec, &fd), 0);
  EXPECT_EQ(rec.word(16), 0.0f) << "a field that cannot be reduced stays 0";
  EXPECT_EQ(messages.count(28004437), 2) << "posted by the build and once more by the reader";
  EXPECT_EQ(fd, 0) << "only elastic members count as field-defined";

  // The build's own flags: a field-defined elastic member.
  const int ids[] = {2, 5};
  // Now word 2, an elastic member, carries the field, so both output flags have to be set.
  const int fids[] = {7, 0};
  const float vals[] = {0.0f, 0.3f};
  int nonConstant = 0;
  ASSERT_EQ(MAT_BUILD_PROP_RECORD("x", 1, ids, fids, vals, 2, 1, 1, &rec, 0, &fd, &nonConstant), 0);
  EXPECT_EQ(fd, 1);
  EXPECT_EQ(nonConstant, 1);

  // Cleared so that the code checked next can come from this build alone.
  messages.codes().clear();
  const int eOnly[] = {2};
  const int noField[] = {0};
  const float e[] = {200.0f};
  // An isotropic material with E but no NU is reported, yet the build still returns 0.
  ASSERT_EQ(MAT_BUILD_PROP_RECORD("e-only", 1, eOnly, noField, e, 1, 1, 1, &rec, 0, &fd, &nonConstant), 0);
  EXPECT_TRUE(messages.posted(28003080)) << "the invalid-property message naming NU";
  EXPECT_EQ(MatInvalidPropName(1, 4, 1), "NU");
  EXPECT_EQ(MatInvalidPropName(1, 10, 2), "NU13");
  // Under the four analysis codes that call it so, the third Poisson's ratio
  // is NU31; under any other, NU13.
  const auto underCode = [](int id, const char* name) {
    // The code is inserted and named only if the lookup finds none, so an id that already exists
    // keeps its stored name.
    KdbRef<AnalysisCode> code;
    if (!AnalysisCode::lookup(code, id).isOk() || code.isNull()) {
      EXPECT_TRUE(AnalysisCode::insert(code, id).isOk());
      EXPECT_TRUE(code->set_name(name).isOk());
      EXPECT_TRUE(code.update().isOk());
    }
    // MatInvalidPropName takes no analysis code as an argument. Its answer follows the default
    // code in control record 1, which each call of this lambda replaces.
    KdbRef<ControlInfo> info;
    EXPECT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    EXPECT_TRUE(info->set_defaultAnalCode(code).isOk());
    EXPECT_TRUE(info.update().isOk());
    return MatInvalidPropName(1, 10, 2);
  };
  EXPECT_EQ(underCode(41, "TKV.Stavrik"), "NU31");
  EXPECT_EQ(underCode(42, "COSMIC/STAVRIK"), "NU31");
  EXPECT_EQ(underCode(43, "VOSK"), "NU31");
  EXPECT_EQ(underCode(44, "VOSK K5"), "NU31");
  // The whole name has to match: this one begins with VOSK but is not one of the four.
  EXPECT_EQ(underCode(45, "VOSK K6"), "NU13");
  EXPECT_EQ(underCode(46, "vosk"), "NU13") << "case is kept";
  EXPECT_EQ(MatInvalidPropName(2, 13, 3), "C14");
  EXPECT_EQ(MatInvalidPropName(6, 2, 3), "KAPPA12");
  // The same arrays with 9 in place of 1 as the second argument fail outright instead of being
  // reported and accepted.
  ASSERT_EQ(MAT_BUILD_PROP_RECORD("bad", 9, eOnly, noField, e, 1, 1, 1, &rec, 0, &fd, &nonConstant), 1);
  EXPECT_TRUE(messages.posted(28003083));
}

TEST_F(MatPropRecordTest, ModelMixQueries) {
  matcomptest::MessageRecorder messages;
  MatModelFlags mixed;
  // Neither all elastic nor none elastic: some materials are and some are not, which is the case
  // that raises the question.
  mixed.allElastic = 0;
  mixed.noneElastic = 0;
  int any = -1;
  EXPECT_EQ(MAT_CHECK_MODEL_MIX(mixed, 1, &any), 0) << "answered yes";
  EXPECT_EQ(any, 1);
  EXPECT_TRUE(messages.posted(28003097));
  // Must follow the recorder's construction, which resets the answer to 0.
  matcomptest::MessageRecorder::answerIndex() = 1;
  EXPECT_EQ(MAT_CHECK_MODEL_MIX(mixed, 1, &any), 1) << "answered no";
  // The answer is still no, yet the call succeeds: with the report flag clear the answer plays no
  // part.
  EXPECT_EQ(MAT_CHECK_MODEL_MIX(mixed, 0, &any), 0) << "report flag clear";
  MatModelFlags agree;
  agree.allElastic = 0;
  EXPECT_EQ(MAT_CHECK_MODEL_MIX(agree, 1, &any), 0);
  EXPECT_EQ(any, 0);
}

TEST(MatPropRecordUtil, NamesListsAndCopies) {
  char dir[20];
  MAT_DIRECTIONALITY_NAME(4, dir, 20);
  // The result fills all 20 characters, 14 of text and 6 blanks, with no terminator, hence the
  // explicit length.
  EXPECT_EQ(std::string(dir, 20), "2D orthotropic      ");
  char names[4 * 32];
  std::memset(names, ' ', sizeof names);
  const char* in[] = {"b", "a", "b", "c"};
  for (int i = 0; i < 4; ++i) std::memcpy(names + i * 32, in[i], 1);
  // The count goes in as 4 and comes back as 3, because b occurs twice.
  int n = 4;
  MAT_SORT_UNIQUE_NAMES(names, &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(names[0], 'a');
  EXPECT_EQ(names[32], 'b');
  EXPECT_EQ(names[64], 'c');
  const int list[] = {5, 9, 2};
  // Positions count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(MAT_FIND_INT(9, list, 3), 2);
  EXPECT_EQ(MAT_FIND_INT(4, list, 3), 0);
  const float src[2] = {MatNullReal(), 3.0f};
  float dst[2];
  MAT_COPY_NULL_AS_ZERO(src, dst, 2);
  EXPECT_EQ(dst[0], 0.0f);
  EXPECT_EQ(dst[1], 3.0f);
}

}  // namespace

namespace {

// Field services that report field 7 as evaluable (E at the temperature
// times 2) and field 8 as evaluable but failing.
int matPropTestKind(int fieldId, int* kind) {
  *kind = (fieldId == 7 || fieldId == 8) ? 1 : 2;
  return 0;
}
// Field 8 fails without writing the value, so the caller has nothing to use.
int matPropTestEvaluate(int fieldId, float temperature, float* value) {
  if (fieldId == 8) return 1;
  *value = 2.0f * temperature;
  return 0;
}

TEST_F(MatPropRecordTest, FieldsEvaluatedAtTheReferenceTemperature) {
  const MatFieldServices services{matPropTestKind, matPropTestEvaluate};
  // The services are shared by the whole process; the previous ones are kept so they can be put
  // back at the end.
  const MatFieldServices* previous = MatSetFieldServices(&services);
  matcomptest::MessageRecorder messages;
  MatPropRecord rec;
  int fd = 0, nc = 0;
  const int ids[] = {1, 2, 5};
  const int fields[] = {0, 7, 0};
  const float values[] = {100.0f, 0.0f, 0.25f};
  ASSERT_EQ(MAT_BUILD_PROP_RECORD("t", 1, ids, fields, values, 3, 1, 1, &rec, 0, &fd, &nc), 0);
  // Word 1 holds 100, so the test service returns 2 * 100 = 200.
  EXPECT_EQ(rec.word(2), 200.0f) << "evaluated at word 1";
  EXPECT_EQ(nc, 0);
  EXPECT_TRUE(messages.codes().empty()) << "the first property is word 1 without a field";

  const int ids2[] = {2, 5};
  const int fields2[] = {7, 0};
  // values + 1 skips the temperature, pairing word 2 with 0 and word 5 with 0.25. The build still
  // succeeds and the message tells that the temperature was missing.
  ASSERT_EQ(MAT_BUILD_PROP_RECORD("t", 1, ids2, fields2, values + 1, 2, 1, 1, &rec, 0, &fd, &nc), 0);
  EXPECT_TRUE(messages.posted(28004435)) << "evaluated at 0 without a reference temperature";

  const int fields3[] = {0, 8, 0};
  // A field that is evaluable but fails stops the build, unlike a field that cannot be reduced.
  EXPECT_EQ(MAT_BUILD_PROP_RECORD("t", 1, ids, fields3, values, 3, 1, 1, &rec, 0, &fd, &nc), 1);
  EXPECT_TRUE(messages.posted(28004438));
  (void)MatSetFieldServices(previous);
}

}  // namespace
