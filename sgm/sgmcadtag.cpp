#include "sgm/sgmcadtag.h"

namespace {

constexpr int32_t kFormCadCurve = 112;
constexpr int32_t kFormCadFace = 1010;
constexpr int32_t kFormCadFaceTrim = 1035;

bool isCadFace(const int32_t* blob) { return blob[0] == kFormCadFace || blob[0] == kFormCadFaceTrim; }

}  // namespace

int SgmBlobIsCadLinked(const int32_t* blob) { return blob && (blob[0] == kFormCadCurve || isCadFace(blob)) ? 1 : 0; }

int SgmBlobIsForm1035(const int32_t* blob) { return blob && blob[0] == kFormCadFaceTrim ? 1 : 0; }

int SgmBlobGetCadTag(const int32_t* blob, int* tag) {
  if (!blob) return SGM_STS_NOT_CAD_FORM;
  if (blob[0] == kFormCadCurve) {
    *tag = blob[21];
    return 0;
  }
  if (isCadFace(blob)) {
    *tag = blob[blob[5] - 1];
    return 0;
  }
  return SGM_STS_NOT_CAD_FORM;
}
