/*
 * Lists the solver datablocks of one database from the server's dictionary, then turns them into
 * load cases, result cases and results. DraStvUtilsBuildDatablockTables has to run first: it scans
 * the dictionary into the OFP and IFP lists, reads key rows into ident tables and fills the step
 * table from those. DraStvGetStateData then walks the listed records, and ProcessDatablock
 * registers the cases of an ident before a reader chosen by result kind takes its results. The
 * lists hold raw heap pointers shared by both phases, so a record dropped from a list must not be
 * used afterwards. Status 0 means success, and DRA_STV_SERVER_GONE ends the work at once because
 * the databases have been released.
 */
#include "results/DirectAccess/stvstatedata.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvelemresmap.h"
#include "results/DirectAccess/stvident.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Bytes reserved for one listing row. A listing of 40 rows gets 40 x 100 + 1 = 4001 bytes, the
// last one keeping a terminator.
constexpr int kSdRowBytes = 100;
// Absolute, not relative: step values closer than this count as one. Near 1000 neighbouring floats
// are already about 0.00006 apart, so there only equal values merge.
constexpr float kSdValueTolerance = 0.00001f;
constexpr float kSdTwoPi = 6.28318f;

// Ident and key words are ints that may carry the bits of a float. The copy keeps the bits, so
// 1065353216 gives 1.0, where a cast would convert the number itself.
float sdReal(int word) {
  float v;
  std::memcpy(&v, &word, sizeof v);
  return v;
}

int sdWord(float v) {
  int w;
  std::memcpy(&w, &v, sizeof w);
  return w;
}

// Idents are numbered from 1. An ident outside the table reads as 0, which lets callers ask for
// ident 1 of a record whose table is still empty; the word index is not checked.
int sdIdentWord(const DraStvDatablock* record, int ident, int word) {
  if (ident < 1 || ident > static_cast<int>(record->identTable.size())) return 0;
  return record->identTable[static_cast<size_t>(ident - 1)].words[word];
}

// Ident 1 answers for the whole record. With an empty ident table the word reads as 0 and the
// record counts as not SORT2.
bool sdSort2(const DraStvDatablock* record) { return sdIdentWord(record, 1, 5) == 2; }

bool sdStartsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

// Step, design iteration, handle and type take no part, so two rows that differ only in those are
// treated as the same datablock and the second is refused.
bool sdSameDatablock(const DraStvDatablock* a, const DraStvDatablock* b) {
  return a->serverId == b->serverId && a->databaseId == b->databaseId && std::strncmp(a->name, b->name, 9) == 0 &&
         a->key == b->key && a->project == b->project && a->version == b->version;
}

bool sdListed(int list, const DraStvDatablock* record) {
  for (const DraStvDatablock* r : DraStvDatablockList(list))
    if (sdSameDatablock(r, record)) return true;
  return false;
}

// A new list record from a parsed one.
DraStvDatablock* sdCopy(const DraStvDatablock* from) {
  // Returns null when memory runs out. The type and the ident tables are not copied: the add
  // methods set the type, and the table building fills the rest later. Until the record is entered
  // in a list, the caller has to delete it.
  auto* r = new (std::nothrow) DraStvDatablock();
  if (!r) return nullptr;
  r->databaseId = from->databaseId;
  r->designIteration = from->designIteration;
  r->step = from->step;
  r->serverId = from->serverId;
  r->key = from->key;
  r->project = from->project;
  r->version = from->version;
  r->handle = from->handle;
  r->indexed = from->indexed;
  std::memcpy(r->name, from->name, sizeof r->name);
  r->name[sizeof r->name - 1] = '\0';
  return r;
}

// Acts only on the interface's own lost-server status and leaves other codes alone. It drops the
// server and releases all databases before handing back the client's code, so list records held
// from before must not be used after it.
void sdServerGone(DraStvServerRecord* server, int* status) {
  if (*status != DRA_STV_SERVER_STATUS_GONE) return;
  DraStvRemoveServer(server->id);
  *status = DRA_STV_SERVER_GONE;
  DraStvReleaseAllDatabases();
}

std::string sdText(DraStvDatablock* record, int kind, int ident, int* status) {
  char text[DRA_STV_IDENT_TEXT + 1] = {};
  DraStvUtilsReadIdentText(record, kind, ident, text, status);
  return text;
}

// The key values of ident 1, or of `ident`.
int sdKeyValues(DraStvDatablock* record, int ident, std::vector<int>* values) {
  int count = 0, status = 0;
  DraStvUtilsReadOFPKeys(record, ident, "", values, &count, &status);
  // The vector is cut to the reported count, but never grown: a count of 12 with 10 values read
  // keeps 10, and a negative count gives an empty vector.
  values->resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(values->size()))));
  return status;
}

}  // namespace

// ---- Table building ----

void DraStvUtilsDumpDatablockTable() {
  FILE* out = stdout ? stdout : DraStvDebugFile(DRA_STV_DEBUG_TABLE);
  if (!out) return;
  const auto& list = DraStvDatablockList(DRA_STV_OFP_LIST);
  std::fprintf(out, "************** Datablock Table ***********\n");
  std::fprintf(out, "Number of Datablock enbtries = %d\n", static_cast<int>(list.size()));
  for (const DraStvDatablock* r : list) DraStvDumpDatablock(r);
}

// Enters one output datablock unless it is already listed. The type is looked up on a copy first,
// so a lost server, a datablock that is not indexed or a duplicate is turned away before anything
// is allocated. The caller's parsed row stays unchanged.
void DraStvUtilsAddOFPDatablock(const DraStvDatablock* parsed, int* status) {
  *status = 0;
  DraStvDatablock probe = *parsed;
  probe.handle = 0;
  int typeStatus = 0;
  probe.type = DraStvUtilsDblkGetType(&typeStatus, &probe);
  if (typeStatus == DRA_STV_SERVER_GONE) {
    *status = typeStatus;
    return;
  }
  // The index check runs only when the type was found. After another type failure the code goes
  // on, and the second lookup below decides whether the record is kept.
  if (typeStatus == 0 && !DraStvIsDbIndexed(status, &probe)) return;
  if (sdListed(DRA_STV_OFP_LIST, &probe)) {
    *status = DRA_STV_ALREADY_LISTED;
    return;
  }
  DraStvDatablock* r = sdCopy(&probe);
  if (!r) {
    *status = DRA_STV_ALLOC_FAILED;
    return;
  }
  // sdCopy leaves the type out, so it is looked up again on the new record. On failure the record
  // is deleted before it reaches the list, which therefore receives typed records only.
  r->type = DraStvUtilsDblkGetType(status, r);
  if (*status != 0) {
    delete r;
    return;
  }
  DraStvEnterDatablock(DRA_STV_OFP_LIST, r);
}

// Enters one input datablock. Unlike the output variant it changes the caller's record: handle and
// index flag are cleared and the normalising call may rewrite it. That call comes before the
// duplicate test, so the list is compared with the normalised form. A refused name returns without
// entering anything.
void DraStvUtilsAddIFPDatablock(DraStvDatablock* parsed, int* status) {
  *status = 0;
  parsed->handle = 0;
  parsed->indexed = 0;
  const int accepted = DraStvNormaliseIfpName(status, parsed);
  if (!accepted || *status != 0) return;
  if (sdListed(DRA_STV_IFP_LIST, parsed)) {
    *status = DRA_STV_ALREADY_LISTED;
    return;
  }
  DraStvDatablock* r = sdCopy(parsed);
  if (!r) {
    *status = DRA_STV_ALLOC_FAILED;
    return;
  }
  r->type = DraStvUtilsDblkGetType(status, r);
  if (*status != 0) {
    delete r;
    return;
  }
  DraStvEnterDatablock(DRA_STV_IFP_LIST, r);
}

// Sends the same query twice: first with room for one row to learn the count, then with a buffer
// sized for that count. The rows are sorted into the output and input lists. Afterwards the status
// is that of the last row added, unless no output datablock was found or the scan ended early.
void DraStvUtilsScanDbdict(DraStvServerRecord* server, int* status, int databaseId) {
  *status = 0;
  char query[256];
  std::snprintf(query, sizeof query,
                "DBDICT DATABLK,SELECT(NAME,KEY,PROJNO,VERSION, HIGHQUAL, DESITER ),WHERE(  SIZE>0 AND HIGHQUAL=%d  )",
                databaseId);
  std::vector<char> listing(kSdRowBytes + 1, '\0');
  int count = 0;
  StvApiDictionaryRows(server->group, query, listing.data(), 1, &count, status);
  if (*status != 0) return sdServerGone(server, status);
  // A count whose listing the interface's int lengths cannot hold is memory
  // that cannot be had.
  if (count == INT_MIN || std::abs(count) > (INT_MAX - 1) / kSdRowBytes) {
    *status = DRA_STV_ALLOC_FAILED;
    return;
  }
  // The sign of the count is dropped. The test for INT_MIN has to stay ahead of this line, because
  // its absolute value does not fit an int.
  const int rows = std::abs(count);
  if (rows == 0) return;
  try {
    listing.assign(static_cast<size_t>(rows) * kSdRowBytes + 1, '\0');
  } catch (const std::bad_alloc&) {
    *status = DRA_STV_ALLOC_FAILED;
    return;
  }
  int length = 0;
  StvApiDictionaryRows(server->group, query, listing.data(), rows, &length, status);
  if (*status != 0) return sdServerGone(server, status);
  // The reported length bounds the newline count and the line arithmetic below, so it is held
  // within the buffer: for 40 rows it can be at most 4000.
  length = std::clamp(length, 0, rows * kSdRowBytes);
  const int lines = static_cast<int>(std::count(listing.begin(), listing.begin() + length, '\n'));
  *status = DRA_STV_NOTHING_LISTED;
  // Rows are parsed from index 2 on, so a listing of two lines or fewer has nothing to parse and
  // leaves the nothing-listed status standing.
  if (lines > 2) {
    const int width = length / lines;
    auto lineAt = [&](int i) {
      std::string l(listing.data() + static_cast<size_t>(i) * static_cast<size_t>(width),
                    static_cast<size_t>(std::max(width - 1, 0)));
      return l.substr(0, 255);
    };
    bool stopped = false;
    for (int i = 2; i < lines && !stopped; ++i) {
      const std::string line = lineAt(i);
      auto laterBegins = [&](const char* word, int from) {
        for (int k = from; k < lines; ++k)
          if (sdStartsWith(lineAt(k).c_str(), word)) return true;
        return false;
      };
      const char* l = line.c_str();
      if ((sdStartsWith(l, " GEOM1 ") || sdStartsWith(l, " GEOM1S ")) && laterBegins(" GEOM1K ", 1)) continue;
      if (sdStartsWith(l, " GEOM1K ") && (laterBegins(" GEOM1CK ", 1) || laterBegins(" GEOM168 ", 1))) continue;
      if (sdStartsWith(l, " GEOM2 ") && laterBegins(" GEOM2K ", i + 1)) continue;
      DraStvDatablock record;
      if (DraStvParseDictRow(l, &record) != 0) continue;
      record.serverId = server->id;
      int typeStatus = 0;
      const int type = DraStvUtilsDblkGetType(&typeStatus, &record);
      if (typeStatus == DRA_STV_SERVER_GONE) {
        *status = typeStatus;
        return;
      }
      // Depends on the order of the type codes: above DRA_STV_OFP a row is ignored, equal to it
      // the row goes to the output list, and below it to the input list.
      if (type > DRA_STV_OFP) continue;
      if (type == DRA_STV_OFP) {
        char text[256] = {};
        int columnStatus = 0;
        DraStvDictColumn(text, &record, server, "STEPCUR", databaseId, &columnStatus);
        // A column that cannot be read gives step 0. ProcessDatablock rebuilds case keys only for
        // steps above 0, so such a record keeps its keys as read.
        record.step = columnStatus == 0 ? std::atoi(text) : 0;
        DraStvUtilsAddOFPDatablock(&record, status);
      } else {
        DraStvUtilsAddIFPDatablock(&record, status);
      }
      // A lost server returns at once since the lists were released with it. Failed memory only
      // stops the rows, so the count and the table dump still run. Other codes, such as already
      // listed, are overwritten by the next row added.
      if (*status == DRA_STV_SERVER_GONE) return;
      if (*status == DRA_STV_ALLOC_FAILED) stopped = true;
    }
  }
  const int outputs = DraStvCountDatablocks(databaseId);
  DraStvUtilsDumpDatablockTable();
  if (outputs == 0) *status = DRA_STV_NO_OUTPUT_DATABLOCK;
}

// Looks for a key row whose element entry is 0. If there is one, every output record sharing this
// record's handle is freed and removed, and 1 is returned; the passed record is normally among
// them, so the caller must not touch it again.
int DraStvUtilsDropEmptyOCompd(const std::vector<DraStvKeyRow>& rows, int count, DraStvDatablock* record) {
  bool empty = false;
  for (int k = 0; k < count && k < static_cast<int>(rows.size()) && !empty; ++k)
    empty = rows[static_cast<size_t>(k)].words[DRA_STV_KEY_EENTRY] == 0;
  if (!empty) return 0;
  // Taken by value because the loop below can free the record itself while later entries still
  // have to be compared with its handle.
  const int fist = record->handle;
  auto& list = DraStvDatablockList(DRA_STV_OFP_LIST);
  const auto end = std::remove_if(list.begin(), list.end(), [&](DraStvDatablock* r) {
    if (r->handle != fist) return false;
    DraStvFreeDatablockEntry(r);
    return true;
  });
  list.erase(end, list.end());
  return 1;
}

// Remembers the steps of one subcase under a six-part key: database, project, version, approach,
// subcase and step. A key already present returns 0 and keeps its old values. Approaches 2, 8 and
// 9 store mode numbers, 5, 6 and 10 store real step values, and others store none. A failed read
// deletes the new record and returns its status.
int DraStvUtilsAddStepRecord(const int* key, DraStvDatablock* record) {
  auto& steps = DraStvStepTable();
  for (const DraStvStepRecord* s : steps)
    if (s->databaseId == key[0] && s->project == key[1] && s->version == key[2] && s->approach == key[3] &&
        s->subcaseId == key[4] && s->step == key[5])
      return 0;
  auto* s = new (std::nothrow) DraStvStepRecord();
  if (!s) return DRA_STV_ALLOC_FAILED;
  s->databaseId = key[0];
  s->project = key[1];
  s->version = key[2];
  s->approach = key[3];
  s->subcaseId = key[4];
  s->step = key[5];
  int status = 0;
  std::vector<int> modes;
  std::vector<float> reals, other;
  switch (s->approach) {
    case 2:
    case 8:
      status = DraStvUtilsGetModes(record, s->subcaseId, &modes, &reals);
      s->values = modes;
      break;
    case 5:
    case 6:
    case 10:
      status = DraStvUtilsGetStepValues(record, s->subcaseId, &reals);
      // The table holds ints, so a real value is stored as its bits, not rounded: 0.5 becomes
      // 1056964608 and must be read back the same way.
      for (float v : reals) s->values.push_back(sdWord(v));
      break;
    case 9:
      status = DraStvUtilsGetComplexModes(record, s->subcaseId, &modes, &reals, &other);
      s->values = modes;
      break;
    default:
      break;
  }
  if (status != 0) {
    delete s;
    return status;
  }
  steps.push_front(s);
  return 0;
}

int DraStvUtilsBuildStepTable(int databaseId) {
  std::vector<DraStvDatablock*> records;
  for (DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->databaseId == databaseId) records.push_back(r);
  int remembered = 0;
  for (DraStvDatablock* r : records)
    for (int j = 1; j <= static_cast<int>(r->identTable.size()); ++j) {
      const int approach = sdIdentWord(r, j, 6);
      // Approach 1 is the static one in DraStvAnalysisKind; its result cases use the subcase id as
      // their step, so it needs no entry here.
      if (approach == 1) continue;
      std::vector<DraStvSubcaseTexts> subcases;
      if (const int rc = DraStvUtilsGetIdentSubcaseTitles(r, j, &subcases); rc != 0) return rc;
      const int key[6] = {databaseId, r->project, r->version, approach, subcases.empty() ? 0 : subcases[0].id, r->step};
      remembered = DraStvUtilsAddStepRecord(key, r);
    }
  return remembered;
}

// Runs in a fixed order: scan the dictionary, remove empty OCOMPD blocks, decode the key rows of
// what is left, then build the step table. The step table comes last because it reads approach and
// subcase from the ident tables.
void DraStvUtilsBuildDatablockTables(DraStvServerRecord* server, int databaseId, int* status) {
  DraStvUtilsScanDbdict(server, status, databaseId);
  // A last line listed already leaves the tables to build all the same.
  if (*status == DRA_STV_ALREADY_LISTED) *status = 0;
  if (*status != 0 || DraStvCountDatablocks(databaseId) == 0) return;
  if (DraStvHasDesignIterations(databaseId)) DraStvSetDesignDatabase(databaseId);
  std::vector<DraStvDatablock*> records;
  for (DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->databaseId == databaseId) records.push_back(r);
  for (DraStvDatablock* r : records) {
    if (std::strncmp(r->name, "OCOMPD", 6) != 0) continue;
    std::vector<DraStvKeyRow> rows;
    int count = 0, own = 0;
    DraStvUtilsReadOFPSubindex(r, &rows, &count, &own);
    if (own == DRA_STV_SERVER_GONE) {
      *status = own;
      return;
    }
    // Stops after the first removal, because the collected pointers may now include freed records.
    // The vector is filled afresh from the list before it is used again.
    if (DraStvUtilsDropEmptyOCompd(rows, count, r)) break;
  }
  records.clear();
  for (DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->databaseId == databaseId) records.push_back(r);
  for (DraStvDatablock* r : records) {
    std::vector<DraStvKeyRow> rows;
    int count = 0, own = 0;
    DraStvUtilsReadOFPSubindex(r, &rows, &count, &own);
    if (own == DRA_STV_SERVER_GONE) {
      *status = own;
      return;
    }
    // Without key rows there is nothing to decode. The record stays listed, but no ident table is
    // built for it here.
    if (count <= 0) continue;
    *status = 0;
    const DraStvKeyRow& first = rows[0];
    // The units digit is dropped to get the approach: 61 gives 6, which DraStvAnalysisKind turns
    // into kind 2, the transient reader.
    r->approach = first.words[DRA_STV_KEY_ID1] / 10;
    int tableCode = 0, sort = 0, numericForm = 0;
    DraStvDecodeTcode(first.words[DRA_STV_KEY_ID2], first.words[DRA_STV_KEY_ID9], &tableCode, &sort, &numericForm);
    r->tableCode = tableCode;
    r->sort = sort;
    r->complexForm = numericForm;
    DraStvBuildIdentTable(r, rows);
  }
  *status = DraStvUtilsBuildStepTable(databaseId);
}

// ---- Subcases and values ----

int DraStvUtilsGetIdentStaticSubcases(DraStvDatablock* record, int ident, std::vector<DraStvSubcaseTexts>* subcases) {
  // In SORT2 statics the key values are themselves subcase ids, so one ident can stand for many
  // subcases: keys 1, 2 and 3 give three entries, the second with the subtitle "SORT2 STATICS
  // SC=2". Otherwise the ident yields one subcase, with its id from word 8 and its texts read from
  // the datablock.
  subcases->clear();
  if (sdSort2(record) && record->approach == 1) {
    std::vector<int> ids;
    if (const int rc = sdKeyValues(record, ident, &ids); rc != 0) return rc;
    for (int id : ids) {
      char subtitle[64];
      std::snprintf(subtitle, sizeof subtitle, "SORT2 STATICS SC=%d", id);
      subcases->push_back({id, "", subtitle, ""});
    }
    return 0;
  }
  int status = 0;
  DraStvSubcaseTexts s;
  s.id = sdIdentWord(record, ident, 8);
  s.title = sdText(record, DRA_STV_TEXT_TITLE, ident, &status);
  // Each further text is read only while the status is 0, so the first failure is the one returned
  // and no half-filled subcase is added.
  if (status == 0) s.subtitle = sdText(record, DRA_STV_TEXT_SUBTITLE, ident, &status);
  if (status == 0) s.label = sdText(record, DRA_STV_TEXT_LABEL, ident, &status);
  if (status != 0) return status;
  subcases->push_back(s);
  return 0;
}

// Gives exactly one subcase on success. A SORT2 record gets a subtitle made from its approach,
// with title and label left empty, and no text is read from the server for it.
int DraStvUtilsGetIdentSubcaseTitles(DraStvDatablock* record, int ident, std::vector<DraStvSubcaseTexts>* subcases) {
  subcases->clear();
  DraStvSubcaseTexts s;
  s.id = sdIdentWord(record, ident, 8);
  if (sdSort2(record)) {
    const char* form = "SORT2 UNKNOWN SC=%d";
    switch (sdIdentWord(record, ident, 6)) {
      case 2:
        form = "SORT2 MODES SC=%d";
        break;
      case 5:
        form = "SORT2 FREQUNCY RESPONSE SC=%d";
        break;
      case 6:
        form = "SORT2 TRANSIENT RESPONSE SC=%d";
        break;
      case 7:
        form = "SORT2 BUCKLING STATICS SC=%d";
        break;
      case 8:
        form = "SORT2 BUCKLING MODES SC=%d";
        break;
      case 9:
        form = "SORT2 COMPLEX MODES SC=%d";
        break;
      default:
        break;
    }
    char subtitle[64];
    std::snprintf(subtitle, sizeof subtitle, form, s.id);
    s.subtitle = subtitle;
  } else {
    int status = 0;
    s.title = sdText(record, DRA_STV_TEXT_TITLE, ident, &status);
    if (status == 0) s.subtitle = sdText(record, DRA_STV_TEXT_SUBTITLE, ident, &status);
    if (status == 0) s.label = sdText(record, DRA_STV_TEXT_LABEL, ident, &status);
    if (status != 0) return status;
  }
  subcases->push_back(s);
  return 0;
}

// In SORT2 the keys are the step values, taken from ident 1 as float bits, and there can be many.
// Otherwise the ident belongs to a single step and word 9 holds its value.
int DraStvUtilsGetIdentStepValues(DraStvDatablock* record, int ident, std::vector<float>* values) {
  values->clear();
  if (sdIdentWord(record, ident, 5) == 2) {
    std::vector<int> words;
    if (const int rc = sdKeyValues(record, 1, &words); rc != 0) return rc;
    for (int w : words) values->push_back(sdReal(w));
    return 0;
  }
  values->push_back(sdReal(sdIdentWord(record, ident, 9)));
  return 0;
}

int DraStvUtilsGetStepValues(DraStvDatablock* record, int subcase, std::vector<float>* values) {
  values->clear();
  if (sdSort2(record)) {
    std::vector<int> words;
    if (const int rc = sdKeyValues(record, 1, &words); rc != 0) return rc;
    for (int w : words) values->push_back(sdReal(w));
    return 0;
  }
  // Collects the subcase's values over all idents in order of first appearance. Values 0.1 and
  // 0.100001 differ by less than the tolerance and give one entry; 0.1 and 0.1001 give two.
  for (const DraStvSubcaseRecord& s : record->idents) {
    if (s.subcaseId != subcase) continue;
    const float v = s.value.r;
    if (std::none_of(values->begin(), values->end(),
                     [&](float have) { return std::fabs(have - v) < kSdValueTolerance; }))
      values->push_back(v);
  }
  return 0;
}

int DraStvUtilsGetModes(DraStvDatablock* record, int subcase, std::vector<int>* modes, std::vector<float>* eigen) {
  std::vector<float> imaginary;
  return DraStvUtilsGetComplexModes(record, subcase, modes, eigen, &imaginary);
}

int DraStvUtilsGetComplexModes(DraStvDatablock* record, int subcase, std::vector<int>* modes, std::vector<float>* real,
                               std::vector<float>* imaginary) {
  modes->clear();
  real->clear();
  imaginary->clear();
  // SORT2 delivers mode numbers only and leaves both eigenvalue vectors empty, so callers have to
  // compare sizes before they index them.
  if (sdSort2(record)) return sdKeyValues(record, 1, modes);
  for (const DraStvSubcaseRecord& s : record->idents) {
    if (s.subcaseId != subcase) continue;
    // The first ident of a mode wins and repeats are skipped. The three vectors grow together, so
    // index m means the same mode in each.
    if (std::find(modes->begin(), modes->end(), s.value.i) != modes->end()) continue;
    modes->push_back(s.value.i);
    real->push_back(sdReal(sdIdentWord(record, s.ident, 14)));
    imaginary->push_back(sdReal(sdIdentWord(record, s.ident, 15)));
  }
  return 0;
}

// ---- Subcase processors ----

namespace {

// The trace details handed down by sdTraced. A null dump means that tracing is off.
struct SdCall {
  const char* routine;
  const char* countLabel;
  FILE* dump;
};

// The load case of each subcase, then `cases` for each; 0 or the first
// status that ends the processor.
template <class Cases>
int sdProcess(const SdCall& c, int kind, bool statics, int ident, DraStvDatablock* record, Cases cases) {
  std::vector<DraStvSubcaseTexts> subcases;
  const int rc = statics ? DraStvUtilsGetIdentStaticSubcases(record, ident, &subcases)
                         : DraStvUtilsGetIdentSubcaseTitles(record, ident, &subcases);
  if (rc != 0) return rc;
  if (c.dump) {
    const int n = static_cast<int>(subcases.size());
    std::vector<int> ids;
    for (const DraStvSubcaseTexts& s : subcases) ids.push_back(s.id);
    DraStvTraceInts(c.dump, c.routine, c.countLabel, 8, 1, &n);
    DraStvTraceInts(c.dump, c.routine, "Subcase Ids", 8, n, ids.data());
  }
  int status = 0;
  for (const DraStvSubcaseTexts& s : subcases) {
    // The load case is entered before the callback runs, because the result cases made there refer
    // to its key. Step, subcase and kind all go into that key. Each text is cut to 128 characters.
    DraStvAddLoadCase(record->step, s.id, kind, s.title.substr(0, 128).c_str(), s.subtitle.substr(0, 128).c_str(),
                      s.label.substr(0, 128).c_str());
    const int loadCase = DraStvSubcaseKey(record->step, s.id, kind);
    status = cases(s.id, loadCase);
    if (status != 0) return status;
  }
  return status;
}

// Stores the design cycle as global variable 1 of a result case, and does nothing but return 0 for
// a database without design iterations.
int sdDesign(int id, int designFlag, int designCycle) {
  return designFlag ? DraStvAddResultCaseGlobalVar(id, 1, static_cast<float>(designCycle)) : 0;
}

// Result cases of real values (times, frequencies, load factors) with their
// global variables.
int sdRealValues(const SdCall& c, int kind, int ident, int designFlag, int designCycle, DraStvDatablock* record,
                 const std::vector<std::pair<int, float>>& variables) {
  // Makes one result case for each step value of the ident, then writes the value into each listed
  // global variable, multiplied by its scale.
  return sdProcess(c, kind, false, ident, record, [&](int subcase, int loadCase) {
    std::vector<float> values;
    if (const int rc = DraStvUtilsGetIdentStepValues(record, ident, &values); rc != 0) return rc;
    const int approach = sdIdentWord(record, ident, 6);
    for (float v : values) {
      int step = 0;
      // Searches with the same parts as the step table's key plus the value itself. The step id
      // starts at 0 in case the lookup leaves it untouched.
      DraStvFindStepId(record->databaseId, record->project, record->version, approach, subcase, record->step, v, &step);
      int id = 0;
      // The 2 goes with a pointer to a float; the static and modal cases pass 1 with a pointer to
      // an int. Change the two arguments together.
      if (const int rc = DraStvAddResultCase(loadCase, step, 2, &v, record->step, designCycle, &id); rc != 0) return rc;
      for (const auto& [row, scale] : variables)
        if (const int rc = DraStvAddResultCaseGlobalVar(id, row, v * scale); rc != 0) return rc;
      if (const int rc = sdDesign(id, designFlag, designCycle); rc != 0) return rc;
    }
    return 0;
  });
}

int sdModes(const SdCall& c, int kind, int ident, int designFlag, int designCycle, DraStvDatablock* record,
            bool complex) {
  return sdProcess(c, kind, false, ident, record, [&](int subcase, int loadCase) {
    std::vector<int> modes;
    std::vector<float> real, imaginary;
    const int rc = complex ? DraStvUtilsGetComplexModes(record, subcase, &modes, &real, &imaginary)
                           : DraStvUtilsGetModes(record, subcase, &modes, &real);
    if (rc != 0) return rc;
    int status = 0;
    for (size_t m = 0; m < modes.size(); ++m) {
      int mode = modes[m];
      int id = 0;
      DraStvAddResultCase(loadCase, mode, 1, &mode, record->step, designCycle, &id);
      status = DraStvAddResultCaseGlobalVar(id, 3, static_cast<float>(mode));
      // After a SORT2 read there are mode numbers without eigenvalues. Such a mode keeps its
      // result case and its mode number in variable 3, and the remaining variables are skipped.
      const bool known = complex ? m < real.size() && m < imaginary.size() : m < real.size();
      if (!known) continue;
      if (complex) {
        if ((status = DraStvAddResultCaseGlobalVar(id, 8, real[m])) != 0) return status;
        if ((status = DraStvAddResultCaseGlobalVar(id, 9, imaginary[m])) != 0) return status;
      } else {
        // The eigenvalue is a squared circular frequency: 3947.84 has the root 62.832, which
        // divided by two pi gives 10 cycles per second. The absolute value keeps a slightly
        // negative eigenvalue from giving a NaN.
        const float frequency = std::sqrt(std::fabs(real[m])) / kSdTwoPi;
        if ((status = DraStvAddResultCaseGlobalVar(id, 5, frequency)) != 0) return status;
        if ((status = DraStvAddResultCaseGlobalVar(id, 8, real[m])) != 0) return status;
      }
      if ((status = sdDesign(id, designFlag, designCycle)) != 0) return status;
    }
    return status;
  });
}

template <class Body>
int sdTraced(const char* routine, const char* countLabel, Body body) {
  // Wraps the whole body so that each of its early returns still passes through the closing trace
  // call with its status.
  const SdCall c{routine, countLabel, DraStvTraceBegin(routine)};
  const int status = body(c);
  DraStvTraceEnd(c.dump, routine, status);
  return status;
}

}  // namespace

int ProcessStaticSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record) {
  return sdTraced("ProcessStaticSubcase", "Number of Static Subcases", [&](const SdCall& c) {
    // The static flag selects the reader that can return several subcases for one ident. A static
    // subcase has a single result case, with the subcase id serving as its step.
    return sdProcess(c, 1, true, ident, record, [&](int subcase, int loadCase) {
      int id = 0;
      DraStvAddResultCase(loadCase, subcase, 1, &subcase, record->step, designCycle, &id);
      return sdDesign(id, designFlag, designCycle);
    });
  });
}

int ProcessTransientSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record) {
  return sdTraced("ProcessTransientSubcase", "Number of Transient Subcases", [&](const SdCall& c) {
    return sdRealValues(c, 2, ident, designFlag, designCycle, record, {{4, 1.0f}});
  });
}

int ProcessFreqResponseSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record) {
  return sdTraced("ProcessFreqResponseSubcase", "Number of Frequency Response Subcases", [&](const SdCall& c) {
    return sdRealValues(c, 3, ident, designFlag, designCycle, record, {{5, 1.0f}});
  });
}

int ProcessNonlinearStaticsSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record) {
  return sdTraced("ProcessNonlinearStaticsSubcase", "Number of Nonlinear Static Subcases", [&](const SdCall& c) {
    // The load factor is stored twice, as it is in variable 10 and as a percentage in variable 6:
    // 0.25 gives 0.25 and 25.
    return sdRealValues(c, 5, ident, designFlag, designCycle, record, {{10, 1.0f}, {6, 100.0f}});
  });
}

int ProcessModalSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record) {
  return sdTraced("ProcessModalSubcase", "Number of Modal Subcases",
                  [&](const SdCall& c) { return sdModes(c, 4, ident, designFlag, designCycle, record, false); });
}

int ProcessBuckleSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record) {
  // Differs from the modal processor only in its kind, 6 instead of 4, which keeps the load cases
  // of the two analyses apart.
  return sdTraced("ProcessBuckleSubcase", "Number of Buckling Subcases",
                  [&](const SdCall& c) { return sdModes(c, 6, ident, designFlag, designCycle, record, false); });
}

int ProcessComplexModalSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record) {
  return sdTraced("ProcessComplexModalSubcase", "Number of Complex Modal Subcases",
                  [&](const SdCall& c) { return sdModes(c, 7, ident, designFlag, designCycle, record, true); });
}

// ---- State-data scan ----

int DraStvAnalysisKind(int approach) {
  // Translates the solver's approach codes into the client's kinds 1 to 7, which index the reader
  // table and go into load case keys. Approach 6 becomes kind 2, for example. Approach 7 has a
  // SORT2 subtitle but no kind, so its idents are skipped.
  switch (approach) {
    case 1:
      return 1;
    case 6:
      return 2;
    case 5:
      return 3;
    case 2:
      return 4;
    case 10:
      return 5;
    case 8:
      return 6;
    case 9:
      return 7;
    default:
      return DRA_STV_NO_KIND;
  }
}

// The subcase sits in the last four decimal digits: key 20003 gives 3. Ids of 10000 and above
// would not survive this.
int DraStvSubcaseOfKey(int key) { return key % 10000; }

int ProcessSubcaseForIdent(int databaseId, int designCycle, int ident, DraStvDatablock* record) {
  const int approach = sdIdentWord(record, ident, 6);
  const int design = DraStvIsDesignDatabase(databaseId);
  // The subcase readers by analysis kind (DraStvAnalysisKind).
  using SubcaseReader = int (*)(int, int, int, DraStvDatablock*);
  // The position in the table is the kind. Slot 0 is null because kinds start at 1, and a new kind
  // needs its reader at the matching index.
  static constexpr SubcaseReader kReaders[] = {nullptr,
                                               ProcessStaticSubcase,
                                               ProcessTransientSubcase,
                                               ProcessFreqResponseSubcase,
                                               ProcessModalSubcase,
                                               ProcessNonlinearStaticsSubcase,
                                               ProcessBuckleSubcase,
                                               ProcessComplexModalSubcase};
  const int kind = DraStvAnalysisKind(approach);
  // An unsupported analysis is traced and returns 0, so the caller goes on with the datablock's
  // other idents.
  if (kind == DRA_STV_NO_KIND) {
    FILE* dump = DraStvTraceBegin("ProcessSubcaseForIdent");
    DraStvTraceStr(dump, "ProcessSubcaseForIdent", "Unsupported Analysis Type", "Skipping this Datablock");
    DraStvTraceStr(dump, "ProcessSubcaseForIdent", "Skipping Datablock", record->name);
    DraStvTraceEnd(dump, "ProcessSubcaseForIdent", 0);
    return 0;
  }
  const int status = kReaders[kind](ident, design, designCycle, record);
  if (status != 0)
    if (FILE* dump = DraStvDebugFile(DRA_STV_DEBUG_CLNT))
      DraStvTraceStr(dump, "ProcessSubcaseForIdent", "Skipping Datablock", record->name);
  return status;
}

namespace {

// Gathers the codes of one ident and asks the master map for its collector and result kind. It
// returns 0 when there is an entry, the reverse of a found flag.
int sdLookup(const DraStvDatablock* record, int ident, int* collector, int* kind) {
  int tableCode = 0, approach = 0, numericForm = 0, stress = 0, vonOct = 0, elementType = 0, analysis = 0;
  DraStvIdentCodes(record, ident, &tableCode, &approach, &numericForm);
  DraStvIdentElementInfo(record, ident, &stress, &vonOct, &elementType, &analysis);
  return DraStvLookupMasterMap(tableCode, elementType, numericForm, vonOct, stress, analysis, collector, kind);
}

}  // namespace

int ProcessDatablock(int databaseId, DraStvDatablock* record) {
  static const char* const routine = "ProcessDatablock";
  FILE* dump = DraStvTraceBegin(routine);
  const int designCycle = DraStvIsDesignDatabase(databaseId) ? record->designIteration : 0;
  const int identCount = static_cast<int>(record->identTable.size());
  int collector = 0, kind = 0;
  bool found = false;
  // Looks for the first ident with a master map entry. A datablock without one, or whose first
  // match is grid point stress, is passed over with status 0 and makes no cases.
  for (int j = 1; j <= identCount && !found; ++j) found = sdLookup(record, j, &collector, &kind) == 0;
  if (dump) {
    DraStvTraceStr(dump, routine, "Datablock name", record->name);
    const int fields[] = {sdIdentWord(record, 1, 10), sdIdentWord(record, 1, 4), collector, kind};
    DraStvTraceInts(dump, routine, "elem_type", 8, 1, &fields[0]);
    DraStvTraceInts(dump, routine, "OFP ID", 8, 1, &fields[1]);
    DraStvTraceInts(dump, routine, "Res collector", 8, 1, &fields[2]);
    DraStvTraceInts(dump, routine, "Res Type", 8, 1, &fields[3]);
  }
  if (!found || kind == DRA_STV_KIND_GRID_POINT_STRESS) {
    DraStvTraceEnd(dump, routine, 0);
    return 0;
  }
  DraStvTraceInts(dump, routine, "Number of IDENT records", 8, 1, &identCount);
  int status = 0;
  for (int j = 1; j <= identCount; ++j) {
    // The load and result cases of the ident have to exist before its results are read below. A
    // failure here ends the datablock.
    if (const int rc = ProcessSubcaseForIdent(databaseId, designCycle, j, record); rc != 0) {
      DraStvTraceStr(dump, routine, "Skipping Datablock", record->name);
      DraStvTraceEnd(dump, routine, rc);
      return rc;
    }
    // An ident without a map entry has already had its cases registered; only its results are left
    // out.
    if (sdLookup(record, j, &collector, &kind) != 0) continue;
    std::vector<int> keys;
    if (const int rc = DraStvUtilsGetCaseKeys(record, j, &keys); rc != 0) {
      DraStvTraceEnd(dump, routine, rc);
      return rc;
    }
    // For a numbered step the keys go through the same key function as the load cases in
    // sdProcess, so that results and load cases meet under the same number.
    if (record->step > 0)
      for (int& k : keys) k = DraStvSubcaseKey(record->step, k, DraStvAnalysisKind(sdIdentWord(record, j, 6)));
    const int n = static_cast<int>(keys.size());
    const int elementType = sdIdentWord(record, j, 10);
    std::uint8_t gridGauss = 0, mid = 0, layered = 0, beam = 0;
    // Only element and composite results have these flags. For nodal vectors and grid point forces
    // the collector is not looked up and the flags stay 0.
    if (kind == DRA_STV_KIND_ELEMENT || kind == DRA_STV_KIND_COMPOSITE)
      if (const int rc = DraStvGetElemEntryFlags(collector, &gridGauss, &mid, &layered, &beam); rc != 0) {
        DraStvTraceEnd(dump, routine, rc);
        return rc;
      }
    switch (kind) {
      case DRA_STV_KIND_NODAL_VECTOR:
        status = ProcessNodalIdentRecord(n, keys.data(), designCycle, collector, record->tableId, j);
        break;
      case DRA_STV_KIND_ELEMENT:
        // Word 4 of the ident chooses between the two element readers: 43 goes to the ply reader,
        // everything else to the general one.
        status = sdIdentWord(record, j, 4) == 43
                     ? ProcessPlyElemIdentRecord(n, keys.data(), designCycle, collector, elementType, layered,
                                                 gridGauss, j, record)
                     : ProcessElemIdentRecord(n, keys.data(), designCycle, collector, elementType, layered, beam,
                                              gridGauss, record, j);
        break;
      case DRA_STV_KIND_GRID_POINT_FORCE:
        status = ProcessGPFIdentRecord(n, keys.data(), designCycle, collector, record, j);
        break;
      case DRA_STV_KIND_COMPOSITE:
        status =
            ProcessOCompIdentRecord(n, keys.data(), designCycle, collector, elementType, layered, gridGauss, record, j);
        break;
      default:
        break;
    }
    // Only a lost server ends the loop here. After another status from a reader the next ident is
    // still processed.
    if (status == DRA_STV_SERVER_GONE) break;
  }
  DraStvTraceEnd(dump, routine, status);
  return status;
}

// Processes the current database's datablocks one after another and stops at the first that fails.
// The records are collected before the loop, so the shared list cursor is not in use while they
// are processed.
int DraStvGetStateData(int noModel) {
  static const char* const routine = "DraStvGetStateData";
  FILE* dump = DraStvTraceBegin(routine);
  const int databaseId = DraStvCurrentDatabaseId();
  std::vector<DraStvDatablock*> records;
  DraStvFirstDatablock();
  while (DraStvDatablock* r = DraStvNextDatablock(databaseId)) records.push_back(r);
  int status = 0;
  for (DraStvDatablock* r : records) {
    // Asked once before each datablock, so a user's stop takes effect between datablocks and
    // results already read stay in place.
    if (!UtlContinueCheck()) {
      status = DRA_STV_USER_STOPPED;
      break;
    }
    // With noModel set, datablocks whose first ident has 19 in word 4 are passed over.
    if (sdIdentWord(r, 1, 4) == 19 && noModel) continue;
    if ((status = ProcessDatablock(databaseId, r)) != 0) break;
    // Datablocks opened while processing are closed before the next one starts. A failed close
    // ends the scan like a failed read.
    if ((status = DraStvCloseAllDatablocks()) != 0) break;
  }
  // The tables are dumped after a failure too, showing how far the scan got, but not after a
  // user's stop.
  if (DraStvDebugFlag(DRA_STV_DEBUG_TABLE) && status != DRA_STV_USER_STOPPED) {
    DraStvDumpLoadCases();
    DraStvDumpResultCases();
    DraStvDumpResultTypes();
    DraStvDumpLayerPositionTable();
    DraStvDumpElementPositionTable();
  }
  DraStvTraceEnd(dump, routine, status);
  return status;
}
