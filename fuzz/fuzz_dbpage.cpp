// Damaged database pages into a forward run: a model database is made once from a deck; each
// input damages stored pages of a copy of it (bytes changed, a page cut short, its capacity or
// owner changed, a page deleted) and the forward translation runs on the copy.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "tools/kdbinit/kdbinit.h"

namespace {

std::string fuzzPageTemplate;
std::vector<int> fuzzPageIds;
// The job the deck's reverse run made: the database's and the deck's base names.
const char kFuzzPageJob[] = "template_seed";

// One damage of five input bytes to a page row of the open file.
void fuzzPageDamage(sqlite3* s, const std::uint8_t* e) {
  const int id = fuzzPageIds[e[1] % fuzzPageIds.size()];
  const unsigned at = static_cast<unsigned>(e[2]) | static_cast<unsigned>(e[3]) << 8;
  const std::string where = " WHERE id=" + std::to_string(id);
  switch (e[0] % 8) {
    case 5:
      sqlite3_exec(s, ("UPDATE _kdb_page SET data=substr(data, 1, " + std::to_string(at) + ")" + where).c_str(),
                   nullptr, nullptr, nullptr);
      return;
    case 6: {
      const char* column[] = {"cap", "owner", "tag", "flag"};
      sqlite3_exec(s,
                   ("UPDATE _kdb_page SET " + std::string(column[e[4] % 4]) + "=" + column[e[4] % 4] + " ^ " +
                    std::to_string(static_cast<int>(at) - 32768) + where)
                       .c_str(),
                   nullptr, nullptr, nullptr);
      return;
    }
    case 7:
      sqlite3_exec(s, ("DELETE FROM _kdb_page" + where).c_str(), nullptr, nullptr, nullptr);
      return;
    default:
      break;
  }
  // One byte of the stored bytes changed.
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(s, ("SELECT data FROM _kdb_page" + where).c_str(), -1, &q, nullptr) != SQLITE_OK) return;
  std::vector<unsigned char> bytes;
  if (sqlite3_step(q) == SQLITE_ROW) {
    const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(q, 0));
    bytes.assign(b, b + sqlite3_column_bytes(q, 0));
  }
  sqlite3_finalize(q);
  if (bytes.empty()) return;
  bytes[at % bytes.size()] ^= static_cast<unsigned char>(e[4] | 1u);
  if (sqlite3_prepare_v2(s, ("UPDATE _kdb_page SET data=?1" + where).c_str(), -1, &q, nullptr) != SQLITE_OK) return;
  sqlite3_bind_blob(q, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  sqlite3_step(q);
  sqlite3_finalize(q);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzStartUp();
  fuzzPageTemplate = fuzzScratch() + "/template.db";
  std::string error;
  if (kdbinitCreate(fuzzPageTemplate, kdbinitDefaultDataFile(), error) != 0) {
    std::fprintf(stderr, "cannot create the template database: %s\n", error.c_str());
    std::abort();
  }
  fuzzCopyFile(KRV_FUZZ_SEED_DECK, fuzzScratch() + "/seed.fem");
  fuzzRunZep({"krv7zep", "-d", fuzzPageTemplate, "-i", fuzzScratch() + "/seed.fem"});
  sqlite3* s = nullptr;
  if (sqlite3_open(fuzzPageTemplate.c_str(), &s) != SQLITE_OK) std::abort();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(s, "SELECT id FROM _kdb_page ORDER BY id", -1, &q, nullptr);
  while (sqlite3_step(q) == SQLITE_ROW) fuzzPageIds.push_back(sqlite3_column_int(q, 0));
  sqlite3_finalize(q);
  sqlite3_close(s);
  if (fuzzPageIds.empty()) {
    std::fprintf(stderr, "the template database holds no pages\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string db = fuzzScratch() + "/model.db";
  fuzzCopyFile(fuzzPageTemplate, db);
  sqlite3* s = nullptr;
  if (sqlite3_open(db.c_str(), &s) != SQLITE_OK) return 0;
  for (std::size_t i = 0; i + 5 <= size && i < 5 * 16; i += 5) fuzzPageDamage(s, data + i);
  sqlite3_close(s);
  fuzzRunZep({"krv7zep", "-d", db, "-j", kFuzzPageJob});
  return 0;
}
