#include "trans/gtrac/model/beam.h"

Beam::Beam(int id, const char* typeName) : DbObject(id), typeName_(typeName ? typeName : "") {}

Beam::~Beam() = default;

BeamStore& beamStore()
{
    static BeamStore store;
    return store;
}
