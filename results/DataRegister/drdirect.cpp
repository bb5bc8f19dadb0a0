/*
 * Reads analysis results directly from attached external results files through a DataTransport. A
 * source is made by the factory, which first has the file's transport looked up or attached and
 * then chooses the class by analysis code. Node and element reads build a DraListRequest and pass
 * it to Read, which adds the result case and layer. Bulk element reads either count the stored
 * sets first or size their buffers up front, and both end in the same layout step. Spot-weld and
 * connector frames are computed from transport records and written into coordinate systems, so
 * they must follow the read that lists those systems. Failed elements are kept in one list shared
 * by the whole process.
 */
#include "results/DataRegister/drdirect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "db/fa/lc/dbparamset.h"
#include "db/fem/elem/dbelem.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbsession.h"
#include "geom/math/mathvec.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DataRegister/drsingle.h"
#include "results/DataRegister/drtypes.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/dratransport.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/sys/stubs.h"

// Each of these classes has its own trace switch, off at start; Trace prints only when the
// object's TraceOn() says so.
bool DrDRAStavrikDataSource::trace = false;
bool DrDRAAnsysDataSource::trace = false;
bool DrDRAAbaqusDataSource::trace = false;
bool DrDRALsDyna3dDataSource::trace = false;
bool DrDRAFenwykDataSource::trace = false;
bool DrDRAVoskDataSource::trace = false;

namespace {

constexpr int kDirGroup = 4000000;
constexpr int kDirNameRoom = 256;

// Ids of a list's members in its own order, at most `count`.
std::vector<int> dirListIds(const FEMEntityList* list) {
  // A null list gives no ids, which the bulk reads answer with DR_STS_NO_DATA. The walk ends at
  // the first negative id or once Count() ids are held, so the result is never longer than the
  // list claims.
  std::vector<int> ids;
  if (!list) return ids;
  FEMEntityListIter it;
  list->BeginIteration(&it);
  for (int id = list->NextId(&it); id >= 0 && static_cast<int>(ids.size()) < list->Count(); id = list->NextId(&it))
    ids.push_back(id);
  return ids;
}

// The entries of the id array a read left: after an element read the
// transport's array of one id per returned set and a spare entry.
size_t dirReturnedIds(const DraListRequest& r) { return static_cast<size_t>(std::max(r.setCount, 0)) + 1; }

// A null text sends the message without arguments, for codes that have no file name to show.
void dirMessage(int code, const char* text) {
  const char* args[1] = {text};
  MsgToFormC(code, 2, kDirGroup, nullptr, nullptr, text ? 1 : 0, text ? args : nullptr);
}

// "JOBNAME" of a parameter set, packed parameters and the attach.
int dirAttach(int fileId, int analysisCode, int paramSetId, DataTransport** transport) {
  // The parameter set must hold a JOBNAME entry and be packable; failing either gives
  // DRA_STS_ATTACH_FAILED before the transport is asked. Otherwise the status is the one of the
  // attach itself.
  int type = 0, integer = 0;
  float real = 0.0f;
  char jobName[DB_PSET_TEXT_CELL + 1] = {};
  if (DbFGetParamSetEntry(paramSetId, "JOBNAME", &type, &real, jobName, &integer) != 0) return DRA_STS_ATTACH_FAILED;
  int st = 0;
  DraJobParams* params = DraParamsPack(paramSetId, &st);
  if (!params) return DRA_STS_ATTACH_FAILED;
  st = DraAttachFile(fileId, analysisCode, jobName, params, transport, 0);
  // The packed parameters belong to this function and are freed whether or not the attach
  // succeeded.
  DraParamsFree(params);
  return st;
}

}  // namespace

// The list is built on first use and lives until the program ends. Callers get a reference, so a
// later LoadFailedElements changes what they see.
DrFailedElementList& DrFailedElements() {
  static DrFailedElementList list;
  return list;
}

// ---- the common base ---------------------------------------------------------------------------

DrDRADataSource::DrDRADataSource(const char* loadCase, const char* resultCase, const char* primary,
                                 const char* secondary, const char* layer, const char* fileName, DataTransport* t,
                                 int* status)
    : DrDbDataSource(loadCase, resultCase, primary, secondary, layer, status), transport(t) {
  // A name longer than the member is cut to fit with its ending zero; a null name leaves the
  // member as it was initialised.
  if (fileName) {
    const size_t n = strnlen(fileName, sizeof resultsFileName - 1);
    std::memcpy(resultsFileName, fileName, n);
    resultsFileName[n] = '\0';
  }
}

// By default there is nothing to load and the shared list stays untouched; a class whose files
// record element failure overrides this.
void DrDRADataSource::LoadFailedElements(int) {}

void DrDRADataSource::Trace(const char* operation) const {
  if (TraceOn()) std::printf("%s::  %s\n", ClassName(), operation);
}

// Callers set the result type, the entities and the arrays; the case and layer are filled in here,
// so they always match this source. Without a transport the request is left unchanged. The dump
// needs debug level 3 and is also made after a failed read, before the status is returned.
int DrDRADataSource::Read(DraListRequest* request, bool dump) {
  if (!transport) return DRA_STS_TRANSPORT_FAILED;
  request->resultCaseId = GetResultCaseId();
  request->layerId = GetLayerId();
  const int st = transport->DraGetListResults(request);
  if (dump && transport->GetDebugLevel() == 3) transport->DraDumpListResults(request);
  return st;
}

// The position is an index into the FEMIndex node table, not a node id, and is checked against
// nodeCount before use. The frame goes into locals and is dropped, so a caller who needs it must
// use GetNodalCid. The values array must have room for one node's components.
int DrDRADataSource::nodalRead(int position, int typeId, float* values) {
  const FEMIndex* x = FEMIndexGet();
  if (!x || position < 0 || position >= x->nodeCount) return DR_STS_NO_DATA;
  int id = x->nodeIds[static_cast<size_t>(position)], frameType = 0, frameId = 0;
  DraListRequest r;
  r.resultTypeId = typeId;
  r.entityCount = 1;
  r.entityIds = &id;
  r.frameTypes = &frameType;
  r.frameIds = &frameId;
  r.values = values;
  return Read(&r, DumpsNodalReads());
}

int DrDRADataSource::GetNodalData(int position, float* values) {
  Trace("GetNodalData");
  return nodalRead(position, resultTypeId, values);
}

// The second member of a complex result is stored under its own result type, so this is the same
// read with another type id.
int DrDRADataSource::GetNodalConjData(int position, float* values) {
  Trace("GetNodalConjData");
  return nodalRead(position, secondResultTypeId, values);
}

// Reads all sets of one element and sorts them into the pattern's point order. Pattern points for
// which the file holds no set keep whatever the caller had in values, so the caller must preset
// them. Data type 3 reads nothing and returns 0.
int DrDRADataSource::elementRead(int position, int typeId, const DrDataPattern* pattern, float* values) {
  if (dataType == 3) return 0;
  const FEMIndex* x = FEMIndexGet();
  if (!x || position < 0 || position >= x->elemCount || !pattern || pattern->pointCount <= 0) return DR_STS_NO_DATA;
  const int c = DrGetComponentCount(dataType);
  // Room for every set the file may hold for the element, one per element
  // position of the database, when the pattern has fewer points.
  int stored = 0;
  // A failed count is not an error here: the room then comes from the pattern's points alone.
  if (DbCountElemPos(&stored) != 0) stored = 0;
  const size_t p = static_cast<size_t>(std::max(pattern->pointCount, stored));
  DrReadBuffers b;
  // Two id slots are asked for: the element and the -1 that ends the list.
  if (int st = DrSizeReadBuffers(&b, p, 2, c, true, true, false)) return st;
  b.ids[0] = x->elemIds[static_cast<size_t>(position)];
  b.ids[1] = -1;
  DraListRequest r;
  r.resultTypeId = typeId;
  r.entityCount = 1;
  r.entityIds = b.ids.data();
  r.positionIds = b.positions.data();
  r.frameTypes = b.cidTypes.data();
  r.frameIds = b.cids.data();
  r.values = b.values.data();
  const int st = Read(&r, true);
  // The read may leave r.entityIds pointing at an array of the transport instead of the one passed
  // in. It is taken over before the status is tested, so that a failed read is handled too.
  b.ids.Adopt(r.entityIds, dirReturnedIds(r));
  if (st != 0) return st;
  // Each set goes to the pattern point of its position id.
  const int sets = std::min(r.setCount, static_cast<int>(p));
  // With pattern point ids {0, 5, 7} and 6 components, a set at position 7 matches q = 2 and fills
  // values[12] to values[17]. A set whose position is not in the pattern is dropped, and a later
  // set with the same position overwrites an earlier one.
  for (int i = 0; i < sets; ++i)
    for (int q = 0; pattern->pointIds && q < pattern->pointCount; ++q)
      if (pattern->pointIds[q] == b.positions[static_cast<size_t>(i)]) {
        std::copy_n(b.values.begin() + static_cast<long>(i) * c, c, values + static_cast<size_t>(q) * c);
        break;
      }
  return 0;
}

int DrDRADataSource::GetElementData(int position, const DrDataPattern* pattern, float* values) {
  Trace("GetElementData");
  return elementRead(position, resultTypeId, pattern, values);
}

int DrDRADataSource::GetElementConjData(int position, const DrDataPattern* pattern, float* values) {
  Trace("GetElementConjData");
  return elementRead(position, secondResultTypeId, pattern, values);
}

// Makes a one-entity read only to learn the frame the values are given in. The system stays null
// on every failure, so callers can test either the pointer or the status.
int DrDRADataSource::cidRead(bool element, int position, DrCoordSystem** system) {
  *system = nullptr;
  const FEMIndex* x = FEMIndexGet();
  const int count = !x ? 0 : element ? x->elemCount : x->nodeCount;
  if (position < 0 || position >= count) return DR_STS_NO_DATA;
  int id = element ? x->elemIds[static_cast<size_t>(position)] : x->nodeIds[static_cast<size_t>(position)];
  int frameType = 0, frameId = 0, at = 0;
  // The read delivers values along with the frame; they land here and are thrown away.
  float scratch[6] = {};
  DrTrackedIds ids;
  // The ids are held in a tracked array rather than a plain local because the read may replace the
  // array, which is then adopted below.
  if (!ids.Resize(2)) return DR_STS_NO_MEMORY;
  ids[0] = id;
  ids[1] = -1;
  DraListRequest r;
  // Real results have no second member: the frame of their own values.
  r.resultTypeId = secondResultTypeId ? secondResultTypeId : resultTypeId;
  r.entityCount = 1;
  r.entityIds = ids.data();
  r.positionIds = element ? &at : nullptr;
  r.frameTypes = &frameType;
  r.frameIds = &frameId;
  r.values = scratch;
  // Element reads may always be dumped, node reads only when the class says so through
  // DumpsNodalReads().
  const int st = Read(&r, DumpsNodalReads() || element);
  ids.Adopt(r.entityIds, dirReturnedIds(r));
  if (st != 0) return st;
  // Without a returned set the frame type and id are still the zeros set above, which must not be
  // taken for a real frame.
  if (r.setCount < 1) return DR_STS_NO_DATA;
  *system = DrGetResultCoordSystem(frameId, frameType);
  return 0;
}

int DrDRADataSource::GetNodalCid(int position, DrCoordSystem** system) {
  Trace("GetNodalCid");
  return cidRead(false, position, system);
}

int DrDRADataSource::GetElementCid(int position, const DrDataPattern*, DrCoordSystem** system) {
  Trace("GetElementCid");
  return cidRead(true, position, system);
}

void DrDRADataSource::Dump(std::FILE* out) {
  std::fprintf(out, "  %s Dump: \n", ClassName());
  char names[5][81];
  GetDescription(names[0], names[1], names[2], names[3], names[4]);
  std::fprintf(out, "  ResultCase= %s,%s\n", names[0], names[1]);
  std::fprintf(out, "  ResultType= %s,%s\n", names[2], names[3]);
  std::fprintf(out, "  LayerPostn= %s\n", names[4]);
}

// Reads all listed nodes at once, and for a complex result reads the second member for the same
// nodes. On success the rows are handed over by CompactNodalRows, which gets the original request
// as well as the ids that were read.
int DrDRADataSource::BulkGetNodalData(const FEMEntityList* request, DrSourceData* out) {
  Trace("BulkGetNodalData");
  *out = DrSourceData{};
  const std::vector<int> listed = dirListIds(request);
  const int n = static_cast<int>(listed.size());
  if (n <= 0) return DR_STS_NO_DATA;
  DrReadBuffers b;
  if (int st = AllocNodalReadBuffers(n, &b)) return st;
  // Ascending ids: the rows come back in the order the outputs take.
  std::copy(listed.begin(), listed.end(), b.ids.begin());
  std::sort(b.ids.begin(), b.ids.end());
  DraListRequest r;
  r.resultTypeId = resultTypeId;
  r.entityCount = n;
  r.entityIds = b.ids.data();
  // Frame buffers that were not allocated are passed as null rather than as pointers into empty
  // arrays.
  r.frameTypes = b.cidTypes.empty() ? nullptr : b.cidTypes.data();
  r.frameIds = b.cids.empty() ? nullptr : b.cids.data();
  r.values = b.values.data();
  int st = Read(&r, DumpsNodalReads());
  if (st != 0) return st;
  // The reported count is held within 0 to n, since the buffers were sized for n nodes. If 10
  // nodes are asked for and 7 come back, only 7 rows are used from here on.
  const int got = std::clamp(r.setCount, 0, n);
  // The second read asks only for the nodes the first one returned, so row i of both value arrays
  // belongs to the same node. setCount is set back to 0 because it is an input as well: -1 would
  // ask for a count only.
  if (secondResultTypeId) {
    r.resultTypeId = secondResultTypeId;
    r.entityCount = got;
    r.setCount = 0;
    r.values = b.second.data();
    if ((st = Read(&r, DumpsNodalReads())) != 0) return st;
  }
  (void)b.ids.Resize(static_cast<size_t>(got));
  const std::span<const int> rowIds(b.ids.data(), b.ids.size());
  return CompactNodalRows(request, rowIds, b.cids, b.cidTypes, b.values, rowIds,
                          secondResultTypeId ? &b.second : nullptr, out);
}

// Reads in passes over the same request: setCount -1 asks how many sets the file holds, then 0
// fetches them into buffers of exactly that size, and a complex result adds one more fetch. This
// suits files where the number of sets per element is not known beforehand.
int DrDRADataSource::CountingBulkElemData(const FEMEntityList* request, DrSourceData* out, bool releaseOnFailure) {
  *out = DrSourceData{};
  const std::vector<int> listed = dirListIds(request);
  const int n = static_cast<int>(listed.size());
  if (n < 1) return DR_STS_NO_DATA;
  const int c = DrGetComponentCount(dataType);
  DraListRequest r;
  auto fail = [&](int st) {
    // With releaseOnFailure the transport gets a further request with setCount -2 before the
    // failure is returned. Its own status is dropped so that the caller sees the first failure.
    if (releaseOnFailure && transport) {
      r.setCount = -2;
      (void)transport->DraGetListResults(&r);
    }
    return st;
  };
  DrTrackedIds sorted;
  // One more entry than elements, for the -1 that ends the list; the sort below leaves that entry
  // out so the mark stays last.
  if (!sorted.Resize(static_cast<size_t>(n) + 1)) return fail(DR_STS_NO_MEMORY);
  std::copy(listed.begin(), listed.end(), sorted.begin());
  std::sort(sorted.begin(), sorted.begin() + n);
  sorted[static_cast<size_t>(n)] = -1;
  r.resultTypeId = resultTypeId;
  r.entityCount = n;
  r.entityIds = sorted.data();
  r.setCount = -1;
  if (int st = Read(&r, true)) return fail(st);
  // A negative count is taken as no sets, so that the conversion to size_t cannot turn it into a
  // huge size.
  const size_t sets = static_cast<size_t>(std::max(r.setCount, 0));
  // Buffers for the sets the file holds; the ids stay in their own arrays.
  DrReadBuffers b;
  // No id slots are asked for, as the ids live in their own tracked arrays. Frame buffers are made
  // only for non-scalar data and second values only for a complex result.
  if (int st = DrSizeReadBuffers(&b, sets, 0, c, true, dataType != DR_SCALAR, secondResultTypeId != 0)) return fail(st);
  DrTrackedIds unsorted;
  // The second member needs a fresh list of element ids, because after the first fetch r.entityIds
  // may hold one id per set instead of one per element.
  if (secondResultTypeId) {
    if (!unsorted.Resize(static_cast<size_t>(n) + 1)) return DR_STS_NO_MEMORY;
    std::copy(listed.begin(), listed.end(), unsorted.begin());
    unsorted[static_cast<size_t>(n)] = -1;
  }
  // The count pass left the number of sets here; 0 switches the request to fetching.
  r.setCount = 0;
  r.positionIds = b.positions.data();
  r.frameIds = b.cids.empty() ? nullptr : b.cids.data();
  r.frameTypes = b.cidTypes.empty() ? nullptr : b.cidTypes.data();
  r.values = b.values.data();
  int st = Read(&r, true);
  sorted.Adopt(r.entityIds, dirReturnedIds(r));
  if (st != 0) return fail(st);
  if (secondResultTypeId) {
    // The first fetch's ids are no longer needed: the set ids used for the layout are those in
    // r.entityIds after the last read.
    sorted.Release();
    r.resultTypeId = secondResultTypeId;
    r.entityCount = n;
    r.entityIds = unsorted.data();
    r.setCount = 0;
    r.values = b.second.data();
    st = Read(&r, true);
    unsorted.Adopt(r.entityIds, dirReturnedIds(r));
    if (st != 0) return fail(st);
  }
  // The buffers have room for the counted sets only. If 40 were counted and a fetch reports 42,
  // the layout still uses 40.
  const size_t got = std::min(static_cast<size_t>(std::max(r.setCount, 0)), sets);
  st = layoutReadSets(request, {r.entityIds, got}, &b, out);
  return st != 0 ? fail(st) : 0;
}

// Fetches without a counting pass: AllocElemReadBuffers decides the room from the number of
// elements, and b.rows is the largest number of sets that can be used.
int DrDRADataSource::SizingBulkElemData(const FEMEntityList* request, DrSourceData* out) {
  *out = DrSourceData{};
  const std::vector<int> listed = dirListIds(request);
  const int n = static_cast<int>(listed.size());
  if (n <= 0) return DR_STS_NO_DATA;
  DrReadBuffers b;
  if (int st = AllocElemReadBuffers(n, &b)) return st;
  const size_t sets = b.rows;
  // The id buffer may be longer than the list, so it is filled with -1 first; everything after the
  // last element then reads as the end of the list.
  std::fill(b.ids.begin(), b.ids.end(), -1);
  std::copy(listed.begin(), listed.end(), b.ids.begin());
  DrTrackedIds copy;
  // The first fetch may put its own id array in the request, so the second member's list is copied
  // before any read.
  if (secondResultTypeId) {
    if (!copy.Resize(b.ids.size())) return DR_STS_NO_MEMORY;
    std::copy(b.ids.begin(), b.ids.end(), copy.begin());
  }
  DraListRequest r;
  r.resultTypeId = resultTypeId;
  r.entityCount = n;
  r.entityIds = b.ids.data();
  r.positionIds = b.positions.data();
  r.frameIds = b.cids.empty() ? nullptr : b.cids.data();
  r.frameTypes = b.cidTypes.empty() ? nullptr : b.cidTypes.data();
  r.values = b.values.data();
  int st = Read(&r, true);
  b.ids.Adopt(r.entityIds, dirReturnedIds(r));
  if (st != 0) return st;
  if (secondResultTypeId) {
    b.ids.Release();
    r.resultTypeId = secondResultTypeId;
    r.entityIds = copy.data();
    r.entityCount = n;
    r.setCount = 0;
    r.values = b.second.data();
    st = Read(&r, true);
    copy.Adopt(r.entityIds, dirReturnedIds(r));
    if (st != 0) return st;
  }
  // The count of the last read, held to the rows that were allocated.
  const size_t got = std::min(static_cast<size_t>(std::max(r.setCount, 0)), sets);
  return layoutReadSets(request, {r.entityIds, got}, &b, out);
}

// Trims the read buffers to the sets really returned and lays them out as output rows. Both bulk
// element reads end here.
int DrDRADataSource::layoutReadSets(const FEMEntityList* request, std::span<int> setIds, DrReadBuffers* b,
                                    DrSourceData* out) {
  const size_t got = setIds.size();
  const size_t c = static_cast<size_t>(DrGetComponentCount(dataType));
  // All arrays must agree in length with setIds: 3 sets of 6 components give 3 positions, 3 frames
  // and 18 values. Frame arrays left empty for scalar data grow to zeros here.
  b->positions.resize(got);
  b->cids.resize(got, 0);
  b->cidTypes.resize(got, 0);
  b->values.resize(got * c);
  // Only an existing second array is trimmed; growing an empty one would make a real result look
  // complex in the call below.
  if (!b->second.empty()) b->second.resize(b->values.size());
  return LayoutElementRows(request, setIds, b->positions, b->cids, b->cidTypes, b->values,
                           b->second.empty() ? nullptr : &b->second, out);
}

// ---- the per-solver classes ------------------------------------------------------------------

int DrDRAStavrikDataSource::BulkGetElemData(const FEMEntityList* request, DrSourceData* out) {
  Trace("BulkGetElemData");
  int st = SizingBulkElemData(request, out);
  // The frames can be set only after the bulk read has filled out->systems. Connector frames are
  // skipped when the spot welds fail, and a failure of either empties the output so that no values
  // remain with unset frames.
  if (st == 0 && ((st = DrDraSpotWeldFrames(transport, GetResultCaseId(), out->systems)) != 0 ||
                  (st = DrDraConnectorFrames(transport, GetResultCaseId(), out->systems)) != 0))
    *out = DrSourceData{};
  return st;
}

// ---- spot-weld frames ----------------------------------------------------------------------------

namespace {

// Float coordinates are widened to double before they are subtracted, so the short edges and axes
// worked out below lose nothing to a further float rounding.
struct DirVec {
  double v[3];
};
DirVec dirSub(const float* a, const float* b) {
  return {{double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]}};
}
DirVec dirCross(const DirVec& a, const DirVec& b) {
  return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}
double dirLength(const DirVec& a) { return std::sqrt(a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2]); }

}  // namespace

// Builds three unit axes as the rows of a matrix. The first runs from q[0] to q[1], or along the
// patch normal when those points nearly coincide; the second is a global axis made perpendicular
// to it, and the third is their cross product. Returns 4 when the second or third axis cannot be
// normalised, and rows is then left unchanged.
int DrSpotWeldFrame(const DraSpotWeldRecord& r, float rows[9]) {
  DirVec x = dirSub(r.q[1], r.q[0]);
  double length = dirLength(x);
  // Integer division keeps the tens: patch type 41 gives 4 and type 7 gives 0. With 0 there is no
  // tolerance step, and only the 1e-10 test below guards the length.
  int f = r.patchType / 10;
  double tol = 0.0;
  bool tolStep = f != 0;
  // The mean side length of the triangle q[2], q[3], q[4].
  auto edgeMean = [&]() {
    return (dirLength(dirSub(r.q[3], r.q[2])) + dirLength(dirSub(r.q[4], r.q[3])) + dirLength(dirSub(r.q[2], r.q[4]))) /
           3.0;
  };
  if (tolStep) {
    double h = 0.0;
    // A patch flag of 1 forces the triangle measure whatever the patch type. Otherwise 4 uses the
    // mean of the two diagonals of q[2] to q[5], and other types use the triangle.
    if (r.patchFlag == 1) {
      f = 3;
      h = edgeMean();
    } else if (f == 4) {
      h = (dirLength(dirSub(r.q[2], r.q[4])) + dirLength(dirSub(r.q[3], r.q[5]))) * 0.5;
    } else {
      h = edgeMean();
    }
    // The tolerance scales with the patch: a mean size of 10 gives 0.001, so an axis of length
    // 0.0005 is replaced by the normal of q[2], q[3], q[4].
    tol = h * 0.0001;
    if (length <= tol) {
      x = dirCross(dirSub(r.q[3], r.q[2]), dirSub(r.q[4], r.q[2]));
      length = dirLength(x);
    }
  }
  // When even the replacement has no length the global x axis is used, which also keeps the
  // division below from dividing by zero.
  if (length < 1e-10) {
    length = 1.0;
    x = {{1.0, 0.0, 0.0}};
  }
  for (double& c : x.v) c /= length;
  // The auxiliary axis: the smallest component (the earlier on ties), or
  // with a tolerance the first component below it.
  int m = 0;
  // The strict comparison keeps the earlier component on a tie.
  for (int i = 1; i < 3; ++i)
    if (std::fabs(x.v[i]) < std::fabs(x.v[m])) m = i;
  // This can override the smallest component: for an axis of about (0.0005, 0, 1) and a tolerance
  // of 0.001 the loop above picks 1, but the first component below the tolerance is 0, so m
  // becomes 0.
  if (f != 0)
    for (int i = 0; i < 3; ++i)
      if (std::fabs(x.v[i]) < tol) {
        m = i;
        break;
      }
  float axes[3][3];
  for (int i = 0; i < 3; ++i) axes[0][i] = static_cast<float>(x.v[i]);
  // Takes the global axis m and removes its part along x, which leaves a vector perpendicular to
  // x. For x = (0, 0, 1), m is 0, this row is (1, 0, 0) and the third axis becomes (0, 1, 0).
  for (int i = 0; i < 3; ++i) axes[1][i] = static_cast<float>((i == m ? 1.0 : 0.0) - x.v[m] * x.v[i]);
  if (MathVecNormalize(axes[1]) != 0) return 4;
  const DirVec y{{axes[1][0], axes[1][1], axes[1][2]}};
  const DirVec z = dirCross(x, y);
  for (int i = 0; i < 3; ++i) axes[2][i] = static_cast<float>(z.v[i]);
  if (MathVecNormalize(axes[2]) != 0) return 4;
  std::memcpy(rows, axes, sizeof axes);
  return 0;
}

namespace {

// The frames of the systems of one kind from the transport's records:
// request `ask`, each record's rows stored in its system, request `release`.
template <class Record>
int connectorFrames(DataTransport* transport, int resultCaseId, const std::vector<DrCoordSystem*>& systems, int kind,
                    int ask, int release, int (*rowsOf)(const Record&, float*)) {
  // The ids of the systems of this kind, each once even when several entries share it, so the
  // transport is not asked twice for one frame.
  std::vector<int> frames;
  for (const DrCoordSystem* s : systems)
    if (s && s->kind == kind && std::find(frames.begin(), frames.end(), s->id) == frames.end()) frames.push_back(s->id);
  // Nothing to do is a success, and it is decided before the transport is tested: results without
  // such systems need no transport here.
  if (frames.empty()) return 0;
  if (!transport) return DRA_STS_TRANSPORT_FAILED;
  DraConnectorFrameRequest request;
  request.resultCaseId = resultCaseId;
  request.count = static_cast<int>(frames.size());
  request.frameIds = frames.data();
  DraConnectorRecords records;
  // The loop below runs only when this request succeeds. It stops at the first missing record,
  // failed frame or system without a matrix; systems already written by then keep their new rows.
  int st = transport->DraGetOpaqueData(ask, &request, &records);
  for (int i = 0; st == 0 && i < records.count; ++i) {
    const auto* record = static_cast<const Record*>(records.records ? records.records[i] : nullptr);
    if (!record) {
      st = DR_STS_NO_FRAME_MATRIX;
      break;
    }
    float rows[9];
    if ((st = rowsOf(*record, rows)) != 0) break;
    DrCoordSystem* system = DrGetCoordSystem(record->frameId, kind);
    int noTransform = 0;
    // The pointer leads to the matrix held by the system, and the rows are written through it. The
    // change is therefore seen by everyone who uses that system, not just by this read.
    const float* matrix = system ? system->GetMatrix(-1, 0, 0, nullptr, &noTransform) : nullptr;
    if (!matrix) {
      st = DR_STS_NO_FRAME_MATRIX;
      break;
    }
    std::memcpy(const_cast<float*>(matrix), rows, sizeof rows);
  }
  // The records are released after a failure too, so nothing may return from inside the loop. An
  // earlier failure takes precedence over the status of the release.
  const int released = transport->DraGetOpaqueData(release, &records, nullptr);
  return st != 0 ? st : released;
}

}  // namespace

int DrDraSpotWeldFrames(DataTransport* transport, int resultCaseId, const std::vector<DrCoordSystem*>& systems) {
  // The numbers are the kind of coordinate system to look for, then the transport requests that
  // fetch and release its records.
  return connectorFrames<DraSpotWeldRecord>(transport, resultCaseId, systems, 13, 11100, 31100, DrSpotWeldFrame);
}

int DrConnectorRecordFrame(const DraConnectorFrameRecord& r, float rows[9]) {
  // Node counts divisible by 4, such as 4 or 8, use four corners; others, such as 3 or 6, use
  // three.
  const int corners = r.patchNodeCount % 4 == 0 ? 4 : 3;
  double axis[3], points[6], patch[12], frame[9];
  for (int k = 0; k < 3; ++k) {
    axis[k] = r.axis[k];
    points[k] = r.points[0][k];
    points[3 + k] = r.points[1][k];
  }
  for (int c = 0; c < corners; ++c)
    for (int k = 0; k < 3; ++k) patch[3 * c + k] = r.corners[c][k];
  double tolerance = 0.0;
  // The projection works in double, so the record's floats were widened above and the frame is
  // narrowed again afterwards. A failure returns before rows is touched.
  if (const int st =
          DrConnProjectFrame(r.option, corners, axis, points, patch, frame, &tolerance, r.option < 0 ? -1 : 0, "PA"))
    return st;
  for (int k = 0; k < 9; ++k) rows[k] = DrSingle(frame[k]);
  return 0;
}

int DrDraConnectorFrames(DataTransport* transport, int resultCaseId, const std::vector<DrCoordSystem*>& systems) {
  return connectorFrames<DraConnectorFrameRecord>(transport, resultCaseId, systems, 16, 11200, 31200,
                                                  DrConnectorRecordFrame);
}

// Counts first, and sends the transport no extra request when a read fails.
int DrDRAAnsysDataSource::BulkGetElemData(const FEMEntityList* request, DrSourceData* out) {
  Trace("BulkGetElemData");
  return CountingBulkElemData(request, out, false);
}

// Unlike the other counting sources, this one has the transport told with setCount -2 when a read
// fails.
int DrDRAAbaqusDataSource::BulkGetElemData(const FEMEntityList* request, DrSourceData* out) {
  Trace("BulkGetElemData");
  return CountingBulkElemData(request, out, true);
}

int DrDRALsDyna3dDataSource::BulkGetElemData(const FEMEntityList* request, DrSourceData* out) {
  Trace("BulkGetElemData");
  return CountingBulkElemData(request, out, false);
}

DrDRAVoskDataSource::DrDRAVoskDataSource(const char* loadCase, const char* resultCase, const char* primary,
                                         const char* secondary, const char* layer, const char* fileName,
                                         DataTransport* t, int* status)
    : DrDRADataSource(loadCase, resultCase, primary, secondary, layer, fileName, t, status) {
  // The base constructor has already set the status; after a failure, or without a transport,
  // there is nothing to ask.
  if (*status != 0 || !transport) return;
  int caseId = GetResultCaseId(), increment = 0, flag = 0;
  (void)transport->DraGetOpaqueData(10600, &caseId, &increment);
  (void)transport->DraGetOpaqueData(10700, nullptr, &flag);
  // The statuses of both requests are ignored, so a transport that leaves the flag at 0 skips this
  // test. With the flag set, the case's increment must have a mesh group; otherwise the status
  // fails and the factory discards the object.
  if (flag && DraHasMeshGroup(increment) == 0) *status = DRA_STS_TRANSPORT_FAILED;
}

int DrDRAVoskDataSource::BulkGetElemData(const FEMEntityList* request, DrSourceData* out) {
  Trace("BulkGetElemData");
  return SizingBulkElemData(request, out);
}

// Rebuilds the shared list of failed elements for one result case: finds the failure result type
// and the non-layered layer, counts the stored sets for all elements, fetches them and keeps the
// ids whose value passes Failed(). There is no status; problems in the later steps are only
// printed.
void DrDRALsDyna3dDataSource::LoadFailedElements(int caseId) {
  Trace("LoadFailedElements");
  DrFailedElementList& list = DrFailedElements();
  // Set before anything can fail, so an active list may well be empty.
  list.active = true;
  auto clear = [&]() { list.ids.clear(); };
  int primary = 0;
  if (DbGetPriResId(FailLabel(), &primary) != 0) return clear();
  DbIdArray types{0, nullptr};
  if (DbBulkGetResTypesForPriSec(caseId, primary, 1, &types) != 0 || types.count < 1) {
    // The id array is allocated by the lookup and freed here on failure as well as after its first
    // entry has been taken.
    if (types.ids) MEM_FREE(MEM_APPL_DB, types.ids);
    return clear();
  }
  const int failType = types.ids[0];
  MEM_FREE(MEM_APPL_DB, types.ids);
  int layer = 0;
  if (int st = ResUtlFindLayerId("(NON-LAYERED)", &layer)) {
    std::printf("Unable to find the non-layered results data layer - Status: %d\n", st);
    return;
  }
  int count = 0;
  if (int st = DbFCountElems(&count)) {
    std::printf("Unable to count the number of elements in the model - Status: %d\n", st);
    return;
  }
  list.ids.clear();
  DrTrackedIds all;
  if (!all.Resize(static_cast<size_t>(count) + 1)) {
    std::printf("Unable to allocate memory for model element ID list\n");
    return;
  }
  if (int st = DbFGetElemIds(count, all.data())) {
    std::printf("Unable to get the model element ID list - Status: %d\n", st);
    return clear();
  }
  // The request is filled by hand instead of through Read because the case is the argument, not
  // necessarily the source's own.
  DraListRequest r;
  r.resultCaseId = caseId;
  r.resultTypeId = failType;
  r.layerId = layer;
  r.entityCount = count;
  r.entityIds = all.data();
  r.setCount = -1;
  // A missing transport is caught here, so the fetch further down can use it without another test.
  if (int st = transport ? transport->DraGetListResults(&r) : DRA_STS_TRANSPORT_FAILED) {
    std::printf("Failure while trying to count the failed elements - Status: %d\n", st);
    return clear();
  }
  const size_t sets = static_cast<size_t>(std::max(r.setCount, 0));
  // The extra entry gives the arrays real storage, and so a usable pointer, even when no sets were
  // counted.
  std::vector<float> values(sets + 1);
  std::vector<int> positions(sets + 1);
  r.setCount = 0;
  r.values = values.data();
  r.positionIds = positions.data();
  const int st = transport->DraGetListResults(&r);
  // After this all[i] is the element of set i rather than the i-th element of the model, which the
  // loop below relies on.
  all.Adopt(r.entityIds, dirReturnedIds(r));
  if (st != 0) {
    std::printf("Failure while trying to fetch the failed element results - Status: %d\n", st);
    return clear();
  }
  const size_t got = std::min(static_cast<size_t>(std::max(r.setCount, 0)), sets);
  // An element with several failed sets is listed once for each of them, as duplicates are not
  // removed.
  for (size_t i = 0; i < got; ++i)
    if (Failed(values[i])) list.ids.push_back(all[i]);
}

// ---- the factory and the transport of a file -------------------------------------------------

DrDRADataSource* CreateDrDRADataSource(int fileId, const char* loadCase, const char* resultCase, const char* primary,
                                       const char* secondary, const char* layer, int* status, int analysisCode) {
  char name[kDirNameRoom] = {};
  DataTransport* transport = nullptr;
  *status = DraGetDataTransport(fileId, name, kDirNameRoom, &transport);
  // A file that was registered again has a new id, so the id given here is out of date. No source
  // is made, and the status tells the caller why.
  if (*status == DRA_STS_ATTACH_FAILED || *status == DRA_STS_FILE_REATTACHED || !transport) return nullptr;
  std::unique_ptr<DrDRADataSource> s;
  int st = 0;
  // Codes 1 and 5 share one class. A new solver needs its case here as well as its class.
  switch (analysisCode) {
    case 1:
    case 5:
      s = std::make_unique<DrDRAStvQuarryDataSource>(loadCase, resultCase, primary, secondary, layer, name, transport,
                                                     &st);
      break;
    case 8:
      s = std::make_unique<DrDRAAbaqusDataSource>(loadCase, resultCase, primary, secondary, layer, name, transport,
                                                  &st);
      break;
    case 9:
      s = std::make_unique<DrDRAAnsysDataSource>(loadCase, resultCase, primary, secondary, layer, name, transport, &st);
      break;
    case 10:
      s = std::make_unique<DrDRAFenwykDataSource>(loadCase, resultCase, primary, secondary, layer, name, transport,
                                                  &st);
      break;
    case 11:
      s = std::make_unique<DrDRALsDyna3dDataSource>(loadCase, resultCase, primary, secondary, layer, name, transport,
                                                    &st);
      break;
    case 104:
      s = std::make_unique<DrDRAVoskDataSource>(loadCase, resultCase, primary, secondary, layer, name, transport, &st);
      break;
    default:
      // For an unknown code the status is still that of the transport lookup, which may be 0, so
      // callers must test the pointer too.
      return nullptr;
  }
  *status = st;
  // On success the caller owns the source; when its constructor reported a failure the source is
  // deleted here.
  return st == 0 ? s.release() : nullptr;
}

// The database's status for the file is settled first; then an existing connection is reused, and
// only without one is the file attached. The transport is null unless a connection was found or an
// attach set it. The file name is written to the caller's buffer in either case, as the attach
// messages use it.
int DraGetDataTransport(int fileId, char* fileName, int fileNameSize, DataTransport** transport) {
  *transport = nullptr;
  int code = 0, paramSet = 0;
  const int st = DbGetExternalResultsFileById(fileId, 0, &code, &paramSet, fileName, fileNameSize, nullptr, 0, nullptr,
                                              0, nullptr, 0);
  DraConnectionRecord record;
  record.fileId = fileId;
  switch (st) {
    case DB_STS_RESULTS_FILE_MISSING:
      dirMessage(DRA_MSG_FILE_NOT_OPENED, fileName);
      return DRA_STS_ATTACH_FAILED;
    case DB_STS_RESULTS_FILE_UNKNOWN:
      dirMessage(DB_STS_RESULTS_FILE_UNKNOWN, nullptr);
      return DRA_STS_ATTACH_FAILED;
    case DB_STS_RESULTS_FILE_CHANGED:
      // For analysis code 104 a file that changes while the monitor is active is expected, so it
      // goes on to the connection check like an unchanged file.
      if (code == 104 && DraMonitorActive()) break;
      dirMessage(DB_STS_RESULTS_FILE_CHANGED, fileName);
      return DRA_STS_ATTACH_FAILED;
    case DB_STS_RESULTS_FILE_REREGISTER: {
      // A file that still has a connection is not registered again; the request fails instead.
      if (DraCheckConnection(&record) == 0) return DRA_STS_ATTACH_FAILED;
      int newId = 0, newSet = 0;
      if (DbSetExternalResultsFile(fileName, code, 1, nullptr, nullptr, nullptr, &newId, &newSet) != 0)
        return DRA_STS_ATTACH_FAILED;
      // The new registration takes over the old parameter set, so the attach below uses the same
      // job name and parameters.
      if (DbSetExtResultsFileParamSet(newId, paramSet) != 0) return DRA_STS_ATTACH_FAILED;
      int again = 0;
      // Reads the code and file name back under the new id. The set number returned here is
      // dropped in favour of the one carried over.
      if (DbGetExternalResultsFileById(newId, 0, &code, &again, fileName, fileNameSize, nullptr, 0, nullptr, 0, nullptr,
                                       0) != 0)
        return DRA_STS_ATTACH_FAILED;
      // The commit comes only after a successful attach, so a failure in any step before it
      // returns without committing the new registration.
      if (dirAttach(newId, code, paramSet, transport) != 0) return DRA_STS_ATTACH_FAILED;
      (void)DbCommit();
      (void)resUpdateResultsForm();
      return DRA_STS_FILE_REATTACHED;
    }
    default:
      break;
  }
  // Reusing the open connection avoids attaching the same file a second time.
  if (DraCheckConnection(&record) == 0) {
    *transport = record.transport;
    return 0;
  }
  return dirAttach(fileId, code, paramSet, transport);
}

int DraGetResFileFromLabel(const char* label, int* fileId, int* analysisCode) {
  *fileId = 0;
  int id = 0;
  char colon = 0;
  // Both the number and the colon must be present: "A12:Static" gives file id 12, while "A12" or a
  // label without the leading A leaves the id at 0, and the lookup below is made with 0.
  if (label && std::sscanf(label, "A%d%c", &id, &colon) == 2 && colon == ':') *fileId = id;
  int code = 0, paramSet = 0;
  char name[kDirNameRoom] = {};
  const int st = DbGetExternalResultsFileById(*fileId, 0, &code, &paramSet, name, kDirNameRoom, nullptr, 0, nullptr, 0,
                                              nullptr, 0);
  if (analysisCode) *analysisCode = code;
  // The id is cleared so that a caller who ignores the status does not go on with a file the
  // database does not know.
  if (st == DB_STS_RESULTS_FILE_UNKNOWN) {
    *fileId = 0;
    return st;
  }
  // A changed file still counts as found, because the label names a registered file; whether it
  // may be read is decided when its transport is requested.
  return st == DB_STS_RESULTS_FILE_CHANGED ? 0 : st;
}

// Succeeds at the first label that names a known file and does not look at the rest. When none
// does, the status is that of the last label tried, or 1 when there were no labels.
int DraFindResFileLabel(const char* const* labels, int count) {
  int st = 1;
  for (int i = 0; i < count; ++i) {
    int id = 0, code = 0;
    if ((st = DraGetResFileFromLabel(labels[i], &id, &code)) == 0) return 0;
  }
  return st;
}

// The same test as DraGetResFileFromLabel for callers who need only the status.
int DraCheckResFileLabel(const char* label) {
  int id = 0, code = 0;
  return DraGetResFileFromLabel(label, &id, &code);
}
