/*
 * Translates plain function calls from the database layer into objects of the spot-weld and
 * fastener classes. Each connector operation picks the class from the kind first and then from the
 * form, builds a short-lived object around the caller's reference, and returns the status of one
 * method on it. A form without a case of its own falls to the element class for fasteners and to
 * the pattern class for welds. Nothing is kept between calls, and the functions become reachable
 * only once FemRegisterConnectorHooks has handed over the table.
 */
#include "fem/connector/conndbhooks.h"

#include "db/fa/pp/propvalue.h"
#include "db/fem/conn/connedit.h"
#include "fem/connector/fastener.h"
#include "fem/connector/spotweld.h"

namespace {

int connHookCreate(int kind, int form, int* id, int pid, int gs, const double* location, int ga, int gb,
                   const int* sideA, const int* sideB) {
  KdbRef<Connector> ref;
  if (kind == DB_CONN_FASTENER) {
    // The fastener classes take the id as given.
    int fid = *id;
    // Id 0 asks for the next free number, which is worked out in a local copy, so the caller's *id
    // is untouched when the numbering fails. Welds get *id passed on unchanged, 0 included.
    if (fid == 0)
      if (const int v = DbConnectorNextId(&fid)) return DbConnectorReportStatus(v);
    if (form == CONN_FAST_FORM_PROP) {
      StavrikCFAST_PROP fastener(ref, fid, pid, gs, location, ga, gb, sideA, sideB);
      return DbConnectorCreateAndGetId(fastener, id);
    }
    StavrikCFAST_ELEM fastener(ref, fid, pid, gs, location, ga, gb, sideA, sideB);
    return DbConnectorCreateAndGetId(fastener, id);
  }
  switch (form) {
    case CONN_WELD_FORM_GRIDID: {
      StavrikCWELD_GRIDID weld(ref, *id, pid, gs, ga, gb, sideA, sideB);
      return DbConnectorCreateAndGetId(weld, id);
    }
    case CONN_WELD_FORM_ELEMID: {
      StavrikCWELD_ELEMID weld(ref, *id, pid, gs, ga, gb, sideA, sideB);
      return DbConnectorCreateAndGetId(weld, id);
    }
    case CONN_WELD_FORM_ALIGN: {
      StavrikCWELD_ALIGN weld(ref, *id, pid, ga, gb);
      return DbConnectorCreateAndGetId(weld, id);
    }
    // One class serves several pattern forms, so it is the only weld class that is told the form.
    // The grid and element forms above take no location, and the aligned form takes neither
    // location, gs nor sides.
    default: {
      StavrikCWELD_ELPAT weld(ref, *id, pid, form, gs, location, ga, gb, sideA, sideB);
      return DbConnectorCreateAndGetId(weld, id);
    }
  }
}

int connHookUpdate(KdbRef<Connector>& connector, int kind, int form, int pid, int gs, const double* location, int ga,
                   int gb, const int* sideA, const int* sideB) {
  const int id = connector->id();
  if (kind == DB_CONN_FASTENER) {
    if (form == CONN_FAST_FORM_PROP)
      return StavrikCFAST_PROP(connector, id, pid, gs, location, ga, gb, sideA, sideB).update();
    return StavrikCFAST_ELEM(connector, id, pid, gs, location, ga, gb, sideA, sideB).update();
  }
  switch (form) {
    case CONN_WELD_FORM_GRIDID:
      return StavrikCWELD_GRIDID(connector, id, pid, gs, ga, gb, sideA, sideB).update();
    case CONN_WELD_FORM_ELEMID:
      return StavrikCWELD_ELEMID(connector, id, pid, gs, ga, gb, sideA, sideB).update();
    case CONN_WELD_FORM_ALIGN:
      return StavrikCWELD_ALIGN(connector, id, pid, ga, gb).update();
    default:
      break;
  }
  // The pattern class places the sides' main entities by the stored form
  // (elements for form 2, property regions otherwise): the new form is stored
  // first and the old one put back when the update fails.
  const int old = connector->state() & DB_CONN_FORM_MASK;
  // An unchanged form needs no extra write. If it cannot be stored, the update is not attempted
  // and there is nothing to put back.
  if (old != form)
    if (const int v = DbSetConnectorForm(connector, form)) return DbConnectorReportStatus(v);
  const int v = StavrikCWELD_ELPAT(connector, id, pid, form, gs, location, ga, gb, sideA, sideB).update();
  if (v != 0 && old != form) {
    KdbRef<Connector> again;
    // The record is looked up afresh by id instead of reusing the reference the failed update
    // worked on. The status of putting the form back is dropped, so the caller sees why the update
    // itself failed.
    if (Connector::lookup(again, id).isOk()) (void)DbSetConnectorForm(again, old);
  }
  return v;
}

int connHookRead(KdbRef<Connector>& connector, int kind, int form, int* pid, int* gs, double* location, int* ga,
                 int* gb, int* sideA, int* sideB) {
  if (kind == DB_CONN_FASTENER) {
    if (form == CONN_FAST_FORM_PROP)
      return StavrikCFAST_PROP(connector).getFastenerData(pid, gs, location, ga, gb, sideA, sideB);
    return StavrikCFAST_ELEM(connector).getFastenerData(pid, gs, location, ga, gb, sideA, sideB);
  }
  switch (form) {
    case CONN_WELD_FORM_GRIDID:
      return StavrikCWELD_GRIDID(connector).getWeldData(pid, gs, ga, gb, sideA, sideB);
    case CONN_WELD_FORM_ELEMID:
      return StavrikCWELD_ELEMID(connector).getWeldData(pid, gs, ga, gb, sideA, sideB);
    case CONN_WELD_FORM_ALIGN:
      // Only pid, ga and gb are filled for an aligned weld; gs, location and the side arrays keep
      // what the caller put there. The grid and element forms likewise leave location alone.
      return StavrikCWELD_ALIGN(connector).getWeldData(pid, ga, gb);
    default:
      return StavrikCWELD_ELPAT(connector).getWeldData(pid, gs, location, ga, gb, sideA, sideB);
  }
}

int connHookRemove(KdbRef<Connector>& connector, int kind, int form) {
  if (kind == DB_CONN_FASTENER) {
    if (form == CONN_FAST_FORM_PROP) return StavrikCFAST_PROP(connector).deleteConnector();
    return StavrikCFAST_ELEM(connector).deleteConnector();
  }
  switch (form) {
    case CONN_WELD_FORM_GRIDID:
      return StavrikCWELD_GRIDID(connector).deleteConnector();
    case CONN_WELD_FORM_ELEMID:
      return StavrikCWELD_ELEMID(connector).deleteConnector();
    case CONN_WELD_FORM_ALIGN:
      return StavrikCWELD_ALIGN(connector).deleteConnector();
    default:
      return StavrikCWELD_ELPAT(connector).deleteConnector();
  }
}

int connHookRegionValue(int regionId, int propId, float* value) {
  const DbPhysPropValueRecord* row = nullptr;
  // On failure *value is left as it was. On success only the first real value of the property row
  // is used.
  if (const int st = DbMemGetPropValue(regionId, propId, &row)) return st;
  *value = row->realValues[0];
  return 0;
}

// Runs op on the object of the connector's class built from the database.
template <class Op>
int connHookStored(KdbRef<Connector>& connector, int kind, int form, Op op) {
  // The classes are separate types, so op has to be a generic lambda that compiles against each of
  // them. The object lives only until op returns, so op must hand back a plain status and keep no
  // reference to it. A new class needs a branch here as well as in the create, update, read and
  // remove functions.
  const int id = connector->id();
  if (kind == DB_CONN_FASTENER) {
    if (form == CONN_FAST_FORM_PROP) {
      StavrikCFAST_PROP fastener(connector, id);
      return op(fastener);
    }
    StavrikCFAST_ELEM fastener(connector, id);
    return op(fastener);
  }
  switch (form) {
    case CONN_WELD_FORM_GRIDID: {
      StavrikCWELD_GRIDID weld(connector, id);
      return op(weld);
    }
    case CONN_WELD_FORM_ELEMID: {
      StavrikCWELD_ELEMID weld(connector, id);
      return op(weld);
    }
    case CONN_WELD_FORM_ALIGN: {
      StavrikCWELD_ALIGN weld(connector, id);
      return op(weld);
    }
    default: {
      StavrikCWELD_ELPAT weld(connector, id);
      return op(weld);
    }
  }
}

int connHookAddToGroup(KdbRef<Connector>& connector, int kind, int form, int groupId) {
  return connHookStored(connector, kind, form, [groupId](auto& c) { return c.addToGroup(groupId); });
}

int connHookRemoveFromGroup(KdbRef<Connector>& connector, int kind, int form, int groupId) {
  return connHookStored(connector, kind, form, [groupId](auto& c) { return c.removeFromGroup(groupId); });
}

int connHookGroupIds(KdbRef<Connector>& connector, int kind, int form, int capacity, int* groupIds, int* count) {
  // The class method takes count before the id array, the reverse of this function's own
  // parameters.
  return connHookStored(connector, kind, form, [&](auto& c) { return c.getGroupIds(capacity, count, groupIds); });
}

}  // namespace

void FemRegisterConnectorHooks() {
  // The entries are matched by position. Adding to and removing from a group have the same
  // signature, so swapping those two would still compile and would silently reverse both
  // operations.
  DbSetConnectorClassHooks(DbConnectorClassHooks{connHookCreate, connHookUpdate, connHookRead, connHookRemove,
                                                 DbConnectorSetLatestCreated, connHookRegionValue, connHookAddToGroup,
                                                 connHookRemoveFromGroup, connHookGroupIds});
}
