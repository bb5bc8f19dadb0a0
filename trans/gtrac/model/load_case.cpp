#include "trans/gtrac/model/load_case.h"

#include "trans/gtrac/model/gtrac_db.h"

namespace GTraC {

LoadCase::LoadCase(int id) : DbObject(id) {}

LoadCase::~LoadCase() = default;

void LoadCase::dbPut()
{
    gtracDbPutLoadCase(*this);
}

} // namespace GTraC

LoadCaseStore& loadCaseStore()
{
    static LoadCaseStore store;
    return store;
}

// Reading load cases from the database is not built yet: nothing is read.
bool GTraC::LoadCase::dbGetNamed(LoadCaseStore&, const char*) { return false; }

int GTraC::LoadCase::dbGetActive(LoadCaseStore&) { return 0; }
