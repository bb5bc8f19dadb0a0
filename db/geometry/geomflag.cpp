// Single mesh flags of geometry records, under the names the bindings use.
#include "db/geometry/geomflag.h"

#include "db/geometry/meshstate.h"

int DbSetCurveFlag(int curveId, int flag) { return DbSetBeamMeshFlag(curveId, flag); }

int DbSetGeomFlag(int kind, int id, int flag) { return DbSetHardMeshFlag(kind, id, flag); }
