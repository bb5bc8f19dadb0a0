// Surfaces through curves and solids between surfaces.
#include "sgm/sgmbuild.h"

#include <cstring>

#include "geom/eval/geosolid.h"
#include "sgm/sgmsurface.h"

namespace {

int32_t sgmBuildWord(float f) {
  int32_t w = 0;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// The members' total length when count blobs follow each other within the
// input words, else -1.
int sgmBuildMembers(int count, const int32_t* blobs, int inputWords) {
  int at = 0;
  for (int k = 0; k < count; ++k) {
    if (at + 2 > inputWords) return -1;
    const int32_t length = blobs[at + 1];
    if (length < 2 || length > inputWords - at) return -1;
    at += length;
  }
  return at;
}

// The header words shared by surfaces and solids: form, length, company,
// no placement, the identity matrix in words 6 to 17, the header length.
void sgmBuildHeader(int32_t form, int32_t length, int company, int32_t header, int32_t* out) {
  std::memset(out, 0, static_cast<size_t>(header - 1) * sizeof(int32_t));
  out[0] = form;
  out[1] = length;
  out[2] = company;
  out[5] = header;
  out[6] = out[11] = out[16] = sgmBuildWord(1.0f);
}

}  // namespace

void SURFACE_FROM_CURVES_SHIM(int curveCount, const int32_t* curves, int inputWords, int company, int32_t* out,
                              int room, int* status) {
  *status = 1;
  const int members = curveCount == 2 ? sgmBuildMembers(2, curves, inputWords) : -1;
  const int data = SGM_SURFACE_HEADER_LENGTH - 1;
  if (members < 0 || data + 1 + members > room) return;
  sgmBuildHeader(SGM_SURFACE_FORM_RULED, data + 1 + members, company, SGM_SURFACE_HEADER_LENGTH, out);
  out[19] = out[21] = sgmBuildWord(1.0f);
  out[26] = sgmBuildWord(-1.0f);
  out[data] = 1;  // both curves run with the surface's first parameter
  std::memcpy(out + data + 1, curves, static_cast<size_t>(members) * sizeof(int32_t));
  *status = 0;
}

void SOLID_FROM_SURFACES_SHIM(int surfaceCount, const int32_t* surfaces, int inputWords, int company, int32_t* out,
                              int room, int* status) {
  *status = 1;
  const int members =
      surfaceCount >= 2 && surfaceCount <= 25 ? sgmBuildMembers(surfaceCount, surfaces, inputWords) : -1;
  const int data = SGM_SOLID_HEADER_LENGTH - 1;
  const int length = data + 1 + surfaceCount + members;
  if (members < 0 || length > room) return;
  sgmBuildHeader(SGM_SOLID_FORM_LOFT, length, company, SGM_SOLID_HEADER_LENGTH, out);
  out[19] = out[21] = out[23] = sgmBuildWord(1.0f);
  out[data] = surfaceCount;
  for (int k = 0; k < surfaceCount; ++k)
    out[data + 1 + k] = sgmBuildWord(static_cast<float>(k) / static_cast<float>(surfaceCount - 1));
  std::memcpy(out + data + 1 + surfaceCount, surfaces, static_cast<size_t>(members) * sizeof(int32_t));
  *status = 0;
}
