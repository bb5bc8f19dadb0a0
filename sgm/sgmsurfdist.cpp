// Surface property records, the nearest point of a surface, the sampled box
// and the classification of parameter pairs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geosortmerge.h"
#include "geom/eval/geosurfbreaks.h"
#include "sgm/sgmblob.h"
#include "geom/eval/geosurfmore.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmps.h"
#include "sgm/sgmpsfacearea.h"
#include "sgm/sgmrefentries.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmtrimuvclass.h"
#include "sgm/sgmsurftrim.h"
#include "sgm/sgmtrimvertices.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kSrfPrpSteps = 11;
// Room of the merged u and v lists together, and of the scratch block.
constexpr int kSrfPrpRoom = 1000;
constexpr int kSrfPrpScratchWords = 3000;
constexpr float kSrfPrpMergeTol = 0.001f;
// The form whose u list is never short, whatever edge collapses.
constexpr int32_t kSrfPrpFullUForm = 1023;

SgmSurfacePropertyHooks gSrfPrpHooks;

float srfdReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

void srfdPut(int32_t* words, int i, float f) { std::memcpy(words + i, &f, sizeof f); }

float srfdGeoTol() {
  float tol = SGM_GEO_TOL_DEFAULT;
  if (SgmGetGeoTol(&tol) != 0) tol = SGM_GEO_TOL_DEFAULT;
  return tol;
}

// The trimming data of a trimmed surface other than a CAD face: its base
// (the stored one of a reference) and the 0-based position of the data part
// (loop count, parent position, box, loops); false for other forms.
bool srfdTrimDataPart(const int32_t* blob, const int32_t** origin, int* data) {
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0) base = blob;
  if (!SgmBlobIsTrimmed(blob) || base[0] == SGM_SURFACE_FORM_CAD_FACE) return false;
  int offset = 0;
  if (SgmBlobGetParentOffset(blob, &offset, origin) != 0 || offset < 1 || !*origin) return false;
  if (offset + 5 > (*origin)[1]) return false;
  *data = offset - 1;
  return true;
}

// Loop count of a trimmed surface's trimming data; 0 for other forms and CAD
// faces.
int srfdLoopCount(const int32_t* blob) {
  const int32_t* origin = nullptr;
  int data = 0;
  return srfdTrimDataPart(blob, &origin, &data) ? std::max(0, origin[data]) : 0;
}

// Boundary vertices: 4 for a surface that is not trimmed, the trimming
// segments of a trimmed surface's own loops, 0 where the loops are held
// elsewhere (CAD faces, composite trim surfaces).
int srfdVertexCount(const int32_t* blob) {
  if (!SgmBlobIsTrimmed(blob)) return 4;
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED) return 0;
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim)) return 0;
  int count = 0;
  for (int l = 0; l < trim.loops; ++l) count += std::max(0, trim.loop[l].count);
  return count;
}

// Parameter boxes (u low, u high, v low, v high) of the loops' trim-point
// records, from (10000, -10000, 10000, -10000); a loop past the blob's end
// keeps the start box.
void srfdLoopBoxes(const int32_t* blob, int loops, int32_t* out) {
  const int32_t* origin = nullptr;
  int data = 0;
  const bool have = srfdTrimDataPart(blob, &origin, &data);
  const int32_t* p = have ? origin + data + 6 : nullptr;
  const int32_t* end = have ? origin + origin[1] : nullptr;
  for (int l = 0; l < loops; ++l) {
    float box[4] = {10000.0f, -10000.0f, 10000.0f, -10000.0f};
    if (p && p < end && *p >= 0 && (end - (p + 1)) / 12 >= *p) {
      const int n = *p;
      for (int s = 0; s < n; ++s) {
        const int32_t* seg = p + 1 + 12 * s;
        box[0] = std::min(box[0], srfdReal(seg, 8)), box[1] = std::max(box[1], srfdReal(seg, 9));
        box[2] = std::min(box[2], srfdReal(seg, 10)), box[3] = std::max(box[3], srfdReal(seg, 11));
      }
      p += 1 + 12 * n;
    } else {
      p = nullptr;
    }
    for (int k = 0; k < 4; ++k) srfdPut(out, 4 * l + k, box[k]);
  }
}

// m equal steps k / (m - 1) of [0, 1].
std::vector<float> srfdEqualSteps(int m) {
  std::vector<float> list;
  for (int k = 0; k < m; ++k) list.push_back(m > 1 ? static_cast<float>(k) / static_cast<float>(m - 1) : 0.0f);
  return list;
}

// Keeps at most room values of a sorted list: its ends and evenly spread
// values between them.
void srfdThin(std::vector<float>* list, int room) {
  const int n = static_cast<int>(list->size());
  if (n <= room || room < 2) return;
  std::vector<float> kept;
  for (int k = 0; k < room; ++k) {
    const long long i = static_cast<long long>(k) * (n - 1) / (room - 1);
    kept.push_back((*list)[static_cast<std::size_t>(i)]);
  }
  *list = kept;
}

// The parameter lists of the record: the surface's break parameters within
// the split tolerance merged with its sample parameters; the 11 values
// k / 10 in each direction when the edge scan or the split fails. false
// when the scratch block cannot be had.
bool srfdParameterLists(const int32_t* blob, float tol, bool scanned, int direction, std::vector<float> lists[2]) {
  const double area = SgmBlobSurfaceArea(blob);
  const float split = static_cast<float>(5.0 * tol + 0.01 * std::sqrt(std::max(area, 0.0)));
  const int words = kSrfPrpScratchWords, zero = 1;
  MemWordIndex scratch = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &scratch) != 0) return false;
  float* samples = reinterpret_cast<float*>(MemElementAddress(scratch));
  int ku = 0, kv = 0;
  MemWordIndex kept = 0;
  const int room = kSrfPrpRoom;
  SURFACE_SAMPLE_ARRAYS(blob, &room, samples, &ku, &kv, &kept);
  if (kept != 0) MEM_FREE_REAL(&kept);
  std::vector<float> breaks(kSrfPrpRoom + 2, 0.0f);
  int nu = 0, nv = 0, splitStatus = 1;
  if (gSrfPrpHooks.surfaceSplitUv)
    gSrfPrpHooks.surfaceSplitUv(blob, &split, &room, &nu, &nv, breaks.data(), &splitStatus);
  const bool splitOk = splitStatus == 0 && nu >= 0 && nv >= 0 && nu + nv <= kSrfPrpRoom;
  if (!scanned || !splitOk) {
    MEM_FREE_REAL(&scratch);
    lists[0] = lists[1] = srfdEqualSteps(kSrfPrpSteps);
    return true;
  }
  lists[0].assign(breaks.begin(), breaks.begin() + nu);
  lists[1].assign(breaks.begin() + nu, breaks.begin() + nu + nv);
  const bool fullU = blob[0] == kSrfPrpFullUForm;
  if ((direction == 1 || fullU) && nu < kSrfPrpSteps)
    lists[0] = srfdEqualSteps(std::min(kSrfPrpRoom - nv, kSrfPrpSteps));
  if (direction == 2 && !fullU && nv < kSrfPrpSteps)
    lists[1] = srfdEqualSteps(std::min(kSrfPrpRoom - static_cast<int>(lists[0].size()), kSrfPrpSteps));
  const float merge = kSrfPrpMergeTol;
  const float* sampled[2] = {samples, samples + std::max(ku, 0)};
  const int counts[2] = {std::max(ku, 0), std::max(kv, 0)};
  for (int d = 0; d < 2; ++d) {
    lists[d].insert(lists[d].end(), sampled[d], sampled[d] + counts[d]);
    int n = static_cast<int>(lists[d].size());
    if (n > 0) SORT_REAL_AUTO(&merge, lists[d].data(), &n);
    lists[d].resize(static_cast<std::size_t>(std::max(n, 0)));
  }
  MEM_FREE_REAL(&scratch);
  // Lists that outgrow the room share it in proportion.
  const int total = static_cast<int>(lists[0].size() + lists[1].size());
  if (total > kSrfPrpRoom) {
    const int ru = std::max(2, static_cast<int>(static_cast<long long>(kSrfPrpRoom) * lists[0].size() / total));
    srfdThin(&lists[0], ru);
    srfdThin(&lists[1], kSrfPrpRoom - static_cast<int>(lists[0].size()));
  }
  return true;
}

}  // namespace

namespace {

// The vertices of the stored face, each projected onto the face, moved to
// its nearest boundary point and evaluated there: x, y, z, u, v as doubles
// from `out`. False when a read, projection or evaluation fails.
bool srfdFaceVertices(int surfaceId, const int32_t* blob, MemWordIndex record, int count, int32_t* out) {
  std::vector<int> ids(static_cast<std::size_t>(count), 0);
  if (SgmDbGetGFaceVertexIds(surfaceId, count, ids.data()) != 0) return false;
  for (int k = 0; k < count; ++k) {
    float xyz[3];
    int st = 0;
    SGM_DB_GET_POINT(&ids[static_cast<std::size_t>(k)], xyz, &st);
    if (st != 0) return false;
    const double point[3] = {xyz[0], xyz[1], xyz[2]};
    double u = -1, v = -1, near[12];
    MDPTSF_KERNEL_E9(point, blob, &record, &u, &v, near);
    double bu = u, bv = v, t = 0;
    int loop = 0, segment = 0;
    CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &u, &v, &bu, &bv, &t, &loop, &segment);
    // Loops held by the solid modeller are not readable here: the
    // projection itself is the vertex's place then.
    if (loop == 0) bu = u, bv = v;
    double r[SGM_SURFACE_RESULT_DOUBLES];
    SrfevlDbl(blob, bu, bv, 0, r, &st);
    if (st == 1) return false;
    const double values[5] = {r[0], r[1], r[2], bu, bv};
    std::memcpy(out + 10 * k, values, sizeof values);
  }
  return true;
}

// The vertices of a CAD face from the solid-modeller tools; false without
// them.
bool srfdModellerVertices(const int32_t* blob, int count, int32_t* out) {
  if (!gSrfPrpHooks.faceVertices) return false;
  std::vector<double> values(5 * static_cast<std::size_t>(count), 0.0);
  gSrfPrpHooks.faceVertices(blob, count, values.data());
  std::memcpy(out, values.data(), values.size() * sizeof(double));
  return true;
}

// The property record; with a surface id, a CAD face takes its boundary
// vertices from the database topology of that surface, without one from
// the solid-modeller tools.
void srfdBuildProperties(const int32_t* blob, int surfaceId, MemWordIndex* handle, int* status) {
  *handle = 0;
  *status = 0;
  const float tol = srfdGeoTol();
  int direction = 0, flags[2] = {0, 0}, scanStatus = 0;
  GeomBuildSurfaceUvBoxScan(blob, &direction, &flags[0], &flags[1], &scanStatus);
  std::vector<float> lists[2];
  if (!srfdParameterLists(blob, tol, scanStatus == 0, direction, lists)) {
    *status = 1;
    return;
  }
  if (direction == 1 || direction == 2) {
    std::vector<float>& list = lists[direction - 1];
    if (list.size() >= 2) {
      if (flags[0]) list.front() = list[1] * 0.5f;
      if (flags[1]) list.back() = (list[list.size() - 2] + 1.0f) * 0.5f;
    }
  }
  for (std::vector<float>& list : lists) {
    const size_t n = list.size();
    for (size_t k = 0; k < n; ++k) {
      if (list[k] == 0.0f && k + 1 < n) list[k] = std::min(0.01f, list[k + 1] * 0.5f);
      if (list[k] == 1.0f && k > 0) list[k] = std::max(0.99f, (list[k - 1] + 1.0f) * 0.5f);
    }
  }
  const int nu = static_cast<int>(lists[0].size()), nv = static_cast<int>(lists[1].size());
  const int loops = srfdLoopCount(blob);
  int vertices = 0;
  if (int st = SgmBlobBoundaryVertexCount(blob, &vertices)) {
    *status = st;
    return;
  }
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0) base = blob;
  const bool faceVertices = base[0] == SGM_SURFACE_FORM_CAD_FACE && vertices > 0;
  const int words = 6 + nu + nv + 9 * nu * nv + 4 * loops + (faceVertices ? 10 * vertices + 1 : 0);
  const int zero = 1;
  MemWordIndex index = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &index) != 0) {
    *status = 1;
    return;
  }
  int32_t* rec = MemElementAddress(index);
  rec[0] = direction, rec[1] = flags[0], rec[2] = flags[1], rec[3] = nu, rec[4] = nv;
  for (int i = 0; i < nu; ++i) srfdPut(rec, 5 + i, lists[0][i]);
  for (int j = 0; j < nv; ++j) srfdPut(rec, 5 + nu + j, lists[1][j]);
  int32_t* grid = rec + 5 + nu + nv;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      float r[12];
      int st = 0;
      SgmSurfaceEvaluate(blob, lists[0][i], lists[1][j], 1, r, &st);
      if (st == 1) {
        MEM_FREE_REAL(&index);
        *status = 1;
        return;
      }
      int32_t* g = grid + 9 * (j * nu + i);
      for (int k = 0; k < 3; ++k) srfdPut(g, k, r[k]), srfdPut(g, 3 + k, r[6 + k]), srfdPut(g, 6 + k, r[9 + k]);
    }
  int32_t* boxes = grid + 9 * nu * nv;
  srfdLoopBoxes(blob, loops, boxes);
  boxes[4 * loops] = vertices;
  if (faceVertices) {
    int32_t* doubles = boxes + 4 * loops + 1;
    if (reinterpret_cast<std::uintptr_t>(doubles) % 8 != 0) ++doubles;
    const bool filled = surfaceId > 0 ? srfdFaceVertices(surfaceId, blob, index, vertices, doubles)
                                      : srfdModellerVertices(blob, vertices, doubles);
    if (!filled) {
      MEM_FREE_REAL(&index);
      *status = 1;
      return;
    }
  }
  *handle = index;
}

}  // namespace

void SgmSetSurfacePropertyHooks(const SgmSurfacePropertyHooks& hooks) { gSrfPrpHooks = hooks; }
SgmSurfacePropertyHooks SgmGetSurfacePropertyHooks() { return gSrfPrpHooks; }

void SgmGenSrfPrp(const int32_t* blob, MemWordIndex* handle, int* status) {
  srfdBuildProperties(blob, 0, handle, status);
}

void SGM_GEN_SRF_PRP_FACE(const int* surfaceId, const int32_t* blob, MemWordIndex* handle, int* status) {
  srfdBuildProperties(blob, *surfaceId, handle, status);
}

void SGM_GEN_SRF_PRP(const int32_t* blob, MemWordIndex* handle, int* status) { SgmGenSrfPrp(blob, handle, status); }

int SgmBlobBoundaryVertexCount(const int32_t* blob, int* count) {
  if (blob == nullptr || count == nullptr) return 1;
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0) base = blob;
  if (base[0] == SGM_SURFACE_FORM_CAD_FACE) {
    int surface = 0, st = 0;
    if (int rc = SgmBlobGetModelTagEntity(base, &surface)) return rc;
    (void)SgmDbGetNumVerticesSurface(surface, count, &st);
    return st;
  }
  if (base[0] == SGM_SURFACE_FORM_MDC_PARENT) {
    *count = 4;
    return 0;
  }
  *count = srfdVertexCount(base);
  return 0;
}

int SGM_BLOB_BOUNDARY_VERTEX_COUNT(const int32_t* blob, int* count) { return SgmBlobBoundaryVertexCount(blob, count); }

double SgmBlobSurfaceArea(const int32_t* blob) {
  const float cached = srfdReal(blob, 26);
  if (cached >= 0.0f) return cached;
  // A face of the solid modeller asks the modeller tools (a positive area
  // is their answer); they cache the area in the blob they are given, here
  // a copy of the caller's.
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE && blob[1] >= SGM_SURFACE_HEADER_LENGTH) {
    std::vector<int32_t> copy(blob, blob + blob[1]);
    int status = 1;
    float area = -1.0f;
    SgmPsSurfaceAreaF(copy.data(), &status, &area);
    if (status == 0 && area > 0.0f && std::isfinite(area)) return area;
  }
  // A trimmed surface (a modeller's face through its trimmed-surface image)
  // measures its trimmed region.
  if (SgmBlobIsTrimmed(blob)) {
    const int n = 9, nsub = 1, nvals = 1;
    float area = 0.0f;
    int st = 0;
    SRF_INTEGRATE(blob, SRF_INTEGRAND_AREA, &n, &nsub, &nvals, &area, &st);
    return st == 0 ? area : -1.0;
  }
  return SgmSurfaceAreaBySpans(blob);
}

void SgmBoxsrf2(const int32_t* blob, int nu, int nv, float* box) {
  const float tol = srfdGeoTol();
  for (int k = 0; k < 3; ++k) box[k] = 1e10f, box[3 + k] = -1e10f;
  const float du = 1.0f / static_cast<float>(nu - 1), dv = 1.0f / static_cast<float>(nv - 1);
  const bool trimmed = blob[0] == SGM_SURFACE_FORM_TRIMMED;
  // Grid points go through the interval classification against the outer loop (the pair clamped
  // to [0, 1], or the nearest point of the outer loop of a trimmed surface or composite trim
  // surface when it lies outside).
  const int outerLoop = 1;
  const double classifyTol = 1e-5;
  const auto fold = [box](const float* p) {
    for (int k = 0; k < 3; ++k) {
      if (!(box[k] <= p[k])) box[k] = p[k];
      if (!(box[3 + k] >= p[k])) box[3 + k] = p[k];
    }
  };
  bool any = false;
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nu; ++i) {
      const double gu = static_cast<float>(i - 1) * du, gv = static_cast<float>(j - 1) * dv;
      double u = gu, v = gv, list[2] = {};
      int nU = 0, nV = 0;
      SGM_TRM_SF_UV_IN_OUT_ON(&outerLoop, blob, &gu, &gv, &classifyTol, &nU, &nV, list, &u, &v);
      float p[3];
      int st = 0;
      SgmSurfaceEvaluate(blob, static_cast<float>(u), static_cast<float>(v), 0, p, &st);
      if (st > 0) continue;
      fold(p);
      any = true;
    }
  if (trimmed) {
    int edges = 0, n = 0;
    EDGE_LOOP_COUNT(blob, &edges);
    std::vector<float> vertices(5 * static_cast<size_t>(std::max(edges, 0)));
    if (edges > 0) TRIM_LOOP_SAMPLE(blob, &n, vertices.data());
    for (int k = 0; k < n; ++k) fold(vertices.data() + 5 * k);
  }
  if (!any) {
    for (int k = 0; k < 6; ++k) box[k] = 0.0f;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const float m = std::max(0.05f * (box[3 + k] - box[k]), tol);
    box[k] -= m, box[3 + k] += m;
  }
}

void SGM_BOXSRF2(const int32_t* blob, const int* nu, const int* nv, float* box) { SgmBoxsrf2(blob, *nu, *nv, box); }

void SgmClassifyUvOnSurface(const int32_t* blob, double u, double v, int* result) {
  if (SgmBlobIsTrimmed(blob)) {
    int code = 1;
    const int st = blob[0] == SGM_SURFACE_FORM_CAD_FACE ? SgmPsFaceClassifyPoint(blob, u, v, &code)
                                                        : IN_OUT_ON_DBL_SHIM(blob, u, v, &code);
    *result = st ? -1 : code == 0 ? 0 : (code == -10 ? 1 : -1);
    return;
  }
  if (u < -0.0001 || u > 1.0001 || v < -0.0001 || v > 1.0001)
    *result = -1;
  else if (u > 0.0001 && u < 0.9999 && v > 0.0001 && v < 0.9999)
    *result = 0;
  else
    *result = 1;
}
