// Geometry of one element at points given by natural coordinates: the
// isoparametric map over the element's shape functions, with its
// derivatives.
#pragma once

// Coordinates (3 per location) of `locations` points of an element of the
// topology, given by their natural coordinates (3 per location, the
// components past the topology's dimension not read), from the element's
// node coordinates (3 per node, in node order). useFlags[k] == 0 marks a
// node the element lacks; the map completes it from the nodes it has.
// derivatives, when not null, receives 9 reals per location: the columns
// of the map's derivatives along u, v and w (dx/du, dy/du, dz/du, then
// along v, then along w); the columns past the dimension are zero.
// 0, or the status of the topology's layout lookup (1 for a topology
// without a layout, -999 for one outside the layout table, or a database
// status).
int FldElemGeometry(int topology, int nodeCount, const int* useFlags, const float* coords, int locations,
                    const float* natural, float* xyz, float* derivatives);
