/*
 * Maps shape codes to natural dimensions and centroids, and derives a shape from a dimension and
 * edge count to look up its topology code. The functions keep no state; the centroid table is
 * indexed by shape code less one.
 */
#include "fem/elemtopo.h"

#include "db/fem/elem/elemtopcache.h"

namespace {

constexpr float elemTopoCentroids[8][4] = {
    {0.f, 0.f, 0.f, 0.f},
    {0.5f, 0.f, 0.f, 0.f},
    {1.f / 3.f, 1.f / 3.f, 0.f, 0.f},
    {0.5f, 0.5f, 0.f, 0.f},
    {0.25f, 0.25f, 0.25f, 0.25f},
    {0.f, 0.f, 0.f, 0.f},
    {1.f / 3.f, 1.f / 3.f, 1.f / 3.f, 0.5f},
    {0.5f, 0.5f, 0.5f, 0.f},
};

}  // namespace

int ElemTopoDimension(int shape) {
  switch (shape) {
    case ELEM_SHAPE_POINT:
    case ELEM_SHAPE_BAR:
      return 1;
    case ELEM_SHAPE_TRIANGLE:
    case ELEM_SHAPE_QUAD:
      return 2;
    case ELEM_SHAPE_TET:
    case ELEM_SHAPE_WEDGE:
    case ELEM_SHAPE_HEX:
      return 3;
    default:
      return shape;
  }
}

void ElemTopoShapeInfo(int shape, float centroid[4]) {
  // A code outside 1-8 has no centroid: the origin.
  const float* row = elemTopoCentroids[shape >= 1 && shape <= 8 ? shape - 1 : 0];
  for (int i = 0; i < 4; ++i) centroid[i] = row[i];
}

int ElemTopoCodeFromCounts(int dimension, int nodeCount, int /*corners*/, int /*midEdges*/, int /*midFaces*/,
                           int /*midBodies*/, int edgeCount, int /*faceCount*/, int* code) {
  int shape = dimension;
  if (dimension == 0 || dimension == 1) {
    // No edge gives 1, a point; one edge gives 2, a bar.
    shape = edgeCount + 1;
  } else if (dimension == 2) {
    shape = edgeCount;
  } else if (dimension == 3) {
    // A tetrahedron has 6 edges, a wedge 9 and a hexahedron 12, so the limits 8 and 11 separate
    // them.
    shape = edgeCount <= 8 ? ELEM_SHAPE_TET : edgeCount <= 11 ? ELEM_SHAPE_WEDGE : ELEM_SHAPE_HEX;
  }
  return FemGetKorvin25Etop(shape, nodeCount, code) == 0 ? 0 : 1;
}
