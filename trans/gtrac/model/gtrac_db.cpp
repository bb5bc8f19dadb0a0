#include "trans/gtrac/model/gtrac_db.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeidkeys.h"
#include "db/util/dbsession.h"
#include "platform/os/os.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/gtrac/model/beam.h"

namespace {

// Reports once per kind and process that no database is open.
int gtracDbUnavailable(const char* what, bool& reported) {
  if (!reported) {
    reported = true;
    CMessageLog::instance().info(std::string(what) + " into the database not available");
  }
  return -1;
}

}  // namespace

int gtracDbNextNodeId() {
  if (!DbIsOpen()) return -1;
  int id = -1;
  return DbGetNextNodeId(&id) == 0 ? id : -1;
}

int gtracDbNextElementId() {
  if (!DbIsOpen()) return -1;
  int id = -1;
  return DbGetNextFreeElemId(&id) == 0 ? id : -1;
}

int gtracDbNextCoordFrameLabel() {
  if (!DbIsOpen()) return -1;
  int label = -1;
  return DbGetNextCoordFrameLabel(&label) == 0 ? label : -1;
}

namespace {

// The element store whose uses the last node put counted, the handle positions of the nodes it
// made with their counts, and their record keys by id.
struct GtracCountedNodes {
  ElementStore* elements = nullptr;
  std::vector<bool> made;
  DbNodeIdKeyTable keys;
};

GtracCountedNodes& gtracCountedNodes() {
  static GtracCountedNodes counted;
  return counted;
}

// The element store whose every element the last element put wrote, the database it wrote them
// into, and the database's count of element records right after the put.
struct GtracStoredElements {
  const ElementStore* store = nullptr;
  std::string database;
  int records = -1;
};

GtracStoredElements& gtracStoredElements() {
  static GtracStoredElements stored;
  return stored;
}

// Bytes of a database name: any path the system opens and its null.
#ifdef PATH_MAX
constexpr size_t kGtracDbNameRoom = PATH_MAX + 1;
#else
constexpr size_t kGtracDbNameRoom = 4097;
#endif

std::string gtracDbOpenName() {
  std::vector<char> name(kGtracDbNameRoom, 0);
  return DbNameGet(static_cast<int>(name.size()) - 1, name.data()) == 0 ? std::string(name.data()) : std::string();
}

}  // namespace

void* gtracDbMapRoom(std::size_t* bytes) { return os::mapHugeRoom(bytes); }

void gtracDbUnmapRoom(void* room, std::size_t bytes) { os::unmapHugeRoom(room, bytes); }

int gtracDbPutNodes(NodeStore& store) {
  static bool reported = false;
  gtracCountedNodes() = GtracCountedNodes{};
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of nodes", reported);
  return GTraC::Node::dbPut(store);
}

int gtracDbPutNodesCounting(NodeStore& store, ElementStore& elements) {
  static bool reported = false;
  GtracCountedNodes& counted = gtracCountedNodes();
  counted = GtracCountedNodes{};
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of nodes", reported);
  // The counts are asked of the system and handed back to it whole: in the heap their pages
  // would stay with the process once freed.
  const std::size_t positions = GTraC::modelindex::nodeHandlePositions();
  std::size_t bytes = std::max<std::size_t>(positions, 1) * sizeof(int);
  void* room = gtracDbMapRoom(&bytes);
  if (!room) return GTraC::Node::dbPut(store);
  int* uses = static_cast<int*>(room);
  int put = 0;
  try {
    GTraC::Element::countNodeUses(elements, uses, positions);
    put = GTraC::Node::dbPutCounted(store, uses, positions, counted.made, counted.keys);
  } catch (...) {
    gtracDbUnmapRoom(room, bytes);
    throw;
  }
  gtracDbUnmapRoom(room, bytes);
  counted.elements = &elements;
  return put;
}

int gtracDbPutElements(ElementStore& store) {
  static bool reported = false;
  GtracCountedNodes counted = std::move(gtracCountedNodes());
  gtracCountedNodes() = GtracCountedNodes{};
  gtracStoredElements() = GtracStoredElements{};
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of elements", reported);
  const int put = counted.elements == &store ? GTraC::Element::dbPutPlaced(store, counted.made, counted.keys)
                                             : GTraC::Element::dbPut(store);
  // A put that fails raises its error: one that returns wrote every element.
  int records = -1;
  if (put == store.entries() && DbFCountElems(&records) == 0)
    gtracStoredElements() = GtracStoredElements{&store, gtracDbOpenName(), records};
  return put;
}

bool gtracDbElementsStored(const ElementStore& store) {
  const GtracStoredElements& stored = gtracStoredElements();
  int records = -1;
  return stored.store == &store && DbIsOpen() && DbFCountElems(&records) == 0 && records == stored.records &&
         gtracDbOpenName() == stored.database;
}

int gtracDbPutFrames(CoordFrameStore& store) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of coordinate frames", reported);
  return GTraC::CoordFrame::dbPutAll(store);
}

int gtracDbPutFields(FieldStore& store) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of fields", reported);
  return store.dbPutAll();
}

int gtracDbPutMaterials(MaterialStore& store) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of materials", reported);
  return store.dbPutAll();
}

int gtracDbPutBeams(BeamStore& store) { return store.dbPutAll(); }

int gtracDbPutPropertySets(PropertySetStore& store) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of property sets", reported);
  int written = 0;
  DbObjectStoreIterator<PropertySet> it(store);
  while (PropertySet* s = it())
    if (!s->incomplete()) ++written;
  store.dbPutAll();
  return written;
}

int gtracDbPutLbcs(LbcStore& store) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of loads and boundary conditions", reported);
  return GTraC::Lbc::dbPutAll(store);
}

int gtracDbPutGroup(GTraC::Group& group) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of groups", reported);
  // The database keeps 31 characters of a name: look the group up by those.
  const std::string name = std::string(group.name().data()).substr(0, 31);
  (void)DbCreateGroupByName(name.c_str());  // the group may exist already
  int groupId = 0;
  (void)DbFGetGroupId(name.c_str(), &groupId);
  if (groupId == 0) {
    // Members must not land in a group that does not exist.
    std::cout << "DbFGetGroupId failed: group " << name << std::endl;
    return -1;
  }
  std::vector<int> ids(static_cast<size_t>(group.numNodes()));
  group.nodeIds(ids.data());
  for (int id : ids)
    if (DbFAddMemberToGroup(DB_GRP_NODE, id, 1, groupId) != 0)
      std::cout << "DbFAddMemberToGroup failed: node " << id << std::endl;
  ids.assign(static_cast<size_t>(group.numElements()), 0);
  group.elementIds(ids.data());
  for (int id : ids)
    if (DbFAddMemberToGroup(DB_GRP_ELEMENT, id, 1, groupId) != 0)
      std::cout << "DbFAddMemberToGroup failed: elem " << id << std::endl;
  return 0;
}

int gtracDbPutMpc(GTraC::Mpc& mpc) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of MPCs", reported);
  mpc.dbPut();
  return 1;
}

int gtracDbPutLoadCase(GTraC::LoadCase& lc) {
  static bool reported = false;
  if (!DbIsOpen()) return gtracDbUnavailable("Insertion of load cases", reported);
  lc.dbPut();
  return 0;
}
