// Damaged rows of ordinary tables behind valid checksums into a forward run: a model database is
// made once from a deck; each input changes values of a copy of it through the process's own
// connection (which keeps every page's checksum and the record of them), any column of any row of
// any table but the page table (numbers small, large and negative, reals, texts, NULL, another
// row's id, another row's value of the same column), and runs the forward translation on the copy.
// Every count, id and code the readers take from the tables is then as the input made it.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "tools/kdbinit/kdbinit.h"

namespace {

// A column of a table with rows.
struct FuzzTableColumn {
  std::string table;   // quoted
  std::string column;  // quoted
  int rows = 0;
};

std::string fuzzTableTemplate;
std::vector<FuzzTableColumn> fuzzTableColumns;
const char kFuzzTableJob[] = "template_seed";

std::string fuzzTableQuote(const char* name) {
  std::string out = "\"";
  for (const char* c = name; *c; ++c) out += *c == '"' ? std::string("\"\"") : std::string(1, *c);
  return out + "\"";
}

// Every column of every table with rows but the page table, whose rows carry sums of their own.
bool fuzzTableLoad(sqlite3* s) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(s, "SELECT name FROM sqlite_master WHERE type='table' AND name<>'_kdb_page' ORDER BY name", -1,
                         &q, nullptr) != SQLITE_OK)
    return false;
  std::vector<std::string> tables;
  while (sqlite3_step(q) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  for (const std::string& t : tables) {
    const std::string table = fuzzTableQuote(t.c_str());
    sqlite3_stmt* c = nullptr;
    int rows = 0;
    if (sqlite3_prepare_v2(s, ("SELECT count(*) FROM " + table).c_str(), -1, &c, nullptr) == SQLITE_OK &&
        sqlite3_step(c) == SQLITE_ROW)
      rows = sqlite3_column_int(c, 0);
    sqlite3_finalize(c);
    if (rows == 0) continue;
    if (sqlite3_prepare_v2(s, ("PRAGMA table_info(" + table + ")").c_str(), -1, &c, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(c) == SQLITE_ROW)
      fuzzTableColumns.push_back(
          {table, fuzzTableQuote(reinterpret_cast<const char*>(sqlite3_column_text(c, 1))), rows});
    sqlite3_finalize(c);
  }
  return !fuzzTableColumns.empty();
}

// One change of eight input bytes: the column, the row (by its place in rowid order), what value
// and its bytes.
std::string fuzzTableChange(const std::uint8_t* e) {
  const FuzzTableColumn& c = fuzzTableColumns[(e[0] | e[1] << 8) % fuzzTableColumns.size()];
  const int offset = e[2] % c.rows;
  std::int32_t word = 0;
  std::memcpy(&word, e + 4, 4);
  std::string value;
  switch (e[3] % 8) {
    case 0:  // a small number
      value = std::to_string(static_cast<std::int8_t>(e[4]));
      break;
    case 1:  // a large one
      value = std::to_string(static_cast<std::int64_t>(0x7FFFFF00) | e[4]);
      break;
    case 2:  // the input's word
      value = std::to_string(word);
      break;
    case 3:  // a real
      value = std::to_string(static_cast<double>(word) / 1024.0);
      break;
    case 4:  // a text
      value = "'" + std::to_string(word) + "'";
      break;
    case 5:
      value = "NULL";
      break;
    case 6:  // the value of another row of the column
      value = "(SELECT " + c.column + " FROM " + c.table + " ORDER BY rowid LIMIT 1 OFFSET " +
              std::to_string(e[5] % c.rows) + ")";
      break;
    default:  // the value plus or minus one
      value = c.column + (e[5] & 1 ? "+1" : "-1");
      break;
  }
  // Side tables of reference lists (named "<table>.<list>") have no row ids: their rows are named
  // by owner and member.
  const bool side = c.table.find('.') != std::string::npos;
  const std::string key = side ? "(\"o\",\"m\")" : "rowid";
  return "UPDATE OR IGNORE " + c.table + " SET " + c.column + "=" + value + " WHERE " + key + "=(SELECT " +
         (side ? std::string("\"o\",\"m\"") : key) + " FROM " + c.table + " ORDER BY " +
         (side ? std::string("\"o\",\"m\"") : key) + " LIMIT 1 OFFSET " + std::to_string(offset) + ")";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzStartUp();
  fuzzTableTemplate = fuzzScratch() + "/template.db";
  std::string error;
  if (kdbinitCreate(fuzzTableTemplate, kdbinitDefaultDataFile(), error) != 0) {
    std::fprintf(stderr, "cannot create the template database: %s\n", error.c_str());
    std::abort();
  }
  fuzzCopyFile(KRV_FUZZ_SEED_DECK, fuzzScratch() + "/seed.fem");
  fuzzRunZep({"krv7zep", "-d", fuzzTableTemplate, "-i", fuzzScratch() + "/seed.fem"});
  sqlite3* s = nullptr;
  if (sqlite3_open(fuzzTableTemplate.c_str(), &s) != SQLITE_OK) std::abort();
  const bool loaded = fuzzTableLoad(s);
  sqlite3_close(s);
  if (!loaded) {
    std::fprintf(stderr, "the template database holds no rows\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> changes;
  for (std::size_t i = 0; i + 8 <= size && i < 8 * 16; i += 8) changes.push_back(fuzzTableChange(data + i));
  const std::string db = fuzzScratch() + "/model.db";
  fuzzCopyFile(fuzzTableTemplate, db);
  // Written through the process's own connection: the file's page checksums match what it holds.
  sqlite3* s = nullptr;
  if (sqlite3_open(db.c_str(), &s) != SQLITE_OK) return 0;
  sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
  // A change the table's constraints refuse is left out; the rest are kept.
  for (const std::string& change : changes) sqlite3_exec(s, change.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(s);
  fuzzRunZep({"krv7zep", "-d", db, "-j", kFuzzTableJob});
  return 0;
}
