// A reverse run whose writes fail part way through, as on a disk that fills: the run's process may
// write no file past a size limit (writes past it fail with EFBIG, the signal ignored), over a range
// of limits below the database's size. Each run fails at the saving with exit status 22, says
// whether it left the database's journal beside it, and the next program that opens the database
// finds the state before the run (the rows of every table as a dump gives them).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

namespace fs = std::filesystem;

// Every table's schema and rows, each row's values as type and text (blobs as hex), rows sorted; empty
// when the file cannot be read.
std::string dumpOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  std::vector<std::pair<std::string, std::string>> tables;
  sqlite3_stmt* q = nullptr;
  bool ok = sqlite3_prepare_v2(db, "SELECT name, coalesce(sql, '') FROM sqlite_master ORDER BY type, name", -1, &q,
                               nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(q) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    out += sql + ";\n";
    if (sql.rfind("CREATE TABLE", 0) == 0) tables.emplace_back(name, sql);
  }
  ok = ok && sqlite3_finalize(q) == SQLITE_OK;
  for (const auto& [name, sql] : tables) {
    std::vector<std::string> rows;
    ok = ok && sqlite3_prepare_v2(db, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &q, nullptr) == SQLITE_OK;
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(q)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(q); ++c) {
        const int type = sqlite3_column_type(q, c);
        row += std::to_string(type) + ":";
        if (type == SQLITE_BLOB) {
          const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(q, c));
          static const char hex[] = "0123456789abcdef";
          for (int i = 0; i < sqlite3_column_bytes(q, c); ++i) {
            row += hex[b[i] >> 4];
            row += hex[b[i] & 15];
          }
        } else if (type != SQLITE_NULL) {
          row += reinterpret_cast<const char*>(sqlite3_column_text(q, c));
        }
        row += "|";
      }
      rows.push_back(row);
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(q);
    std::sort(rows.begin(), rows.end());
    out += name + ": " + std::to_string(rows.size()) + " rows\n";
    for (const std::string& r : rows) out += r + "\n";
  }
  sqlite3_close(db);
  return ok ? out : std::string();
}

std::string bytesOf(const std::string& path) { return e2eSlurp(path); }

TEST(E2EFullDiskJournal, EachLimitFailsTheSavingAndTheNextOpenFindsTheStateBeforeTheRun) {
  const std::string dir = e2eTmp() + "/e2e_fulljournal_" + std::to_string(getpid());
  fs::remove_all(dir);
  ASSERT_TRUE(fs::create_directories(dir));
  const std::string db = e2eNewDatabase(dir.substr(e2eTmp().size() + 1) + "/m.db");
  ASSERT_FALSE(db.empty());
  // A model in the database first, so that the failing run changes pages all over the file.
  fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/groups.fem", dir + "/g.fem");
  fs::copy_file(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/beamframe.fem", dir + "/b.fem");
  const RunResult first = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "g.fem"}, {}, dir);
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string original = dir + "/original.db";
  fs::copy_file(dir + "/m.db", original);
  const std::string before = dumpOf(original);
  ASSERT_FALSE(before.empty());
  const std::string beforeBytes = bytesOf(original);
  const auto size = static_cast<long long>(beforeBytes.size());
  // Limits from an eighth of the file to a page short of it, in 512-byte blocks (ulimit -f).
  std::vector<long long> limits;
  for (int k = 1; k <= 7; ++k) limits.push_back(size * k / 8 / 512);
  limits.push_back((size - 4096) / 512);
  int journals = 0;
  for (const long long blocks : limits) {
    SCOPED_TRACE("limit " + std::to_string(blocks * 512) + " bytes of " + std::to_string(size));
    fs::copy_file(original, dir + "/m.db", fs::copy_options::overwrite_existing);
    fs::remove(dir + "/m.db-journal");
    const RunResult r =
        e2eRun({"/bin/sh", "-c",
                "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + " && exec \"$0\" -d m.db -i b.fem", KRV7ZEP_EXE},
               {}, dir);
    EXPECT_EQ(r.status, 22) << r.out;
    EXPECT_NE(r.out.find("The translation was not saved"), std::string::npos) << r.out;
    struct stat st {};
    const bool left = ::stat((dir + "/m.db-journal").c_str(), &st) == 0 && st.st_size > 0;
    if (left) {
      ++journals;
      EXPECT_NE(r.out.find("could not be put back before the run ended: its journal m.db-journal holds its state "
                           "before the run, and the next program that opens the database puts that state back"),
                std::string::npos)
          << r.out;
      EXPECT_EQ(r.out.find("is left as it was before the run."), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("is left as it was before the run."), std::string::npos) << r.out;
      EXPECT_TRUE(bytesOf(dir + "/m.db") == beforeBytes) << "no journal, yet the file changed";
    }
    // The next open puts the state before the run back and takes the journal away.
    EXPECT_EQ(dumpOf(dir + "/m.db"), before);
    EXPECT_FALSE(fs::exists(dir + "/m.db-journal") && fs::file_size(dir + "/m.db-journal") > 0);
    // The program then reads the database and adds the deck to it.
    if (blocks == limits.back()) {
      const RunResult again = e2eRun({KRV7ZEP_EXE, "-d", "m.db", "-i", "b.fem"}, {}, dir);
      EXPECT_EQ(again.status, 0) << again.out;
    }
  }
  // The case the limits are chosen for: the rollback itself could not write the file back.
  EXPECT_GE(journals, 1);
  fs::remove_all(dir);
}

}  // namespace
#endif
