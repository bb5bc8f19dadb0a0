// The application regions of an LBC as a pick-list string.
#include "bindings/lbc/lbcappregstr.h"

#include <cstdio>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fem/elem/dbelem.h"
#include "db/util/dbhooks.h"
#include "lp/main/lppick.h"
#include "lp/util/lptextutil.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/strutil.h"

namespace {

// Turns the entities of an LBC's chosen application regions into one pick-list string. Entities
// are read region by region, mapped to LpPickRecord items, converted to text and appended to a
// buffer whose pointer and room travel together through the helpers. On request the evaluated FE
// regions are appended too, and duplicates are removed last. Helpers report a failure where it
// occurs and hand the status up, and GetOneLbcAppReg then releases the partial text.
// GetOneLbcAppRegKVS passes the finished string to a script value.
constexpr int kAppRegStrNoMemory = 2001082;
constexpr const char* kAppRegStrOrigin = "GetOneLbcAppReg";

int appRegStrFail(int status, const std::string& message) {
  WarnUser(status, message.c_str(), kAppRegStrOrigin);
  return status;
}

// A refused argument: reported with status 0, answered with -1.
int appRegStrRefuse(const char* message) {
  WarnUser(0, message, kAppRegStrOrigin);
  return -1;
}

// Whether the decimal text of `id` occurs in `text`.
int appRegStrSelected(const char* text, int id, bool* selected) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", id);
  int index = -1;
  if (int st = StrSubStrIndex(text, digits, 1, &index)) return appRegStrFail(st, "status!=0 for StrSubStrIndex()");
  *selected = index >= 0;
  return 0;
}

// Face and edge of an element edge: the first face of a two-dimensional
// element holds all its edges; other shapes name the edge alone.
int appRegStrElementEdge(int elementId, int subId, const char* pass, LpPickRecord* item) {
  int shape = 0;
  if (int st = DbFGetElemShapeForId(1, &elementId, &shape))
    return appRegStrFail(st, std::string("status!=0 for DbFGetElemShapeForId()-") + pass);
  // Edge 2 gives context {1, 2} on shapes 3 and 4, and {0, 2} on the others.
  const bool surface = shape == 3 || shape == 4;
  item->context[0] = surface ? 1 : 0;
  item->context[1] = subId;
  return 0;
}

// One entity as a pick item; 1 for a kind outside the table.
int appRegStrItem(int kind, int id, int subId, const char* pass, LpPickRecord* item) {
  *item = LpPickRecord{};
  // Records starting with 3 take the id negated, records starting with 4 take it as it is. Kind 2
  // with id 17 and sub-id 5 becomes {3, 3, -17, {5, 0, 0}}; kind 161 with the same ids becomes {4,
  // 3, 17, {5, 0, 0}}.
  switch (kind) {
    case 1:
      *item = {3, 1, -id, {subId, 0, 0}};
      return 0;
    case 2:
    case 151:
      *item = {3, 3, -id, {subId, 0, 0}};
      return 0;
    case 3:
    case 149:
      *item = {3, 5, -id, {subId, 0, 0}};
      return 0;
    case 4:
    case 146:
      *item = {3, 7, -id, {subId, 0, 0}};
      return 0;
    case 123:
      *item = {4, 1, id, {subId, 0, 0}};
      return 0;
    case 124:
    case 153:
      *item = {4, 2, id, {subId, 0, 0}};
      return 0;
    case 154:
      *item = {4, 2, id, {0, 0, 0}};
      return appRegStrElementEdge(id, subId, pass, item);
    case 161:
      *item = {4, 3, id, {subId, 0, 0}};
      return 0;
    default:
      // Not reported here, because the callers word their own message and turn this into -1.
      return 1;
  }
}

// The items as text appended to *text.
int appRegStrAppend(const std::vector<LpPickRecord>& items, const char* pass, char** text, int* room) {
  if (items.empty()) return 0;
  char* piece = nullptr;
  int length = 0;
  if (int st = LpPicklistToString(items.data(), static_cast<int>(items.size()), 1, &piece, &length))
    return appRegStrFail(st, std::string("status!=0 for LpPicklistToString()-") + pass);
  const int st = StrCatWithMemReAlloc(text, piece, room, 0);
  // Released before the status is looked at, so a failed append does not leak the piece.
  MemFree(MEM_APPL_LP, piece, __FILE__, __LINE__);
  if (st) return appRegStrFail(st, "status!=0 for StrCatWithMemReAlloc()");
  return 0;
}

// The selected application regions' entities.
int appRegStrRegions(int lbcId, const char* regionIdText, char** text, int* room) {
  int regionIds[2] = {0, 0}, counts[2] = {0, 0};
  if (int st = DbFCountLbcApplRegionEntity(lbcId, regionIds, counts))
    return appRegStrFail(st, "status!=0 for DbFCountLbcApplRegionEntity()");
  // The ids are read from the front, and one of zero or less ends the loop.
  for (int r = 0; r < 2 && regionIds[r] > 0; ++r) {
    bool selected = false;
    if (int st = appRegStrSelected(regionIdText, regionIds[r], &selected)) return st;
    // Skipping counts of zero or less also keeps the vector sizes below valid.
    if (!selected || counts[r] <= 0) continue;
    int n = counts[r];
    std::vector<int> types(static_cast<std::size_t>(n)), ids(types.size()), subs(types.size()), sets(types.size()),
        orders(types.size());
    if (int st = DbGetBulkLbcAppRegion(lbcId, regionIds[r], &n, types.data(), ids.data(), subs.data(), sets.data(),
                                       orders.data()))
      return appRegStrFail(st, "status!=0 for DbGetBulkLbcAppRegion()");
    // The reader gets n by address, so the items are sized by its value after the call.
    std::vector<LpPickRecord> items(static_cast<std::size_t>(n));
    for (int e = 0; e < n; ++e) {
      const int st = appRegStrItem(types[e], ids[e], subs[e], "1", &items[e]);
      if (st == 1) {
        char report[96];
        std::snprintf(report, sizeof report, "a_ar_ent_type[%d]=%d for lbc_id=%d", e, types[e], lbcId);
        return appRegStrFail(-1, report);
      }
      if (st) return st;
    }
    if (int st = appRegStrAppend(items, "1", text, room)) return st;
  }
  return 0;
}

// The FE regions of the selected application regions, after evaluation.
int appRegStrFemRegions(int lbcId, const char* regionIdText, char** text, int* room) {
  if (int st = dbLbcEvalHooks().evaluateForGraphics(lbcId)) return appRegStrFail(st, "status!=0 for LbcEvalFemLbc()");
  std::vector<DbLbcFemRegionRecord> regions;
  // A non-zero status here is taken as no regions, not as an error.
  if (DbInitLbcFemRegionByLbc(lbcId) == 0)
    while (const DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) {
      // The first record of another LBC ends the walk. Records are copied out, so the walk is over
      // before the element lookups below begin.
      if (r->lbcId != lbcId) break;
      regions.push_back(*r);
    }
  std::vector<LpPickRecord> items;
  items.reserve(regions.size());
  for (const DbLbcFemRegionRecord& r : regions) {
    bool selected = false;
    if (int st = appRegStrSelected(regionIdText, r.appRegionId, &selected)) return st;
    if (!selected) continue;
    LpPickRecord item{};
    int st = 1;
    // Narrower than appRegStrItem: kinds it would accept, such as 1 or 161, keep st at 1 here and
    // are reported as unexpected. Kinds 123 and 124 go in with sub-id 0.
    if (r.entityType == 123 || r.entityType == 124 || r.entityType == 153 || r.entityType == 154)
      st = appRegStrItem(r.entityType, r.entityId, r.entityType == 153 || r.entityType == 154 ? r.entitySubId : 0, "2",
                         &item);
    if (st == 1) {
      char report[64];
      std::snprintf(report, sizeof report, "Unexpected entity type (%d)", r.entityType);
      return appRegStrFail(-1, report);
    }
    if (st) return st;
    items.push_back(item);
  }
  return appRegStrAppend(items, "2", text, room);
}

// The order of the checks matters: an id below 1 is refused even with empty region text, while
// empty text returns 0 before addAssFem is examined.
int appRegStrBuild(int lbcId, const char* regionIdText, int addAssFem, char** text, int* room) {
  if (lbcId < 1) return appRegStrRefuse("( lbc_id < 1 )");
  if (!regionIdText || !*regionIdText) return 0;
  if (addAssFem != 0 && addAssFem != 1) return appRegStrRefuse("Input variable add_ass_fem not equal to 0 or 1");
  if (int st = appRegStrRegions(lbcId, regionIdText, text, room)) return st;
  if (addAssFem == 1)
    if (int st = appRegStrFemRegions(lbcId, regionIdText, text, room)) return st;
  // Still null when nothing was appended. Duplicates can arise when two regions, or the region and
  // FE passes, name the same entity.
  if (*text)
    if (int st = LpStrRemDupl(text)) return appRegStrFail(st, "status!=0 for LpStrRemDupl()");
  return 0;
}

}  // namespace

// On entry *text must be null or a MEM_APPL_APP block, since it is released first. On success it
// holds a string the caller must release the same way; on failure it is null.
int GetOneLbcAppReg(int lbcId, const char* regionIdText, int addAssFem, char** text) {
  if (*text) MemFree(MEM_APPL_APP, *text, __FILE__, __LINE__);
  *text = nullptr;
  int room = 0;
  const int st = appRegStrBuild(lbcId, regionIdText, addAssFem, text, &room);
  if (st) {
    if (*text) MemFree(MEM_APPL_APP, *text, __FILE__, __LINE__);
    *text = nullptr;
    return st;
  }
  // Success with nothing selected gives a one-byte empty string, so callers need no null test.
  if (!*text) {
    *text = static_cast<char*>(MemAlloc(MEM_APPL_APP, 1, __FILE__, __LINE__));
    if (!*text) return appRegStrFail(kAppRegStrNoMemory, "Unable to allocate 1CHAR of memory for *pc_ar_str");
    **text = '\0';
  }
  return 0;
}

// A failure inside GetOneLbcAppReg is reported there and once more here under this function's own
// origin.
int GetOneLbcAppRegKVS(int lbcId, const char* regionIdText, int addAssFem, SmValue* out) {
  constexpr const char* origin = "GetOneLbcAppRegKVS";
  char* text = nullptr;
  int st = GetOneLbcAppReg(lbcId, regionIdText, addAssFem, &text);
  if (st != 0) {
    WarnUser(st, "status!=0 for GetOneLbcAppReg()", origin);
  } else if ((st = StrToSymb(text, out)) != 0) {
    WarnUser(st, "status!=0 for StrToSymb()", origin);
  }
  // Null when the first call failed; otherwise released whether or not StrToSymb succeeded.
  if (text) MemFree(MEM_APPL_APP, text, __FILE__, __LINE__);
  return st;
}
