// Load cases of the neutral model.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/db_object.h"

namespace GTraC {

class LoadCase : public DbObject {
public:
    // Empty texts, type 1, incomplete.
    explicit LoadCase(int id);
    LoadCase(const LoadCase&) = default;
    LoadCase& operator=(const LoadCase&) = default;
    ~LoadCase() override;

    RWCString name() const { return name_; }
    void setName(const char* name) { name_ = name; }
    RWCString description() const { return description_; }
    void setDescription(const char* text) { description_ = text; }
    int type() const { return type_; }

    // Creates the load case in the database.
    void dbPut();

private:
    RWCString name_;
    RWCString description_;
    int type_ = 1;
};

} // namespace GTraC

class LoadCaseStore : public DbObjectStore<GTraC::LoadCase> {
public:
    LoadCaseStore() : DbObjectStore<GTraC::LoadCase>(64) {}
};

LoadCaseStore& loadCaseStore();
