// Database parameters.
#include "db/param/dbparam.h"

#include <string>

#include "tests/db/pref/dbmodeltest.h"

using dbmodeltest::ModelDbTest;
using dbmodeltest::NoCurrentDb;
using dbtest::MessageCapture;

namespace {

class DbParamTest : public ModelDbTest {
 protected:
  // Doubling and tripling the default value lets a test notice swapped outputs. A failed ASSERT
  // returns from this helper only, so the calling test carries on.
  static void addParam(int id, const std::string& label, double value, int fieldId = 0) {
    KdbRef<Param> p;
    ASSERT_TRUE(Param::insert(p, id).isOk());
    ASSERT_TRUE(p->set_label(label.c_str()).isOk());
    ASSERT_TRUE(p->set_externLabel(("ext_" + label).c_str()).isOk());
    ASSERT_TRUE(p->set_description(("about " + label).c_str()).isOk());
    ASSERT_TRUE(p->set_category(3).isOk());
    ASSERT_TRUE(p->set_defaultValue(value).isOk());
    ASSERT_TRUE(p->set_regenValue(value * 2).isOk());
    ASSERT_TRUE(p->set_modValue(value * 3).isOk());
    ASSERT_TRUE(p->set_useCount(4).isOk());
    ASSERT_TRUE(p->set_fieldId(fieldId).isOk());
    ASSERT_TRUE(p.update().isOk());
  }
};

TEST_F(DbParamTest, CountAndIds) {
  int count = -1;
  EXPECT_EQ(DbGetNumParams(&count), 0);
  EXPECT_EQ(count, 0);
  // Ids are added as 7, 3, 12 so that the ascending result cannot be mistaken for insertion order.
  addParam(7, "a", 1.0);
  addParam(3, "b", 1.0);
  addParam(12, "c", 1.0);
  EXPECT_EQ(DbGetNumParams(&count), 0);
  EXPECT_EQ(count, 3);

  // The array has more room than there are parameters: the two slots after the third id keep -1,
  // so no end marker is written.
  int ids[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(DbGetParamIds(5, ids), 0);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 7);
  EXPECT_EQ(ids[2], 12);
  EXPECT_EQ(ids[3], -1);
  EXPECT_EQ(ids[4], -1);

  // The size passed is 2 while the array holds 3, which makes the last slot a guard against
  // writing past the limit. The two lowest ids are returned.
  int two[3] = {-1, -1, -1};
  EXPECT_EQ(DbGetParamIds(2, two), 0);
  EXPECT_EQ(two[0], 3);
  EXPECT_EQ(two[1], 7);
  EXPECT_EQ(two[2], -1);
  // With size 0 a null array is accepted.
  EXPECT_EQ(DbGetParamIds(0, nullptr), 0);
}

TEST_F(DbParamTest, RecordValues) {
  addParam(5, "thickness", 0.1, 44);
  char label[DB_PARAM_TEXT_SIZE], ext[DB_PARAM_TEXT_SIZE], desc[DB_PARAM_TEXT_SIZE];
  int category = 0, uses = 0;
  float def = 0, regen = 0, mod = 0;
  ASSERT_EQ(DbGetParam(5, label, ext, desc, &category, &def, &regen, &mod, &uses), 0);
  EXPECT_STREQ(label, "thickness");
  EXPECT_STREQ(ext, "ext_thickness");
  EXPECT_STREQ(desc, "about thickness");
  EXPECT_EQ(category, 3);
  EXPECT_EQ(def, 0.1f);
  // The value is stored as a double and narrowed on reading, so the expectation is computed in
  // double and narrowed last. Multiplying 0.1f instead could round differently.
  EXPECT_EQ(regen, static_cast<float>(0.2));
  EXPECT_EQ(mod, static_cast<float>(0.1 * 3));
  EXPECT_EQ(uses, 4);
  int field = 0;
  EXPECT_EQ(DbGetParamField(5, &field), 0);
  EXPECT_EQ(field, 44);
  // Each output pointer may be null; the status is still returned.
  EXPECT_EQ(DbGetParam(5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(DbParamTest, LongTextsAreCutToTheBuffer) {
  addParam(6, std::string(300, 'x'), 1.0);
  char label[DB_PARAM_TEXT_SIZE], ext[DB_PARAM_TEXT_SIZE], desc[DB_PARAM_TEXT_SIZE];
  ASSERT_EQ(DbGetParam(6, label, ext, desc, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // Of 300 characters 255 remain, followed by a terminating zero. The external label, 304
  // characters with its prefix, is cut to the same length.
  EXPECT_EQ(std::string(label), std::string(255, 'x'));
  EXPECT_EQ(std::string(ext).size(), 255u);
}

TEST_F(DbParamTest, UnknownIdLeavesOutputsUntouched) {
  addParam(5, "p", 1.0);
  MessageCapture capture;
  char label[DB_PARAM_TEXT_SIZE] = "keep", ext[DB_PARAM_TEXT_SIZE] = "keep", desc[DB_PARAM_TEXT_SIZE] = "keep";
  int category = -1, uses = -1, field = -1;
  float def = -1, regen = -1, mod = -1;
  EXPECT_EQ(DbGetParam(99, label, ext, desc, &category, &def, &regen, &mod, &uses), DB_STS_PARAM_NOT_FOUND);
  EXPECT_EQ(DbGetParamField(99, &field), DB_STS_PARAM_NOT_FOUND);
  EXPECT_STREQ(label, "keep");
  EXPECT_STREQ(ext, "keep");
  EXPECT_STREQ(desc, "keep");
  EXPECT_EQ(category, -1);
  EXPECT_EQ(uses, -1);
  EXPECT_EQ(field, -1);
  EXPECT_EQ(def, -1);
  EXPECT_EQ(regen, -1);
  EXPECT_EQ(mod, -1);
  // An unknown id is an ordinary result: it produces a status, but no message and no pending
  // abort.
  EXPECT_TRUE(MessageCapture::lines().empty());
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST_F(DbParamTest, RefusedDatabaseAborts) {
  addParam(5, "p", 1.0);
  struct Case {
    const char* text;
    int (*call)();
  };
  // Lambdas without captures convert to plain function pointers, so each row carries its own call.
  // The text is the wording reported, which is not always the name of the function called.
  const Case cases[] = {
      {"DbAbort during DbGetConfigLabels",
       [] {
         int ids[2];
         return DbGetParamIds(2, ids);
       }},
      {"DbAbort during DbGetParam",
       [] { return DbGetParam(5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"DbAbort during DbGetParam",
       [] {
         int f;
         return DbGetParamField(5, &f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The pending flag outlasts a row; if it were left set, the check below would pass without a
    // new abort.
    dbClearAbortPending();
    MessageCapture capture;
    {
      NoCurrentDb hidden;
      EXPECT_EQ(c.call(), DB_STS_ABORT);
    }
    // The checks run after the inner block has restored the current database.
    EXPECT_EQ(DbIsAbortPending(), 1);
    EXPECT_EQ(capture.count(std::string("; ") + c.text + ". Occurred in file dbparam.cpp"), 1);
  }
  dbClearAbortPending();
  int count = -1;
  {
    NoCurrentDb hidden;
    // Unlike the calls in the table, the count returns 0 without a database and writes 0 over the
    // -1.
    EXPECT_EQ(DbGetNumParams(&count), 0);
  }
  EXPECT_EQ(count, 0);
  int ids[1] = {-1};
  // Reading works again once the database is back, and parameter 5 is still there.
  EXPECT_EQ(DbGetParamIds(1, ids), 0);
  EXPECT_EQ(ids[0], 5);
}

}  // namespace
