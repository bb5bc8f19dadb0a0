/*
 * Exercises a process-wide store of named, typed preferences through its setters, getters and list
 * functions. A first set creates an entry and fixes its type; later calls must agree with that
 * type or get a status code back. Entries form a linked list whose order some tests check through
 * the next pointers. Two logical names are also mirrored in global flags.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pref/env/env_pref.h"

namespace {

class EnvPrefTest : public ::testing::Test {
 protected:
  // The store outlives each test, so a name left behind with another type would make a later set
  // fail.
  void TearDown() override { EnvPrefFreeAll(); }
};

}  // namespace

TEST_F(EnvPrefTest, TypedValues) {
  EXPECT_EQ(EnvPrefSetInt("count", 12), 0);
  EXPECT_EQ(EnvPrefSetReal("tol", 0.25f), 0);
  EXPECT_EQ(EnvPrefSetLogical("flag", 1), 0);
  EXPECT_EQ(EnvPrefSetString("label", "abc"), 0);
  int i = 0, l = 0;
  float r = 0;
  char buf[8];
  EXPECT_EQ(EnvPrefGetInt("count", &i), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(EnvPrefGetReal("tol", &r), 0);
  // 0.25 is exact in binary, so plain equality is enough here.
  EXPECT_EQ(r, 0.25f);
  EXPECT_EQ(EnvPrefGetLogical("flag", &l), 0);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(EnvPrefGetString("label", sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(EnvPrefSetInt("count", -3), 0);
  EXPECT_EQ(EnvPrefGetInt("count", &i), 0);
  EXPECT_EQ(i, -3);
}

TEST_F(EnvPrefTest, StatusCodes) {
  int i = 77;
  float r = 1.5f;
  char buf[4];
  EXPECT_EQ(EnvPrefGetInt("absent", &i), ENV_PREF_NOT_FOUND);
  // A failed get leaves the caller's variable untouched, hence the 77 set beforehand.
  EXPECT_EQ(i, 77);
  EnvPrefSetReal("realpref", 2.0f);
  EXPECT_EQ(EnvPrefGetInt("realpref", &i), ENV_PREF_WRONG_TYPE);
  EXPECT_EQ(EnvPrefSetInt("realpref", 3), ENV_PREF_WRONG_TYPE);
  // The refused integer set must not have altered the stored 2.0.
  EXPECT_EQ(EnvPrefGetReal("realpref", &r), 0);
  EXPECT_EQ(r, 2.0f);
  EXPECT_EQ(EnvPrefSetString("realpref", "x"), ENV_PREF_WRONG_TYPE);
  EnvPrefSetString("text", "abcd");
  EXPECT_EQ(EnvPrefGetString("text", 3, buf), ENV_PREF_BUFFER_SHORT);
  // The value and its terminator must both fit.
  EXPECT_EQ(EnvPrefGetString("text", 4, buf), ENV_PREF_BUFFER_SHORT);
  char ok[5];
  EXPECT_EQ(EnvPrefGetString("text", 5, ok), 0);
  EXPECT_STREQ(ok, "abcd");
  EXPECT_EQ(EnvPrefGetLogical("text", &i), ENV_PREF_WRONG_TYPE);
}

TEST_F(EnvPrefTest, CreateFindDelete) {
  // For a string the last argument is its length: 3 gives three blanks and a terminator.
  EnvPref* p = EnvPrefCreate("blank", ENV_PREF_STRING, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->value.s, "   ");
  EXPECT_STREQ(p->name, "blank");
  // A name already in use is refused with null, even when the type differs.
  EXPECT_EQ(EnvPrefCreate("blank", ENV_PREF_INT, 0), nullptr);
  EnvPref* q = EnvPrefCreate("num", ENV_PREF_INT, 0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->value.i, 0);
  EXPECT_EQ(EnvPrefFind("num"), q);
  EXPECT_EQ(EnvPrefFind("NUM"), nullptr);  // names are exact
  EnvPrefDelete("num");
  EXPECT_EQ(EnvPrefFind("num"), nullptr);
  // Deleting an absent name must leave the rest of the list alone.
  EnvPrefDelete("num");
  EXPECT_EQ(EnvPrefFind("blank"), p);
  EXPECT_EQ(p->next, nullptr);
}

TEST_F(EnvPrefTest, StringOfNewLengthMovesToEnd) {
  EnvPrefSetString("first", "aa");
  EnvPrefSetInt("second", 1);
  EXPECT_EQ(EnvPrefFind("first")->next, EnvPrefFind("second"));
  EXPECT_EQ(EnvPrefSetString("first", "bb"), 0);  // same length: stays in place
  EXPECT_EQ(EnvPrefFind("first")->next, EnvPrefFind("second"));
  // Growing from 2 to 6 characters puts the entry last, so entries are looked up afresh after the
  // set.
  EXPECT_EQ(EnvPrefSetString("first", "longer"), 0);
  EXPECT_EQ(EnvPrefFind("second")->next, EnvPrefFind("first"));
  EXPECT_EQ(EnvPrefFind("first")->next, nullptr);
  char buf[16];
  EXPECT_EQ(EnvPrefGetString("first", sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "longer");
  // An empty value needs just one byte, for its terminator.
  EXPECT_EQ(EnvPrefSetString("first", ""), 0);
  EXPECT_EQ(EnvPrefGetString("first", 1, buf), 0);
  EXPECT_STREQ(buf, "");
}

TEST_F(EnvPrefTest, IdSpaceFlags) {
  EXPECT_EQ(EnvPrefSetLogical("elements_mpcs_share_id_space", 1), 0);
  EXPECT_EQ(EnvPrefShareIdSpaceFlag, 1);
  EXPECT_EQ(EnvPrefWarnIdConflictFlag, 0);
  EXPECT_EQ(EnvPrefSetLogical("elements_mpcs_warn_if_ids_conflict", 1), 0);
  EXPECT_EQ(EnvPrefWarnIdConflictFlag, 1);
  EXPECT_EQ(EnvPrefSetLogical("elements_mpcs_share_id_space", 0), 0);
  EXPECT_EQ(EnvPrefShareIdSpaceFlag, 0);
  EXPECT_EQ(EnvPrefSetLogical("other_flag", 1), 0);
  EXPECT_EQ(EnvPrefShareIdSpaceFlag, 0);
  // The warn flag is still 1 here; clearing it keeps the earlier check for 0 valid if the test is
  // repeated.
  EnvPrefSetLogical("elements_mpcs_warn_if_ids_conflict", 0);
}
