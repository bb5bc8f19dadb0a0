// The display-title index of result cases: two in-memory B-trees, one from
// (load case, title, result case) to the suffix, one from (title, suffix,
// load case) to the result case, filled from the SubCase table on first use.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/btree/bTree.h"
#include "db/util/dbfatal.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr int kTitle = PDM_NAME_TITLE_BYTES;

// Key of the first tree: load case in bytes 0 to 3, title in 4 to 35, result case in 36 to 39. The
// zero fill gives equal titles equal bytes whatever their length. A title of 32 characters has no
// terminator and runs straight into the result case, so whoever uses title() must limit the length
// to kTitle.
struct ByCaseKey {
  char bytes[PDM_NAME_KEY_BYTES];
  ByCaseKey(int lc, const char* title, int sc) {
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, &lc, 4);
    std::memcpy(bytes + 4, title, strnlen(title, kTitle));
    std::memcpy(bytes + 36, &sc, 4);
  }
  ByCaseKey() { std::memset(bytes, 0, sizeof bytes); }
  int loadCase() const {
    int v;
    std::memcpy(&v, bytes, 4);
    return v;
  }
  int resultCase() const {
    int v;
    std::memcpy(&v, bytes + 36, 4);
    return v;
  }
  const char* title() const { return bytes + 4; }
  bool sameGroup(int lc, const char* title) const {
    return loadCase() == lc && std::strncmp(this->title(), title, kTitle) == 0;
  }
};

// Key of the second tree: title, then suffix at byte 32, then load case at byte 36. A title and
// suffix can occur in several load cases, and the last field keeps those entries apart.
struct ByNameKey {
  char bytes[PDM_NAME_KEY_BYTES];
  ByNameKey(const char* title, int suffix, int lc) {
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, title, strnlen(title, kTitle));
    std::memcpy(bytes + 32, &suffix, 4);
    std::memcpy(bytes + 36, &lc, 4);
  }
};

// The two trees must agree entry by entry, and a failed step halfway through an insertion would
// leave them different. Such failures therefore end here and never return to the caller.
[[noreturn]] void scnFatal(const char* where, int status) {
  char text[128];
  std::snprintf(text, sizeof text, "Error(%d) in %s\n", status, where);
  std::fputs(text, stderr);
  dbFatal(text, 1);
}

void scnNameInsert(const char* title, int suffix, int lc, int sc) {
  const ByNameKey key(title, suffix, lc);
  if (int st = bTree_insert(pdmLoadSubcaseNameTrees().byName, key.bytes, &sc))
    scnFatal("LoadNameSubcaseInsert. (bTree_insert nm)", st);
}

// Enters result case sc of load case lc, renumbering the later cases of the
// same title.
void scnInsert(int lc, const char* title, int sc) {
  LoadSubcaseNameTrees& t = pdmLoadSubcaseNameTrees();
  const ByCaseKey key(lc, title, sc);
  ByCaseKey found;
  int suffix = 0;
  int below = 0;
  // The nearest smaller key holds the preceding result case of the same load case and title, if
  // there is one, and the new suffix is one more than its suffix. Without one the suffix stays 0,
  // which is shown as the bare title.
  if (bTree_search(t.byCase, BTREE_SEARCH_BELOW, key.bytes, found.bytes, &below) == 0 &&
      found.sameGroup(lc, key.title()))
    suffix = below + 1;

  ByCaseKey probe(lc, title, INT_MAX);
  int old = 0;
  // Starts at the highest result case of the title and works down to sc. Going downwards matters
  // because each raised suffix must be free in the name tree. With cases 5 and 9 at suffixes 0 and
  // 1, inserting 3 first moves 9 to 2, then 5 to 1, and leaves 0 for case 3.
  while (bTree_search(t.byCase, BTREE_SEARCH_BELOW, probe.bytes, found.bytes, &old) == 0 &&
         found.sameGroup(lc, key.title()) && found.resultCase() >= sc) {
    const ByNameKey previous(found.title(), old, lc);
    if (int st = bTree_delete(t.byName, previous.bytes)) scnFatal("LoadSubcaseNameInsert. (bTree_delete)", st);
    const int raised = old + 1;
    if (int st = bTree_modify(t.byCase, found.bytes, &raised)) scnFatal("LoadSubcaseNameInsert. (bTree_modify)", st);
    scnNameInsert(found.title(), raised, lc, found.resultCase());
    // The next search looks strictly below the case just handled, so each one is raised once.
    probe = found;
  }
  if (int st = bTree_insert(t.byCase, key.bytes, &suffix)) scnFatal("LoadSubcaseNameInsert. (bTree_insert)", st);
  scnNameInsert(key.title(), suffix, lc, sc);
}

// Builds the index from the SubCase table unless it is built.
int scnRollIn() {
  LoadSubcaseNameTrees& t = pdmLoadSubcaseNameTrees();
  // A return of 0 doesn't promise an index. When the table can't be read the trees are released
  // again, so each caller tests loaded before it touches them.
  if (t.loaded) return 0;
  if (int st = pdmLoadSubcaseNameTreesCreate()) scnFatal("LoadSubcaseNameRollIn. (bTree_ctor)", st);
  try {
    Db* db = Db::m_current;
    if (!db) return 0;
    BaseIter it;
    int sql = db->getAll(it, SubCase::entity).SQLCode();
    KdbRef<SubCase> sc;
    while (sql == 0) {
      sql = it.next(sc).SQLCode();
      if (sql == DB_SQL_NOT_FOUND) break;
      if (sql > 0) {
        DB_ACCESS_STATUS(sql, "DbAbort during fetch - sub_case", "DbAlert during fetch - sub_case", 0);
        LoadSubcaseNameRelease();
        return 0;
      }
      if (sql < 0)
        return DB_ACCESS_STATUS(sql, "DbAbort during fetch - sub_case", "DbAlert during fetch - sub_case", 0);
      if (sc.isNull()) continue;
      KdbRef<LoadCase> lc = sc->loadCase();
      // A result case without a load case is entered under load case 0. The rows may arrive in any
      // id order, since scnInsert renumbers as it goes.
      scnInsert(lc.isNull() ? 0 : lc->id(), sc->title().c_str(), sc->id());
    }
    it.empty();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    LoadSubcaseNameRelease();
  }
  return 0;
}

}  // namespace

int LoadSubcaseNameAdd(int loadCaseId, int resultCaseId, const char* title) {
  if (int st = scnRollIn()) return st;
  if (!pdmLoadSubcaseNameTrees().loaded) return 0;
  scnInsert(loadCaseId, title ? title : "", resultCaseId);
  return 0;
}

int LoadSubcaseNameLookup(int loadCaseId, int resultCaseId, char* displayTitle) {
  if (int st = scnRollIn()) return st;
  displayTitle[0] = '\0';
  char title[256] = "";
  // The index is keyed by title, so the title has to come from the database first. This also
  // rejects a result case that belongs to another load case.
  if (int st = DbGetSubcaseTitle(loadCaseId, resultCaseId, title)) return st;
  LoadSubcaseNameTrees& t = pdmLoadSubcaseNameTrees();
  if (!t.loaded) return DB_STS_RESULT_CASE_NOT_FOUND;
  const ByCaseKey key(loadCaseId, title, resultCaseId);
  ByCaseKey found;
  int suffix = 0;
  // The search gives the entry at the key or the next one above, so a hit counts only if load case
  // and result case both match.
  if (bTree_search(t.byCase, BTREE_SEARCH_AT_ABOVE, key.bytes, found.bytes, &suffix) != 0 ||
      found.loadCase() != loadCaseId || found.resultCase() != resultCaseId)
    return DB_STS_RESULT_CASE_NOT_FOUND;
  std::memcpy(displayTitle, found.title(), kTitle);
  displayTitle[kTitle] = '\0';
  // Suffix 0 adds nothing and suffix 1 is shown as "_2", because the first case of a title counts
  // as number one. The longest result is 32 characters, an underscore and ten digits.
  if (suffix > 0) std::sprintf(displayTitle + std::strlen(displayTitle), "_%d", suffix + 1);
  return 0;
}

int LoadNameSubcaseLookup(int loadCaseId, const char* displayTitle, int* resultCaseId) {
  if (int st = scnRollIn()) return st;
  LoadSubcaseNameTrees& t = pdmLoadSubcaseNameTrees();
  if (!t.loaded) return DB_STS_RESULT_CASE_NOT_FOUND;
  char title[kTitle + 1] = {};
  std::strncpy(title, displayTitle, kTitle);
  int suffix = 0;
  // Undoes the numbering of LoadSubcaseNameLookup: "Wing_3" becomes title "Wing" with suffix 2. An
  // ending of "_0", "_1" or "_x" is never produced as a number there and stays part of the title.
  if (const char* bar = std::strrchr(displayTitle, '_')) {
    const char* digits = bar + 1;
    bool numeric = *digits != '\0';
    for (const char* c = digits; *c && numeric; ++c) numeric = *c >= '0' && *c <= '9';
    const long v = numeric ? std::strtol(digits, nullptr, 10) : 0;
    if (numeric && v >= 2 && v <= INT_MAX) {
      suffix = static_cast<int>(v - 1);
      const std::ptrdiff_t at = bar - displayTitle;
      // Clears the title from the underscore on, so that the key has the same zero fill as the
      // stored one. After a full 32-character title the underscore lies past the copy and there is
      // nothing to clear.
      if (at < kTitle) std::memset(title + at, 0, static_cast<size_t>(kTitle - at));
    }
  }
  const ByNameKey key(title, suffix, loadCaseId);
  int sc = 0;
  if (bTree_fetch(t.byName, key.bytes, &sc) != 0) return DB_STS_RESULT_CASE_NOT_FOUND;
  *resultCaseId = sc;
  return 0;
}

int LoadSubcaseNameDump() {
  if (int st = scnRollIn()) return st;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::printf("lcid       title          scid   suffix\n");
  LoadSubcaseNameTrees& t = pdmLoadSubcaseNameTrees();
  if (!t.loaded) return 0;
  ByCaseKey key;
  int suffix = 0;
  int st = bTree_first(t.byCase, key.bytes, &suffix);
  while (st == 0) {
    char title[kTitle + 1] = {};
    std::memcpy(title, key.title(), kTitle);
    std::printf("  %3d   %15s        %5d   %d\n", key.loadCase(), title, key.resultCase(), suffix);
    ByCaseKey next;
    // Each step searches for the key strictly above the last one, so the walk needs no iterator
    // and ends when the search finds nothing more.
    st = bTree_search(t.byCase, BTREE_SEARCH_ABOVE, key.bytes, next.bytes, &suffix);
    key = next;
  }
  return 0;
}
