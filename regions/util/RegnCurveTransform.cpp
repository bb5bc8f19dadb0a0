// Curve placement read.
#include "regions/util/RegnCurveTransform.h"

#include <cstdint>
#include <cstring>

#include "db/geometry/geomlabel.h"
#include "sgm/sgmdbread.h"

// Reads a curve's placement from its stored geometry: it fetches the words, checks their number
// and only then copies, so every failure returns before placement is written.
int SgmDbGetCurveTransform(int curveId, float placement[12]) {
  constexpr int kPlacementWord = 6;
  constexpr int kPlacementWords = 12;
  const int32_t* blob = nullptr;
  if (int st = DbGetCurveBlob(curveId, &blob)) return st;
  int words = 0;
  int status = 0;
  SgmDbGetBlobSize(2, curveId, &words, &status);
  if (status != 0) return status;
  // The last word copied has index 17, so 18 words are needed.
  if (words < kPlacementWord + kPlacementWords) return SGM_STS_NO_BLOB;
  static_assert(sizeof(float) == sizeof(int32_t), "placement words are 32 bits");
  std::memcpy(placement, blob + kPlacementWord, kPlacementWords * sizeof(float));
  return 0;
}
