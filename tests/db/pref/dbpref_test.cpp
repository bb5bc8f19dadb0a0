// Preferences: typed reads and writes, the read cache and change events.
#include "db/pref/dbpref.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbevents.h"
#include "tests/db/pref/dbmodeltest.h"

using dbmodeltest::ModelDbTest;
using dbmodeltest::NoCurrentDb;
using dbtest::MessageCapture;

namespace {

// Records the preference events posted during a test and keeps the read cache from carrying over
// between tests.
class DbPrefTest : public ModelDbTest {
 protected:
  // A read with id 0 empties the cache, which is not tied to one database: an entry left by an
  // earlier test could otherwise answer for the same id here. The listener is added once the
  // database is open.
  void SetUp() override {
    ModelDbTest::SetUp();
    (void)DbFGetPref(0, 0, nullptr, nullptr, nullptr, nullptr);
    listener_ = DbEventListenerAdd(DB_EVENT_PREFERENCE, &DbPrefTest::onEvent, this);
    ASSERT_NE(listener_, nullptr);
  }
  // The listener holds a pointer to this fixture, so it is removed first. The cache is emptied
  // before the base class ends the session.
  void TearDown() override {
    DbEventListenerRemove(listener_);
    (void)DbFGetPref(0, 0, nullptr, nullptr, nullptr, nullptr);
    ModelDbTest::TearDown();
  }
  // Static because listeners are plain function pointers; self is the fixture passed at
  // registration.
  static int onEvent(void* event, void* self) {
    const DbEvent* e = static_cast<const DbEvent*>(event);
    static_cast<DbPrefTest*>(self)->events_.push_back({e->type, e->action, e->id});
    return 0;
  }
  // Changes a stored integer behind the functions' back.
  static void storeIntDirectly(int id, int value) {
    // Writing through the record posts no event and leaves the cache alone, so a cached read keeps
    // giving the old value. The tests use that to tell cache from database.
    KdbRef<Preference> pref;
    ASSERT_TRUE(Preference::lookup(pref, id).isOk());
    ASSERT_TRUE(pref->set_intPref(value).isOk());
    ASSERT_TRUE(pref.update().isOk());
  }
  // Reads the type from the record, since the read functions do not return it. The check is an
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  static int storedDataType(int id) {
    KdbRef<Preference> pref;
    EXPECT_TRUE(Preference::lookup(pref, id).isOk());
    return pref->dataType();
  }

  struct Seen {
    int type, action, id;
  };
  std::vector<Seen> events_;
  DbEventListenerItem* listener_ = nullptr;
};

TEST_F(DbPrefTest, AddedValuesReadBackByType) {
  ASSERT_EQ(DbFAddPref(10, DB_PREF_INT, 42, 0, 0.0f, nullptr), 0);
  ASSERT_EQ(DbFAddPref(11, DB_PREF_LOGICAL, 0, -1, 0.0f, nullptr), 0);
  ASSERT_EQ(DbFAddPref(303, DB_PREF_REAL, 0, 0, 0.005f, nullptr), 0);
  ASSERT_EQ(DbFAddPref(12, DB_PREF_CHAR, 0, 0, 0.0f, "shaded"), 0);

  int i = 0, l = 0;
  float r = 0.0f;
  char s[64] = "";
  EXPECT_EQ(DbFGetIntPref(10, &i), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(DbFGetLogicalPref(11, &l), 0);
  EXPECT_EQ(l, -1);  // sign-widened
  EXPECT_EQ(DbFGetRealPref(303, &r), 0);
  EXPECT_EQ(r, 0.005f);
  EXPECT_EQ(DbFGetCharPref(12, s), 0);
  EXPECT_STREQ(s, "shaded");
  EXPECT_EQ(storedDataType(12), DB_PREF_CHAR);

  // Only the field chosen by the type is written: the others read as empty.
  i = l = 7;
  r = 7.0f;
  std::strcpy(s, "x");
  // The type passed does not limit what is read: asking for an int on a real preference still
  // fills all four outputs. The nonzero starting values show that the empty ones are really
  // written.
  EXPECT_EQ(DbFGetPref(303, DB_PREF_INT, &i, &l, &r, s), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 0.005f);
  EXPECT_STREQ(s, "");
}

TEST_F(DbPrefTest, IdZeroWritesNothing) {
  ASSERT_EQ(DbFAddPref(10, DB_PREF_INT, 42, 0, 0.0f, nullptr), 0);
  int i = -5, l = -6;
  float r = -7.0f;
  char s[8] = "keep";
  EXPECT_EQ(DbFGetPref(0, DB_PREF_INT, &i, &l, &r, s), 0);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(l, -6);
  EXPECT_EQ(r, -7.0f);
  EXPECT_STREQ(s, "keep");
}

TEST_F(DbPrefTest, RepeatedReadsComeFromTheCacheUntilEmptied) {
  ASSERT_EQ(DbFAddPref(20, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  int v = 0;
  ASSERT_EQ(DbFGetIntPref(20, &v), 0);
  EXPECT_EQ(v, 1);
  // The database now holds 2 while the cache holds 1, so the next value shows where the read went.
  storeIntDirectly(20, 2);
  ASSERT_EQ(DbFGetIntPref(20, &v), 0);
  EXPECT_EQ(v, 1) << "second read of the same id must not reach the database";
  // Id 0 empties the cache and needs no output pointer.
  ASSERT_EQ(DbFGetIntPref(0, nullptr), 0);
  ASSERT_EQ(DbFGetIntPref(20, &v), 0);
  EXPECT_EQ(v, 2);
}

TEST_F(DbPrefTest, UnknownIdIsNotFoundAndEmptiesTheCache) {
  ASSERT_EQ(DbFAddPref(20, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  int v = 0;
  ASSERT_EQ(DbFGetIntPref(20, &v), 0);
  // Leaves the cached 1 out of date. The final read returns 2 only if the failed lookup of 777 has
  // dropped the cached entry.
  storeIntDirectly(20, 2);

  MessageCapture capture;
  int untouched = 99;
  char s[8] = "keep";
  EXPECT_EQ(DbFGetPref(777, DB_PREF_INT, &untouched, &untouched, nullptr, s), DB_STS_PREF_NOT_FOUND);
  EXPECT_EQ(untouched, 99);
  EXPECT_STREQ(s, "keep");
  EXPECT_EQ(DbLastSqlCode, 100);
  EXPECT_TRUE(MessageCapture::lines().empty());

  ASSERT_EQ(DbFGetIntPref(20, &v), 0);
  EXPECT_EQ(v, 2);
}

TEST_F(DbPrefTest, SetEmptiesTheCacheAndPostsTheEvent) {
  ASSERT_EQ(DbFAddPref(30, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  ASSERT_EQ(DbFAddPref(31, DB_PREF_CHAR, 0, 0, 0.0f, "a"), 0);
  int v = 0;
  // Puts the old value in the cache, so reading 5 after the set shows that the set emptied it.
  ASSERT_EQ(DbFGetIntPref(30, &v), 0);
  ASSERT_EQ(DbFSetIntPref(30, 5), 0);
  ASSERT_EQ(DbFGetIntPref(30, &v), 0);
  EXPECT_EQ(v, 5);

  ASSERT_EQ(DbFSetCharPref(31, "a much longer text"), 0);
  char s[64] = "";
  ASSERT_EQ(DbFGetCharPref(31, s), 0);
  EXPECT_STREQ(s, "a much longer text");

  // Two adds and two sets leave two events: adding a preference posts none.
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].type, 136);
  EXPECT_EQ(events_[0].action, 4);
  EXPECT_EQ(events_[0].id, 30);
  EXPECT_EQ(events_[1].id, 31);
}

TEST_F(DbPrefTest, SetOfUnknownIdPostsNothing) {
  MessageCapture capture;
  // The event follows a successful change only, and a missing id is not treated as an abort.
  EXPECT_EQ(DbFSetIntPref(404, 1), DB_STS_PREF_NOT_FOUND);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(MessageCapture::lines().empty());
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST_F(DbPrefTest, AddOfExistingIdIsDuplicateAndChangesNothing) {
  ASSERT_EQ(DbFAddPref(40, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  MessageCapture capture;
  EXPECT_EQ(DbFAddPref(40, DB_PREF_REAL, 9, 0, 9.0f, nullptr), DB_STS_DUPLICATE);
  EXPECT_EQ(DbLastSqlCode, -803);
  EXPECT_TRUE(MessageCapture::lines().empty());
  EXPECT_EQ(DbIsAbortPending(), 0);
  int v = 0;
  float r = -1.0f;
  // The refused add asked for a real of 9, yet the row still has its int 1, a real of 0 and its
  // first type.
  ASSERT_EQ(DbFGetPref(40, 0, &v, nullptr, &r, nullptr), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(storedDataType(40), DB_PREF_INT);
}

TEST_F(DbPrefTest, SetWritesTheChosenFieldAndKeepsTheStoredType) {
  ASSERT_EQ(DbFAddPref(50, DB_PREF_INT, 3, 0, 0.0f, nullptr), 0);
  // The setter chooses the field to write, not the stored type: the real becomes 2.5 while the int
  // stays 3 and the preference remains an int.
  ASSERT_EQ(DbFSetRealPref(50, 2.5f), 0);
  int i = 0;
  float r = 0.0f;
  ASSERT_EQ(DbFGetPref(50, DB_PREF_REAL, &i, nullptr, &r, nullptr), 0);
  EXPECT_EQ(r, 2.5f);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(storedDataType(50), DB_PREF_INT);
}

TEST_F(DbPrefTest, LogicalOutsideSixteenBitsStaysTrue) {
  ASSERT_EQ(DbFAddPref(51, DB_PREF_LOGICAL, 0, 1, 0.0f, nullptr), 0);
  // The low sixteen bits of 0x10000 are all zero, so simply cutting the value to sixteen bits
  // would turn true into false.
  ASSERT_EQ(DbFSetLogicalPref(51, 0x10000), 0);
  int l = 0;
  ASSERT_EQ(DbFGetLogicalPref(51, &l), 0);
  EXPECT_NE(l, 0);
}

TEST_F(DbPrefTest, StringAndIntStopsAtTheStringFailure) {
  ASSERT_EQ(DbFAddPref(60, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  ASSERT_EQ(DbFAddPref(61, DB_PREF_CHAR, 0, 0, 0.0f, "wire"), 0);
  // The string is written first; since 999 does not exist, the call returns before touching 60,
  // which keeps its 1.
  EXPECT_EQ(DbFSetStringAndIntPref(999, "hidden", 60, 7), DB_STS_PREF_NOT_FOUND);
  int v = 0;
  ASSERT_EQ(DbFGetIntPref(60, &v), 0);
  EXPECT_EQ(v, 1);

  EXPECT_EQ(DbFSetStringAndIntPref(61, "hidden", 60, 7), 0);
  char s[16] = "";
  ASSERT_EQ(DbFGetCharPref(61, s), 0);
  ASSERT_EQ(DbFGetIntPref(60, &v), 0);
  EXPECT_STREQ(s, "hidden");
  EXPECT_EQ(v, 7);
  // Here the string id exists and the int id does not, and the int failure becomes the result.
  EXPECT_EQ(DbFSetStringAndIntPref(61, "x", 998, 7), DB_STS_PREF_NOT_FOUND);
}

TEST_F(DbPrefTest, AddDoesNotEmptyTheCache) {
  ASSERT_EQ(DbFAddPref(70, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  int v = 0;
  ASSERT_EQ(DbFGetIntPref(70, &v), 0);
  // Adding 71 comes between caching 70 and changing it directly. The read still gives 1, so the
  // add left the cached entry in place.
  ASSERT_EQ(DbFAddPref(71, DB_PREF_INT, 2, 0, 0.0f, nullptr), 0);
  storeIntDirectly(70, 3);
  ASSERT_EQ(DbFGetIntPref(70, &v), 0);
  EXPECT_EQ(v, 1);
}

TEST_F(DbPrefTest, RefusedDatabaseAbortsEachOperation) {
  ASSERT_EQ(DbFAddPref(80, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  struct Case {
    const char* text;
    int (*call)();
  };
  // Preference 80 must not be read before the first row runs: a cached value would answer without
  // the database and no abort would occur. Set and add report the same text.
  const Case cases[] = {
      {"DbAbort during get - preference",
       [] {
         int v = 0;
         return DbFGetIntPref(80, &v);
       }},
      {"DbAbort during set - preference", [] { return DbFSetIntPref(80, 2); }},
      {"DbAbort during set - preference", [] { return DbFAddPref(81, DB_PREF_INT, 1, 0, 0.0f, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the flag left by the previous row, so the abort seen below belongs to this call.
    dbClearAbortPending();
    MessageCapture capture;
    {
      NoCurrentDb hidden;
      EXPECT_EQ(c.call(), DB_STS_ABORT);
    }
    EXPECT_LT(DbLastSqlCode, 0);
    EXPECT_EQ(DbIsAbortPending(), 1);
    ASSERT_EQ(MessageCapture::lines().size(), 1u);
    // The expected text stops before the line number, so moving code within dbpref.cpp does not
    // break the test.
    EXPECT_EQ(capture.count(std::string(c.text) + ". Occurred in file dbpref.cpp at line "), 1);
  }
  // Refused changes post no event.
  EXPECT_TRUE(events_.empty());
  dbClearAbortPending();
  int v = 0;
  // With the database back, the stored value is still 1, not the 2 of the refused set.
  ASSERT_EQ(DbFGetIntPref(80, &v), 0);
  EXPECT_EQ(v, 1);
}

TEST_F(DbPrefTest, AbortedUnitIsUndoneAtCommit) {
  ASSERT_EQ(DbFAddPref(90, DB_PREF_INT, 1, 0, 0.0f, nullptr), 0);
  // Makes the value 1 permanent, so it is what an undone unit falls back to.
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbFSetIntPref(90, 2), 0);
  {
    NoCurrentDb hidden;
    MessageCapture capture;
    // This failure marks the whole unit as aborted, including the earlier set to 2 that had
    // succeeded.
    EXPECT_EQ(DbFSetIntPref(90, 3), DB_STS_ABORT);
  }
  (void)DbCommit();
  // The commit undid the unit instead of saving it and cleared the pending flag.
  EXPECT_EQ(DbIsAbortPending(), 0);
  (void)DbFGetIntPref(0, nullptr);
  // The cache was emptied just before, so the value read comes from the database: 1, neither the
  // successful 2 nor the refused 3.
  int v = 0;
  ASSERT_EQ(DbFGetIntPref(90, &v), 0);
  EXPECT_EQ(v, 1);
}

}  // namespace
