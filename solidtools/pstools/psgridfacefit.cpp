/*
 * Reads the four integers through their addresses, none of which may be null, and leaves all
 * checks to the fit.
 */
#include "solidtools/pstools/psgridfacefit.h"

#include "solidtools/pstools/psgridbicubic.h"

int SGM_GRID_FACE_FIT_F(const int* constraintsOn, const int* frame, const int* nu, const int* nv, const double* points,
                        int32_t* blob, const double* tangents, int16_t* flags) {
  return SgmGridSurfaceFit(*constraintsOn, *frame, *nu, *nv, points, blob, tangents, flags);
}
