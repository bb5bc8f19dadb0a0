/*
 * Creates, rewrites, reads back and prints fastener connectors, and flattens a stored one into a
 * plain definition struct. The arrays sideA and sideB are the hub: the value constructor and
 * load() fill them, fillSides() stores them and print() shows them, with the region or element at
 * index 0, the end grid at 1 and further grids from 2 on. A creation must insert the record first,
 * then build its collections, then fill them. A failed lookup or form check is kept in result,
 * which load() and formName() return before they read anything.
 */
#include "fem/connector/fastener.h"

#include <cstring>
#include <iostream>

#include "fem/connector/connprint.h"

namespace {

// An id of 0 means absent; the text then replaces both the value and `after`, so it carries its
// own spaces.
void fastValueOr(std::ostream& out, int value, const char* after, const char* text) {
  if (value != 0)
    out << value << after;
  else
    out << text;
}

}  // namespace

StavrikCFAST::StavrikCFAST(const KdbRef<Connector>& connector) : DbConnector(connector) { clearLists(); }

StavrikCFAST::StavrikCFAST(const KdbRef<Connector>& connector, int id) : DbConnector(connector), id(id) {
  clearLists();
  result = Connector::lookup(handle, id).value();
}

// The caller's lists have no place for the end grid, so their entries from 1 on move up by one: ga
// takes sideA[1], listA[1] goes to sideA[2] and listA[30] to sideA[31]. Zero and negative ids are
// dropped and stay 0.
StavrikCFAST::StavrikCFAST(const KdbRef<Connector>& connector, int id, int pid, int gs, const double* location, int ga,
                           int gb, const int listA[31], const int listB[31])
    : DbConnector(connector), id(id), pid(pid), gs(gs) {
  clearLists();
  if (listA[0] > 0) sideA[0] = listA[0];
  if (listB[0] > 0) sideB[0] = listB[0];
  if (ga > 0) sideA[1] = ga;
  if (gb > 0) sideB[1] = gb;
  for (int i = 1; i < 31; ++i) {
    if (listA[i] > 0) sideA[i + 1] = listA[i];
    if (listB[i] > 0) sideB[i + 1] = listB[i];
  }
  if (location)
    for (int k = 0; k < 3; ++k) this->location[k] = location[k];
}

void StavrikCFAST::clearLists() {
  for (int i = 0; i < 32; ++i) sideA[i] = sideB[i] = 0;
  countA = countB = 0;
  location[0] = location[1] = location[2] = 0.0;
}

// A lookup failure is kept rather than overwritten, and the record is only asked for its type once
// the lookup has succeeded.
void StavrikCFAST::checkForm(int form) {
  if (result != 0) return;
  if (handle->type_id() != DB_CONN_FASTENER || storedForm() != form) result = CONN_RESULT_WRONG_KIND;
}

// Runs after the subclass has inserted the record that the collections belong to. fillEntities()
// is virtual and leads back to the subclass, which chooses regions or elements.
int StavrikCFAST::create() {
  int v = buildCollections(gs != 0 ? 2 : 1, 2, 2);
  if (v == 0) v = fillEntities();
  return DbConnectorReportStatus(v);
}

// Collections 0 to 2 are emptied and refilled from the members, so the members must hold the full
// definition beforehand. The groups in collection 3 are left alone.
int StavrikCFAST::update() {
  int v = clearMainAndSides();
  if (v != 0) return result != 0 ? v : DbConnectorReportStatus(v);
  return DbConnectorReportStatus(fillEntities());
}

int StavrikCFAST::deleteConnector() { return DbConnector::deleteConnector(CONN_COLL_GROUPS); }

int StavrikCFAST::addToGroup(int groupId) {
  DbSimEntitiesSet set(handle, CONN_COLL_GROUPS, 0);
  return DbConnector::addToGroup(groupId, set);
}

int StavrikCFAST::removeFromGroup(int groupId) {
  DbSimEntitiesSet set(handle, CONN_COLL_GROUPS, 0);
  return DbConnector::removeFromGroup(groupId, set);
}

int StavrikCFAST::getGroupIds(int capacity, int* count, int* ids) {
  return DbConnector::getGroupIds(CONN_COLL_GROUPS, capacity, count, ids);
}

int StavrikCFAST::fillSides(bool regions) {
  int v = pid > 0 ? addPropertyRegion(CONN_COLL_MAIN, 0, pid) : 0;
  // Slot 1 holds either the location node or the point; load() tells them apart by the kind of the
  // slot.
  if (v == 0 && gs > 0) v = addNode(CONN_COLL_MAIN, 1, gs);
  if (v == 0 && gs == 0) v = addLocation(CONN_COLL_MAIN, 1, location);
  if (v == 0 && sideA[0] > 0)
    v = regions ? addPropertyRegion(CONN_COLL_SIDE_A, 0, sideA[0]) : addElement(CONN_COLL_SIDE_A, 0, sideA[0]);
  if (v == 0 && sideB[0] > 0)
    v = regions ? addPropertyRegion(CONN_COLL_SIDE_B, 0, sideB[0]) : addElement(CONN_COLL_SIDE_B, 0, sideB[0]);
  // A grid's index is also its slot, so gaps survive: with sideA[2] = 0 and sideA[3] = 17, slot 2
  // gets nothing and 17 goes to slot 3.
  for (int i = 1; i < 32 && v == 0; ++i)
    if (sideA[i] > 0) v = addNode(CONN_COLL_SIDE_A, i, sideA[i]);
  for (int i = 1; i < 32 && v == 0; ++i)
    if (sideB[i] > 0) v = addNode(CONN_COLL_SIDE_B, i, sideB[i]);
  return v;
}

int StavrikCFAST::load() {
  if (result != 0) return DbConnectorReportStatus(result);
  ConnSlotKind kind = ConnSlotKind::Empty;
  int id0 = 0;
  int v = readSlot(CONN_COLL_MAIN, 0, &kind, &id0, nullptr);
  if (v != 0) return DbConnectorReportStatus(v);
  pid = kind == ConnSlotKind::Region ? id0 : 0;
  int slots = 0;
  // Slot 1 is read only if the collection has more than one slot.
  DbSimEntitiesArr(handle, CONN_COLL_MAIN, 0).count(v, slots);
  if (v != 0) return DbConnectorReportStatus(v);
  if (slots > 1) {
    int id1 = 0;
    double xyz[3] = {};
    v = readSlot(CONN_COLL_MAIN, 1, &kind, &id1, xyz);
    if (v != 0) return DbConnectorReportStatus(v);
    if (kind == ConnSlotKind::Node) gs = id1;
    if (kind == ConnSlotKind::Location)
      for (int k = 0; k < 3; ++k) location[k] = xyz[k];
  }
  v = readCollectionIds(CONN_COLL_SIDE_A, 32, sideA, &countA);
  if (v == 0) v = readCollectionIds(CONN_COLL_SIDE_B, 32, sideB, &countB);
  return v;
}

// The patch ids and end grids are written only when present, so the caller must set them to 0
// beforehand.
int StavrikCFAST::getFastenerData(int* pidOut, int* gsOut, double* locationOut, int* gaOut, int* gbOut, int listA[31],
                                  int listB[31]) {
  if (const int v = load()) return v;
  *pidOut = pid;
  *gsOut = gs;
  if (sideA[0] > 0) listA[0] = sideA[0];
  if (sideB[0] > 0) listB[0] = sideB[0];
  if (sideA[1] > 0) *gaOut = sideA[1];
  if (sideB[1] > 0) *gbOut = sideB[1];
  // Undoes the shift of the value constructor. With countA = 4, entries 1 and 2 come from sideA[2]
  // and sideA[3], and the rest become 0.
  for (int k = 1; k < 31; ++k) {
    listA[k] = k + 1 < countA ? sideA[k + 1] : 0;
    listB[k] = k + 1 < countB ? sideB[k + 1] : 0;
  }
  if (locationOut)
    for (int k = 0; k < 3; ++k) locationOut[k] = location[k];
  return 0;
}

int StavrikCFAST::formName(char* text) {
  if (result != 0) return DbConnectorReportStatus(result);
  const int form = storedForm();
  // The buffer needs at least 8 characters, for UNKNOWN and its terminator.
  std::strcpy(text, form == CONN_FAST_FORM_PROP ? "PROP" : form == CONN_FAST_FORM_ELEM ? "ELEM" : "UNKNOWN");
  return 0;
}

int StavrikCFAST::print(std::ostream& out) {
  // A pid of 0 is taken as not yet read; an object built from values with a pid prints its own
  // members.
  if (pid == 0)
    if (const int v = load()) return v;
  out << "CFAST " << id << " " << pid << " ";
  if (const int v = printForm(out)) return v;
  fastValueOr(out, sideA[0], " ", " noIDA ");
  fastValueOr(out, sideB[0], " ", " noIDB ");
  fastValueOr(out, gs, "", " noGS ");
  out << " ";
  fastValueOr(out, sideA[1], " ", " noGA ");
  fastValueOr(out, sideB[1], "", " noGB ");
  out << "\n"
      << " " << location[0] << " " << location[1] << " " << location[2] << "\n";
  return 0;
}

StavrikCFAST_PROP::StavrikCFAST_PROP(const KdbRef<Connector>& connector, int id) : StavrikCFAST(connector, id) {
  checkForm(CONN_FAST_FORM_PROP);
}

int StavrikCFAST_PROP::create() {
  const int v = insertConnector(id, DB_CONN_FASTENER, CONN_FAST_FORM_PROP);
  return v != 0 ? v : StavrikCFAST::create();
}

int StavrikCFAST_PROP::printForm(std::ostream& out) {
  out << " PROP ";
  return 0;
}

StavrikCFAST_ELEM::StavrikCFAST_ELEM(const KdbRef<Connector>& connector, int id) : StavrikCFAST(connector, id) {
  checkForm(CONN_FAST_FORM_ELEM);
}

int StavrikCFAST_ELEM::create() {
  const int v = insertConnector(id, DB_CONN_FASTENER, CONN_FAST_FORM_ELEM);
  return v != 0 ? v : StavrikCFAST::create();
}

int StavrikCFAST_ELEM::printForm(std::ostream& out) {
  out << " ELEM ";
  return 0;
}

int DbConnectorCreateAndGetId(StavrikCFAST& fastener, int* record) {
  const int v = fastener.create();
  if (v == 0) record[0] = fastener.getId();
  return v;
}

int DbConnectorPrintFastenerPropById(int id) { return ConnPrintById<StavrikCFAST_PROP>(id); }
int DbConnectorPrintFastenerElemById(int id) { return ConnPrintById<StavrikCFAST_ELEM>(id); }

int DbConnectorGetType(int id, int* type) {
  KdbRef<Connector> connector;
  if (const int v = DbLookupConnector(connector, id)) return v;
  *type = connector->type_id();
  return 0;
}

int DbConnectorGetDefn(int id, DbConnectorDefn* defn) {
  KdbRef<Connector> connector;
  if (const int v = DbLookupConnector(connector, id)) return v;
  if (connector->type_id() != DB_CONN_FASTENER) return DB_STS_CONN_NOT_SUPPORTED;
  const int form = connector->state() & DB_CONN_FORM_MASK;
  if (form != CONN_FAST_FORM_PROP && form != CONN_FAST_FORM_ELEM) return DB_STS_CONN_NOT_SUPPORTED;
  KdbRef<Connector> ref;
  // Both classes look up the same id, and the one that does not fit the form ends with a
  // wrong-kind result. Only the fitting one is used below.
  StavrikCFAST_PROP prop(ref, id);
  StavrikCFAST_ELEM elem(ref, id);
  StavrikCFAST& fastener = form == CONN_FAST_FORM_PROP ? static_cast<StavrikCFAST&>(prop) : elem;
  int pid = 0;
  // These start at zero because getFastenerData() skips absent ids. The caller's struct is
  // assigned only at the end, so a failed read leaves it unchanged.
  DbConnectorDefn d;
  int lists[2][31] = {};
  if (const int v = fastener.getFastenerData(&pid, &d.locationGrid, d.location, &d.endGrids[0], &d.endGrids[1],
                                             lists[0], lists[1]))
    return v;
  for (int side = 0; side < 2; ++side) {
    d.patchIds[side] = lists[side][0];
    int n = 0;
    // Stops at the first gap: further grids 11, 12, 0, 14 give a count of 2, and 14 is not copied.
    while (n < 30 && lists[side][n + 1] > 0) {
      d.patchGrids[side][n] = lists[side][n + 1];
      ++n;
    }
    d.patchGridCounts[side] = n;
  }
  std::strcpy(d.format, form == CONN_FAST_FORM_PROP ? "PROP" : "ELEM");
  *defn = d;
  return 0;
}
