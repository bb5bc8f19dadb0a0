// Six-face refit of solids into tricubic nets.
#include "sgm/toolkit/sgmsixrefit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/surfaceforms.h"
#include "geom/build/tricubicsolid.h"
#include "sgm/sgmstatus.h"
#include "sgm/toolkit/sgmlsqplane.h"
#include "sgm/toolkit/sgmsurfdev.h"

namespace {

constexpr int kSixFaceForm = 2006;
constexpr int kBreakRoom = 100;
constexpr int kMaxPasses = 14;
constexpr int kBufferTooSmall = 38000001;

// The one kept result and its word count. After a refit that was too large to build, the count is
// set while the buffer is empty, so a non-zero count alone does not mean that there is something
// to fetch.
std::vector<int32_t> g_refit;
int g_refitCount = 0;

// The two opposite faces of direction d (1-3) of the solid: the sub-blobs
// 2d - 2 and 2d - 1 of a six-face solid, else the faces at d = 0 and 1
// extracted into the buffers.
int srFaces(const int32_t* solid, int d, std::vector<int32_t> buffers[2], const int32_t* faces[2]) {
  if (solid[0] == kSixFaceForm) {
    // Word 5 gives the position of the first face counted from 1. The faces lie one behind the
    // other, each with its length in its word 1, so reaching a pair means stepping over those
    // before it: d = 2 walks faces 0 to 3 and keeps 2 and 3.
    const int32_t* at = solid + (solid[5] - 1);
    const int32_t* end = solid + solid[1];
    for (int k = 0; k < 2 * d; ++k) {
      if (at + 2 > end || at[1] <= 0) return SGM_STS_BAD_INPUT;
      if (k >= 2 * d - 2) faces[k - (2 * d - 2)] = at;
      at += at[1];
    }
    return at <= end ? 0 : SGM_STS_BAD_INPUT;
  }
  for (int side = 0; side < 2; ++side) {
    buffers[side].assign(static_cast<size_t>(2 * solid[1] + 31), 0);
    const float value = static_cast<float>(side);
    int st = 0;
    SURFACE_FROM_EVALUATIONS_B(solid, &d, &value, buffers[side].data(), &st);
    if (st) return SGM_STS_BAD_INPUT;
    // The face pointers lead into the buffers, which must therefore outlive their use by the
    // caller.
    faces[side] = buffers[side].data();
  }
  return 0;
}

// The u and v break lists of a face within the tolerance.
int srBreaks(const int32_t* face, float tolerance, std::vector<float>* u, std::vector<float>* v) {
  float list[kBreakRoom] = {};
  int nu = 0, nv = 0, st = 0;
  const int room = kBreakRoom;
  SURFACE_SPLIT_UV(face, &tolerance, &room, &nu, &nv, list, &st);
  if (st) return st;
  // The list holds the u breaks with the v breaks right behind them, in one room of 100. Clamping
  // nv to what nu leaves keeps both copies inside the array.
  nu = std::clamp(nu, 0, kBreakRoom);
  nv = std::clamp(nv, 0, kBreakRoom - nu);
  u->assign(list, list + nu);
  v->assign(list + nu, list + nu + nv);
  return 0;
}

// The longer list replaces the shorter; on equal lengths the one offered first stays.
void srTake(std::vector<float>* list, const std::vector<float>& candidate) {
  if (candidate.size() > list->size()) *list = candidate;
}

}  // namespace

// Each pass collects break lists from the six faces, builds the net over them, then measures the
// net's faces against the solid's. The net is left in the process-wide buffer, also when the
// answer is 1 because of the deviation, so the caller has to fetch or free it.
int SixFaceRefit(const int32_t* solid, float tolerance, float* deviation, int sizeLimit, int refine) {
  *deviation = 0;
  if (!solid || solid[1] <= 29) return SGM_STS_BAD_INPUT;
  try {
    // The first pass searches breaks with ten times the tolerance, later ones with a tenth of the
    // pass before: for 0.01 that is 0.1, 0.01, 0.001 and so on. The final check uses the caller's
    // tolerance throughout.
    float working = 10.0f * tolerance;
    bool good = true;
    const int passes = refine ? kMaxPasses : 1;
    for (int pass = 0; pass < passes; ++pass) {
      *deviation = 0;
      good = true;
      std::vector<float> lists[3];  // u, v, w
      std::vector<float> faceU[3], faceV[3];
      for (int d = 1; d <= 3; ++d) {
        std::vector<int32_t> buffers[2];
        const int32_t* faces[2] = {nullptr, nullptr};
        if (srFaces(solid, d, buffers, faces)) return SGM_STS_BAD_INPUT;
        std::vector<float> u[2], v[2];
        for (int side = 0; side < 2; ++side)
          if (int st = srBreaks(faces[side], working, &u[side], &v[side])) return st;
        // Opposite faces share their parameter directions, so one list per direction is enough; on
        // equal lengths the face at side 1 supplies it.
        faceU[d - 1] = u[0].size() > u[1].size() ? u[0] : u[1];
        faceV[d - 1] = v[0].size() > v[1].size() ? v[0] : v[1];
      }
      // The face parameters run cyclically: (v, w) on the faces of direction 1, (w, u) on those of
      // direction 2 and (u, v) on those of direction 3. Each solid direction is therefore offered
      // two lists.
      srTake(&lists[0], faceV[1]);
      srTake(&lists[0], faceU[2]);
      srTake(&lists[1], faceU[0]);
      srTake(&lists[1], faceV[2]);
      srTake(&lists[2], faceV[0]);
      srTake(&lists[2], faceU[1]);
      const long long nu = static_cast<long long>(lists[0].size()), nv = static_cast<long long>(lists[1].size()),
                      nw = static_cast<long long>(lists[2].size());
      // Computed in 64 bits so that the product of three list lengths cannot wrap. Lists of 3, 2
      // and 2 breaks give 7 + 192 * 2 + 31 = 422 words.
      const long long size =
          nu + nv + nw + 192 * std::max(nu - 1, 0LL) * std::max(nv - 1, 0LL) * std::max(nw - 1, 0LL) + 31;
      if (size > (1LL << 30)) return SGM_STS_NO_MEMORY;
      // A result too large to build leaves only its size: an earlier result
      // is dropped so that it cannot be fetched in its place.
      if ((sizeLimit > 0 && sizeLimit < size) || (refine == 0 && solid[0] == kSixFaceForm && 10LL * solid[1] < size)) {
        SixFaceRefitFree();
        g_refitCount = static_cast<int>(size);
        return 1;
      }
      g_refitCount = static_cast<int>(size);
      g_refit.assign(static_cast<size_t>(size), 0);
      const int inu = static_cast<int>(nu), inv = static_cast<int>(nv), inw = static_cast<int>(nw);
      int st = 0;
      SGM_BUILD_TRICUBIC_SOLID(&inu, &inv, &inw, lists[0].data(), lists[1].data(), lists[2].data(), solid,
                               g_refit.data(), &st);
      if (st) {
        SixFaceRefitFree();
        return st;
      }
      // From here the count is the length that the built blob itself states, no longer the
      // estimate.
      g_refitCount = g_refit[1];
      if (sizeLimit > 0 && sizeLimit < g_refitCount) return 1;

      std::vector<int32_t> face(static_cast<size_t>(g_refitCount + 75), 0);
      for (int d = 1; d <= 3; ++d) {
        std::vector<int32_t> buffers[2];
        const int32_t* input[2] = {nullptr, nullptr};
        if (int fst = srFaces(solid, d, buffers, input)) return fst;
        for (int side = 0; side < 2; ++side) {
          const float value = static_cast<float>(side);
          int est = 0;
          SURFACE_FROM_EVALUATIONS_B(g_refit.data(), &d, &value, face.data(), &est);
          if (est) return est;
          float dev = 0;
          SURFACE_POINT_PROJECT_E1(face.data(), input[side], &tolerance, &tolerance, &dev);
          *deviation = std::max(*deviation, dev);
          // The break leaves only the side loop. The running maximum stays above the tolerance, so
          // each later direction measures just its first side; after a failed pass the deviation
          // is the largest among the faces measured.
          if (*deviation > tolerance) {
            good = false;
            break;
          }
        }
      }
      if (good) break;
      working /= 10.0f;
    }
    return good ? 0 : 1;
  } catch (const std::bad_alloc&) {
    SixFaceRefitFree();
    return SGM_STS_NO_MEMORY;
  }
}

int SixFaceRefitShimA(const int32_t* solid, float tolerance, float* deviation, int sizeLimit) {
  return SixFaceRefit(solid, tolerance, deviation, sizeLimit, 0);
}

int SixFaceRefitShimB(const int32_t* solid, float tolerance, float* deviation) {
  return SixFaceRefit(solid, tolerance, deviation, 0, 0);
}

int SixFaceRefitCount() { return g_refitCount; }

int SixFaceRefitGetBlob(int size, int32_t* buffer) {
  // The last test catches a result of which only the size was kept. With nothing kept the count is
  // 0, and the call succeeds without copying.
  if (!buffer || size < g_refitCount || g_refit.size() < static_cast<size_t>(g_refitCount)) return kBufferTooSmall;
  std::copy(g_refit.begin(), g_refit.begin() + g_refitCount, buffer);
  SixFaceRefitFree();
  return 0;
}

int SixFaceRefitFree() {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<int32_t>().swap(g_refit);
  g_refitCount = 0;
  return 0;
}

int SgmSixFaceSolidRefitInto(const int32_t* solid, float tolerance, float* deviation, int32_t* buffer, int capacity) {
  const int st = SixFaceRefitShimB(solid, tolerance, deviation);
  if (st) {
    SixFaceRefitFree();
    return st;
  }
  if (SixFaceRefitGetBlob(capacity, buffer) != 0) {
    SixFaceRefitFree();
    return 1;
  }
  return 0;
}
