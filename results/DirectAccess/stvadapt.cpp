// Adapted-mesh import of the structural-solver client.
#include "results/DirectAccess/stvadapt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroupid.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/node/dbnode.h"
#include "db/graphics/vp/dbviewport.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "results/DirectAccess/draerror.h"
#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvgroupid.h"
#include "sgm/sgmps.h"
#include "utilities/message/message.h"
#include "utilities/sys/stubs.h"

namespace {

// Connection name used by the import and the display, and by DraStvAdaptStepTime when no context
// is open.
constexpr const char* kAdaptConnection = "DRAAPI";
// The dictionary column that is selected, filtered and sorted on in each datablock query.
constexpr const char* kAdaptStepColumn = "AUXMID";
constexpr const char* kDefaultGroup = "default_group";
constexpr int kHexaTopology = 28;  // eight-node hexahedron
// Node slots copied per element: the 22 words of a HEXA record less its two leading words.
constexpr int kHexaSlots = 20;
// Type codes that DraStvAddToGroup puts before each id.
constexpr int kEntityNode = 123;
constexpr int kEntityElement = 124;
// Duplicate nodes are reported one by one up to this count; the next one gives a single closing
// message and later ones are silent.
constexpr int kDuplicateMessages = 10;
// A status of DbFCreateElems that is shown as a message only, without the extra DraReportError
// that other failures get.
constexpr int kElemCreateFailed = 13000210;

// The record definitions of the two datablocks.
const StvApiRecordType kGridRecord = {"GRID", "GEOM1", 11, 8, 1, {4501, 45, 1}};
const StvApiRecordType kHexaRecord = {"HEXA", "GEOM2", 22, 22, 0, {7308, 73, 253}};

// One result name and how much of it must agree. DraStvIsEulerianVariable reads the table from top
// to bottom.
struct EulerianRow {
  const char* name;
  // Characters compared. When the name is shorter than this, the whole result name must be equal
  // to it instead.
  std::size_t compared;
};
// "Pressure" with 7 accepts any result name that begins with "Pressur", while "Momentum" has 8
// characters against 12 and so needs an exact match.
const EulerianRow kEulerian[] = {
    {"Element volume", 12},
    {"Density of material", 27},
    {"Mass of material", 14},
    {"Specific internal energy of material", 32},
    {"Total energy of material", 22},
    {"Material fraction of material times the volume uncovered fraction", 60},
    {"Speed of sound", 12},
    {"Momentum", 12},
    {"Volume uncovered fraction", 23},
    {"mass-flow rate", 12},
    {"Total mass-flow", 14},
    {"Heat Transfer rate", 15},
    {"Pressure", 7},
    {"Total Heat Transfer", 17},
    {"Velocities for Eulerian", 23},
};

// Holds the single context of the process. It returns a reference to the owning pointer, so that
// opening and closing can replace the object behind it.
std::unique_ptr<DraStvAdaptContext>& adaptContext() {
  static std::unique_ptr<DraStvAdaptContext> context;
  return context;
}

// One buffer shared by all record reads. Each batch overwrites the last, so a reader must copy out
// what it wants to keep.
std::array<int, DRA_STV_ADAPT_BUFFER_WORDS>& adaptBuffer() {
  static std::array<int, DRA_STV_ADAPT_BUFFER_WORDS> buffer;
  return buffer;
}

char* adaptConnection(DraStvAdaptContext& c) { return c.connection; }

// Drops the answer and frees its query result, but makes no server call for an open entry. Call
// adaptCloseEntry first when one may be open, because the handle is forgotten here.
void adaptResetDatablock(DraStvAdaptDatablock* d) {
  // Mesh pointers handed out by DraStvAdaptReadGrids and DraStvAdaptReadHexas end their life here.
  d->grids.reset();
  d->hexas.reset();
  // Zero means no query result is held. Clearing the field after the free keeps a second reset
  // from freeing the same result again.
  if (d->queryResult != 0) StvApiDictFree(d->queryResult);
  d->queryResult = 0;
  d->columns = d->rows = 0;
  d->openEntry = 0;
  d->steps.clear();
  d->entries.clear();
  d->name[0] = '\0';
}

// The next column value of the selected row, as text.
int adaptDictInt(int result, int* error) {
  char value[257] = {};
  int length = 0, number = 0;
  // Each call moves on by one column, so the calls must follow the order of the SELECT list.
  StvApiDictValue(result, value, &length, &number, error);
  // The text is ended at the reported length when that lies inside the buffer, and at the last
  // byte in any case, so atoi meets a terminator.
  if (length >= 0 && length < static_cast<int>(sizeof value)) value[length] = '\0';
  value[sizeof value - 1] = '\0';
  return std::atoi(value);
}

// The dictionary answer of one datablock: false when the query, a row or a
// column fails (the answer is then empty).
bool adaptQueryDatablock(DraStvAdaptContext& c, const char* name, DraStvAdaptDatablock* d) {
  adaptResetDatablock(d);
  std::snprintf(d->name, sizeof d->name, "%s", name);
  char condition[160], order[64], query[400];
  std::snprintf(condition, sizeof condition, "%s>0 and HIGHQUAL=%d and SIZE>0", c.stepColumn.c_str(), c.databaseId);
  std::snprintf(order, sizeof order, "%s=A", c.stepColumn.c_str());
  // For GEOM1 and database 3 this gives "DBDICT DATABLK=GEOM1 SELECT(AUXMID,DBENTRY)
  // WHERE(AUXMID>0 and HIGHQUAL=3 and SIZE>0) SORT(AUXMID=A)". The sort lets the two datablocks be
  // compared row by row.
  std::snprintf(query, sizeof query, "DBDICT DATABLK=%s SELECT(%s,DBENTRY) WHERE(%s) SORT(%s)", name,
                c.stepColumn.c_str(), condition, order);
  int result = 0, columns = 0, rows = 0, error = 0, status = 0;
  StvApiDictQuery(adaptConnection(c), query, &result, &columns, &rows, &error, &status);
  // Stored before the checks, so that the reset on failure also frees the result.
  d->queryResult = result;
  // Two columns are needed, the step and the entry. Zero rows is a valid answer, not a failure.
  if (status != 0 || error != 0 || columns < 2 || rows < 0) {
    adaptResetDatablock(d);
    return false;
  }
  d->columns = columns;
  d->rows = rows;
  d->steps.reserve(static_cast<std::size_t>(rows));
  d->entries.reserve(static_cast<std::size_t>(rows));
  // Dictionary rows count from 1, while steps and entries are indexed from 0.
  for (int r = 1; r <= rows; ++r) {
    StvApiDictRow(result, r, &error);
    int step = 0, entry = 0;
    if (error == 0) step = adaptDictInt(result, &error);
    if (error == 0) entry = adaptDictInt(result, &error);
    // One bad row discards the whole answer, so steps and entries always have the same length as
    // rows.
    if (error != 0) {
      adaptResetDatablock(d);
      return false;
    }
    d->steps.push_back(step);
    d->entries.push_back(entry);
  }
  return true;
}

// Calls the server only for a positive handle; 0 and the failure mark -1 are simply set back to 0.
// The close status is not passed on.
void adaptCloseEntry(DraStvAdaptContext& c, DraStvAdaptDatablock* d) {
  if (d->openEntry > 0) {
    int status = 0;
    StvApiCloseDatablock(adaptConnection(c), d->openEntry, 'Y', &status);
  }
  d->openEntry = 0;
}

// Opens the entry of step index i; false when there is none or it fails.
bool adaptOpenEntry(DraStvAdaptContext& c, int i, DraStvAdaptDatablock* d) {
  // Step indexes run from 0 to rows - 1, and an index outside that leaves an entry already open
  // untouched.
  if (i < 0 || i >= d->rows) return false;
  // At most one entry per datablock is open, so the earlier one is closed before its handle is
  // overwritten.
  adaptCloseEntry(c, d);
  char entry[64];
  // An entry number of 57 in GEOM1 gives "DataBlk=GEOM1 DBENTRY=57".
  std::snprintf(entry, sizeof entry, "DataBlk=%s DBENTRY=%d", d->name, d->entries[static_cast<std::size_t>(i)]);
  int handle = 0, number = 0, status = 0;
  StvApiOpenEntry(adaptConnection(c), entry, 'R', '1', &handle, &number, &status);
  if (status != 0 || handle <= 0) {
    // The mark -1 differs from 0, none open, yet adaptCloseEntry makes no server call for it.
    d->openEntry = -1;
    return false;
  }
  d->openEntry = handle;
  return true;
}

// Records of w words of the open entry, batch by batch, to `take`.
template <class Take>
void adaptReadRecords(DraStvAdaptContext& c, const DraStvAdaptDatablock& d, int w, Take take) {
  std::array<int, DRA_STV_ADAPT_BUFFER_WORDS>& buffer = adaptBuffer();
  // The batch is a whole number of records, so none is split between two reads. With w = 22 it is
  // 10000 / 22 = 454 records, or 9988 words. The caller must keep w between 1 and the buffer size.
  const int batch = (DRA_STV_ADAPT_BUFFER_WORDS / w) * w;
  for (;;) {
    int number = 0, read = 0, status = 0;
    StvApiReadWords(adaptConnection(c), d.openEntry, buffer.data(), batch, 0, &number, &read, &status);
    // Keeps the reported count within the words asked for, so the loop below stays inside the
    // buffer.
    read = std::clamp(read, 0, batch);
    const int n = read / w;
    // Fewer words than one record also ends the loop; a trailing part of a record is dropped.
    if (n == 0) break;
    for (int k = 0; k < n; ++k) take(buffer.data() + static_cast<std::ptrdiff_t>(k) * w);
    // Checked after the records are handed over, so those of a last, short batch still reach the
    // caller.
    if (status != 0 || read < batch) break;
  }
}

// Copies the bits of the word instead of casting the pointer, which would break the aliasing
// rules.
float adaptFloatWord(const int* word) {
  float f;
  std::memcpy(&f, word, sizeof f);
  return f;
}

// Takes two consecutive words as one double and narrows it. The copy also allows for words that
// are not aligned for a double.
float adaptDoubleWords(const int* words) {
  double d;
  std::memcpy(&d, words, sizeof d);
  return static_cast<float>(d);
}

// The formatted name without trailing blanks.
std::string adaptTrimmed(const char* text) {
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// With withZero the message gets a pointer to one integer of value 0, otherwise a null pointer.
void adaptMessage(int code, int severity, int applCode, bool withZero) {
  const int zero = 0;
  (void)MsgToFormC(code, severity, applCode, withZero ? &zero : nullptr, nullptr, 0, nullptr);
}

}  // namespace

// Only spaces at the end are removed; a text of nothing but blanks becomes empty, and null is
// ignored.
void DraStvTrimBlanks(char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

// Database 3 and time 0.5 give "A3:Time = 0.500000", the form that DraStvMatchTimeLabel parses.
std::string DraStvAdaptStepLabel(int databaseId, double time) {
  char label[128];
  std::snprintf(label, sizeof label, "A%d:Time = %f%s", databaseId, time, "");
  return adaptTrimmed(label);
}

// File 1 and step 2 give "Mesh Set: A1-2 Incr 2:2". With a one-digit file number the length is 20
// plus three times the digits of the index, so indexes up to 9999 stay within the 32 characters
// that DraStvPostMeshGroup accepts.
std::string DraStvAdaptGroupName(int fileNumber, int stepIndex) {
  char name[128];
  std::snprintf(name, sizeof name, "Mesh Set: A%d-%d Incr %d:%d%s", fileNumber, stepIndex, stepIndex, stepIndex, "");
  return adaptTrimmed(name);
}

// The pointer is good until the next DraStvAdaptOpen or DraStvAdaptClose.
const DraStvAdaptContext* DraStvAdaptCurrent() { return adaptContext().get(); }

// May be called at any time; without a context it does nothing. The step list and meshes handed
// out earlier are gone afterwards.
void DraStvAdaptClose() {
  std::unique_ptr<DraStvAdaptContext>& c = adaptContext();
  if (!c) return;
  c->databaseId = 0;
  c->connection[0] = '\0';
  c->steps.reset();
  // Entries are closed before the resets, which would otherwise lose the open handles.
  adaptCloseEntry(*c, &c->geom1);
  adaptCloseEntry(*c, &c->geom2);
  adaptResetDatablock(&c->geom1);
  adaptResetDatablock(&c->geom2);
  c.reset();
}

// Also works without an open context, and then uses the default connection name.
int DraStvAdaptStepTime(int stepNumber, double* time) {
  DraStvAdaptContext* c = adaptContext().get();
  char condition[96], value[256] = {};
  std::snprintf(condition, sizeof condition, "WHERE(ZNAME='TKREL700' and ZUZR1=%d)", stepNumber);
  // The error starts at 1, so an answer that never sets it counts as a failure.
  int w1 = 0, w2 = 0, w3 = 0, w4 = 0, error = 1;
  char connection[128] = {};
  std::snprintf(connection, sizeof connection, "%s", c ? c->connection : kAdaptConnection);
  StvApiGetQualifier(connection, "ZUZRR1", condition, value, &w1, &w2, &w3, &w4, &error);
  value[sizeof value - 1] = '\0';
  if (error != 0) {
    *time = -1.0;
    std::fprintf(stderr, " TimeStep=%f\n", *time);
    return -1;
  }
  *time = std::atof(value);
  return 0;
}

// Replaces any open context, so pointers from an earlier call become invalid. The context owns the
// list returned in *steps.
int DraStvAdaptOpen(int databaseId, const char* connection, int* stepCount, const DraStvAdaptSteps** steps) {
  *stepCount = 0;
  *steps = nullptr;
  DraStvAdaptClose();
  std::unique_ptr<DraStvAdaptContext>& holder = adaptContext();
  holder = std::make_unique<DraStvAdaptContext>();
  DraStvAdaptContext& c = *holder;
  c.databaseId = databaseId;
  std::snprintf(c.connection, sizeof c.connection, "%s", connection ? connection : "");
  c.stepColumn = kAdaptStepColumn;
  // Both queries run before either result is tested. On failure the context stays in place without
  // a step list until it is closed or replaced.
  const bool grids = adaptQueryDatablock(c, "GEOM1", &c.geom1);
  const bool hexas = adaptQueryDatablock(c, "GEOM2", &c.geom2);
  if (!grids || !hexas) return 1;
  if (c.geom1.rows != c.geom2.rows) return 2;
  // One index i later selects the entry in both datablocks, so row i must mean the same step in
  // each.
  if (c.geom1.steps != c.geom2.steps) return 3;
  // A database without adaptivity steps is a success with count 0 and a null list.
  if (c.geom1.rows == 0) return 0;
  auto list = std::make_unique<DraStvAdaptSteps>();
  list->count = c.geom1.rows;
  list->numbers = c.geom1.steps;
  list->times.assign(static_cast<std::size_t>(list->count), -1.0);
  // A time that cannot be read stays -1.0 for that step and does not fail the open.
  for (int k = 0; k < list->count; ++k)
    (void)DraStvAdaptStepTime(list->numbers[static_cast<std::size_t>(k)], &list->times[static_cast<std::size_t>(k)]);
  c.steps = std::move(list);
  *stepCount = c.steps->count;
  *steps = c.steps.get();
  return 0;
}

// The mesh belongs to the context and is replaced by the next successful open and format check for
// any step. It may hold zero grids, so callers test the count.
int DraStvAdaptReadGrids(int i, const DraStvGridMesh** mesh) {
  *mesh = nullptr;
  DraStvAdaptContext* c = adaptContext().get();
  if (!c) return 1;
  DraStvAdaptDatablock& d = c->geom1;
  if (!adaptOpenEntry(*c, i, &d)) return 1;
  int w1 = 0, w2 = 0, status = 0;
  StvApiRecordTypeInfo(adaptConnection(*c), d.openEntry, &kGridRecord, &w1, &w2, &status);
  int w = 0;
  // The length is asked for only when the record type was found. Two integers, three coordinates
  // and three integers make 8 words with one-word coordinates and 11 with two-word ones.
  if (w1 == 0 && w2 == 0) StvApiFormatLength(adaptConnection(*c), "2I,3RX,3I", &w, &status);
  // A record too short for its coordinates cannot be read.
  if (w1 != 0 || w2 != 0 || w < 5 || w > DRA_STV_ADAPT_BUFFER_WORDS) {
    adaptCloseEntry(*c, &d);
    return 1;
  }
  d.grids = std::make_unique<DraStvGridMesh>();
  DraStvGridMesh& m = *d.grids;
  // A record longer than the single-precision one carries each coordinate in two words.
  const bool doubles = w > kGridRecord.wordsSingle;
  // Word 0 is the id and the coordinates start at word 2. In double precision the second
  // coordinate is in words 4 and 5, in single precision in word 3.
  adaptReadRecords(*c, d, w, [&](const int* r) {
    m.ids.push_back(r[0]);
    for (int k = 0; k < 3; ++k) m.xyz.push_back(doubles ? adaptDoubleWords(r + 2 + 2 * k) : adaptFloatWord(r + 2 + k));
  });
  m.count = static_cast<int>(m.ids.size());
  adaptCloseEntry(*c, &d);
  *mesh = d.grids.get();
  return 0;
}

// Works like DraStvAdaptReadGrids, but with a fixed record length, so no format query is needed.
int DraStvAdaptReadHexas(int i, const DraStvHexaMesh** mesh) {
  *mesh = nullptr;
  DraStvAdaptContext* c = adaptContext().get();
  if (!c) return 1;
  DraStvAdaptDatablock& d = c->geom2;
  if (!adaptOpenEntry(*c, i, &d)) return 1;
  int w1 = 0, w2 = 0, status = 0;
  StvApiRecordTypeInfo(adaptConnection(*c), d.openEntry, &kHexaRecord, &w1, &w2, &status);
  if (w1 != 0 || w2 != 0) {
    adaptCloseEntry(*c, &d);
    return 1;
  }
  d.hexas = std::make_unique<DraStvHexaMesh>();
  DraStvHexaMesh& m = *d.hexas;
  adaptReadRecords(*c, d, kHexaRecord.wordsDouble, [&](const int* r) {
    m.ids.push_back(r[0]);
    // Words 2 to 21 are the node slots, stored one element after another; element k starts at 20 *
    // k.
    m.nodes.insert(m.nodes.end(), r + 2, r + 2 + kHexaSlots);
  });
  m.count = static_cast<int>(m.ids.size());
  adaptCloseEntry(*c, &d);
  *mesh = d.hexas.get();
  return 0;
}

// Creates the nodes in as many calls as duplicates require: each call takes the nodes that are
// left, and a duplicate is skipped. The status returned is that of a failed node creation only; a
// missing or empty mesh is reported but leaves it 0.
int DraStvAdaptedGrids(int i) {
  int status = 0;
  bool complete = false;
  const DraStvGridMesh* mesh = nullptr;
  int groupId = 0;
  if (DraStvAdaptReadGrids(i, &mesh) == 0 && mesh && GetGroupId(DraStvAdaptGroupName(0, i).c_str(), &groupId) == 0 &&
      mesh->count > 0) {
    const int count = mesh->count;
    std::vector<int> ids = mesh->ids;
    const std::vector<int> frames(static_cast<std::size_t>(count), 0);
    int done = 0, duplicates = 0;
    while (done < count) {
      int duplicateId = 0;
      // Ids advance by done and coordinates by 3 * done, which keeps both arrays at the same node.
      const int st = DbFCreateNodes(count - done, frames.data(), frames.data(),
                                    mesh->xyz.data() + static_cast<std::ptrdiff_t>(3) * done, groupId,
                                    ids.data() + done, &duplicateId);
      // Anything but success or a duplicate ends the creation; nodes made so far are not undone
      // here.
      if (st != 0 && st != DB_STS_DUPLICATE) {
        adaptMessage(st, 4, 13000000, false);
        status = st;
        break;
      }
      int p = 1;
      (void)DbGetCreateNodesPosition(&p);
      if (st == DB_STS_DUPLICATE) {
        // The position counts from 1 within this call. If it is 4 at a duplicate, p becomes 5 and
        // done grows by 4, so the next call starts just after that node.
        ++p;
        ++duplicates;
        if (duplicates <= kDuplicateMessages)
          adaptMessage(DRA_STV_MSG_DUPLICATE_NODE, 1, 4000000, true);
        else if (duplicates == kDuplicateMessages + 1)
          adaptMessage(DRA_STV_MSG_MORE_DUPLICATES, 2, 4000000, false);
      }
      // Guarantees that done grows by at least one per round, so the loop ends.
      if (p <= 1) p = 2;
      done += p - 1;
    }
    complete = status == 0 && done >= count;
  }
  if (!complete) DraReportError("ProcessGrids", 2);
  return status;
}

// Creates all hexahedra in one call. Unlike the nodes, a duplicate element is not skipped: the
// creation is undone and its status returned.
int DraStvAdaptedElements(int i) {
  int status = 0;
  const DraStvHexaMesh* mesh = nullptr;
  int groupId = 0;
  if (DraStvAdaptReadHexas(i, &mesh) == 0 && mesh && GetGroupId(DraStvAdaptGroupName(1, i).c_str(), &groupId) == 0 &&
      mesh->count > 0) {
    const std::size_t n = static_cast<std::size_t>(mesh->count);
    // All elements are eight-node hexahedra, though each still passes its 20 node slots.
    const std::vector<int> topologies(n, kHexaTopology), none(n, 0);
    std::vector<int> ids = mesh->ids;
    int conflictId = 0;
    const int st = DbFCreateElems(mesh->count, kHexaSlots, topologies.data(), none.data(), none.data(),
                                  mesh->nodes.data(), groupId, ids.data(), &conflictId);
    if (st == 0) return 0;
    if (st == DB_STS_DUPLICATE) {
      adaptMessage(DRA_STV_MSG_DUPLICATE_ELEMENT, 2, 4000000, true);
      adaptMessage(DRA_STV_MSG_ELEMENTS_UNDONE, 2, 4000000, false);
      (void)dbUndo();
    } else if (st == kElemCreateFailed) {
      adaptMessage(st, 4, 13000000, false);
    } else {
      DraReportError("DraModelData::ProcessElements", 4);
      adaptMessage(st, 4, 13000000, false);
    }
    status = st;
  }
  // Reached on each path but success, including a mesh that is missing or empty, where the status
  // is still 0.
  DraReportError("ProcessElements", 2);
  (void)dbUndo();
  return status;
}

// Makes sure the group exists even when there is nothing to add, since the group is looked up
// before the count is tested.
int DraStvAddToGroup(const char* groupName, int typeCode, int count, const int* ids) {
  int groupId = 0;
  if (const int st = GetGroupId(groupName, &groupId)) return st;
  if (count <= 0) return 0;
  std::vector<int> pairs;
  pairs.reserve(2 * static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    // The list alternates type and id: elements 5 and 9 become 124, 5, 124, 9.
    pairs.push_back(typeCode);
    pairs.push_back(ids[k]);
  }
  return DbGroupEntityAdd(groupName, count, pairs.data());
}

// Reads both meshes again, so it does not rely on the pointers of the two creation steps. A mesh
// that cannot be read leaves the group unchanged, and the result is 0 either way.
int DraStvAdaptedGroups(int i) {
  const DraStvGridMesh* grids = nullptr;
  const DraStvHexaMesh* hexas = nullptr;
  if (DraStvAdaptReadGrids(i, &grids) != 0 || !grids) return 0;
  if (DraStvAdaptReadHexas(i, &hexas) != 0 || !hexas) return 0;
  // File number 1, as in DraStvAdaptedElements, so the nodes join the group of their elements.
  const std::string name = DraStvAdaptGroupName(1, i);
  (void)DraStvAddToGroup(name.c_str(), kEntityElement, hexas->count, hexas->ids.data());
  (void)DraStvAddToGroup(name.c_str(), kEntityNode, grids->count, grids->ids.data());
  return 0;
}

int DraStvImportAdaptedMeshes(int databaseId) {
  int count = 0;
  const DraStvAdaptSteps* steps = nullptr;
  (void)DraStvAdaptOpen(databaseId, kAdaptConnection, &count, &steps);
  // The step list stays the context's while the steps are made.
  const std::vector<double> times = steps ? steps->times : std::vector<double>();
  // A failed open leaves the count at 0, so the loop is skipped and only the close remains.
  for (int i = 0; i < count; ++i) {
    // Skipped steps keep their index, so the group names of later steps do not shift.
    if (times[static_cast<std::size_t>(i)] < 0.0) continue;
    (void)DraStvAdaptedGrids(i);
    (void)DraStvAdaptedElements(i);
    (void)DraStvAdaptedGroups(i);
  }
  DraStvAdaptClose();
  return 0;
}

int DraStvAdaptedMeshEntry() { return DraStvImportAdaptedMeshes(DraStvCurrentDatabaseId()); }

int DraStvIsEulerianVariable(const char* resultName) {
  if (!resultName) return 0;
  for (const EulerianRow& row : kEulerian) {
    const std::size_t length = std::strlen(row.name);
    // The comparison is case-sensitive in both forms.
    const bool match = length < row.compared ? std::strcmp(resultName, row.name) == 0
                                             : std::strncmp(resultName, row.name, row.compared) == 0;
    if (match) return 1;
  }
  return 0;
}

int DraStvMatchTimeLabel(const char* stepLabel, const char* resultCaseLabel, const double* times, int stepCount) {
  // One step has no interval to measure a tolerance by: nothing matches.
  if (stepCount < 2 || !times) return 0;
  float sum = 0.0f;
  // The differences add up to the last time less the first. Times 0.0, 0.5 and 1.0 give a sum of
  // 1.0, a mean of 0.5 and a tolerance of 0.05.
  for (int k = 1; k < stepCount; ++k) sum += static_cast<float>(times[k] - times[k - 1]);
  const float tolerance = std::fabs(0.1f * sum / static_cast<float>(stepCount - 1));
  int file = 0;
  float a = 0.0f, b = 0.0f;
  // A label that does not parse counts as time 0. The file number is read only to get past it and
  // is not compared.
  if (std::sscanf(stepLabel ? stepLabel : "", "A%d:Time = %f", &file, &a) != 2) a = 0.0f;
  if (std::sscanf(resultCaseLabel ? resultCaseLabel : "", "A%d:Time = %f", &file, &b) != 2) b = 0.0f;
  // The test is strict, so a tolerance of 0 matches nothing, not even equal times.
  return std::fabs(a - b) < tolerance ? 1 : 0;
}

int DraStvPutAdaptedMesh(const char* resultCaseLabel, const char* resultName) {
  const int databaseId = DraStvCurrentDatabaseId();
  if (databaseId <= 0) return 0;
  int count = 0;
  const DraStvAdaptSteps* steps = nullptr;
  (void)DraStvAdaptOpen(databaseId, kAdaptConnection, &count, &steps);
  // Without steps nothing is posted and the current display stays as it is.
  if (count <= 0 || !steps) {
    DraStvAdaptClose();
    return 0;
  }
  if (!DraStvIsEulerianVariable(resultName)) {
    DraStvAdaptClose();
    return DraStvPostMeshGroup(kDefaultGroup);
  }
  for (int i = 0; i < count; ++i) {
    // The step time goes through its label text, so it is rounded to six decimals before the
    // comparison.
    const std::string label = DraStvAdaptStepLabel(databaseId, steps->times[static_cast<std::size_t>(i)]);
    if (DraStvMatchTimeLabel(label.c_str(), resultCaseLabel, steps->times.data(), count)) {
      // The name is a copy of its own, so it outlives the close that follows. The first matching
      // step wins.
      const std::string group = DraStvAdaptGroupName(1, i);
      DraStvAdaptClose();
      return DraStvPostMeshGroup(group.c_str());
    }
  }
  return DraStvPostMeshGroup(kDefaultGroup);
}

// The display services of this build take no arguments: each call stands
// for the service the Part names, and a failing one ends the operation with
// its status.
int DraStvPostMeshGroup(const char* name) {
  if (!name || std::strlen(name) > static_cast<std::size_t>(DRA_STV_ADAPT_GROUP_NAME_MAX)) return -1;
  if (const int st = GaViewportCurrentGet()) return st;
  if (const int st = GaGroupCurrentGet()) return st;
  (void)DraStvShowGroups(1, &name, 1);
  // The outcome of showing the group is dropped; the result is that of making it current.
  return GaGroupCurrentSet();
}

int DraStvShowGroups(int count, const char* const* names, int isCurrent) {
  if (count <= 0) return 0;
  if (const int st = GaViewportCurrentGet()) return st;
  // Only a call with isCurrent 0 unposts these tools first, and a failure there stops before any
  // group is posted.
  if (isCurrent == 0) {
    if (const int st = ResDspUnpostRDMTools()) return st;
  }
  (void)DraStvPostGroups("", count, names, 1);
  return 0;
}

int DraStvPostGroups(const char* viewport, int count, const char* const* names, int mode) {
  if (count < 0) return 0;
  // Mode 2 is set around the work and 0 after it. There is no return in between, so a failing
  // service still reaches the second call.
  if (mode) (void)SgmSetProcessingMode(2);
  int status = GaViewportNgroupsGet();
  if (status == 0) {
    // The posted groups of the viewport, the named groups sorted.
    std::vector<int> posted, named;
    int viewportId = 0, id = 0;
    if (DbGetViewportId(viewport ? viewport : "", &viewportId) == 0 && DbGetAllPostedGroupIds(viewportId) == 0)
      while (DbGetNextPostedGroupId(&id) == 0) posted.push_back(id);
    for (int k = 0; k < count; ++k)
      if (DbFGetGroupId(names[k], &id) == 0) named.push_back(id);
    // The binary search below needs sorted ids.
    std::sort(named.begin(), named.end());
    bool unpost = false;
    // One posted group that is not among the named ones is enough to unpost.
    for (int p : posted) unpost = unpost || !std::binary_search(named.begin(), named.end(), p);
    if (unpost) status = GaViewportGroupsUnpost();
    // Posts a named group that was not in the posted list, and also one whose id cannot be found.
    // The first failure ends the loop.
    for (int k = 0; status == 0 && k < count; ++k)
      if (DbFGetGroupId(names[k], &id) != 0 || std::find(posted.begin(), posted.end(), id) == posted.end())
        status = GaViewportGroupPost();
    // A group is made current only when the viewport had none posted at the start.
    if (status == 0 && count > 0 && posted.empty()) status = GaGroupCurrentSet();
  }
  if (mode) (void)SgmSetProcessingMode(0);
  return status;
}
