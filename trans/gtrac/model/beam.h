// Beam sections of the neutral model: a standard section of the beam
// library under a type name.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/model/db_object.h"

class Beam : public DbObject {
public:
    explicit Beam(int id, const char* typeName = "");
    Beam(const Beam&) = default;
    Beam& operator=(const Beam&) = default;
    ~Beam() override;

    const RWCString& typeName() const { return typeName_; }

private:
    RWCString typeName_;
};

class BeamStore : public DbObjectStore<Beam> {
public:
    BeamStore() : DbObjectStore<Beam>(64) {}
};

BeamStore& beamStore();
