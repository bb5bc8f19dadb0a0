/*
 * Keeps a named set of nodes and elements in one of two forms and moves such sets to and from the
 * database. The flag memberIds_ decides which pair of vectors is in use: object pointers, or bare
 * ids resolved through the node and element stores on access. Adding, counting and listing ids
 * work in both forms, so dbPut and print need not know which one a group has. Reading goes from
 * dbGetAll through dbGetMembers to addNode and addElement, and needs the node and element stores
 * filled beforehand.
 */
#include "trans/gtrac/model/group.h"

#include <algorithm>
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

Group::Group(int id) : DbObject(id) {}

// Clearing the incomplete mark is what lets dbPut write the group.
Group::Group(int id, const char* name) : Group(id) {
  name_ = name;
  setIncomplete(false);
}

Group::Group(int id, const char* name, MemberIds) : DbObject(id), name_(name), memberIds_(true) {
  setIncomplete(false);
}

Group::~Group() = default;

void Group::addNode(Node* n) {
  if (memberIds_)
    nodeIds_.push_back(n->id());
  else
    nodes_.push_back(n);
}

void Group::addElement(Element* e) {
  if (memberIds_)
    elementIds_.push_back(e->id());
  else
    elements_.push_back(e);
}

void Group::reserve(int nodes, int elements) {
  if (memberIds_) {
    // vector::reserve takes a total, so the present size is added. A negative count becomes 0
    // first, as the cast to size_t would turn it into a huge request.
    nodeIds_.reserve(nodeIds_.size() + static_cast<size_t>(std::max(nodes, 0)));
    elementIds_.reserve(elementIds_.size() + static_cast<size_t>(std::max(elements, 0)));
  } else {
    nodes_.reserve(nodes_.size() + static_cast<size_t>(std::max(nodes, 0)));
    elements_.reserve(elements_.size() + static_cast<size_t>(std::max(elements, 0)));
  }
}

// An index outside the members makes at() throw std::out_of_range. In a group of ids the result is
// null when the store no longer holds the node.
Node* Group::node(int i) const {
  return memberIds_ ? nodeStore().find(nodeIds_.at(static_cast<size_t>(i))) : nodes_.at(static_cast<size_t>(i));
}

Element* Group::element(int i) const {
  return memberIds_ ? elementStore().find(elementIds_.at(static_cast<size_t>(i)))
                    : elements_.at(static_cast<size_t>(i));
}

namespace {

// The store's objects of the ids, in the order of the ids, skipping ids it does not hold.
// Ascending ids are found by one walk of the store beside them, others by a search each.
template <class T>
std::vector<T*> groupObjectsOf(DbObjectStore<T>& store, const std::vector<int>& ids) {
  std::vector<T*> held;
  held.reserve(ids.size());
  if (!std::is_sorted(ids.begin(), ids.end())) {
    for (int id : ids)
      if (T* t = store.find(id)) held.push_back(t);
    return held;
  }
  // The walk never steps back, so it relies on the store giving ascending ids. It stays on a
  // match, which keeps repeated ids: with 2, 5, 9 in the store, the ids 5, 5, 7 give object 5
  // twice and nothing for 7.
  DbObjectStoreIterator<T> walk(store);
  T* t = walk();
  for (int id : ids) {
    while (t && t->id() < id) t = walk();
    if (t && t->id() == id) held.push_back(t);
  }
  return held;
}

}  // namespace

// The kept ids are looked up as they stand, so call this before the stores are renumbered;
// afterwards object pointers follow the new ids by themselves.
void Group::holdMemberObjects() {
  if (!memberIds_) return;
  nodes_ = groupObjectsOf(nodeStore(), nodeIds_);
  // Swapping with an empty temporary frees the memory, which clear() would keep as capacity.
  std::vector<int>().swap(nodeIds_);
  elements_ = groupObjectsOf(elementStore(), elementIds_);
  std::vector<int>().swap(elementIds_);
  memberIds_ = false;
}

int Group::nodeIds(int ids[]) const {
  if (memberIds_) {
    std::copy(nodeIds_.begin(), nodeIds_.end(), ids);
    return 0;
  }
  for (size_t i = 0; i < nodes_.size(); ++i) ids[i] = nodes_[i]->id();
  return 0;
}

int Group::elementIds(int ids[]) const {
  if (memberIds_) {
    std::copy(elementIds_.begin(), elementIds_.end(), ids);
    return 0;
  }
  for (size_t i = 0; i < elements_.size(); ++i) ids[i] = elements_[i]->id();
  return 0;
}

// Elements the group already has are not looked for, so a second call appends the same ones again.
void Group::addElementsOfNodes() {
  std::unordered_set<int> members;
  if (memberIds_)
    members.insert(nodeIds_.begin(), nodeIds_.end());
  else
    for (const Node* n : nodes_) members.insert(n->id());
  DbObjectStoreIterator<Element> it(elementStore());
  while (Element* e = it()) {
    const int count = e->numNodes();
    if (count == 0) continue;
    bool all = true;
    for (int i = 0; i < count && all; ++i) {
      const Node* n = e->node(i);
      // A missing node rules the element out just as a node outside the group does.
      all = n && members.count(n->id()) != 0;
    }
    if (all) addElement(e);
  }
}

void Group::print() const {
  std::cout << "DbObjID: " << id() << "  Name: " << name_.data() << "\n";
  std::vector<int> ids(static_cast<size_t>(numNodes()));
  nodeIds(ids.data());
  std::cout << "Node ID :\n";
  for (int id : ids) std::cout << id << " ";
  std::cout << "\n";
  ids.assign(static_cast<size_t>(numElements()), 0);
  elementIds(ids.data());
  std::cout << "Element ID :\n";
  for (int id : ids) std::cout << id << " ";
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
  // Room for the 31 characters the database keeps of a name, and the null.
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

// Compares names one by one along the store; a null name is taken as an empty one.
GTraC::Group* groupByName(GroupStore& store, const char* name) {
  DbObjectStoreIterator<GTraC::Group> it(store);
  while (GTraC::Group* g = it())
    if (g->name() == RWCString(name ? name : "")) return g;
  return nullptr;
}
