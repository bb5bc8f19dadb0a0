// Single mesh flags of geometry records.
#include "db/geometry/geomflag.h"

#include <cstdint>
#include <cstring>

#include "db/geometry/meshstate.h"
#include "db/util/dbgeom.h"

namespace {

// Offset of the mesh-flag word by kind (1 curve, 2 surface, 3 solid).
constexpr int32_t kGeomFlagOffset[4] = {0, 42, 34, 34};

int geomFlagRecord(int kind, int id, char** record) {
  void* address = nullptr;
  int st = 0;
  switch (kind) {
    case 1:
      st = mDbGetCurveWriteKeyId(id, &address);
      break;
    case 2:
      st = mDbGetSurfaceWriteKeyId(id, &address);
      break;
    default:
      st = mDbGetSolidWriteKeyId(id, &address);
      break;
  }
  *record = static_cast<char*>(address);
  return st;
}

int geomFlagSet(int kind, int id, std::uint16_t bit, int flag) {
  char* record = nullptr;
  if (const int st = geomFlagRecord(kind, id, &record)) return st;
  std::uint16_t flags = 0;
  std::memcpy(&flags, record + kGeomFlagOffset[kind], sizeof flags);
  flags = flag ? static_cast<std::uint16_t>(flags | bit) : static_cast<std::uint16_t>(flags & ~bit);
  std::memcpy(record + kGeomFlagOffset[kind], &flags, sizeof flags);
  return 0;
}

}  // namespace

int DbSetCurveFlag(int curveId, int flag) { return geomFlagSet(1, curveId, DB_MESH_FLAG_BEAM, flag); }

int DbSetGeomFlag(int kind, int id, int flag) {
  if (kind < 1 || kind > 3) return 0;
  return geomFlagSet(kind, id, DB_MESH_FLAG_HARD, flag);
}
