// Entry of the translator: banner, identity, allocator, interpreter, solver choice, then
// one translation through the application object.
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <exception>
#include <iostream>

#include "db/util/dbfatal.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "trans/gtrac/deck/runend.h"
#include "trans/krv7zep/common/version.h"
#include "trans/krv7zep/main/startup.h"
#include "trans/krv7zep/main/zepapp.h"

namespace {

// The flag of PR_SET_THP_DISABLE that leaves ranges advised MADV_HUGEPAGE out of the bar.
constexpr unsigned long kZepThpDisableExceptAdvised = 1ul << 1;

// Undoes the unfinished work of a run that failed and closes the database, so that no journal is
// left beside it. A close that fails in turn is reported and leaves the rollback to the engine.
// A run that ended with its own message (`quiet`) is undone without the undo's report.
void zepUndoAndClose(bool quiet = false) {
  try {
    if (DbIsOpen()) {
      if (DbTransactionActive()) {
        if (quiet)
          (void)dbUndo();
        else
          DbSetAbortPending();
      }
      (void)DbCloseDatabase();
    }
  } catch (const std::exception& e) {
    zepReportTopLevelError(e.what());
  } catch (...) {
    zepReportTopLevelError(nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__linux__)
  // The process's memory comes in system pages whatever the system's huge-page setting, so that
  // its resident size is the same under each; only the ranges it advises to be huge pages (the
  // page cache's units, the model's blocks, the cards' records, the reverse's database work) may
  // take them. A system that knows no such exception gives system pages throughout.
  if (prctl(PR_SET_THP_DISABLE, 1, kZepThpDisableExceptAdvised, 0, 0) != 0) (void)prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
  std::cout << bannerRule() << std::endl
            << versionBanner() << std::endl
            << buildStamp() << std::endl
            << bannerRule() << std::endl;
  zepStartUp();

  int status = -1;
  {
    CZepApp app(&argc, &argv);
    try {
      if (app.parseCommandLine() == 0) status = app.run();
    } catch (const DbFatalError& e) {
      zepUndoAndClose();
      return e.exitStatus();
    } catch (const CRunEnd& end) {
      const int ended = end.report();
      zepUndoAndClose(true);
      return ended;
    } catch (const std::exception& e) {
      zepReportTopLevelError(e.what());
    } catch (...) {
      zepReportTopLevelError(nullptr);
    }
    // A run ended by an exception undoes its unfinished work and closes the database: no journal
    // is left beside it.
    zepUndoAndClose();
    std::cout << " Executable finished tidy up." << std::endl;
  }
  return status;
}
