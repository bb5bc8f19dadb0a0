#include "sgm/toolkit/sgmdbgensurf.h"

#include <vector>

#include "sgm/sgmdbread.h"
#include "sgm/toolkit/sgmfaceimage.h"

namespace {

constexpr int32_t kGenSurfCadFace = 1010;
constexpr int32_t kGenSurfCadParent = 1035;
constexpr int kGenSurfTypeSurface = 3;

// Looks the surface up; for a CAD face builds its image from a copy of the
// stored blob (the build may cache the face's area in the blob it reads).
int genSurfBuild(int id, bool* cad) {
  const int32_t* stored = nullptr;
  if (const int st = SgmUGetSurfaceBlobById(id, &stored)) return st;
  *cad = stored[0] == kGenSurfCadFace || stored[0] == kGenSurfCadParent;
  if (!*cad) return 0;
  int words = 0, st = 0;
  SgmDbGetBlobSize(kGenSurfTypeSurface, id, &words, &st);
  if (st != 0) return st;
  std::vector<int32_t> face(stored, stored + words);
  return SgmGenSurfaceBuild(0, face.data());
}

}  // namespace

int SgmDbGetGenSurfaceSize(int id, int* size) {
  bool cad = false;
  if (const int st = genSurfBuild(id, &cad)) return st;
  if (cad) {
    *size = SgmGenSurfaceSize() / 4;
    return 0;
  }
  int words = 0, st = 0;
  SgmDbGetBlobSize(kGenSurfTypeSurface, id, &words, &st);
  if (st == 0) *size = words;
  return st;
}

int SgmDbGetGenSurface(int id, int size, int32_t* buffer) {
  bool cad = false;
  if (const int st = genSurfBuild(id, &cad)) return st;
  if (!cad) {
    int st = 0;
    SgmDbGetSurface(id, size, buffer, &st);
    return st;
  }
  const int words = SgmGenSurfaceSize() / 4;
  if (words > size) {
    SgmGenSurfaceBuild(1, nullptr);
    return SGM_STS_BUFFER_TOO_SMALL;
  }
  int st = 0;
  SgmGenSurfaceCopy(4 * words, buffer, &st);
  return st == 0 ? 0 : SGM_STS_BUFFER_TOO_SMALL;
}
