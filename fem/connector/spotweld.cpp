/*
 * Creates, updates, reads back and prints spot weld connectors in the grid, element, aligned and
 * pattern forms. The class of a form turns its constructor arguments into member ids, and its
 * fillEntities() stores them in the main collection and the two sides; createWeld() and
 * updateWeld() call it once these are built or emptied. load() goes the other way, and
 * getWeldData() and print() work from the members it fills. Construction leaves lookup and form
 * failures in result, which createWeld(), formName() and the load() methods test first.
 */
#include "fem/connector/spotweld.h"

#include <cstring>
#include <iostream>

#include "fem/connector/connprint.h"

namespace {

// The value followed by `after` when it is not 0, else the text.
void weldValueOr(std::ostream& out, int value, const char* after, const char* text) {
  if (value != 0)
    out << value << after;
  else
    out << text;
}

bool weldIsGrid(int form) { return form == CONN_WELD_FORM_GRIDID; }
bool weldIsElem(int form) { return form == CONN_WELD_FORM_ELEMID; }
bool weldIsAlign(int form) { return form == CONN_WELD_FORM_ALIGN; }
// Four stored forms share one pattern class, so its check accepts a set of forms. load() applies
// the same test before it takes over the stored form.
bool weldIsPattern(int form) {
  return form == CONN_WELD_FORM_PARTPAT || form == CONN_WELD_FORM_ELPAT || form == CONN_WELD_FORM_PARTPATA ||
         form == CONN_WELD_FORM_SEARCHRAD;
}

// List entry k of a read-back side: side[k + 1] when k + 1 is below the count.
int weldListEntry(const int* side, int count, int k) { return k + 1 < count ? side[k + 1] : 0; }

}  // namespace

// The result points to a string literal, so the caller must not free or change it. A form outside
// the seven cases gives UNKNOWN instead of a failure.
const char* ConnWeldFormName(int form) {
  switch (form) {
    case CONN_WELD_FORM_PARTPAT:
      return "PARTPAT";
    case CONN_WELD_FORM_ELPAT:
      return "ELPAT";
    case CONN_WELD_FORM_ELEMID:
      return "ELEMID";
    case CONN_WELD_FORM_GRIDID:
      return "GRIDID";
    case CONN_WELD_FORM_ALIGN:
      return "ALIGN";
    case CONN_WELD_FORM_PARTPATA:
      return "PARTPATA";
    case CONN_WELD_FORM_SEARCHRAD:
      return "SEARCHRAD";
    default:
      return "UNKNOWN";
  }
}

// ---- family ----------------------------------------------------------------------------

StavrikCWELD::StavrikCWELD(const KdbRef<Connector>& connector, int id) : DbConnector(connector), id(id) {
  // A constructor has no return value, so the lookup status is kept in result for checkForm() and
  // the later calls.
  result = Connector::lookup(handle, id).value();
}

StavrikCWELD::StavrikCWELD(const KdbRef<Connector>& connector, int id, int pid)
    : DbConnector(connector), id(id), pid(pid) {
  // An id that is not found is no failure here, because the object may be about to create it; any
  // other lookup status is kept. With id 0 the object takes the next free number, the largest id
  // plus 1.
  if (id != 0) {
    const int v = Connector::lookup(handle, id).value();
    result = v == kdbNotFound ? 0 : v;
  } else {
    // The parameter hides the member, so without this-> the new number would go into the parameter
    // and be lost.
    result = DbConnectorNextId(&this->id);
  }
}

int StavrikCWELD::formName(char* text) {
  if (result != 0) return DbConnectorReportStatus(result);
  // The text buffer must hold at least 10 characters: SEARCHRAD has nine, plus the terminator.
  std::strcpy(text, ConnWeldFormName(storedForm()));
  return 0;
}

// Writes either the start of the weld's line or an error line. The print() methods still add the
// location and form keyword after an error, then stop on the returned status before the side ids.
int StavrikCWELD::printHeader(std::ostream& out) {
  if (result == 0)
    out << "CWELD " << id << " " << pid;
  else
    out << "ERROR in StavrikCWELD connection id = " << id << std::endl;
  return DbConnectorReportStatus(result);
}

// Each form's constructor passes its own test function. A lookup failure is kept as it is, and the
// record is only examined when there was none.
void StavrikCWELD::checkForm(bool (*accepts)(int form)) {
  if (result != 0) return;
  if (handle->type_id() != DB_CONN_SPOT_WELD || !accepts(storedForm())) result = CONN_RESULT_WRONG_KIND;
}

// The record has to exist before its collections can be built, and these before fillEntities() can
// put anything into their slots. The slot numbers are the starting sizes for the main collection,
// side A and side B. A failed insertion ends the creation with its status as it stands.
int StavrikCWELD::createWeld(int form, int mainSlots, int sideASlots, int sideBSlots) {
  if (result != 0) return DbConnectorReportStatus(result);
  int v = insertConnector(id, DB_CONN_SPOT_WELD, form);
  if (v != 0) return v;
  v = buildCollections(mainSlots, sideASlots, sideBSlots);
  if (v == 0) v = fillEntities();
  return DbConnectorReportStatus(v);
}

// Empties the main collection and both sides, then fills them again from the members, so an id
// that has become 0 does not leave its old entry behind. Load or set all members first, since what
// they hold replaces the stored definition; group membership stays as it was.
int StavrikCWELD::updateWeld() {
  int v = clearMainAndSides();
  // With a failure already in result, the status of the clearing is returned as it is; otherwise
  // it is mapped and reported first.
  if (v != 0) return result != 0 ? v : DbConnectorReportStatus(v);
  return DbConnectorReportStatus(fillEntities());
}

int StavrikCWELD::addGroup(int groupId) {
  DbSimEntitiesSet set(handle, CONN_COLL_GROUPS, 0);
  return DbConnector::addToGroup(groupId, set);
}

int StavrikCWELD::removeGroup(int groupId) {
  DbSimEntitiesSet set(handle, CONN_COLL_GROUPS, 0);
  return DbConnector::removeFromGroup(groupId, set);
}

int StavrikCWELD::groupIds(int capacity, int* count, int* ids) {
  return DbConnector::getGroupIds(CONN_COLL_GROUPS, capacity, count, ids);
}

int DbConnectorCreateAndGetId(StavrikCWELD& weld, int* record) {
  const int v = weld.create();
  // The record entry is written only after a successful creation and otherwise keeps its value.
  if (v == 0) record[0] = weld.getId();
  return v;
}

int DbConnectorWeldFormName(int id, char* text) {
  KdbRef<Connector> ref;
  StavrikCWELD_UNKNOWN weld(ref, id);
  return weld.formName(text);
}

int DbConnectorPrintGridIdById(int id) { return ConnPrintById<StavrikCWELD_GRIDID>(id); }
int DbConnectorPrintElemIdById(int id) { return ConnPrintById<StavrikCWELD_ELEMID>(id); }
int DbConnectorPrintAlignById(int id) { return ConnPrintById<StavrikCWELD_ALIGN>(id); }
// The one pattern class prints all four pattern forms, since its form check accepts each of them.
int DbConnectorPrintPatternById(int id) { return ConnPrintById<StavrikCWELD_ELPAT>(id); }

int StavrikCWELD_PARTPAT::deleteConnector() { return DbConnector::deleteConnector(3333333); }

// ---- grid form ---------------------------------------------------------------------------

StavrikCWELD_GRIDID::StavrikCWELD_GRIDID(const KdbRef<Connector>& connector) : StavrikCWELD(connector) {}

StavrikCWELD_GRIDID::StavrikCWELD_GRIDID(const KdbRef<Connector>& connector, int id) : StavrikCWELD(connector, id) {
  checkForm(weldIsGrid);
}

// Side layout of this form: index 0 is the end grid and 1 to 8 are the list, so listA[0] goes to
// sideA[1] and listA[7] to sideA[8]. There is no region or element on the sides.
StavrikCWELD_GRIDID::StavrikCWELD_GRIDID(const KdbRef<Connector>& connector, int id, int pid, int gs, int ga, int gb,
                                         const int listA[8], const int listB[8])
    : StavrikCWELD(connector, id, pid), gs(gs) {
  sideA[0] = ga;
  sideB[0] = gb;
  for (int i = 0; i < 8; ++i) {
    sideA[i + 1] = listA[i] > 0 ? listA[i] : 0;
    sideB[i + 1] = listB[i] > 0 ? listB[i] : 0;
  }
}

// Shared read for the forms whose main collection holds only a property region and perhaps a
// location node. sideSlots must not exceed the length of the caller's side arrays. A failure left
// by construction is returned unreported.
int StavrikCWELD::loadPidGsAndSides(int* gs, int sideSlots, int* sideA, int* countA, int* sideB, int* countB) {
  if (result != 0) return result;
  int main[2] = {};
  int n = 0;
  int v = readCollectionIds(CONN_COLL_MAIN, 2, main, &n);
  if (v != 0) return v;
  // An empty property slot reads as 0, which the rest of the code treats as no property.
  pid = main[0];
  *gs = n > 1 ? main[1] : 0;
  v = readCollectionIds(CONN_COLL_SIDE_A, sideSlots, sideA, countA);
  if (v == 0) v = readCollectionIds(CONN_COLL_SIDE_B, sideSlots, sideB, countB);
  return v;
}

// Each step runs only while v is 0, so the first failure ends the fill and is returned. Absent ids
// are skipped, not closed up: the index in sideA is the slot number, which lets load() put each
// grid back in its place.
int StavrikCWELD_GRIDID::fillEntities() {
  int v = pid > 0 ? addPropertyRegion(CONN_COLL_MAIN, 0, pid) : 0;
  if (v == 0 && gs > 0) v = addNode(CONN_COLL_MAIN, 1, gs);
  for (int i = 0; i < 9 && v == 0; ++i)
    if (sideA[i] > 0) v = addNode(CONN_COLL_SIDE_A, i, sideA[i]);
  for (int i = 0; i < 9 && v == 0; ++i)
    if (sideB[i] > 0) v = addNode(CONN_COLL_SIDE_B, i, sideB[i]);
  return v;
}

// The main collection starts with a second slot only when there is a location node to go into it.
int StavrikCWELD_GRIDID::create() { return createWeld(CONN_WELD_FORM_GRIDID, gs != 0 ? 2 : 1, 4, 1); }
int StavrikCWELD_GRIDID::update() { return updateWeld(); }
int StavrikCWELD_GRIDID::deleteConnector() { return DbConnector::deleteConnector(CONN_COLL_GROUPS); }
int StavrikCWELD_GRIDID::addToGroup(int groupId) { return addGroup(groupId); }
int StavrikCWELD_GRIDID::removeFromGroup(int groupId) { return removeGroup(groupId); }
int StavrikCWELD_GRIDID::getGroupIds(int capacity, int* count, int* ids) { return groupIds(capacity, count, ids); }

// Nine slots per side: the end grid and eight list grids.
int StavrikCWELD_GRIDID::load() { return loadPidGsAndSides(&gs, 9, sideA, &countA, sideB, &countB); }

int StavrikCWELD_GRIDID::getWeldData(int* pidOut, int* gsOut, int* gaOut, int* gbOut, int listA[8], int listB[8]) {
  if (const int v = load()) return v;
  *pidOut = pid;
  *gsOut = gs;
  *gaOut = sideA[0];
  *gbOut = sideB[0];
  // With countA = 4, entries 0 to 2 come from sideA[1] to sideA[3], and entries 3 to 7 become 0.
  // No entry beyond the count is used.
  for (int k = 0; k < 8; ++k) {
    listA[k] = weldListEntry(sideA, countA, k);
    listB[k] = weldListEntry(sideB, countB, k);
  }
  return 0;
}

int StavrikCWELD_GRIDID::print(std::ostream& out) {
  // A pid of 0 is taken as not yet read. An object built from values with a pid prints those
  // values without a database read.
  if (pid == 0)
    if (const int v = load()) return v;
  const int status = printHeader(out);
  out << " ";
  weldValueOr(out, gs, "", " noGS ");
  out << " GRIDID ";
  if (status != 0) return status;
  out << " ";
  weldValueOr(out, sideA[0], " ", " noGA ");
  weldValueOr(out, sideB[0], "", " noGB ");
  out << " "
      << " sptyp\n";
  // Only the list grids are written here, since the end grid at index 0 is already on the line
  // above.
  for (int i = 1; i < 9; ++i)
    if (sideA[i] > 0) out << sideA[i] << " ";
  out << "\n";
  for (int i = 1; i < 9; ++i)
    if (sideB[i] > 0) out << sideB[i] << " ";
  out << "\n";
  return 0;
}

// ---- element form ------------------------------------------------------------------------

StavrikCWELD_ELEMID::StavrikCWELD_ELEMID(const KdbRef<Connector>& connector) : StavrikCWELD(connector) {}

StavrikCWELD_ELEMID::StavrikCWELD_ELEMID(const KdbRef<Connector>& connector, int id) : StavrikCWELD(connector, id) {
  checkForm(weldIsElem);
}

// Side layout of this form: the element at index 0, the end grid at 1, the list grids at 2 to 9.
// listA[0] is therefore the element and stays at 0, while listA[1] moves to sideA[2] and listA[8]
// to sideA[9].
StavrikCWELD_ELEMID::StavrikCWELD_ELEMID(const KdbRef<Connector>& connector, int id, int pid, int gs, int ga, int gb,
                                         const int listA[9], const int listB[9])
    : StavrikCWELD(connector, id, pid), gs(gs) {
  sideA[0] = listA[0];
  sideB[0] = listB[0];
  sideA[1] = ga;
  sideB[1] = gb;
  for (int i = 1; i < 9; ++i) {
    sideA[i + 1] = listA[i] > 0 ? listA[i] : 0;
    sideB[i + 1] = listB[i] > 0 ? listB[i] : 0;
  }
}

int StavrikCWELD_ELEMID::fillEntities() {
  int v = pid > 0 ? addPropertyRegion(CONN_COLL_MAIN, 0, pid) : 0;
  if (v == 0 && gs > 0) v = addNode(CONN_COLL_MAIN, 1, gs);
  // Slot 0 of a side takes an element, the slots from 1 on take nodes. Keep this order of ids in
  // step with the constructor and getWeldData(), which rely on the same indices.
  if (v == 0 && sideA[0] > 0) v = addElement(CONN_COLL_SIDE_A, 0, sideA[0]);
  if (v == 0 && sideB[0] > 0) v = addElement(CONN_COLL_SIDE_B, 0, sideB[0]);
  for (int i = 1; i < 10 && v == 0; ++i)
    if (sideA[i] > 0) v = addNode(CONN_COLL_SIDE_A, i, sideA[i]);
  for (int i = 1; i < 10 && v == 0; ++i)
    if (sideB[i] > 0) v = addNode(CONN_COLL_SIDE_B, i, sideB[i]);
  return v;
}

int StavrikCWELD_ELEMID::create() { return createWeld(CONN_WELD_FORM_ELEMID, gs != 0 ? 2 : 1, 2, 2); }
int StavrikCWELD_ELEMID::update() { return updateWeld(); }
int StavrikCWELD_ELEMID::deleteConnector() { return DbConnector::deleteConnector(CONN_COLL_GROUPS); }
int StavrikCWELD_ELEMID::addToGroup(int groupId) { return addGroup(groupId); }
int StavrikCWELD_ELEMID::removeFromGroup(int groupId) { return removeGroup(groupId); }
int StavrikCWELD_ELEMID::getGroupIds(int capacity, int* count, int* ids) { return groupIds(capacity, count, ids); }

// Ten slots per side: the element, the end grid and eight list grids.
int StavrikCWELD_ELEMID::load() { return loadPidGsAndSides(&gs, 10, sideA, &countA, sideB, &countB); }

int StavrikCWELD_ELEMID::getWeldData(int* pidOut, int* gsOut, int* gaOut, int* gbOut, int listA[9], int listB[9]) {
  if (const int v = load()) return v;
  *pidOut = pid;
  *gsOut = gs;
  *gaOut = sideA[1];
  *gbOut = sideB[1];
  listA[0] = sideA[0];
  listB[0] = sideB[0];
  // Starts at 1 because entry 0 is the element, copied above. weldListEntry() skips the end grid
  // at index 1, so entry 1 comes from sideA[2].
  for (int k = 1; k < 9; ++k) {
    listA[k] = weldListEntry(sideA, countA, k);
    listB[k] = weldListEntry(sideB, countB, k);
  }
  return 0;
}

int StavrikCWELD_ELEMID::print(std::ostream& out) {
  if (pid == 0)
    if (const int v = load()) return v;
  const int status = printHeader(out);
  out << " ";
  weldValueOr(out, gs, "", " noGS ");
  out << " ELEMID ";
  if (status != 0) return status;
  out << " ";
  weldValueOr(out, sideA[1], " ", " noGA ");
  weldValueOr(out, sideB[1], "", " noGB ");
  out << "\n"
      << " ";
  weldValueOr(out, sideA[0], " ", " noSHIDA ");
  weldValueOr(out, sideB[0], "", " noSHIDB ");
  out << " ";
  return 0;
}

// ---- aligned form ------------------------------------------------------------------------

StavrikCWELD_ALIGN::StavrikCWELD_ALIGN(const KdbRef<Connector>& connector) : StavrikCWELD(connector) {}

StavrikCWELD_ALIGN::StavrikCWELD_ALIGN(const KdbRef<Connector>& connector, int id) : StavrikCWELD(connector, id) {
  checkForm(weldIsAlign);
}

// Negative grids become 0 here, so the later steps see a single value for an absent grid.
StavrikCWELD_ALIGN::StavrikCWELD_ALIGN(const KdbRef<Connector>& connector, int id, int pid, int ga, int gb)
    : StavrikCWELD(connector, id, pid), ga(ga > 0 ? ga : 0), gb(gb > 0 ? gb : 0) {}

int StavrikCWELD_ALIGN::fillEntities() {
  int v = pid > 0 ? addPropertyRegion(CONN_COLL_MAIN, 0, pid) : 0;
  if (v == 0 && ga > 0) v = addNode(CONN_COLL_SIDE_A, 0, ga);
  if (v == 0 && gb > 0) v = addNode(CONN_COLL_SIDE_B, 0, gb);
  return v;
}

// One slot each is enough: the property region in the main collection and one end grid per side.
// This form has no location node, which is why print() writes noGS as fixed text.
int StavrikCWELD_ALIGN::create() { return createWeld(CONN_WELD_FORM_ALIGN, 1, 1, 1); }
int StavrikCWELD_ALIGN::update() { return updateWeld(); }
int StavrikCWELD_ALIGN::deleteConnector() { return DbConnector::deleteConnector(CONN_COLL_GROUPS); }
int StavrikCWELD_ALIGN::addToGroup(int groupId) { return addGroup(groupId); }
int StavrikCWELD_ALIGN::removeFromGroup(int groupId) { return removeGroup(groupId); }
int StavrikCWELD_ALIGN::getGroupIds(int capacity, int* count, int* ids) { return groupIds(capacity, count, ids); }

int StavrikCWELD_ALIGN::load() {
  if (result != 0) return result;
  int main[1] = {};
  int v = readCollectionIds(CONN_COLL_MAIN, 1, main, nullptr);
  if (v != 0) return v;
  pid = main[0];
  // Each side has a single grid, so the member itself serves as an array of length 1.
  v = readCollectionIds(CONN_COLL_SIDE_A, 1, &ga, &countA);
  if (v == 0) v = readCollectionIds(CONN_COLL_SIDE_B, 1, &gb, &countB);
  return v;
}

// The grids are written only when present; the caller should set both to 0 first to recognise an
// absent one.
int StavrikCWELD_ALIGN::getWeldData(int* pidOut, int* gaOut, int* gbOut) {
  if (const int v = load()) return v;
  *pidOut = pid;
  if (ga > 0) *gaOut = ga;
  if (gb > 0) *gbOut = gb;
  return 0;
}

int StavrikCWELD_ALIGN::print(std::ostream& out) {
  if (pid == 0)
    if (const int v = load()) return v;
  const int status = printHeader(out);
  out << " "
      << " noGS "
      << " ALIGN ";
  if (status != 0) return status;
  out << " ";
  weldValueOr(out, ga, " ", " noGA ");
  weldValueOr(out, gb, "", " noGB ");
  out << "\n";
  return 0;
}

// ---- pattern forms -----------------------------------------------------------------------

StavrikCWELD_ELPAT::StavrikCWELD_ELPAT(const KdbRef<Connector>& connector) : StavrikCWELD(connector) {}

StavrikCWELD_ELPAT::StavrikCWELD_ELPAT(const KdbRef<Connector>& connector, int id) : StavrikCWELD(connector, id) {
  checkForm(weldIsPattern);
}

// Side layout: the region or element at index 0, the end grid at 1, the list grids at 2 to 33, so
// listA[32] ends up in sideA[33]. The form is stored unchecked; create() decides what goes into
// the record. Without a location the coordinates are left as they are.
StavrikCWELD_ELPAT::StavrikCWELD_ELPAT(const KdbRef<Connector>& connector, int id, int pid, int form, int gs,
                                       const double* location, int ga, int gb, const int listA[33], const int listB[33])
    : StavrikCWELD(connector, id, pid), form(form), gs(gs) {
  if (listA[0] > 0) sideA[0] = listA[0];
  if (listB[0] > 0) sideB[0] = listB[0];
  sideA[1] = ga;
  sideB[1] = gb;
  for (int i = 1; i < 33; ++i) {
    if (listA[i] > 0) sideA[i + 1] = listA[i];
    if (listB[i] > 0) sideB[i + 1] = listB[i];
  }
  if (location)
    for (int k = 0; k < 3; ++k) this->location[k] = location[k];
}

int StavrikCWELD_ELPAT::fillEntities() {
  int v = pid > 0 ? addPropertyRegion(CONN_COLL_MAIN, 0, pid) : 0;
  // The location goes into main slot 1 as a node when gs is given, or as a point when gs is 0.
  // load() tells the two apart by the kind of the slot.
  if (v == 0 && gs > 0) v = addNode(CONN_COLL_MAIN, 1, gs);
  if (v == 0 && gs == 0) v = addLocation(CONN_COLL_MAIN, 1, location);
  // The kind of the sides' main entity follows the stored form.
  const bool elements = storedForm() == CONN_WELD_FORM_ELPAT;
  if (v == 0 && sideA[0] > 0)
    v = elements ? addElement(CONN_COLL_SIDE_A, 0, sideA[0]) : addPropertyRegion(CONN_COLL_SIDE_A, 0, sideA[0]);
  if (v == 0 && sideB[0] > 0)
    v = elements ? addElement(CONN_COLL_SIDE_B, 0, sideB[0]) : addPropertyRegion(CONN_COLL_SIDE_B, 0, sideB[0]);
  for (int i = 1; i < 34 && v == 0; ++i)
    if (sideA[i] > 0) v = addNode(CONN_COLL_SIDE_A, i, sideA[i]);
  for (int i = 1; i < 34 && v == 0; ++i)
    if (sideB[i] > 0) v = addNode(CONN_COLL_SIDE_B, i, sideB[i]);
  return v;
}

// A form other than the three named here is stored as ELPAT. The record can therefore differ from
// the member, and fillEntities() asks the record when it chooses between elements and regions for
// the sides.
int StavrikCWELD_ELPAT::create() {
  const int stored =
      form == CONN_WELD_FORM_PARTPAT || form == CONN_WELD_FORM_PARTPATA || form == CONN_WELD_FORM_SEARCHRAD
          ? form
          : CONN_WELD_FORM_ELPAT;
  return createWeld(stored, gs != 0 ? 2 : 1, 2, 2);
}
int StavrikCWELD_ELPAT::update() { return updateWeld(); }
int StavrikCWELD_ELPAT::deleteConnector() { return DbConnector::deleteConnector(CONN_COLL_GROUPS); }
int StavrikCWELD_ELPAT::addToGroup(int groupId) { return addGroup(groupId); }
int StavrikCWELD_ELPAT::removeFromGroup(int groupId) { return removeGroup(groupId); }
int StavrikCWELD_ELPAT::getGroupIds(int capacity, int* count, int* ids) { return groupIds(capacity, count, ids); }

int StavrikCWELD_ELPAT::load() {
  if (result != 0) return DbConnectorReportStatus(result);
  ConnSlotKind kind = ConnSlotKind::Empty;
  int id0 = 0;
  int v = readSlot(CONN_COLL_MAIN, 0, &kind, &id0, nullptr);
  if (v != 0) return DbConnectorReportStatus(v);
  // Any kind other than a region counts as no property.
  pid = kind == ConnSlotKind::Region ? id0 : 0;
  int id1 = 0;
  double xyz[3] = {};
  v = readSlot(CONN_COLL_MAIN, 1, &kind, &id1, xyz);
  if (v != 0) return DbConnectorReportStatus(v);
  if (kind == ConnSlotKind::Node) gs = id1;
  if (kind == ConnSlotKind::Location)
    for (int k = 0; k < 3; ++k) location[k] = xyz[k];
  v = readCollectionIds(CONN_COLL_SIDE_A, 34, sideA, &countA);
  if (v == 0) v = readCollectionIds(CONN_COLL_SIDE_B, 34, sideB, &countB);
  if (v != 0) return v;
  const int stored = storedForm();
  // Objects made from a handle alone or from values have not been through checkForm(), so the
  // stored form is tested here. The ids have already been read into the members by then, but form
  // keeps its old value.
  if (!weldIsPattern(stored)) return CONN_STS_BAD_PATTERN_FORM;
  form = stored;
  return 0;
}

// Patch ids and end grids are written only when present, so the caller must preset them to 0. List
// entries from 1 on are written in each case, with 0 for an absent grid, and the location is
// skipped when its pointer is null.
int StavrikCWELD_ELPAT::getWeldData(int* pidOut, int* gsOut, double* locationOut, int* gaOut, int* gbOut, int listA[33],
                                    int listB[33]) {
  if (const int v = load()) return v;
  *pidOut = pid;
  *gsOut = gs;
  if (sideA[0] > 0) listA[0] = sideA[0];
  if (sideB[0] > 0) listB[0] = sideB[0];
  if (sideA[1] > 0) *gaOut = sideA[1];
  if (sideB[1] > 0) *gbOut = sideB[1];
  for (int k = 1; k < 33; ++k) {
    listA[k] = weldListEntry(sideA, countA, k);
    listB[k] = weldListEntry(sideB, countB, k);
  }
  if (locationOut)
    for (int k = 0; k < 3; ++k) locationOut[k] = location[k];
  return 0;
}

int StavrikCWELD_ELPAT::print(std::ostream& out) {
  if (pid == 0)
    if (const int v = load()) return v;
  const int status = printHeader(out);
  out << " ";
  weldValueOr(out, gs, "", " noGS ");
  // The fallback matches create(), which stores a form outside the three named ones as ELPAT.
  const char* keyword = form == CONN_WELD_FORM_PARTPAT     ? "PARTPAT"
                        : form == CONN_WELD_FORM_PARTPATA  ? "PARTPATA"
                        : form == CONN_WELD_FORM_SEARCHRAD ? "SEARCHRAD"
                                                           : "ELPAT";
  out << " " << keyword << " ";
  if (status != 0) return status;
  out << " ";
  weldValueOr(out, sideA[1], " ", " noGA ");
  weldValueOr(out, sideB[1], "", " noGB ");
  out << "\n";
  // Only the element pattern writes the ids at index 0 of the sides, on a line of their own.
  if (form == CONN_WELD_FORM_ELPAT) {
    out << " ";
    weldValueOr(out, sideA[0], " ", " noSHIDA ");
    weldValueOr(out, sideB[0], "", " noSHIDB ");
    out << "\n";
  }
  // The coordinates are written even when a location node is given.
  out << " " << location[0] << " " << location[1] << " " << location[2] << "\n";
  return 0;
}
