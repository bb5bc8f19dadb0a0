// Damaged records behind valid checksums into a forward run: a model database is made once from a
// deck; each input changes the bytes of stored pages of a copy of it (bits flipped, words set to
// small, large or negative values, words copied from elsewhere in the page), stores each changed
// page with a checksum that matches it, and runs the forward translation on the copy. Every
// address and count the record walkers read from a page is then as the input made it.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "platform/kdb/src/kdb_internal.h"
#include "tools/kdbinit/kdbinit.h"

namespace {

// A stored page as the engine holds it: its row's fields and its bytes.
struct FuzzRecordPage {
  int cap = 0, owner = 0, tag = 0, flag = 0;
  std::vector<char> bytes;
};

std::string fuzzRecordTemplate;
std::map<int, FuzzRecordPage> fuzzRecordPages;
std::vector<int> fuzzRecordIds;
const char kFuzzRecordJob[] = "template_seed";

// The stored pages of the template, decoded.
bool fuzzRecordLoad(sqlite3* s) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(s, "SELECT id, cap, owner, tag, flag, data FROM _kdb_page ORDER BY id", -1, &q, nullptr) !=
      SQLITE_OK)
    return false;
  while (sqlite3_step(q) == SQLITE_ROW) {
    FuzzRecordPage p;
    const int id = sqlite3_column_int(q, 0);
    const int cap = sqlite3_column_int(q, 1);
    p.owner = sqlite3_column_int(q, 2);
    p.tag = sqlite3_column_int(q, 3);
    p.flag = sqlite3_column_int(q, 4);
    const char* data = static_cast<const char*>(sqlite3_column_blob(q, 5));
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(q, 5));
    if (cap < 0) {
      p.cap = cap == INT32_MIN ? 0 : -cap;
      std::vector<char> page(static_cast<std::size_t>(p.cap > 0 ? p.cap : 1));
      std::size_t bytes = 0;
      if (!data || !kdbPageDecode(data, n, page.data(), static_cast<std::size_t>(p.cap), &bytes)) continue;
      page.resize(bytes);
      p.bytes = std::move(page);
    } else {
      p.cap = cap;
      if (data) p.bytes.assign(data, data + n);
    }
    if (p.bytes.size() < 8) continue;
    fuzzRecordIds.push_back(id);
    fuzzRecordPages[id] = std::move(p);
  }
  sqlite3_finalize(q);
  return !fuzzRecordIds.empty();
}

// One change of eight input bytes: the page, what is done, where (a word of the page) and a value.
void fuzzRecordDamage(std::map<int, std::vector<char>>& changed, const std::uint8_t* e) {
  const int id = fuzzRecordIds[e[0] % fuzzRecordIds.size()];
  auto it = changed.find(id);
  if (it == changed.end()) it = changed.emplace(id, fuzzRecordPages[id].bytes).first;
  std::vector<char>& b = it->second;
  const std::size_t words = b.size() / 4;
  const std::size_t at =
      (static_cast<std::size_t>(e[2]) | static_cast<std::size_t>(e[3]) << 8 | static_cast<std::size_t>(e[4]) << 16) %
      words * 4;
  std::int32_t value = 0;
  std::memcpy(&value, e + 4, 4);
  switch (e[1] % 6) {
    case 0:  // one bit
      b[at + e[5] % 4] = static_cast<char>(b[at + e[5] % 4] ^ (1 << (e[6] % 8)));
      return;
    case 1:  // a small count or offset
      value = static_cast<std::int8_t>(e[6]);
      break;
    case 2:  // a large one
      value = static_cast<std::int32_t>(0x7FFFFF00u | e[6]);
      break;
    case 3: {  // a word from elsewhere in the page, shifted by a few bytes
      const std::size_t from = (at + static_cast<std::size_t>(e[6]) * 4 + (e[5] & 3u)) % (b.size() - 4);
      std::memcpy(&value, b.data() + from, 4);
      break;
    }
    case 4:  // an odd offset near the current one
      std::memcpy(&value, b.data() + at, 4);
      // Wraps round as the page's own arithmetic would: a value near the limit stays a value.
      value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                        static_cast<std::uint32_t>(static_cast<std::int8_t>(e[6]) | 1));
      break;
    default:  // the input's word as it is
      break;
  }
  std::memcpy(b.data() + at, &value, 4);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzStartUp();
  fuzzRecordTemplate = fuzzScratch() + "/template.db";
  std::string error;
  if (kdbinitCreate(fuzzRecordTemplate, kdbinitDefaultDataFile(), error) != 0) {
    std::fprintf(stderr, "cannot create the template database: %s\n", error.c_str());
    std::abort();
  }
  fuzzCopyFile(KRV_FUZZ_SEED_DECK, fuzzScratch() + "/seed.fem");
  fuzzRunZep({"krv7zep", "-d", fuzzRecordTemplate, "-i", fuzzScratch() + "/seed.fem"});
  sqlite3* s = nullptr;
  if (sqlite3_open(fuzzRecordTemplate.c_str(), &s) != SQLITE_OK) std::abort();
  const bool loaded = fuzzRecordLoad(s);
  sqlite3_close(s);
  if (!loaded) {
    std::fprintf(stderr, "the template database holds no pages\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<int, std::vector<char>> changed;
  for (std::size_t i = 0; i + 8 <= size && i < 8 * 32; i += 8) fuzzRecordDamage(changed, data + i);
  const std::string db = fuzzScratch() + "/model.db";
  fuzzCopyFile(fuzzRecordTemplate, db);
  // Written through the process's own connection: the file's page checksums match what it holds.
  sqlite3* s = nullptr;
  if (sqlite3_open(db.c_str(), &s) != SQLITE_OK) return 0;
  sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
  for (const auto& [id, bytes] : changed) {
    const FuzzRecordPage& p = fuzzRecordPages[id];
    kdbPageRowStore(s, id, p.cap, p.owner, p.tag, p.flag, bytes.data(), bytes.size());
  }
  sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(s);
  fuzzRunZep({"krv7zep", "-d", db, "-j", kFuzzRecordJob});
  return 0;
}
