// Nodes on curves by nearest points, pre-screened by enlarged curve boxes,
// and the proximity-check switch.
#include <cmath>
#include <cstring>

#include "db/fem/node/dbnode.h"
#include "db/pref/dbpref.h"
#include "pref/env/env_pref.h"
#include "regions/eval/RegnNodeOnGeom.h"
#include "regions/util/RegnUtilities.h"
#include "sgm/sgmboxcrv.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmdbread.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// The first three codes are returned silently; the four after them are also shown through
// MsgToFormC.
constexpr int kNodeOnCurveNoCurve = 1111;
constexpr int kNodeOnCurveNoNode = 3333;
constexpr int kNodeOnCurveBadTolerance = 4444;
constexpr int kNodeOnCurveNoMemory = 67001003;
constexpr int kNodeOnCurveUnreadable = 1000564;
constexpr int kNodeOnCurveNoneRead = 1000547;
constexpr int kNodeOnCurveNodesUnreadable = 48000004;
constexpr int kNodeOnCurveApplCode = 67000000;
constexpr float kNodeOnCurveBoxStart = 400000.0f;
constexpr float kNodeOnCurveMarginFactor = 10.0f;

// Work blocks of one call, freed on every way out.
struct NodeOnCurveWork {
  // Only the first blobCount entries hold blobs, and the destructor frees just those before the
  // array itself.
  int32_t** blobs = nullptr;
  int blobCount = 0;
  float* boxes = nullptr;
  int* frames = nullptr;
  float* xyz = nullptr;
  ~NodeOnCurveWork() {
    for (int i = 0; i < blobCount; ++i) MemFree(REGN_MEM_APPL, blobs[i], __FILE__, __LINE__);
    MemFree(REGN_MEM_APPL, blobs, __FILE__, __LINE__);
    MemFree(REGN_MEM_APPL, boxes, __FILE__, __LINE__);
    MemFree(REGN_MEM_APPL, frames, __FILE__, __LINE__);
    MemFree(REGN_MEM_APPL, xyz, __FILE__, __LINE__);
  }
};

void* nodeOnCurveAlloc(size_t bytes) {
  return MemAlloc(REGN_MEM_APPL, static_cast<unsigned>(bytes), __FILE__, __LINE__);
}

int nodeOnCurveNoMemory() {
  MsgToFormC(kNodeOnCurveNoMemory, 4, kNodeOnCurveApplCode, nullptr, nullptr, 0, nullptr);
  return kNodeOnCurveNoMemory;
}

}  // namespace

// Runs in two stages: all curve blobs, the node coordinates and one enlarged box per curve are
// prepared first, then each node is tried against the curves in the order given until one accepts
// it. The outputs are zeroed before the argument checks, so an early return leaves counts of 0.
// The checks run in a fixed order: no nodes together with a zero tolerance gives 3333, not 4444.
int RegnNodeOnCurve(float tolerance, int curveCount, const int* curveIds, int nodeCount, const int* nodeIds,
                    int* acceptedCount, int* acceptedIds, float searchDistance, int* searchCount, float* maxDeviation) {
  *acceptedCount = 0;
  *searchCount = 0;
  *maxDeviation = 0.0f;
  if (curveCount <= 0) return kNodeOnCurveNoCurve;
  if (nodeCount <= 0) return kNodeOnCurveNoNode;
  if (tolerance <= 0.0f) return kNodeOnCurveBadTolerance;

  NodeOnCurveWork work;
  work.blobs = static_cast<int32_t**>(nodeOnCurveAlloc(sizeof(int32_t*) * static_cast<size_t>(curveCount)));
  if (!work.blobs) return nodeOnCurveNoMemory();
  int status = 0;
  for (int c = 0; c < curveCount; ++c) {
    int size = 0, st = 0;
    SgmDbGetBlobSize(2, curveIds[c], &size, &st);
    int32_t* blob = nullptr;
    if (st == 0 && size >= 1) {
      blob = static_cast<int32_t*>(nodeOnCurveAlloc(sizeof(int32_t) * static_cast<size_t>(size)));
      if (!blob) return nodeOnCurveNoMemory();
      SgmDbGetCurve(curveIds[c], size, blob, &st);
      if (st != 0) {
        // This blob is not yet in work.blobs, so the destructor would not free it.
        MemFree(REGN_MEM_APPL, blob, __FILE__, __LINE__);
        blob = nullptr;
      }
    }
    if (!blob) {
      status = kNodeOnCurveUnreadable;
      MsgToFormC(kNodeOnCurveUnreadable, 2, kNodeOnCurveApplCode, &curveIds[c], nullptr, 0, nullptr);
      continue;
    }
    // Readable blobs are packed together, so from here on an index into work.blobs need not match
    // the index into curveIds.
    work.blobs[work.blobCount++] = blob;
  }
  if (work.blobCount == 0) {
    const char* invalid = "invalid";
    MsgToFormC(kNodeOnCurveNoneRead, 2, kNodeOnCurveApplCode, nullptr, nullptr, 1, &invalid);
    return kNodeOnCurveNoneRead;
  }

  const size_t nodes = static_cast<size_t>(nodeCount);
  work.boxes = static_cast<float*>(nodeOnCurveAlloc(sizeof(float) * 6 * static_cast<size_t>(work.blobCount)));
  work.frames = static_cast<int*>(nodeOnCurveAlloc(sizeof(int) * 2 * nodes));
  work.xyz = static_cast<float*>(nodeOnCurveAlloc(sizeof(float) * 3 * nodes));
  if (!work.boxes || !work.frames || !work.xyz) return nodeOnCurveNoMemory();
  // The frames block holds two arrays of nodeCount ints end to end, hence its size of 2 * nodes
  // and the second pointer at frames + nodes.
  if (DbFGetNodes(nodeCount, nodeIds, work.frames, work.frames + nodes, work.xyz) != 0) {
    MsgToFormC(kNodeOnCurveNodesUnreadable, 1, kNodeOnCurveApplCode, nullptr, nullptr, 0, nullptr);
    return kNodeOnCurveNodesUnreadable;
  }
  status = 0;

  // Ten tolerances on every side keep a node that could still pass the tolerance test from being
  // lost to the coarse box: with tolerance 0.005 a box side from 0 to 1 becomes -0.05 to 1.05.
  const float margin = tolerance * kNodeOnCurveMarginFactor;
  for (int c = 0; c < work.blobCount; ++c) {
    float* box = work.boxes + 6 * c;
    for (int k = 0; k < 3; ++k) {
      // The box goes in inside out, low corner at 400000 and high corner at -400000, so that any
      // smaller coordinate can replace either start value.
      box[k] = kNodeOnCurveBoxStart;
      box[k + 3] = -kNodeOnCurveBoxStart;
    }
    SgmBoxcrv(work.blobs[c], box);
    for (int k = 0; k < 3; ++k) {
      box[k] -= margin;
      box[k + 3] += margin;
    }
  }

  int accepted = 0, searched = 0;
  float largest = 0.0f;
  for (int n = 0; n < nodeCount; ++n) {
    const float* p = work.xyz + 3 * n;
    for (int c = 0; c < work.blobCount; ++c) {
      const float* box = work.boxes + 6 * c;
      // Skips the costly nearest-point search. A skipped pair is not counted in searched either,
      // whatever searchDistance is.
      if (box[0] > p[0] || box[3] < p[0] || box[1] > p[1] || box[4] < p[1] || box[2] > p[2] || box[5] < p[2]) continue;
      float u = -1.0f, near[3];
      SGM_NEAREST_POINT_ON_CURVE(p, work.blobs[c], &u, near);
      float d[3];
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<float>(std::fabs(static_cast<double>(near[k]) - static_cast<double>(p[k])));
      if (searchDistance > d[0] && searchDistance > d[1] && searchDistance > d[2]) ++searched;
      // The test is strict and per axis, not on the distance. With tolerance 0.005, deviations of
      // 0.003, 0.004 and 0.002 pass and give m = 0.004, although the distance is about 0.0054; a
      // deviation of exactly 0.005 fails.
      if (tolerance > d[0] && tolerance > d[1] && tolerance > d[2]) {
        acceptedIds[accepted++] = nodeIds[n];
        float m = d[0];
        if (d[1] > m) m = d[1];
        if (d[2] > m) m = d[2];
        if (largest < m) largest = m;
        // Stopping at the first accepting curve enters each position of nodeIds at most once,
        // which keeps acceptedIds within nodeCount. Later curves then add nothing to searched for
        // this node.
        break;
      }
    }
  }
  *acceptedCount = accepted;
  *searchCount = searched;
  *maxDeviation = largest;
  return status;
}

// The environment preference is reduced to 0 or 1, while the database value is passed on as
// stored, so callers should test for nonzero rather than for 1.
void RegnGetProxCheckFlag(int* flag) {
  int value = 0;
  if (EnvPrefGetLogical("fem_geo_lbc_prox_check", &value) == 0) {
    *flag = value != 0 ? 1 : 0;
    return;
  }
  if (DbFGetLogicalPref(1106, &value) == 0) {
    *flag = value;
    return;
  }
  *flag = 0;
}
