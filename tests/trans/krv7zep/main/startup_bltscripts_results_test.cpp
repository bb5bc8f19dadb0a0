// The built-ins of attached results files, of the job-parameter stream, of
// the surface-property handles and of the expansion buffer called by script
// after the translator's start-up.
#include <gtest/gtest.h>

#include "tests/bindings/bltscripts_results.h"
#include "trans/krv7zep/main/startup.h"

namespace {

// Two fixtures call zepStartUp before each of their tests and then hand over to shared script
// checks, so start-up runs repeatedly in one process. The plain fixture only clears what scripts
// leave behind, before and after the test. The file fixture also needs a geometry session and a
// solver database: the session is opened first, and teardown goes the other way, with the scripts'
// leftovers cleared while the database and session still stand.
class ZepStartUpBltScriptsResults : public ::testing::Test {
 protected:
  void SetUp() override {
    zepStartUp();
    bltresults::clean();
  }
  void TearDown() override { bltresults::clean(); }
};

TEST_F(ZepStartUpBltScriptsResults, ExpansionTakesWhatAFunctionAddsDirectly) { bltresults::checkExpansionScripts(); }

TEST_F(ZepStartUpBltScriptsResults, AeroelasticDataSaysItsFormatIsNotRead) { bltresults::checkAeroDataScripts(); }

TEST_F(ZepStartUpBltScriptsResults, SurfacePropertiesThroughAHandleTheHostGives) {
  bltresults::checkSurfacePropertyScripts();
}

class ZepStartUpBltScriptsResultsFile : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    zepStartUp();
    // A fatal assertion inside db_.SetUp() returns only from that function. The macro makes this
    // SetUp return too, and googletest then skips the test body but still runs TearDown.
    ASSERT_NO_FATAL_FAILURE(db_.SetUp());
    bltresults::clean();
  }
  void TearDown() override {
    bltresults::clean();
    db_.TearDown();
    geomtest::GeomSession::TearDown();
  }
  bltresults::SolverDatabase db_;
};

TEST_F(ZepStartUpBltScriptsResultsFile, ScriptsAttachImportReadAndDetachTheFile) {
  bltresults::checkResultsFileScripts(db_);
}

TEST_F(ZepStartUpBltScriptsResultsFile, AScriptReadsTheSolverDatabaseThroughTheStream) {
  bltresults::checkDatabaseStreamScripts(db_);
}

}  // namespace
