// Connector type names and the form and flag bits of a connector's state.
#include <cstring>

#include "db/fem/conn/dbconn.h"

namespace {

// Reads and rewrites a connector's state, which holds the form in its masked bits and a flag in a
// separate bit, and gives the type's display name. The setters build a new state from the old one
// and store it through one helper. Results are 0 or a database status.
int cdResult(const KdbResult& r) { return r.isOk() ? 0 : r.value(); }

// Rewrites the connector's state and stores the record.
int cdStoreState(KdbRef<Connector>& connector, int state) {
  // A refused state returns here, before the record is written.
  if (const int st = cdResult(connector->set_state(state))) return st;
  return cdResult(connector.update());
}

}  // namespace

int DbConnectorTypeName(int id, char* name) {
  name[0] = '\0';
  KdbRef<Connector> connector;
  if (const int st = DbLookupConnector(connector, id)) return st;
  switch (connector->type_id()) {
    case DB_CONN_SPOT_WELD:
      std::strcpy(name, "Spot Weld");
      return 0;
    case DB_CONN_FASTENER:
      std::strcpy(name, "Fastener");
      return 0;
    default:
      return DB_STS_CONN_NOT_SUPPORTED;
  }
}

// The bit is inverted: flag 0 sets it, any other value leaves it clear, so a flag stored as 5
// reads back as 1.
int DbSetConnectorFlag(int id, int flag) {
  KdbRef<Connector> connector;
  if (const int st = cdResult(Connector::lookup(connector, id))) return st;
  const int state = (connector->state() & DB_CONN_FORM_MASK) | (flag == 0 ? DB_CONN_FLAG_BIT : 0);
  return cdStoreState(connector, state);
}

int DbGetConnectorFlag(int id, int* flag) {
  KdbRef<Connector> connector;
  if (const int st = cdResult(Connector::lookup(connector, id))) return st;
  *flag = (connector->state() & DB_CONN_FLAG_BIT) == 0 ? 1 : 0;
  return 0;
}

// Bits outside the form mask survive, and excess bits of form are cut off.
int DbSetConnectorForm(KdbRef<Connector>& connector, int form) {
  const int state = (connector->state() & ~DB_CONN_FORM_MASK) | (form & DB_CONN_FORM_MASK);
  return cdStoreState(connector, state);
}
