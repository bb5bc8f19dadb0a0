// Points located in the elements of a group for the model interface: per
// point the element that holds it (or the nearest one), its local
// coordinates, distance and projected point, and the element's nodes with
// their weights at the point. Every argument by address, arrays 1-based in
// the caller's terms.
#pragma once

constexpr int DBI_STS_NO_GROUP_ELEMS = 30001412;
constexpr int DBI_STS_GROUP_ELEMS_TOPOLOGY = 30001414;

// Settings of the location: extrapolation option, replaced coordinate
// (0 none, 1-3) and frame id (above 0: the points are in that frame's own
// form).
struct DbiGroupElemsSettings {
  int option = 1;
  int nvar = 0;
  int frame = 0;
};

// The ten outputs, q entries per point unless said otherwise.
struct DbiGroupElemsOutputs {
  int* elemIds;          // element id per point, 0 when none was found
  float* local;          // local coordinates, 3 per point
  float* distance;       // distance to the element, -1 when none
  float* projected;      // nearest point of the element, 3 per point
  int* outside;          // 1 when the point lies outside its element
  int* nodeCounts;       // node count of the point's element
  int* nodeIds;          // m node slots per point (0 when empty)
  float* weights;        // m weights per point
  int* beyondTolerance;  // count of points beyond the distance tolerance
  int* withoutElement;   // count of points without an element
};

// *q points of *kind values each (3, else 30001423) located in the
// elements of group *groupId (none: 30001412) with *m node slots per element
// (fewer than an element's nodes: 30001414). 30001416 when the pool block
// cannot be had, 30001414 when the topology cannot be read, 8107002 when
// interrupted; otherwise 0 or the location's status.
int DbiEvalFieldOnGroupElems(const int* groupId, const int* q, const int* kind, const float* xyz,
                             const DbiGroupElemsSettings* settings, const int* m, const DbiGroupElemsOutputs* out);
