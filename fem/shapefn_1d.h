// One-dimensional interpolation factors on [0, 1] shared by the element
// shape-function sets.
#pragma once

namespace elemshape {

// Linear factor of node k (position k) at t.
inline float lin(int k, float t) { return k == 0 ? 1.f - t : t; }
// Quadratic factor of the node at position k/2.
inline float quad(int k, float t) {
  switch (k) {
    case 0:
      return (1.f - t) * (1.f - 2.f * t);
    case 1:
      return 4.f * t * (1.f - t);
    default:
      return t * (2.f * t - 1.f);
  }
}
// Cubic factor of the node at position k/3.
inline float cubic(int k, float t) {
  switch (k) {
    case 0:
      return 0.5f * (1.f - t) * (1.f - 3.f * t) * (2.f - 3.f * t);
    case 1:
      return 4.5f * t * (1.f - t) * (2.f - 3.f * t);
    case 2:
      return 4.5f * t * (1.f - t) * (3.f * t - 1.f);
    default:
      return 0.5f * t * (3.f * t - 1.f) * (3.f * t - 2.f);
  }
}
// Factor of a Lagrange grid of `order` points per axis (2, 3 or 4).
inline float lagrange(int order, int k, float t) {
  return order == 2 ? lin(k, t) : order == 3 ? quad(k, t) : cubic(k, t);
}
// Grid index of a coordinate on a grid of `order` points per axis.
constexpr int gridIndex(float c, int order) { return static_cast<int>(c * static_cast<float>(order - 1) + 0.5f); }

}  // namespace elemshape
