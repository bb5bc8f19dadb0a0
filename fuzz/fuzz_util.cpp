/*
 * Runs the translator many times within one process and brings the process back to an empty state
 * after each run. Files go to one scratch directory, which the first call to fuzzScratch makes and
 * names by process id. fuzzRunZep joins the parts: it enters that directory, runs one CZepApp on
 * the arguments, closes a session left open, empties the stores through fuzzResetModel and goes
 * back to the directory it came from.
 */
#include "fuzz/fuzz_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/krv7zep/main/zepapp.h"
#include "trans/krv7zep/main/startup.h"
#include "trans/gtrac/model/beam.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/deckmodel/assoc_records.h"
#include "trans/krv7zep/deckmodel/cdata.h"

void fuzzStartUp() {
  // Flushed before the switch, so that text already buffered still reaches the original output and
  // not /dev/null.
  std::fflush(stdout);
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  zepStartUp();
}

const std::string& fuzzScratch() {
  // Never destroyed: the exit handler that removes it runs after the
  // destructors of statics made before it was registered.
  static const std::string* const dir = [] {
    struct stat st;
    const std::string root = ::stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
    auto* d = new std::string(root + "/krv-fuzz-" + std::to_string(::getpid()));
    ::mkdir(d->c_str(), 0700);
    // By the time this handler runs, dir is set, so its call to fuzzScratch just reads the path.
    // The error code keeps a failed removal from throwing during exit.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fuzzScratch(), ignored);
    });
    return d;
  }();
  return *dir;
}

std::string fuzzWriteDeck(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzzScratch() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

namespace {

// The store's objects are dropped, not deleted: their owners across the
// stores are not known here.
template <class Store>
void fuzzEmpty(Store& store) {
  store.resize(0);
}

}  // namespace

void fuzzResetModel() {
  fuzzEmpty(coordFrameStore());
  fuzzEmpty(nodeStore());
  fuzzEmpty(elementStore());
  fuzzEmpty(propertySetStore());
  fuzzEmpty(materialStore());
  fuzzEmpty(beamStore());
  fuzzEmpty(fieldStore());
  fuzzEmpty(lbcStore());
  fuzzEmpty(loadCaseStore());
  fuzzEmpty(groupStore());
  fuzzEmpty(mpcStore());
  fuzzEmpty(paramSetStore());
  fuzzEmpty(cdataStore());
  fuzzEmpty(geccenStartStore());
  fuzzEmpty(geccenMidStore());
  fuzzEmpty(geccenEndStore());
  fuzzEmpty(transnoAssocStore());
  CMessageLog::resetCounts();
}

void fuzzCopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  // An empty source inserts nothing and merely sets the stream's fail state; the target is still
  // there, with no bytes.
  out << in.rdbuf();
}

void fuzzRunZep(std::vector<std::string> args) {
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd) || ::chdir(fuzzScratch().c_str()) != 0) std::abort();
  std::vector<char*> argv;
  // The pointers lead into this function's own copies of the arguments, which must outlive the
  // app. The closing null is not counted in argc.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  char** p = argv.data();
  {
    CZepApp app(&argc, &p);
    try {
      if (app.parseCommandLine() == 0) (void)app.run();
    } catch (const std::exception& e) {
      zepReportTopLevelError(e.what());
    } catch (...) {
      // The message log ended the translation.
    }
  }
  // A run ended by an exception can leave its session open. A failure while closing is swallowed,
  // so that the stores are still emptied and the directory is restored.
  try {
    if (DbIsOpen()) {
      if (DbTransactionActive()) DbSetAbortPending();
      (void)DbCloseDatabase();
    }
  } catch (...) {
  }
  fuzzResetModel();
  if (::chdir(cwd) != 0) std::abort();
}
