// The built-ins of attached results files, of the job-parameter stream, of
// the surface-property handles and of the expansion buffer called by script
// after the interpreter's own start-up and the registration functions of
// every table, with the host's services of direct results access installed
// as a host other than the translator installs them.
#include "tests/bindings/bltscripts_results.h"

#include <gtest/gtest.h>

#include "tests/bindings/bltregister.h"
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"
#include "results/DirectAccess/drajobparam.h"
#include "results/DirectAccess/dratransport.h"

namespace {

class BltScriptsResults : public ::testing::Test {
 protected:
  void SetUp() override {
    bltRegisterEveryTable();
    bltresults::clean();
  }
  void TearDown() override { bltresults::clean(); }
};

TEST_F(BltScriptsResults, ExpansionTakesWhatAFunctionAddsDirectly) { bltresults::checkExpansionScripts(); }

TEST_F(BltScriptsResults, AeroelasticDataSaysItsFormatIsNotRead) { bltresults::checkAeroDataScripts(); }

TEST_F(BltScriptsResults, SurfacePropertiesThroughAHandleTheHostGives) { bltresults::checkSurfacePropertyScripts(); }

class BltScriptsResultsFile : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    bltRegisterEveryTable();
    LpRegisterAppListServices();
    LpRegisterResultsService();
    // The host's direct results access: the server client as the plug-in
    // of analysis code 5 with its importer, as the translator's start-up
    // installs them; what was installed before comes back afterwards.
    saved_.analysisCode = 5;
    if (const DraPlugin* p = DraFindPlugin(5)) saved_ = *p;
    savedImporter_ = DraSetResultsImporter(nullptr);
    DraInstallStvPlugin();
    DraRegisterTransportSessionHooks();
    ASSERT_NO_FATAL_FAILURE(db_.SetUp());
    bltresults::clean();
  }
  void TearDown() override {
    bltresults::clean();
    db_.TearDown();
    DraInstallPlugin(saved_);
    (void)DraSetResultsImporter(savedImporter_);
    geomtest::GeomSession::TearDown();
  }
  bltresults::SolverDatabase db_;
  DraPlugin saved_{};
  DraResultsImporter savedImporter_ = nullptr;
};

TEST_F(BltScriptsResultsFile, ScriptsAttachImportReadAndDetachTheFile) { bltresults::checkResultsFileScripts(db_); }

TEST_F(BltScriptsResultsFile, AScriptReadsTheSolverDatabaseThroughTheStream) {
  bltresults::checkDatabaseStreamScripts(db_);
}

}  // namespace
