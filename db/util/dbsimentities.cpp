// Simulation-entity groups over the engine's aggregates, with the two-way
// membership and the removal of orphaned entities.
#include "db/util/dbsimentities.h"

#include "db/util/dbhandle.h"

#include <cstdio>
#include <vector>

namespace {

// Work on a single group starts by resolving owner and index through simEntGroup, then asks the
// group for its array, set or list form; the form whose handle is not null decides the branch
// taken. Joining writes the entity's side first (simEntLink) and the group's side after it.
// Leaving goes in a fixed order: unlink, clear the group's side, then test whether the entity can
// be deleted. Engine values travel upwards as plain ints and the loops run only while the value is
// 0, so the first failure stops the work and changes made before it are not taken back here.
int simEntSet(int& result, int value) {
  result = value;
  return value;
}

// 1 (not found) and 2 (end of iteration) end a walk successfully.
int simEntWalkEnd(int value) { return value == kdbNotFound || value == kdbEndOfCursor ? 0 : value; }

// The owner's group at index: 7 without a group array or for an empty
// reference, 8 for an index outside the array.
int simEntGroup(const InstanceHandle& owner, int index, KdbRef<SimEntities>& group) {
  // A typed handle built from an instance of another kind comes out null, so an owner that is no
  // SimBase gives 7 here, just like an owner without groups.
  const KdbRef<SimBase> base(owner);
  if (base.isNull()) return kdbAbsent;
  const KdbRefVarArray<SimEntities> groups = base->itsEntities();
  if (groups.isNull()) return kdbAbsent;
  if (index < 0 || index >= groups.getSize()) return kdbIndexRange;
  group = groups[index];
  return group.isNull() ? kdbAbsent : kdbOk;
}

// Records the group in the entity's own group set; already there is success.
int simEntLink(const InstanceHandle& entity, const InstanceHandle& group) {
  const KdbRef<SimEntity> e(entity);
  if (e.isNull()) return kdbTypeMismatch;
  const int v = e->entities().insert(group).value();
  return v == kdbDuplicate ? 0 : v;
}

// A link that is already missing counts as success, so leaving can be repeated, for instance when
// one entity fills two slots of the same array.
int simEntUnlink(const InstanceHandle& entity, const InstanceHandle& group) {
  const KdbRef<SimEntity> e(entity);
  if (e.isNull()) return kdbTypeMismatch;
  const int v = e->entities().remove(group).value();
  return v == kdbNotFound ? 0 : v;
}

// An entity in no group that nothing refers to is removed.
int simEntOrphan(const InstanceHandle& entity) {
  // Both tests are needed: the entity's own set shows the groups it belongs to, while the
  // reference count also covers references from elsewhere. Callers must clear the group's side
  // first, or that reference alone would keep the entity.
  KdbRef<SimEntity> e(entity);
  if (e.isNull() || e->entities().getCount() != 0) return 0;
  if (e.getReferenceCount() != 0) return 0;
  return e.remove().value();
}

// Unlink, empty slot `pos`, orphan rule.
int simEntLeaveArr(const KdbRef<SimEntitiesArr>& arr, int pos, const InstanceHandle& entity) {
  // With one entity in slots 0 and 2, leaving slot 0 drops the link, but the reference from slot 2
  // still keeps the entity. Leaving slot 2 finds no link, which is accepted, clears the slot and
  // only then lets the entity be deleted.
  int v = simEntUnlink(entity, arr);
  if (v == 0) v = arr->entityArr().setNull(pos).value();
  if (v == 0) v = simEntOrphan(entity);
  return v;
}

// Tolerates an entity the set does not hold: code 1 from the set becomes 0 and the orphan test
// still runs.
int simEntLeaveSet(const KdbRef<SimEntitiesSet>& set, const InstanceHandle& entity) {
  int v = simEntUnlink(entity, set);
  if (v == 0) v = simEntWalkEnd(set->entitySet().remove(entity).value());
  if (v == 0) v = simEntOrphan(entity);
  return v;
}

// Copies the handles out before anything is changed, so callers can unlink or delete members
// without disturbing a running iterator. A complete walk sets v to 0; after a failure v holds the
// code and the vector only what was read so far, so callers must look at v.
std::vector<InstanceHandle> simEntMembers(const AggregateHandle& agg, int& v) {
  std::vector<InstanceHandle> members;
  BaseIter it;
  KdbResult r = agg.initIterator(it);
  InstanceHandle h;
  while (r.isOk() && (r = it.next(h)).isOk()) members.push_back(h);
  // The iterator is released here, before the caller starts modifying the aggregate.
  it.empty();
  v = simEntWalkEnd(r.value());
  return members;
}

// Every member of the group leaves it; 100 for a group of another kind.
int simEntEmpty(const KdbRef<SimEntities>& group) {
  if (const KdbRef<SimEntitiesArr> arr = group->asSimEntitiesArr(); !arr.isNull()) {
    const KdbRefVarArray<SimEntity> slots = arr->entityArr();
    // Slots are nulled and not taken out, so the size read once stays right and the array keeps
    // its length after being emptied.
    const int size = slots.getSize();
    int v = 0;
    for (int pos = 0; pos < size && v == 0; ++pos) {
      const KdbRef<SimEntity> e = slots[pos];
      if (!e.isNull()) v = simEntLeaveArr(arr, pos, e);
    }
    return simEntWalkEnd(v);
  }
  if (const KdbRef<SimEntitiesSet> set = group->asSimEntitiesSet(); !set.isNull()) {
    int v = 0;
    // The walk's result goes into v, so a failed read leaves the loop below without a single pass.
    const std::vector<InstanceHandle> members = simEntMembers(set->entitySet(), v);
    for (size_t i = 0; i < members.size() && v == 0; ++i) v = simEntLeaveSet(set, members[i]);
    return simEntWalkEnd(v);
  }
  if (const KdbRef<SimEntitiesLst> lst = group->asSimEntitiesLst(); !lst.isNull()) {
    KdbRefList<SimEntity> items = lst->entityLst();
    int v = items.positionStart().value();
    InstanceHandle h;
    // The list is changed under its own cursor, without a copy. The value of next is stored in v
    // by the condition itself, so the end of the list leaves 2 in v, which simEntWalkEnd turns
    // into 0.
    while (v == 0 && (v = items.next(h).value()) == 0) {
      v = simEntUnlink(h, lst);
      // The current item must go before the orphan test, since the list's reference would
      // otherwise count.
      if (v == 0) v = items.removeCurrent().value();
      if (v == 0) v = simEntOrphan(h);
    }
    return simEntWalkEnd(v);
  }
  return kdbNotSupported;
}

// The owner's groups (empty references skipped); 7 without a group array.
int simEntGroups(const InstanceHandle& owner, std::vector<KdbRef<SimEntities>>& groups) {
  const KdbRef<SimBase> base(owner);
  if (base.isNull()) return kdbAbsent;
  const KdbRefVarArray<SimEntities> all = base->itsEntities();
  if (all.isNull()) return kdbAbsent;
  int v = 0;
  // The walk is finished and v is set before the first pass of this loop. After a failed walk the
  // vector is incomplete, and callers guard their loops with v == 0.
  for (const InstanceHandle& h : simEntMembers(all, v)) groups.emplace_back(h);
  return v;
}

// Fills positions without sizing the owner's array; DbSimEntitiesSetFrameNodes, for one, sets the
// size beforehand. Index 2 with count 3 fills positions 2, 3 and 4, and a count of 0 or less
// creates nothing and returns 0. A failure midway leaves the groups already placed.
int simEntCreate(const InstanceHandle& owner, int index, int count, const Entity& kind) {
  const KdbRef<SimBase> base(owner);
  if (base.isNull()) return kdbAbsent;
  KdbRefVarArray<SimEntities> groups = base->itsEntities();
  for (int pos = index; pos < index + count; ++pos) {
    InstanceHandle h;
    KdbResult r = Db::m_current ? Db::m_current->insert(h, kind) : KdbResult(kdbNoDatabase);
    KdbRef<SimEntities> group(h);
    // The isOk chain keeps the group handle from being used when the insert failed. The owner is
    // stored and the group updated before the array refers to it.
    if (r.isOk()) r = group->set_itsOwner(owner);
    if (r.isOk()) r = group.update();
    if (r.isOk()) r = groups.set(pos, group);
    if (!r.isOk()) return r.value();
  }
  return 0;
}

// Owner code and id of a group: 0, or 13000242 for another kind of owner.
int simEntOwnerOf(const KdbRef<SimEntities>& group, int& type, int& id) {
  const KdbRef<SimBase> owner = group->itsOwner();
  if (owner.isNull()) return DB_STS_SIM_NODE_OWNERS;
  if (const KdbRef<CoordinateFrame> f = owner->asCoordinateFrame(); !f.isNull()) {
    type = DB_SIM_OWNER_COORD_FRAME;
    id = f->id();
    return 0;
  }
  if (const KdbRef<Connector> c = owner->asConnector(); !c.isNull()) {
    type = DB_SIM_OWNER_CONNECTOR;
    id = c->id();
    return 0;
  }
  return DB_STS_SIM_NODE_OWNERS;
}

// An instance that is none of the four kinds tested below is printed with id 0; the engine's own
// instance number is printed in either case.
void simEntPrintInstance(const char* what, const InstanceHandle& h) {
  if (h.isNull()) {
    std::printf("%s: none\n", what);
    return;
  }
  int id = 0;
  const char* name = h.getEntity()->getName();
  if (const KdbRef<SimNode> n(h); !n.isNull()) id = n->id();
  if (const KdbRef<SimElement> e(h); !e.isNull()) id = e->id();
  if (const KdbRef<CoordinateFrame> f(h); !f.isNull()) id = f->id();
  if (const KdbRef<Connector> c(h); !c.isNull()) id = c->id();
  std::printf("%s: %s %lld id %d\n", what, name, static_cast<long long>(h.getAutoId()), id);
}

}  // namespace

// Nothing is looked up or checked here. Each operation resolves the group anew, so an object may
// be built before its group exists, as create requires.
DbSimEntities::DbSimEntities(const InstanceHandle& owner, int index, int count)
    : m_owner(owner), m_index(index), m_count(count) {}

int DbSimEntitiesArr::create(int& result) {
  return simEntSet(result, simEntCreate(m_owner, m_index, m_count, SimEntitiesArr::entity));
}

int DbSimEntitiesSet::create(int& result) {
  return simEntSet(result, simEntCreate(m_owner, m_index, m_count, SimEntitiesSet::entity));
}

// Here m_count is a slot position. Failing to resolve the group, or finding one of another kind,
// returns before anything is changed.
int DbSimEntitiesArr::add(int& result, const InstanceHandle& entity) {
  KdbRef<SimEntities> group;
  int v = simEntGroup(m_owner, m_index, group);
  if (v != 0) return simEntSet(result, v);
  KdbRef<SimEntitiesArr> arr = group->asSimEntitiesArr();
  if (arr.isNull()) return simEntSet(result, kdbNotSupported);
  KdbRefVarArray<SimEntity> slots = arr->entityArr();
  // Position 2 in an array of size 2 grows it to 3, while in an array of size 5 the size stays.
  // Growing by more than one entry leaves the slots between untouched by this method.
  if (m_count >= slots.getSize()) {
    KdbResult r = slots.setSize(m_count + 1);
    if (r.isOk()) r = arr.update();
    if (!r.isOk()) return simEntSet(result, r.value());
  }
  // Linking comes first because it also checks the type: an instance that is no SimEntity gives an
  // error and never reaches a slot. The array may have grown by then.
  v = simEntLink(entity, arr);
  if (v == 0) v = slots.set(m_count, entity).value();
  return simEntSet(result, v);
}

int DbSimEntitiesSet::add(int& result, const InstanceHandle& entity) {
  KdbRef<SimEntities> group;
  int v = simEntGroup(m_owner, m_index, group);
  if (v != 0) return simEntSet(result, v);
  const KdbRef<SimEntitiesSet> set = group->asSimEntitiesSet();
  if (set.isNull()) return simEntSet(result, kdbNotSupported);
  // An existing link passes as success, so it is the insert into the set that reports 3 for an
  // entity already in it.
  v = simEntLink(entity, set);
  if (v == 0) v = set->entitySet().insert(entity).value();
  return simEntSet(result, v);
}

int DbSimEntitiesArr::remove(int& result, const InstanceHandle&) { return simEntSet(result, kdbNotSupported); }

int DbSimEntitiesSet::remove(int& result, const InstanceHandle& entity) {
  KdbRef<SimEntities> group;
  int v = simEntGroup(m_owner, m_index, group);
  if (v != 0) return simEntSet(result, v);
  const KdbRef<SimEntitiesSet> set = group->asSimEntitiesSet();
  if (set.isNull()) return simEntSet(result, kdbNotSupported);
  // Unlike simEntLeaveSet, this passes on code 1 when the set does not hold the entity, and the
  // orphan test is then skipped.
  int u = simEntUnlink(entity, set);
  if (u == 0) u = set->entitySet().remove(entity).value();
  if (u == 0) u = simEntOrphan(entity);
  return simEntSet(result, u);
}

// n is written only on success; on an error the caller's value stays as it was.
int DbSimEntitiesArr::count(int& result, int& n) {
  KdbRef<SimEntities> group;
  int v = simEntGroup(m_owner, m_index, group);
  if (v != 0) return simEntSet(result, v);
  const KdbRef<SimEntitiesArr> arr = group->asSimEntitiesArr();
  if (arr.isNull()) return simEntSet(result, kdbNotSupported);
  n = arr->entityArr().getSize();
  return simEntSet(result, 0);
}

int DbSimEntitiesSet::count(int& result, int& n) {
  KdbRef<SimEntities> group;
  int v = simEntGroup(m_owner, m_index, group);
  if (v != 0) return simEntSet(result, v);
  const KdbRef<SimEntitiesSet> set = group->asSimEntitiesSet();
  if (set.isNull()) return simEntSet(result, kdbNotSupported);
  n = set->entitySet().getCount();
  return simEntSet(result, 0);
}

// Needs an owner that is a SimBase. The steps build on each other: size the owner's array, create
// the group in slot 0, size that group, then fill it. An error returns at once and keeps what was
// done up to there.
int DbSimEntitiesSetFrameNodes(const InstanceHandle& owner, const int nodeIds[3]) {
  KdbRef<SimBase> base(owner);
  if (base.isNull()) return kdbAbsent;
  KdbResult r = base->itsEntities().setSize(1);
  if (r.isOk()) r = base.update();
  if (!r.isOk()) return r.value();
  int result = 0;
  if (DbSimEntitiesArr(owner, 0, 1).create(result) != 0) return result;
  // Sized to 3 in advance, so the adds at positions 0, 1 and 2 find their slots and do not grow
  // the array one by one.
  if (DbSimEntitiesSetArrSize(result, owner, 0, 3) != 0) return result;
  for (int i = 0; i < 3; ++i) {
    KdbRef<SimNode> node;
    r = SimNode::lookup(node, nodeIds[i]);
    // Only a missing node is created; any other lookup failure falls through to the check below
    // and ends the function.
    if (r.value() == kdbNotFound) {
      r = SimNode::insert(node, nodeIds[i]);
      if (r.isOk()) r = node.update();
    }
    if (!r.isOk()) return r.value();
    // The third constructor argument is the slot here, so the nodes keep the order of nodeIds.
    if (DbSimEntitiesArr(owner, 0, i).add(result, node) != 0) return result;
  }
  return 0;
}

// A group of another kind still gives result 0 and leaves arr as passed in, so a caller must
// examine the handle and not just the result. The set and list variants behave the same way.
int DbSimEntitiesGetArr(int& result, KdbRefVarArray<SimEntity>& arr, const InstanceHandle& owner, int index) {
  KdbRef<SimEntities> group;
  const int v = simEntGroup(owner, index, group);
  if (v == 0)
    if (const KdbRef<SimEntitiesArr> a = group->asSimEntitiesArr(); !a.isNull()) arr = a->entityArr();
  return simEntSet(result, v);
}

int DbSimEntitiesGetSet(int& result, KdbSet<SimEntity>& set, const InstanceHandle& owner, int index) {
  KdbRef<SimEntities> group;
  const int v = simEntGroup(owner, index, group);
  if (v == 0)
    if (const KdbRef<SimEntitiesSet> s = group->asSimEntitiesSet(); !s.isNull()) set = s->entitySet();
  return simEntSet(result, v);
}

int DbSimEntitiesGetLst(int& result, KdbRefList<SimEntity>& list, const InstanceHandle& owner, int index) {
  KdbRef<SimEntities> group;
  const int v = simEntGroup(owner, index, group);
  if (v == 0)
    if (const KdbRef<SimEntitiesLst> l = group->asSimEntitiesLst(); !l.isNull()) list = l->entityLst();
  return simEntSet(result, v);
}

int DbSimEntitiesSetArrSize(int& result, const InstanceHandle& owner, int index, int size) {
  KdbRef<SimEntities> group;
  const int v = simEntGroup(owner, index, group);
  if (v != 0) return simEntSet(result, v);
  KdbRef<SimEntitiesArr> arr = group->asSimEntitiesArr();
  if (arr.isNull()) return simEntSet(result, kdbNotSupported);
  KdbResult r = arr->entityArr().setSize(size);
  // The array belongs to the group instance, so the group is updated after the size changes.
  if (r.isOk()) r = arr.update();
  return simEntSet(result, r.value());
}

// The groups themselves stay in the owner's array and can be filled again.
int DbSimEntitiesClearAll(int& result, const InstanceHandle& owner) {
  std::vector<KdbRef<SimEntities>> groups;
  int v = simEntGroups(owner, groups);
  for (size_t i = 0; i < groups.size() && v == 0; ++i) v = simEntEmpty(groups[i]);
  return simEntSet(result, v);
}

int DbSimEntitiesRelease(int& result, const InstanceHandle& owner) {
  std::vector<KdbRef<SimEntities>> groups;
  int v = simEntGroups(owner, groups);
  for (size_t i = 0; i < groups.size() && v == 0; ++i) {
    v = simEntEmpty(groups[i]);
    // The count is read after emptying. A count of 1 stands for the owner's reference; a group
    // that something else refers to is emptied but kept.
    if (v == 0 && groups[i].getReferenceCount() == 1) v = groups[i].remove().value();
  }
  return simEntSet(result, simEntWalkEnd(v));
}

// With two groups and indexes {0, 9}, group 0 is emptied and 8 is returned for the second index.
// An n of 0 or less does nothing and returns 0.
int DbSimEntitiesClearSome(int& result, const InstanceHandle& owner, int n, const int* indexes) {
  int v = 0;
  for (int i = 0; i < n && v == 0; ++i) {
    KdbRef<SimEntities> group;
    v = simEntGroup(owner, indexes[i], group);
    if (v == 0) v = simEntEmpty(group);
  }
  return simEntSet(result, v);
}

int DbSimEntitiesReplaceEntity(int& result, const InstanceHandle& entity, const InstanceHandle* replacement) {
  const KdbRef<SimEntity> e(entity);
  if (e.isNull()) return simEntSet(result, kdbTypeMismatch);
  const bool with = replacement && !replacement->isNull();
  int v = 0;
  // Each unlink below alters the entity's own group set, so the loop goes over a copy of it.
  std::vector<InstanceHandle> groups = simEntMembers(e->entities(), v);
  for (size_t g = 0; g < groups.size() && v == 0; ++g) {
    const KdbRef<SimEntities> group(groups[g]);
    if (const KdbRef<SimEntitiesSet> set = group->asSimEntitiesSet(); !set.isNull()) {
      // The old entity leaves completely, including the orphan test, before the replacement is
      // linked.
      v = simEntLeaveSet(set, entity);
      if (v == 0 && with) v = simEntLink(*replacement, set);
      if (v == 0 && with) v = set->entitySet().insert(*replacement).value();
    } else if (const KdbRef<SimEntitiesArr> arr = group->asSimEntitiesArr(); !arr.isNull()) {
      KdbRefVarArray<SimEntity> slots = arr->entityArr();
      const int size = slots.getSize();
      for (int pos = 0; pos < size && v == 0; ++pos) {
        // No break follows a match, so an entity in several slots is replaced in each one; linking
        // the replacement again counts as success.
        if (!DbHandleSameInstance(slots[pos], entity)) continue;
        v = simEntLeaveArr(arr, pos, entity);
        if (v == 0 && with) v = simEntLink(*replacement, arr);
        if (v == 0 && with) v = slots.set(pos, *replacement).value();
      }
    } else if (const KdbRef<SimEntitiesLst> lst = group->asSimEntitiesLst(); !lst.isNull()) {
      KdbRefList<SimEntity> items = lst->entityLst();
      v = items.positionStart().value();
      InstanceHandle h;
      while (v == 0 && (v = items.next(h).value()) == 0) {
        if (!h.isSame(entity)) continue;
        v = simEntUnlink(entity, lst);
        if (v == 0) v = items.removeCurrent().value();
        if (v == 0) v = simEntOrphan(entity);
        if (v == 0 && with) v = simEntLink(*replacement, lst);
        // Inserting after the cursor from which the old item was just removed puts the replacement
        // at the same place in the order.
        if (v == 0 && with) v = items.addItemAfterCurrent(*replacement).value();
        // Only the first matching item of a list is handled, and the cursor is not advanced past
        // the new one.
        break;
      }
    }
    // A list walked to its end without a match leaves 2 in v; without this conversion the
    // remaining groups would be skipped.
    v = simEntWalkEnd(v);
  }
  return simEntSet(result, simEntWalkEnd(v));
}

int DbSimEntitiesCountNodeOwners(int nodeId, int* count) {
  *count = 0;
  KdbRef<SimNode> node;
  const KdbResult r = SimNode::lookup(node, nodeId);
  if (!r.isOk()) return r.value();
  *count = node->entities().getCount();
  return 0;
}

int DbSimEntitiesGetNodeOwners(int nodeId, int capacity, int* types, int* ids) {
  KdbRef<SimNode> node;
  const KdbResult r = SimNode::lookup(node, nodeId);
  if (r.value() == kdbNotFound) return DB_STS_SIM_NO_NODE;
  if (!r.isOk()) return r.value();
  int v = 0;
  const std::vector<InstanceHandle> groups = simEntMembers(node->entities(), v);
  if (v != 0) return v;
  const int n = static_cast<int>(groups.size());
  // The total is checked before anything is written, so the arrays are never overrun: 3 groups
  // with capacity 2 give 13000242 and leave both untouched.
  if (capacity < 1 || n == 0 || n > capacity) return DB_STS_SIM_NODE_OWNERS;
  // Stops at the first owner of another kind; entries before it are already filled in.
  for (int i = 0; i < n; ++i)
    if (const int st = simEntOwnerOf(KdbRef<SimEntities>(groups[i]), types[i], ids[i])) return st;
  return 0;
}

int DbSimEntitiesDumpEntityOwners(int& result, const InstanceHandle& entity) {
  const KdbRef<SimEntity> e(entity);
  if (e.isNull()) return simEntSet(result, kdbTypeMismatch);
  int v = 0;
  for (const InstanceHandle& h : simEntMembers(e->entities(), v)) {
    const KdbRef<SimEntities> group(h);
    simEntPrintInstance("group", group);
    simEntPrintInstance("owner", group->itsOwner());
  }
  return simEntSet(result, v);
}

int DbSimEntitiesDumpOwner(int& result, const InstanceHandle& owner) {
  std::vector<KdbRef<SimEntities>> groups;
  int v = simEntGroups(owner, groups);
  for (size_t i = 0; i < groups.size() && v == 0; ++i) {
    simEntPrintInstance("group", groups[i]);
    std::vector<InstanceHandle> members;
    if (const KdbRef<SimEntitiesArr> a = groups[i]->asSimEntitiesArr(); !a.isNull())
      members = simEntMembers(a->entityArr(), v);
    else if (const KdbRef<SimEntitiesSet> s = groups[i]->asSimEntitiesSet(); !s.isNull())
      members = simEntMembers(s->entitySet(), v);
    else if (const KdbRef<SimEntitiesLst> l = groups[i]->asSimEntitiesLst(); !l.isNull())
      members = simEntMembers(l->entityLst(), v);
    // If reading the members failed, those read so far are still printed, and then the outer loop
    // ends.
    for (const InstanceHandle& m : members) simEntPrintInstance("member", m);
    std::printf("======================\n");
  }
  return simEntSet(result, v);
}
