/*
 * Supplies the area integration's integrand by forwarding to SRF_INTEGRAND_AREA.
 */
#include "sgm/toolkit/sgmfacearea.h"

#include "sgm/sgmmassprop.h"

void SURFACE_AREA_INTEGRAND(const float* record, float* value) { SRF_INTEGRAND_AREA(record, value); }
