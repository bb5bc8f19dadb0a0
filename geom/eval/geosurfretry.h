// Surface evaluation that retries with perturbed parameters where the
// surface is degenerate (a pole, a collapsed edge), so that the first
// derivatives it returns span a tangent plane wherever they can.
#pragma once

#include <cstdint>

// The measure the retry needs from the geometry services above the
// evaluators: the area of a surface blob (its cached word 26, else
// computed); 0 on success. An empty entry answers as if the area could not
// be read. The geometry tolerance comes through the evaluators' table.
struct SrfevlRetryHooks {
  int (*surfaceArea)(const int32_t* blob, float* area) = nullptr;
};

void SrfevlSetRetryHooks(const SrfevlRetryHooks& hooks);
// The area of a surface blob through the table's entry: 0 with the area;
// without an entry, the cached word 26 when not negative (0), else 1.
int SrfevlSurfaceArea(const int32_t* blob, float* area);

// SrfevlDbl at (u, v) clamped to [0, 1]. Where |Su x Sv| is below
// min(1e-6, 0.01 x tolerance) (tolerance 0.005 when it cannot be read), the
// surface is evaluated again with both parameters moved inward by the step
// m (0.0001 / area clamped to 0.0001..0.1 when the area exceeds 0.001, else
// 0.1; 0.0001 when the area cannot be had); if still degenerate, once more
// with the parameter of the longer derivative moved by 2m from (u, v), and
// the difference quotient of the points replaces the other derivative. The
// point is always that of (u, v); the other vectors are those of the last
// evaluation. Returns 0; 1 when an evaluation failed; 2 when the replaced
// derivative is shorter than 1e-8.
int SrfevlDblRetry(const int32_t* blob, double u, double v, int order, double* result);
int SrfevlDblRetryShim(const int32_t* blob, double u, double v, int order, double* result);
