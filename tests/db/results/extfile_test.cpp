// Registered results files: registration with refresh, listing and deletion
// with the result cases read from the file.
#include "db/results/resload/dbextfile.h"

#include <utime.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resload/dbsubcase.h"
#include "tests/db/fa/lc/lctest.h"

using dbtest::MessageCapture;

namespace {

// Fixture around a real scratch file. Its modification time is set by hand, so the comparisons
// with the stored stamps do not depend on the clock.
class ExtFileTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    file_ = dbtest::scratchPath("results.op2");
    // The temporary stream is closed at the end of this statement. The time has to be set after
    // that, since a later write would replace it with the current time.
    std::ofstream(file_) << "results";
    age(1000000);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so a validator that a test installed cannot reach
    // the next one.
    DbSetResultsToolValidator(nullptr);
    LcDbTest::TearDown();
  }
  // Sets the file's modification time.
  void age(long seconds) {
    struct utimbuf t {
      seconds, seconds
    };
    ASSERT_EQ(::utime(file_.c_str(), &t), 0);
  }
  // Registers the scratch file with file type 3 and service "svc". The data text is null, and so
  // is the host unless a test gives one. With refresh 0 a changed file is refused; with 1 it is
  // accepted and the older rows are brought up to date.
  int add(int refresh, int* id, int* set, const char* host = nullptr) {
    return DbSetExternalResultsFile(file_.c_str(), 3, refresh, host, "svc", nullptr, id, set);
  }
  static int failingValidator() { return 5; }
  std::string file_;
};

TEST_F(ExtFileTest, RegistrationAddsARowWithTheNextParameterSet) {
  const int before = maxParamSetId();
  int id = 0, set = 0;
  ASSERT_EQ(add(1, &id, &set), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(set, before + 1);
  EXPECT_EQ(maxParamSetId(), before + 1);
  KdbRef<SourceFile> row;
  ASSERT_TRUE(SourceFile::lookup(row, 1).isOk());
  EXPECT_EQ(row->fileName().str(), file_);
  EXPECT_EQ(row->fileType(), 3);
  EXPECT_EQ(row->timestamp(), 1000000);
  EXPECT_EQ(row->paramSetId(), set);
  // Texts passed as null, here host and data, are stored as empty strings.
  EXPECT_EQ(row->hostname().str(), "");
  EXPECT_EQ(row->serviceName().str(), "svc");
  EXPECT_EQ(row->data().str(), "");
  int id2 = 0, set2 = 0;
  ASSERT_EQ(add(1, &id2, &set2, "host"), 0);  // the same file again: another row
  EXPECT_EQ(id2, 2);
  EXPECT_EQ(set2, set + 1);
  EXPECT_EQ(DbSetExtResultsFileParamSet(2, 77), 0);
  // There is no row 9, yet the call answers 0. The check on row 2 below shows that the call before
  // it did store 77.
  EXPECT_EQ(DbSetExtResultsFileParamSet(9, 77), 0);
  ASSERT_TRUE(SourceFile::lookup(row, 2).isOk());
  EXPECT_EQ(row->paramSetId(), 77);
  EXPECT_EQ(row->hostname().str(), "host");
}

TEST_F(ExtFileTest, AChangedFileIsRefreshedOrRefused) {
  int id = 0, set = 0;
  ASSERT_EQ(add(0, &id, &set), 0);
  // The file is now newer than the stamp 1000000 in its row, which is what makes the next
  // registration a change.
  age(2000000);
  const int sets = maxParamSetId();
  int again = 0, set2 = 0;
  // The refusal comes before anything is stored: there is still one row, and no parameter set
  // number has been used up.
  EXPECT_EQ(add(0, &again, &set2), DB_STS_RESULTS_FILE_CHANGED);
  EXPECT_EQ(SourceFile::getCount(), 1);
  EXPECT_EQ(maxParamSetId(), sets);
  ASSERT_EQ(add(1, &again, &set2), 0);
  EXPECT_EQ(again, 2);
  KdbRef<SourceFile> row;
  ASSERT_TRUE(SourceFile::lookup(row, 1).isOk());
  // Registering with refresh moved the stamp of the older row 1 as well. Without that, the next
  // call with refresh 0 would still find a row older than the file.
  EXPECT_EQ(row->timestamp(), 2000000);
  int third = 0;
  EXPECT_EQ(add(0, &third, &set2), 0);  // nothing newer than the rows now
  int n = 0;
  EXPECT_EQ(DbCountExtResultsFiles(&n), 0);
  EXPECT_EQ(n, 3);
  const std::string missing = file_ + ".gone";
  // Refresh does not help when the file itself is missing: the call fails and adds no row.
  EXPECT_EQ(DbSetExternalResultsFile(missing.c_str(), 3, 1, nullptr, nullptr, nullptr, &id, &set),
            DB_STS_RESULTS_FILE_MISSING);
  EXPECT_EQ(SourceFile::getCount(), 3);
}

TEST_F(ExtFileTest, ListingGivesTheIdsOrLeavesTheHolder) {
  int n = -1;
  int marker = 0;
  // The holder starts with values that cannot come from a listing. With no files registered the
  // count comes back through n and the pointer stays as it was, so a caller must look at n before
  // using the ids.
  DbExtFileIds ids{-5, &marker};
  EXPECT_EQ(DbGetExtResultsFileIds(&n, &ids), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ids.ids, &marker);
  DbExtFileIds none{0, nullptr};
  // Freeing a holder without ids is allowed.
  EXPECT_EQ(DbFreeExtResultsFileIds(&none), 0);
  int id = 0, set = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(add(1, &id, &set), 0);
  ASSERT_EQ(DbGetExtResultsFileIds(&n, &ids), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::vector<int>(ids.ids, ids.ids + ids.count), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(DbFreeExtResultsFileIds(&ids), 0);
  // Freeing also clears the pointer, so the holder does not keep a stale address.
  EXPECT_EQ(ids.ids, nullptr);
}

TEST_F(ExtFileTest, DeletionTakesTheResultCasesOfTheFileAndItsParameters) {
  int file = 0, set = 0, other = 0, otherSet = 0;
  ASSERT_EQ(add(1, &file, &set), 0);
  ASSERT_EQ(add(1, &other, &otherSet), 0);
  // Each parameter set gets one entry, so a deleted set shows as a drop of 1 in the ParamSet
  // count.
  ASSERT_EQ(DbFCreateParamSetEntry(set, "mode", 3, 0.0f, "", 1), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(otherSet, "mode", 3, 0.0f, "", 1), 0);
  int lc = 0;
  ASSERT_EQ(DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
  int a = 0, b = 0, c = 0, kept = 0, id2 = 0;
  // A and B come from the file to be deleted, C from the other one, and Own from no file. Just the
  // first two may go.
  ASSERT_EQ(DbFCreateExternalSubCase(lc, "A", file, 1, &a, &id2), 0);
  ASSERT_EQ(DbFCreateExternalSubCase(lc, "B", file, 1, &b, &id2), 0);
  ASSERT_EQ(DbFCreateExternalSubCase(lc, "C", other, 1, &c, &id2), 0);
  ASSERT_EQ(DbCreateExternalSubCase(lc, "Own", &kept, &id2), 0);
  const int sets = ParamSet::getCount();

  ASSERT_EQ(DbDeleteExternalResultsFile(file, set), 0);
  EXPECT_EQ(SourceFile::getCount(), 1);
  EXPECT_EQ(ParamSet::getCount(), sets - 1);
  std::vector<int> left;
  for (int id : {a, b, c, kept}) {
    KdbRef<SubCase> sc;
    if (SubCase::lookup(sc, id).isOk() && !sc.isNull()) left.push_back(id);
  }
  EXPECT_EQ(left, (std::vector<int>{c, kept}));

  // A file that is not registered: only the parameter set goes.
  EXPECT_EQ(DbDeleteExternalResultsFile(40, otherSet), 0);
  EXPECT_EQ(ParamSet::getCount(), sets - 2);
  EXPECT_EQ(SourceFile::getCount(), 1);
}

TEST_F(ExtFileTest, AFailedToolRevalidationAbortsTheDeletion) {
  int file = 0, set = 0;
  ASSERT_EQ(add(1, &file, &set), 0);
  // No result case was created from this file, but the tools are validated all the same, and the
  // failure turns into an abort status.
  DbSetResultsToolValidator(&ExtFileTest::failingValidator);
  MessageCapture messages;
  EXPECT_EQ(DbDeleteExternalResultsFile(file, 0), DB_STS_ABORT);
  EXPECT_EQ(messages.count("Problem in RDMToolValidate during unposting of tools related to deleted result(s)"), 1);
  EXPECT_EQ(DbIsAbortPending(), 1);
}

}  // namespace

namespace {

TEST_F(ExtFileTest, LookupByIdGivesTheRowAndTheStateOfItsFile) {
  int id = 0, set = 0;
  ASSERT_EQ(add(1, &id, &set, "host-a"), 0);
  int code = 0, paramSet = 0;
  char name[256], host[32], service[32], data[8];
  ASSERT_EQ(DbGetExternalResultsFileById(id, 0, &code, &paramSet, name, sizeof name, host, sizeof host, service,
                                         sizeof service, data, sizeof data),
            0);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(paramSet, set);
  EXPECT_EQ(std::string(name), file_);
  EXPECT_STREQ(host, "host-a");
  EXPECT_STREQ(service, "svc");
  EXPECT_STREQ(data, "");
  // A name longer than its buffer is cut; null texts are allowed.
  char shortName[5];
  // The five bytes take four characters and the terminating null, and cutting the name is not an
  // error.
  ASSERT_EQ(DbGetExternalResultsFileById(id, 0, &code, &paramSet, shortName, sizeof shortName, nullptr, 0, nullptr, 0,
                                         nullptr, 0),
            0);
  EXPECT_EQ(std::string(shortName), file_.substr(0, 4));
  // The file modified after its registration, the row without stamp, the
  // file gone, and an unknown id.
  age(2000000);
  EXPECT_EQ(
      DbGetExternalResultsFileById(id, 0, &code, &paramSet, name, sizeof name, nullptr, 0, nullptr, 0, nullptr, 0),
      DB_STS_RESULTS_FILE_CHANGED);
  KdbRef<SourceFile> row;
  ASSERT_TRUE(SourceFile::lookup(row, id).isOk());
  // A stamp of 0 marks a row without one. The file is still newer than the row, but the request to
  // register again takes precedence over the changed status.
  ASSERT_TRUE(row->set_timestamp(0).isOk());
  ASSERT_TRUE(row.update().isOk());
  EXPECT_EQ(
      DbGetExternalResultsFileById(id, 0, &code, &paramSet, name, sizeof name, nullptr, 0, nullptr, 0, nullptr, 0),
      DB_STS_RESULTS_FILE_REREGISTER);
  // The stamp is still 0 here, so this also shows that a missing file is reported ahead of a
  // missing stamp.
  std::remove(file_.c_str());
  EXPECT_EQ(
      DbGetExternalResultsFileById(id, 0, &code, &paramSet, name, sizeof name, nullptr, 0, nullptr, 0, nullptr, 0),
      DB_STS_RESULTS_FILE_MISSING);
  // An unknown id is reported as such although the file is gone too, since without a row there is
  // no file name to check.
  EXPECT_EQ(
      DbGetExternalResultsFileById(id + 7, 0, &code, &paramSet, name, sizeof name, nullptr, 0, nullptr, 0, nullptr, 0),
      DB_STS_RESULTS_FILE_UNKNOWN);
}

}  // namespace
