#include "db/fa/beamsect/dbbeamsect.h"

#include <cstring>

#include "db/util/dbheap.h"
#include "db/util/dbrel.h"

int BLSectionIdCounter = -1;

int DbBeamSectionInsert(int id, int bytes, void** address) {
  Relation* rel = dbRel(DB_REL_BEAM_SECTION);
  if (!rel || bytes < DB_BEAM_SECTION_FIXED_BYTES) return DB_STS_REL_BAD_ARGUMENT;
  RecordKey rk{0, 0};
  void* record = nullptr;
  if (int st = dbAllocRecord(DB_REL_BEAM_SECTION, &rk, &record, bytes)) return st;
  const int32_t key = id;
  std::memcpy(record, &key, sizeof key);
  const RelationMethods* m = dbRelMethods(DB_REL_BEAM_SECTION);
  int st = m->beforeInsert(record);
  if (st == 0) st = m->afterInsert(record);
  if (st == 0) {
    unsigned char data[32] = {};
    std::memcpy(data, &rk, sizeof rk);
    st = bTreeInsert(&rel->index[0], &key, data);
  }
  if (st) {
    dbFree(DB_HEAP_ENTITY, rk);
    return st;
  }
  ++rel->recordCount;
  if (rel->highestId >= 0 && id > rel->highestId) rel->highestId = id;
  if (address) *address = record;
  return 0;
}

int DbBeamSectionDelete(int id) {
  const int32_t key = id;
  const int st = dbRelDeleteRowStrict(DB_REL_BEAM_SECTION, 0, &key);
  Relation* rel = dbRel(DB_REL_BEAM_SECTION);
  if (rel && rel->highestId == id) rel->highestId = -1;
  if (id == BLSectionIdCounter) BLSectionIdCounter = -1;
  return st;
}
