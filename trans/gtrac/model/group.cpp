#include "trans/gtrac/model/group.h"

#include <iostream>
#include <unordered_set>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/node/dbnode.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/node.h"

namespace GTraC {

Group::Group(int id) : DbObject(id) {
  nodes_.reserve(64);
  elements_.reserve(64);
}

Group::Group(int id, const char* name) : Group(id) {
  name_ = name;
  setIncomplete(false);
}

Group::~Group() = default;

int Group::nodeIds(int ids[]) const {
  for (size_t i = 0; i < nodes_.size(); ++i) ids[i] = nodes_[i]->id();
  return 0;
}

int Group::elementIds(int ids[]) const {
  for (size_t i = 0; i < elements_.size(); ++i) ids[i] = elements_[i]->id();
  return 0;
}

void Group::addElementsOfNodes() {
  std::unordered_set<int> members;
  for (const Node* n : nodes_) members.insert(n->id());
  DbObjectStoreIterator<Element> it(elementStore());
  while (Element* e = it()) {
    const int count = e->numNodes();
    if (count == 0) continue;
    bool all = true;
    for (int i = 0; i < count && all; ++i) {
      const Node* n = e->node(i);
      all = n && members.count(n->id()) != 0;
    }
    if (all) elements_.push_back(e);
  }
}

void Group::print() const {
  std::cout << "DbObjID: " << id() << "  Name: " << name_.data() << "\n";
  std::cout << "Node ID :\n";
  for (const Node* n : nodes_) std::cout << n->id() << " ";
  std::cout << "\n";
  std::cout << "Element ID :\n";
  for (const Element* e : elements_) std::cout << e->id() << " ";
  std::cout << "\n";
}

void Group::dbGetMembers() {
  int m = 0;
  if (DbFCountNodesInGroup(id(), &m) == 0 && m > 0) {
    std::vector<int> ids(static_cast<size_t>(m));
    if (DbFGetNodeIdsInGroup(m, id(), ids.data()) == 0)
      for (int nodeId : ids)
        if (Node* n = nodeStore().find(nodeId)) addNode(n);
  }
  m = 0;
  if (DbFCountElemsInGroup(id(), &m) == 0 && m > 0) {
    std::vector<int> ids(static_cast<size_t>(m));
    if (DbFGetElemIdsInGroup(m, id(), ids.data()) == 0)
      for (int elemId : ids)
        if (Element* e = elementStore().find(elemId)) addElement(e);
  }
}

int Group::dbGetAll(GroupStore& store) {
  int count = 0;
  if (DbCountGroupIds(&count) != 0 || count == 0) return 0;
  if (DbCountGroupNames() != 0) return 0;
  int read = 0;
  char name[32];
  while (DbGetNextGroupName(name) == 0) {
    int groupId = 0;
    if (DbFGetGroupId(name, &groupId) != 0 || groupId == 0) continue;
    if (store.find(groupId)) continue;
    auto* group = new Group(groupId, name);
    group->dbGetMembers();
    store.insert(group);
    ++read;
  }
  return read;
}

void Group::dbPut() {
  if (incomplete()) return;
  gtracDbPutGroup(*this);
}

void Group::dbPutAll(GroupStore& store) {
  if (store.entries() == 0) return;
  DbObjectStoreIterator<Group> it(store);
  while (Group* g = it()) g->dbPut();
}

}  // namespace GTraC

GroupStore& groupStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static GroupStore& store = *new GroupStore;
  return store;
}

GTraC::Group* groupByName(GroupStore& store, const char* name) {
  DbObjectStoreIterator<GTraC::Group> it(store);
  while (GTraC::Group* g = it())
    if (g->name() == RWCString(name ? name : "")) return g;
  return nullptr;
}
