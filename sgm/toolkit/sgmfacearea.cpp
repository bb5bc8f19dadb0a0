#include "sgm/toolkit/sgmfacearea.h"

#include <cstring>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmmassprop.h"

void SURFACE_AREA_INTEGRAND(const float* record, float* value) { SRF_INTEGRAND_AREA(record, value); }

void PsFaceAreaCached(int32_t* blob, int* status, float* area) {
  constexpr int kAreaWord = 26;
  float cached;
  std::memcpy(&cached, blob + kAreaWord, sizeof cached);
  if (cached >= 0.0f) return;
  int tag = 0;
  if (int rc = SgmBlobGetCadTag(blob, &tag)) {
    *status = rc;
    return;
  }
  double amount = 0.0, mass = 0.0, cog[3], inertia[9];
  if (int rc = PK_TOPOL_eval_mass_props(1, &tag, 0.0, &amount, &mass, cog, inertia, nullptr)) {
    *status = rc;
    return;
  }
  const float value = static_cast<float>(amount);
  std::memcpy(blob + kAreaWord, &value, sizeof value);
  *area = value;
  *status = 0;
}

int SgmPsSurfaceAreaF(int32_t* blob, int* status, float* area) {
  PsFaceAreaCached(blob, status, area);
  return 0;
}
