/*
 * Stores beam sections as records of one relation and answers questions about them. A record is a
 * fixed part followed by valueCount times valueSize bytes, and index 0 leads from the section id
 * to the record's key. Readers walk that index in key order and reach each record through
 * DbBeamSectionAddress. Deletion on behalf of a user first asks the regions whether one still
 * names the section, while the lower-level delete only removes the row and resets the remembered
 * ids.
 */
#include "db/fa/beamsect/dbbeamsect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/propvalue.h"
#include "utilities/memory/mem.h"

#include "db/util/dbheap.h"
#include "db/util/dbrel.h"

// Holds a section id or -1; deleting the section with that id puts it back to -1.
int BLSectionIdCounter = -1;

int DbMemInsertBeamSection(int id, int bytes, void** address) {
  Relation* rel = dbRel(DB_REL_BEAM_SECTION);
  // `bytes` is the size of the whole record, fixed part included.
  if (!rel || bytes < DB_BEAM_SECTION_FIXED_BYTES) return DB_STS_REL_BAD_ARGUMENT;
  RecordKey rk{0, 0};
  void* record = nullptr;
  if (int st = dbAllocRecord(DB_REL_BEAM_SECTION, &rk, &record, bytes)) return st;
  const int32_t key = id;
  // The id must be in the first four bytes before the insert methods run, as they are given
  // nothing but the record.
  std::memcpy(record, &key, sizeof key);
  const RelationMethods* m = dbRelMethods(DB_REL_BEAM_SECTION);
  int st = m->beforeInsert(record);
  if (st == 0) st = m->afterInsert(record);
  if (st == 0) {
    unsigned char data[32] = {};
    // The record key sits at the front of the index data, where the walks below read it back.
    std::memcpy(data, &rk, sizeof rk);
    st = bTreeInsert(&rel->index[0], &key, data);
  }
  // A refusal by either method or by the index frees the record again, before the count is raised.
  if (st) {
    dbFree(DB_HEAP_ENTITY, rk);
    return st;
  }
  ++rel->recordCount;
  // A negative highestId means unknown and stays so, since this id may be lower than one already
  // stored.
  if (rel->highestId >= 0 && id > rel->highestId) rel->highestId = id;
  if (address) *address = record;
  return 0;
}

int DbMemDeleteBeamSection(int id) {
  const int32_t key = id;
  const int st = dbRelDeleteRowStrict(DB_REL_BEAM_SECTION, 0, &key);
  Relation* rel = dbRel(DB_REL_BEAM_SECTION);
  // The next lower id is not searched for; -1 marks the highest as unknown.
  if (rel && rel->highestId == id) rel->highestId = -1;
  if (id == BLSectionIdCounter) BLSectionIdCounter = -1;
  return st;
}

namespace {

constexpr int kBsMemApp = 7;
constexpr int kBsInUse = 29003007;
constexpr int kBsNoMemory = 13000210;
constexpr int kBsSectionProp = 39;

// Frees a tracked list on every way out.
struct BsList {
  int* items = nullptr;
  ~BsList() {
    if (items) MemFree(kBsMemApp, items, __FILE__, __LINE__);
  }
  // Call it once per list, as a second call would lose the first block. Callers make sure that n
  // is positive.
  bool allocate(int n) {
    items = static_cast<int*>(MemAlloc(kBsMemApp, static_cast<unsigned>(n) * sizeof(int), __FILE__, __LINE__));
    return items != nullptr;
  }
};

// 1 when the region's property 39 names the section; else 0; or a status.
int bsRegionUses(int regionId, int sectionId, int* uses) {
  *uses = 0;
  int count = 0;
  if (int st = DbFCountProps(regionId, &count)) return st;
  if (count <= 0) return 0;
  BsList props;
  if (!props.allocate(count)) return kBsNoMemory;
  if (int st = DbFGetPropsByRegion(count, regionId, props.items)) return st;
  for (int i = 0; i < count; ++i) {
    if (props.items[i] != kBsSectionProp) continue;
    int material = 0, dataType = 0, value = 0, cid = 0, node = 0, field = 0;
    float reals[3] = {0, 0, 0};
    char text[32] = {0};
    if (int st =
            DbGetPropValue(regionId, kBsSectionProp, &material, &dataType, &value, reals, text, &cid, &node, &field))
      return st;
    // Only data types 11 and 12 count as a section reference, and the sign is ignored: a value of
    // -12 names section 12.
    if ((dataType == 11 || dataType == 12) && std::abs(value) == sectionId) {
      *uses = 1;
      return 0;
    }
  }
  return 0;
}

}  // namespace

// The first region that uses the section ends the call with 29003007, and a failure while asking
// also returns early, so the section is deleted only after all regions have been checked.
int DbDeleteBeamSection(int sectionId) {
  int regions = 0;
  if (int st = DbFCountRegionIds(&regions)) return st;
  if (regions > 0) {
    BsList ids;
    if (!ids.allocate(regions)) return kBsNoMemory;
    if (int st = DbFGetAllRegionIds(regions, ids.items)) return st;
    for (int i = 0; i < regions; ++i) {
      int uses = 0;
      if (int st = bsRegionUses(ids.items[i], sectionId, &uses)) return st;
      if (uses) return kBsInUse;
    }
  }
  (void)DbMemDeleteBeamSection(sectionId);
  return 0;
}

int DbBeamSectionsUseField(int fieldId) {
  constexpr int32_t fieldKind = 7;
  constexpr int32_t pairBytes = 8;
  Relation* rel = dbRel(DB_REL_BEAM_SECTION);
  if (!rel) return 0;
  BTreeIndex* ix = &rel->index[0];
  int32_t key = 0;
  unsigned char data[32] = {};
  for (int st = bTreeFirst(ix, &key, data); st == 0;) {
    RecordKey rk;
    std::memcpy(&rk, data, sizeof rk);
    void* address = nullptr;
    if (DbBeamSectionAddress(rk, 0, &address) == 0 && address) {
      const auto* rec = static_cast<const DbBeamSectionRecord*>(address);
      // Nine characters are compared, so each type name beginning with ARBITRARY is passed over.
      // Values of another width than 8 bytes are not read as pairs.
      if (std::strncmp(rec->typeName, "ARBITRARY", 9) != 0 && rec->valueSize == pairBytes) {
        const auto* bytes = static_cast<const unsigned char*>(address) + DB_BEAM_SECTION_FIXED_BYTES;
        for (int32_t i = 0; i < rec->valueCount; ++i) {
          int32_t pair[2];
          std::memcpy(pair, bytes + static_cast<size_t>(i) * pairBytes, sizeof pair);
          // A pair refers to the field when it reads (7, fieldId).
          if (pair[0] == fieldKind && pair[1] == fieldId) return 1;
        }
      }
    }
    // Searches above the last key instead of keeping a position; the key is copied because the
    // search overwrites it.
    const int32_t previous = key;
    st = bTreeSearch(ix, BTREE_SEARCH_ABOVE, &previous, &key, data);
  }
  return 0;
}

int DbBeamSectionAddress(const RecordKey& rk, int forWrite, void** address) {
  *address = nullptr;
  char* a = nullptr;
  // The fixed part is addressed first because only it tells the full length: 3 values of 8 bytes
  // make the second request 24 bytes longer. The product is formed in 64 bits, as two 32-bit
  // counts can exceed 32.
  if (int st = dbAddressSpan(rk, DB_BEAM_SECTION_FIXED_BYTES, alignof(DbBeamSectionRecord), forWrite, &a)) return st;
  const auto* r = reinterpret_cast<const DbBeamSectionRecord*>(a);
  // Counts below one hold no values.
  const std::int64_t values =
      r->valueCount > 0 && r->valueSize > 0 ? std::int64_t{r->valueCount} * r->valueSize : std::int64_t{0};
  if (int st = dbAddressSpan(rk, DB_BEAM_SECTION_FIXED_BYTES + values, 1, forWrite, &a)) return st;
  *address = a;
  return 0;
}

int DbDumpBeamSections() {
  Relation* rel = dbRel(DB_REL_BEAM_SECTION);
  std::printf("\n\n==================== Beam Sections (%d) ====================\n\n", rel ? rel->recordCount : 0);
  std::printf("   Id                         Type Name                              Name  Nrec  BPR\n");
  std::printf("-----  --------------------------------  --------------------------------  ----  ----\n");
  if (rel) {
    BTreeIndex* ix = &rel->index[0];
    int32_t key = 0;
    unsigned char data[32] = {};
    int st = bTreeFirst(ix, &key, data);
    while (st == 0) {
      RecordKey rk;
      std::memcpy(&rk, data, sizeof rk);
      void* address = nullptr;
      // A record that cannot be addressed is skipped and the walk goes on.
      if (DbBeamSectionAddress(rk, 0, &address) == 0 && address) {
        const auto* rec = static_cast<const DbBeamSectionRecord*>(address);
        std::printf("\n%5d  %32s  %32s  %4d  %4d\n", rec->id, rec->typeName, rec->name, rec->valueCount,
                    rec->valueSize);
        std::printf(" DType  Data\n");
        const auto* bytes = static_cast<const unsigned char*>(address) + DB_BEAM_SECTION_FIXED_BYTES;
        const long total = static_cast<long>(rec->valueCount) * rec->valueSize;
        // Prints whole 8-byte pairs only: 20 bytes of values give two lines and the last 4 bytes
        // are left out.
        for (long off = 0; off + 8 <= total; off += 8) {
          int32_t kind = 0;
          std::memcpy(&kind, bytes + off, 4);
          std::printf("%6d", kind);
          if (kind == 3) {
            float v = 0;
            std::memcpy(&v, bytes + off + 4, 4);
            std::printf("  %f\n", static_cast<double>(v));
          } else {
            int32_t v = 0;
            std::memcpy(&v, bytes + off + 4, 4);
            std::printf("  %d\n", v);
          }
        }
      }
      const int32_t previous = key;
      st = bTreeSearch(ix, BTREE_SEARCH_ABOVE, &previous, &key, data);
    }
  }
  std::fflush(stdout);
  return 0;
}
