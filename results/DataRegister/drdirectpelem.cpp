/*
 * Reads the grid results of p-elements through a results file's data transport, either for one
 * element or for a whole request. A bulk read first passes the grid resolution to the transport,
 * then reads the values and, where the result has one, its second part, and finally lays both out
 * in element order with their patterns and offsets. A pending standard-deviation clamp is applied
 * to the finished arrays and then cleared. Statuses of the bulk reads and the layout go through a
 * report that can post a message and reset the shared server connection record.
 */
#include "results/DataRegister/drdirectpelem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drelemshape.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drpelem.h"
#include "results/DataRegister/drplain.h"
#include "results/DataRegister/drtypes.h"
#include "results/DirectAccess/draserverconn.h"
#include "results/DirectAccess/dratransport.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/rdmattr.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"

// Prints the name of each read operation; the flag below instead prints the clamp's statistics and
// every set it scales.
bool DrDraStvPElemDataSource::trace = false;
bool DrDraStvPElemDataSource::statsTrace = false;

namespace {

constexpr int kPeMsgGroup = 4000000;
// The most grids an element can have: a hexahedron at resolution 10.
constexpr int kPeMostGrids = 1000;

void peTrace(const char* operation) {
  if (DrDraStvPElemDataSource::trace) std::printf("DrDraStvPElemDataSource::  %s\n", operation);
}

// A null text sends the message with no arguments at all rather than with one null argument.
void peMessage(int code, const char* text) {
  const char* args[1] = {text};
  MsgToFormC(code, 2, kPeMsgGroup, nullptr, nullptr, text ? 1 : 0, text ? args : nullptr);
}

// An element served by the bulk read: its index position, where its values
// start in the read's array and its pattern.
struct PeServed {
  int position;
  // Counted in floats, not in value sets, so it can be added directly to the array's start.
  size_t source;
  DrDataPattern* pattern;
};

}  // namespace

// The grid points per edge direction: location index 9 gives 10, hence 10 x 10 x 10 = 1000 grids
// for a hexahedron. A location outside family 1 gives 0.
int DrPElemLocationResolution(int location) {
  return DrLocationFamily(location) == 1 ? DrPElementLocationIndex(location) + 1 : 0;
}

// The register's p-element location replaces whatever the base construction left in dataLocation;
// bulk reads then accept this location only.
DrDraStvPElemDataSource::DrDraStvPElemDataSource(const char* loadCase, const char* resultCase, const char* primary,
                                                 const char* secondary, const char* layer, const char* fileName,
                                                 DataTransport* t, int* status)
    : DrDRAStavrikDataSource(loadCase, resultCase, primary, secondary, layer, fileName, t, status) {
  dataLocation = DrDataRegisterGetPElementLocation();
}

// Reads one element by its index position into a scratch buffer and copies out no more than the
// pattern holds. With an unknown data type it returns 0 and leaves values untouched, so a caller
// cannot take 0 as proof that something was written.
int DrDraStvPElemDataSource::pelemRead(int position, int typeId, const DrDataPattern* pattern, float* values) {
  if (dataType == DR_UNKNOWN_TYPE) return 0;
  const int c = DrGetComponentCount(dataType);
  const FEMIndex* x = FEMIndexGet();
  if (!x || position < 0 || position >= x->elemCount || !pattern || pattern->pointCount <= 0) return DR_STS_NO_DATA;
  // The server writes every grid of the element at its resolution: room
  // for the largest grid whatever the pattern holds.
  const size_t room = static_cast<size_t>(std::max(pattern->pointCount, kPeMostGrids)) * static_cast<size_t>(c);
  auto* scratch = static_cast<float*>(MEM_ALLOC(MEM_APPL_POST, room * sizeof(float)));
  if (!scratch) return DR_STS_NO_MEMORY;
  int id = x->elemIds[static_cast<size_t>(position)];
  DraListRequest r;
  r.resultTypeId = typeId;
  r.entityCount = 1;
  r.entityIds = &id;
  r.values = scratch;
  const int st = Read(&r, false);
  if (st == 0) {
    // The caller's array is sized by the pattern, not by what was delivered. With 8 points, 6
    // components and 27 sets read, only 8 sets, or 48 floats, are copied; if fewer sets arrive,
    // the rest of values keeps its old contents.
    const int sets = std::clamp(r.setCount, 0, pattern->pointCount);
    std::memcpy(values, scratch, static_cast<size_t>(sets) * static_cast<size_t>(c) * sizeof(float));
  }
  MEM_FREE(MEM_APPL_POST, scratch);
  return st;
}

int DrDraStvPElemDataSource::GetElementData(int position, const DrDataPattern* pattern, float* values) {
  peTrace("GetElementData");
  return pelemRead(position, resultTypeId, pattern, values);
}

int DrDraStvPElemDataSource::GetElementConjData(int position, const DrDataPattern* pattern, float* values) {
  peTrace("GetElementConjData");
  return pelemRead(position, secondResultTypeId, pattern, values);
}

void DrDraStvPElemDataSource::Dump(std::FILE* out) {
  std::fprintf(out, "  DrDraStvPElemDataSource Dump: \n");
  char names[5][81];
  GetDescription(names[0], names[1], names[2], names[3], names[4]);
  std::fprintf(out, "  ResultCase= %s,%s\n", names[0], names[1]);
  std::fprintf(out, "  ResultType= %s,%s\n", names[2], names[3]);
  std::fprintf(out, "  LayerPostn= %s\n", names[4]);
}

// Passing the source's own location means the location check in BulkGetPElemData holds by
// construction.
int DrDraStvPElemDataSource::BulkGetElemData(const FEMEntityList* request, DrSourceData* out) {
  return BulkGetPElemData(request, out, dataLocation);
}

// Sizes the buffers from the requested elements' grid counts, reads once or twice, and leaves the
// arrangement to layoutGrids. A null or empty request returns 0 with out cleared. When a read or
// the layout fails, out is emptied again, so no partial result remains.
int DrDraStvPElemDataSource::BulkGetPElemData(const FEMEntityList* request, DrSourceData* out, int wantedLocation) {
  peTrace("BulkGetElemData");
  *out = DrSourceData{};
  const int n = request ? request->Count() : 0;
  if (n <= 0) return 0;
  const int r = DrPElemLocationResolution(wantedLocation);
  if (wantedLocation != dataLocation) return DR_STS_PELEM_LOCATION;
  if (!transport) return DRA_STS_TRANSPORT_FAILED;
  int resolution = r;
  // Must come before the reads: the buffers below are sized from the same resolution. The
  // transport gets its own variable because it takes a writable pointer, while r is still needed
  // unchanged for sizing and layout.
  if (int st = transport->DraGetOpaqueData(10004, &resolution, nullptr)) return st;
  const int c = DrGetComponentCount(dataType);
  const int res[3] = {r, r, r};
  std::vector<int> perSet, copy;
  std::vector<float> values, second;
  int total = 0;
  try {
    // The extra entry stays -1 after the n ids are filled in.
    std::vector<int> ids(static_cast<size_t>(n) + 1, -1);
    if (request->GetIds(n, ids.data()) != n) return DR_STS_NO_DATA;
    total = DrPElemGridSum(n, res, ids.data());
    if (total <= 0) return DR_STS_NO_GRID_POINTS;
    // The id array gets a slot for every value set, not just for every element, plus one; slots
    // behind the n requested ids hold -1.
    const size_t slots = static_cast<size_t>(total) + 1;
    perSet.assign(slots, -1);
    std::copy_n(ids.begin(), n, perSet.begin());
    values.assign(slots * static_cast<size_t>(c), 0.0f);
    if (secondResultTypeId) {
      second.assign(values.size(), 0.0f);
      // Taken before the first read, since that read returns its ids in perSet and the second read
      // has to start from the original request.
      copy = perSet;
    }
  } catch (const std::bad_alloc&) {
    return DR_STS_NO_MEMORY;
  }
  DraListRequest q;
  q.resultTypeId = resultTypeId;
  q.entityCount = n;
  q.entityIds = perSet.data();
  q.setCount = 0;
  q.values = values.data();
  int st = Read(&q, false);
  // The elements that have values are at the front, their value sets one
  // element after the other.
  const int got = std::clamp(q.entityCount, 0, n);
  const int sets = std::clamp(q.setCount, 0, total);
  if (st == 0 && secondResultTypeId) {
    DraListRequest q2;
    q2.resultTypeId = secondResultTypeId;
    q2.entityCount = n;
    q2.entityIds = copy.data();
    q2.setCount = 0;
    q2.values = second.data();
    st = Read(&q2, false);
  }
  // Both value arrays are placed by the ids and set count of the first read.
  if (st == 0)
    st = layoutGrids(request, r, wantedLocation, got, perSet.data(), sets, values,
                     secondResultTypeId ? &second : nullptr, out);
  if (st != 0) {
    *out = DrSourceData{};
    DrStvServerStatusReport(st);
  }
  return st;
}

// Works in two passes: the first walks the returned ids and notes where each element's values
// start, the second copies them out in index order. It returns DR_STS_NO_DATA when no element
// could be served.
int DrDraStvPElemDataSource::layoutGrids(const FEMEntityList* request, int resolution, int wantedLocation, int idCount,
                                         const int* ids, int sets, std::vector<float>& values,
                                         std::vector<float>* second, DrSourceData* out) {
  const int c = DrGetComponentCount(dataType);
  const int res[3] = {resolution, resolution, resolution};
  std::unique_ptr<FEMEntityList> seen(ElemEntityListNew());
  if (!seen || !FEMIndexGet()) return DR_STS_NO_MEMORY;
  // Each element's values take its own grid count of sets, whatever the
  // mix of shapes; consecutive elements mostly share their pattern.
  std::vector<PeServed> served;
  served.reserve(static_cast<size_t>(idCount));
  const size_t limit = static_cast<size_t>(sets) * static_cast<size_t>(c);
  size_t s = 0;
  DrDataPattern* last = nullptr;
  int lastShape = -1, lastNodes = -1;
  for (int i = 0; i < idCount; ++i) {
    const int e = FEMIndexElemPosition(ids[i]);
    // Ids the index does not know are passed over, and an id met again is neither served twice nor
    // moves the read offset.
    if (e < 0 || seen->IsSet(e)) continue;
    seen->SetBit(e);
    if (!request->IsSet(e)) continue;
    const int nodes = FEMIndexElemNodeCount(e);
    if (nodes < 2) continue;
    const int shape = DrElemShape(e);
    // The resolution is fixed for the call, so shape and node count are enough to tell whether the
    // previous pattern still fits.
    if (!last || shape != lastShape || nodes != lastNodes) {
      last = DrStvPElemPatternGet(shape, nodes, 0, 0, res);
      lastShape = shape;
      lastNodes = nodes;
    }
    if (!last || last->pointCount <= 0 || c <= 0) continue;
    const size_t width = static_cast<size_t>(last->GetGridCount()) * static_cast<size_t>(c);
    const size_t block = static_cast<size_t>(last->pointCount) * static_cast<size_t>(c);
    // Sets the read did not deliver give the element no values.
    if (s + std::max(width, block) > limit) break;
    served.push_back({e, s, last});
    s += width;
  }
  if (served.empty()) return DR_STS_NO_DATA;
  // The read may return elements in another order. Sorting by index position makes offsets,
  // patterns and systems run parallel to the entity set; each entry's source still points at its
  // values in the read order.
  std::sort(served.begin(), served.end(), [](const PeServed& a, const PeServed& b) { return a.position < b.position; });
  size_t total = 0;
  for (const PeServed& v : served) total += static_cast<size_t>(v.pattern->pointCount) * static_cast<size_t>(c);
  out->entities.reset(ElemEntityListNew());
  if (!out->entities) return DR_STS_NO_MEMORY;
  try {
    out->values.assign(total, 0.0f);
    if (second) out->conjValues.assign(total, 0.0f);
    out->offsets.reserve(served.size());
    out->patterns.reserve(served.size());
    if (dataType != DR_SCALAR) out->systems.reserve(served.size());
  } catch (const std::bad_alloc&) {
    *out = DrSourceData{};
    return DR_STS_NO_MEMORY;
  }
  // Scalars need no frame and leave systems empty; for other types every element shares this one
  // system.
  DrCoordSystem* global = dataType != DR_SCALAR ? DrGetCoordSystem(0, 0) : nullptr;
  size_t l = 0;
  for (const PeServed& v : served) {
    v.pattern->ArrangeValues(c, values.data() + v.source, out->values.data() + l);
    if (second) v.pattern->ArrangeValues(c, second->data() + v.source, out->conjValues.data() + l);
    out->entities->SetBit(v.position);
    out->offsets.push_back(static_cast<int>(l));
    out->patterns.push_back(v.pattern);
    if (dataType != DR_SCALAR) out->systems.push_back(global);
    l += static_cast<size_t>(v.pattern->pointCount) * static_cast<size_t>(c);
  }
  (void)out->entities->BuildPositionMap();
  out->count = static_cast<int>(served.size());
  out->dataType = dataType;
  out->location = wantedLocation;
  out->valueCount = static_cast<int>(l);
  float k = 0.0f;
  // The clamp is good for one layout: clearing it after use keeps it from affecting the next read.
  // It runs on the arranged values, so it sees exactly the sets that are handed out.
  if (RDMUtlPendingClamp(&k)) {
    DrPElemStdDevClamp(k, dataType, out->valueCount, out->values.data(),
                       out->conjValues.empty() ? nullptr : out->conjValues.data());
    RDMUtlClearPendingClamp();
  }
  return 0;
}

// Scales down value sets whose measure exceeds mean + k * deviation, treating the two arrays
// separately, each with its own mean and bound. For measures 0, 0, 0, 4 and k = 1 the mean is 1,
// the deviation sqrt(12 / 3) = 2 and the bound 3, so the last set is multiplied by 0.75. All
// components of a set get the same factor, which keeps their ratios.
void DrPElemStdDevClamp(float k, int dataType, int valueCount, float* values, float* second) {
  const int c = DrGetComponentCount(dataType);
  // Written as a negated comparison so that a NaN factor is turned away too, along with zero and
  // negative ones.
  if (c < 1 || !(k >= 0.000001f)) return;
  const int n = valueCount / c;
  if (n < 2) return;
  int status = 0, outCount = 0;
  const int code = DrGetDeriveType(dataType == DR_SCALAR ? "ASIS" : dataType == DR_VECTOR ? "MAG" : "OCT", &status);
  DrDeriveFn measureOf = nullptr;
  DrGetDeriveCallback(code, c, &outCount, &measureOf);
  if (status != 0 || !measureOf || outCount < 1) return;
  std::vector<float> measures(static_cast<size_t>(n));
  std::vector<char> valid(static_cast<size_t>(n));
  float scratch[6] = {};
  for (int a = 0; a < 2; ++a) {
    float* v = a == 0 ? values : second;
    if (!v) continue;
    int used = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      const float* set = v + static_cast<size_t>(i) * static_cast<size_t>(c);
      bool ok = true;
      // Sets with a null or non-finite component count neither towards the mean nor the deviation,
      // and are not scaled later.
      for (int j = 0; j < c && ok; ++j) ok = !UtlIsNullReal(set[j]) && std::isfinite(set[j]);
      if (ok) {
        measureOf(set, scratch, nullptr, nullptr);
        ok = std::isfinite(scratch[0]);
      }
      valid[static_cast<size_t>(i)] = ok;
      measures[static_cast<size_t>(i)] = ok ? scratch[0] : 0.0f;
      if (ok) {
        sum += measures[static_cast<size_t>(i)];
        ++used;
      }
    }
    // The deviation below divides by used - 1, which needs at least two usable sets.
    if (used < 2) return;
    const double mean = sum / used;
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
      if (valid[static_cast<size_t>(i)]) {
        const double d = measures[static_cast<size_t>(i)] - mean;
        squares += d * d;
      }
    const double sd = std::sqrt(squares / (used - 1));
    const double bound = double(k) * sd + mean;
    // Past this test the bound is positive, so any measure above it is positive as well and the
    // factor bound / m lies between 0 and 1; no component changes sign.
    if (bound < 0.000001) return;
    if (DrDraStvPElemDataSource::statsTrace)
      std::printf("\nN=%d Xbar= %12.6e SD= %12.6e MaxNorm= %12.6e \n", used, mean, sd, bound);
    for (int i = 0; i < n; ++i) {
      const double m = measures[static_cast<size_t>(i)];
      if (!valid[static_cast<size_t>(i)] || !(m > bound)) continue;
      const double scale = bound / m;
      float* set = v + static_cast<size_t>(i) * static_cast<size_t>(c);
      for (int j = 0; j < c; ++j) set[j] = static_cast<float>(set[j] * scale);
      if (DrDraStvPElemDataSource::statsTrace)
        std::printf("Value[%i][%5i] = %13.5e scaled to %13.5e \n", a, i, m, bound);
    }
  }
}

// Cuts the variable's value to 80 characters so that it fits the 81-byte buffer with its
// terminator; an unset variable gives UNSPECIFIED.
void DrStvServerMemoryText(char text[81]) {
  bool found = false;
  const std::string value = os::getEnv("VANTRA_STVR_MEM", &found);
  const std::string shown = found ? value.substr(0, 80) : std::string("UNSPECIFIED");
  std::memcpy(text, shown.c_str(), shown.size() + 1);
}

// Status 40004 posts a message but keeps the connection record, while 40006 resets it silently;
// 40003, 40005 and 40007 do both. Other statuses, 0 included, pass without effect, and the caller
// still returns its status.
void DrStvServerStatusReport(int status) {
  switch (status) {
    case 40003:
      peMessage(DR_MSG_STV_SERVER_DIED, nullptr);
      DraServerConnectionReset();
      break;
    case 40004:
      peMessage(DR_MSG_STV_SERVER_ERROR, nullptr);
      break;
    case 40005: {
      char memory[81];
      DrStvServerMemoryText(memory);
      peMessage(DR_MSG_STV_SERVER_MEMORY, memory);
      DraServerConnectionReset();
      break;
    }
    case 40006:
      DraServerConnectionReset();
      break;
    case 40007:
      peMessage(DR_MSG_STV_SERVER_REFUSED, nullptr);
      DraServerConnectionReset();
      break;
    default:
      break;
  }
}

int DraServerConnection() { return DraServerConnectionRecord().handle; }

// Puts the whole shared record back to its default state, so DraServerConnection returns the
// default handle until the record is filled again.
void DraServerConnectionReset() { DraServerConnectionRecord() = DraServerConnectionWords{}; }
