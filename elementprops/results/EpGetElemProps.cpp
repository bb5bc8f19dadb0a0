/*
 * Keeps two caches, an array of property records sorted by region and a list of element ids paired
 * with their regions, and resolves a region's offsets at one element from them. A lookup loads
 * what is stale, goes from element to region to record by binary search, copies the record and
 * evaluates field-based offsets at the element's end nodes. The stale flags and hasData are shared
 * by the whole file: loading or removing records marks the pairs stale, and lookups give nothing
 * until some region has yielded data. A separate element list is gathered region by region.
 */
#include "elementprops/results/EpGetElemProps.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbevents.h"
#include "db/util/dbhooks.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kEpMemApp = 28;
constexpr int kRecordGrowth = 10;
constexpr int kSharedAnalysisCode = 32;
constexpr std::uint32_t kNullBits = 0xC4653601u;
constexpr int kBarOrientationWord = 6;
constexpr char kDofNames[6][3] = {"UX", "UY", "UZ", "RX", "RY", "RZ"};

// Region record cache.
EpRegionProps* records = nullptr;
int recordCount = 0;
int recordCapacity = 0;
// Cleared at the end of a full load. When the region ids cannot be read, or there are none, it
// stays set and the next lookup tries again.
bool regionsStale = true;

// Element/region pair cache: n element ids, then n region ids.
int* pairs = nullptr;
int pairCount = 0;
int pairCapacity = 0;
bool pairsStale = true;
// There is one walk position, so starting a walk restarts any walk in progress.
int walkPosition = 0;

// Set as soon as a region yields data. Removing a record does not clear it; a reset or
// EpClearElemPropsData does.
bool hasData = false;

int* elemList = nullptr;
int elemListCount = 0;
int elemListCapacity = 0;

// EpGetElemProps returns a pointer to this one buffer, so the next call overwrites the previous
// result.
EpRegionProps resultCopy;

// One stored property value.
struct Value {
  // The readers choose by type: 1 is a scalar in reals[0], 2 a vector with its frame in cid, 4
  // text, 6 a field read as a table, and a negative type a field whose id goes into the record.
  int material = 0, type = 0, intValue = 0, cid = 0, node = 0, field = 0;
  float reals[3] = {0, 0, 0};
  char text[32] = {};
};

int readValue(int region, int prop, Value& v) {
  return DbGetPropValue(region, prop, &v.material, &v.type, &v.intValue, v.reals, v.text, &v.cid, &v.node, &v.field);
}

// Both systems start at 2, which is also what readOffsetSystem stores for a text other than
// "Element", so a region without that property has its offsets left unrotated.
void initRecord(EpRegionProps& r) {
  std::memset(&r, 0, sizeof r);
  r.offsetSystemA = 2;
  r.offsetSystemB = 2;
}

bool byRegion(const EpRegionProps& a, const EpRegionProps& b) { return a.regionId < b.regionId; }

// The binary search relies on records being in ascending region order; with no records it gives
// null.
EpRegionProps* findRecord(int regionId) {
  EpRegionProps probe;
  probe.regionId = regionId;
  EpRegionProps* end = records + recordCount;
  EpRegionProps* at = std::lower_bound(records, end, probe, byRegion);
  return at != end && at->regionId == regionId ? at : nullptr;
}

// A value the field evaluation left without data: the null real that
// GetFieldValues25 writes, or the kernel's null value.
bool isNull(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits == kNullBits || DbFieldIsNullReal(v);
}

// ---- readers -------------------------------------------------------------------

int readOffsetVector(int region, int prop, EpRegionProps& r, int end) {
  if (end != 0 && end != 1) return 1;
  Value v;
  if (int st = readValue(region, prop, v)) return st;
  r.flags |= 1u;
  hasData = true;
  float* offset = end == 0 ? r.offsetA : r.offsetB;
  std::int32_t& field = end == 0 ? r.offsetFieldA : r.offsetFieldB;
  std::int32_t& frame = end == 0 ? r.offsetFrameA : r.offsetFrameB;
  // The field slot tells the later resolution what to do: 0 means the stored vector stands, a
  // positive id is evaluated at the element, and -1 marks a value of unusable type, stored as
  // zeros.
  if (v.type == 2) {
    std::copy(v.reals, v.reals + 3, offset);
    field = 0;
    frame = v.cid;
  } else if (v.type < 0) {
    field = v.field;
    frame = 0;
  } else {
    field = -1;
    std::fill(offset, offset + 3, 0.0f);
    frame = 0;
  }
  return 0;
}

int readOffsetSystem(int region, int prop, EpRegionProps& r, int end) {
  if (end != 0 && end != 1) return 1;
  Value v;
  if (int st = readValue(region, prop, v)) return st;
  if (v.type != 4) return 0;
  // strcmp needs a terminator within the 32 bytes, whatever the stored text holds.
  v.text[31] = '\0';
  const std::int8_t system = std::strcmp(v.text, "Element") == 0 ? 1 : 2;
  (end == 0 ? r.offsetSystemA : r.offsetSystemB) = system;
  return 0;
}

int readScalarOffset(int region, int prop, EpRegionProps& r, int end, int set) {
  if (end != 0 && end != 1) return 1;
  if (set != 0 && set != 1) return 1;
  Value v;
  if (int st = readValue(region, prop, v)) return st;
  hasData = true;
  // The two ends of a set lie side by side, as resolveScalarOffsets takes them: set 0 uses slots 0
  // and 1, and end 1 of set 1 is slot 2 * 1 + 1 = 3.
  const int slot = 2 * set + end;
  if (v.type == 1) {
    r.scalarOffsets[slot] = v.reals[0];
  } else if (v.type < 0) {
    r.scalarOffsetField[slot] = v.field;
  } else {
    r.scalarOffsets[slot] = 0.0f;
    r.scalarOffsetField[slot] = -1;
  }
  return 0;
}

// First and last value of the first independent variable of a 1 x 1 table.
int fieldTableRange(int fieldId, float* first, float* last) {
  char name[33] = {};
  int object, type, entityType, entityId, extrapolation, cidType, cid, defn, nvar, iv1, iv2, iv3, k1, k2, k3, linear;
  int nx = 0, ny = 0, nz = 0;
  if (DbFGetField(fieldId, name, &object, &type, &entityType, &entityId, &extrapolation, &cidType, &cid, &defn, &nvar,
                  &iv1, &iv2, &iv3, &k1, &k2, &k3, &linear, &nx, &ny, &nz) != 0)
    return -1;
  if (ny + nz != 2 || nx < 1) return -1;
  // One block holds nx values of the variable followed by nx table results. Just the first half is
  // used, but the read fills both.
  float* buffer = static_cast<float*>(MEM_ALLOC(kEpMemApp, static_cast<unsigned>(2 * nx) * sizeof(float)));
  if (!buffer) return -1;
  float y = 0.0f, z = 0.0f;
  const int st = DbFGetFieldTable(fieldId, nvar, nx, 1, 1, buffer, &y, &z, buffer + nx);
  if (st == 0) {
    *first = buffer[0];
    *last = buffer[nx - 1];
  }
  MEM_FREE(kEpMemApp, buffer);
  return st == 0 ? 0 : -1;
}

int readValuePair(int region, int prop, std::int32_t* field, float* pair) {
  Value v;
  if (int st = readValue(region, prop, v)) return st;
  hasData = true;
  if (v.type == 1) {
    pair[0] = pair[1] = v.reals[0];
    *field = 0;
  } else if (v.type < 0) {
    *field = v.field;
  } else if (v.type == 6) {
    if (int st = fieldTableRange(v.field, &pair[0], &pair[1])) return st;
    *field = 0;
    // Property 4061 of the same region, when it is a table too, gives the direction: if it falls
    // from first to last, the pair is swapped. A pair 0.5, 0.2 with 4061 running from 10 to 0
    // becomes 0.2, 0.5. Without 4061 the table's order stands.
    Value direction;
    float first = 0, last = 0;
    if (readValue(region, 4061, direction) == 0 && direction.type == 6 &&
        fieldTableRange(direction.field, &first, &last) == 0 && last < first)
      std::swap(pair[0], pair[1]);
  } else {
    pair[0] = pair[1] = 0.0f;
    *field = -1;
  }
  return 0;
}

int readDofSet(int region, int prop, EpRegionProps& r, int end, int firstBit, int summaryBit) {
  if (end != 0 && end != 1) return 1;
  Value v;
  if (int st = readValue(region, prop, v)) return st;
  if (v.type != 4) return 0;
  std::string text(v.text, strnlen(v.text, sizeof v.text));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The names are found anywhere in the text, so separators do not matter. With firstBit 2 and end
  // 1, "UX,RZ" sets bits 2 + 6 + 0 = 8 and 2 + 6 + 5 = 13.
  for (int i = 0; i < 6; ++i)
    if (text.find(kDofNames[i]) != std::string::npos) r.flags |= 1u << (firstBit + 6 * end + i);
  // Twelve bits cover both ends, so the summary bit is also set when just the other end, read
  // earlier, named a component.
  const std::uint32_t group = 0xFFFu << firstBit;
  if (r.flags & group) {
    r.flags |= 1u << summaryBit;
    hasData = true;
  }
  return 0;
}

// ---- resolution at an element ----------------------------------------------------

int elemEnds(int elementId, int nodes[2]) {
  nodes[0] = nodes[1] = 0;
  return DbFGetNodesForElems(1, 2, &elementId, nodes);
}

int nodeXyz(int node, float xyz[3]) {
  int ref = 0, analysis = 0;
  return DbFGetNodes(1, &node, &ref, &analysis, xyz);
}

// The field's k components at the element's given end nodes (positions 1, 2).
int evalAtEnds(int fieldId, int elementId, const int* nodes, const int* positions, int n, int k, float* out) {
  // Room for two points, so n may be at most 2; positions are 1-based, hence the - 1 on the node
  // index.
  float xyz[6];
  for (int i = 0; i < n; ++i)
    if (int st = nodeXyz(nodes[positions[i] - 1], xyz + 3 * i)) return st;
  const int ids[2] = {elementId, elementId};
  const int zeros[2] = {0, 0};
  if (int st = GetFieldValues25(fieldId, n, 3, k, xyz, 124, ids, zeros, zeros, positions, out)) return st;
  // An end where the field has no data gets 0, so the null marker does not travel on as an offset.
  for (int i = 0; i < n * k; ++i)
    if (isNull(out[i])) out[i] = 0.0f;
  return 0;
}

bool zero(const float v[3]) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

// The orientation vector of a bar element: its region's bar orientation
// given as a vector in global components.
int elemOrientVector(int elementId, float vector[3]) {
  int region = 0;
  if (int st = DbFGetElemPropRegions(1, &elementId, &region)) return st;
  if (region <= 0) return EP_STS_NO_ORIENTATION;
  Value v;
  // Just a constant vector in frame 0 will do. A field, a vector in another frame or a failed read
  // all end in EP_STS_NO_ORIENTATION.
  if (readValue(region, kBarOrientationWord, v) != 0 || v.type != 2 || v.cid != 0) return EP_STS_NO_ORIENTATION;
  std::copy(v.reals, v.reals + 3, vector);
  return 0;
}

int resolveOffsetVectors(int elementId, EpRegionProps& r) {
  int nodes[2];
  if (int st = elemEnds(elementId, nodes)) return st;
  if (r.offsetFieldA > 0) {
    const int positions[2] = {1, 2};
    // A field shared by both ends is evaluated once at both nodes, and the block for end B is then
    // skipped.
    const int n = r.offsetFieldB == r.offsetFieldA ? 2 : 1;
    float out[6];
    if (int st = evalAtEnds(r.offsetFieldA, elementId, nodes, positions, n, 3, out)) return st;
    std::copy(out, out + 3, r.offsetA);
    if (n == 2) std::copy(out + 3, out + 6, r.offsetB);
  }
  if (r.offsetFieldB > 0 && r.offsetFieldB != r.offsetFieldA) {
    const int position = 2;
    float out[3];
    if (int st = evalAtEnds(r.offsetFieldB, elementId, nodes, &position, 1, 3, out)) return st;
    std::copy(out, out + 3, r.offsetB);
  }
  // Element axes are needed just for nonzero offsets in system 1, so an element without an
  // orientation still resolves when it has none of these.
  const bool rotateA = r.offsetSystemA == 1 && !zero(r.offsetA);
  const bool rotateB = r.offsetSystemB == 1 && !zero(r.offsetB);
  if (!rotateA && !rotateB) return 0;
  float a[3], b[3], orientation[3], axes[9];
  if (int st = nodeXyz(nodes[0], a)) return st;
  if (int st = nodeXyz(nodes[1], b)) return st;
  if (int st = elemOrientVector(elementId, orientation)) return st;
  if (int st = EpElemAxes(a, b, orientation, axes)) return st;
  for (float* offset : {rotateA ? r.offsetA : nullptr, rotateB ? r.offsetB : nullptr}) {
    if (!offset) continue;
    float g[3];
    // The rows of axes are the element's x, y and z directions, so this sum turns element
    // components into those of the node coordinates. With x along (0, 1, 0), an offset of (2, 0,
    // 0) becomes (0, 2, 0).
    for (int j = 0; j < 3; ++j) g[j] = offset[0] * axes[j] + offset[1] * axes[3 + j] + offset[2] * axes[6 + j];
    std::copy(g, g + 3, offset);
  }
  return 0;
}

int resolveScalarOffsets(int elementId, std::int32_t fieldA, std::int32_t fieldB, float* endA, float* endB) {
  // Fields of 0 or -1 have nothing to evaluate: the stored scalars stand and no nodes are read.
  if (fieldA <= 0 && fieldB <= 0) return 0;
  int nodes[2];
  if (int st = elemEnds(elementId, nodes)) return st;
  if (fieldA > 0) {
    const int positions[2] = {1, 2};
    const int n = fieldB == fieldA ? 2 : 1;
    float out[2];
    if (int st = evalAtEnds(fieldA, elementId, nodes, positions, n, 1, out)) return st;
    *endA = out[0];
    if (n == 2) {
      *endB = out[1];
      return 0;
    }
  }
  if (fieldB > 0) {
    const int position = 2;
    float out[1];
    if (int st = evalAtEnds(fieldB, elementId, nodes, &position, 1, 1, out)) return st;
    *endB = out[0];
  }
  return 0;
}

// Room grows by ten records at a time. Growing may move the array, so a pointer or reference to a
// record must be taken after this call, as EpAddRegionProps does.
bool ensureRecordRoom() {
  if (recordCount < recordCapacity) return true;
  const int capacity = recordCapacity + kRecordGrowth;
  const unsigned bytes = static_cast<unsigned>(capacity) * sizeof(EpRegionProps);
  void* grown = records ? MEM_REALLOC(kEpMemApp, records, bytes) : MEM_ALLOC(kEpMemApp, bytes);
  if (!grown) return false;
  records = static_cast<EpRegionProps*>(grown);
  recordCapacity = capacity;
  return true;
}

void releaseRecords() {
  if (records) MEM_FREE(kEpMemApp, records);
  records = nullptr;
  recordCount = recordCapacity = 0;
}

// Element-region lookup shared by the lookups: the paired region, or 0 when
// the element has none; false when the caches cannot serve.
bool pairedRegion(int elementId, int* regionId) {
  // The regions come first, because loading them marks the pairs stale and settles hasData, both
  // of which are tested next.
  if (regionsStale) EpLoadAllRegionProps();
  if (!hasData) return false;
  if (pairsStale && EpLoadElemRegionPairs() != 0) return false;
  // The ids in the first half must ascend for the search; the region sits at the same place in the
  // second half. With pairs 3, 7, 9, 1, 1, 2, element 7 is at 1 and its region is pairs[3 + 1] =
  // 1.
  const int* begin = pairs;
  const int* end = pairs + pairCount;
  const int* at = std::lower_bound(begin, end, elementId);
  if (at == end || *at != elementId) return false;
  *regionId = pairs[pairCount + (at - pairs)];
  return true;
}

}  // namespace

int DbiGetElemOrientVector(int elementId, const float*, float vector[3]) { return elemOrientVector(elementId, vector); }

// x runs from a to b, z is x cross the orientation, and y is z cross x, which puts y in the plane
// of x and the orientation. Coinciding ends or a zero orientation return 1 with axes unwritten.
int EpElemAxes(const float a[3], const float b[3], const float orientation[3], float axes[9]) {
  auto normalise = [](float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated comparison also rejects a NaN length.
    if (!(length > FLT_MIN)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
  };
  auto cross = [](const float u[3], const float v[3], float w[3]) {
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
  };
  float x[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float yp[3] = {orientation[0], orientation[1], orientation[2]};
  float y[3], z[3];
  if (!normalise(x) || !normalise(yp)) return 1;
  cross(x, yp, z);
  if (!normalise(z)) return 1;
  cross(z, x, y);
  if (!normalise(y)) return 1;
  std::copy(x, x + 3, axes);
  std::copy(y, y + 3, axes + 3);
  std::copy(z, z + 3, axes + 6);
  return 0;
}

void EpGetElemProps(int elementId, const EpRegionProps** result) {
  *result = nullptr;
  int regionId = 0;
  if (!pairedRegion(elementId, &regionId) || regionId < 0) return;
  const EpRegionProps* record = findRecord(regionId);
  if (!record) return;
  // The resolution works on a copy, so the record keeps its field ids and unresolved values for
  // other elements of the region. The result pointer stays null if a step fails.
  resultCopy = *record;
  if (resolveOffsetVectors(elementId, resultCopy) != 0) return;
  if (resolveScalarOffsets(elementId, resultCopy.scalarOffsetField[0], resultCopy.scalarOffsetField[1],
                           &resultCopy.scalarOffsets[0], &resultCopy.scalarOffsets[1]) != 0)
    return;
  if (resolveScalarOffsets(elementId, resultCopy.scalarOffsetField[2], resultCopy.scalarOffsetField[3],
                           &resultCopy.scalarOffsets[2], &resultCopy.scalarOffsets[3]) != 0)
    return;
  *result = &resultCopy;
}

void EpGetElemOffsets(int elementId, float offsets[6]) {
  const EpRegionProps* r = nullptr;
  EpGetElemProps(elementId, &r);
  if (!r) {
    // Six times -99999 tells the caller that there is no record for the element or that its
    // offsets could not be resolved.
    std::fill(offsets, offsets + 6, -99999.0f);
    return;
  }
  std::copy(r->offsetA, r->offsetA + 3, offsets);
  std::copy(r->offsetB, r->offsetB + 3, offsets + 3);
}

void EpElemPropsCacheInvalidate() { pairsStale = true; }

namespace {
// Renumbered, merged or deleted elements leave stale element/region pairs.
int epOnElementIds(void*, void*) {
  EpElemPropsCacheInvalidate();
  return 0;
}
}  // namespace

void EpRegisterDbHooks() {
  DbSetElemPropHooks({EpElemPropsCacheInvalidate});
  // The static initialiser runs once, so registering again adds no second listener.
  static DbEventListenerItem* const listener = DbEventListenerAdd(DB_EVENT_TYPE_ELEMENT, epOnElementIds, nullptr);
  (void)listener;
}

int EpLoadAllRegionProps() {
  releaseRecords();
  int count = 0;
  if (DbFCountRegionIds(&count) != 0 || count <= 0) return 0;
  int* ids = static_cast<int*>(MEM_ALLOC(kEpMemApp, static_cast<unsigned>(count) * sizeof(int)));
  if (!ids) return 0;
  if (DbFGetAllRegionIds(count, ids) != 0) {
    MEM_FREE(kEpMemApp, ids);
    return 0;
  }
  for (int i = 0; i < count; ++i) EpLoadRegionProps(ids[i]);
  MEM_FREE(kEpMemApp, ids);
  // The loads append with sort 0, so this one sort restores the order that findRecord needs.
  std::sort(records, records + recordCount, byRegion);
  regionsStale = false;
  return 0;
}

int EpLoadRegionProps(int regionId) {
  (void)EpAddRegionProps(regionId, 0);
  return 0;
}

int EpAddRegionProps(int regionId, int sort) {
  int codeId = 0;
  char codeName[64] = {};
  // When the default code cannot be read, the region is treated as under code 32, which gives its
  // record kind 1.
  if (DbFGetDefaultAnalysisCode(codeName) != 0 || DbFGetDefaultAnalysisCodeId(&codeId) != 0)
    codeId = kSharedAnalysisCode;
  pairsStale = true;
  if (!ensureRecordRoom()) return 0;
  // The old record goes before the region is read, so a region that no longer yields data ends up
  // without one.
  EpRemoveRegionProps(regionId);
  char name[64] = {};
  int elementType = 0, dof = 0, condense = 0, geometric = 0, formulation = 0, laminate = 0;
  if (DbFGetPhysPropRegion(regionId, name, &elementType, &dof, &condense, &geometric, &formulation, &laminate) != 0)
    return 0;
  if (condense == 18) return 0;
  // The record is filled in the slot past the last one and counts once recordCount is raised at
  // the end; an earlier return simply abandons it.
  EpRegionProps& r = records[recordCount];
  initRecord(r);
  r.regionId = regionId;
  bool data = false;
  static const int kGeometric[9] = {10, 12, 13, 19, 20, 23, 27, 28, 30};
  static const int kGeometricKind[9] = {1009, 1001, 1002, 1007, 1003, 1004, 1005, 1006, 1008};
  // These geometric codes make the region refer to a section of its own: region 40 with code 20
  // gets sectionRef -40 and kind 1003. A property that follows the kind rule, or analysis code 32,
  // replaces the kind later.
  for (int i = 0; i < 9; ++i)
    if (geometric == kGeometric[i]) {
      r.sectionRef = -regionId;
      r.kind = kGeometricKind[i];
      data = true;
      hasData = true;
    }
  const int ruleKind = geometric == 2 || geometric == 25 || codeId == kSharedAnalysisCode ? 1 : 2;
  int count = 0;
  if (DbFCountProps(regionId, &count) != 0) return 0;
  if (count > 0) {
    int* ids = static_cast<int*>(MEM_ALLOC(kEpMemApp, static_cast<unsigned>(count) * sizeof(int)));
    if (!ids) return 0;
    if (DbFGetPropsByRegion(count, regionId, ids) != 0) {
      MEM_FREE(kEpMemApp, ids);
      return 0;
    }
    bool endA = false, endB = false;
    for (int i = 0; i < count; ++i) {
      const int prop = ids[i];
      // read marks a property that gave data and so keeps the record. kindRule decides whether it
      // also sets the kind to ruleKind; cases that must leave the kind alone turn it off.
      bool read = false, kindRule = true;
      switch (prop) {
        case 1:
        case 1006:
        case 4070:
          read = readValuePair(regionId, prop, &r.pairField[0], r.pair1) == 0;
          break;
        case 10:
        case 1024:
        case 4078:
          read = readValuePair(regionId, prop, &r.pairField[1], r.pair2) == 0;
          break;
        case 11:
        case 1023:
        case 4080:
          read = readValuePair(regionId, prop, &r.pairField[2], r.pair3) == 0;
          break;
        case 2081:
        case 4042:
          read = readOffsetVector(regionId, prop, r, 0) == 0;
          endA = endA || read;
          break;
        case 2082:
        case 4043:
          read = readOffsetVector(regionId, prop, r, 1) == 0;
          endB = endB || read;
          break;
        case 4095:
          read = readScalarOffset(regionId, prop, r, 0, 0) == 0;
          break;
        case 4096:
          read = readScalarOffset(regionId, prop, r, 0, 1) == 0;
          break;
        case 4097:
          read = readScalarOffset(regionId, prop, r, 1, 0) == 0;
          break;
        case 4098:
          read = readScalarOffset(regionId, prop, r, 1, 1) == 0;
          break;
        case 8201:
          (void)readOffsetSystem(regionId, prop, r, 0);
          kindRule = false;
          break;
        case 8202:
          (void)readOffsetSystem(regionId, prop, r, 1);
          kindRule = false;
          break;
        case 2047:
          read = readDofSet(regionId, prop, r, 0, 2, 1) == 0;
          kindRule = false;
          break;
        case 2048:
          read = readDofSet(regionId, prop, r, 1, 2, 1) == 0;
          kindRule = false;
          break;
        case 7:
          read = readDofSet(regionId, prop, r, 0, 15, 14) == 0;
          kindRule = false;
          break;
        case 8:
          read = readDofSet(regionId, prop, r, 1, 15, 14) == 0;
          kindRule = false;
          break;
        case 39: {
          Value v;
          read = readValue(regionId, prop, v) == 0;
          if (read) {
            // Stored positive, because negative references stand for the region's own section
            // (-regionId) and for the -69 set below.
            r.sectionRef = v.intValue < 0 ? -v.intValue : v.intValue;
            hasData = true;
          }
          break;
        }
        case 4167: {
          kindRule = false;
          int type = 0, mat = 0, lin = 0, dir = 0, unused = 0;
          // This call overwrites geometric and the other option codes, but ruleKind was settled
          // before the loop and is unaffected.
          if (DbFGetRegionDefinition(regionId, name, &type, &dof, &condense, &geometric, &formulation, &laminate,
                                     &unused, &mat, &lin, &dir) == 0 &&
              type == 69) {
            r.sectionRef = -69;
            r.kind = 3;
            hasData = true;
            read = true;
          }
          break;
        }
        default:
          kindRule = false;
          break;
      }
      if (read) data = true;
      if (read && kindRule) r.kind = ruleKind;
    }
    // -1 marks an end for which no offset vector was read, as distinct from 0, where the stored
    // vector counts.
    if (!endA) r.offsetFieldA = -1;
    if (!endB) r.offsetFieldB = -1;
    MEM_FREE(kEpMemApp, ids);
  }
  // Comes last because it overrides the kind from the geometric code and from the properties
  // alike.
  if (codeId == kSharedAnalysisCode) r.kind = 1;
  if (!data) return 0;
  ++recordCount;
  if (sort) std::sort(records, records + recordCount, byRegion);
  return 1;
}

int EpRemoveRegionProps(int regionId) {
  EpRegionProps* r = findRecord(regionId);
  if (!r) return 0;
  // INT_MAX sorts the record to the end, where lowering the count drops it and the others stay in
  // order.
  r->regionId = INT_MAX;
  std::sort(records, records + recordCount, byRegion);
  --recordCount;
  pairsStale = true;
  return 0;
}

int EpHasRegionProps(int regionId) { return findRecord(regionId) ? 1 : 0; }

int EpLoadElemRegionPairs() {
  int n = 0;
  if (int st = DbFCountElems(&n)) return st;
  // The stale flag stays set here, so elements created later are picked up by the next lookup.
  if (n == 0) {
    pairCount = 0;
    return 0;
  }
  if (n > pairCapacity) {
    // The capacity counts elements, and each takes two ints, one for its id and one for its
    // region.
    const unsigned bytes = static_cast<unsigned>(2 * n) * sizeof(int);
    void* grown = pairs ? MEM_REALLOC(kEpMemApp, pairs, bytes) : MEM_ALLOC(kEpMemApp, bytes);
    if (!grown) return EP_STS_NO_MEMORY;
    pairs = static_cast<int*>(grown);
    pairCapacity = n;
  }
  // The count is 0 during the reads, so a failed one leaves an empty list that is still stale. The
  // regions start at pairs + n, not at the capacity, to match lookups at pairCount.
  pairCount = 0;
  if (int st = DbFGetElemIds(n, pairs)) return st;
  if (int st = DbFGetElemPropRegions(n, pairs, pairs + n)) return st;
  pairsStale = false;
  pairCount = n;
  return 0;
}

void EpFreeElemRegionPairs() {
  if (pairs) MEM_FREE(kEpMemApp, pairs);
  pairs = nullptr;
  pairCapacity = 0;
  pairsStale = true;
}

// Marks the caches stale and empties the element list but keeps the memory; EpElemPropsCleanup
// releases it.
void EpElemPropsReset() {
  hasData = false;
  elemListCount = 0;
  regionsStale = true;
  pairsStale = true;
}

void EpElemPropsCleanup() {
  EpElemPropsReset();
  // EpFreeElemRegionPairs leaves the count alone, so it is set to 0 here.
  pairCount = 0;
  releaseRecords();
  EpFreeElemRegionPairs();
  EpElemListFree();
}

// The region is 0 both for an element without one and when no region holds data; the status is 0
// in either case.
int EpGetElemRegion(int elementId, int* regionId) {
  *regionId = 0;
  int region = 0;
  if (pairedRegion(elementId, &region) && region >= 0) *regionId = region;
  return 0;
}

void EpElemRegionWalkStart() {
  // The walk needs just the pairs, so unlike the lookups it runs even when no region holds data.
  if (pairsStale) (void)EpLoadElemRegionPairs();
  walkPosition = 0;
}

int EpElemRegionWalkNext(int* elementId, int* regionId) {
  if (walkPosition >= pairCount) return 0;
  *elementId = pairs[walkPosition];
  *regionId = pairs[pairCount + walkPosition];
  ++walkPosition;
  return 1;
}

void EpSetElemPropsData() { hasData = true; }
void EpClearElemPropsData() { hasData = false; }

int EpGetElemRegionPairCount() { return pairCount; }
// Ids first, then regions, EpGetElemRegionPairCount of each. A later load may move the block, so
// the pointer should not be kept.
const int* EpGetElemRegionPairs() { return pairs; }

// Appends the region's elements without looking for duplicates: adding a region twice lists its
// elements twice.
int EpElemListAddRegion(int regionId) {
  int m = 0;
  const int st = DbInitElemsInRegion(regionId, &m);
  if (st != 0 || m == 0) {
    elemListCount = 0;
    return st;
  }
  if (elemListCount + m > elemListCapacity) {
    const int capacity = elemListCount + m;
    const unsigned bytes = static_cast<unsigned>(capacity) * sizeof(int);
    void* grown = elemList ? MEM_REALLOC(kEpMemApp, elemList, bytes) : MEM_ALLOC(kEpMemApp, bytes);
    if (!grown) {
      elemListCount = 0;
      return EP_STS_NO_MEMORY;
    }
    elemList = static_cast<int*>(grown);
    elemListCapacity = capacity;
  }
  int capacity = m;
  if (int read = DbFGetElemIdsForList(&capacity, regionId, elemList + elemListCount)) {
    // A failed read frees the whole list, so the caller is not left with part of a region.
    EpElemListFree();
    return read;
  }
  elemListCount += m;
  return 0;
}

int EpElemListRemoveRegion(int regionId) {
  int m = 0;
  if (int st = DbInitElemsInRegion(regionId, &m)) {
    EpElemListFree();
    return st;
  }
  if (m == 0) return 0;
  int* ids = static_cast<int*>(MEM_ALLOC(kEpMemApp, static_cast<unsigned>(m) * sizeof(int)));
  if (!ids) {
    EpElemListFree();
    return EP_STS_NO_MEMORY;
  }
  int capacity = m;
  if (int st = DbFGetElemIdsForList(&capacity, regionId, ids)) {
    MEM_FREE(kEpMemApp, ids);
    return st;
  }
  int kept = 0;
  // Packs the list in place; kept does not run ahead of i, so no unread entry is overwritten. The
  // binary search needs the region's ids ascending. A list of 4, 6, 8, 9 without the ids 6 and 9
  // becomes 4, 8.
  for (int i = 0; i < elemListCount; ++i)
    if (!std::binary_search(ids, ids + m, elemList[i])) elemList[kept++] = elemList[i];
  elemListCount = kept;
  MEM_FREE(kEpMemApp, ids);
  return 0;
}

void EpElemListFree() {
  if (elemList) MEM_FREE(kEpMemApp, elemList);
  elemList = nullptr;
  elemListCount = elemListCapacity = 0;
}

// The region id is not looked at: the list does not record which regions it came from, so deleting
// any region frees it.
int EpRegionDeleted(int) {
  if (elemListCount > 0) EpElemListFree();
  return 0;
}

int EpRegionCreated(int) { return 0; }
int EpGetElemListCount() { return elemListCount; }
const int* EpGetElemList() { return elemList; }
