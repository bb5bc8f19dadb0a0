/*
 * Stores connectors as database records, each with four collections of entities: main, side A and
 * side B arrays, and a set of the groups that hold it. insertConnector has to come first because
 * it fills the handle that the other methods work on; buildCollections then creates and sizes the
 * collections, and the add methods fill their slots. Nodes, elements, regions and groups are not
 * stored directly but through small entity records that are found or created on demand. Most
 * low-level steps return raw engine values, which the outer methods pass through
 * DbConnectorReportStatus. The free functions supply ids, default owners, the latest-created
 * record and diagnostic dumps.
 */
#include "fem/connector/dbconnector.h"

#include <cstdio>
#include <iostream>
#include <vector>

namespace {

const char* const connDefaultPartName = "The Default SimPart entity - Korvin 2005";
const char* const connDefaultConnectionName = "The Default Connection entity - Korvin 2005";

int connValue(const KdbResult& r) { return r.value(); }

// Finds the record by its primary key, inserting it when missing.
template <class T, class K>
int connFindOrInsert(KdbRef<T>& ref, const K& key) {
  // Only a clear "not found" leads to an insert; another lookup error is returned as it is, so a
  // failed read cannot produce a second record for the key.
  KdbResult r = T::lookup(ref, key);
  if (r == KdbResult(kdbNotFound)) {
    r = T::insert(ref, key);
    if (r.isOk()) r = ref.update();
  }
  return r.value();
}

int connLatestRecord(KdbRef<LatestCreated>& rec) {
  if (!Db::m_current) return kdbNoDatabase;
  InstanceHandle h;
  // A single record with automatic id 1 holds the value for the whole database. The first access
  // creates it with connector id 0, so reading before anything was stored gives 0 and not an
  // error.
  KdbResult r = Db::m_current->lookupByAutoId(h, 1, &LatestCreated::entity);
  if (r == KdbResult(kdbNotFound)) {
    r = Db::m_current->insert(h, LatestCreated::entity);
    rec = h;
    if (r.isOk()) r = rec->set_connectorId(0);
    if (r.isOk()) r = rec.update();
    return r.value();
  }
  rec = h;
  return r.value();
}

}  // namespace

int DbConnectorReportStatus(int engineResult) {
  if (engineResult == kdbOk) return 0;
  // A duplicate is turned into its own status without printing, so callers can react to it
  // quietly. Other failures are printed and keep their engine value.
  if (engineResult == kdbDuplicate) return CONN_STS_DUPLICATE;
  std::cout << "Connector Error: " << KdbResult(static_cast<KdbResultValue>(engineResult)).whatIsError() << std::endl;
  return engineResult;
}

int DbConnectorNextId(int* id) {
  Connectorid key;
  KdbRef<Connector> last;
  const KdbResult r = Connector::lookupMax(key, 0, last);
  if (r == KdbResult(kdbNotFound)) {
    *id = 1;
    return 0;
  }
  // One above the highest id in use, so gaps are not refilled: with connectors 3 and 41 the result
  // is 42. Nothing is reserved, and a second call before the insert gives the same number.
  if (r.isOk()) *id = last->id() + 1;
  return r.value();
}

int DbConnectorNextDuid(int* duid) {
  Connectorduid key;
  KdbRef<Connector> last;
  const KdbResult r = Connector::lookupMax(key, 0, last);
  if (r == KdbResult(kdbNotFound)) {
    *duid = 1;
    return 0;
  }
  if (r.isOk()) *duid = last->duid() + 1;
  return r.value();
}

int DbConnectorDefaultSimPart(KdbRef<SimPart>& part) {
  KdbResult r = SimPart::lookup(part, CONN_DEFAULT_ID);
  // The name is written only when the record is created; an existing part with this id is taken as
  // it stands.
  if (r == KdbResult(kdbNotFound)) {
    r = SimPart::insert(part, CONN_DEFAULT_ID);
    if (r.isOk()) r = part->set_name(connDefaultPartName);
    if (r.isOk()) r = part.update();
  }
  if (!r.isOk()) std::cout << "\nCould not initialize the default Part" << std::endl;
  return r.value();
}

int DbConnectorDefaultConnection(KdbRef<Connection>& connection) {
  KdbRef<SimPart> part;
  // The part is resolved first because a new connection is attached to it. This happens even when
  // the connection already exists, so a failing part fails the whole call.
  const int v = DbConnectorDefaultSimPart(part);
  if (v != 0) {
    std::cout << "\nCould not initialize the default Connection" << std::endl;
    return v;
  }
  KdbResult r = Connection::lookup(connection, CONN_DEFAULT_ID);
  if (r == KdbResult(kdbNotFound)) {
    r = Connection::insert(connection, CONN_DEFAULT_ID);
    if (r.isOk()) r = connection->set_part(part);
    if (r.isOk()) r = connection->set_name(connDefaultConnectionName);
    if (r.isOk()) r = connection.update();
  }
  if (!r.isOk()) std::cout << "\nCould not initialize the default Connection" << std::endl;
  return r.value();
}

int DbConnectorSetLatestCreated(int id) {
  KdbRef<LatestCreated> rec;
  int v = connLatestRecord(rec);
  if (v == 0) v = connValue(rec->set_connectorId(id));
  if (v == 0) v = connValue(rec.update());
  return v;
}

int DbConnectorGetLatestCreated(int* id) {
  KdbRef<LatestCreated> rec;
  const int v = connLatestRecord(rec);
  if (v == 0) *id = rec->connectorId();
  return v;
}

int DbConnector::storedForm() const { return handle.isNull() ? 0 : handle->state() & DB_CONN_FORM_MASK; }

int DbConnector::insertConnector(int id, int type, int form) {
  int duid = 0;
  // The duid and the default connection are settled before the insert, so a failure in either
  // leaves no half-filled connector behind. From there each step runs only while v is 0, and the
  // final update writes the fields set on the handle.
  int v = DbConnectorNextDuid(&duid);
  KdbRef<Connection> connection;
  if (v == 0) v = DbConnectorDefaultConnection(connection);
  if (v == 0) v = connValue(Connector::insert(handle, id));
  if (v == 0) v = connValue(handle->set_type_id(type));
  if (v == 0) v = connValue(handle->set_state(form));
  if (v == 0) v = connValue(handle->set_duid(duid));
  if (v == 0) v = connValue(handle->set_connection(connection));
  if (v == 0) v = connValue(handle.update());
  return DbConnectorReportStatus(v);
}

int DbConnector::setCollectionCount(int n) {
  KdbResult r = handle->itsEntities().setSize(n);
  if (r.isOk()) r = handle.update();
  return r.value();
}

int DbConnector::createCollections(DbSimEntities& collections) {
  int r = 0;
  return collections.create(r);
}

int DbConnector::sizeCollection(int index, int n) {
  int r = 0;
  return DbSimEntitiesSetArrSize(r, handle, index, n);
}

int DbConnector::clearMainAndSides() {
  // The group set is left out, so replacing a connector's entities keeps its group membership.
  static const int mainAndSides[3] = {CONN_COLL_MAIN, CONN_COLL_SIDE_A, CONN_COLL_SIDE_B};
  return clearCollections(3, mainAndSides);
}

int DbConnector::clearCollections(int count, const int* indices) {
  // An error already held in result blocks the clearing, so a connector that failed earlier does
  // not lose its contents.
  if (result != 0) return DbConnectorReportStatus(result);
  int r = 0;
  return DbSimEntitiesClearSome(r, handle, count, indices);
}

int DbConnector::addNode(int index, int slot, int nodeId) {
  KdbRef<SimNode> node;
  // The entity record is created from the bare id if it is missing; no check is made here that a
  // node with that id exists. Elements are handled the same way.
  int v = connFindOrInsert(node, nodeId);
  if (v == 0) v = DbSimEntitiesArr(handle, index, slot).add(v, node);
  return v;
}

int DbConnector::addElement(int index, int slot, int elementId) {
  KdbRef<SimElement> element;
  int v = connFindOrInsert(element, elementId);
  if (v == 0) v = DbSimEntitiesArr(handle, index, slot).add(v, element);
  return v;
}

int DbConnector::addPropertyRegion(int index, int slot, int regionId) {
  KdbRef<PhysPropRegion> region;
  // Unlike nodes and elements, the region itself must exist, because its entity record is keyed by
  // the region's handle and not by a number.
  int v = connValue(PhysPropRegion::lookup(region, regionId));
  if (v != 0) return v;
  KdbRef<SimPid> pid;
  v = connFindOrInsert(pid, static_cast<const InstanceHandle&>(region));
  if (v == 0) v = DbSimEntitiesArr(handle, index, slot).add(v, pid);
  return v;
}

int DbConnector::addLocation(int index, int slot, const double xyz[3]) {
  if (!Db::m_current) return kdbNoDatabase;
  InstanceHandle h;
  // Locations have no key to search by, so each call stores a new record, even for coordinates
  // used before.
  KdbResult r = Db::m_current->insert(h, SimXYZ::entity);
  KdbRef<SimXYZ> location(h);
  if (r.isOk()) r = location->set_x(xyz[0]);
  if (r.isOk()) r = location->set_y(xyz[1]);
  if (r.isOk()) r = location->set_z(xyz[2]);
  if (r.isOk()) r = location.update();
  int v = r.value();
  if (v == 0) v = DbSimEntitiesArr(handle, index, slot).add(v, location);
  return v;
}

int DbConnector::readSlot(int index, int slot, ConnSlotKind* kind, int* id, double xyz[3]) {
  *kind = ConnSlotKind::Empty;
  *id = 0;
  KdbRefVarArray<SimEntity> arr;
  int v = 0;
  if (DbSimEntitiesGetArr(v, arr, handle, index) != 0) return v;
  const KdbRef<SimEntity> e = arr[slot];
  // An empty slot is a normal result: status 0 with kind Empty and id 0. Otherwise the casts below
  // are tried in turn until one yields a non-null reference.
  if (e.isNull()) return 0;
  if (const KdbRef<SimNode> n = e->asSimNode(); !n.isNull()) {
    *kind = ConnSlotKind::Node;
    *id = n->id();
  } else if (const KdbRef<SimElement> el = e->asSimElement(); !el.isNull()) {
    *kind = ConnSlotKind::Element;
    *id = el->id();
  } else if (const KdbRef<SimPid> p = e->asSimPid(); !p.isNull()) {
    *kind = ConnSlotKind::Region;
    const KdbRef<PhysPropRegion> region = p->propReg();
    *id = region.isNull() ? 0 : region->id();
  } else if (const KdbRef<SimXYZ> l = e->asSimXYZ(); !l.isNull()) {
    *kind = ConnSlotKind::Location;
    if (xyz) {
      xyz[0] = l->x();
      xyz[1] = l->y();
      xyz[2] = l->z();
    }
  } else {
    *kind = ConnSlotKind::Other;
  }
  return 0;
}

int DbConnector::readCollectionIds(int index, int capacity, int* ids, int* count) {
  if (count) *count = 0;
  KdbRefVarArray<SimEntity> arr;
  int v = 0;
  if (DbSimEntitiesGetArr(v, arr, handle, index) != 0) return DbConnectorReportStatus(v);
  const int size = arr.getSize();
  // Reads at most capacity slots and drops the rest without an error: 8 slots with capacity 3 give
  // 3 ids and a count of 3. Empty slots are kept as id 0, so positions in ids match slot numbers.
  for (int slot = 0; slot < size && slot < capacity; ++slot) {
    ConnSlotKind kind = ConnSlotKind::Empty;
    int id = 0;
    v = readSlot(index, slot, &kind, &id, nullptr);
    // A location or unknown entity has no id to return, so it ends the read with an error; the ids
    // before it are already written and counted.
    if (v == 0 && (kind == ConnSlotKind::Location || kind == ConnSlotKind::Other)) v = CONN_RESULT_WRONG_KIND;
    if (v != 0) return DbConnectorReportStatus(v);
    ids[slot] = id;
    if (count) ++*count;
  }
  return 0;
}

int DbConnector::buildCollections(int mainSlots, int sideASlots, int sideBSlots) {
  // The connector needs its four places before collections can be created at their indices, and
  // the arrays must exist before they are sized. The three arrays are created in one go starting
  // at the main index, the group set on its own.
  int v = setCollectionCount(4);
  if (v == 0) {
    DbSimEntitiesArr arrays(handle, CONN_COLL_MAIN, 3);
    v = createCollections(arrays);
  }
  if (v == 0) {
    DbSimEntitiesSet groups(handle, CONN_COLL_GROUPS, 1);
    v = createCollections(groups);
  }
  if (v == 0) v = sizeCollection(CONN_COLL_MAIN, mainSlots);
  if (v == 0) v = sizeCollection(CONN_COLL_SIDE_A, sideASlots);
  if (v == 0) v = sizeCollection(CONN_COLL_SIDE_B, sideBSlots);
  return v;
}

int DbConnector::addToGroup(int groupId, DbSimEntitiesSet& set) {
  KdbRef<Group> group;
  int v = connValue(Group::lookup(group, groupId));
  // Membership is stored on both sides, in the group's connector list and in the connector's own
  // set. They must stay in step, because deleteConnector finds the groups to clean up through the
  // set alone.
  if (v == 0) v = connValue(group->connectors().insert(handle));
  KdbRef<SimGroup> simGroup;
  if (v == 0) v = connFindOrInsert(simGroup, static_cast<const InstanceHandle&>(group));
  if (v == 0) set.add(v, simGroup);
  return DbConnectorReportStatus(v);
}

int DbConnector::removeFromGroup(int groupId, DbSimEntitiesSet& set) {
  KdbRef<Group> group;
  int v = connValue(Group::lookup(group, groupId));
  KdbRef<SimGroup> simGroup;
  if (v == 0) v = connValue(SimGroup::lookup(simGroup, static_cast<const InstanceHandle&>(group)));
  if (v == 0) set.remove(v, simGroup);
  // The group's list is changed last, so it stays untouched if the group's entity record is
  // missing or the set removal fails.
  if (v == 0) v = connValue(group->connectors().remove(handle));
  return DbConnectorReportStatus(v);
}

int DbConnector::getGroupIds(int index, int capacity, int* count, int* ids) {
  *count = 0;
  KdbSet<SimEntity> set;
  DbSimEntitiesGetSet(result, set, handle, index);
  if (result != 0) return DbConnectorReportStatus(result);
  const int n = set.getCount();
  // Too small an array is refused before anything is written: 5 groups with capacity 3 leave ids
  // untouched and *count at 0.
  if (n > capacity) return CONN_STS_GROUP_CAPACITY;
  if (n > 0) {
    KdbIter<SimEntity> it;
    KdbResult r = set.initIterator(it);
    InstanceHandle h;
    int k = 0;
    while (r.isOk() && (r = it.next(h)).isOk()) {
      const KdbRef<SimGroup> sg(h);
      if (sg.isNull()) continue;
      const KdbRef<Group> group = sg->group();
      if (k < capacity) ids[k++] = group.isNull() ? 0 : group->id();
    }
    it.empty();
    if (r != KdbResult(kdbEndOfCursor) && !r.isOk()) return DbConnectorReportStatus(r.value());
  }
  *count = n;
  return 0;
}

int DbConnector::getGroupCount(int* count) {
  int n = 0;
  int r = 0;
  // Counts the members of the set without reading the groups behind them. The status is returned
  // unprinted, and *count changes only on success.
  DbSimEntitiesSet(handle, CONN_COLL_GROUPS, 0).count(r, n);
  if (r == 0) *count = n;
  return r;
}

int DbConnector::deleteConnector(int index) {
  KdbSet<SimEntity> set;
  DbSimEntitiesGetSet(result, set, handle, index);
  int v = result;
  if (v == 0 && set.getCount() > 0) {
    // The members are copied out and the iterator is closed before any group is changed, so the
    // removals do not run under an open cursor.
    std::vector<InstanceHandle> members;
    KdbIter<SimEntity> it;
    KdbResult r = set.initIterator(it);
    InstanceHandle h;
    while (r.isOk() && (r = it.next(h)).isOk()) members.push_back(h);
    it.empty();
    v = r == KdbResult(kdbEndOfCursor) ? 0 : r.value();
    for (size_t i = 0; i < members.size() && v == 0; ++i) {
      const KdbRef<SimGroup> sg(members[i]);
      if (sg.isNull()) continue;
      KdbRef<Group> group = sg->group();
      if (!group.isNull()) {
        v = connValue(group->connectors().remove(handle));
        // A group that no longer lists the connector is already in the wanted state, so this does
        // not stop the deletion.
        if (v == kdbNotFound) v = 0;
      }
    }
  }
  // The collections are emptied and released with the connector, so no
  // collection record outlives its owner.
  if (v == 0) DbSimEntitiesRelease(v, handle);
  // The record goes last, since the group lists and the collections are both reached through its
  // handle. If an earlier step fails, the connector stays in the database.
  if (v == 0) v = connValue(handle.remove());
  return DbConnectorReportStatus(v);
}

int DbConnectorPrintToStdout(DbBaseEntity& connector) {
  const int v = connector.print(std::cout);
  std::cout.flush();
  return v;
}

int DbConnectorDumpNode(int nodeId) {
  KdbRef<SimNode> node;
  const KdbResult r = SimNode::lookup(node, nodeId);
  if (!r.isOk()) {
    std::cout << "Couldn't find node, error = " << r.whatIsError() << std::endl;
    return r.value();
  }
  std::cout << "Found existing node in a Connection, Node = " << std::endl;
  std::cout << "SimNode " << node->id() << std::endl;
  std::cout << "end node" << std::endl;
  std::cout << "owned by " << std::endl;
  // The flush here and the one on stdout after the dump keep the text in order even if the dump
  // writes through C stdio instead of cout.
  std::cout.flush();
  int v = 0;
  DbSimEntitiesDumpEntityOwners(v, node);
  std::fflush(stdout);
  std::cout << "end owned by " << std::endl;
  return v;
}

int DbConnectorDumpGridIdWelds() {
  std::vector<KdbRef<Connector>> welds;
  KdbIter<Connector> it;
  KdbResult r = Connector::getAll(it);
  InstanceHandle h;
  // Matching welds are gathered first, so the total can be printed ahead of them and the dump runs
  // with the cursor closed. A read error returns before anything is printed, while a failing dump
  // stops at that weld.
  while (r.isOk() && (r = it.next(h)).isOk()) {
    const KdbRef<Connector> c(h);
    if (c->type_id() == DB_CONN_SPOT_WELD && (c->state() & DB_CONN_FORM_MASK) == 4) welds.push_back(c);
  }
  it.empty();
  if (r != KdbResult(kdbEndOfCursor) && !r.isOk()) return r.value();
  std::cout << "Found " << welds.size() << " Connector references " << std::endl;
  std::cout.flush();
  for (const KdbRef<Connector>& c : welds) {
    int v = 0;
    DbSimEntitiesDumpOwner(v, c);
    std::fflush(stdout);
    if (v != 0) return v;
    std::cout << "**********************" << std::endl;
  }
  return 0;
}
