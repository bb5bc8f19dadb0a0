/*
 * Reports fragmentation of the current database, finds CAD models by key and text, and yields id
 * bounds for connectors and new entities. Both finders hand a match test to cadFind, which walks
 * the models and checks the key: one compares bare file names, the other the heads that
 * DbSplitCadModelText cuts from the two texts. No state is kept between calls; DbStrTok leaves its
 * position with the caller.
 */
#include "db/fa/lbc/dbfrag.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcstatus.h"
#include "db/fem/elem/dbelem.h"
#include "db/util/dbcad.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "platform/kdb/kdb_engine.h"

int DbGetFrag(float* ratio, long long* amount) {
  if (ratio) *ratio = 0.0f;
  if (amount) *amount = 0;
  Database* db = Db::getCurrent();
  if (!db) return DB_STS_ABORT;
  double r = 0.0;
  std::int64_t a = 0;
  KdbResult res = db->getFrag(r, a);
  if (!res.isOk()) {
    std::printf("%s\n", res.whatIsError());
    std::fflush(stdout);
    return DB_STS_ABORT;
  }
  if (ratio) *ratio = static_cast<float>(r);
  if (amount) *amount = a;
  return 0;
}

namespace {

constexpr int kCadText = 512;

// Returns a pointer into path, not a copy. A path that ends in a separator gives an empty name.
const char* cadFileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// Walks the CAD models of the key; `match` decides on each model's text.
template <class Match>
int cadFind(int key, int* modelId, Match match) {
  std::int32_t id = 0;
  int st = mDbGetFirstCadModel(&id);
  while (st == 0) {
    void* address = nullptr;
    if (mDbGetCadModelReadKeyId(id, &address) == 0 && address) {
      const char* record = static_cast<const char*>(address);
      std::int32_t code = 0;
      std::memcpy(&code, record + DB_CAD_MODEL_CODE, sizeof code);
      char text[kCadText + 1] = {0};
      // The stored text may fill all kCadText bytes without a NUL; the zeroed extra byte of the
      // buffer ends it. A model whose record cannot be read is passed over and the walk goes on.
      std::memcpy(text, record + DB_CAD_MODEL_NAME, kCadText);
      if (code == key && match(text)) {
        if (modelId) *modelId = id;
        return 0;
      }
    }
    st = mDbGetNextCadModel(&id);
  }
  return st;
}

}  // namespace

// Writes into the text, so it must be modifiable. With "," as delimiter, ",,a,b" gives "a" and
// leaves state at "b"; the next call gives "b" and sets state to null. Empty fields are not
// reported.
char* DbStrTok(char* text, const char* delimiters, char** state) {
  char* p = text ? text : (state ? *state : nullptr);
  if (!p) return nullptr;
  p += std::strspn(p, delimiters);
  if (*p == '\0') {
    if (state) *state = nullptr;
    return nullptr;
  }
  char* end = p + std::strcspn(p, delimiters);
  if (*end != '\0') {
    *end = '\0';
    if (state) *state = end + 1;
  } else if (state) {
    *state = nullptr;
  }
  return p;
}

void DbSplitCadModelText(const char* text, char* head, char* tail) {
  head[0] = '\0';
  tail[0] = '\0';
  if (!text) return;
  // Words with the blanks that follow each.
  struct Word {
    std::string text;
    size_t blanksAfter;
  };
  std::vector<Word> words;
  const std::string s(text);
  size_t i = s.find_first_not_of(' ');
  while (i != std::string::npos && i < s.size()) {
    const size_t end = std::min(s.find(' ', i), s.size());
    const size_t next = s.find_first_not_of(' ', end);
    words.push_back({s.substr(i, end - i), (next == std::string::npos ? s.size() : next) - end});
    i = next;
  }
  // A lone word goes to head even when it looks like a path: "/a/b.prt" gives that head and an
  // empty tail.
  if (words.size() == 1) {
    std::string one = s;
    while (!one.empty() && one.back() == ' ') one.pop_back();
    std::strcpy(head, one.c_str());
    return;
  }
  size_t firstPath = words.size();
  for (size_t w = 0; w < words.size(); ++w)
    if (words[w].text.find_first_of("~/:\\]") != std::string::npos) {
      firstPath = w;
      break;
    }
  std::string h, t;
  for (size_t w = 0; w < words.size(); ++w) {
    std::string& out = w < firstPath ? h : t;
    // The first word of each part adds no blanks, so the gap between the parts is dropped: "My
    // part  /a/b.prt" gives "My part" and "/a/b.prt".
    if (!out.empty()) out.append(words[w - 1].blanksAfter, ' ');
    out += words[w].text;
  }
  std::strcpy(head, h.c_str());
  std::strcpy(tail, t.c_str());
}

int DbFindCadModelByFileName(int key, const char* path, int* modelId) {
  const std::string wanted(cadFileName(path ? path : ""));
  return cadFind(key, modelId,
                 [&](const char* text) { return std::strncmp(cadFileName(text), wanted.c_str(), kCadText) == 0; });
}

// Only the heads are compared, so models that differ just in their path part count as equal.
int DbFindCadModelByText(int key, const char* text, int* modelId) {
  const size_t n = text ? std::strlen(text) + 1 : 1;
  std::vector<char> head(n), tail(n);
  DbSplitCadModelText(text ? text : "", head.data(), tail.data());
  return cadFind(key, modelId, [&](const char* stored) {
    std::vector<char> h(kCadText + 2), t(kCadText + 2);
    DbSplitCadModelText(stored, h.data(), t.data());
    return std::strcmp(h.data(), head.data()) == 0;
  });
}

int DbGetMinConnectorId(int* id) {
  if (!id) return LBC_STS_NULL_ARGUMENT;
  *id = 0;
  if (!Db::m_current) return kdbNoDatabase;
  try {
    Connectorid low;
    const KdbResult r = Connector::lookupMin(low, 0);
    if (r.value() == kdbNotFound || r.value() == kdbEndOfCursor) return 0;
    if (!r.isOk()) return r.value();
    *id = static_cast<int>(low.getInt(0));
    return 0;
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

// Nothing here marks the id as taken, unlike DbGetNextLbcId, so insert the entity before asking
// for another.
int DbGetNextEntityId(int* id) {
  if (!id) return LBC_STS_NULL_ARGUMENT;
  int largest = 0;
  (void)DB_GET_MAX_ENTITY_ID(&largest);
  *id = largest + 1;
  return 0;
}
