/*
 * Keeps one process-wide set of datablock lists and step records, and locates, types, opens and
 * closes datablocks through the server each record names. On first use a record gets its type,
 * then its handle, and is then opened; a failed server call there goes through stvReqFail, which
 * may release the databases and the records with them. Key rows become an ident table plus a list
 * of distinct subcase records, which the getters, searches and dumps then read, so
 * DraStvBuildIdentTable has to run before them. The remaining functions install selections, decode
 * packed codes into names and normalise input datablock names.
 */
#include "results/DirectAccess/stvrequest.h"

#include <algorithm>
#include <utility>
#include <initializer_list>
#include <array>
#include <map>
#include <set>
#include <unordered_set>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/message/message.h"

namespace {

// The receiving buffer is one byte longer than this and zero-filled, so a message of full length
// still ends in a zero.
constexpr int stvReqMessageLength = 801;
// A size in bytes: with four-byte integers it gives a buffer of 10000 words.
constexpr int stvReqKeyBufferBytes = 40000;
// An absolute tolerance, not a relative one. Between values of 128 and more, neighbouring floats
// are at least 0.000015 apart, so there it amounts to a test for equality.
constexpr float stvReqTimeTolerance = 0.00001f;

// lists[0] holds output datablocks and lists[1] input datablocks. The lists and the step table own
// their records through plain pointers, so a record taken out has to be deleted by whoever removes
// it.
struct StvRequestState {
  std::deque<DraStvDatablock*> lists[2];
  // The last table id given out in each list. Freeing the lists leaves these counters alone, so
  // records entered later go on with higher ids.
  int counters[2] = {0, 0};
  // A position in the output list, meaningful while cursorSet is true. There is one cursor for the
  // whole process, so two walks cannot be nested.
  size_t cursor = 0;
  bool cursorSet = false;
  std::deque<DraStvStepRecord*> steps;
  FILE* dump = nullptr;
};

// The state is built on the first call, which makes it usable from other static initialisers
// whatever their order.
StvRequestState& stvReq() {
  static StvRequestState state;
  return state;
}

// The server that lists the record, or null.
DraStvServerRecord* stvReqServer(const DraStvDatablock* record) { return DraStvFindServer(record->serverId); }

// The common failure path after a request with a non-zero status.
void stvReqFail(const DraStvDatablock* record, int* status, const char* routine, int code) {
  // The messages are printed first, before the branch below can remove the server.
  DraStvShowMessages(routine);
  if (*status == DRA_STV_SERVER_STATUS_GONE) {
    DraStvRemoveServer(record->serverId);
    *status = DRA_STV_SERVER_GONE;
    // This comes last because it can free the datablock lists and the record with them. The server
    // id has been read by then, and the record must not be touched afterwards.
    DraStvReleaseAllDatabases();
  } else {
    *status = code;
  }
}

bool stvReqIn(int value, const int* set, size_t count) { return std::find(set, set + count, value) != set + count; }

// Element types whose lowest stress-code bit sets the von Mises or octahedral flag. The list is
// consulted inside the branch for stvStressStrainClass, so a type added here has to be added there
// too.
const int stvVonOctClass[] = {33, 39, 53, 64, 67, 68, 70, 74, 75, 82, 95, 96, 97, 98, 144, 145, 146, 147};
// The closing 0 is an entry, not a terminator, since searches go by the array size: a row without
// an element type belongs to this class.
const int stvStressStrainClass[] = {1,  2,  3,  4,  10, 11, 12, 24,  33,  34,  39,  53,  64,  67,  68,  69, 70,
                                    74, 75, 82, 95, 96, 97, 98, 100, 144, 145, 146, 147, 189, 190, 191, 0};
// Element types that can report strain curvature. They too have to appear in stvStressStrainClass,
// because the test lies inside that branch.
const int stvCurvatureClass[] = {33, 64, 70, 74, 75, 82, 144};

// Names are padded with blanks to eight characters, the width of the two key words they are
// compared with.
const struct {
  const char* name;
  int type;
} stvElementNames[] = {{"ROD     ", 1},   {"BEAM    ", 2},   {"TUBE    ", 3},   {"SHEAR   ", 4},   {"CONROD  ", 10},
                       {"ELAS1   ", 11},  {"ELAS2   ", 12},  {"DAMP1   ", 20},  {"DAMP2   ", 21},  {"VISC    ", 24},
                       {"QUAD4   ", 33},  {"BAR     ", 34},  {"GAP     ", 38},  {"TETRA   ", 39},  {"TRIAX6  ", 53},
                       {"QUAD8   ", 64},  {"HEXA    ", 67},  {"PENTA   ", 68},  {"BEND    ", 69},  {"TRIAR   ", 70},
                       {"TRIA3   ", 74},  {"TRIA6   ", 75},  {"QUADR   ", 82},  {"BUSH    ", 102}, {"BUSH1D  ", 40},
                       {"WELD    ", 200}, {"WELDC   ", 117}, {"WELDP   ", 118}, {"SEAM    ", 119}, {"FAST    ", 126}};

// Copies the bits rather than converting the number, since key words carry reals in integer
// storage. Going through memcpy avoids reading an int through a float pointer.
float stvReqReal(int word) {
  float r;
  std::memcpy(&r, &word, sizeof r);
  return r;
}

// Value form of an approach code for SORT2 idents and new subcase records.
int stvReqValueForm(int approach) {
  // Form 1 means the value is an integer such as a mode number, form 2 a real such as a time or
  // frequency, and 0 that no value takes part in comparisons. Approaches 7 and 11 therefore give
  // 0.
  switch (approach) {
    case 1:
    case 2:
    case 8:
    case 9:
      return 1;
    case 5:
    case 6:
    case 10:
      return 2;
    default:
      return 0;
  }
}

bool stvReqIsOfp(const DraStvDatablock* record) { return record && record->type == DRA_STV_OFP; }

// Idents count from 1. The stored count and the table size are separate members, so j is held
// against both before it is used as an index.
bool stvReqIdentOk(const DraStvDatablock* record, int j) {
  return stvReqIsOfp(record) && j >= 1 && j <= record->identCount && static_cast<int>(record->identTable.size()) >= j;
}

// Copies the listed words of ident j (1-based) of an output datablock to
// their outputs: 0, or 1 with nothing written when there is no such ident.
int stvReqIdentWords(const DraStvDatablock* record, int j, std::initializer_list<std::pair<int, int*>> picks) {
  if (!stvReqIdentOk(record, j)) return 1;
  const int* w = record->identTable[static_cast<size_t>(j - 1)].words;
  for (const auto& [word, out] : picks) *out = w[word];
  return 0;
}

// The subcase records of an ident list by the fields the comparison takes
// exactly, each with its values for the integer and the real comparison:
// a lookup costs a logarithmic search instead of a walk of the list.
class StvSubcaseIndex {
 public:
  // withCodes is set for the OCOMP datablocks, for which DraStvCompareSubcase also compares the
  // table code and id3. The two rules have to be changed together.
  explicit StvSubcaseIndex(bool withCodes) : withCodes_(withCodes) {}
  // Whether a record equal to the key by DraStvCompareSubcase was added.
  bool contains(const DraStvSubcaseRecord& key) const {
    const auto it = buckets_.find(base(key));
    if (it == buckets_.end()) return false;
    const Bucket& b = it->second;
    // The key's value form chooses the comparison and the stored record's form is ignored, just as
    // DraStvCompareSubcase goes by its second argument.
    if (key.valueForm == 1) return b.ints.count(key.value.i) != 0;
    // With neither form the value does not count, so a bucket that exists is already a match.
    if (key.valueForm != 2) return true;
    const float v = key.value.r;
    // A value that is not a number compares equal to every value.
    if (b.withNan || std::isnan(v)) return true;
    // The scan takes in twice the tolerance so that rounding of the bounds cannot lose a
    // candidate, and the inner test decides. For 1.0 it walks from 0.99998 to 1.00002, accepts
    // 1.000005 and rejects 1.000015. The negated test makes a difference that is not a number, as
    // between two equal infinities, count as equal, like DraStvCompareSubcase does.
    for (auto r = b.reals.lower_bound(v - 2 * stvReqTimeTolerance);
         r != b.reals.end() && *r <= v + 2 * stvReqTimeTolerance; ++r)
      if (!(std::fabs(*r - v) > stvReqTimeTolerance)) return true;
    return false;
  }
  // Stores the value both as integer and as real, because the form of a later key is not known
  // yet.
  void add(const DraStvSubcaseRecord& record) {
    Bucket& b = buckets_[base(record)];
    b.ints.insert(record.value.i);
    if (std::isnan(record.value.r))
      b.withNan = true;
    else
      b.reals.insert(record.value.r);
  }

 private:
  // The values of the records that agree in the exact fields. A NaN is kept as a flag since it has
  // no place in the ordering of the set and would break its searches.
  struct Bucket {
    std::set<int> ints;
    std::multiset<float> reals;
    bool withNan = false;
  };
  // Outside OCOMP the two codes are set to 0, so records that differ in nothing else share a
  // bucket.
  std::array<int, 4> base(const DraStvSubcaseRecord& r) const {
    return {r.subcaseId, r.elementId, withCodes_ ? r.tcode : 0, withCodes_ ? r.id3 : 0};
  }
  bool withCodes_;
  std::map<std::array<int, 4>, Bucket> buckets_;
};

FILE* stvReqDump() {
  StvRequestState& s = stvReq();
  return s.dump ? s.dump : stdout;
}

}  // namespace

float DraStvIdentRow::real(int word) const { return stvReqReal(words[word]); }

// ---- Lists ----

std::deque<DraStvDatablock*>& DraStvDatablockList(int list) { return stvReq().lists[list == DRA_STV_IFP_LIST]; }

// The list takes ownership, so the record must come from new. Records go to the front, which makes
// searches from the start meet the latest entry first.
void DraStvEnterDatablock(int list, DraStvDatablock* record) {
  StvRequestState& s = stvReq();
  const int k = list == DRA_STV_IFP_LIST;
  record->tableId = ++s.counters[k];
  s.lists[k].push_front(record);
}

// Deletes the record but leaves its pointer in the list; the caller has to drop that.
void DraStvFreeDatablockEntry(DraStvDatablock* record) { delete record; }

// Every pointer handed out earlier from either list is dead after this. The cursor is reset as
// well, so DraStvNextDatablock returns null until a new walk is started.
void DraStvUtilsFreeDatablockTables() {
  StvRequestState& s = stvReq();
  for (auto& list : s.lists) {
    for (DraStvDatablock* r : list) DraStvFreeDatablockEntry(r);
    list.clear();
  }
  s.cursor = 0;
  s.cursorSet = false;
}

std::deque<DraStvStepRecord*>& DraStvStepTable() { return stvReq().steps; }

void DraStvFreeStepTable() {
  for (DraStvStepRecord* r : stvReq().steps) delete r;
  stvReq().steps.clear();
}

// ---- Requests ----

int UtlsAllocateOFPDatablock(DraStvDatablock* record, int* status) {
  // A handle that is already set is kept and the server is not asked again; *status then stays as
  // the caller passed it.
  if (record->handle != 0) return 0;
  DraStvServerRecord* server = stvReqServer(record);
  if (!server) return *status;
  char query[256];
  std::snprintf(query, sizeof query, "DATABLK=%s WHERE(KEY=%d, VERSION=%d, PROJNO=%d)", record->name, record->key,
                record->version, record->project);
  int handle = 0, count = 0;
  StvApiFindDatablock(server->group, query, &handle, &count, status);
  // Both the handle and the count must be positive: handle 7 with count 0 is stored as not found.
  // Status 0 thus does not prove the datablock exists. The handle is written before the failure
  // path runs, since that may free the record.
  record->handle = handle < 1 || count < 1 ? DRA_STV_NOT_FOUND_HANDLE : handle;
  if (*status != 0) stvReqFail(record, status, "UtlsAllocateOFPDatablock", DRA_STV_LOCATE_FAILED);
  return *status;
}

// Searches on each call, even when a handle is set, and overwrites that handle. The condition is
// the caller's text for the WHERE clause, with null giving an empty one. A failed search stays in
// *status without passing through stvReqFail, and 0 is returned when nothing was found.
int UtlsFindQualDatablock(DraStvDatablock* record, int* status, const char* condition) {
  DraStvServerRecord* server = stvReqServer(record);
  if (!server) {
    if (*status != 0) stvReqFail(record, status, "UtlsFindQualDatablock", DRA_STV_LOCATE_FAILED);
    return 0;
  }
  char query[512];
  std::snprintf(query, sizeof query, "DATABLK=%s WHERE(%s)", record->name, condition ? condition : "");
  int count = 0;
  StvApiFindDatablock(server->group, query, &record->handle, &count, status);
  return record->handle > 0 && count > 0 ? record->handle : 0;
}

int DraStvUtilsDblkGetType(int* status, DraStvDatablock* record) {
  *status = 0;
  DraStvServerRecord* server = stvReqServer(record);
  if (!server) {
    *status = 1;
    // stvReqFail replaces the 1 set above with its own code, so the caller does not see it.
    stvReqFail(record, status, "DraStvUtilsDblkGetType", DRA_STV_TYPE_FAILED);
    return -1;
  }
  int type = 0;
  // The type is asked for by name and needs no handle, which is why it can be fetched before the
  // datablock is located.
  StvApiDatablockType(server->group, record->name, &type, status);
  if (*status != 0) {
    stvReqFail(record, status, "DraStvUtilsDblkGetType", DRA_STV_TYPE_FAILED);
    return -1;
  }
  return type;
}

namespace {

// The shared body of both open functions; general chooses the server call and the routine name
// printed with the messages.
int stvReqOpen(DraStvDatablock* record, int* status, bool general) {
  const char* routine = general ? "DraStvUtilsGOpenRDatablock" : "DraStvUtilsOpenRDatablock";
  *status = 0;
  // First use: the type is stored before the search for the handle, because a record whose handle
  // is set skips this block later on and would stay without a type.
  if (record->handle == 0) {
    const int type = DraStvUtilsDblkGetType(status, record);
    if (*status != 0) return *status;
    record->type = type;
    UtlsAllocateOFPDatablock(record, status);
    if (*status != 0) return *status;
  }
  // Opens are not counted. A second open does nothing, and a single close ends the access for
  // every user of the record.
  if (record->open) return 0;
  DraStvServerRecord* server = stvReqServer(record);
  if (!server) return *status;
  if (general) {
    StvApiOpenDatablockG(server->group, record->handle, 'R', 'Y', status);
  } else {
    int number = 0;
    StvApiOpenDatablock(server->group, record->handle, 'R', 'Y', &number, status);
  }
  // The flag is set only after the server has agreed, because DraStvUtilsCloseRDatablock relies on
  // it to know whether there is something to close.
  if (*status == 0)
    record->open = 1;
  else
    stvReqFail(record, status, routine, DRA_STV_OPEN_FAILED);
  return *status;
}

}  // namespace

int DraStvUtilsOpenRDatablock(DraStvDatablock* record, int* status) { return stvReqOpen(record, status, false); }
int DraStvUtilsGOpenRDatablock(DraStvDatablock* record, int* status) { return stvReqOpen(record, status, true); }

int DraStvUtilsCloseRDatablock(DraStvDatablock* record, int* status) {
  // Nothing to close: the caller's *status is left untouched, so it should be initialised before
  // the call.
  if (!record->open) return 0;
  *status = 0;
  DraStvServerRecord* server = stvReqServer(record);
  if (!server) return *status;
  StvApiCloseDatablock(server->group, record->handle, 'N', status);
  // After a failed close the flag stays set, so the record still counts as open.
  if (*status == 0)
    record->open = 0;
  else
    stvReqFail(record, status, "DraStvUtilsCloseRDatablock", DRA_STV_CLOSE_FAILED);
  return *status;
}

// Goes through the output list alone and leaves input datablocks as they are. Returns 0, or the
// status of the first close that failed.
int DraStvCloseAllDatablocks() {
  // A failed close may release every database and with it the list.
  std::deque<DraStvDatablock*> open;
  // The open records are copied out first, so the loop that closes them does not iterate over a
  // list that may be emptied meanwhile.
  for (DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->open) open.push_back(r);
  for (DraStvDatablock* r : open) {
    int status = 0;
    DraStvUtilsCloseRDatablock(r, &status);
    // Stops at once, because the pointers still waiting in the copy may refer to freed records.
    if (status != 0) return status;
  }
  return 0;
}

int DraStvIsDbIndexed(int* status, DraStvDatablock* record) {
  *status = 0;
  // Only a positive answer is remembered; a record found not to be indexed is asked about again on
  // the next call.
  if (record->indexed == 1) return 1;
  record->indexed = 0;
  DraStvServerRecord* server = stvReqServer(record);
  if (!server) return 0;
  if (record->handle == 0) {
    // Type and locate errors go to a separate status: the caller then gets 0 for not indexed while
    // its own *status stays 0. Only a failed key read further down is reported through *status.
    int own = 0;
    const int type = DraStvUtilsDblkGetType(&own, record);
    if (own != 0) return 0;
    record->type = type;
    UtlsAllocateOFPDatablock(record, &own);
    if (own != 0) return 0;
    // Looked up again because the calls above can change the server table.
    server = stvReqServer(record);
    if (!server) return 0;
  }
  std::vector<int> buffer(stvReqKeyBufferBytes / sizeof(int));
  int endFlag = 0, number = 0, words = 0;
  if (record->type == DRA_STV_IFP)
    StvApiReadIfpKeys(server->group, record->handle, &number, buffer.data(), 1, &words, &endFlag, status);
  else if (record->type == DRA_STV_OFP)
    StvApiReadOfpKeys(server->group, record->handle, 1, "", &number, buffer.data(), 1, &words, &endFlag, status);
  // A server error on the trial read is a failure, not a negative answer, so it returns before the
  // end flag is judged.
  if (*status != 0) {
    stvReqFail(record, status, "DraStvIsDbIndexed", DRA_STV_KEYS_FAILED);
    return 0;
  }
  if (endFlag == 0 || endFlag == 2) record->indexed = 1;
  return record->indexed;
}

void DraStvDictColumn(char* text, const DraStvDatablock* record, DraStvServerRecord* server, const char* column,
                      int databaseId, int* status) {
  // The wanted column stands last in the SELECT list, and the value loop further down depends on
  // that position.
  char query[512];
  std::snprintf(query, sizeof query, "DBDICT DATABLK=%s,SELECT(HIGHQUAL, %s ),WHERE(  KEY=%d AND HIGHQUAL=%d  )",
                record->name, column, record->key, databaseId);
  int result = 0, columns = 0, rows = 0, error = 0;
  *status = 0;
  StvApiDictQuery(server->group, query, &result, &columns, &rows, &error, status);
  if (*status == 0 && error == 0) {
    // A query that succeeds without rows or columns counts as a failure, with status 1 and text
    // left unwritten.
    if (columns <= 0 || rows <= 0) {
      *status = 1;
    } else {
      const size_t wanted = std::strlen(column);
      bool found = false;
      for (int c = 1; c <= columns && !found; ++c) {
        char name[256] = {};
        int n1 = 0, n2 = 0, err = 0;
        StvApiDictColumn(result, c, name, &n1, &n2, &err);
        // Compares just the length of the wanted name, so a column name returned with trailing
        // padding still matches.
        found = err == 0 && std::strncmp(name, column, wanted) == 0;
      }
      if (!found) {
        *status = 1;
      } else {
        char value[256] = {};
        int length = 0;
        // Each value overwrites the one before, so what remains is the last column of the last
        // row. With one row, HIGHQUAL is read first and then replaced by the wanted column.
        // StvApiDictValue gets no column number, hence the loop has to step through the columns in
        // order.
        for (int r = 1; r <= rows && error == 0; ++r) {
          StvApiDictRow(result, r, &error);
          for (int c = 1; c <= columns && error == 0; ++c) {
            int number = 0;
            StvApiDictValue(result, value, &length, &number, &error);
          }
        }
        // Keeps the copy inside the local buffer with room for the terminator. At most 255
        // characters plus the zero are written, so text needs 256 bytes.
        length = std::clamp(length, 0, static_cast<int>(sizeof value) - 1);
        std::memcpy(text, value, static_cast<size_t>(length));
        text[length] = '\0';
      }
    }
    // The result is released on this one path for found, missing and empty answers alike, so the
    // branches above must not return early.
    StvApiDictFree(result);
    return;
  }
  // Other failures stay in *status as they came and print no messages.
  if (*status == DRA_STV_SERVER_STATUS_GONE) {
    DraStvRemoveServer(server->id);
    *status = DRA_STV_SERVER_GONE;
    DraStvReleaseAllDatabases();
  }
}

void DraStvPrintServerMessages(const char* group, const char* routine) {
  if (routine) std::printf("\n\n >>> API Name: %s\n", routine);
  std::printf(" >>> Receiving Mesages from STAVRIK Server ...\n\n");
  for (;;) {
    char buffer[stvReqMessageLength + 1] = {};
    int status = 0;
    StvApiGetMessage(group, stvReqMessageLength, buffer, &status);
    // Status 1 ends the loop; status 2 marks a message that was cut, which is still printed after
    // the notice.
    if (status == 1) break;
    if (status == 2) {
      std::printf(" >>> The Error Messages is Longer than \"%d\" Characters.\n", stvReqMessageLength);
      std::printf(" >>> The Error Message may be Truncated.\n");
    }
    // Prints ten rows of 80 characters. A message of 100 characters followed by zeros gives a full
    // row, a row of 20 and eight blank ones; the precision keeps each row from running into the
    // next.
    for (int line = 0; line < 10; ++line) std::printf("    %.80s\n", buffer + 80 * line);
  }
  std::fflush(stdout);
}

void DraStvShowMessages(const char* routine) { DraStvPrintServerMessages("Dummy", routine); }

// ---- Selections ----

int DraStvInstallSelect(DraStvServerRecord* server, const char* text) {
  FILE* dump = DraStvServerDump();
  // The trace file is opened on first use and handed to the server module, so later selections
  // write to the same file. It may still be null afterwards, which is why the direct writes below
  // are guarded.
  if (!dump) {
    dump = DraStvDebugFile(DRA_STV_DEBUG_SELECT);
    DraStvSetServerDump(dump);
  }
  DraStvTraceStr(dump, "DraStvInstallSelect", "<DEBUG>", "<BEGIN>");
  DraStvTraceStr(dump, "DraStvInstallSelect", "Select", text);
  int number = 0, a = 0, b = 0;
  StvApiInstallSelect(server->group, text, &number, 0, &a, &b);
  if (dump) {
    std::fprintf(dump, "a\n");
    std::fprintf(dump, "%s\n", text);
    // A null argument flushes every open output stream, not just this one.
    std::fflush(nullptr);
  }
  // Two separate error outputs are folded into 0 or 1; DraStvInstallSelects tests for exactly 1.
  const int result = a != 0 || b != 0 ? 1 : 0;
  DraStvTraceInts(dump, "DraStvInstallSelect", "status", 10, 1, &result);
  DraStvTraceStr(dump, "DraStvInstallSelect", "<DEBUG>", "<END>");
  return result;
}

namespace {

// Calls visit once per run of datablocks on one server, with that server:
// the first non-zero answer is returned; a server no longer in the table
// ends the walk with 0.
template <class Visit>
int stvReqEachServer(const std::vector<DraStvDatablock*>& records, Visit visit) {
  int previous = -1;
  // A separate flag is needed because a first record with server id -1 would otherwise look like a
  // repeat and be skipped.
  bool first = true;
  for (const DraStvDatablock* r : records) {
    // Only neighbours are compared: records on servers 3, 3, 5, 3 visit 3, 5 and 3 again. Grouping
    // the records by server beforehand avoids repeated visits.
    if (!first && r->serverId == previous) continue;
    first = false;
    previous = r->serverId;
    DraStvServerRecord* server = DraStvFindServer(r->serverId);
    if (!server) return 0;
    if (const int result = visit(server)) return result;
  }
  return 0;
}

}  // namespace

// texts holds count selections in slots of 200 bytes, so the third begins at byte 400. Each slot
// needs its own terminator, since it is passed on as a string. The first selection that fails ends
// the whole run with 1.
int DraStvInstallSelects(const std::vector<DraStvDatablock*>& records, int count, const char* texts) {
  return stvReqEachServer(records, [&](DraStvServerRecord* server) {
    for (int k = 0; k < count; ++k)
      if (DraStvInstallSelect(server, texts + 200 * k) == 1) return 1;
    return 0;
  });
}

int DraStvCheckServers(const std::vector<DraStvDatablock*>& records) {
  return stvReqEachServer(records, [](DraStvServerRecord* server) { return DraStvCheckServer(server); });
}

// ---- Searches ----

int DraStvCountDatablocks(int databaseId) {
  int n = 0;
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST)) n += r->databaseId == databaseId;
  return n;
}

// Must be called before DraStvNextDatablock, which returns null without it.
void DraStvFirstDatablock() {
  stvReq().cursor = 0;
  stvReq().cursorSet = true;
}

DraStvDatablock* DraStvNextDatablock(int databaseId) {
  StvRequestState& s = stvReq();
  // This indexes with the list constant itself, while DraStvDatablockList maps every constant but
  // the input one to 0. The output constant therefore has to be 0 for both to reach the same list.
  const auto& list = s.lists[DRA_STV_OFP_LIST];
  if (!s.cursorSet) return nullptr;
  // The cursor moves past the record being returned, so the next call resumes behind it.
  for (; s.cursor < list.size(); ++s.cursor)
    if (list[s.cursor]->databaseId == databaseId) return list[s.cursor++];
  // The end of the list closes the walk; further calls give null until DraStvFirstDatablock is
  // called again.
  s.cursorSet = false;
  return nullptr;
}

DraStvDatablock* DraStvFindDatablock(const char* name, int type, int* status) {
  if (type == DRA_STV_OFP || type == DRA_STV_IFP) {
    const int current = DraStvCurrentDatabaseId();
    // Compares as many characters as name has, nine at most, so GEOM1 also matches a record called
    // GEOM1S. Among several matches in the current database the one entered last is returned. On
    // success *status is not written.
    const size_t n = std::min<size_t>(std::strlen(name), 9);
    for (DraStvDatablock* r : DraStvDatablockList(type == DRA_STV_OFP ? DRA_STV_OFP_LIST : DRA_STV_IFP_LIST))
      if (r->databaseId == current && std::strncmp(r->name, name, n) == 0) return r;
  }
  *status = DRA_STV_NO_DATABLOCK;
  return nullptr;
}

int DraStvCollectByTableId(const std::vector<int>& tableIds, std::vector<DraStvDatablock*>* records) {
  records->clear();
  const auto& list = DraStvDatablockList(DRA_STV_OFP_LIST);
  // A table from id to record saves a list search for each requested id. For a highest id of 40 it
  // has 41 places, unused ones holding null.
  std::vector<DraStvDatablock*> byId;
  for (DraStvDatablock* r : list) {
    if (r->tableId >= static_cast<int>(byId.size())) byId.resize(static_cast<size_t>(r->tableId) + 1, nullptr);
    if (r->tableId >= 0 && !byId[static_cast<size_t>(r->tableId)]) byId[static_cast<size_t>(r->tableId)] = r;
  }
  // The result follows the order of the request: an id asked for twice appears twice, and unknown
  // ids are dropped without an error. The return is 1 only when nothing was collected.
  for (int id : tableIds)
    if (id >= 0 && id < static_cast<int>(byId.size()) && byId[static_cast<size_t>(id)])
      records->push_back(byId[static_cast<size_t>(id)]);
  return records->empty() ? 1 : 0;
}

int DraStvHasDesignIterations(int databaseId) {
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->databaseId == databaseId && r->designIteration > 0) return 1;
  return 0;
}

int DraStvHasTableCode19() {
  const int current = DraStvCurrentDatabaseId();
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->databaseId == current && r->tableCode == 19) return 1;
  return 0;
}

void DraStvRemoveTableId18() {
  auto& list = DraStvDatablockList(DRA_STV_OFP_LIST);
  // std::remove_if applies the predicate once to each element, which is what allows it to delete
  // the record. The pointers left behind the new end are then erased without being followed.
  const auto end = std::remove_if(list.begin(), list.end(), [](DraStvDatablock* r) {
    if (r->tableId != 18) return false;
    DraStvFreeDatablockEntry(r);
    return true;
  });
  list.erase(end, list.end());
  stvReq().cursor = std::min(stvReq().cursor, list.size());
}

// ---- Element-type table ----

void DraStvDecodeTcode(int tcode, int id9, int* tableCode, int* sortCode, int* numericForm) {
  *tableCode = tcode % 1000;
  // The thousands digit packs the sort code and the numeric form, the rest is the table code: 3005
  // gives table 5, SORT2 and form 2. Outside 0 to 3 both codes become 0.
  switch (tcode / 1000) {
    case 0:
      *sortCode = 1;
      *numericForm = 1;
      break;
    case 1:
      *sortCode = 1;
      *numericForm = 2;
      break;
    case 2:
      *sortCode = 2;
      *numericForm = 1;
      break;
    case 3:
      *sortCode = 2;
      *numericForm = 2;
      break;
    default:
      *sortCode = 0;
      *numericForm = 0;
      return;
  }
  // id9 separates the two complex forms, so it is looked at only when the thousands digit already
  // gave form 2.
  if (*numericForm == 2 && id9 == 3) *numericForm = 3;
}

// name8 has to carry its blanks: ROD followed directly by a zero does not match and gives 0, the
// answer for an unknown name.
int DraStvElementTypeOfName(const char* name8) {
  for (const auto& e : stvElementNames)
    if (std::strncmp(e.name, name8, 8) == 0) return e.type;
  return 0;
}

int DraStvKeyRowElementType(const DraStvKeyRow& row, int tableCode, const char* recordName) {
  // These cases are settled first; 0 means that the row has no element type.
  if (std::strcmp(recordName, "OFCON3D") == 0 || tableCode == 45) return 0;
  static const int byId3[] = {4, 5, 42, 43, 44, 46, 47, 471};
  // For these tables the type is a number held directly in the id3 word.
  if (stvReqIn(tableCode, byId3, std::size(byId3))) return row.words[DRA_STV_KEY_ID3];
  if (tableCode == 18) {
    char name[9] = {};
    // For table 18 the key holds a name in place of a number, four characters in each of two
    // words. The ninth byte of the buffer stays zero as the terminator.
    std::memcpy(name, &row.words[DRA_STV_KEY_ID6], 4);
    std::memcpy(name + 4, &row.words[DRA_STV_KEY_ID7], 4);
    return DraStvElementTypeOfName(name);
  }
  return 0;
}

void DraStvDecodeStressStrain(int id11, int elementType, int recordTableCode, int complexForm, int* form, int* vonOct) {
  *form = 0;
  *vonOct = 0;
  // Bit values of id11 for table 5: 2 selects strain over stress, 4 clear turns strain into
  // curvature for the types that have it, and 1 chooses von Mises over octahedral. For type 33
  // with complexForm 1, id11 = 3 gives form 3 and flag 2, while 7 gives form 2; type 39 has no
  // curvature, so 3 gives form 2. For table 3 the values 0, 1, 2 and 4 are kept and others become
  // 0.
  if (recordTableCode == 5) {
    if (stvReqIn(elementType, stvStressStrainClass, std::size(stvStressStrainClass))) {
      // The flag is set for complexForm 1 alone; otherwise it stays 0, which DraStvVonOctName
      // prints as unknown.
      if (complexForm == 1 && stvReqIn(elementType, stvVonOctClass, std::size(stvVonOctClass)))
        *vonOct = (id11 & 1) ? 2 : 1;
      if (!(id11 & 2))
        *form = 1;
      else if (stvReqIn(elementType, stvCurvatureClass, std::size(stvCurvatureClass)) && !(id11 & 4))
        *form = 3;
      else
        *form = 2;
    } else {
      *form = (id11 & 2) ? 2 : 1;
    }
  } else if (recordTableCode == 3) {
    *form = id11 == 0 || id11 == 1 || id11 == 2 ? id11 : id11 == 4 ? 4 : 0;
  }
}

// Returns 0 for equal and 1 for different, so it is no ordering. The arguments are not
// interchangeable: b is the search key and its value form decides how, or whether, the values are
// compared.
int DraStvCompareSubcase(const DraStvSubcaseRecord& a, const DraStvSubcaseRecord& b, const char* name) {
  if (std::strncmp(name, "OCOMP", 5) == 0) {
    if (a.tcode != b.tcode || a.id3 != b.id3) return 1;
  }
  if (a.subcaseId != b.subcaseId || a.elementId != b.elementId) return 1;
  if (b.valueForm == 1 && a.value.i != b.value.i) return 1;
  // A NaN on either side makes this comparison false and so passes as equal; StvSubcaseIndex
  // reproduces that.
  if (b.valueForm == 2 && std::fabs(a.value.r - b.value.r) > stvReqTimeTolerance) return 1;
  return 0;
}

// Works in two passes: the first decodes each key row into a row of 16 words, the second derives
// from them the subcase records without duplicates. Both the table and the list are replaced, so
// it can be called again for the same record.
void DraStvBuildIdentTable(DraStvDatablock* record, const std::vector<DraStvKeyRow>& rows) {
  const int count = static_cast<int>(rows.size());
  std::vector<DraStvIdentRow> table(rows.size());
  static const int sort1Approaches[] = {1, 2, 5, 6, 8, 9, 10, 11};
  for (int k = 0; k < count; ++k) {
    const int* key = rows[static_cast<size_t>(k)].words;
    int* w = table[static_cast<size_t>(k)].words;
    std::fill(w, w + 16, 0);
    // The getters address these words by number: 3 analysis flag, 4 table code, 5 sort code, 6
    // approach, 7 numeric form, 10 element type, 11 stress/strain form, 12 von Mises/octahedral
    // flag. A change of layout has to be carried through to them and to DraStvDumpDatablock.
    w[0] = key[DRA_STV_KEY_ID1];
    w[1] = key[DRA_STV_KEY_ID2];
    w[2] = key[DRA_STV_KEY_ID11];
    // The approach is the code without its last decimal digit: 51 gives 5.
    w[6] = w[0] / 10;
    // The order of these steps matters: the element type needs the table code in w[4], while w[3]
    // and the stress decoding need the element type in w[10].
    DraStvDecodeTcode(w[1], key[DRA_STV_KEY_ID9], &w[4], &w[5], &w[7]);
    w[10] = DraStvKeyRowElementType(rows[static_cast<size_t>(k)], w[4], record->name);
    w[3] = w[10] == 88 || w[10] == 90 ? key[DRA_STV_KEY_ID10] : 0;
    w[8] = key[DRA_STV_KEY_ID4];
    // A SORT1 row with an approach outside the list, such as 7, keeps 0 here; rows of other sort
    // codes take the word whatever their approach.
    if (w[5] != 1 || stvReqIn(w[6], sort1Approaches, std::size(sort1Approaches))) w[9] = key[DRA_STV_KEY_ID5];
    w[14] = key[DRA_STV_KEY_ID6];
    w[15] = key[DRA_STV_KEY_ID7];
    DraStvDecodeStressStrain(w[2], w[10], record->tableCode, record->complexForm, &w[11], &w[12]);
    w[13] = key[DRA_STV_KEY_EENTRY];
  }
  // Moved into the record before the second pass, which reads the rows from there.
  record->identTable = std::move(table);
  record->identCount = count;
  record->idents.clear();
  // Gives the same answers as comparing each new record with the whole list through
  // DraStvCompareSubcase, so the name test has to stay the same as there.
  StvSubcaseIndex index(std::strncmp(record->name, "OCOMP", 5) == 0);
  for (int j = 1; j <= count; ++j) {
    const int* key = rows[static_cast<size_t>(j - 1)].words;
    const int* w = record->identTable[static_cast<size_t>(j - 1)].words;
    DraStvSubcaseRecord s;
    s.ident = j;
    s.tcode = key[DRA_STV_KEY_ID2];
    s.id3 = key[DRA_STV_KEY_ID3];
    if (w[5] == 1) {
      // The value of a SORT1 row is chosen by the approach of the datablock, not by that of the
      // row in w[6].
      switch (record->approach) {
        case 1:
          s.valueForm = 1;
          // For the four table codes tested next, id4 replaces this, so value and subcase id come
          // from the same word.
          s.value.i = key[DRA_STV_KEY_ID5];
          if (record->tableCode == 18 || record->tableCode == 19 || record->tableCode == 36 || record->tableCode == 37)
            s.value.i = key[DRA_STV_KEY_ID4];
          break;
        case 2:
        case 8:
        case 9:
          s.valueForm = 1;
          s.value.i = key[DRA_STV_KEY_ID5];
          break;
        case 5:
        case 6:
        case 10:
          s.valueForm = 2;
          s.value.i = key[DRA_STV_KEY_ID5];
          break;
        default:
          // A form that is neither 1 nor 2 takes the value out of the comparison: rows of the same
          // subcase then collapse into one record.
          s.valueForm = -9999;
          s.value.i = -9999;
      }
      s.subcaseId = key[DRA_STV_KEY_ID4];
      s.elementId = 0;
    } else if (w[5] == 2) {
      s.valueForm = stvReqValueForm(w[6]);
      // For statics the SORT2 subcase id is set to 0, so rows of one element in different subcases
      // become a single record.
      s.subcaseId = s.valueForm == 1 && record->approach == 1 ? 0 : key[DRA_STV_KEY_ID4];
      s.value.i = 0;
      // In SORT2 form the id5 word names the element, where in SORT1 form it holds the mode, time
      // or frequency.
      s.elementId = key[DRA_STV_KEY_ID5];
    } else {
      // Rows with an unknown sort code get no subcase record but keep their place in the ident
      // table, so ident numbers still match row numbers.
      continue;
    }
    // The first row with a given subcase and value wins, and its number stays as the ident.
    // Further rows, for instance of other element types, are found through the ident table only.
    if (index.contains(s)) continue;
    DraStvSubcaseRecord added = s;
    // The stored form comes from the row's own approach, after the duplicate test has used the
    // form set above. Where it is neither 1 nor 2, the value is cleared, so the marker -9999 is
    // not kept.
    added.valueForm = stvReqValueForm(w[6]);
    if (added.valueForm != 1 && added.valueForm != 2) added.value.i = 0;
    index.add(added);
    // SORT1 records keep the row order; SORT2 records are put in front and so end up in reverse
    // order. Searches return the first match, which makes this order matter.
    if (w[5] == 1)
      record->idents.push_back(added);
    else
      record->idents.push_front(added);
  }
  record->identBuilt = 1;
}

int DraStvIdentCount(const DraStvDatablock* record) { return record ? record->identCount : 0; }
int DraStvTableSequence(const DraStvDatablock* record) { return record ? record->tableId : 0; }
// -99 stands for a missing record, as 0 is an ordinary value for a datablock without design
// iterations.
int DraStvDesignIteration(const DraStvDatablock* record) { return record ? record->designIteration : -99; }

int DraStvEntrySortCode(const DraStvDatablock* record, int* sort) {
  if (!stvReqIsOfp(record)) return 1;
  *sort = record->sort;
  return 0;
}

int DraStvIdentCodes(const DraStvDatablock* record, int j, int* tableCode, int* approach, int* numericForm) {
  return stvReqIdentWords(record, j, {{4, tableCode}, {6, approach}, {7, numericForm}});
}

int DraStvIdentElementInfo(const DraStvDatablock* record, int j, int* stressStrain, int* vonOct, int* elementType,
                           int* analysisFlag) {
  return stvReqIdentWords(record, j, {{11, stressStrain}, {12, vonOct}, {10, elementType}, {3, analysisFlag}});
}

int DraStvIdentRawCodes(const DraStvDatablock* record, int j, int* acode, int* tcode, int* id11) {
  return stvReqIdentWords(record, j, {{0, acode}, {1, tcode}, {2, id11}});
}

int DraStvIdentSortCode(const DraStvDatablock* record, int j, int* sort) {
  return stvReqIdentWords(record, j, {{5, sort}});
}

int DraStvSort2Element(const DraStvDatablock* record, int j, int* elementId) {
  *elementId = 0;
  // Returns 1 only for a null record or another sort code. An ident without a subcase record, such
  // as a dropped duplicate, gives 0 with element id 0.
  if (!record || record->sort != 2) return 1;
  for (const DraStvSubcaseRecord& s : record->idents)
    if (s.ident == j) {
      *elementId = s.elementId;
      break;
    }
  return 0;
}

// ---- Subcases and steps ----

int DraStvCollectSubcases(const DraStvDatablock* record, std::deque<DraStvSubcaseRecord>* list) {
  // Seeded with the ids already in the list, so calls for several datablocks can add to one list
  // without repeating a subcase. The first record seen for each id is kept, and the return is the
  // length of the whole list.
  std::unordered_set<int> present;
  for (const DraStvSubcaseRecord& t : *list) present.insert(t.subcaseId);
  for (const DraStvSubcaseRecord& s : record->idents)
    if (present.insert(s.subcaseId).second) list->push_front(s);
  return static_cast<int>(list->size());
}

void DraStvFindSubcaseIdent(const DraStvSubcaseRecord& key, const DraStvDatablock* record, int* ident) {
  *ident = -1;
  // The key goes in as the second argument of the comparison, so its value form decides how values
  // are matched. Without a match *ident stays -1.
  for (const DraStvSubcaseRecord& s : record->idents)
    if (DraStvCompareSubcase(s, key, record->name) == 0) {
      *ident = s.ident;
      return;
    }
}

void DraStvFindStepId(int databaseId, int project, int version, int approach, int subcaseId, int step, float value,
                      int* id) {
  *id = -99;
  const auto& steps = DraStvStepTable();
  // Finds the record of one step with the other keys fixed; it is used again below to count the
  // values of earlier steps.
  const auto find = [&](int s) -> const DraStvStepRecord* {
    for (const DraStvStepRecord* r : steps)
      if (r->databaseId == databaseId && r->project == project && r->version == version && r->approach == approach &&
          r->subcaseId == subcaseId && r->step == s)
        return r;
    return nullptr;
  };
  const DraStvStepRecord* r = find(step);
  if (!r) return;
  // For modes the result is the 1-based place of the mode within this step, with no offset for
  // earlier steps. The float is cut to an integer first, so 3.0 looks for mode 3.
  if (approach == 2 || approach == 8 || approach == 9) {
    const int mode = static_cast<int>(value);
    for (size_t k = 0; k < r->values.size(); ++k)
      if (r->values[k] == mode) {
        *id = static_cast<int>(k) + 1;
        return;
      }
  } else if (approach == 5 || approach == 6 || approach == 10) {
    // Here the stored words are the bits of reals, so they are reinterpreted and matched within
    // the tolerance.
    for (size_t k = 0; k < r->values.size(); ++k)
      if (std::fabs(stvReqReal(r->values[k]) - value) <= stvReqTimeTolerance) {
        int position = static_cast<int>(k) + 1;
        // Adds the lengths of the earlier steps to number the value across the whole subcase: the
        // second value of step 3, after steps of 10 and 5 values, gets 17. Counting goes downwards
        // and ends at the first step that has no record.
        for (int below = step - 1; below >= 1; --below) {
          const DraStvStepRecord* b = find(below);
          if (!b) break;
          position += static_cast<int>(b->values.size());
        }
        *id = position;
        return;
      }
  }
}

// ---- Input datablocks ----

int DraStvNormaliseIfpName(int* status, DraStvDatablock* record) {
  *status = 0;
  // Asked for every record, although only the rules with needsIndex use the answer.
  const int indexed = DraStvIsDbIndexed(status, record);
  static const struct {
    // The return is 1 for a name in this table, rewritten or kept, and 0 for one that is absent or
    // that needs an index the datablock lacks. Names must match in full.
    const char* from;
    const char* to;
    bool needsIndex;
  } rules[] = {{"GEOM1K", "GEOM1", false},      {"GEOM1", "GEOM1", true},       {"GEOM1S", "GEOM1", true},
               {"GEOM1CK", "GEOM1CK", true},    {"GEOM168", "GEOM168", true},   {"GEOM2K", "GEOM2", false},
               {"GEOM2", "GEOM2", true},        {"GEOM201", "GEOM201", true},   {"EPTK", "EPT", false},
               {"MPTK", "MPT", false},          {"EDTK", "EDT", false},         {"DITK", "DIT", false},
               {"DYNAMICK", "DYNAMICS", false}, {"GEOM3K", "GEOM3", false},     {"GEOM4K", "GEOM4", false},
               {"CASECCK", "CASECC", false},    {"PCDBK", "PCDB", false},       {"XYCDBK", "XYCDB", false},
               {"POSTCDBK", "POSTCDB", false},  {"MATPOOLK", "MATPOOL", false}, {"GEOM5", "GEOM5", false},
               {"IFP6SCR", "IFP6SCR", false},   {"AXIC", "AXIC", false},        {"PVT", "PVT", false},
               {"DMI", "DMI", false},           {"DMINDX", "DMINDX", false},    {"DTI", "DTI", false},
               {"DTINDX", "DTINDX", false},     {"DEFUSET", "DEFUSET", false},  {"EDOM", "EDOM", false},
               {"DEQATN", "DEQATN", false},     {"DEQIND", "DEQIND", false},    {"CONTACT", "CONTACT", false},
               {"OINT", "OINT", false},         {"OPTRPM", "OPTRPM", false},    {"FORCE", "FORCE", false},
               {"CSTM", "CSTM", false}};
  // One byte longer than the field, so the copy is terminated even when the name fills the field
  // completely.
  char name[sizeof record->name + 1] = {};
  std::memcpy(name, record->name, sizeof record->name);
  for (const auto& r : rules) {
    if (std::strcmp(name, r.from) != 0) continue;
    if (r.needsIndex && !indexed) return 0;
    // The field is cleared first because the new name can be shorter: without it GEOM1K
    // overwritten by GEOM1 would keep its K.
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, r.to, std::strlen(r.to));
    return 1;
  }
  return 0;
}

// The returned names point into the records and are valid only as long as those are neither freed
// nor renamed.
void DraStvReportIfpDatablocks(int databaseId, int* count, std::vector<const char*>* names) {
  names->clear();
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_IFP_LIST))
    if (r->databaseId == databaseId) names->push_back(r->name);
  *count = static_cast<int>(names->size());
  std::string text;
  if (*count > 0) {
    char head[128];
    std::snprintf(head, sizeof head, "A total of \"%d\" IFP datablocks were found on the database.", *count);
    text = std::string(head) + "The following are the datablocks:";
    // The length is bounded to twelve, so a name without a terminator is not read past that.
    for (const char* n : *names) text += std::string(n, strnlen(n, 12)) + ",";
  } else {
    text = std::string("There are no usefull IFP datablocks found in the Database.") +
           "Model import feature is only supported for V2003+ Databases." +
           "If you have created your database using an earlier version," + " please re-create the database." +
           "In addition, you must make sure that you set system cell 316 = 7";
  }
  const char* strings[] = {text.c_str()};
  MsgToUser(4012374, 1, nullptr, nullptr, 1, strings);
}

int DraStvParseDictRow(const char* row, DraStvDatablock* record) {
  char name[64] = {};
  int key = 0, project = 0, version = 0, database = 0, design = 0;
  const int n = std::sscanf(row, "%63s %d %d %d %d %d", name, &key, &project, &version, &database, &design);
  // Name, key, project, version and database are required; the design iteration is optional and
  // becomes 0 when missing. The record is not written until this test has passed.
  if (n < 5) return 1;
  std::memset(record->name, 0, sizeof record->name);
  // Cuts a longer name so that the last byte of the cleared field stays zero.
  std::memcpy(record->name, name, std::min(std::strlen(name), sizeof record->name - 1));
  record->key = key;
  record->project = project;
  record->version = version;
  record->databaseId = database;
  record->designIteration = n >= 6 ? design : 0;
  return 0;
}

// ---- Names ----

const char* DraStvSortName(int sort) { return sort == 1 ? "SORT1" : sort == 2 ? "SORT2" : "UNKNOWN"; }
const char* DraStvVonOctName(int flag) { return flag == 2 ? "VON MISES" : flag == 1 ? "OCTAHEDRAL" : "UNKNOWN"; }
const char* DraStvStressStrainName(int form) {
  return form == 1 ? "STRESS" : form == 2 ? "STRAIN" : form == 3 ? "STRAIN CURVATURE" : "UNKNOWN";
}
const char* DraStvNumericFormName(int form) {
  return form == 1 ? "REAL" : form == 2 ? "REAL IMAGINARY" : form == 3 ? "MAGNITUDE PHASE" : "UNKNOWN";
}
const char* DraStvApproachName(int approach) {
  switch (approach) {
    case 1:
      return "STATICS";
    case 2:
      return "NORMAL MODES";
    case 5:
      return "FREQUENCY RESPONSE";
    case 6:
      return "TRANSIENT RESPONSE";
    case 7:
      return "BUCKLING STATICS";
    case 8:
      return "BUCKLING MODES";
    case 9:
      return "COMPLEX MODES";
    case 10:
      return "NONLINEAR STATICS";
    case 11:
      return "GEOMETRIC NONLINEAR";
    default:
      return "UNKNOWN";
  }
}
const char* DraStvDatablockTypeName(int type) {
  return type == 5 ? "IFP DB" : type == 6 ? "CASE DB" : type == 12 ? "OFP DB " : "UNKNOWN";
}

const char* DraStvElementTypeName(int type) {
  static const struct {
    int type;
    const char* name;
  } names[] = {{1, "CROD"},
               {2, "CBEAM"},
               {3, "CTUBE"},
               {4, "CSHEAR"},
               {10, "CONROD"},
               {11, "CELAS1"},
               {12, "CELAS2"},
               {13, "CBARX"},
               {14, "CELAS4"},
               {20, "CDAMP1"},
               {21, "CDAMP2"},
               {22, "CDAMP3"},
               {23, "CDAMP4"},
               {24, "CVISC"},
               {25, "CMASS1"},
               {26, "CMASS2"},
               {27, "CMASS3"},
               {28, "CMASS4"},
               {29, "CONM1"},
               {30, "CONM2"},
               {32, "CHACAB"},
               {33, "CQUAD4"},
               {34, "CBAR"},
               {38, "GAP"},
               {39, "CTETRA"},
               {40, "CBUSH1D"},
               {41, "PTHEXA"},
               {42, "PTPENTA"},
               {43, "PTTETRA"},
               {48, "CCAABSF"},
               {53, "CTRIAX6"},
               {64, "CQUAD8"},
               {67, "CHEXA"},
               {68, "CPENTA"},
               {69, "CBEND"},
               {70, "CTRIAR"},
               {74, "CTRIA3"},
               {75, "CTRIA6"},
               {76, "QUAD2PM"},
               {77, "TRIA2PM"},
               {82, "CQUADR"},
               {85, "CTETRA Non-Linear"},
               {86, "CGAP"},
               {87, "CTUBE Non-Linear"},
               {88, "CTRIA3 Non-Linear"},
               {91, "CPENTA Non-Linear"},
               {92, "CONROD Non-Linear"},
               {93, "CHEXA Non-Linear"},
               {94, "CBAR Non-Linear"},
               {95, "CQUAD4 Composite"},
               {96, "CQUAD8 Composite "},
               {97, "CTRIA3 Composite"},
               {98, "CTRIA6 Composite "},
               {100, "CBARX"},
               {102, "CBUSH"},
               {107, "CHBDYE"},
               {108, "CHBDYG"},
               {109, "CHBDYP"},
               {120, "CCAP"},
               {121, "COND"},
               {122, "DIEL"},
               {124, "IND"},
               {125, "LIN"},
               {127, "CQUAD"},
               {128, "CQUADX"},
               {129, "REL"},
               {130, "RES"},
               {134, "LINEOB"},
               {135, "LINXOB"},
               {136, "CQUADOB"},
               {137, "CTRIA"},
               {138, "LINEX"},
               {144, "CQUAD4 Corner"},
               {145, "VUHEXA"},
               {146, "VUPENTA"},
               {147, "VUTETRA"},
               {148, "CHEXAM"},
               {149, "CPENTAM"},
               {150, "CTETRAM"},
               {151, "CQUADM"},
               {152, "CTRIAM"},
               {153, "QUADXM"},
               {154, "CTRIAX"},
               {158, "CQUADOBM"},
               {159, "CTRIAOB"},
               {178, "QDO"},
               {179, "TRO"},
               {182, "QDO"},
               {183, "TRO"},
               {189, "VUQUAD"},
               {190, "VUTRIA"},
               {191, "VBE"},
               {193, "QUD"},
               {194, "TRI"}};
  // Type 0 means that no element type applies and has its own text, while an unknown number gives
  // NONE.
  if (type == 0) return "NOT APPLICABLE";
  for (const auto& n : names)
    if (n.type == type) return n.name;
  return "NONE";
}

// ---- Dumps ----

void DraStvDumpSubcase(const DraStvSubcaseRecord& record) {
  FILE* out = stvReqDump();
  std::fprintf(out, " Sequence Id= \"%d\"\n", record.ident);
  std::fprintf(out, " External Subcase Id= \"%d\"\n", record.subcaseId);
  // The value is printed according to its form; with neither form no value line appears.
  if (record.valueForm == 1) std::fprintf(out, " Mode Id= \"%d\"\n", record.value.i);
  if (record.valueForm == 2) std::fprintf(out, " Freq/Time= \"%f\"\n", static_cast<double>(record.value.r));
  std::fprintf(out, " Element Id ( SORT2 only )= \"%d\"\n", record.elementId);
}

void DraStvDumpDatablock(const DraStvDatablock* record) {
  // Set so that DraStvDumpSubcase, called below, writes to the same stream; it stays set after the
  // return.
  stvReq().dump = stdout;
  FILE* out = stdout;
  std::fprintf(out, " Datablock Properties \n");
  std::fprintf(out, " -------------------- \n\n");
  std::fprintf(out, " Datablock name = \"%.12s\"\n", record->name);
  std::fprintf(out, " Datablock FIST = \"%d\"\n", record->handle);
  std::fprintf(out, " Datablock database_id = \"%d\"\n", record->databaseId);
  std::fprintf(out, " Datablock table_id = \"%d\"\n", record->tableId);
  std::fprintf(out, " Datablock Design Iteration = \"%d\"\n", record->designIteration);
  std::fprintf(out, " Datablock SOL400 Step      = \"%d\"\n", record->step);
  std::fprintf(out, " Datablock type = \"%s\"\n", DraStvDatablockTypeName(record->type));
  std::fprintf(out, " Datablock server_id = \"%d\"\n", record->serverId);
  std::fprintf(out, " Datablock key = \"%d\"\n", record->key);
  std::fprintf(out, " Datablock Project ID = \"%d\"\n", record->project);
  std::fprintf(out, " Datablock Version = \"%d\"\n\n", record->version);
  // The ident table and subcase records are printed only once DraStvBuildIdentTable has filled
  // them.
  if (record->identBuilt) {
    if (!record->identTable.empty()) std::fprintf(out, " Total number of Element Types = \"%d\"\n", record->identCount);
    for (int n = 1; n <= record->identCount && n <= static_cast<int>(record->identTable.size()); ++n) {
      const int* w = record->identTable[static_cast<size_t>(n - 1)].words;
      std::fprintf(out, " ofp_id = \"%d\"\n", w[4]);
      std::fprintf(out, " sort = \"%s\"\n", DraStvSortName(w[5]));
      std::fprintf(out, " approach = \"%s\"\n", DraStvApproachName(w[6]));
      std::fprintf(out, " format = \"%s\"\n", DraStvNumericFormName(w[7]));
      std::fprintf(out, " Elem Type[ %d ]( %s )= \"%d\"\n", n, DraStvElementTypeName(w[10]), w[10]);
      std::fprintf(out, " stress/strain[ %d ]( %s )= %d \n", n, DraStvStressStrainName(w[11]), w[11]);
      std::fprintf(out, " Von mises/Octahedral [ %d ]( %s )= %d \n", n, DraStvVonOctName(w[12]), w[12]);
    }
    for (const DraStvSubcaseRecord& s : record->idents) DraStvDumpSubcase(s);
  }
  std::fflush(out);
}
