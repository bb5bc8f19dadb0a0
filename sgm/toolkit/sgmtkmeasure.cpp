#include "sgm/toolkit/sgmtkmeasure.h"

#include "geom/math/blobheader.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmsurface.h"

namespace {

constexpr int kTkAreaWord = 26;
constexpr int kTkNoSurface = 13000122;

// Word 26, or the area computed from the blob and kept there; -1 when it
// cannot be computed (nothing kept).
float tkBlobArea(int32_t* blob) {
  const float cached = GeomBlobReal(blob, kTkAreaWord);
  if (cached >= 0.0f) return cached;
  const double area = SgmBlobSurfaceArea(blob);
  if (!(area >= 0.0)) return -1.0f;
  GeomBlobSetReal(blob, kTkAreaWord, static_cast<float>(area));
  return static_cast<float>(area);
}

}  // namespace

int SgmGetSurfaceAreaCached(int32_t* blob, float* area) {
  const float cached = GeomBlobReal(blob, kTkAreaWord);
  if (cached >= 0.0f) {
    *area = cached;
    return 0;
  }
  // A surface reference names its stored surface after the header, and a
  // solid-modeller face stands for the stored surface of its model tag; the
  // same words of any other blob are geometry data.
  int id = 0;
  if (blob[0] == SGM_FORM_SURFACE_REFERENCE) {
    const int h = blob[GEOM_BLOB_BODY_START];
    id = h >= 1 && h < blob[GEOM_BLOB_LENGTH] ? blob[h] : 0;
  } else if (SgmBlobIsCadLinked(blob) && blob[0] != 112 && SgmBlobGetModelTagEntity(blob, &id) != 0) {
    id = 0;
  }
  if (id > 0) {
    const int st = SgmGetSurfaceArea(id, area);
    if (st == 0) return 0;
    *area = -1.0f;
    if (st != kTkNoSurface) return st;
  }
  *area = tkBlobArea(blob);
  return 0;
}

int SgmGetSurfaceAreaOfBlob(int32_t* blob, float* area) {
  *area = tkBlobArea(blob);
  return 0;
}
