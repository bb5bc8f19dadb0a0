// Fixture of the end-to-end tests on the beam frame deck: a new database in
// a directory of its own, the deck read into it, and a job written out.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
class E2EBeamFrame : public dbtest::SessionTest {
 protected:
  // A new database <name>/<name>.db; false when it could not be made.
  bool newDatabase(const std::string& name) {
    dir_ = e2eTmp() + "/" + name;
    mkdir(dir_.c_str(), 0755);
    db_ = e2eNewDatabase(name + "/" + name + ".db");
    return !db_.empty();
  }
  // Copies the deck beside the database as <stem>.fem and reads it in.
  RunResult reverse(const std::string& stem) {
    const std::string deck = dir_ + "/" + stem + ".fem";
    {
      std::ifstream in(deckPath(), std::ios::binary);
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    return e2eRun({KRV7ZEP_EXE, "-d", db_, "-i", deck});
  }
  RunResult forward(const std::string& job) { return e2eRun({KRV7ZEP_EXE, "-d", db_, "-j", job}); }
  std::vector<E2ECard> written() { return e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM")); }
  static std::string deckPath() { return std::string(KRV_TEST_DATA_DIR) + "/krv7zep/beamframe.fem"; }

  std::string dir_, db_;
};
#endif
