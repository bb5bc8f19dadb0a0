// Groups of simulation entities: the entity groups a coordinate frame or a
// connector (the owner, a SimBase) keeps in its `itsEntities` array. Every
// membership is recorded both ways: the group holds the entity and the
// entity's own group set holds the group. An entity that leaves its last
// group and that nothing else refers to is removed from the database.
//
// Results are the engine's result values (KdbResultValue): 0 success, 1 not
// found, 2 end of iteration, 3 already a member, 7 no group array or an empty
// group reference, 8 a group index outside the array, 100 not supported.
#pragma once

#include "platform/kdb/kdb.h"

constexpr int DB_SIM_OWNER_COORD_FRAME = 135;
constexpr int DB_SIM_OWNER_CONNECTOR = 179;
constexpr int DB_STS_SIM_NO_NODE = 13000020;
constexpr int DB_STS_SIM_NODE_OWNERS = 13000242;

// One call's view of the owner's group at `index`; `count` is the number
// of groups to create or a position inside an array group. Every operation
// returns its result and also stores it in `result`.
class DbSimEntities {
 public:
  DbSimEntities(const InstanceHandle& owner, int index, int count);
  virtual ~DbSimEntities() = default;
  // New groups at positions index .. index + count - 1 of the owner's array.
  virtual int create(int& result) = 0;
  virtual int add(int& result, const InstanceHandle& entity) = 0;
  virtual int remove(int& result, const InstanceHandle& entity) = 0;
  // Entries of an array group (empty slots included), members of a set.
  virtual int count(int& result, int& n) = 0;

 protected:
  InstanceHandle m_owner;
  int m_index;
  int m_count;
};

// Array groups: `add` puts the entity at position `count`, growing the array
// when it is shorter; `remove` is not supported (100).
class DbSimEntitiesArr : public DbSimEntities {
 public:
  using DbSimEntities::DbSimEntities;
  int create(int& result) override;
  int add(int& result, const InstanceHandle& entity) override;
  int remove(int& result, const InstanceHandle& entity) override;
  int count(int& result, int& n) override;
};

// Set groups.
class DbSimEntitiesSet : public DbSimEntities {
 public:
  using DbSimEntities::DbSimEntities;
  int create(int& result) override;
  int add(int& result, const InstanceHandle& entity) override;
  int remove(int& result, const InstanceHandle& entity) override;
  int count(int& result, int& n) override;
};

// Makes the owner's group array one entry long holding one array group of the
// three nodes' SimNode instances (created for ids that have none).
int DbSimEntitiesSetFrameNodes(const InstanceHandle& owner, const int nodeIds[3]);

// Handles on the members of the group at index: of an array group, of a set
// group, of a list group. Nothing is copied when the group is of another kind.
int DbSimEntitiesGetArr(int& result, KdbRefVarArray<SimEntity>& arr, const InstanceHandle& owner, int index);
int DbSimEntitiesGetSet(int& result, KdbSet<SimEntity>& set, const InstanceHandle& owner, int index);
int DbSimEntitiesGetLst(int& result, KdbRefList<SimEntity>& list, const InstanceHandle& owner, int index);
// Number of entries of the array group at index.
int DbSimEntitiesSetArrSize(int& result, const InstanceHandle& owner, int index, int size);

// Empties every group of the owner.
int DbSimEntitiesClearAll(int& result, const InstanceHandle& owner);
// Empties every group and deletes the groups only the owner refers to.
int DbSimEntitiesRelease(int& result, const InstanceHandle& owner);
// Empties the groups at the n indexes, in order.
int DbSimEntitiesClearSome(int& result, const InstanceHandle& owner, int n, const int* indexes);
// Takes the entity out of every group holding it, putting the replacement
// (when not null) in its place.
int DbSimEntitiesReplaceEntity(int& result, const InstanceHandle& entity, const InstanceHandle* replacement);

// Number of groups holding the node; count 0 and result 1 without such node.
int DbSimEntitiesCountNodeOwners(int nodeId, int* count);
// Owner type code (135 frame, 179 connector) and id of every group holding
// the node. 13000020 without such node; 13000242 when capacity is below 1,
// the node is in no group or in more than capacity, or an owner is neither.
int DbSimEntitiesGetNodeOwners(int nodeId, int capacity, int* types, int* ids);

// Standard output: each group holding the entity with its owner.
int DbSimEntitiesDumpEntityOwners(int& result, const InstanceHandle& entity);
// Standard output: the members of each group of the owner, each group
// followed by "======================".
int DbSimEntitiesDumpOwner(int& result, const InstanceHandle& owner);
