// By-value shims of the surface minimum-distance kernel.
#include "sgm/sgmsurfkernelshims.h"

#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfkernel.h"

// Each shim hands its arguments straight to the kernel entry it is named for. E7 alone differs:
// its tolerance arrives by value and the kernel gets the address of that parameter, which is valid
// only during the call.
void MDPTSF_KERNEL_E2_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  MDPTSF_KERNEL_E2(point, blob, u, v, result);
}

void MDPTSF_KERNEL_E4_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  MDPTSF_KERNEL_E4(point, blob, u, v, result);
}

void MDPTSF_KERNEL_E7_SHIM(const double* point, const int32_t* blob, double* u, double* v, double sizeTol,
                           double* result) {
  MDPTSF_KERNEL_E7(point, blob, u, v, &sizeTol, result);
}

void MDPTSF_KERNEL_E8_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  MDPTSF_KERNEL_E8(point, blob, u, v, result);
}
