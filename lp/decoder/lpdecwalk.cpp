// Database walks of the pick-list decoder.
#include "lp/decoder/lpdecwalk.h"

#include "db/fem/conn/dbconn.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "lp/decoder/lpconnkind.h"
#include "lp/decoder/lpkeywords.h"

namespace {

// The one cursor of the node and element walks.
DbElemCursor lpWalkCursor;

// Folds the database's two ways of saying that nothing more is there, no record and end of walk,
// into the end code of the entity class. 0 and real errors pass through unchanged, so a caller can
// tell an exhausted walk from a failed one.
int lpWalkEnd(int st, int end) { return st == DB_STS_REL_NO_RECORD || st == DB_STS_FEM_END_OF_WALK ? end : st; }

// The label walks pass the database status on as it is, without lpWalkEnd; the LP_WALK end codes
// apply to frames, nodes, elements and MPCs only.
int lpWalkFirstPoint(int* cell) { return mDbGetFirstPointLabel(cell); }
int lpWalkNextPoint(int* cell) { return mDbGetNextPointLabel(cell); }
int lpWalkFirstCurve(int* cell) { return mDbGetFirstCurveLabel(cell); }
int lpWalkNextCurve(int* cell) { return mDbGetNextCurveLabel(cell); }
int lpWalkFirstSurface(int* cell) { return mDbGetFirstSurfaceLabel(cell); }
int lpWalkNextSurface(int* cell) { return mDbGetNextSurfaceLabel(cell); }
int lpWalkFirstSolid(int* cell) { return mDbGetFirstSolidLabel(cell); }
int lpWalkNextSolid(int* cell) { return mDbGetNextSolidLabel(cell); }
int lpWalkFirstVector(int* cell) { return mDbGetFirstVectorLabel(cell); }
int lpWalkNextVector(int* cell) { return mDbGetNextVectorLabel(cell); }
int lpWalkFirstPlane(int* cell) { return mDbGetFirstPlaneLabel(cell); }
int lpWalkNextPlane(int* cell) { return mDbGetNextPlaneLabel(cell); }

int lpWalkNextCoord(int* cell) { return lpWalkEnd(DbGetNextCoordFrameId(cell), LP_WALK_COORD_END); }
// The id list has to be fetched first; the first id then comes from the same call that gives the
// later ones. If the fetch returns a status other than 0, the cell is not touched.
int lpWalkFirstCoord(int* cell) {
  if (int st = DbGetAllCoordFrameIds()) return lpWalkEnd(st, LP_WALK_COORD_END);
  return lpWalkNextCoord(cell);
}

int lpWalkNextNode(int* cell) {
  int32_t id = 0;
  RecordKey data{0, 0};
  const int st = dbRelWalkNext(&lpWalkCursor.walk, &id, &data);
  if (st == 0) *cell = id;
  return lpWalkEnd(st, LP_WALK_NODE_END);
}
// Ties the shared cursor to the node relation and its id index; lpWalkNextNode relies on this and
// names no relation itself. An element walk started in between takes over the cursor, so the two
// must not be interleaved.
int lpWalkFirstNode(int* cell) {
  int32_t id = 0;
  RecordKey data{0, 0};
  const int st = dbRelWalkFirst(&lpWalkCursor.walk, DB_REL_NODE, DB_NODE_IX_ID, 0, nullptr, &id, &data);
  if (st == 0) *cell = id;
  return lpWalkEnd(st, LP_WALK_NODE_END);
}

int lpWalkElementId(int st, const DbElemRecord* record, int* cell) {
  if (st == 0 && record) *cell = record->id;
  return lpWalkEnd(st, LP_WALK_ELEMENT_END);
}
int lpWalkFirstElement(int* cell) {
  const DbElemRecord* record = nullptr;
  const int st = mDbFirstElement(&lpWalkCursor, &record);
  return lpWalkElementId(st, record, cell);
}
int lpWalkNextElement(int* cell) {
  const DbElemRecord* record = nullptr;
  const int st = mDbNextElement(&lpWalkCursor, &record);
  return lpWalkElementId(st, record, cell);
}

int lpWalkNextMpc(int* cell) {
  DbMpcRecord* record = nullptr;
  const int st = mDbNextMpc(&record);
  if (st == 0 && record) *cell = record->id;
  return lpWalkEnd(st, LP_WALK_MPC_END);
}
// mDbFirstMpc hands back a status but no record, so the first id is read by the following
// mDbNextMpc.
int lpWalkFirstMpc(int* cell) {
  if (int st = mDbFirstMpc(0)) return lpWalkEnd(st, LP_WALK_MPC_END);
  return lpWalkNextMpc(cell);
}

int lpWalkNextConnector(int* cell) { return DbGetNextConnectorId(cell); }
int lpWalkFirstConnector(int* cell) {
  if (int st = DbGetAllConnectorIds()) return st;
  return lpWalkNextConnector(cell);
}

// The shared iterator of the connector range walk.
BaseIter lpConnectorRangeIter;

}  // namespace

// Fills in both pointers or neither and returns 0 either way, so a caller has to set them to null
// beforehand to see that a class has no walk, as with row 3 codes 9, 10 and 13 to 15.
int LpDecoderWalkFunctions(int row, int code, LpWalkOperation* first, LpWalkOperation* next) {
  LpWalkOperation f = nullptr, n = nullptr;
  if (row == LP_ROW_GEOMETRY) {
    switch (code) {
      case 1:
      case 2:
        f = lpWalkFirstPoint, n = lpWalkNextPoint;
        break;
      case 3:
      case 4:
        f = lpWalkFirstCurve, n = lpWalkNextCurve;
        break;
      case 5:
      case 6:
        f = lpWalkFirstSurface, n = lpWalkNextSurface;
        break;
      case 7:
      case 8:
        f = lpWalkFirstSolid, n = lpWalkNextSolid;
        break;
      case 11:
        f = lpWalkFirstCoord, n = lpWalkNextCoord;
        break;
      case 12:
        f = lpWalkFirstVector, n = lpWalkNextVector;
        break;
      case 16:
        f = lpWalkFirstPlane, n = lpWalkNextPlane;
        break;
      default:
        break;
    }
  } else if (row == LP_ROW_FEM) {
    switch (code) {
      case 1:
        f = lpWalkFirstNode, n = lpWalkNextNode;
        break;
      case 2:
        f = lpWalkFirstElement, n = lpWalkNextElement;
        break;
      case 3:
        f = lpWalkFirstMpc, n = lpWalkNextMpc;
        break;
      case 4:
        f = lpWalkFirstConnector, n = lpWalkNextConnector;
        break;
      default:
        break;
    }
  }
  if (f) *first = f, *next = n;
  return 0;
}

int LpDecoderConnectorKind(int connectorId, int* kind) { return LpConnectorKind(connectorId, kind); }

// Overwrites walk->kind with the stored type, so kind must be set again before the same record is
// started a second time. The iterator is shared: starting another range ends the one under way.
int LpConnectorRangeStart(LpConnectorRangeWalk* walk) {
  switch (walk->kind) {
    case 1:
      walk->kind = DB_CONN_FASTENER;
      break;
    case 2:
      walk->kind = DB_CONN_KIND_30;
      break;
    case 3:
      walk->kind = DB_CONN_SPOT_WELD;
      break;
    default:
      walk->kind = 0;
      break;
  }
  walk->status = 0;
  lpConnectorRangeIter.empty();
  Database* db = Db::getCurrent();
  Connectorid low, high;
  low.setAny(0, static_cast<std::int32_t>(walk->start));
  high.setAny(0, static_cast<std::int32_t>(walk->end));
  // Without a current database the lookup is skipped and the walk counts as ended, just as after a
  // failed lookup.
  if (!db || !db->rangeLookup(lpConnectorRangeIter, low, high, true, true).isOk())
    walk->status = LP_CONNECTOR_RANGE_END;
  return walk->status;
}

// Goes on from where the iterator stopped, passing over connectors below start or of another type.
// Once the end code is in the record, later calls return it without touching the iterator.
int LpConnectorRangeNext(LpConnectorRangeWalk* walk, int* id) {
  if (walk->status == 0) {
    InstanceHandle h;
    while (lpConnectorRangeIter.next(h).isOk()) {
      KdbRef<Connector> connector(h);
      if (connector->id() < walk->start) continue;
      if (walk->kind != 0 && connector->type_id() != walk->kind) continue;
      *id = connector->id();
      return 0;
    }
  }
  walk->status = LP_CONNECTOR_RANGE_END;
  return walk->status;
}

// LpConnectorRangeNext leaves the iterator as it is at the end of a range, so this call, or the
// next start, is what empties it, also after a walk given up early.
void LpConnectorRangeRelease() { lpConnectorRangeIter.empty(); }
