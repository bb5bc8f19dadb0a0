// The ids a connector connects, flattened for the list processor and the
// results code.
#include <cstring>

#include "db/fem/conn/connedit.h"
#include "db/util/dbresdisp.h"

namespace {

// Turns a connector's definition into plain id lists, counts and node records.
// DbGetConnectorEntityIds does the reading, and the other functions build on it, for one connector
// or for a list that stops at the first failure. The node records go into one table shared by all
// calls, so each call overwrites the result of the one before.
constexpr int connIdsTableSize = 34;
RecordKey connIdsNodeTable[connIdsTableSize];

// Entries of a definition list from `first` up to the first that is not
// positive, at most 32.
int connIdsCopySide(const int* list, int first, int* ids) {
  int n = 0;
  // Stops at the first gap: from entry 1, the list 7, 12, 15, 0, 9 gives 12 and 15, and the 9 is
  // not reached.
  for (int i = first; i < DB_CONN_LIST_SIZE && n < DB_CONN_SIDE_IDS && list[i] > 0; ++i) ids[n++] = list[i];
  return n;
}

}  // namespace

int DbGetConnectorEntityIds(int id, int* gs, int* ga, int* gb, int* countA, int idsA[32], int* countB, int idsB[32]) {
  *countA = *countB = 0;
  int sideA[DB_CONN_LIST_SIZE] = {}, sideB[DB_CONN_LIST_SIZE] = {};
  KdbRef<Connector> connector;
  int st = DbLookupConnector(connector, id);
  // On this path both counts are 0, but gs, ga and gb keep the caller's values.
  if (st != 0) return st;
  int form = 0;
  char name[32];
  switch (connector->type_id()) {
    case DB_CONN_SPOT_WELD:
      st = DbGetSpotWeldDefnDbl(id, name, &form, gs, nullptr, ga, gb, sideA, sideB);
      break;
    case DB_CONN_FASTENER:
      st = DbGetFastenerDefnDbl(id, name, &form, gs, nullptr, ga, gb, sideA, sideB);
      break;
    default:
      return DB_STS_CONN_NOT_SUPPORTED;
  }
  // A failed read leaves the lists empty, so nothing is copied.
  const int first = connector->type_id() == DB_CONN_SPOT_WELD && form == 4 ? 0 : 1;
  *countA = connIdsCopySide(sideA, first, idsA);
  *countB = connIdsCopySide(sideB, first, idsB);
  return st;
}

int DbGetConnectorEntityIds2(int id, int* ga, int* gb, int* countA, int idsA[32], int* countB, int idsB[32]) {
  int gs = 0;
  return DbGetConnectorEntityIds(id, &gs, ga, gb, countA, idsA, countB, idsB);
}

int DbCountConnectorEntityIds(int n, const int ids[], int counts[], int* failed) {
  *failed = 0;
  for (int i = 0; i < n; ++i) {
    int gs = 0, ga = 0, gb = 0, countA = 0, countB = 0;
    int idsA[DB_CONN_SIDE_IDS], idsB[DB_CONN_SIDE_IDS];
    if (DbGetConnectorEntityIds(ids[i], &gs, &ga, &gb, &countA, idsA, &countB, idsB) != 0) {
      *failed = 1;
      return DB_STS_CONN_NOT_FOUND;
    }
    // Each comparison adds 1 when true: GA and GB set, GS not, with two A ids and three B ids,
    // gives 7.
    counts[i] = countA + countB + (gs > 0) + (ga > 0) + (gb > 0);
  }
  return 0;
}

// There is no capacity argument: values must have room for up to 67 ids per connector, 3 plus 32
// for each side. DbCountConnectorEntityIds gives the exact numbers beforehand.
int DbGetConnectorsEntityIds(int n, const int ids[], int, int counts[], int values[]) {
  int at = 0;
  for (int i = 0; i < n; ++i) {
    int gs = 0, ga = 0, gb = 0, countA = 0, countB = 0;
    int idsA[DB_CONN_SIDE_IDS], idsB[DB_CONN_SIDE_IDS];
    if (DbGetConnectorEntityIds(ids[i], &gs, &ga, &gb, &countA, idsA, &countB, idsB) != 0) return DB_STS_CONN_NOT_FOUND;
    const int start = at;
    for (int v : {gs, ga, gb})
      if (v > 0) values[at++] = v;
    for (int k = 0; k < countA; ++k) values[at++] = idsA[k];
    for (int k = 0; k < countB; ++k) values[at++] = idsB[k];
    counts[i] = at - start;
  }
  return 0;
}

int DbGetConnectorNodeRefs(int id, int* count, const RecordKey** refs) {
  // Clears what an earlier call left, so entries not filled below read as empty.
  std::memset(connIdsNodeTable, 0, sizeof connIdsNodeTable);
  int ga = 0, gb = 0, countA = 0, countB = 0;
  int idsA[DB_CONN_SIDE_IDS], idsB[DB_CONN_SIDE_IDS];
  const int st = DbGetConnectorEntityIds2(id, &ga, &gb, &countA, idsA, &countB, idsB);
  // Without refs only the count is wanted, and the record lookups are skipped.
  if (st == 0 && refs) {
    if (ga > 0) (void)DbMemFindRecord(ga, &connIdsNodeTable[0]);
    if (gb > 0) (void)DbMemFindRecord(gb, &connIdsNodeTable[1]);
    int at = 2;
    // The position advances even when a record is not found, so later ids keep their places. With
    // 20 A ids and 15 B ids, A takes entries 2 to 21 and B the remaining 12, while *count is 37.
    for (int k = 0; k < countA && at < connIdsTableSize; ++k) (void)DbMemFindRecord(idsA[k], &connIdsNodeTable[at++]);
    for (int k = 0; k < countB && at < connIdsTableSize; ++k) (void)DbMemFindRecord(idsB[k], &connIdsNodeTable[at++]);
  }
  *count = countA + countB + 2;
  if (refs) *refs = connIdsNodeTable;
  return st;
}
