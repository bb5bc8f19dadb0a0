// By-value shims of the surface minimum-distance kernel's entries: the
// point, the blob, (u, v) in and out and the result pass as they are; E7
// takes its size tolerance by value. Nothing is checked or reported here.
#pragma once

#include <cstdint>

void MDPTSF_KERNEL_E2_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result);
void MDPTSF_KERNEL_E4_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result);
void MDPTSF_KERNEL_E7_SHIM(const double* point, const int32_t* blob, double* u, double* v, double sizeTol,
                           double* result);
void MDPTSF_KERNEL_E8_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result);
