// Reversing and mirroring stored curves and surfaces.
#include "sgm/sgmreverse.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"

namespace {

constexpr int kRevNoNodes = 13000086;

// Rewrites the parameters of every node attached to (type, id).
template <class Map>
int revRemapNodeParams(int type, int id, Map map) {
  int count = 0;
  int st = mDbCountNodesForGeometry(type, id, &count);
  if (st == kRevNoNodes || (st == 0 && count == 0)) return 0;
  if (st) return st;
  std::vector<int> nodes;
  int node = 0;
  RecordKey key{0, 0};
  for (st = mDbFindNodeByGeometry(type, id, &node, &key); st == 0; st = mDbNextNodeByGeometry(&node, &key))
    nodes.push_back(node);
  for (int n : nodes) {
    int t = 0, e = 0;
    float p[3];
    if (int s = mDbGetNodeGeometry(n, &t, &e, p)) return s;
    map(p);
    if (int s = mDbReplaceNodeGeometry(n, type, id, p)) return s;
  }
  return 0;
}

// The edge uses of a face: loop numbers, curve ids, senses.
int revFaceEdges(int face, std::vector<int>* loops, std::vector<int>* curves, std::vector<int>* senses) {
  int nLoops = 0, nEdges = 0, st = 0;
  SgmDbGetNumLoopsFace(face, 0, &nLoops, &nEdges, nullptr, &st);
  if (st) return st;
  loops->assign(static_cast<std::size_t>(nEdges), 0);
  curves->assign(static_cast<std::size_t>(nEdges), 0);
  senses->assign(static_cast<std::size_t>(nEdges), 0);
  if (nEdges == 0) return 0;
  return SgmDbGetGFaceEdgeIds(face, 0, nEdges, loops->data(), curves->data(), senses->data());
}

}  // namespace

int SgmCurveDirectionReversed(int direction) { return direction == 0 ? 1 : 0; }

int SgmSurfaceOrientationReversed(int code) {
  static const int kMap[8] = {1, 0, 6, 7, 5, 4, 2, 3};
  return code >= 0 && code < 8 ? kMap[code] : code;
}

void SgmDbReverseCurve(int curveId, int32_t* blob, int /*reverseElements*/, int* /*acceptAll*/, int* /*refuseAll*/,
                       int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
    return;
  }
  try {
    blob[4] = SgmCurveDirectionReversed(blob[4]);
    int pair[2] = {0, 0};
    if ((*status = SgmDbGetEdgeVertexIds(curveId, &pair[0], &pair[1])) != 0) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    std::swap(pair[0], pair[1]);
    if ((*status = SgmDbModifyCrv(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, curveId, 0, blob, pair)) != 0) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    int n = 0;
    int st = DbCountSurfacesForEdge(curveId, &n);
    if (st == DB_STS_SURFACE_NOT_FOUND) n = 0, st = 0;
    if (st) {
      *status = SGM_REPORT("*status", st);
      return;
    }
    std::vector<int> surfaces(static_cast<std::size_t>(n), 0);
    if (n > 0) DbGetSurfacesForEdge(curveId, n, surfaces.data());
    for (int s : surfaces) {
      std::vector<int> loops, curves, senses;
      if ((*status = revFaceEdges(s, &loops, &curves, &senses)) != 0) {
        *status = SGM_REPORT("*status", *status);
        return;
      }
      for (std::size_t i = 0; i < curves.size(); ++i)
        if (curves[i] == curveId) senses[i] = senses[i] == 0 ? 1 : 0;
      if ((*status = SgmDbModifySurface(SGM_MODIFY_TOPOLOGY, s, 0, nullptr, static_cast<int>(curves.size()),
                                        curves.data(), loops.data(), senses.data())) != 0) {
        *status = SGM_REPORT("*status", *status);
        return;
      }
    }
    if ((*status = revRemapNodeParams(2, curveId, [](float* p) { p[0] = 1 - p[0]; })) != 0)
      *status = SGM_REPORT("*status", *status);
  } catch (const std::bad_alloc&) {
    *status = SGM_REPORT("*status", SGM_STS_NO_MEMORY);
  }
}

void SgmDbReverseSurface(int surfaceId, int32_t* blob, int /*reverseElements*/, int* /*acceptAll*/, int* /*refuseAll*/,
                         int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_STS_BAD_INPUT;
    return;
  }
  try {
    int company = 0, form = 0;
    SgmDbGetCompanyOfOrigin(3, surfaceId, &company, &form, status);
    if (*status) return;
    blob[4] = SgmSurfaceOrientationReversed(blob[4]);
    std::swap(blob[22], blob[23]);
    std::vector<int> loops, curves, senses;
    if ((*status = revFaceEdges(surfaceId, &loops, &curves, &senses)) != 0) return;
    const std::size_t n = curves.size();
    std::vector<int> newLoops(loops), newCurves(n), newSenses(n);
    if (SgmTrmSfTrueById(surfaceId)) {
      for (std::size_t start = 0; start < n;) {
        std::size_t end = start;
        while (end < n && loops[end] == loops[start]) ++end;
        for (std::size_t i = start; i < end; ++i) {
          const std::size_t from = start + (end - 1 - i);
          newCurves[i] = curves[from];
          newSenses[i] = senses[from] == 0 ? 1 : 0;
        }
        start = end;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        newCurves[i] = curves[n - 1 - i];
        newSenses[i] = senses[n - 1 - i];
      }
    }
    if ((*status = SgmDbModifySurfaceRecord(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY | SGM_MODIFY_KEEP_SHARED, surfaceId,
                                            0, blob, static_cast<int>(n), newCurves.data(), newLoops.data(),
                                            newSenses.data())) != 0)
      return;
    const int st = revRemapNodeParams(3, surfaceId, [](float* p) { std::swap(p[0], p[1]); });
    if (st) *status = SGM_REPORT("*status", st);
  } catch (const std::bad_alloc&) {
    *status = SGM_STS_NO_MEMORY;
  }
}

int SgmSolidParamCodeReversed(int code) {
  switch (code) {
    case 0:
      return 24;
    case 24:
      return 0;
    case 1:
      return 25;
    case 25:
      return 1;
    default:
      return code;
  }
}

int SgmSolidFaceOrientationReversed(int code, int place) {
  static const int kMap[8][3] = {{6, 3, 1}, {2, 7, 0}, {4, 1, 3}, {0, 5, 2},
                                 {7, 2, 5}, {3, 6, 4}, {5, 0, 7}, {1, 4, 6}};
  if (place < 0 || place > 5) return -1;
  if (code < 0 || code > 7) return code;
  return kMap[code][place / 2];
}

void SgmDbReverseSolid(int solidId, int32_t* blob, int* /*acceptAll*/, int* /*refuseAll*/, int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
    return;
  }
  int company = 0, form = 0;
  SgmDbGetCompanyOfOrigin(4, solidId, &company, &form, status);
  if (*status) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  if (DbIsSolidFormWithDefn(form) <= 0) return;
  blob[4] = SgmSolidParamCodeReversed(blob[4]);
  std::swap(blob[24], blob[25]);
  int faces[6], codes[6];
  if ((*status = SgmDbGetBodyFaceIds(solidId, faces, codes)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  for (int a : {0, 1, 4}) {
    const int b = a == 4 ? 5 : a + 2;
    std::swap(faces[a], faces[b]);
    std::swap(codes[a], codes[b]);
  }
  for (int i = 0; i < 6; ++i) codes[i] = SgmSolidFaceOrientationReversed(codes[i], i);
  const int ones[6] = {1, 1, 1, 1, 1, 1};
  if ((*status = SgmDbModifySolid(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, solidId, 0, blob, 6, faces, codes, ones)) !=
      0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  try {
    const int st = revRemapNodeParams(4, solidId, [](float* p) {
      std::swap(p[0], p[1]);
      p[2] = 1 - p[2];
    });
    if (st) *status = SGM_REPORT("*status", st);
  } catch (const std::bad_alloc&) {
    *status = SGM_REPORT("*status", SGM_STS_NO_MEMORY);
  }
}

int SgmDbMirrorReverse(int type, int* label) {
  int id = 0;
  int st = 0;
  switch (type) {
    case 2:
      st = DbGetCurveIdFromLabel(*label, &id);
      break;
    case 3:
      st = DbGetSurfaceIdFromLabel(*label, &id);
      break;
    case 4:
      st = DbGetSolidIdFromLabel(*label, &id);
      break;
    case 174:
      st = DbGetPlaneIdFromLabel(*label, &id);
      break;
    case 175:
      st = DbGetVectorIdFromLabel(*label, &id);
      break;
    default:
      return SGM_REPORT("MSG_ASM_ENTITY_NOT_AN_ASM_ENTITY", SGM_STS_NOT_ASM_ENTITY);
  }
  if (st) return SGM_REPORT("status", st);
  if (type == 174 || type == 175) {
    float values[6];
    st = type == 174 ? BsBDbGetPlane(id, values) : SgmDbGetVector(id, values);
    if (st) return SGM_REPORT("status", st);
    for (int i = 3; i < 6; ++i) values[i] = -values[i];
    const int32_t* data = nullptr;
    st = type == 174 ? DbGetPlaneBlob(id, &data) : DbGetVectorBlob(id, &data);
    if (st) return SGM_REPORT("status", st);
    const int company = data[2];
    int acceptAll = 1, refuseAll = 0, newId = 0;
    if (type == 174)
      SgmDbWritePlane(values, values + 3, label, &acceptAll, &refuseAll, company, &newId, &st);
    else
      SgmDbWriteVector(values, values + 3, label, &acceptAll, &refuseAll, company, &newId, &st);
    return st ? SGM_REPORT("status", st) : 0;
  }
  try {
    int size = 0;
    SgmDbGetBlobSize(type, id, &size, &st);
    if (st) return SGM_REPORT("status", st);
    std::vector<int32_t> blob(static_cast<std::size_t>(size), 0);
    if (type == 2)
      SgmDbGetCurve(id, size, blob.data(), &st);
    else if (type == 3)
      SgmDbGetSurface(id, size, blob.data(), &st);
    else
      SgmDbGetSolid(id, size, blob.data(), &st);
    if (st) return SGM_REPORT("status", st);
    int acceptAll = 0, refuseAll = 0;
    if (type == 2)
      SgmDbReverseCurve(id, blob.data(), 0, &acceptAll, &refuseAll, &st);
    else if (type == 3)
      SgmDbReverseSurface(id, blob.data(), 0, &acceptAll, &refuseAll, &st);
    else
      SgmDbReverseSolid(id, blob.data(), &acceptAll, &refuseAll, &st);
    return st ? SGM_REPORT("status", st) : 0;
  } catch (const std::bad_alloc&) {
    return SGM_REPORT("status", SGM_STS_NO_MEMORY);
  }
}
