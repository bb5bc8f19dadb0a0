// Unit-square boundaries of loop-less faces and of two-loop bands.
#include "solidtools/pstools/psloopless.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmtkmeasure.h"
#include "solidtools/pstools/psdisassemble.h"
#include "solidtools/pstools/psfit.h"
#include "solidtools/pstools/pskernel.h"
#include "utilities/memory/mem.h"
#include "utilities/memory/mempool.h"

namespace {

bool llTrace() { return std::getenv("PS2TS") != nullptr; }

// The face's entity id, 0 when it cannot be read.
int llEntity(const int32_t* face) {
  int entity = 0;
  if (SgmBlobGetModelTagEntity(face, &entity) != 0) entity = 0;
  return entity;
}

// The face's loop count in the database: -1 when it cannot be read.
int llDbLoops(int entity) {
  int loops = 0, edges = 0, st = 0;
  // The -1 equals neither 0 nor 2, so an unreadable face fails the mode 0 test of both boundary
  // routines.
  if (entity <= 0) return -1;
  SgmDbGetNumLoopsFace(entity, 0, &loops, &edges, nullptr, &st);
  return st == 0 ? loops : -1;
}

// The boundary is written only after the three checks have passed, so a nonzero status leaves it
// as it was.
int llLoopLess(int mode, const int32_t* face, PsFaceBoundary* b) {
  if (!face || face[0] != 1010) return 1;
  int tag = 0;
  if (SgmBlobGetCadTag(face, &tag) != 0 || tag <= 0) return 2;
  if (mode == 0 && llDbLoops(llEntity(face)) != 0) return 3;
  b->nLoops = 1;
  b->segmentsPerLoop.assign(1, 4);
  b->edgesPerLoop.assign(1, 4);
  b->segmentMatrix.assign(4, 1);
  double ub[2], vb[2];
  // The return code is dropped on purpose of the defaults: if the kernel gives no box, the unit
  // box goes into the boundary.
  PsFaceGetUvBox(tag, ub, vb);
  b->box[0] = ub[0], b->box[1] = ub[1], b->box[2] = vb[0], b->box[3] = vb[1];
  const float corner[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // Four segments of 12 words: four for u, four for v, then the low and high of u and of v.
  b->segments.assign(48, 0.0f);
  for (int s = 0; s < 4; ++s) {
    float* g = &b->segments[static_cast<std::size_t>(12 * s)];
    for (int k = 0; k < 2; ++k) {
      const float p0 = corner[s][k], p1 = corner[s + 1][k], d = p1 - p0;
      float* w = g + 4 * k;  // u at words 0-3, v at 4-7
      // The two end values, then their difference twice. The third edge, from (1, 1) to (0, 1),
      // gets u = 1, 0, -1, -1 and v = 1, 1, 0, 0.
      w[0] = p0, w[1] = p1, w[2] = d, w[3] = d;
      // On that third edge the u candidates are 1, 0, 0.75 and 0.25, which give the range 0 to 1.
      const float q[4] = {p0, p1, p0 + 0.25f * d, p1 - 0.25f * d};
      g[8 + 2 * k] = *std::min_element(q, q + 4);
      g[9 + 2 * k] = *std::max_element(q, q + 4);
    }
  }
  return 0;
}

// Releases the generated properties and then the surface on whichever path llTwoLoops returns, so
// its many early exits need no cleanup of their own.
struct LlCleanup {
  int32_t* surface = nullptr;
  MemWordIndex genSrf = 0;
  ~LlCleanup() {
    MEM_FREE_REAL(&genSrf);
    MEM_FREE(MEM_APPL_SGM, surface);
  }
};

int llTwoLoops(int mode, const int32_t* face, PsFaceBoundary* b, int* entity) {
  if (!face || face[0] != 1010) return PS_TWO_LOOPS_NOT_CAD_FACE;
  int tag = 0;
  if (SgmBlobGetCadTag(face, &tag) != 0 || tag <= 0) return PS_TWO_LOOPS_NO_TAG;
  *entity = llEntity(face);
  LlCleanup c;
  int st = 0;
  SgmDisassembleParasolidSurf(face, -1.0f, 0, &c.surface, &st);
  if (st != 0 || !c.surface) return PS_TWO_LOOPS_CLOSURE;
  const int cu = c.surface[22], cv = c.surface[23];
  // Equal flags mean closed in both directions or in neither; a band needs exactly one closed
  // direction.
  if (cu == cv) return PS_TWO_LOOPS_CLOSURE;
  if (mode == 0 && llDbLoops(*entity) != 2) return PS_TWO_LOOPS_NOT_TWO;
  int flag = 0, ifail = 0;
  ENFAPR(&tag, &flag, &ifail);
  if (SgmPsErrorPassThrough(ifail) != 0 || flag == 0) return PS_TWO_LOOPS_NOT_CLOSED;
  std::vector<std::vector<int32_t>> loops;
  if (PSFace2TrimSfFitLoops(face, &loops) != 0 || loops.size() < 2) return PS_TWO_LOOPS_FIT;
  SgmGenSrfPrp(c.surface, &c.genSrf, &st);
  float area = -1.0f;
  SgmGetSurfaceAreaCached(c.surface, &area);
  const double a = std::max(static_cast<double>(area), 0.005);
  // The margin widens as the area shrinks. Area 1 gives rf = 0.01 and threshold 0.49, so a sample
  // counts below 0.01 or above 0.99; area 0.02 gives 0.5, cut to 0.25, so the outer quarters
  // count. The floor of 0.005 above also absorbs an area left at -1.
  const double rf = std::clamp(0.0001 / a * 100.0, 0.001, 0.25);
  const double threshold = 0.5 - rf;
  const bool data = [] {
    const char* t = std::getenv("PS2TS");
    return t && std::strncmp(t, "2LoopsData", 10) == 0;
  }();
  int ulw = 0, uhi = 0, vlw = 0, vhi = 0;
  for (std::size_t l = 0; l < 2; ++l)
    for (int i = 0; i <= 10; ++i) {
      const double t = i / 10.0;
      double r[12] = {};
      int cs = 0;
      CrvevlDbl(loops[l].data(), t, 0, r, &cs);
      if (cs > 0) {
        // A failed sample is skipped rather than ending the test; it simply adds to none of the
        // counters.
        std::printf("CrvevlDbl Error=%d\n", cs);
        continue;
      }
      double u = -1.0, v = -1.0, s[12] = {};
      SgmPointProjectToSurface(r, c.surface, c.genSrf, &u, &v, s);
      if (data)
        std::printf("TwoOuterLoops -- Loop=%d  Tim=%2d  T=%11.8f  U=%11.8f  V=%11.8f\n", static_cast<int>(l) + 1, i + 1,
                    t, u, v);
      // With threshold 0.49, u = 0.003 lies 0.497 from the middle and adds to ulw, while u = 0.02
      // lies 0.48 away and adds to neither counter.
      if (std::fabs(u - 0.5) > threshold) ++(u >= 0.5 ? uhi : ulw);
      if (std::fabs(v - 0.5) > threshold) ++(v >= 0.5 ? vhi : vlw);
    }
  if (data)
    std::printf("CU=%d CV=%d  ifail=%d  ulw=%d uhi=%d  vlw=%d vhi=%d  rf=%10.7f\n", cu, cv, 0, ulw, uhi, vlw, vhi,
                threshold);
  if (!((ulw >= 8 && uhi >= 8) || (vlw >= 8 && vhi >= 8))) return PS_TWO_LOOPS_NOT_OPPOSITE;
  if (llTrace()) std::printf("Face has two outer loops and is parametrically rectangular.  sfId=%d\n", *entity);
  // Mode 1 skips the database question; mode 0 would reject this face with 3 because its loop
  // count is not 0.
  if (PSFace2TrimSfLoopLessFace(1, face, b) != 0) return PS_TWO_LOOPS_LOOPLESS;
  return 0;
}

}  // namespace

int PSFace2TrimSfLoopLessFace(int mode, const int32_t* face, PsFaceBoundary* boundary) {
  const int status = llLoopLess(mode, face, boundary);
  if (status != 0 && llTrace()) std::printf("PSFace2TrimSfLoopLessFace Error = %d\n", status);
  return status;
}

int PSFace2TrimSfTwoOuterLoops(int mode, const int32_t* face, PsFaceBoundary* boundary) {
  int entity = 0;
  const int status = llTwoLoops(mode, face, boundary, &entity);
  // The entity is still 0 for statuses 1 and 2, which are returned before it is read.
  if (status != 0 && llTrace()) std::printf("PSFace2TrimSfTwoOuterLoops Error=%d  sfid=%d\n", status, entity);
  return status;
}
