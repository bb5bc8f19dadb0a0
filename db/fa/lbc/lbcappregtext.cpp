/*
 * Turns the application regions of one LBC into a single pick-list text. GetOneLbcAppReg resets
 * the caller's text, then appRegTextRegions reads the entities of each selected region, and on
 * request appRegTextFemRegions has the LBC evaluated and reads its FE regions. Both convert
 * entities into records of six integers with appRegTextRecord and hand them to appRegTextAppend,
 * which extends the one text shared by the two steps. Duplicates are removed at the end, and a
 * failure on the way discards what was built. GetOneLbcAppRegKVS passes the finished text on as a
 * script value.
 */
#include "db/fa/lbc/lbcappregtext.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/util/dbhooks.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/strutil.h"
#include "utilities/sys/applist.h"

namespace {

constexpr int appRegTextNoMemory = 2001082;
constexpr const char* appRegTextOrigin = "GetOneLbcAppReg";
constexpr int appRegTextRecordInts = 6;

// Integer blocks of the tracked allocator (application 25), freed together.
class AppRegTextBlocks {
 public:
  AppRegTextBlocks() = default;
  // Copying is disabled because two owners would free the same blocks twice.
  AppRegTextBlocks(const AppRegTextBlocks&) = delete;
  AppRegTextBlocks& operator=(const AppRegTextBlocks&) = delete;
  ~AppRegTextBlocks() {
    // Runs on every way out of the owning scope, so the early returns further down need no cleanup
    // of their own.
    for (void* b : blocks_) MemFree(MEM_APPL_APP, b, __FILE__, __LINE__);
  }
  // n integers (at least one); null after the report naming the array.
  int* ints(long n, const char* name) {
    // A count of 0 or less still asks for one integer, so an empty region gets a valid block and
    // null means failure.
    const long room = (n > 0 ? n : 1) * static_cast<long>(sizeof(int));
    void* b = room <= 0x7fffffffL ? MemAlloc(MEM_APPL_APP, static_cast<unsigned>(room), __FILE__, __LINE__) : nullptr;
    if (!b) {
      char message[96];
      std::snprintf(message, sizeof message, "Unable to allocate memory for %s", name);
      WarnUser(appRegTextNoMemory, message, appRegTextOrigin);
      return nullptr;
    }
    blocks_.push_back(b);
    return static_cast<int*>(b);
  }

 private:
  std::vector<void*> blocks_;
};

// Face and edge of an element edge: a surface element (triangle 3,
// quadrilateral 4) has one face whose edges are the element's edges. Other
// shapes have no single face for an edge: 1.
int appRegTextFaceEdge(int shape, int subId, int* face, int* edge) {
  if (shape != 3 && shape != 4) return 1;
  *face = 1;
  *edge = subId;
  return 0;
}

// One pick record of an entity; 0, a status, or -1 for a kind outside the
// table (reported by the caller). shape is read only for kind 154.
int appRegTextRecord(int kind, int id, int subId, int shape, int pass, int* r) {
  // All six integers are cleared first since the cases below set just those they need; r[5] stays
  // 0 for every kind.
  r[0] = r[1] = r[2] = r[3] = r[4] = r[5] = 0;
  // Default for r[3]; kind 154 replaces it with the face, and pass 2 clears it for kinds 123 and
  // 124.
  r[3] = subId;
  switch (kind) {
    case 1:
      r[0] = 3, r[1] = 1, r[2] = -id;
      return 0;
    case 2:
    case 151:
      r[0] = 3, r[1] = 3, r[2] = -id;
      return 0;
    case 3:
    case 149:
      r[0] = 3, r[1] = 5, r[2] = -id;
      return 0;
    case 4:
    case 146:
      r[0] = 3, r[1] = 7, r[2] = -id;
      return 0;
    case 123:
    case 124:
      // Kind 124 with id 57 and subId 2 gives 4, 2, 57, 2, 0, 0 in pass 1 and 4, 2, 57, 0, 0, 0 in
      // pass 2.
      r[0] = 4, r[1] = kind == 123 ? 1 : 2, r[2] = id;
      if (pass == 2) r[3] = 0;
      return 0;
    case 153:
      r[0] = 4, r[1] = 2, r[2] = id;
      return 0;
    case 161:
      r[0] = 4, r[1] = 3, r[2] = id;
      return 0;
    case 154: {
      r[0] = 4, r[1] = 2, r[2] = id;
      // With shape 4, id 57 and subId 2 the face is 1 and the edge 2, so the record is 4, 2, 57,
      // 1, 2, 0. A shape left at 0 fails here.
      if (appRegTextFaceEdge(shape, subId, &r[3], &r[4]) != 0) {
        WarnUser(-1, pass == 1 ? "status!=0 for GetElemFaceEdge()-1" : "status!=0 for GetElemFaceEdge()-2",
                 appRegTextOrigin);
        return -1;
      }
      return 0;
    }
    default:
      // Nothing is reported here: -2 differs from the -1 of the reported failure above, so each
      // caller can word its own message.
      return -2;
  }
}

// Shapes of the elements of the kind-154 entities (0 elsewhere), read in one call.
int appRegTextShapes(int n, const int* kinds, const int* ids, int* shapes, AppRegTextBlocks& blocks, int pass) {
  std::memset(shapes, 0, static_cast<size_t>(n > 0 ? n : 1) * sizeof(int));
  int edges = 0;
  for (int i = 0; i < n; ++i) edges += kinds[i] == 154 ? 1 : 0;
  if (edges == 0) return 0;
  // Ids are packed so that one call serves all edges: kinds 123, 154, 154 with ids 5, 8, 9 ask for
  // the shapes of 8 and 9.
  int* edgeIds = blocks.ints(edges, "a_ar_edge_elem_id");
  int* edgeShapes = edgeIds ? blocks.ints(edges, "a_ar_edge_elem_shape") : nullptr;
  if (!edgeShapes) return appRegTextNoMemory;
  for (int i = 0, k = 0; i < n; ++i)
    if (kinds[i] == 154) edgeIds[k++] = ids[i];
  if (const int st = DbFGetElemShapeForId(edges, edgeIds, edgeShapes)) {
    WarnUser(st, pass == 1 ? "status!=0 for DbFGetElemShapeForId()-1" : "status!=0 for DbFGetElemShapeForId()-2",
             appRegTextOrigin);
    return st;
  }
  // The same walk in the same order puts each answer back at its entity; in that example the
  // results land in shapes[1] and shapes[2].
  for (int i = 0, k = 0; i < n; ++i)
    if (kinds[i] == 154) shapes[i] = edgeShapes[k++];
  return 0;
}

// The records as sorted pick-list text appended to *text (a blank between
// parts).
int appRegTextAppend(const int* records, int n, int pass, char** text, int* maxLength) {
  if (n == 0) return 0;
  char* part = nullptr;
  int length = 0;
  if (const int st = AppPicklistToString(records, n, 1, &part, &length)) {
    WarnUser(st, pass == 1 ? "status!=0 for LpPicklistToString()-1" : "status!=0 for LpPicklistToString()-2",
             appRegTextOrigin);
    if (part) MemFree(MEM_APPL_LP, part, __FILE__, __LINE__);
    return st;
  }
  int st = 0;
  // The first part gets no leading blank. text and maxLength belong together from the first append
  // on and must be passed along as a pair.
  if (*text && **text) st = StrCatWithMemReAlloc(text, " ", maxLength, 0);
  if (st == 0) st = StrCatWithMemReAlloc(text, part, maxLength, 0);
  if (st != 0) WarnUser(st, "status!=0 for StrCatWithMemReAlloc()", appRegTextOrigin);
  MemFree(MEM_APPL_LP, part, __FILE__, __LINE__);
  return st;
}

// 1 when the decimal text of id occurs in the selection text; -1 after a failure.
int appRegTextSelected(const char* selection, int id, int* status) {
  // Room for any 32-bit int: -2147483648 takes 11 characters and the terminator.
  char idText[16];
  std::snprintf(idText, sizeof idText, "%d", id);
  int index = -1;
  *status = StrSubStrIndex(selection, idText, 1, &index);
  if (*status != 0) {
    WarnUser(*status, "status!=0 for StrSubStrIndex()", appRegTextOrigin);
    return -1;
  }
  return index >= 0 ? 1 : 0;
}

// The entities of the selected application regions (step 4).
int appRegTextRegions(int lbcId, const char* selection, char** text, int* maxLength) {
  int regionIds[2] = {0, 0}, counts[2] = {0, 0};
  if (const int st = DbFCountLbcApplRegionEntity(lbcId, regionIds, counts)) {
    WarnUser(st, "status!=0 for DbFCountLbcApplRegionEntity()", appRegTextOrigin);
    return st;
  }
  for (int k = 0; k < 2; ++k) {
    if (regionIds[k] <= 0) continue;
    int st = 0;
    const int selected = appRegTextSelected(selection, regionIds[k], &st);
    if (selected < 0) return st;
    if (selected == 0) continue;
    // Declared inside the loop so that the arrays of one region are freed before the next one is
    // read.
    AppRegTextBlocks blocks;
    const int n = counts[k];
    // Each allocation depends on the one before, so the first failure skips the rest, is reported
    // once, and shows up as null in the last pointer.
    int* kinds = blocks.ints(n, "a_ar_ent_type");
    int* ids = kinds ? blocks.ints(n, "a_ar_ent_id") : nullptr;
    int* subIds = ids ? blocks.ints(n, "a_ar_ent_sub_id") : nullptr;
    int* sets = subIds ? blocks.ints(n, "a_ar_set") : nullptr;
    int* orders = sets ? blocks.ints(n, "a_ar_set_order") : nullptr;
    if (!orders) return appRegTextNoMemory;
    int got = n;
    if ((st = DbGetBulkLbcAppRegion(lbcId, regionIds[k], &got, kinds, ids, subIds, sets, orders)) != 0) {
      WarnUser(st, "status!=0 for DbGetBulkLbcAppRegion()", appRegTextOrigin);
      return st;
    }
    // Keeps the loops below inside arrays sized for n entities.
    if (got > n) got = n;
    int* records = blocks.ints(static_cast<long>(got) * appRegTextRecordInts, "a_picklist_item");
    int* shapes = records ? blocks.ints(got, "a_ar_ent_shape") : nullptr;
    if (!shapes) return appRegTextNoMemory;
    if ((st = appRegTextShapes(got, kinds, ids, shapes, blocks, 1)) != 0) return st;
    for (int i = 0; i < got; ++i) {
      st = appRegTextRecord(kinds[i], ids[i], subIds[i], shapes[i], 1, records + i * appRegTextRecordInts);
      if (st == -2) {
        char message[96];
        std::snprintf(message, sizeof message, "a_ar_ent_type[%d]=%d for lbc_id=%d", i, kinds[i], lbcId);
        WarnUser(-1, message, appRegTextOrigin);
        return -1;
      }
      if (st != 0) return st;
    }
    if ((st = appRegTextAppend(records, got, 1, text, maxLength)) != 0) return st;
  }
  return 0;
}

// The LBC's FE regions of the selected application regions (steps 5 and 6).
int appRegTextFemRegions(int lbcId, const char* selection, char** text, int* maxLength) {
  // Evaluation has to come first because the FE region records read below are its result.
  if (const int st = dbLbcEvalHooks().evaluateForGraphics(lbcId)) {
    WarnUser(st, "status!=0 for LbcEvalFemLbc()", appRegTextOrigin);
    return st;
  }
  // The first walk counts the rows to size the arrays, the second fills them. A record of another
  // LBC ends either walk.
  int capacity = 0;
  if (DbInitLbcFemRegionByLbc(lbcId) == 0)
    for (const DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion(); r && r->lbcId == lbcId; r = DbGetNextLbcFemRegion())
      ++capacity;
  if (capacity == 0) capacity = 1;
  AppRegTextBlocks blocks;
  int* kinds = blocks.ints(capacity, "a_fem_ent_type");
  int* ids = kinds ? blocks.ints(capacity, "a_fem_ent_id") : nullptr;
  int* subIds = ids ? blocks.ints(capacity, "a_fem_ent_sub_id") : nullptr;
  int* regionIds = subIds ? blocks.ints(capacity, "a_fem_ent_ar_id") : nullptr;
  int* records =
      regionIds ? blocks.ints(static_cast<long>(capacity) * appRegTextRecordInts, "a_picklist_item") : nullptr;
  int* shapes = records ? blocks.ints(capacity, "a_fem_ent_shape") : nullptr;
  if (!shapes) return appRegTextNoMemory;
  // The selection test per distinct application region id, asked once each.
  std::vector<std::pair<int, int>> tested;
  int kept = 0;
  if (DbInitLbcFemRegionByLbc(lbcId) == 0) {
    for (const DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion(); r && r->lbcId == lbcId; r = DbGetNextLbcFemRegion()) {
      // -1 means this region id has not been tested yet; stored answers are 0 or 1.
      int selected = -1;
      for (const auto& t : tested)
        if (t.first == r->appRegionId) selected = t.second;
      if (selected < 0) {
        int st = 0;
        selected = appRegTextSelected(selection, r->appRegionId, &st);
        if (selected < 0) return st;
        tested.emplace_back(r->appRegionId, selected);
      }
      if (!selected) continue;
      // Guards the arrays in case the second walk yields more rows than the first one counted.
      if (kept + 1 > capacity) {
        WarnUser(-1, "( fem_ent_max_qtt < fem_ent_qtt+1 )", appRegTextOrigin);
        return -1;
      }
      kinds[kept] = r->entityType;
      ids[kept] = r->entityId;
      subIds[kept] = r->entitySubId;
      regionIds[kept] = r->appRegionId;
      ++kept;
    }
  }
  if (const int st = appRegTextShapes(kept, kinds, ids, shapes, blocks, 2)) return st;
  for (int i = 0; i < kept; ++i) {
    const int kind = kinds[i];
    // Narrower than the table in appRegTextRecord: kinds such as 1 or 161 are accepted for
    // application regions but rejected here.
    const bool fem = kind == 123 || kind == 124 || kind == 153 || kind == 154;
    const int st =
        fem ? appRegTextRecord(kind, ids[i], subIds[i], shapes[i], 2, records + i * appRegTextRecordInts) : -2;
    if (st == -2) {
      char message[64];
      std::snprintf(message, sizeof message, "Unexpected entity type (%d)", kind);
      WarnUser(-1, message, appRegTextOrigin);
      return -1;
    }
    if (st != 0) return st;
  }
  return appRegTextAppend(records, kept, 2, text, maxLength);
}

}  // namespace

int GetOneLbcAppReg(int lbcId, const char* regionIdText, int addAssFem, char** text) {
  // The caller must pass null or a block of the tracked allocator under this application; an
  // uninitialised pointer would be freed.
  if (*text) {
    MemFree(MEM_APPL_APP, *text, __FILE__, __LINE__);
    *text = nullptr;
  }
  if (lbcId < 1) {
    WarnUser(0, "( lbc_id < 1 )", appRegTextOrigin);
    return -1;
  }
  int status = 0;
  int maxLength = 0;
  // Without region ids nothing is read, addAssFem is not checked either, and the result is the
  // empty text.
  if (regionIdText && *regionIdText) {
    if (addAssFem != 0 && addAssFem != 1) {
      WarnUser(0, "Input variable add_ass_fem not equal to 0 or 1", appRegTextOrigin);
      return -1;
    }
    status = appRegTextRegions(lbcId, regionIdText, text, &maxLength);
    if (status == 0 && addAssFem == 1) status = appRegTextFemRegions(lbcId, regionIdText, text, &maxLength);
    if (status == 0 && *text && **text) {
      status = AppStrRemDupl(text);
      if (status != 0) WarnUser(status, "status!=0 for LpStrRemDupl()", appRegTextOrigin);
    }
  }
  if (status != 0) {
    // A partial text is dropped, even when the first step had succeeded and the FE step failed.
    if (*text) MemFree(MEM_APPL_APP, *text, __FILE__, __LINE__);
    *text = nullptr;
    return status;
  }
  // Still null when no region matched; one byte is allocated so that every success hands over a
  // string the caller can read and free.
  if (!*text) {
    *text = static_cast<char*>(MemAlloc(MEM_APPL_APP, 1, __FILE__, __LINE__));
    if (!*text) {
      WarnUser(appRegTextNoMemory, "Unable to allocate 1CHAR of memory for *pc_ar_str", appRegTextOrigin);
      return appRegTextNoMemory;
    }
    (*text)[0] = '\0';
  }
  return 0;
}

int GetOneLbcAppRegKVS(int lbcId, const char* regionIdText, int addAssFem, SmValue* out) {
  constexpr const char* origin = "GetOneLbcAppRegKVS";
  // Must start as null, since GetOneLbcAppReg frees whatever it finds here.
  char* text = nullptr;
  int status = GetOneLbcAppReg(lbcId, regionIdText, addAssFem, &text);
  if (status != 0) {
    WarnUser(status, "status!=0 for GetOneLbcAppReg()", origin);
  } else if ((status = StrToSymb(text, out)) != 0) {
    WarnUser(status, "status!=0 for StrToSymb()", origin);
  }
  if (text) MemFree(MEM_APPL_APP, text, __FILE__, __LINE__);
  return status;
}
