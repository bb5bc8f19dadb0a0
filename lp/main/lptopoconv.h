// Geometric topology converter: a geometry pick record naming an unlabelled
// topological entity (negated id) becomes its nearest labelled parent with
// topological positions.
#pragma once

struct LpPickRecord;

constexpr int LP_STS_TOPO_VERTEX_UNUSED = 14000283;
constexpr int LP_STS_TOPO_VERTEX_NO_MEMORY = 14000284;
constexpr int LP_STS_TOPO_VERTEX_NOT_ON_CURVE = 14000285;
constexpr int LP_STS_TOPO_EDGE_UNUSED = 14000286;
constexpr int LP_STS_TOPO_EDGE_NO_MEMORY = 14000287;
constexpr int LP_STS_TOPO_EDGE_NOT_ON_FACE = 14000288;
constexpr int LP_STS_TOPO_FACE_UNUSED = 14000289;
constexpr int LP_STS_TOPO_FACE_NO_MEMORY = 14000290;
constexpr int LP_STS_TOPO_FACE_NOT_ON_SOLID = 14000291;
constexpr int LP_STS_TOPO_BODY_UNLABELLED = 14000292;

// 0 when the record names a labelled entity (a subclass outside 1..8 is left
// alone), else a status with the record unchanged.
int LpGeometricTopologyConverter(LpPickRecord* record);
