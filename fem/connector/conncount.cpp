// Connector entity counts through the connector classes.
#include "fem/connector/conncount.h"

#include "db/util/dbstatus.h"
#include "fem/connector/fastener.h"
#include "fem/connector/spotweld.h"

namespace {

// Visits every Connector record with an iterator of its own until visit
// returns non-zero; that value, or 0 at the end of the records.
template <class Visit>
int connCountWalk(Visit visit) {
  KdbIter<Connector> it;
  KdbResult r = Connector::getAll(it);
  KdbRef<Connector> connector;
  // A visitor's non-zero status ends the loop before the next read, so the records after the
  // failing one are not visited. A failed getAll skips the loop and is judged below like a failed
  // read.
  int st = 0;
  while (st == 0 && r.isOk() && (r = it.next(connector)).isOk()) st = visit(connector);
  it.empty();
  if (st != 0) return st;
  // Running out of records and finding none at all both count as a complete walk; another cursor
  // result goes back raw, without being printed.
  if (r == KdbResult(kdbEndOfCursor) || r == KdbResult(kdbNotFound)) return 0;
  return r.value();
}

}  // namespace

int DbCountConnectorEntities(KdbRef<Connector>& connector, int* count) {
  if (connector.isNull()) return DB_STS_CONN_NOT_FOUND;
  const int form = connector->state() & DB_CONN_FORM_MASK;
  int n = 0;
  // Starts as unsupported, so a kind or form that no branch below handles returns quietly, without
  // the message that a failed count prints.
  int st = DB_STS_CONN_NOT_SUPPORTED;
  if (connector->type_id() == DB_CONN_SPOT_WELD) {
    switch (form) {
      case CONN_WELD_FORM_ELEMID:
      case CONN_WELD_FORM_GRIDID:
        st = StavrikCWELD_ELEMID(connector).getGroupCount(&n);
        break;
      case CONN_WELD_FORM_ALIGN:
        st = StavrikCWELD_ALIGN(connector).getGroupCount(&n);
        break;
      case CONN_WELD_FORM_PARTPAT:
      case CONN_WELD_FORM_ELPAT:
      case CONN_WELD_FORM_PARTPATA:
      case CONN_WELD_FORM_SEARCHRAD:
        st = StavrikCWELD_ELPAT(connector).getGroupCount(&n);
        break;
      default:
        break;
    }
  } else if (connector->type_id() == DB_CONN_FASTENER) {
    if (form == CONN_FAST_FORM_PROP) st = StavrikCFAST_PROP(connector).getGroupCount(&n);
    if (form == CONN_FAST_FORM_ELEM) st = StavrikCFAST_ELEM(connector).getGroupCount(&n);
  }
  if (st == DB_STS_CONN_NOT_SUPPORTED) return st;
  if (st != 0) return DbConnectorReportStatus(st);
  *count = n;
  return 0;
}

int DbCountEntitiesOfConnectors(int n, const int ids[], int counts[]) {
  // Zeroed before the try block, so an exception part way leaves 0 for the connectors not yet
  // reached, while counts already stored stay.
  for (int i = 0; i < n; ++i) counts[i] = 0;
  try {
    for (int i = 0; i < n; ++i) {
      KdbRef<Connector> connector;
      if (!Connector::lookup(connector, ids[i]).isOk()) continue;
      int c = 0;
      if (DbCountConnectorEntities(connector, &c) == 0) counts[i] = c;
    }
  }
  DB_CATCH_RETURN_ZERO
  DbLastSqlCode = 0;
  return 0;
}

int DbCountEmptyConnectors(int* count) {
  int n = 0;
  const int st = connCountWalk([&n](KdbRef<Connector>& connector) {
    int entities = 0;
    const int c = DbCountConnectorEntities(connector, &entities);
    if (c == 0 && entities == 0) ++n;
    return c;
  });
  *count = n;
  return st;
}

int DbGetEmptyConnectorIds(int capacity, int ids[]) {
  int n = 0;
  const int st = connCountWalk([&](KdbRef<Connector>& connector) {
    int entities = 0;
    const int c = DbCountConnectorEntities(connector, &entities);
    if (c != 0 || entities != 0) return c;
    // Tested before the write, so ids never receives more than capacity entries: with capacity 2
    // and empty connectors met in the order 5, 8, 9, ids holds 5 and 8 and the third one stops the
    // walk.
    if (n >= capacity) return DB_STS_CONN_ARRAY_TOO_SMALL;
    ids[n++] = connector->id();
    return 0;
  });
  return n == 0 ? DB_STS_CONN_NONE_MATCH : st;
}
