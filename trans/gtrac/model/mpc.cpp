#include "trans/gtrac/model/mpc.h"

#include "trans/gtrac/model/gtrac_db.h"

namespace GTraC {

Mpc::Mpc(int id, int type) : DbObject(id), type_(type) {}

Mpc::~Mpc() = default;

void Mpc::dbPut()
{
    gtracDbPutMpc(*this);
}

} // namespace GTraC

MpcStore& mpcStore()
{
    // Never destroyed: the objects it holds stay reachable to the end.
    static MpcStore& store = *new MpcStore;
    return store;
}

// Reading MPCs from the database is not built yet: nothing is read.
int GTraC::Mpc::dbGetAll(MpcStore&) { return 0; }
