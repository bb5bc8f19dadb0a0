/*
 * Turns the ident records of output datablocks into registered result types, index entries and
 * element positions. A processor loads the RES_DEF rows of its collector, drops those a filter or
 * flag rules out, registers the rest per layer, and adds an index entry that ties a case key to
 * the table and ident. Layer and station lists come from readers that install a select on the
 * record's server and then read, so the install has to precede the read. The three element
 * processors differ in where plies and positions come from and share one row loop. Registrations
 * made before a failure stay in place.
 */
#include "results/DirectAccess/stvident.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// Bytes per text slot in an installed block, terminator included, so a text is cut at 199
// characters.
constexpr int kIdSelectRoom = 200;
// Buffer words allowed per listed id in the reads other than stations.
constexpr int kIdWordsPerId = 1000;
// Row length of the grid-point-force ident read; it has to match the six columns named in
// DraStvSelectGpfRelation.
constexpr int kIdGpfWords = 6;
// Flags per subcase row, also the stride ProcessGPFIdentRecord uses to index them.
constexpr int kIdFlags = 5;

// Installs the texts on the record's server, after the server check when
// `check` is set.
int idInstall(DraStvDatablock* record, bool check, std::initializer_list<std::string> texts) {
  const std::vector<DraStvDatablock*> one{record};
  if (check)
    if (const int rc = DraStvCheckServers(one); rc != 0) return rc;
  // The block is zero-filled and a copy stops at 199 bytes, so a text is terminated whatever its
  // length. Slots lie at a fixed stride: the third text starts at byte 400.
  std::string block(texts.size() * kIdSelectRoom, '\0');
  int k = 0;
  for (const std::string& t : texts) {
    std::memcpy(&block[static_cast<size_t>(k) * kIdSelectRoom], t.data(),
                std::min<size_t>(t.size(), kIdSelectRoom - 1));
    ++k;
  }
  return DraStvInstallSelects(one, k, block.data());
}

// What a layer or position reader reads: the pairs of its records.
enum class IdRead { Plies, PlyIds, PostIds, Stations };

// These readers take the subcase id and value from the subcase record when a SORT1 ident has an
// approach other than 1. The other two use the first case key for both.
bool idTakesSubcaseRecord(IdRead what) { return what == IdRead::Plies || what == IdRead::Stations; }

// Reads the data records of ident `ident` for the reader: SORT1 with the
// ident's key values as the id list, SORT2 with its element; the words read
// go to `words`.
int idReadRecords(DraStvDatablock* record, int ident, IdRead what, std::vector<int>* words) {
  words->clear();
  std::vector<int> caseKeys;
  DraStvUtilsGetCaseKeys(record, ident, &caseKeys);
  // An ident without case keys is read with key 0.
  const int caseKey = caseKeys.empty() ? 0 : caseKeys[0];
  int tableCode = 0, approach = 0, numericForm = 0, sort = 0, acode = 0, tcode = 0, id11 = 0;
  DraStvIdentCodes(record, ident, &tableCode, &approach, &numericForm);
  DraStvIdentSortCode(record, ident, &sort);
  DraStvIdentRawCodes(record, ident, &acode, &tcode, &id11);
  DraStvSubcaseRecord subcase;
  // The subcase record supplies the element type for both sort orders, so the read cannot go on
  // without it.
  if (const int rc = DraStvUtilsFindSubcaseRecord(record, ident, &subcase); rc != 0) return rc;
  std::vector<int> ids;
  int idCount = 0;
  DraStvOfpReadArgs a;
  a.record = record;
  a.tcode = tcode;
  a.elementType = subcase.id3;
  // With SORT2 the list holds just the ident's element and the count passed on is -1, not 1. The
  // room below is still sized from the one listed id.
  if (sort == 2) {
    int element = 0;
    DraStvSort2Element(record, ident, &element);
    ids.assign(1, element);
    idCount = -1;
    a.subcaseId = subcase.subcaseId;
    a.value = subcase.value.i;
  } else {
    int count = 0, status = 0;
    DraStvUtilsReadOFPKeys(record, ident, "", &ids, &count, &status);
    // The list is brought to the reported count, a negative count being taken as empty.
    ids.resize(static_cast<size_t>(std::max(count, 0)));
    idCount = static_cast<int>(ids.size());
    a.subcaseId = caseKey;
    a.value = caseKey;
    if (idTakesSubcaseRecord(what) && approach != 1) {
      a.subcaseId = subcase.subcaseId;
      a.value = subcase.value.i;
    }
  }
  const long long listed = std::max<long long>(static_cast<long long>(ids.size()), 1);
  // An empty list gets the room of one id. Three ids give 12 * 3 + 600 = 636 words for stations
  // and 3000 for the other reads.
  const long long room = what == IdRead::Stations ? 12 * listed + 600 : kIdWordsPerId * listed;
  try {
    words->assign(static_cast<size_t>(room), 0);
  } catch (const std::bad_alloc&) {
    return DRA_STV_ALLOC_FAILED;
  }
  a.buffer = words->data();
  a.capacity = static_cast<int>(room);
  a.ids = ids.empty() ? nullptr : ids.data();
  a.idCount = idCount;
  const int rc = DraStvUtilsReadOFPRecords(&a);
  // The two statuses about remaining data count as success. Any other one empties the output, so a
  // caller does not get part of a failed read.
  if (rc != 0 && rc != DRA_STV_MORE_DATA && rc != DRA_STV_NO_MORE_DATA) {
    words->clear();
    return rc;
  }
  // Cuts off the zero padding, which would otherwise be taken for further pairs; the clamp keeps
  // the reported length within the buffer.
  words->resize(static_cast<size_t>(std::clamp(a.wordsRead, 0, a.capacity)));
  return 0;
}

// The second word of every pair; each value once in first-seen order when
// `distinct` is set.
void idSecondWords(const std::vector<int>& words, bool distinct, std::vector<int>* out) {
  // The words 11,1,12,2,13,1 give 1,2 when distinct and 1,2,1 otherwise. A last word without a
  // partner is ignored.
  out->clear();
  for (size_t i = 1; i < words.size(); i += 2) {
    const int v = words[i];
    if (distinct && std::find(out->begin(), out->end(), v) != out->end()) continue;
    out->push_back(v);
  }
}

// Runs `select` before the read, because the select determines which columns the pairs hold. Only
// the Plies read keeps repeated values; the others deliver each value once.
int idReadPairs(DraStvDatablock* record, int ident, IdRead what, int (*select)(DraStvDatablock*),
                std::vector<int>* out) {
  out->clear();
  if (const int rc = select(record); rc != 0) return rc;
  std::vector<int> words;
  if (const int rc = idReadRecords(record, ident, what, &words); rc != 0) return rc;
  idSecondWords(words, what != IdRead::Plies, out);
  return 0;
}

// One processor call: its keys, where its records lie, and its trace.
struct IdCall {
  // The keys are borrowed from the processor's caller and have to outlive the call. Together with
  // the design cycle, table and ident they make up the index entries.
  int keyCount;
  const int* keys;
  int designCycle;
  int tableId;
  int ident;
  const char* routine;
  // Null when no trace is open; the helpers below test it before writing.
  FILE* dump;
};

// Registers the result type once per layer and indexes it there for all the case keys: 2 layers
// and 3 keys give 2 registrations and 6 index entries. An empty layer list registers nothing.
void idAddToLayers(const IdCall& c, int resultType, int kind, const std::vector<int>& layers, int dataType,
                   int associated, int row, int collector) {
  for (int layer : layers) {
    DraStvAddResultType(resultType, kind, layer, dataType, associated, row, collector);
    for (int k = 0; k < c.keyCount; ++k)
      DraStvAddResultIndex(c.keys[k], c.designCycle, resultType, layer, c.tableId, c.ident);
  }
}

void idTraceRow(const IdCall& c, int primary, int secondary, int dataType, int form) {
  if (!c.dump) return;
  DraStvTraceInts(c.dump, c.routine, "Primary Name ID", 8, 1, &primary);
  DraStvTraceInts(c.dump, c.routine, "Secondary Name ID", 8, 1, &secondary);
  DraStvTraceInts(c.dump, c.routine, "Res Class", 8, 1, &dataType);
  DraStvTraceInts(c.dump, c.routine, "Numerical Form", 8, 1, &form);
}

void idTraceSkip(const IdCall& c) {
  if (c.dump) DraStvTraceStr(c.dump, c.routine, "<ALERT>", "Skipping this Result Type");
}

// Asks for the layer position that belongs to no row. The id stays 0 if the call leaves it unset.
int idNonLayered() {
  int id = 0;
  const DraStvLayerRowsRequest request{1, 0, nullptr, &id};
  DraStvAddLayerPositionsForRows(request);
  return id;
}

// Returns the row's own layer as a list of one, so that unlayered rows go through the same
// idAddToLayers path as plies.
std::vector<int> idRowLayer(int row) {
  int id = 0;
  const DraStvLayerRowsRequest request{0, 1, &row, &id};
  DraStvAddLayerPositionsForRows(request);
  return {id};
}

// The list is first sized for one id per ply and then cut to the count handed back, which may be
// smaller.
std::vector<int> idPlyLayers(const std::vector<int>& plies) {
  std::vector<int> ids(plies.size(), 0);
  int n = 0;
  DraStvAddPlyLayerPositions(static_cast<int>(plies.size()), plies.data(), &n, ids.data());
  ids.resize(static_cast<size_t>(std::max(n, 0)));
  return ids;
}

// Element positions of one row by the grid/gauss flag; 0 or the failing
// registration's status.
int idRowPositions(int elementType, int gridGauss, int positions, int row, std::vector<int>* ids) {
  // Corner and gauss positions share one array, so the flag doubles the room: 4 positions get 8
  // slots. `count` goes in as the positions per element and comes back as the length to keep.
  ids->assign(static_cast<size_t>(std::max(positions, 0)) * (gridGauss ? 2 : 1), 0);
  int count = positions;
  const int rc = gridGauss ? DraStvAddCornerAndGaussPositions(elementType, &count, row, ids->data())
                           : DraStvAddElementPositionsForRow(elementType, 0, 0.0f, &count, row, ids->data());
  ids->resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(ids->size()))));
  return rc;
}

// The element processors' rows: result type ids, the filter, layers, result
// types and index entries, and each row's element positions.
struct IdElemRows {
  int kind;  // 2 element, 5 composite
  int elementType;
  int layered;
  int gridGauss;
  // Used for registration only when `fixedIds` is null; with station positions it merely feeds the
  // trace.
  int positions;                     // per element, from the collector
  // Borrowed, so it has to outlive the row loop. An empty list still counts as given, and the rows
  // then get no positions.
  const std::vector<int>* fixedIds;  // station positions, or null
  // Layered: the ply list, asked with the first row the filter keeps.
  std::function<std::vector<int>(int firstRow, int* status)> plies;
};

// Handles the rows in collector order. A failed ply read or position registration ends the loop
// with its status, while unknown and filtered rows are passed over.
int idProcessElemRows(IdCall& c, int collector, const IdElemRows& how) {
  int count = 0, rows[DRA_STV_ELEM_SLOTS] = {}, assoc[DRA_STV_ELEM_SLOTS] = {};
  DraStvGetElemEntryDef(collector, &count, rows, assoc);
  bool pliesRead = false;
  std::vector<int> plyLayers;
  for (int i = 0; i < count; ++i) {
    const int row = rows[i];
    const int primaryType = DraStvElemResultTypeId(row);
    // An association of 0 or less means the row has none, which is passed on as id 0.
    const int associated = assoc[i] > 0 ? DraStvElemResultTypeId(assoc[i]) : 0;
    int primary = 0, secondary = 0, dataType = 0, form = 0;
    if (DraStvGetElemResultType(primaryType, &primary, &secondary, &dataType, &form) != 0) continue;
    idTraceRow(c, primary, secondary, dataType, form);
    if (DraStvSkipElementResult(primary, secondary)) {
      idTraceSkip(c);
      continue;
    }
    std::vector<int> layers;
    if (how.layered) {
      // The ply list is read at most once, and not at all when the filter drops all the rows,
      // which spares a server read. A separate flag is needed because an empty list is a valid
      // answer and must not cause another read.
      if (!pliesRead) {
        int status = 0;
        const std::vector<int> plies = how.plies(row, &status);
        if (status != 0) return status;
        plyLayers = idPlyLayers(plies);
        pliesRead = true;
      }
      layers = plyLayers;
    } else {
      layers = idRowLayer(row);
    }
    // The type and its index entries go in before the positions, so a position failure below
    // leaves this row registered.
    idAddToLayers(c, primaryType, how.kind, layers, dataType, associated, row, collector);
    std::vector<int> ids;
    if (how.fixedIds) {
      ids = *how.fixedIds;
    } else if (const int rc = idRowPositions(how.elementType, how.gridGauss, how.positions, row, &ids); rc != 0) {
      return rc;
    }
    // Slots still at 0 hold no position and are left out.
    for (int id : ids)
      if (id > 0) DraStvAddRtEp(primaryType, id);
  }
  return 0;
}

}  // namespace

// ---- Selections ----

int DraStvSelectGpfRelation(DraStvDatablock* record) {
  // The datablock's handle becomes part of the text, so the text fits this record only: handle 7
  // ends it with "fist=7 )". The column order is a contract with DraStvReadGpfFlags, which picks
  // the counts by word number.
  char text[kIdSelectRoom];
  std::snprintf(text, sizeof text, "%s fist=%d )", "select(subi,eentry,spc,mpc,load,total),relation(keyname=subindex ",
                record->handle);
  return idInstall(record, false, {text});
}

// Unlike the grid-point-force relation, the text names no handle, and no server check precedes it.
int DraStvSelectEleindexRelation(DraStvDatablock* record) {
  char text[kIdSelectRoom];
  std::snprintf(text, sizeof text, "%s ", "select(ekey,flag,pos1,pos2),relation(keyname=eleindex) ");
  return idInstall(record, false, {text});
}

// The general select(nothing) comes first and the texts that ask for PLY follow. Element types are
// listed singly, so a further type needs its own text here.
int DraStvSelectPly(DraStvDatablock* record) {
  return idInstall(record, true,
                   {"select(nothing)", "relation(eltype=95),select(PLY)", "relation(eltype=96),select(PLY)",
                    "relation(eltype=97),select(PLY)", "relation(eltype=98),select(PLY)",
                    "relation(eltype=232),select(PLY)", "relation(eltype=233),select(PLY)"});
}

// Uses the same relation as DraStvSelectPostId and differs only in the column.
// ProcessPlyElemIdentRecord needs both lists and therefore goes through install and read twice.
int DraStvSelectPlyId(DraStvDatablock* record) {
  return idInstall(record, true, {"select(nothing)", "relation(tcode=43),select(PLYID)"});
}

int DraStvSelectPostId(DraStvDatablock* record) {
  return idInstall(record, true, {"select(nothing)", "relation(tcode=43),select(POSTID)"});
}

// Types other than 2 and 100 get only the select(nothing) text, which matches
// DraStvGetBeamStations taking no distances for them.
int DraStvSelectStationDistance(DraStvDatablock* record, int elementType) {
  if (elementType == 2) return idInstall(record, true, {"select(nothing)", "relation(eltype=2),select(SD)"});
  if (elementType == 100) return idInstall(record, true, {"select(nothing)", "relation(eltype=100),select(SD)"});
  return idInstall(record, true, {"select(nothing)"});
}

// Checks the server without installing a text; the grid-point-force processor needs this before it
// reads elements.
int DraStvCheckDatablockServer(DraStvDatablock* record) {
  return DraStvCheckServers(std::vector<DraStvDatablock*>{record});
}

// ---- Readers ----

int DraStvGetPlies(int ident, DraStvDatablock* record, std::vector<int>* plies) {
  return idReadPairs(record, ident, IdRead::Plies, DraStvSelectPly, plies);
}

int DraStvGetPlyIds(DraStvDatablock* record, int ident, std::vector<int>* plyIds) {
  return idReadPairs(record, ident, IdRead::PlyIds, DraStvSelectPlyId, plyIds);
}

int DraStvGetPostIds(DraStvDatablock* record, int ident, std::vector<int>* postIds) {
  return idReadPairs(record, ident, IdRead::PostIds, DraStvSelectPostId, postIds);
}

// Composite plies come from the ident's keys, not from its data records, so no select is
// installed. The keys are pairs: 101,1,101,2,102,1 give plies 1 and 2. A SORT2 ident yields an
// empty list and 0.
int DraStvGetOCompPlies(int ident, DraStvDatablock* record, std::vector<int>* plies) {
  plies->clear();
  int sort = 0;
  DraStvIdentSortCode(record, ident, &sort);
  if (sort == 2) return 0;
  std::vector<int> values;
  int count = 0, status = 0;
  DraStvUtilsReadOFPKeys(record, ident, "", &values, &count, &status);
  // The clamp keeps a reported count from growing the list past the keys delivered.
  values.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(values.size()))));
  idSecondWords(values, true, plies);
  return 0;
}

// The element type decides both the select and the record layout, so it is looked up first. Other
// types than 2 and 100 end with an empty list and 0.
int DraStvGetBeamStations(DraStvDatablock* record, int ident, std::vector<float>* stations) {
  stations->clear();
  int stress = 0, vonOct = 0, elementType = 0, analysis = 0;
  DraStvIdentElementInfo(record, ident, &stress, &vonOct, &elementType, &analysis);
  if (const int rc = DraStvSelectStationDistance(record, elementType); rc != 0) return rc;
  std::vector<int> words;
  if (const int rc = idReadRecords(record, ident, IdRead::Stations, &words); rc != 0) return rc;
  // The words carry float bits, so they are copied bitwise and not converted.
  auto take = [&](int w) {
    float v;
    std::memcpy(&v, &w, sizeof v);
    stations->push_back(v);
  };
  // Type 2 rows are 12 words long: word 0 is left out and the other 11 are distances, so 24 words
  // give 22 stations.
  if (elementType == 2) {
    for (size_t i = 0; i < words.size(); ++i)
      if (i % 12 != 0) take(words[i]);
  } else if (elementType == 100) {
    // Type 100 delivers pairs with the distance as the second word.
    for (size_t i = 1; i < words.size(); i += 2) take(words[i]);
  }
  return 0;
}

// Runs the composite ident read for a SORT1 datablock and does nothing for other sort orders. The
// words read stay local; callers get only the status.
int DraStvReadOCompIdent(DraStvDatablock* record) {
  int tableCode = 0, approach = 0, numericForm = 0;
  DraStvIdentCodes(record, 1, &tableCode, &approach, &numericForm);
  if (record->sort != 1) return 0;
  // The relation is installed only for approach 1, and before the read that uses it.
  if (approach == 1)
    if (const int rc = DraStvSelectEleindexRelation(record); rc != 0) return rc;
  std::vector<int> words;
  int count = 0, status = 0;
  return DraStvUtilsReadOFPOCompIdent(record, &words, &count, &status);
}

// Reduces the entry counts of the subcase rows to yes or no flags. A datablock that is not SORT1
// gives an empty list and 0, which makes the processor register no grid-point-force results.
int DraStvReadGpfFlags(std::vector<int>* flags, DraStvDatablock* record) {
  flags->clear();
  int tableCode = 0, approach = 0, numericForm = 0;
  DraStvIdentCodes(record, 1, &tableCode, &approach, &numericForm);
  if (record->sort != 1) return 0;
  if (approach == 1)
    if (const int rc = DraStvSelectGpfRelation(record); rc != 0) return rc;
  std::vector<int> words;
  int rows = 0, status = 0;
  if (DraStvUtilsReadOFPGpfIdent(record, &words, &rows, &status) != 0) return status;
  try {
    flags->assign(static_cast<size_t>(rows) * kIdFlags, 0);
  } catch (const std::bad_alloc&) {
    return DRA_STV_NO_MEMORY;
  }
  for (int r = 0; r < rows; ++r) {
    const int* w = words.data() + static_cast<size_t>(r) * kIdGpfWords;
    // The columns arrive as entries, SPC, MPC, loads, total, but the flags are stored with loads
    // first. Keep the flag order, since force codes index it.
    const int eentry = w[1], spc = w[2], mpc = w[3], load = w[4], total = w[5];
    int* f = flags->data() + static_cast<size_t>(r) * kIdFlags;
    f[0] = load > 0;
    f[1] = spc > 0;
    f[2] = mpc > 0;
    f[3] = total > 0;
    // Element forces are what is left once the other kinds are taken from all entries: 10 entries
    // less 2 total, 1 load, 0 MPC and 3 SPC leave 4, so the flag is 1. The widened first operand
    // keeps the subtraction from overflowing.
    f[4] = static_cast<long long>(eentry) - total - load - mpc - spc > 0;
  }
  return 0;
}

// ---- Processors ----

int ProcessNodalIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int tableId, int ident) {
  static const char* const routine = "ProcessNodalIdentRecord";
  IdCall c{keyCount, keys, designCycle, tableId, ident, routine, DraStvTraceBegin(routine)};
  int count = 0, rows[DRA_STV_NODAL_SLOTS] = {}, assoc[DRA_STV_NODAL_SLOTS] = {};
  // The collector gives two parallel lists, so `assoc[i]` belongs to `rows[i]`.
  DraStvGetNodalEntryDef(collector, &count, rows, assoc);
  if (c.dump) {
    DraStvTraceInts(c.dump, routine, "Number of Nodal Res_Defs", 8, 1, &count);
    DraStvTraceInts(c.dump, routine, "Nodal Res_Defs", 5, count, rows);
    DraStvTraceInts(c.dump, routine, "Associated Nodal Res_Defs", 5, count, assoc);
  }
  for (int i = 0; i < count; ++i) {
    int primary = 0, secondary = 0, dataType = 0, form = 0;
    // A row without a definition is passed over, so the processor returns 0 even when nothing was
    // registered.
    if (DraStvGetNodalResDef(rows[i], &primary, &secondary, &dataType, &form) != 0) continue;
    idTraceRow(c, primary, secondary, dataType, form);
    if (DraStvSkipNodalResult(primary, secondary)) {
      idTraceSkip(c);
      continue;
    }
    const int associated = assoc[i] > 0 ? DraStvNodalResultTypeId(assoc[i]) : 0;
    // Nodal results have one layer, the non-layered position, and carry kind 1.
    idAddToLayers(c, DraStvNodalResultTypeId(rows[i]), 1, {idNonLayered()}, dataType, associated, rows[i], collector);
  }
  DraStvTraceEnd(c.dump, routine, 0);
  return 0;
}

// Registers a force result only for the subcases that have entries of that kind. The flags are
// read first because they decide which rows exist at all, and keys are matched to flag rows by
// position: key k uses row k.
int ProcessGPFIdentRecord(int keyCount, const int* keys, int designCycle, int collector, DraStvDatablock* record,
                          int ident) {
  static const char* const routine = "Pro cessGPFIdentRecord";
  IdCall c{keyCount, keys, designCycle, record->tableId, ident, routine, DraStvTraceBegin(routine)};
  // Returns after this point go through `end`, so that the trace is closed with the same status.
  auto end = [&](int status) {
    DraStvTraceEnd(c.dump, routine, status);
    return status;
  };
  std::vector<int> flags;
  if (const int rc = DraStvReadGpfFlags(&flags, record); rc != 0) return end(rc);
  int count = 0, rows[DRA_STV_GPF_SLOTS] = {}, assoc[DRA_STV_GPF_SLOTS] = {};
  DraStvGetGpfEntryDef(collector, &count, rows, assoc);
  if (c.dump) {
    DraStvTraceInts(c.dump, routine, "Number of GPF Res_Defs", 8, 1, &count);
    DraStvTraceInts(c.dump, routine, "Associated GPF Res_Defs", 5, count, assoc);
  }
  const int flagRows = static_cast<int>(flags.size()) / kIdFlags;
  // Keys form the outer loop, and index entries are added one at a time, because a force may be
  // present in one subcase and absent from the next.
  for (int k = 0; k < keyCount; ++k) {
    for (int i = 0; i < count; ++i) {
      const int row = rows[i];
      int code = 0;
      if (const int rc = DraStvGetGpfForceCode(row, &code); rc != 0) return end(rc);
      // Flags are known only for the subcase rows read.
      if (k >= flagRows || flags[static_cast<size_t>(k) * kIdFlags + static_cast<size_t>(std::abs(code))] == 0)
        continue;
      int primary = 0, secondary = 0, category = 0, dataType = 0, form = 0;
      DraStvGetGpfResDef(row, &primary, &secondary, &category, &dataType, &form);
      idTraceRow(c, primary, secondary, dataType, form);
      const int layer = idNonLayered();
      const int type = DraStvGpfResultTypeId(row);
      const int associated = assoc[i] > 0 ? DraStvGpfResultTypeId(assoc[i]) : 0;
      if (category == 1) {
        DraStvAddResultType(type, 1, layer, dataType, associated, row, collector);
      } else if (category == 2) {
        // The element-based category also needs the elements themselves, read after the server
        // check. A failure there ends the processor before this index entry is added.
        DraStvAddResultType(type, 2, layer, dataType, associated, row, collector);
        if (const int rc = DraStvCheckDatablockServer(record); rc != 0) return end(rc);
        if (const int rc = DraStvReadElements(type); rc != 0) return end(rc);
      }
      // Added after the registration, with the single key whose flag was set.
      DraStvAddResultIndex(keys[k], designCycle, type, layer, record->tableId, ident);
    }
  }
  return end(0);
}

namespace {

// Fetches the collector's rows again just for the trace, so a run without a dump file skips that
// lookup.
void idTraceElemStart(const IdCall& c, int elementType, int collector, int positions) {
  if (!c.dump) return;
  int count = 0, rows[DRA_STV_ELEM_SLOTS] = {}, assoc[DRA_STV_ELEM_SLOTS] = {};
  DraStvGetElemEntryDef(collector, &count, rows, assoc);
  DraStvTraceInts(c.dump, c.routine, "Element Type", 8, 1, &elementType);
  DraStvTraceStr(c.dump, c.routine, "Element Type Label", DraStvElementTypeName(elementType));
  DraStvTraceInts(c.dump, c.routine, "Number of Elemental Res_Defs", 8, 1, &count);
  DraStvTraceInts(c.dump, c.routine, "Number of Element Positions", 8, 1, &positions);
  DraStvTraceInts(c.dump, c.routine, "Elemental Res_Defs", 5, count, rows);
  DraStvTraceInts(c.dump, c.routine, "Associated Elemental Res_Defs", 5, count, assoc);
}

}  // namespace

// For beam stations the positions come from distances in the datablock and replace the collector's
// count; otherwise idProcessElemRows registers positions row by row.
int ProcessElemIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int elementType, int layered,
                           int beamStation, int gridGauss, DraStvDatablock* record, int ident) {
  static const char* const routine = "ProcessElemIdentRecord";
  IdCall c{keyCount, keys, designCycle, record->tableId, ident, routine, DraStvTraceBegin(routine)};
  int result = 0;
  std::vector<int> stationIds;
  int positions = DraStvGetElemPositionCount(collector);
  if (beamStation) {
    std::vector<float> stations;
    if (const int rc = DraStvGetBeamStations(record, ident, &stations); rc != 0) {
      DraStvTraceEnd(c.dump, routine, rc);
      return rc;
    }
    if (!stations.empty()) {
      int count = 0, rows[DRA_STV_ELEM_SLOTS] = {}, assoc[DRA_STV_ELEM_SLOTS] = {};
      DraStvGetElemEntryDef(collector, &count, rows, assoc);
      // Room for one id per station and row: 11 stations and 2 rows need 22 slots.
      stationIds.assign(stations.size() * static_cast<size_t>(std::max(count, 1)), 0);
      int n = 0;
      // A failure here does not stop the processor. The rows are still registered, without
      // positions, and this status is returned unless the row loop fails with its own.
      result = DraStvAddStationElementPositions(elementType, gridGauss, static_cast<int>(stations.size()),
                                                stations.data(), count, rows, &n, stationIds.data());
      stationIds.resize(result == 0 ? static_cast<size_t>(n) : 0);
    }
    positions = static_cast<int>(stationIds.size());
  }
  idTraceElemStart(c, elementType, collector, positions);
  // The first kept row decides for the whole ident: with a post code the layers come from ply ids,
  // otherwise from plies.
  auto plies = [&](int firstRow, int* status) {
    std::vector<int> list;
    *status = DraStvGetElemPostCode(firstRow) > 0 ? DraStvGetPlyIds(record, ident, &list)
                                                  : DraStvGetPlies(ident, record, &list);
    return list;
  };
  // The list is passed even when no station was found, so the rows do not fall back on the
  // collector's positions.
  const IdElemRows how{2, elementType, layered, gridGauss, positions, beamStation ? &stationIds : nullptr, plies};
  if (const int rc = idProcessElemRows(c, collector, how); rc != 0) result = rc;
  DraStvTraceEnd(c.dump, routine, result);
  return result;
}

int ProcessPlyElemIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int elementType,
                              int layered, int gridGauss, int ident, DraStvDatablock* record) {
  static const char* const routine = "ProcessElemIdentRecord";
  IdCall c{keyCount, keys, designCycle, record->tableId, ident, routine, DraStvTraceBegin(routine)};
  auto end = [&](int status) {
    DraStvTraceEnd(c.dump, routine, status);
    return status;
  };
  std::vector<int> postIds;
  // Post codes come first because DraStvAddPostCodeResDefs works on the collector, whose position
  // count and rows are asked for afterwards.
  if (const int rc = DraStvGetPostIds(record, ident, &postIds); rc != 0) return end(rc);
  DraStvAddPostCodeResDefs(collector, static_cast<int>(postIds.size()), postIds.data());
  const int positions = DraStvGetElemPositionCount(collector);
  std::vector<int> plyIds;
  // The plies are read ahead of the row loop, so a failed read ends the call before a result type
  // is registered. The lambda below just hands out this list.
  if (const int rc = DraStvGetPlyIds(record, ident, &plyIds); rc != 0) return end(rc);
  idTraceElemStart(c, elementType, collector, positions);
  auto plies = [&](int, int* status) {
    *status = 0;
    return plyIds;
  };
  const IdElemRows how{2, elementType, layered, gridGauss, positions, nullptr, plies};
  return end(idProcessElemRows(c, collector, how));
}

// Registers with kind 5, where the other element processors use kind 2.
int ProcessOCompIdentRecord(int keyCount, const int* keys, int designCycle, int collector, int elementType, int layered,
                            int gridGauss, DraStvDatablock* record, int ident) {
  static const char* const routine = "ProcessOCompIdentRecord";
  IdCall c{keyCount, keys, designCycle, record->tableId, ident, routine, DraStvTraceBegin(routine)};
  auto end = [&](int status) {
    DraStvTraceEnd(c.dump, routine, status);
    return status;
  };
  // The composite ident is read before the rows are processed; its failure leaves nothing
  // registered by this call.
  if (const int rc = DraStvReadOCompIdent(record); rc != 0) return end(rc);
  const int positions = DraStvGetElemPositionCount(collector);
  idTraceElemStart(c, elementType, collector, positions);
  // Called with the first kept row only; the row number is not needed, as the plies come from the
  // ident's keys.
  auto plies = [&](int, int* status) {
    std::vector<int> list;
    *status = DraStvGetOCompPlies(ident, record, &list);
    return list;
  };
  const IdElemRows how{5, elementType, layered, gridGauss, positions, nullptr, plies};
  return end(idProcessElemRows(c, collector, how));
}
