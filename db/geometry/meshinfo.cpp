// The mesh word of geometry records and the curve's mesh seed record.
#include "db/geometry/meshinfo.h"

#include <cstdint>
#include <cstring>

#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"

namespace {

constexpr int32_t kMiCurveMeshWord = 40;  // bytes; surfaces and solids at 32
constexpr int32_t kMiFaceMeshWord = 32;
constexpr int kMiBadKind = 13000022;

uint32_t miMeshWord(const void* record, int32_t offset) {
  uint32_t w = 0;
  // Copying the bytes avoids any demand on the alignment of the record.
  std::memcpy(&w, static_cast<const char*>(record) + offset, 4);
  return w;
}

}  // namespace

int DbGetCurveMeshInfo(int curveId, int* meshCount, int* seedFlag) {
  void* record = nullptr;
  if (int st = mDbGetCurveReadKeyId(curveId, &record)) return st;
  // A word of 0x00110003 gives mesh count 3 from the low half; the high half is 0x0011, whose bit
  // 0 makes the seed flag 1.
  const uint32_t w = miMeshWord(record, kMiCurveMeshWord);
  *meshCount = static_cast<int>(w & 0xFFFFu);
  *seedFlag = static_cast<int>((w >> 16) & 1u);
  return 0;
}

int DbGetGeometryMeshFlags(int type, int id, int* flags) {
  void* record = nullptr;
  int st = 0;
  // Surfaces and solids share this offset, so the curve case alone replaces it.
  int32_t offset = kMiFaceMeshWord;
  switch (type) {
    case 2:
      st = mDbGetCurveReadKeyId(id, &record);
      offset = kMiCurveMeshWord;
      break;
    case 3:
      st = mDbGetSurfaceReadKeyId(id, &record);
      break;
    case 4:
      st = mDbGetSolidReadKeyId(id, &record);
      break;
    default:
      return kMiBadKind;
  }
  // *flags is written only after a good lookup.
  if (st) return st;
  *flags = static_cast<int>(miMeshWord(record, offset) >> 16);
  return 0;
}

int DbGetCurveMeshSeedForWrite(int curveId, void** record) {
  void* curve = nullptr;
  // The curve's own record is not used further; reading it gives a missing curve the curve
  // lookup's status instead of the one for a curve without mesh records.
  if (int st = mDbGetCurveReadKeyId(curveId, &curve)) return st;
  int32_t control = 0;
  if (int st = mDbGetFirstEntityId(1, curveId, &control)) return st;
  return mDbGetMeshControlWriteKeyId(control, record);
}
