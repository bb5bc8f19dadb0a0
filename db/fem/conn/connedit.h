// Spot-weld and fastener definitions: creation, modification, deletion and
// reading through the connector classes, which the element library registers
// as a table of operations. Lists are 34 entries: for spot-weld form 4 entry
// 0 is the first grid; for every other form entry 0 is the side's element or
// property region and entries 1 and up are grids.
#pragma once

#include "db/fem/conn/dbconn.h"
#include "db/util/btree/bTreePageStore.h"

constexpr int DB_CONN_LIST_SIZE = 34;
// No property region has the name.
constexpr int DB_STS_CONN_REGION_MISSING = 13000119;

// Event codes posted to the listeners of entity type 179.
constexpr int DB_CONN_EVENT_DELETE = 2;
constexpr int DB_CONN_EVENT_MODIFY_BEGIN = 3;
constexpr int DB_CONN_EVENT_MODIFY_END = 4;
constexpr int DB_CONN_EVENT_ADDED_TO_GROUP = 9;
constexpr int DB_CONN_EVENT_GROUP_SYNCED = 10;

struct DbConnectorEvent {
  int type;  // 179
  int action;
  int id;
  int argument;
};

// The connector classes' operations. kind is 10 (forms 1-7) or 20 (forms 1
// and 2); the access functions check kind and form before calling. Until the
// element library registers its table every entry answers 13000245 (no
// connector class) and nothing is changed or read.
struct DbConnectorClassHooks {
  // Creates a connector from the values; *id in (0: the largest connector
  // id + 1) and out.
  int (*create)(int kind, int form, int* id, int regionId, int gs, const double* location, int ga, int gb,
                const int* sideA, const int* sideB);
  // Writes the values over the stored connector as one of the given form
  // (on failure the stored form is kept).
  int (*update)(KdbRef<Connector>& connector, int kind, int form, int regionId, int gs, const double* location, int ga,
                int gb, const int* sideA, const int* sideB);
  // Reads the definition; outputs the form does not define are not written
  // (location may be null).
  int (*read)(KdbRef<Connector>& connector, int kind, int form, int* regionId, int* gs, double* location, int* ga,
              int* gb, int* sideA, int* sideB);
  // Deletes the connector and the records it owns.
  int (*remove)(KdbRef<Connector>& connector, int kind, int form);
  // Records the id as the latest created connector.
  int (*setLatestCreated)(int id);
  // The first real of the region's value of a property; non-zero when the
  // region has none.
  int (*regionRealValue)(int regionId, int propId, float* value);
  // Group membership through the class built from the stored connector.
  int (*addToGroup)(KdbRef<Connector>& connector, int kind, int form, int groupId);
  int (*removeFromGroup)(KdbRef<Connector>& connector, int kind, int form, int groupId);
  int (*getGroupIds)(KdbRef<Connector>& connector, int kind, int form, int capacity, int* groupIds, int* count);
};

// Replaces the non-null entries of `hooks`.
void DbSetConnectorClassHooks(const DbConnectorClassHooks& hooks);
// Puts the absent-class entries back.
void DbResetConnectorClassHooks();
const DbConnectorClassHooks& dbConnectorClassHooks();

// ---- create and modify -------------------------------------------------------------------
// propName names the property region: an unknown name returns the engine's
// result (1, not found) and creates nothing. Forms outside the kind's give
// 13000245. *id in (0: the largest connector id + 1) and out.
int DbCreateSpotWeld(int* id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]);
int DbCreateFastener(int* id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]);
// propName may be null (region id 0). Posts events 3 and 4 around the change
// once the connector is found with the right kind; on success the stored form
// becomes `form`.
int DbModifySpotWeld(int id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]);
int DbModifyFastener(int id, const char* propName, int form, int gs, const double location[3], int ga, int gb,
                     const int sideA[], const int sideB[]);

// ---- delete --------------------------------------------------------------------------------
// Posts event 2, then deletes through the class of the connector's kind and form.
int DbDeleteConnector(int id);
// Each id in turn; the results are not kept. Always 0.
int DbDeleteConnectors(int n, const int ids[]);

// ---- groups --------------------------------------------------------------------------------
// Adds the connector to the group (13000004 when it is there already); posts
// event 9 with the group id on success.
int DbAddConnectorToGroup(int id, int groupId);
// The same for an entity record whose second word is the connector id.
int DbAddConnectorEntityToGroup(const int* entityRecord, int groupId);
// Takes the connector out of the group (the group's side of a group
// deletion); posts event 10 with the group id on success.
int DbSyncConnectorGroupEntities(int id, int groupId);
// The groups holding the connector; 13000242 (nothing written) when there
// are more than capacity.
int DbGetConnectorGroupIds(int id, int capacity, int groupIds[], int* count);

// ---- definitions -------------------------------------------------------------------------
// propName receives the region's name (32 bytes, terminated); form, gs, ga,
// gb and both 34-entry lists are cleared first, the location too when given.
// A connector of another kind gives 13000245.
int DbGetSpotWeldDefnDbl(int id, char* propName, int* form, int* gs, double location[3], int* ga, int* gb,
                         int sideA[34], int sideB[34]);
int DbGetFastenerDefnDbl(int id, char* propName, int* form, int* gs, double location[3], int* ga, int* gb,
                         int sideA[34], int sideB[34]);
// The same with a single-precision location (magnitudes below the smallest
// normal single give 0, above the largest single the largest with the sign);
// a null location is neither cleared nor filled.
int DbGetSpotWeldDefn(int id, char* propName, int* form, int* gs, float location[3], int* ga, int* gb, int sideA[34],
                      int sideB[34]);
int DbGetFastenerDefn(int id, char* propName, int* form, int* gs, float location[3], int* ga, int* gb, int sideA[34],
                      int sideB[34]);
// Where a spot weld sits. value: the real of property 4214 of its region (0
// without one); pointA and pointB: nodes GA and GB ((0, 0, 0) and (0, 0, 1)
// without them); location: node GS, else the midpoint of GA and GB when both
// were read. A fastener gives 13000245.
struct DbConnectorLocation {
  int id;
  float value;
  float location[3];
  float pointA[3];
  float pointB[3];
};
int DbGetConnectorLocation(DbConnectorLocation* rec);
// Id of the property region of a spot weld or fastener; 13000245 for another
// kind, 13000119 when no region has the definition's name.
int DbGetConnectorPropRegionId(int id, int* regionId);

// ---- connected ids ---------------------------------------------------------------------------
// Capacity of each side in the id lists below.
constexpr int DB_CONN_SIDE_IDS = 32;
// GS, GA, GB and the ids of each side (at most 32: the list entries up to
// the first that is not positive, from entry 0 for spot-weld form 4 and from
// entry 1 otherwise), also after a failed definition read (what it read).
// 13000245 for another kind.
int DbGetConnectorEntityIds(int id, int* gs, int* ga, int* gb, int* countA, int idsA[32], int* countB, int idsB[32]);
int DbGetConnectorEntityIds2(int id, int* ga, int* gb, int* countA, int idsA[32], int* countB, int idsB[32]);
// counts[i]: the side ids of connector i plus one for each of GS, GA and GB
// that is set. *failed is 0, or 1 with 13000243 at the first connector
// whose ids cannot be read (counts hold the connectors before it).
int DbCountConnectorEntityIds(int n, const int ids[], int counts[], int* failed);
// values: per connector GS, GA and GB when set, then its side-A and side-B
// ids; counts[i] the number appended for connector i. 13000243 at the first
// connector whose ids cannot be read. The third argument is not used.
int DbGetConnectorsEntityIds(int n, const int ids[], int ignored, int counts[], int values[]);
// Node records of GA (entry 0), GB (entry 1) and the side ids after them, in
// a table of 34 that the module keeps (empty entries for ids not set; ids
// beyond the table are left out). *count = side ids + 2 in every case;
// *refs (when given) the table.
int DbGetConnectorNodeRefs(int id, int* count, const RecordKey** refs);
