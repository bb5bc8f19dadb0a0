// Connectors: the Connector records of the schema library as the access
// layer sees them, the shared element id space, walks and counts. The
// connector entity classes are in fem/connector.
#pragma once

#include "platform/kdb/kdb.h"

constexpr int DB_STS_CONN_GROUP_NOT_FOUND = 13000008;
constexpr int DB_STS_CONN_NO_WALK = 13000085;
constexpr int DB_STS_CONN_NONE_MATCH = 13000086;
constexpr int DB_STS_CONN_END_OF_WALK = 13000117;
constexpr int DB_STS_CONN_NOT_FOUND = 13000243;
constexpr int DB_STS_CONN_ARRAY_TOO_SMALL = 13000244;
constexpr int DB_STS_CONN_NOT_SUPPORTED = 13000245;

// Kinds (type_id) and the state bits.
constexpr int DB_CONN_SPOT_WELD = 10;
constexpr int DB_CONN_FASTENER = 20;
constexpr int DB_CONN_KIND_30 = 30;
constexpr int DB_CONN_FORM_MASK = 0x0F;
constexpr int DB_CONN_FLAG_BIT = 0x40;
// Entity type code of connectors in events and dispatch.
constexpr int DB_CONN_ENTITY_TYPE = 179;

// ---- lookups and ids -----------------------------------------------------------------
// 13000243 for a missing connector; other engine results as they are.
int DbLookupConnector(KdbRef<Connector>& connector, int id);
// 1 when the connector exists; else 0 or the status of a failed lookup.
int DbConnectorExists(int id);
// A connector has the id, or (elements and MPCs sharing ids) an MPC has it.
bool DbConnectorOrMpcIdInUse(int id);
// Largest connector id (0 when none).
int DbGetMaxConnectorId(int* id);
// The element id created last, or the largest id in use when the id after
// it is taken by a connector or MPC.
int DbGetLatestElemId(int* id);

// ---- walk over all connectors ----------------------------------------------------------
// kind 0: all; 10, 20, 30: that kind only. restart starts the walk (0);
// next: 0 with the id, 13000117 at the end, 13000085 without a walk.
int DbGetConnectorId(int* id, int restart, int kind);
int DbGetAllConnectorIds();
int DbGetNextConnectorId(int* id);
int DbGetAllSpotWeldIds();
int DbGetNextSpotWeldId(int* id);
int DbGetAllFastenerIds();
int DbGetNextFastenerId(int* id);
int DbGetAllKind30ConnectorIds();
int DbGetNextKind30ConnectorId(int* id);
// All ids ascending; 13000244 (first capacity ids, unsorted) when more.
int DbGetConnectorIds(int capacity, int* ids);

// ---- connectors of a group -------------------------------------------------------------
int DbLookupGroupForConnectors(KdbRef<Group>& group, int groupId);
int DbGetAllConnectorsInGroup(int groupId);
int DbGetNextConnectorInGroup(int* id);
int DbEndConnectorsInGroup();
// 13000244 when the group has more than capacity; 0 with nothing written
// for a missing group.
int DbGetConnectorIdsInGroup(int capacity, int groupId, int* ids);

// ---- counts ------------------------------------------------------------------------------
int DbCountConnectors(int* count);
int DbCountSpotWelds(int* count);
int DbCountFasteners(int* count);
int DbCountKind30Connectors(int* count);
int DbCountConnectorsInGroup(int groupId, int* count);
int DbCountConnectorsOfPropRegion(int regionId, int* count);
// Connectors that name each node (element); always 0.
int DbCountConnectorsAtNodes(int n, const int* nodeIds, int* counts);
int DbCountConnectorsAtElems(int n, const int* elemIds, int* counts);

// ---- type name and state ---------------------------------------------------------------
// "Spot Weld" or "Fastener" (name holds at least 10 characters; emptied
// first); 13000245 for another kind.
int DbConnectorTypeName(int id, char* name);
// Flag 0 sets bit 0x40 of the state, any other value clears it; every bit
// but the form's is cleared. The engine result of the lookup (1 for an
// unknown id) or of the update.
int DbSetConnectorFlag(int id, int flag);
// *flag 1 when bit 0x40 is clear, else 0; the engine result of the lookup.
int DbGetConnectorFlag(int id, int* flag);
// Stores form in bits 0-3 of the state, keeping the other bits.
int DbSetConnectorForm(KdbRef<Connector>& connector, int form);
// ---- connectors that refer to entities ---------------------------------------------------
// Ids of the connectors whose entity lists name the property region's
// SimPid (ids must hold them all; DbCountConnectorsOfPropRegion sizes it);
// the engine result of the lookups.
int DbGetConnectorsOfPropRegion(int regionId, int* ids);
// Row i (capacity words from ids + i * capacity) receives the connectors
// that name node (element) i, counts[i] their number, at most capacity;
// entities without a simulation record get 0. Always 0.
int DbGetConnectorsOfNodes(int n, const int* nodeIds, int capacity, int* counts, int* ids);
int DbGetConnectorsOfElems(int n, const int* elemIds, int capacity, int* counts, int* ids);
