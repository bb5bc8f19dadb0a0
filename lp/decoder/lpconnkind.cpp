// Connector kinds of the pick-list filters.
#include "lp/decoder/lpconnkind.h"

#include "db/fem/conn/dbconn.h"

namespace {

// Translates between connector kinds 1 to 3 and stored connector types, using the kind as the
// table index; slot 0 is a filler.
constexpr int lpConnStoredType[4] = {0, DB_CONN_FASTENER, DB_CONN_KIND_30, DB_CONN_SPOT_WELD};

}  // namespace

int LpConnectorKind(int connectorId, int* kind) {
  *kind = 0;
  KdbRef<Connector> connector;
  if (int st = DbLookupConnector(connector, connectorId)) return st;
  for (int k = 1; k <= 3; ++k) {
    if (connector->type_id() == lpConnStoredType[k]) {
      *kind = k;
      return 0;
    }
  }
  return DB_STS_CONN_NOT_SUPPORTED;
}

std::unordered_set<int> LpConnectorIdsOfKind(int kind) {
  std::unordered_set<int> ids;
  // Keeps the table index in range; a bad kind gives an empty set, as does a walk that cannot
  // start.
  if (kind < 1 || kind > 3) return ids;
  int id = 0;
  if (DbGetConnectorId(&id, 1, lpConnStoredType[kind]) != 0) return ids;
  while (DbGetConnectorId(&id, 0, lpConnStoredType[kind]) == 0) ids.insert(id);
  return ids;
}
