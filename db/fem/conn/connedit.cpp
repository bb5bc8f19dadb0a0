// Spot-weld and fastener definitions through the connector classes' table.
#include "db/fem/conn/connedit.h"

#include <cstring>

#include "db/fem/node/dbnode.h"
#include "db/util/dbevents.h"
#include "geom/math/mathfloat.h"

namespace {

// Creates, changes, deletes and reads spot welds and fasteners by checking the request here and
// handing the work to a replaceable table of function pointers. The public functions fix the kind
// and go through shared helpers, which test kind and form before the table is used. The table is
// one variable shared by the whole module; it starts with entries that refuse, so a call reaching
// it before DbSetConnectorClassHooks has supplied real ones gets DB_STS_CONN_NOT_SUPPORTED.
// Deletions, modifications and group changes are announced through events, while creation posts
// none here.
constexpr int connEditNameBuffer = 32;

int connEditNoCreate(int, int, int*, int, int, const double*, int, int, const int*, const int*) {
  return DB_STS_CONN_NOT_SUPPORTED;
}
int connEditNoUpdate(KdbRef<Connector>&, int, int, int, int, const double*, int, int, const int*, const int*) {
  return DB_STS_CONN_NOT_SUPPORTED;
}
int connEditNoRead(KdbRef<Connector>&, int, int, int*, int*, double*, int*, int*, int*, int*) {
  return DB_STS_CONN_NOT_SUPPORTED;
}
int connEditNoRemove(KdbRef<Connector>&, int, int) { return DB_STS_CONN_NOT_SUPPORTED; }
int connEditNoLatest(int) { return DB_STS_CONN_NOT_SUPPORTED; }
int connEditNoValue(int, int, float*) { return DB_STS_CONN_NOT_SUPPORTED; }
int connEditNoGroup(KdbRef<Connector>&, int, int, int) { return DB_STS_CONN_NOT_SUPPORTED; }
int connEditNoGroupIds(KdbRef<Connector>&, int, int, int, int*, int*) { return DB_STS_CONN_NOT_SUPPORTED; }

// Every pointer has a function behind it, so the callers below need no null checks.
constexpr DbConnectorClassHooks connEditAbsent{connEditNoCreate, connEditNoUpdate, connEditNoRead,
                                               connEditNoRemove, connEditNoLatest, connEditNoValue,
                                               connEditNoGroup,  connEditNoGroup,  connEditNoGroupIds};
// Property of a region that gives a spot weld's location value.
constexpr int connEditLocationProp = 4214;
// Initialised from a constant, so it is ready before dynamic initialisers run, and a registration
// made from one of them is not overwritten later.
DbConnectorClassHooks connEditHooks = connEditAbsent;

// Forms served by a connector class: spot welds 1-7, fasteners 1 and 2.
bool connEditHasClass(int kind, int form) {
  // Form 0 is refused for both kinds. Form 3 passes for a spot weld but not for a fastener.
  if (kind == DB_CONN_SPOT_WELD) return form >= 1 && form <= 7;
  if (kind == DB_CONN_FASTENER) return form == 1 || form == 2;
  return false;
}

int connEditForm(const KdbRef<Connector>& connector) { return connector->state() & DB_CONN_FORM_MASK; }

KdbResult connEditRegionByName(const char* name, KdbRef<PhysPropRegion>& region) {
  // The lookup goes through the current database object, so its absence has to be answered before
  // the pointer is used.
  if (!Db::m_current) return KdbResult(kdbNoDatabase);
  return Db::m_current->lookup(region, PhysPropRegionname(name ? name : ""));
}

void connEditPost(int action, int id, int argument = 0) {
  // The event lives on the stack, so its address is valid only until this function returns.
  DbConnectorEvent event{DB_CONN_ENTITY_TYPE, action, id, argument};
  DbEventNotify(&event);
}

// Looks the connector up and checks that a class serves it.
int connEditStored(int id, KdbRef<Connector>& connector, int* kind, int* form) {
  if (const int st = DbLookupConnector(connector, id)) return st;
  *kind = connector->type_id();
  *form = connEditForm(connector);
  // kind and form are already filled when this refuses them; only a failed lookup leaves them
  // untouched.
  return connEditHasClass(*kind, *form) ? 0 : DB_STS_CONN_NOT_SUPPORTED;
}

int connEditCreate(int kind, int* id, const char* propName, int form, int gs, const double* location, int ga, int gb,
                   const int* sideA, const int* sideB) {
  KdbRef<PhysPropRegion> region;
  const KdbResult found = connEditRegionByName(propName, region);
  // The region is resolved before the form is tested, so an unknown name is reported even when the
  // form is unsupported too.
  if (!found.isOk()) return found.value();
  if (!connEditHasClass(kind, form)) return DB_STS_CONN_NOT_SUPPORTED;
  int st = connEditHooks.create(kind, form, id, region->id(), gs, location, ga, gb, sideA, sideB);
  // The create hook may choose the id itself when *id came in as 0, so *id is read only after that
  // call has succeeded.
  if (st == 0) st = connEditHooks.setLatestCreated(*id);
  return st;
}

int connEditModify(int kind, int id, const char* propName, int form, int gs, const double* location, int ga, int gb,
                   const int* sideA, const int* sideB) {
  int regionId = 0;
  if (propName) {
    KdbRef<PhysPropRegion> region;
    if (connEditRegionByName(propName, region).isOk()) regionId = region->id();
  }
  KdbRef<Connector> connector;
  if (const int st = DbLookupConnector(connector, id)) return st;
  if (connector->type_id() != kind) return DB_STS_CONN_NOT_SUPPORTED;
  // Posted only after the lookup and the kind check, so a request that fails either of them sends
  // no events.
  connEditPost(DB_CONN_EVENT_MODIFY_BEGIN, id);
  // This status stays when no class serves the new form. The end event is still posted then, as it
  // is after a failed update, so each begin has its end.
  int st = DB_STS_CONN_NOT_SUPPORTED;
  if (connEditHasClass(kind, form)) {
    st = connEditHooks.update(connector, kind, form, regionId, gs, location, ga, gb, sideA, sideB);
    // The form bits change last, so a failed update leaves the form in the connector's state as it
    // was.
    if (st == 0) st = DbSetConnectorForm(connector, form);
  }
  connEditPost(DB_CONN_EVENT_MODIFY_END, id);
  return st;
}

// The definition read of both kinds.
int connEditRead(int kind, int id, char* propName, int* form, int* gs, double* location, int* ga, int* gb, int* sideA,
                 int* sideB) {
  *form = *gs = *ga = *gb = 0;
  // Cleared before the lookup, so the caller gets zeros on an early failure and in the entries
  // that the read hook does not write for this form.
  for (int i = 0; i < DB_CONN_LIST_SIZE; ++i) sideA[i] = sideB[i] = 0;
  if (location) location[0] = location[1] = location[2] = 0.0;
  KdbRef<Connector> connector;
  if (const int st = DbLookupConnector(connector, id)) return st;
  if (connector->type_id() != kind) return DB_STS_CONN_NOT_SUPPORTED;
  const int stored = connEditForm(connector);
  // The form comes from the stored state, not from the caller, and *form stays 0 when it is not
  // served.
  if (!connEditHasClass(kind, stored)) return DB_STS_CONN_NOT_SUPPORTED;
  *form = stored;
  int pid = 0;
  if (const int st = connEditHooks.read(connector, kind, stored, &pid, gs, location, ga, gb, sideA, sideB)) return st;
  KdbRef<PhysPropRegion> region;
  // The region is looked up even when no name is wanted, so a definition whose region cannot be
  // found fails the read, with the lists already filled.
  const KdbResult r = PhysPropRegion::lookup(region, pid);
  if (!r.isOk()) return r.value();
  if (propName) {
    // strncpy adds no terminator when the source fills the length, so the last byte is set by
    // hand. A name of 40 characters comes back as its first 31.
    std::strncpy(propName, region->name() ? region->name() : "", connEditNameBuffer - 1);
    propName[connEditNameBuffer - 1] = '\0';
  }
  return 0;
}

int connEditReadSingle(int kind, int id, char* propName, int* form, int* gs, float* location, int* ga, int* gb,
                       int* sideA, int* sideB) {
  // Starts at zero and is converted whatever the status, so a read that fails early still gives
  // the caller a zero location. Without a location the null is passed on, and the double read
  // skips it as well.
  double xyz[3] = {};
  const int st = connEditRead(kind, id, propName, form, gs, location ? xyz : nullptr, ga, gb, sideA, sideB);
  if (location)
    for (int k = 0; k < 3; ++k) UtlDoubleToFloatClamped(xyz[k], &location[k]);
  return st;
}

}  // namespace

// A null entry keeps the function already in place, so the table can be registered in parts and
// never holds a null pointer.
void DbSetConnectorClassHooks(const DbConnectorClassHooks& hooks) {
  if (hooks.create) connEditHooks.create = hooks.create;
  if (hooks.update) connEditHooks.update = hooks.update;
  if (hooks.read) connEditHooks.read = hooks.read;
  if (hooks.remove) connEditHooks.remove = hooks.remove;
  if (hooks.setLatestCreated) connEditHooks.setLatestCreated = hooks.setLatestCreated;
  if (hooks.regionRealValue) connEditHooks.regionRealValue = hooks.regionRealValue;
  if (hooks.addToGroup) connEditHooks.addToGroup = hooks.addToGroup;
  if (hooks.removeFromGroup) connEditHooks.removeFromGroup = hooks.removeFromGroup;
  if (hooks.getGroupIds) connEditHooks.getGroupIds = hooks.getGroupIds;
}

void DbResetConnectorClassHooks() { connEditHooks = connEditAbsent; }

// This refers to the live table, so later registrations and resets show through a reference
// obtained earlier.
const DbConnectorClassHooks& dbConnectorClassHooks() { return connEditHooks; }

int DbCreateSpotWeld(int* id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]) {
  return connEditCreate(DB_CONN_SPOT_WELD, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbCreateFastener(int* id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]) {
  return connEditCreate(DB_CONN_FASTENER, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbModifySpotWeld(int id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]) {
  return connEditModify(DB_CONN_SPOT_WELD, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbModifyFastener(int id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]) {
  return connEditModify(DB_CONN_FASTENER, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbDeleteConnector(int id) {
  KdbRef<Connector> connector;
  if (const int st = DbLookupConnector(connector, id)) return st;
  // Sent before the remove hook runs, while listeners can still look the connector up.
  connEditPost(DB_CONN_EVENT_DELETE, id);
  const int kind = connector->type_id();
  const int form = connEditForm(connector);
  if (!connEditHasClass(kind, form)) return DB_STS_CONN_NOT_SUPPORTED;
  return connEditHooks.remove(connector, kind, form);
}

int DbDeleteConnectors(int n, const int ids[]) {
  // A failing id does not stop the ones after it.
  for (int i = 0; i < n; ++i) (void)DbDeleteConnector(ids[i]);
  return 0;
}

int DbGetSpotWeldDefnDbl(int id, char* propName, int* form, int* gs, double location[3], int* ga, int* gb,
                         int sideA[34], int sideB[34]) {
  return connEditRead(DB_CONN_SPOT_WELD, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbGetFastenerDefnDbl(int id, char* propName, int* form, int* gs, double location[3], int* ga, int* gb,
                         int sideA[34], int sideB[34]) {
  return connEditRead(DB_CONN_FASTENER, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbGetSpotWeldDefn(int id, char* propName, int* form, int* gs, float location[3], int* ga, int* gb, int sideA[34],
                      int sideB[34]) {
  return connEditReadSingle(DB_CONN_SPOT_WELD, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbGetFastenerDefn(int id, char* propName, int* form, int* gs, float location[3], int* ga, int* gb, int sideA[34],
                      int sideB[34]) {
  return connEditReadSingle(DB_CONN_FASTENER, id, propName, form, gs, location, ga, gb, sideA, sideB);
}

int DbGetConnectorPropRegionId(int id, int* regionId) {
  KdbRef<Connector> connector;
  if (const int st = DbLookupConnector(connector, id)) return st;
  const int kind = connector->type_id();
  // Tested here because the read below is given the connector's own kind and so could not detect a
  // mismatch.
  if (kind != DB_CONN_SPOT_WELD && kind != DB_CONN_FASTENER) return DB_STS_CONN_NOT_SUPPORTED;
  char name[connEditNameBuffer] = "";
  int form = 0, gs = 0, ga = 0, gb = 0;
  int sideA[DB_CONN_LIST_SIZE], sideB[DB_CONN_LIST_SIZE];
  if (const int st = connEditRead(kind, id, name, &form, &gs, nullptr, &ga, &gb, sideA, sideB)) return st;
  KdbRef<PhysPropRegion> region;
  // The read yields the region's name rather than its id, so the name is resolved back to a
  // region.
  const KdbResult r = connEditRegionByName(name, region);
  if (r == KdbResult(kdbNotFound)) return DB_STS_CONN_REGION_MISSING;
  if (!r.isOk()) return r.value();
  *regionId = region->id();
  return 0;
}

int DbGetConnectorLocation(DbConnectorLocation* rec) {
  // Set before anything can fail, so value is 0 on every error path.
  rec->value = 0.0f;
  char name[connEditNameBuffer] = "";
  int form = 0, gs = 0, ga = 0, gb = 0;
  int sideA[DB_CONN_LIST_SIZE], sideB[DB_CONN_LIST_SIZE];
  int st = connEditRead(DB_CONN_SPOT_WELD, rec->id, name, &form, &gs, nullptr, &ga, &gb, sideA, sideB);
  if (st != 0) return st;
  KdbRef<PhysPropRegion> region;
  const KdbResult found = connEditRegionByName(name, region);
  if (found == KdbResult(kdbNotFound))
    st = DB_STS_CONN_REGION_MISSING;
  else if (!found.isOk())
    st = found.value();
  // Without a region the value stays 0 and both points keep what the caller had in them.
  if (st == 0) {
    float value = 0.0f;
    // A region without the property is not an error: the hook's non-zero result only leaves the
    // value at 0.
    if (connEditHooks.regionRealValue(region->id(), connEditLocationProp, &value) == 0) rec->value = value;
    // These defaults lie one unit apart along z, so the two points differ even when neither GA nor
    // GB is set.
    const float a[3] = {0.0f, 0.0f, 0.0f}, b[3] = {0.0f, 0.0f, 1.0f};
    std::memcpy(rec->pointA, a, sizeof a);
    std::memcpy(rec->pointB, b, sizeof b);
    if (ga > 0) st = DbFGetNode(ga, rec->pointA);
    // GB is not read after GA has failed, which keeps the first error as the status.
    if (st == 0 && gb > 0) st = DbFGetNode(gb, rec->pointB);
  }
  if (gs > 0) return DbFGetNode(gs, rec->location);
  // The midpoint needs both nodes: (0, 0, 0) and (2, 4, 6) give (1, 2, 3). With only one of them,
  // and no GS, location is left as the caller passed it.
  if (ga > 0 && gb > 0 && st == 0)
    for (int k = 0; k < 3; ++k) rec->location[k] = (rec->pointA[k] + rec->pointB[k]) * 0.5f;
  return st;
}

int DbAddConnectorToGroup(int id, int groupId) {
  KdbRef<Connector> connector;
  int kind = 0, form = 0;
  if (const int st = connEditStored(id, connector, &kind, &form)) return st;
  const int st = connEditHooks.addToGroup(connector, kind, form, groupId);
  // Posted only on success, so listeners hear of memberships that really changed.
  if (st == 0) connEditPost(DB_CONN_EVENT_ADDED_TO_GROUP, id, groupId);
  return st;
}

int DbAddConnectorEntityToGroup(const int* entityRecord, int groupId) {
  return DbAddConnectorToGroup(entityRecord[1], groupId);
}

int DbSyncConnectorGroupEntities(int id, int groupId) {
  KdbRef<Connector> connector;
  int kind = 0, form = 0;
  if (const int st = connEditStored(id, connector, &kind, &form)) return st;
  // The same steps as for adding, with the remove hook in place of the add hook.
  const int st = connEditHooks.removeFromGroup(connector, kind, form, groupId);
  if (st == 0) connEditPost(DB_CONN_EVENT_GROUP_SYNCED, id, groupId);
  return st;
}

int DbGetConnectorGroupIds(int id, int capacity, int groupIds[], int* count) {
  KdbRef<Connector> connector;
  int kind = 0, form = 0;
  if (const int st = connEditStored(id, connector, &kind, &form)) return st;
  // Membership is only read here, so no event follows.
  return connEditHooks.getGroupIds(connector, kind, form, capacity, groupIds, count);
}
