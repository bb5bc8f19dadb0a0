/*
 * Connects attached results files to the plug-in of their analysis code and answers list reads
 * through it. DraAttachFile looks up the plug-in and the file name, connects, and keeps a
 * DataTransport under the file id, which later attaches of that id get back. A read turns database
 * ids into the file's own through the pairs in the data store, calls the plug-in, and turns
 * element positions back. So the plug-in must be installed before the attach, and the store must
 * hold the file's pairs before a read. Detaching removes the pairs, the connection and the file's
 * registration.
 */
#include "results/DirectAccess/dratransport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/fa/lc/dbparamset.h"
#include "db/fem/group/dbgroup.h"
#include "db/results/resload/dbextfile.h"
#include "db/util/dbevents.h"
#include "db/util/dbsession.h"
#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/draimport.h"
#include "results/DirectAccess/drajobparam.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/stvconnect.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvlistresults.h"
#include "results/DirectAccess/stvmerge.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvstatedata.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

constexpr int kTrGroup = 4000000;
// DraGetResFileName takes its name buffer without a size and assumes this one, so callers must
// provide at least this many characters.
constexpr int kTrNameRoom = 256;

std::vector<DraPlugin>& trPlugins() {
  static std::vector<DraPlugin> plugins;
  return plugins;
}

// Owns the transport; callers get raw pointers to it. Since the object sits behind a unique_ptr,
// those pointers survive growth of the vector but not the removal of the entry.
struct TrConnection {
  int fileId;
  std::unique_ptr<DataTransport> transport;
};

std::vector<TrConnection>& trConnections() {
  static std::vector<TrConnection> connections;
  return connections;
}

// One flag for the process, shared by all DraMonitorRes objects.
int trMonitorFlag = 0;

// The native id of a database id for the file, through the entity records
// of a kind of the data store; false when the store holds none.
bool trToFile(int kind, int fileId, int dbId, int* nativeId) {
  const DraArray* array = DraDataStoreArray(kind);
  // The used length may exceed the slot count, so the smaller one bounds the scan.
  const int used = std::min(DraDataStoreUsedLength(kind), DraArrayCount(array));
  for (int i = 0; i < used; ++i) {
    void* slot = array->slots[i];
    if (!slot || slot == DRA_DELETED) continue;
    const auto* record = static_cast<const DraEntityRecord*>(slot);
    // The search does not end at the first record with the id: if that one has no pair for the
    // file, later records are tried. Record 12 with pairs (1, 40) and (2, 7) gives 7 for file 2.
    // On false, *nativeId is left alone.
    if (record->id != dbId) continue;
    for (int j = 0; j < DraArrayCount(record->files); ++j) {
      void* p = record->files->slots[j];
      if (!p || p == DRA_DELETED) continue;
      const auto* pair = static_cast<const DraFilePair*>(p);
      if (pair->fileId == fileId) {
        *nativeId = pair->nativeId;
        return true;
      }
    }
  }
  return false;
}

// Native id -> database id of every record of a kind for the file.
std::unordered_map<int, int> trFromFile(int kind, int fileId) {
  std::unordered_map<int, int> map;
  const DraArray* array = DraDataStoreArray(kind);
  const int used = std::min(DraDataStoreUsedLength(kind), DraArrayCount(array));
  for (int i = 0; i < used; ++i) {
    void* slot = array->slots[i];
    if (!slot || slot == DRA_DELETED) continue;
    const auto* record = static_cast<const DraEntityRecord*>(slot);
    for (int j = 0; j < DraArrayCount(record->files); ++j) {
      void* p = record->files->slots[j];
      if (!p || p == DRA_DELETED) continue;
      const auto* pair = static_cast<const DraFilePair*>(p);
      // emplace keeps the first record found when two carry the same native id for the file.
      // Building the map once spares a scan of the store for each value set.
      if (pair->fileId == fileId) map.emplace(pair->nativeId, record->id);
    }
  }
  return map;
}

// Statuses of the structural-solver server (analysis code 5) that its
// callers act on: passed on unchanged, without the transport's message.
bool trServerStatus(int analysisCode, int status) { return analysisCode == 5 && status >= 40003 && status <= 40007; }

// Status 0 is passed where the failure did not come from the plug-in, such as an id without a pair
// or a failed allocation.
void trReportFailure(int status) {
  const int ints[1] = {status};
  MsgToFormC(DRA_STS_TRANSPORT_FAILED, 2, kTrGroup, ints, nullptr, 0, nullptr);
}

void trStvConnect(const char* path, const DraJobParams* params, int* handle, int* status) {
  DraStvConnect(path, params, handle, status);
}

// The value sets a read of the structural-solver client may store for the
// request's ids: one per grid of a nodal result, one per node of the
// requested elements for grid point forces, and for element results one per
// element position of the result type (of the attached database when the
// type names none) for each element. The caller sizes its arrays by the
// model database's element positions, among which the import of a result
// type puts the positions of that type.
int trStvSetRoom(const DraListRequest& r) {
  const int n = std::max(r.entityCount, 0);
  int location = 0;
  // One set per id also serves as the answer when the location of the result type cannot be
  // determined.
  if (DraStvResultLocation(r.resultTypeId, &location) != 0 || location == 1) return n;
  if (location == 4) return std::max(n, r.entityIds ? DraStvGpfCountNodes(n, r.entityIds) : 0);
  int perElement = DraStvCountRtEp(r.resultTypeId);
  if (perElement <= 0) perElement = DraStvElementPositionCount();
  // For 10 elements and a result type with 4 element positions this gives 40 sets. The lower bound
  // of 1 keeps room for each id when no positions are known.
  return n * std::max(perElement, 1);
}

// The code-5 plug-in's list results: the request's arrays are lent to the
// client's list-results block (value sets per entity, position ids, frame
// types as orientation codes, frame ids as coordinate ids, values), the ids
// go ascending and once each; its counts come back as the number of ids
// with values and the total of value sets. A count query (-1) reads into
// arrays of its own and answers the number of sets (0 when no id has data);
// -2 has nothing to drop, the client keeping nothing between requests.
int trStvListResults(int handle, DraListRequest* r) {
  if (r->setCount == -2) return 0;
  // The type and position queries below take no handle, so the request's database has to be made
  // current first.
  if (const int st = DraStvSetCurrentDatabase(handle); st != 0) return st;
  const int n = std::max(r->entityCount, 0);
  // With -2 already handled, a negative count here is a query for the number of sets.
  const bool counting = r->setCount < 0;
  if (n == 0) {
    r->entityCount = 0;
    r->setCount = 0;
    return 0;
  }
  if (!r->entityIds || (!counting && !r->values)) return DRA_STV_NO_DATA;
  int category = 0, dataType = 0, associated = 0;
  (void)DraStvGetResultTypeInfo(r->resultTypeId, r->layerId, &category, &dataType, &associated);
  // At least one component, so the value room cannot be 0 for a request that has ids.
  const int components = std::max(DraStvComponentCount(dataType), 1);
  const int room = trStvSetRoom(*r);
  DraListResultsData b;
  b.resultCaseId = r->resultCaseId;
  b.resultTypeId = r->resultTypeId;
  b.layerPositionId = r->layerId;
  b.positionRoom = room;
  // 40 sets of 6 components need room for 240 values. In a plain read these are the caller's
  // arrays, which must be at least this large.
  b.valueRoom = room * components;
  // The client's keyed read walks the keys in the order of the file's
  // records, which is ascending.
  std::vector<int> ids(r->entityIds, r->entityIds + n), perId, positions;
  std::sort(ids.begin(), ids.end());
  // Removes neighbouring duplicates, which is why the sort comes first: 7, 3, 7 becomes 3, 7.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  b.idCount = static_cast<int>(ids.size());
  b.ids = ids.data();
  std::vector<float> values;
  if (counting) {
    perId.assign(ids.size(), 0);
    positions.assign(static_cast<size_t>(room), 0);
    values.assign(static_cast<size_t>(b.valueRoom), 0.0f);
    b.positionsPerId = perId.data();
    b.positionIds = positions.data();
    b.values = values.data();
  } else {
    b.positionsPerId = r->setsPerEntity;
    b.positionIds = r->positionIds;
    b.orientations = r->frameTypes;
    b.coordIds = r->frameIds;
    b.values = r->values;
  }
  int status = 0;
  DraStvGetListResults(handle, &b, &status);
  if (counting) {
    // A missing result is a valid answer to a count query and becomes 0 sets; other failures go
    // back to the caller.
    if (status != 0 && status != DRA_STV_NO_SERVER_DATA) return status;
    // A result without positions reports none, and then the number of ids with values is the
    // number of sets.
    r->setCount = status == 0 ? std::max(b.positionCount > 0 ? b.positionCount : b.idCount, 0) : 0;
    return 0;
  }
  if (status != 0) return status;
  // The client has overwritten idCount by now; the clamp keeps the copy below within the id list
  // whatever it returned.
  const int withValues = std::clamp(b.idCount, 0, static_cast<int>(ids.size()));
  // The ids go back in the order used for the read, so that entityIds[i] belongs to
  // setsPerEntity[i]. The caller's original order is lost.
  std::copy_n(ids.begin(), withValues, r->entityIds);
  r->entityCount = withValues;
  if (b.positionCount > 0) {
    r->setCount = b.positionCount;
  } else {
    // Grid results: one value set per id.
    r->setCount = withValues;
    if (r->setsPerEntity) std::fill(r->setsPerEntity, r->setsPerEntity + withValues, 1);
  }
  return 0;
}

}  // namespace

// Keeps one plug-in per analysis code: a second install for the same code replaces the entry in
// place, so DraFindPlugin has a single match.
void DraInstallPlugin(const DraPlugin& plugin) {
  for (DraPlugin& p : trPlugins())
    if (p.analysisCode == plugin.analysisCode) {
      p = plugin;
      return;
    }
  trPlugins().push_back(plugin);
}

// The result points into the plug-in list, so it should not be kept across an install, which may
// move the list's elements.
const DraPlugin* DraFindPlugin(int analysisCode) {
  for (const DraPlugin& p : trPlugins())
    if (p.analysisCode == analysisCode) return &p;
  return nullptr;
}

void DraInstallStvPlugin() {
  DraPlugin p;
  // trServerStatus tests for the same code, so the two must change together.
  p.analysisCode = 5;
  p.connect = trStvConnect;
  p.beforeRelease = DraStvCloseDumpFile;
  p.release = DraStvReleaseDatabase;
  p.listResults = trStvListResults;
  DraInstallPlugin(p);
  // A job file's "IMPORT RESULTS" brings the client's results into the
  // model database.
  (void)DraSetResultsImporter(DraStvImportResults);
}

// ---- the transport ---------------------------------------------------------------------------

DataTransport::DataTransport(int fileId, int analysisCode, const DraPlugin& plugin, int handle)
    : fileId_(fileId), analysisCode_(analysisCode), plugin_(plugin), handle_(handle) {}

int DataTransport::DraGetListResults(DraListRequest* request) {
  if (!connected_ || !plugin_.listResults || !request) {
    trReportFailure(0);
    return DRA_STS_TRANSPORT_FAILED;
  }
  // The copy takes the file's ids while the request keeps the database ids. The array pointers are
  // shared, so what the plug-in writes through the copy lands in the caller's arrays.
  DraListRequest r = *request;
  // Each id must have a pair for this file, or the plug-in is not called. Layer 0 stands for no
  // layer and goes through untranslated.
  const bool mapped =
      trToFile(DRA_KIND_RESULT_CASE, fileId_, request->resultCaseId, &r.resultCaseId) &&
      trToFile(DRA_KIND_RESULT_TYPE, fileId_, request->resultTypeId, &r.resultTypeId) &&
      (request->layerId == 0 || trToFile(DRA_KIND_LAYER_POSITION, fileId_, request->layerId, &r.layerId));
  if (!mapped) {
    trReportFailure(0);
    return DRA_STS_TRANSPORT_FAILED;
  }
  // Count queries and the -2 request need none of the arrays prepared below. The count is copied
  // back before the status is examined.
  if (request->setCount < 0) {
    const int st = plugin_.listResults(handle_, &r);
    request->setCount = r.setCount;
    if (trServerStatus(analysisCode_, st)) return st;
    if (st != 0) {
      trReportFailure(st);
      return DRA_STS_TRANSPORT_FAILED;
    }
    return 0;
  }
  const int n = std::max(request->entityCount, 0);
  // One element more than needed, so the pointer is valid even for a request without entities.
  std::vector<int> perEntity(static_cast<size_t>(n) + 1, 0);
  r.setsPerEntity = perEntity.data();
  request->setsPerEntity = perEntity.data();
  // 0 marks the call as a read; a negative value would be taken for a query.
  r.setCount = 0;
  const int st = plugin_.listResults(handle_, &r);
  // perEntity is local to this call, so the request must not leave with a pointer to it.
  request->setsPerEntity = nullptr;
  if (trServerStatus(analysisCode_, st)) return st;
  if (st != 0) {
    trReportFailure(st);
    return DRA_STS_TRANSPORT_FAILED;
  }
  // Bounds the count the plug-in returned by the request's own size, since it indexes perEntity
  // and the id array below.
  const int withValues = std::clamp(r.entityCount, 0, n);
  const int sets = std::max(r.setCount, 0);
  request->setCount = sets;
  // Without a position array there is nothing to expand or translate, and the entity ids stay as
  // the plug-in left them.
  if (!request->positionIds) return 0;
  // Element reads: the element id of every set, and database position ids.
  auto* ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_POST, sizeof(int) * (static_cast<size_t>(sets) + 1)));
  if (!ids) {
    trReportFailure(0);
    return DRA_STS_TRANSPORT_FAILED;
  }
  int k = 0;
  // Repeats each id once per value set: ids 3, 7 with 2 and 1 sets become 3, 3, 7. Testing k
  // against sets stops the filling even if the per-entity counts add up to more.
  for (int i = 0; i < withValues && k < sets; ++i)
    for (int s = 0; s < perEntity[static_cast<size_t>(i)] && k < sets; ++s) ids[k++] = request->entityIds[i];
  // Fills what the counts left open and the extra last element with -1, so the array always ends
  // in -1.
  for (; k <= sets; ++k) ids[k] = -1;
  const std::unordered_map<int, int> positions = trFromFile(DRA_KIND_ELEMENT_POSITION, fileId_);
  for (int i = 0; i < sets; ++i) {
    const auto at = positions.find(request->positionIds[i]);
    // A position without a database id fails the read. The new id array is freed, and the request
    // keeps its old one.
    if (at == positions.end()) {
      MEM_FREE(MEM_APPL_POST, ids);
      trReportFailure(0);
      return DRA_STS_TRANSPORT_FAILED;
    }
    request->positionIds[i] = at->second;
  }
  // The old array is freed here, so the caller must have allocated it under MEM_APPL_POST. The
  // replacement comes from the same application and passes to the caller.
  if (request->entityIds) MEM_FREE(MEM_APPL_POST, request->entityIds);
  request->entityIds = ids;
  return 0;
}

// Hands back the plug-in's status unchanged and shows no message, unlike the list results.
int DataTransport::DraGetOpaqueData(int code, void* data, void* out) {
  if (!connected_ || !plugin_.opaqueData) return DRA_STS_TRANSPORT_FAILED;
  return plugin_.opaqueData(handle_, code, data, out);
}

void DataTransport::DraDumpListResults(const DraListRequest* r) {
  std::FILE* out = dump_ ? dump_ : stdout;
  std::fprintf(out, "List results of file %d: result case %d, result type %d, layer %d\n", fileId_, r->resultCaseId,
               r->resultTypeId, r->layerId);
  std::fprintf(out, "  entities %d, value sets %d\n", r->entityCount, r->setCount);
  // Walks value sets, not entities, so entityIds must hold one id per set, as it does after an
  // element read through DraGetListResults.
  for (int i = 0; r->entityIds && i < std::max(r->setCount, 0); ++i) {
    std::fprintf(out, "  set %d: id %d", i, r->entityIds[i]);
    if (r->positionIds) std::fprintf(out, " position %d", r->positionIds[i]);
    if (r->frameTypes && r->frameIds) std::fprintf(out, " frame %d type %d", r->frameIds[i], r->frameTypes[i]);
    std::fputc('\n', out);
  }
  std::fflush(out);
}

int DataTransport::Disconnect() {
  if (!connected_) return 0;
  // Cleared first, so a second call returns 0 without releasing the handle again, and later reads
  // are refused.
  connected_ = false;
  // Runs while the handle is still held; the release below ends its use.
  if (plugin_.beforeRelease) plugin_.beforeRelease();
  debugLevel_ = 0;
  return plugin_.release ? plugin_.release(handle_) : 0;
}

// ---- the connection store --------------------------------------------------------------------

int DraCheckConnection(DraConnectionRecord* record) {
  // The caller sets fileId beforehand. On a match the record borrows the transport, which stays
  // owned by the connection list; otherwise it is left unchanged.
  for (const TrConnection& c : trConnections())
    if (c.fileId == record->fileId && c.transport) {
      record->transport = c.transport.get();
      return 0;
    }
  return 1;
}

int DraConnectionCount() { return static_cast<int>(trConnections().size()); }

void DraDisconnectAll() {
  // Disconnected before the list is cleared, since clearing destroys the transports. Pointers
  // handed out by DraAttachFile are invalid afterwards.
  for (TrConnection& c : trConnections()) (void)c.transport->Disconnect();
  trConnections().clear();
}

namespace {
int trOnClose(void*) {
  DraDisconnectAll();
  return 0;
}
}  // namespace

// Uses the same event on which the data store frees its records, so connections and records end
// together at the close of the session.
void DraRegisterTransportSessionHooks() { (void)DbSessionListenerAdd(DB_SESSION_RESULTS_STORE_FREE, trOnClose); }

int DraGetResFileName(int fileId, int* analysisCode, int* paramSetId, char* name) {
  // The parameter set id works in both directions: its value on entry goes into the lookup, and
  // the one found comes back through it.
  int code = 0, set = paramSetId ? *paramSetId : 0;
  const int st =
      DbGetExternalResultsFileById(fileId, 0, &code, &set, name, kTrNameRoom, nullptr, 0, nullptr, 0, nullptr, 0);
  // These statuses still come with usable file data, so the outputs are filled although the result
  // is not 0. For others the code and set id stay as the caller had them.
  if (st == 0 || st == DB_STS_RESULTS_FILE_CHANGED || st == DB_STS_RESULTS_FILE_MISSING ||
      st == DB_STS_RESULTS_FILE_REREGISTER) {
    if (analysisCode) *analysisCode = code;
    if (paramSetId) *paramSetId = set;
  }
  return st;
}

// Shows the form for a failed connect and returns the message code, or 0 when the status has none.
// 100003 is shown as DRA_MSG_ATTACH_REFUSED with the text, 400007 as DRA_MSG_SERVER_GONE without
// it, and 4012375 under its own number.
int DraReportAttachStatus(int status, const char* text) {
  const char* args[1] = {text ? text : ""};
  auto show = [&](int code, int severity, bool withText) {
    MsgToFormC(code, severity, kTrGroup, nullptr, nullptr, withText ? 1 : 0, withText ? args : nullptr);
    return code;
  };
  if ((status >= 100001 && status <= 100009) || status == 100015) return show(DRA_MSG_ATTACH_REFUSED, 4, true);
  switch (status) {
    case 400004:
    case 4012370:
      return show(DRA_MSG_NO_COMMAND, 4, false);
    case 400005:
      return show(DRA_MSG_SERVER_GONE, 4, true);
    case 400007:
      return show(DRA_MSG_SERVER_GONE, 4, false);
    case 4012373:
    case 4012376:
    case 4012377:
      return show(status, 4, false);
    case 4012375:
    case 4012378:
    case 4012379:
    case 4012380:
      return show(status, 4, true);
    default:
      return 0;
  }
}

int DraAttachFile(int fileId, int analysisCode, const char*, const DraJobParams* params, DataTransport** transport,
                  int) {
  DraConnectionRecord known;
  known.fileId = fileId;
  // A file that is already connected gets its existing transport, whatever analysis code and
  // parameters are passed this time.
  if (DraCheckConnection(&known) == 0) {
    *transport = known.transport;
    return 0;
  }
  const DraPlugin* plugin = DraFindPlugin(analysisCode);
  if (!plugin || !plugin->connect) return DRA_STS_ATTACH_FAILED;
  char name[kTrNameRoom] = {};
  int code = 0, paramSet = 0;
  const int found = DraGetResFileName(fileId, &code, &paramSet, name);
  // A changed file is still attached; a missing one, or one to be registered again, is refused
  // before the plug-in is called.
  if (found != 0 && found != DB_STS_RESULTS_FILE_CHANGED) return DRA_STS_ATTACH_FAILED;
  int handle = 0, status = 0;
  plugin->connect(name, params, &handle, &status);
  if (status != 0) {
    const int message = DraReportAttachStatus(status, name);
    // These two outcomes also undo the registration of the file. Other failures leave it
    // registered, so the attach can be tried again.
    if (status == DRA_STV_USER_STOPPED || status == DRA_STV_NO_LOAD_CASE) {
      int set = paramSet;
      (void)DraGetResFileName(fileId, nullptr, &set, name);
      (void)DraDetachFile(fileId, set);
    }
    // Once a message was shown the caller gets the general failure; a status without a message is
    // passed on for the caller to handle.
    return message != 0 ? DRA_STS_ATTACH_FAILED : status;
  }
  auto made = std::make_unique<DataTransport>(fileId, analysisCode, *plugin, handle);
  // The level comes from the environment at each new attach; text that is not a number gives 0.
  if (const char* level = std::getenv("DRA_DEBUG_OPTION")) made->SetDebugLevel(std::atoi(level));
  *transport = made.get();
  // The list takes ownership here. The pointer given to the caller was read before the move and
  // stays valid until the file is detached.
  trConnections().push_back(TrConnection{fileId, std::move(made)});
  return 0;
}

// Removes the file from the data store, the connection list and the database, in that order, and
// commits. The result is 0 whatever the single steps return.
int DraDetachFile(int fileId, int paramSetId) {
  (void)DraDataStoreDropFile(fileId);
  auto& all = trConnections();
  for (auto it = all.begin(); it != all.end();) {
    if (it->fileId == fileId) {
      (void)it->transport->Disconnect();
      // erase returns the element after the removed one, so the iterator is advanced only in the
      // other branch.
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  // A positive set id is refreshed through the lookup, which may replace it; otherwise the value
  // goes to the deletion as given.
  if (paramSetId > 0) {
    char name[kTrNameRoom] = {};
    (void)DraGetResFileName(fileId, nullptr, &paramSetId, name);
  }
  (void)DbDeleteExternalResultsFile(fileId, paramSetId);
  (void)DbCommit();
  return 0;
}

// ---- job parameters --------------------------------------------------------------------------

DraJobParams* DraParamsPack(int paramSetId, int* status) {
  int count = 0;
  if ((*status = DbCountParamSetEntries(paramSetId, &count)) != 0) return nullptr;
  // The set may hold more entries than there are parameters; the surplus is not read.
  count = std::min(count, DRA_PARAM_COUNT);
  auto params = std::make_unique<DraJobParams>();
  // An empty set is no error: the caller gets default parameters with status 0, and null comes
  // only with a failure status. The caller owns the result and returns it through DraParamsFree.
  if (count == 0) return params.release();
  std::vector<char> names(static_cast<size_t>(count) * DB_PSET_NAME_CELL, ' ');
  std::vector<char> texts(static_cast<size_t>(count) * DB_PSET_TEXT_CELL, ' ');
  std::vector<int> types(static_cast<size_t>(count)), integers(static_cast<size_t>(count));
  std::vector<float> reals(static_cast<size_t>(count));
  if ((*status = DbGetParamSetEntries(paramSetId, &count, names.data(), types.data(), reals.data(), texts.data(),
                                      integers.data())) != 0)
    return nullptr;
  // Bounded again because the read call can change count. Entry k sets parameter k, so the order
  // of the entries matters.
  for (int k = 0; k < std::min(count, DRA_PARAM_COUNT); ++k) {
    std::string text(texts.data() + static_cast<size_t>(k) * DB_PSET_TEXT_CELL, DB_PSET_TEXT_CELL);
    // Cells have a fixed width, padded with blanks or zero bytes. The length 2 is given because
    // the set of characters itself contains a zero byte. For an all-blank cell npos + 1 wraps to 0
    // and the whole text goes.
    text.erase(text.find_last_not_of(" \0", std::string::npos, 2) + 1);
    // Text takes precedence, and a number is used only when the text is empty. A real goes through
    // %g, so 0.5 becomes "0.5" and 1000000 becomes "1e+06".
    if (text.empty() && types[static_cast<size_t>(k)] == 1) text = std::to_string(integers[static_cast<size_t>(k)]);
    if (text.empty() && types[static_cast<size_t>(k)] == 3) {
      char real[32];
      std::snprintf(real, sizeof real, "%g", static_cast<double>(reals[static_cast<size_t>(k)]));
      text = real;
    }
    (void)DraParamsSetValue(params.get(), k, text.c_str());
  }
  return params.release();
}

void DraParamsFree(DraJobParams* params) { delete params; }

// ---- the results monitor ---------------------------------------------------------------------

DraMonitorRes::DraMonitorRes() { trMonitorFlag = 1; }
DraMonitorRes::~DraMonitorRes() { trMonitorFlag = 0; }
void DraMonitorRes::Use() { ++uses_; }
void DraMonitorRes::End() {
  // The flag drops when the last use ends: after two Use calls, only the second End clears it. An
  // End without a matching Use does nothing.
  if (uses_ > 0 && --uses_ == 0) trMonitorFlag = 0;
}
void DraMonitorRes::SetFlag(int flag) { trMonitorFlag = flag; }
int DraMonitorActive() { return trMonitorFlag; }

// ---- mesh groups -----------------------------------------------------------------------------

int DraHasMeshGroup(int increment) {
  // Increment 0 is looked up by the fixed group name, the others by the number at the end of a
  // mesh set's name.
  if (increment == 0) {
    int id = 0;
    return DbFGetGroupIdByName("default_group", &id) == 0 && id > 0 ? 1 : 0;
  }
  if (DbCountGroupNames() != 0) return 0;
  char name[64] = {};
  while (DbGetNextGroupName(name) == 0) {
    if (std::strncmp(name, "Mesh Set", 8) != 0) continue;
    char first[64], second[64];
    int file = 0, step = -1;
    // "Mesh Set A2-5" reads as file 2, step 5 and matches increment 5. All four fields must be
    // read, and the file id is not compared, so a mesh set of any file counts.
    if (std::sscanf(name, "%63s %63s A%d-%d", first, second, &file, &step) == 4 && step == increment) return 1;
  }
  return 0;
}
