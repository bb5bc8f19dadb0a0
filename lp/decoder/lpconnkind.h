// Connector kinds of the pick-list filters: 1 fastener, 2 seam weld, 3 spot
// weld (stored types 20, 30 and 10).
#pragma once

#include <unordered_set>

// 0 and the kind of a connector; a status for a missing connector or one of
// another stored type.
int LpConnectorKind(int connectorId, int* kind);
// The ids of every connector of a kind, from one walk over the connectors.
std::unordered_set<int> LpConnectorIdsOfKind(int kind);
