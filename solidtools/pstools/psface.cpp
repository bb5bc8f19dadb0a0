/*
 * Answers questions about solid-kernel faces and other entities, from loops and vertices to
 * closure, size and sub-assemblies. PK_ calls go through kernel(), which hands back their status;
 * the older calls report through an ifail argument instead. Arrays from PK_ calls are released
 * with PK_MEMORY_free, lists from the older calls with DELIST. The one piece of state kept here is
 * the assembly cache, which PsCacheTagList fills and PsCacheTagListFree empties.
 */
#include "solidtools/pstools/psface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "geom/eval/geopsderiv.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadplace.h"
#include "sgm/sgmps.h"
#include "solidtools/pstools/pskernel.h"

namespace {

// PsCacheTagList only appends, so a second walk adds to the first unless PsCacheTagListFree runs
// in between. PsCachedTags returns a reference to this vector, so its holder sees later changes.
std::vector<int> g_assemblyCache;

// A kernel status, the last error cleared when it is a failure.
int kernel(int status) { return status != 0 ? SgmPsClearLastError(status) : 0; }

}  // namespace

// The outer loop is swapped, not rotated, into place: {a, b, outer, c} becomes {outer, b, a, c}. A
// loop whose type cannot be read is passed over, and with no outer loop found the kernel's order
// stands and the result is still 0.
int PsFaceAskLoopsOuterFirst(int face, int* n, int** loops) {
  if (int rc = kernel(PK_FACE_ask_loops(face, n, loops))) return rc;
  for (int i = 0; i < *n; ++i) {
    int type = 0, ifail = 0;
    ENLOTY(&(*loops)[i], &type, &ifail);
    if (ifail != 0) {
      SgmPsClearLastError(ifail);
      continue;
    }
    if (type == SK_LOOP_OUTER) {
      std::swap((*loops)[0], (*loops)[i]);
      break;
    }
  }
  return 0;
}

int PsFaceAskOrientedSurfFlag(int face, int* surf, int* orientation, int* reversed) {
  const int rc = kernel(PK_FACE_ask_oriented_surf(face, surf, orientation));
  // rc is tested because a failed call may not have set *orientation. Since 0 is never written,
  // the caller must clear the flag beforehand.
  if (reversed != nullptr && rc == 0 && *orientation != 1) *reversed = 1;
  return rc;
}

int PsFaceAskOrientedSurf(int face, int* surf, int* orientation) {
  return kernel(PK_FACE_ask_oriented_surf(face, surf, orientation));
}

int PsFaceAskShells(int face, int shells[2]) { return kernel(PK_FACE_ask_shells(face, shells)); }

int PsFaceAskEdges(int face, int* n, int** edges) { return kernel(PK_FACE_ask_edges(face, n, edges)); }

int PsFaceAskVertices(int face, int* n) {
  int* vertices = nullptr;
  const int rc = kernel(PK_FACE_ask_vertices(face, n, &vertices));
  PK_MEMORY_free(vertices);
  return rc;
}

int PsFaceVertexParams(int face, std::vector<PsFaceVertexRecord>* records) {
  records->clear();
  int n = 0;
  PsFaceAskVertices(face, &n);
  int* vertices = nullptr;
  const int rc = kernel(PK_FACE_ask_vertices(face, &n, &vertices));
  if (rc != 0) return rc;
  // Zeroing every record up front lets each continue below leave zeros behind while record i still
  // belongs to vertex i.
  records->assign(n, PsFaceVertexRecord{0, 0, 0, 0, 0});
  for (int i = 0; i < n; ++i) {
    PsFaceVertexRecord& r = (*records)[i];
    int point = 0;
    if (SgmPsVertexPoint(vertices[i], &point) != 0) continue;
    double xyz[3];
    int ifail = 0;
    OUTPOI(&point, xyz, &ifail);
    if (ifail != 0) {
      SgmPsErrorPassThrough(ifail);
      continue;
    }
    r.x = xyz[0], r.y = xyz[1], r.z = xyz[2];
    // The nearest-point call takes its point as a kernel list, so each vertex gets its own list of
    // three reals, deleted whether or not the search succeeds.
    int list = 0;
    const int realList = SK_LIST_REAL;
    CRLIST(&realList, &list, &ifail);
    if (ifail != 0) continue;
    const int start = 1, count = 3;
    PTRLLI(&list, &start, &count, xyz, &ifail);
    double closest[3], uv[2];
    const int none = 0;
    if (ifail == 0) CLPTFA(&list, &face, &none, nullptr, nullptr, closest, uv, &ifail);
    if (ifail == 0) {
      r.u = uv[0], r.v = uv[1];
    } else {
      SgmPsErrorPassThrough(ifail);
    }
    int dfail = 0;
    DELIST(&list, &dfail);
  }
  PK_MEMORY_free(vertices);
  return 0;
}

int PsFaceClosedUV(int face, double tolerance, int* closedU, int* closedV) {
  if (face == 0) return 1;
  *closedU = *closedV = 0;
  float scale = 1.0f;
  // A scale of 10 turns a tolerance of 0.01 into 0.001. Dividing by 0 would make a positive
  // tolerance infinite, and any two ends would then count as closed.
  if (SgmGetPrefScaledValue(&scale) == 0 && scale != 1.0f && scale != 0.0f) tolerance /= scale;
  int surf = 0, orientation = 0;
  if (PsFaceAskOrientedSurf(face, &surf, &orientation) != 0) surf = 0;
  double ub[2], vb[2];
  if (int rc = PsFaceGetUvBox(face, ub, vb)) return rc;
  const double um = ub[1] - (ub[1] - ub[0]) * 0.5, vm = vb[1] - (vb[1] - vb[0]) * 0.5;
  // Pair 0 holds the two u ends at the middle v, pair 1 the two v ends at the middle u. For u 0 to
  // 4 and v 0 to 2 they are (0,1), (4,1) and (2,0), (2,2).
  const double ends[2][2][2] = {{{ub[0], vm}, {ub[1], vm}}, {{um, vb[0]}, {um, vb[1]}}};
  int* flags[2] = {closedU, closedV};
  int result = 0;
  for (int k = 0; k < 2; ++k) {
    double a[3], b[3];
    if (kernel(PK_SURF_eval(surf, ends[k][0][0], ends[k][0][1], 0, 0, a)) != 0 ||
        kernel(PK_SURF_eval(surf, ends[k][1][0], ends[k][1][1], 0, 0, b)) != 0) {
      result = -1;
      continue;
    }
    if (tolerance > 0.0) {
      *flags[k] = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) <= tolerance ? 1 : 0;
    } else {
      int pa = 0, pb = 0, same = 0;
      result = kernel(PK_POINT_create(a, &pa));
      if (result == 0) result = kernel(PK_POINT_create(b, &pb));
      if (result == 0) result = kernel(PK_GEOM_is_coincident(pa, pb, &same));
      if (result == 0 && same) *flags[k] = 1;
    }
  }
  return result;
}

int PsEntityMassAmount(int entity, double* amount) {
  int lists[5] = {0, 0, 0, 0, 0}, ifail = 0;
  const int one = 1;
  const double accuracy = 0.0;
  MASSPR(&one, &entity, &accuracy, lists, &ifail);
  auto release = [&]() {
    for (int& l : lists) {
      int dfail = 0;
      if (l != 0) DELIST(&l, &dfail);
    }
  };
  if (ifail != 0) {
    release();
    *amount = -1.0;
    return SgmPsErrorPassThrough(ifail);
  }
  const int start = 1, count = 1;
  double value = -1.0;
  // The amount is the first value of the second list. The deletions report into dfail, so the
  // ifail returned below is still that of this read.
  GTRLLI(&lists[1], &start, &count, &value, &ifail);
  *amount = value < 0.0 ? -1.0 : value;
  release();
  return SgmPsErrorPassThrough(ifail);
}

int PsEntityLength(int entity, double* length) {
  int ifail = 0;
  OUTLEN(&entity, length, &ifail);
  return SgmPsErrorPassThrough(ifail);
}

int PsEntityBox(int entity, double box[6]) {
  int ifail = 0;
  ENBXEN(&entity, box, &ifail);
  return ifail;
}

int PsFaceOutputSurface(int face, int* surf, int* sense, int* surfClass, double uRange[2], double vRange[2],
                        int* uPeriodic, int* vPeriodic, int* nLoops) {
  int ifail = 0;
  OUTSFA(&face, surf, sense, surfClass, uRange, vRange, uPeriodic, vPeriodic, nLoops, &ifail);
  return SgmPsErrorPassThrough(ifail);
}

// Depth-first walk: each sub-assembly is appended, then walked itself. If R holds A and B, and A
// holds C, the cache receives A, C, C, B, B when the body lookups succeed; R is not added because
// it has sub-assemblies.
int PsCacheTagList(int tag) {
  int cls = 0;
  if (int rc = kernel(PK_ENTITY_ask_class(tag, &cls))) return rc;
  if (cls != SK_CLASS_PART) return 0;
  const int assembly = SK_CLASS_PART;
  int list = 0, ifail = 0;
  IDCOEN(&tag, &assembly, &list, &ifail);
  int count = 0;
  if (ifail == 0 && list != 0) {
    double length = 0.0;
    int lfail = 0;
    OUTLEN(&list, &length, &lfail);
    if (lfail == 0) count = static_cast<int>(length);
  }
  if (ifail == 0 && count > 0) {
    std::vector<int> tags(count);
    const int start = 1;
    GTTGLI(&list, &start, &count, tags.data(), &ifail);
    int dfail = 0;
    // Deleted before ifail is tested and before the recursion, so neither the error return nor a
    // deep tree keeps the list alive.
    DELIST(&list, &dfail);
    if (ifail != 0) return SgmPsErrorPassThrough(ifail);
    try {
      g_assemblyCache.reserve(g_assemblyCache.size() + tags.size());
    } catch (const std::bad_alloc&) {
      return -1;
    }
    for (const int t : tags) {
      g_assemblyCache.push_back(t);
      if (int rc = PsCacheTagList(t)) return rc;
    }
    return 0;
  }
  if (list != 0) {
    int dfail = 0;
    DELIST(&list, &dfail);
  }
  const int body = SK_CLASS_BODY;
  IDCOEN(&tag, &body, &list, &ifail);
  if (ifail != 0) return 0;
  int dfail = 0;
  DELIST(&list, &dfail);
  try {
    g_assemblyCache.push_back(tag);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

const std::vector<int>& PsCachedTags() { return g_assemblyCache; }

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void PsCacheTagListFree() { std::vector<int>().swap(g_assemblyCache); }

double PsRoundFloat(float value) {
  char text[32];
  // 0.1f widens to 0.100000001490..., prints as 0.1 and reads back as the double nearest 0.1.
  // strtod skips the blanks that the width of 8 puts in front.
  std::snprintf(text, sizeof text, "%8.8g", static_cast<double>(value));
  return std::strtod(text, nullptr);
}

int PsFaceAskLoopsOuterFirstF(const int* face, int* n, int** loops) {
  return PsFaceAskLoopsOuterFirst(*face, n, loops);
}
