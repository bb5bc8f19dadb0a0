// Nearest points on surfaces: the single-precision entries over the
// minimum-distance kernel, with the trimming step of the MDPTSG entries.

#include "sgm/sgmsurface.h"

namespace {

enum class SrfnKernel { E3, E4, E9, E10 };

void srfnNearest(const float* point, const int32_t* blob, const MemWordIndex* handle, SrfnKernel kernel, bool trim,
                 int values, float* u, float* v, float* result) {
  const double p[3] = {point[0], point[1], point[2]};
  double du = *u, dv = *v, r[SGM_SURFACE_RESULT_DOUBLES] = {};
  switch (kernel) {
    case SrfnKernel::E3:
      MDPTSF_KERNEL_E3(p, blob, handle, &du, &dv, r);
      break;
    case SrfnKernel::E4:
      MDPTSF_KERNEL_E4(p, blob, &du, &dv, r);
      break;
    case SrfnKernel::E9:
      MDPTSF_KERNEL_E9(p, blob, handle, &du, &dv, r);
      break;
    case SrfnKernel::E10:
      MDPTSF_KERNEL_E10(p, blob, &du, &dv, r);
      break;
  }
  if (trim && blob[0] == SGM_SURFACE_FORM_TRIMMED) {
    const float fu = static_cast<float>(du), fv = static_cast<float>(dv);
    int code = 0;
    IN_OUT_ON(blob, &fu, &fv, &code);
    if (code < -10) {
      double uo = du, vo = dv, t = 0.0;
      int loop = 0, segment = 0, status = 0;
      const int order = 1;
      CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &du, &dv, &uo, &vo, &t, &loop, &segment);
      SRFEVL_DBL(blob, &uo, &vo, &order, r, &status);
      du = uo, dv = vo;
    }
  }
  for (int k = 0; k < values; ++k) result[k] = static_cast<float>(r[k]);
  *u = static_cast<float>(du), *v = static_cast<float>(dv);
}

}  // namespace

void SGM_NEAREST_POINT_ON_SURFACE(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, false, 12, u, v, result);
}
void SGM_MDPTSFX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, false, 12, u, v, result);
}
void SGM_MDPTSFQ(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, false, 12, u, v, result);
}
void SGM_MDPTSFQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E3, false, 12, u, v, result);
}
void SGM_NEAREST_POINT_ON_SURFACE1(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, true, 12, u, v, result);
}
void SGM_MDPTSGX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, true, 12, u, v, result);
}
void SGM_MDPTSGQ(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, true, 12, u, v, result);
}
void SGM_MDPTSGQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E3, true, 12, u, v, result);
}
void SGM_MDPTSF_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, false, 3, u, v, result);
}
void SGM_MDPTSFX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, false, 3, u, v, result);
}
void SGM_MDPTSFQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, false, 3, u, v, result);
}
void SGM_MDPTSFQX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                     float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E3, false, 3, u, v, result);
}
void SGM_MDPTSG_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, true, 3, u, v, result);
}
void SGM_MDPTSGX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, true, 3, u, v, result);
}
void SGM_MDPTSGQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, true, 3, u, v, result);
}
