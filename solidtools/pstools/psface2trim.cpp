// The face to trimmed surface driver.
#include "solidtools/pstools/psface2trim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geom/math/blobheader.h"
#include "sgm/sgmcadtag.h"
#include "sgm/toolkit/sgmbuildshims.h"
#include "sgm/toolkit/sgmfaceimage.h"
#include "sgm/toolkit/sgmtkmeasure.h"
#include "solidtools/pstools/psexact.h"
#include "solidtools/pstools/psfit.h"
#include "solidtools/pstools/psmodutil.h"
#include "utilities/memory/mem.h"

namespace {

// The buffer the last conversion stored in the image.
int32_t* gF2tHeld = nullptr;

}  // namespace

int PSFace2TrimSf(int release, const int32_t* face) {
  // The old buffer goes and the image is emptied before anything can fail, so every early return
  // leaves an empty image and not one pointing at freed memory.
  MEM_FREE(MEM_APPL_SGM, gF2tHeld);
  gF2tHeld = nullptr;
  *SgmGenSurfaceDescriptor() = SgmGenSurfaceImage();
  if (release != 0) return 0;
  if (!face || face[0] != 1010) return 1;
  int32_t* result = nullptr;
  const int exact = PSFace2TrimSfOtsExact(face, &result);
  const int fit = exact != 0 ? PSFace2TrimSfTryFit(0, face, &result) : 0;
  if (std::getenv("PS2TS")) {
    int psId = 0, sfId = 0;
    if (SgmBlobGetCadTag(face, &psId) != 0)
      psId = 0;
    else if (SgmBlobGetModelTagEntity(face, &sfId) != 0)
      sfId = 0;
    if (exact == 0) {
      std::printf("*** Convert ParaSolidFace to TrimSurfaceOTS \"Exact\" Successful! -- psId=%d  sfId=%d\n", psId,
                  sfId);
    } else if (fit == 0) {
      std::printf("*** Convert ParaSolidFace to TrimSurface \"Fit\" Successful! -- psId=%d  sfId=%d\n", psId, sfId);
    } else {
      std::printf("*** Convert ParaSolidFace to TrimSurface FAILED! -- psId=%d  sfId=%d\n", psId, sfId);
      std::printf("*** Exact_Failure_Code=%d   Fit_Failue_Code=%d\n", exact, fit);
    }
  }
  // fit is also 0 when it was not tried, so only both codes together mean that there is no result.
  if (exact != 0 && fit != 0) {
    MEM_FREE(MEM_APPL_SGM, result);
    return 1;
  }
  // The area call gets a copy, so whatever it may write into the blob does not reach the caller's
  // face. face[1] is the blob's length in words.
  std::vector<int32_t> faceCopy(face, face + face[1]);
  float area = -1.0f;
  PsSurfaceAreaCached(faceCopy.data(), &area);
  GeomBlobSetReal(result, GEOM_SURFACE_AREA, area);
  int closedU = 0, closedV = 0;
  SURFACE_CLOSURE_TEST_SHIM(result, &closedU, &closedV);
  result[GEOM_SURFACE_CLOSED_U] = closedU;
  result[GEOM_SURFACE_CLOSED_V] = closedV;
  // Read after the area and closure flags are in place, so the held copy includes them. A length
  // of 100 words makes a buffer of 400 bytes.
  const int words = result[1];
  auto* held = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(words) * 4u));
  if (!held) {
    MEM_FREE(MEM_APPL_SGM, result);
    return 1;
  }
  std::memcpy(held, result, static_cast<std::size_t>(words) * 4u);
  MEM_FREE(MEM_APPL_SGM, result);
  // gF2tHeld and the image share one buffer, which the next call frees, a release call included.
  // Readers must copy the data out before then.
  gF2tHeld = held;
  SgmGenSurfaceImage* image = SgmGenSurfaceDescriptor();
  image->size = words * 4;
  image->address = held;
  return 0;
}
