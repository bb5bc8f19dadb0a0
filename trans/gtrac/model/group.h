// Groups of the neutral model: named sets of nodes and elements.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/db_object.h"

#include <vector>

class GroupStore;

namespace GTraC {

class Element;
class Node;

class Group : public DbObject {
 public:
  // Placeholder of the store: empty name, incomplete.
  explicit Group(int id);
  // A complete group without members.
  Group(int id, const char* name);
  // A complete group without members that keeps the ids of the members it is given, in half the
  // room of pointers: node(i) and element(i) look the id up in the node and element stores.
  struct MemberIds {};
  Group(int id, const char* name, MemberIds);
  Group(const Group&) = default;
  Group& operator=(const Group&) = default;
  virtual ~Group();

  RWCString name() const { return name_; }
  void setName(const char* name) { name_ = name; }
  const RWCString& description() const { return description_; }
  void setDescription(const char* text) { description_ = text; }

  void addNode(Node* n);
  void addElement(Element* e);
  // Room for this many members more.
  void reserve(int nodes, int elements);
  int numNodes() const { return static_cast<int>(memberIds_ ? nodeIds_.size() : nodes_.size()); }
  int numElements() const { return static_cast<int>(memberIds_ ? elementIds_.size() : elements_.size()); }
  // Member i in the order added.
  Node* node(int i) const;
  Element* element(int i) const;
  // Whether the group keeps member ids (see MemberIds), and those ids in the order added (empty
  // for a group that keeps the objects).
  bool keepsMemberIds() const { return memberIds_; }
  const std::vector<int>& keptNodeIds() const { return nodeIds_; }
  const std::vector<int>& keptElementIds() const { return elementIds_; }
  // Turns a group that keeps member ids into one that keeps the objects: one walk of each store
  // for ascending ids. Members the stores no longer hold are dropped.
  void holdMemberObjects();
  // Member ids in the order added; the arrays must hold every member.
  int nodeIds(int ids[]) const;
  int elementIds(int ids[]) const;
  // Appends every element of the element store, in id order, all of whose
  // nodes are member nodes; elements without nodes are not added.
  void addElementsOfNodes();
  // Prints the name and the member ids to standard output.
  void print() const;

  // Adds the members to the database group of the same name; an
  // incomplete group is not written.
  void dbPut();
  // dbPut for every group of the store in id order.
  static void dbPutAll(GroupStore& store);
  // Reads the member nodes and elements of the database group with this id;
  // members missing from the node and element stores are skipped.
  void dbGetMembers();
  // Reads every group of the database, with its members, into the store;
  // the number read. Groups the store already holds are kept as they are.
  static int dbGetAll(GroupStore& store);

 private:
  RWCString name_;
  RWCString description_;
  std::vector<Node*> nodes_;
  std::vector<Element*> elements_;
  bool memberIds_ = false;
  std::vector<int> nodeIds_;
  std::vector<int> elementIds_;
};

}  // namespace GTraC

class GroupStore : public DbObjectStore<GTraC::Group> {
 public:
  GroupStore() : DbObjectStore<GTraC::Group>(64) {}
};

GroupStore& groupStore();

// The first group of the store, in id order, with exactly that name.
GTraC::Group* groupByName(GroupStore& store, const char* name);
