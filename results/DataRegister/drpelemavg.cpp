#include "results/DataRegister/drpelemavg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "db/pref/dbpref.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsingle.h"
#include "utilities/strings/utltime.h"

namespace {

float& vgTolerance() {
  static float tolerance = 0.005f;
  return tolerance;
}

// The elements of the list that the object holds with a grid: index
// position, data rank, grid count and value offset.
struct VgElement {
  int position, rank, grids, offset;
};

std::vector<VgElement> vgElements(const FEMEntityList* elements, DrElDataObject* object, int* total) {
  std::vector<VgElement> out;
  *total = 0;
  if (!elements || !object) return out;
  DrDataPattern** patterns = object->GetPatterns();
  FEMEntityListIter it;
  for (int pos = elements->NextPosition(&it); pos >= 0; pos = elements->NextPosition(&it)) {
    const int rank = object->Rank(pos);
    if (rank < 0 || !patterns || !patterns[rank]) continue;
    const int offset = object->offsets ? object->offsets[rank] : -1;
    int grids = 0;
    const int* ids = nullptr;
    const float* coords = nullptr;
    patterns[rank]->GetGrids(&grids, &ids, &coords);
    if (offset < 0 || grids <= 0 || !coords) continue;
    out.push_back({pos, rank, grids, offset});
    *total += grids;
  }
  return out;
}

// Union-find over the records.
int vgRoot(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

using VgCell = std::array<int64_t, 3>;

// Cells ordered by z, then y, then x index.
bool vgCellLess(const VgCell& a, const VgCell& b) {
  if (a[2] != b[2]) return a[2] < b[2];
  if (a[1] != b[1]) return a[1] < b[1];
  return a[0] < b[0];
}

bool vgCellSame(const VgCell& a, const VgCell& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Groups of coincident locations: every pair within the tolerance in x, y
// and z joins one group. The points are sorted into cells of the tolerance's
// size, so that candidates lie in the same or a neighbouring cell; each cell
// is compared with itself and with the 13 neighbours that follow it in cell
// order, every neighbour found by a cursor that only moves forward (adding
// an offset keeps the order), so every pair of neighbouring cells is met
// once and the whole pass is one sort and linear walks.
std::vector<int> vgGroups(const std::vector<float>& locations, int n, float tolerance) {
  std::vector<int> parent(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) parent[static_cast<size_t>(i)] = i;
  const double h = tolerance > 0.0f ? static_cast<double>(tolerance) : 1e-6;
  std::vector<VgCell> cellOf(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int d = 0; d < 3; ++d)
      cellOf[static_cast<size_t>(i)][static_cast<size_t>(d)] = static_cast<int64_t>(
          std::clamp(std::floor(locations[3 * static_cast<size_t>(i) + static_cast<size_t>(d)] / h), -4.0e18, 4.0e18));
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return vgCellLess(cellOf[static_cast<size_t>(a)], cellOf[static_cast<size_t>(b)]); });
  // Runs of one cell: [runStart[r], runStart[r + 1]) of order.
  std::vector<int> runStart;
  for (int k = 0; k < n; ++k)
    if (k == 0 || !vgCellSame(cellOf[static_cast<size_t>(order[static_cast<size_t>(k)])],
                              cellOf[static_cast<size_t>(order[static_cast<size_t>(k - 1)])]))
      runStart.push_back(k);
  const int runs = static_cast<int>(runStart.size());
  runStart.push_back(n);
  auto runCell = [&](int r) -> const VgCell& {
    return cellOf[static_cast<size_t>(order[static_cast<size_t>(runStart[static_cast<size_t>(r)])])];
  };
  auto join = [&](int i, int j) {
    const float* p = &locations[3 * static_cast<size_t>(i)];
    const float* q = &locations[3 * static_cast<size_t>(j)];
    if (std::fabs(p[0] - q[0]) <= tolerance && std::fabs(p[1] - q[1]) <= tolerance &&
        std::fabs(p[2] - q[2]) <= tolerance)
      parent[static_cast<size_t>(vgRoot(parent, i))] = vgRoot(parent, j);
  };
  auto joinRuns = [&](int a, int b) {
    for (int x = runStart[static_cast<size_t>(a)]; x < runStart[static_cast<size_t>(a) + 1]; ++x)
      for (int y = a == b ? x + 1 : runStart[static_cast<size_t>(b)]; y < runStart[static_cast<size_t>(b) + 1]; ++y)
        join(order[static_cast<size_t>(x)], order[static_cast<size_t>(y)]);
  };
  // The 13 neighbour offsets (x, y, z) that follow a cell in cell order.
  std::vector<VgCell> offsets;
  for (int dz = 0; dz <= 1; ++dz)
    for (int dy = dz == 0 ? 0 : -1; dy <= 1; ++dy)
      for (int dx = dz == 0 && dy == 0 ? 1 : -1; dx <= 1; ++dx) offsets.push_back({dx, dy, dz});
  std::vector<int> cursor(offsets.size(), 0);
  for (int r = 0; r < runs; ++r) {
    joinRuns(r, r);
    const VgCell& c = runCell(r);
    for (size_t o = 0; o < offsets.size(); ++o) {
      const VgCell want{c[0] + offsets[o][0], c[1] + offsets[o][1], c[2] + offsets[o][2]};
      int& at = cursor[o];
      while (at < runs && vgCellLess(runCell(at), want)) ++at;
      if (at < runs && vgCellSame(runCell(at), want)) joinRuns(r, at);
    }
  }
  for (int i = 0; i < n; ++i) parent[static_cast<size_t>(i)] = vgRoot(parent, i);
  return parent;
}

// mode 0 average, 1 sum, 2 spread.
int vgRun(const FEMEntityList* elements, DrElDataObject* object, DrCoordSystem* target, int nComp, const float* src,
          float* dst, DrCoordSystem** systemsOut, int mode) {
  if (!src || !dst || nComp <= 0 || nComp > 6) return 0;
  int total = 0;
  const std::vector<VgElement> list = vgElements(elements, object, &total);
  if (total == 0) return 0;
  DrPElemVGAvgContainer container;
  container.m_nVG = total;
  container.m_dataNcomp = nComp;
  std::vector<float> data, locations;
  std::vector<uint8_t> missing;
  try {
    missing.resize(static_cast<size_t>(total));
    data.resize(static_cast<size_t>(total) * nComp);
    locations.resize(3 * static_cast<size_t>(total));
    container.records.resize(static_cast<size_t>(total));
  } catch (const std::bad_alloc&) {
    return DR_STS_NO_MEMORY;
  }
  DrDataPattern** patterns = object->GetPatterns();
  // Collect: each element's values (in the target system when it has to be
  // brought there) and its grid locations.
  int next = 0;
  for (const VgElement& e : list) {
    DrDataPattern* pattern = patterns[e.rank];
    float* values = data.data() + static_cast<size_t>(next) * nComp;
    std::memcpy(values, src + e.offset, static_cast<size_t>(e.grids) * nComp * sizeof(float));
    for (int g = 0; g < e.grids; ++g) missing[static_cast<size_t>(next + g)] = DrSetMissing(values + g * nComp, nComp);
    DrCoordSystem* system = object->GetCoordSystem(e.rank);
    if (system && target && !(*static_cast<DrCoordSysKey*>(system) == *static_cast<DrCoordSysKey*>(target)) &&
        system->kind != 8 && (nComp == 3 || nComp == 6)) {
      system->TransformElementValues(e.position, pattern, nComp, target, values, &system);
      // A transform turns markers into numbers: the missing sets stay missing.
      for (int g = 0; g < e.grids; ++g)
        if (missing[static_cast<size_t>(next + g)])
          for (int c = 0; c < nComp; ++c) UtlSetNullReal(values + g * nComp + c);
    }
    if (systemsOut) systemsOut[e.rank] = system;
    int grids = 0;
    const int* ids = nullptr;
    const float* coords = nullptr;
    pattern->GetGrids(&grids, &ids, &coords);
    pattern->GetPointLocations(e.grids, e.position, coords, locations.data() + 3 * static_cast<size_t>(next));
    for (int g = 0; g < e.grids; ++g, ++next) {
      DrPElemVGAvgAvging& r = container.records[static_cast<size_t>(next)];
      r.m_elemId = e.position;
      r.m_VGId = next;
      r.m_VGData = data.data() + static_cast<size_t>(next) * nComp;
      r.m_VGLoc = locations.data() + 3 * static_cast<size_t>(next);
    }
  }
  // Combine over the groups of coincident points.
  const std::vector<int> group = vgGroups(locations, total, vgTolerance());
  // size counts every member of a group, real only those with values.
  std::vector<int> size(static_cast<size_t>(total), 0), real(static_cast<size_t>(total), 0);
  for (int i = 0; i < total; ++i) {
    const size_t root = static_cast<size_t>(group[static_cast<size_t>(i)]);
    ++size[root];
    if (!missing[static_cast<size_t>(i)]) ++real[root];
  }
  std::vector<float> acc(static_cast<size_t>(total) * nComp, 0.0f), low, high;
  if (mode == 2) {
    low.assign(acc.size(), 0.0f);
    high.assign(acc.size(), 0.0f);
  }
  std::vector<uint8_t> seen(static_cast<size_t>(total), 0);
  for (int i = 0; i < total; ++i) {
    if (missing[static_cast<size_t>(i)]) continue;
    const size_t root = static_cast<size_t>(group[static_cast<size_t>(i)]);
    const float* v = container.records[static_cast<size_t>(i)].m_VGData;
    for (int c = 0; c < nComp; ++c) {
      const size_t at = root * static_cast<size_t>(nComp) + static_cast<size_t>(c);
      if (mode == 2) {
        low[at] = seen[root] ? std::min(low[at], v[c]) : v[c];
        high[at] = seen[root] ? std::max(high[at], v[c]) : v[c];
      } else {
        acc[at] = DrSingle(double(acc[at]) + v[c]);
      }
    }
    seen[root] = 1;
  }
  for (int i = 0; i < total; ++i) {
    const size_t root = static_cast<size_t>(group[static_cast<size_t>(i)]);
    const int members = size[root];
    const int counted = real[root];
    // A group without values keeps its markers; a missing member of a group
    // with values takes the group's value.
    if (counted == 0) continue;
    float* v = container.records[static_cast<size_t>(i)].m_VGData;
    for (int c = 0; c < nComp; ++c) {
      const size_t at = root * static_cast<size_t>(nComp) + static_cast<size_t>(c);
      if (mode == 2)
        v[c] = counted > 1 ? DrSingle(double(high[at]) - low[at]) : 0.0f;
      else if (members > 1)
        v[c] = mode == 1 ? acc[at] : DrSingle(double(acc[at]) / counted);
    }
  }
  // Write back in collection order.
  next = 0;
  for (const VgElement& e : list) {
    std::memcpy(dst + e.offset, data.data() + static_cast<size_t>(next) * nComp,
                static_cast<size_t>(e.grids) * nComp * sizeof(float));
    next += e.grids;
  }
  return 0;
}

}  // namespace

void DrPElemVGAvgAvging::DumpVGInfo(int ncomp) const {
  std::printf("***Entering DrPElemVGAvgAvging::DumpVGInfo( int ncomp )***\n");
  std::printf("m_elemId = %i,  m_VGId = %i\n", m_elemId, m_VGId);
  if (m_VGLoc)
    std::printf("m_VGLoc: (%f, %f, %f)\n", static_cast<double>(m_VGLoc[0]), static_cast<double>(m_VGLoc[1]),
                static_cast<double>(m_VGLoc[2]));
  for (int c = 0; m_VGData && c < ncomp; ++c) std::printf("m_VGData[%i] = %f\n", c, static_cast<double>(m_VGData[c]));
  std::printf("***Leaving DrPElemVGAvgAvging::DumpVGInfo( int ncomp )***\n\n");
}

void DrPElemVGAvgContainer::DumpVGInfo(int) const {
  std::printf("***Entering DrPElemVGAvgContainer::DumpVGInfo( int ncomp )***\n");
  std::printf("m_nVG = %i,  m_dataNcomp = %i\n", m_nVG, m_dataNcomp);
  std::printf("***Leaving DrPElemVGAvgContainer::DumpVGInfo( int ncomp )***\n\n");
}

float DrPElemVGTolerance() { return vgTolerance(); }

int DrPElemVGAverage(const FEMEntityList* elements, DrElDataObject* object, DrCoordSystem* targetSystem, int nComp,
                     const float* src, float* dst, DrCoordSystem** systemsOut, int avgMethod) {
  float geometry = 0.0f;
  if (DbFGetPref(303, DB_PREF_REAL, nullptr, nullptr, &geometry, nullptr) == 0 && std::isfinite(geometry) &&
      geometry >= 0.0f)
    vgTolerance() = geometry / 9.0f;
  return vgRun(elements, object, targetSystem, nComp, src, dst, systemsOut, avgMethod == 2 ? 1 : 0);
}

int DrPElemVGDifference(const FEMEntityList* elements, DrElDataObject* object, DrCoordSystem* targetSystem, int nComp,
                        const float* src, float* dst, DrCoordSystem** systemsOut) {
  return vgRun(elements, object, targetSystem, nComp, src, dst, systemsOut, 2);
}
