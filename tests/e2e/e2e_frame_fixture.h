// Fixture of the end-to-end tests on the beam frame deck: the deck read once
// into a new database, each case on a copy of that database in a directory of
// its own, and jobs written out.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
class E2EBeamFrame : public dbtest::SessionTest {
 protected:
  // The job the read of the frame deck makes, named after that database and the deck.
  static constexpr const char* kFrameJob = "e2e_frame_frame";

  // The run that read the frame deck into a new database, once per test program; its status
  // is -1 when the database could not be made.
  static const RunResult& frameRead() {
    static const RunResult read = [] {
      const std::string dir = e2eTmp() + "/e2e_frame";
      mkdir(dir.c_str(), 0755);
      const std::string db = e2eNewDatabase("e2e_frame/e2e_frame.db");
      if (db.empty()) return RunResult{};
      const std::string deck = dir + "/frame.fem";
      copyDeck(deck);
      return e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
    }();
    return read;
  }
  // A copy <name>/<name>.db of the database the frame deck was read into; false when the read
  // failed.
  bool copyOfFrameRead(const std::string& name) {
    if (frameRead().status != 0) return false;
    dir_ = e2eTmp() + "/" + name;
    mkdir(dir_.c_str(), 0755);
    db_ = dir_ + "/" + name + ".db";
    std::error_code ec;
    std::filesystem::copy_file(e2eTmp() + "/e2e_frame/e2e_frame.db", db_,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  }
  // Copies the deck beside the database as <stem>.fem and reads it in.
  RunResult reverse(const std::string& stem) {
    const std::string deck = dir_ + "/" + stem + ".fem";
    copyDeck(deck);
    return e2eRun({KRV7ZEP_EXE, "-d", db_, "-i", deck});
  }
  RunResult forward(const std::string& job) { return e2eRun({KRV7ZEP_EXE, "-d", db_, "-j", job}); }
  std::vector<E2ECard> written() { return e2eCards(e2eSlurp(dir_ + "/Reader_JobT1.FEM")); }
  static std::string deckPath() { return std::string(KRV_TEST_DATA_DIR) + "/krv7zep/beamframe.fem"; }
  static void copyDeck(const std::string& to) {
    std::ifstream in(deckPath(), std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
  }

  std::string dir_, db_;
};
#endif
