/*
 * Builds the map of one element from its nodes in double precision, then evaluates it at each
 * location and narrows the positions, and the derivatives if wanted, to single.
 */
#include "fields/femeval/fldelemgeom.h"

#include "fem/elemmap.h"

int FldElemGeometry(int topology, int nodeCount, const int* useFlags, const float* coords, int locations,
                    const float* natural, float* xyz, float* derivatives) {
  // Keeps the copy below within the fixed array.
  if (nodeCount < 0 || nodeCount > FEM_ELEM_MAP_MAX_GRID) return 1;
  double nodes[3 * FEM_ELEM_MAP_MAX_GRID];
  for (int k = 0; k < nodeCount; ++k) {
    // The slots of lacking nodes stay uninitialised, so the map has to be built with the same
    // flags.
    if (useFlags && useFlags[k] == 0) continue;
    for (int c = 0; c < 3; ++c) nodes[3 * k + c] = coords[3 * k + c];
  }
  FemElemMap map;
  const int status = FemElemMapBuildTopology(topology, nodeCount, nodes, useFlags, &map);
  if (status != 0) return status;
  for (int p = 0; p < locations; ++p) {
    const double u[3] = {natural[3 * p], natural[3 * p + 1], natural[3 * p + 2]};
    double x[3], d[3][3];
    FemElemMapEval(map, u, x, derivatives ? d : nullptr);
    for (int c = 0; c < 3; ++c) xyz[3 * p + c] = static_cast<float>(x[c]);
    if (!derivatives) continue;
    // Nine reals per location, the direction varying slowest: dy/dv is at 3 * 1 + 1 = 4.
    float* out = derivatives + 9 * p;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) out[3 * k + c] = static_cast<float>(d[k][c]);
  }
  return 0;
}
