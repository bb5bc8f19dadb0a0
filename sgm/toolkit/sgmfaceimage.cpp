/*
 * Converts a solid-modeller face into a general surface blob and holds it in one process-wide
 * buffer, with a descriptor beside it, until it is copied out. A build first drops the held image,
 * then tries up to three conversions in turn, stamps area and closure on the result and publishes
 * it. Callers build, ask the size and copy, in that order, and two such sequences must not overlap
 * because they share the buffer.
 */
#include "sgm/toolkit/sgmfaceimage.h"

#include <cstring>

#include "geom/build/surfclosure.h"
#include "geom/eval/geotol.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmgensurf.h"
#include "sgm/toolkit/sgmtkmeasure.h"

namespace {

constexpr int32_t kFiCadFace = 1010;
constexpr int32_t kFiTrimmed = 1002;

SgmFaceImageHooks gFiHooks;
SgmGenSurfaceImage gFiImage;
std::vector<int32_t> gFiBuffer;  // the image the descriptor names
int gFiKeep = 0;

// Swapping with an empty vector frees the storage, which clear would keep, and the fresh
// descriptor drops its pointer to it.
void fiRelease() {
  std::vector<int32_t>().swap(gFiBuffer);
  gFiImage = SgmGenSurfaceImage();
}

// The modeller tools' exact conversion when they have filled it, else the
// image over the face's own surface with its loops in Hermite segments.
int fiExact(const int32_t* face, std::vector<int32_t>* out) {
  return gFiHooks.exact ? gFiHooks.exact(face, out) : SgmCadFaceTrimmedImage(face, out);
}

// A usable converted blob: at least a header and its length word within
// what was delivered.
bool fiUsable(const std::vector<int32_t>& b) {
  return b.size() > 5 && b[1] > 5 && static_cast<size_t>(b[1]) <= b.size();
}

}  // namespace

void SgmFaceImageSetHooks(const SgmFaceImageHooks& hooks) { gFiHooks = hooks; }

SgmGenSurfaceImage* SgmGenSurfaceDescriptor() { return &gFiImage; }

int SgmGenSurfaceBuild(int mode, int32_t* blob) {
  gFiKeep = mode == 2 ? 1 : 0;
  if (mode == 2) mode = 0;
  fiRelease();
  if (mode != 0) return 0;
  if (blob == nullptr || blob[0] != kFiCadFace) return SGM_STS_GEN_SURFACE_FAILED;
  std::vector<int32_t> converted;
  bool got = false;
  // Mode 2 passes over the exact conversion here and goes to the fit first; it can still come back
  // to it below.
  if (gFiKeep == 0) {
    const int rc = fiExact(blob, &converted);
    // Memory exhaustion ends the build at once, where other failures fall through to the next
    // conversion.
    if (rc == SGM_STS_GEN_SURFACE_NO_MEMORY) return SGM_STS_GEN_SURFACE_NO_MEMORY;
    got = rc == 0 && fiUsable(converted);
  }
  if (!got) {
    converted.clear();
    got = gFiHooks.fit && gFiHooks.fit(0, blob, &converted) == 0 && fiUsable(converted);
  }
  if (!got) {
    converted.clear();
    // The last resort runs the exact conversion again and has its result refitted; only a 1002
    // blob is accepted for that.
    if (fiExact(blob, &converted) != 0 || !fiUsable(converted) || converted[0] != kFiTrimmed)
      return SGM_STS_GEN_SURFACE_FAILED;
    float tol = SGM_GEO_TOL_FALLBACK;
    const int quiet = 0;
    if (APP_DB_GET_GEO_TOL(&quiet, &tol) != 0) tol = SGM_GEO_TOL_FALLBACK;
    std::vector<int32_t> refitted;
    if (!gFiHooks.refit || gFiHooks.refit(converted.data(), tol, &refitted) != 0 || !fiUsable(refitted))
      return SGM_STS_GEN_SURFACE_FAILED;
    converted.swap(refitted);
  }
  // The area is asked of the face, not of the converted blob, and starts as -1 in case none is
  // delivered.
  float area = -1.0f;
  (void)SgmGetSurfaceAreaCached(blob, &area);
  GeomBlobSetReal(converted.data(), GEOM_SURFACE_AREA, area);
  int closedU = 0, closedV = 0;
  SGM_SURFACE_IS_CLOSED_UV(converted.data(), &closedU, &closedV);
  converted[GEOM_SURFACE_CLOSED_U] = closedU;
  converted[GEOM_SURFACE_CLOSED_V] = closedV;
  // Cuts off words delivered beyond the blob's own length, say 300 down to 280, so that buffer and
  // size agree.
  converted.resize(static_cast<size_t>(converted[1]));
  const int fitted = gFiImage.fitted;
  gFiBuffer.swap(converted);
  gFiImage.size = 4 * gFiBuffer[1];
  // Taken after the swap, as it must point into the storage gFiBuffer now owns.
  gFiImage.address = gFiBuffer.data();
  gFiImage.fitted = fitted;
  return 0;
}

int SgmGenSurfaceSize() { return gFiImage.address ? gFiImage.size : 0; }

void SgmGenSurfaceCopy(int capacity, int32_t* buffer, int* status) {
  *status = 1;
  if (gFiImage.address && gFiImage.size <= capacity) {
    std::memcpy(buffer, gFiImage.address, static_cast<size_t>(gFiImage.size));
    *status = 0;
  }
  // Mode 1 only releases, so a second copy without a new build gives status 1.
  SgmGenSurfaceBuild(1, nullptr);
}

int SgmGenSurfaceKeepFlag() { return gFiKeep; }

int SgmGenSurfaceBuildF(const int* mode, int32_t* blob) { return SgmGenSurfaceBuild(*mode, blob); }

int SgmGenSurfaceSizeF() { return SgmGenSurfaceSize(); }

void SgmGenSurfaceCopyF(const int* capacity, int32_t* buffer, int* status) {
  SgmGenSurfaceCopy(*capacity, buffer, status);
}
