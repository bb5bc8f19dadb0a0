// Connector records: lookups, the shared id space, walks and counts.
#include "db/fem/conn/dbconn.h"

#include <algorithm>
#include <cstdint>

#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbrel.h"
#include "db/util/dbstatus.h"
#include "pref/env/env_pref.h"

namespace {

// One cursor serves every walk over all connectors: the spot weld, fastener, kind 30 and counting
// functions all advance it through DbGetConnectorId, so starting any of them discards the position
// of an unfinished one. active tells a started walk from one that never began or has reached its
// end.
struct ConnWalk {
  KdbIter<Connector> it;
  bool active = false;
} connWalk;

// Group walks have their own cursor, so they can be interleaved with a walk over all connectors,
// but not with each other.
KdbIter<Connector> connGroupWalk;

// A preference that cannot be read counts as not sharing: the getter must return 0 and also leave
// a nonzero value.
bool connShareIdSpace() {
  int on = 0;
  return EnvPrefGetLogical("elements_mpcs_share_id_space", &on) == 0 && on != 0;
}

// True when the owner of the entity list is a connector.
bool connOwnsList(const KdbRef<SimEntities>& list) {
  // A list may be null, have no owner, or be owned by something else, for which asConnector gives
  // a null reference. All three answer false.
  if (list.isNull()) return false;
  const KdbRef<SimBase> owner = list->itsOwner();
  return !owner.isNull() && !owner->asConnector().isNull();
}

// Connector entity lists that reference the entity.
int connListsOwnedByConnectors(const SimEntity& entity) {
  // Counts lists, not distinct owners: two lists of one connector that both hold the entity add 2.
  int n = 0;
  KdbIter<SimEntities> it;
  KdbResult r = entity.entities().initIterator(it);
  KdbRef<SimEntities> list;
  // r carries the result of starting the cursor and then of each step, so a failed start skips the
  // loop, and the end or an error leaves it with the count reached so far.
  while (r.isOk() && (r = it.next(list)).isOk())
    if (connOwnsList(list)) ++n;
  it.empty();
  return n;
}

// Ids of the connectors owning entity lists that reference the entity, at
// most max of them; their number.
int connOwnersOf(const SimEntity& entity, int max, int* ids) {
  int n = 0;
  KdbIter<SimEntities> it;
  KdbResult r = entity.entities().initIterator(it);
  KdbRef<SimEntities> list;
  // The limit is tested before the next fetch, so a max of 0 writes nothing and a full array is
  // never overrun.
  while (n < max && r.isOk() && (r = it.next(list)).isOk())
    if (connOwnsList(list)) ids[n++] = list->itsOwner()->asConnector()->id();
  it.empty();
  return n;
}

// Counts by running the shared walk to its end, which costs a caller in the middle of its own walk
// its place.
int connCountKind(int kind, int* count) {
  *count = 0;
  int id = 0;
  (void)DbGetConnectorId(&id, 1, kind);
  while (DbGetConnectorId(&id, 0, kind) == 0) ++*count;
  return 0;
}

}  // namespace

int DbLookupConnector(KdbRef<Connector>& connector, int id) {
  const KdbResult r = Connector::lookup(connector, id);
  if (r == KdbResult(kdbNotFound)) return DB_STS_CONN_NOT_FOUND;
  return r.isOk() ? 0 : r.value();
}

int DbConnectorExists(int id) {
  try {
    KdbRef<Connector> connector;
    const KdbResult r = Connector::lookup(connector, id);
    // Callers should compare with 1 instead of testing for nonzero, since a lookup that fails for
    // another reason than a missing row can return its status.
    if (r.isOk()) return 1;
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - Connector table",
                            "DbAlert during select - Connector table", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

bool DbConnectorOrMpcIdInUse(int id) {
  KdbRef<Connector> connector;
  if (Connector::lookup(connector, id).isOk()) return true;
  if (!connShareIdSpace()) return false;
  int exists = 0;
  (void)DbFMpcExist(1, &id, &exists);
  return exists != 0;
}

int DbGetMaxConnectorId(int* id) {
  *id = 0;
  Connectorid key;
  KdbRef<Connector> last;
  // An empty table is not an error here: not found returns 0 and leaves the id at 0.
  const KdbResult r = Connector::lookupMax(key, 0, last);
  if (r.isOk()) {
    *id = last->id();
    return 0;
  }
  return r == KdbResult(kdbNotFound) ? 0 : r.value();
}

int DbGetLatestElemId(int* id) {
  // If the latest element label is 100 and a connector holds 101, ids beyond the elements are in
  // use and the overall maximum is returned; with 101 free the answer is 100.
  const int latest = dbRel(DB_REL_ELEMENT)->latestLabel;
  if (DbConnectorOrMpcIdInUse(latest + 1)) return DB_GET_MAX_ENTITY_ID(id);
  *id = latest;
  return 0;
}

// The kind is not remembered between calls, so each next call must pass the one it wants. A
// restart uses neither id nor kind.
int DbGetConnectorId(int* id, int restart, int kind) {
  if (restart) {
    // An unfinished walk still holds its cursor, which is released before the iterator is started
    // again.
    if (connWalk.active) connWalk.it.empty();
    const KdbResult r = Connector::getAll(connWalk.it);
    DbLastSqlCode = r.SQLCode();
    connWalk.active = true;
    return 0;
  }
  if (!connWalk.active) return DB_STS_CONN_NO_WALK;
  KdbRef<Connector> connector;
  KdbResult r;
  // Connectors of other kinds are skipped within one call: with kind 20 and stored kinds 10, 30,
  // 20, three fetches give the id of the third.
  for (;;) {
    r = connWalk.it.next(connector);
    if (!r.isOk()) break;
    if (kind == 0 || connector->type_id() == kind) {
      *id = connector->id();
      break;
    }
  }
  // The end can show up as end of cursor or as the SQL not-found code; folding them together gives
  // both the same cleanup. After it the walk is inactive, so a further next call returns 13000085
  // instead of 13000117.
  const int sql = r == KdbResult(kdbEndOfCursor) ? DB_SQL_NOT_FOUND : r.SQLCode();
  if (sql == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = sql;
    connWalk.it.empty();
    connWalk.active = false;
    return DB_STS_CONN_END_OF_WALK;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort during fetch - Connector table", "DbAlert during select - Connector table", 0);
}

// A null id is fine for the starting calls because the restart branch returns before id is
// written.
int DbGetAllConnectorIds() { return DbGetConnectorId(nullptr, 1, 0); }
int DbGetNextConnectorId(int* id) { return DbGetConnectorId(id, 0, 0); }
int DbGetAllSpotWeldIds() { return DbGetConnectorId(nullptr, 1, DB_CONN_SPOT_WELD); }
int DbGetNextSpotWeldId(int* id) { return DbGetConnectorId(id, 0, DB_CONN_SPOT_WELD); }
int DbGetAllFastenerIds() { return DbGetConnectorId(nullptr, 1, DB_CONN_FASTENER); }
int DbGetNextFastenerId(int* id) { return DbGetConnectorId(id, 0, DB_CONN_FASTENER); }
int DbGetAllKind30ConnectorIds() { return DbGetConnectorId(nullptr, 1, DB_CONN_KIND_30); }
int DbGetNextKind30ConnectorId(int* id) { return DbGetConnectorId(id, 0, DB_CONN_KIND_30); }

int DbGetConnectorIds(int capacity, int* ids) {
  (void)DbGetAllConnectorIds();
  int n = 0, id = 0;
  while (DbGetNextConnectorId(&id) == 0) {
    // Tested only once another id has been fetched, so exactly capacity connectors still succeed:
    // with capacity 3, a third connector is stored and only a fourth gives the status.
    if (n == capacity) return DB_STS_CONN_ARRAY_TOO_SMALL;
    ids[n++] = id;
  }
  std::sort(ids, ids + n);
  return 0;
}

int DbLookupGroupForConnectors(KdbRef<Group>& group, int groupId) {
  const KdbResult r = Group::lookup(group, groupId);
  if (r == KdbResult(kdbNotFound)) return DB_STS_CONN_GROUP_NOT_FOUND;
  return r.isOk() ? 0 : r.value();
}

int DbGetAllConnectorsInGroup(int groupId) {
  KdbRef<Group> group;
  if (const int st = DbLookupGroupForConnectors(group, groupId)) return st;
  // A group without connectors may report not found, which counts as a started walk.
  const KdbResult r = group->connectors().initIterator(connGroupWalk);
  if (r.isOk() || r == KdbResult(kdbNotFound)) return 0;
  return r.value();
}

int DbGetNextConnectorInGroup(int* id) {
  KdbRef<Connector> connector;
  const KdbResult r = connGroupWalk.next(connector);
  if (r.isOk()) {
    *id = connector->id();
    return 0;
  }
  // Whatever stops the walk also closes the cursor, so DbEndConnectorsInGroup is needed only by
  // callers that leave early.
  connGroupWalk.empty();
  return DB_STS_CONN_END_OF_WALK;
}

int DbEndConnectorsInGroup() {
  connGroupWalk.empty();
  return 0;
}

int DbGetConnectorIdsInGroup(int capacity, int groupId, int* ids) {
  if (DbGetAllConnectorsInGroup(groupId) != 0) return 0;
  int n = 0, id = 0;
  while (DbGetNextConnectorInGroup(&id) == 0) {
    if (n == capacity) {
      // Leaving before the end, so the cursor has to be closed here.
      connGroupWalk.empty();
      return DB_STS_CONN_ARRAY_TOO_SMALL;
    }
    ids[n++] = id;
  }
  return 0;
}

int DbCountConnectors(int* count) {
  try {
    *count = Connector::getCount();
  }
  DB_CATCH_RETURN_ZERO
  DbLastSqlCode = 0;
  return 0;
}

int DbCountSpotWelds(int* count) { return connCountKind(DB_CONN_SPOT_WELD, count); }
int DbCountFasteners(int* count) { return connCountKind(DB_CONN_FASTENER, count); }
int DbCountKind30Connectors(int* count) { return connCountKind(DB_CONN_KIND_30, count); }

int DbCountConnectorsInGroup(int groupId, int* count) {
  *count = 0;
  KdbRef<Group> group;
  if (const int st = DbLookupGroupForConnectors(group, groupId)) return st;
  *count = group->connectors().getCount();
  return 0;
}

int DbCountConnectorsOfPropRegion(int regionId, int* count) {
  *count = 0;
  KdbRef<PhysPropRegion> region;
  KdbResult r = PhysPropRegion::lookup(region, regionId);
  KdbRef<SimPid> pid;
  // Entity lists refer to the SimPid of the region, not to the region itself, hence the second
  // lookup.
  if (r.isOk()) r = SimPid::lookup(pid, region);
  if (!r.isOk()) return r.value();
  *count = connListsOwnedByConnectors(*pid);
  return 0;
}

int DbCountConnectorsAtNodes(int n, const int* nodeIds, int* counts) {
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    KdbRef<SimNode> node;
    // An id without a simulation record keeps its 0 and the batch goes on.
    if (SimNode::lookup(node, nodeIds[i]).isOk()) counts[i] = connListsOwnedByConnectors(*node);
  }
  return 0;
}

int DbCountConnectorsAtElems(int n, const int* elemIds, int* counts) {
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    KdbRef<SimElement> elem;
    if (SimElement::lookup(elem, elemIds[i]).isOk()) counts[i] = connListsOwnedByConnectors(*elem);
  }
  return 0;
}

int DbGetConnectorsOfPropRegion(int regionId, int* ids) {
  KdbRef<PhysPropRegion> region;
  KdbResult r = PhysPropRegion::lookup(region, regionId);
  KdbRef<SimPid> pid;
  if (r.isOk()) r = SimPid::lookup(pid, region);
  if (!r.isOk()) return r.value();
  (void)connOwnersOf(*pid, INT32_MAX, ids);
  return 0;
}

int DbGetConnectorsOfNodes(int n, const int* nodeIds, int capacity, int* counts, int* ids) {
  // Rows have a fixed width whatever the counts are: with capacity 4, the owners for entry 2 start
  // at ids + 8, and words past counts[2] in that row are left as they were.
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    KdbRef<SimNode> node;
    if (SimNode::lookup(node, nodeIds[i]).isOk())
      counts[i] = connOwnersOf(*node, capacity, ids + static_cast<long>(i) * capacity);
  }
  return 0;
}

int DbGetConnectorsOfElems(int n, const int* elemIds, int capacity, int* counts, int* ids) {
  for (int i = 0; i < n; ++i) {
    counts[i] = 0;
    KdbRef<SimElement> elem;
    if (SimElement::lookup(elem, elemIds[i]).isOk())
      counts[i] = connOwnersOf(*elem, capacity, ids + static_cast<long>(i) * capacity);
  }
  return 0;
}
