// Solid cells and their faces for the toolkit tests: the tricubic Bezier
// cell (form 2001) that interpolates a map of (u, v, w) at the Bernstein
// points, exact for maps of degree 1 in each parameter, and its face w = 0
// as a surface on the solid (form 1024).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "geom/build/surfaceforms.h"
#include "geom/math/blobheader.h"

namespace tksolid {

using Map = std::function<void(double, double, double, double*)>;

inline std::vector<int32_t> cellOf(const Map& map) {
  std::vector<int32_t> solid(29 + 192, 0);
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2001, 0, 0, nullptr, solid.data());
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        double p[3];
        map(i / 3.0, j / 3.0, k / 3.0, p);
        for (int c = 0; c < 3; ++c)
          GeomBlobSetReal(solid.data(), 28 + 64 * c + 16 * k + 4 * j + i, static_cast<float>(p[c]));
      }
  solid[1] = static_cast<int32_t>(solid.size());
  return solid;
}

inline std::vector<int32_t> faceOf(const Map& map) {
  const std::vector<int32_t> solid = cellOf(map);
  std::vector<int32_t> face(30 + solid.size());
  const int direction = 3;
  const float value = 0.0f;
  int status = -1;
  SURFACE_FROM_EVALUATIONS_B(solid.data(), &direction, &value, face.data(), &status);
  EXPECT_EQ(status, 0);
  return face;
}

// The flat patch x = sx u, y = sy v, z = 0.
inline std::vector<int32_t> flat(double sx = 1, double sy = 1) {
  return faceOf([=](double u, double v, double w, double* p) { p[0] = sx * u, p[1] = sy * v, p[2] = w; });
}

}  // namespace tksolid
