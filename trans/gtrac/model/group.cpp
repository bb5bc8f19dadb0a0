#include "trans/gtrac/model/group.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/node.h"

namespace GTraC {

Group::Group(int id) : DbObject(id) {}

Group::Group(int id, const char* name) : DbObject(id), name_(name)
{
    setIncomplete(false);
}

Group::~Group() = default;

int Group::nodeIds(int ids[]) const
{
    for (size_t i = 0; i < nodes_.size(); ++i) ids[i] = nodes_[i]->id();
    return 0;
}

int Group::elementIds(int ids[]) const
{
    for (size_t i = 0; i < elements_.size(); ++i) ids[i] = elements_[i]->id();
    return 0;
}

void Group::dbPut()
{
    if (incomplete()) return;
    gtracDbPutGroup(*this);
}

void Group::dbPutAll(GroupStore& store)
{
    if (store.entries() == 0) return;
    DbObjectStoreIterator<Group> it(store);
    while (Group* g = it()) g->dbPut();
}

} // namespace GTraC

GroupStore& groupStore()
{
    // Never destroyed: the objects it holds stay reachable to the end.
    static GroupStore& store = *new GroupStore;
    return store;
}

GTraC::Group* groupByName(GroupStore& store, const char* name)
{
    DbObjectStoreIterator<GTraC::Group> it(store);
    while (GTraC::Group* g = it())
        if (g->name() == RWCString(name ? name : "")) return g;
    return nullptr;
}

// Reading groups from the database is not built yet: nothing is read.
int GTraC::Group::dbGetAll(GroupStore&) { return 0; }
