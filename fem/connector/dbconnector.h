// Connector entities: the root classes of the connector objects, the
// operations every connector kind shares on its Connector record and its
// four entity collections (0: property region and location, 1: side A,
// 2: side B, 3: the groups holding it), ids, the default part and
// connection, and the id of the connector created last.
//
// Statuses: 0, a database status (13000000 family) or an engine result,
// as DbConnectorReportStatus maps it.
#pragma once

#include <iosfwd>

#include "db/fem/conn/dbconn.h"
#include "db/util/dbsimentities.h"
#include "platform/kdb/kdb.h"

constexpr int CONN_STS_DUPLICATE = 13000004;
constexpr int CONN_STS_GROUP_CAPACITY = 13000242;
constexpr int CONN_STS_BAD_PATTERN_FORM = 13000246;
// Engine result of a record of the wrong kind (type or form) or of a
// collection slot holding a record of another kind.
constexpr int CONN_RESULT_WRONG_KIND = kdbTypeMismatch;
constexpr int CONN_DEFAULT_ID = -99;
constexpr int CONN_COLL_MAIN = 0;
constexpr int CONN_COLL_SIDE_A = 1;
constexpr int CONN_COLL_SIDE_B = 2;
constexpr int CONN_COLL_GROUPS = 3;

// Engine result -> status: 0 -> 0; 3 (duplicate) -> 13000004 silently; any
// other value is written to standard output ("Connector Error: " and the
// engine's text) and returned.
int DbConnectorReportStatus(int engineResult);

// Largest id (duid) plus 1, 1 without connectors.
int DbConnectorNextId(int* id);
int DbConnectorNextDuid(int* duid);
// The default part and connection (id -99), inserted on first need.
int DbConnectorDefaultSimPart(KdbRef<SimPart>& part);
int DbConnectorDefaultConnection(KdbRef<Connection>& connection);

// The id of the connector created last (0 in a database without one).
int DbConnectorSetLatestCreated(int id);
int DbConnectorGetLatestCreated(int* id);

class DbBaseEntity {
 public:
  virtual ~DbBaseEntity() = default;
  virtual int create() = 0;
  virtual int deleteConnector() = 0;
  virtual int update() = 0;
  virtual int print(std::ostream& out) = 0;
};

// Kind of a collection slot read back.
enum class ConnSlotKind { Empty, Node, Element, Region, Location, Other };

class DbConnector : public DbBaseEntity {
 public:
  explicit DbConnector(const KdbRef<Connector>& connector) : handle(connector) {}

  KdbRef<Connector> handle;
  int result = 0;

  // Connection form of the record (low four bits of its state).
  int storedForm() const;
  int getGroupCount(int* count);

 protected:
  // Inserts the Connector record (new duid, default connection).
  int insertConnector(int id, int type, int form);
  int setCollectionCount(int n);
  int createCollections(DbSimEntities& collections);
  int sizeCollection(int index, int n);
  int clearCollections(int count, const int* indices);
  // clearCollections of the main collection and both sides.
  int clearMainAndSides();
  int addNode(int index, int slot, int nodeId);
  int addElement(int index, int slot, int elementId);
  int addPropertyRegion(int index, int slot, int regionId);
  int addLocation(int index, int slot, const double xyz[3]);
  // Slot by slot into ids (at most capacity): empty 0, node, element or
  // region id; a location record stops the read (reported).
  int readCollectionIds(int index, int capacity, int* ids, int* count);
  // One slot of an array collection: its kind, id and location.
  int readSlot(int index, int slot, ConnSlotKind* kind, int* id, double xyz[3]);
  // The four collections with the given starting sizes of collection 0
  // and of the two sides.
  int buildCollections(int mainSlots, int sideASlots, int sideBSlots);

  int addToGroup(int groupId, DbSimEntitiesSet& set);
  int removeFromGroup(int groupId, DbSimEntitiesSet& set);
  int getGroupIds(int index, int capacity, int* count, int* ids);
  // Removes the connector from the groups in collection `index`, empties its collections and
  // removes its record; the entity's own deleteConnector() stays callable beside it.
  using DbBaseEntity::deleteConnector;
  int deleteConnector(int index);
};

int DbConnectorPrintToStdout(DbBaseEntity& connector);
// Standard output: the node's record and the collections holding it.
int DbConnectorDumpNode(int nodeId);
// Standard output: the collections of every grid-form spot weld.
int DbConnectorDumpGridIdWelds();
