/*
 * Keeps reference-counted records behind one interface, whether they are blocks of the database
 * heap or blocks of process memory. Each access goes through rdAddress, which turns a reference
 * into a header address and a status; the payload begins just past the header. Memory records live
 * in one process-wide slot table, so a reference stays two words wide and survives a move of its
 * block. Allocate hands out a record with a count of 1, AddRef raises it, and Release lowers it or
 * frees the block when no other holder is left.
 */
#include "results/util/resdbrecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "db/util/dbheap.h"

namespace {

constexpr int32_t rdHeader = static_cast<int32_t>(sizeof(ResDbRecordHeader));

// Memory records: blocks by slot; freed slots are reused. Slot 0 is never
// handed out, so that {-1, 0} can stand for "no record" in stored fields.
struct RdMemory {
  // Blocks and lengths run in parallel, one entry per slot, and both begin with the reserved slot
  // 0. A freed slot keeps its place with a null block, so the slots of other records do not shift.
  std::vector<char*> blocks{nullptr};
  std::vector<int32_t> lengths{0};  // payload bytes of each block
  std::vector<int32_t> freeSlots;
};

RdMemory& rdMemory() {
  static RdMemory memory;
  return memory;
}

// The no-record reference {-1, -1} passes this test too; rdBlock then refuses its negative offset,
// so it ends as a bad page status and not as an address.
bool rdIsMemory(RecordKey ref) { return ref.page == -1; }
bool rdIsNone(RecordKey ref) { return ref.page == -1 && ref.offset == -1; }

char* rdBlock(RecordKey ref) {
  RdMemory& m = rdMemory();
  if (ref.offset < 0 || static_cast<size_t>(ref.offset) >= m.blocks.size()) return nullptr;
  return m.blocks[static_cast<size_t>(ref.offset)];
}

// The header address of a record and its payload bytes; null with a status.
char* rdAddress(RecordKey ref, bool forWrite, int* status, int32_t* payload = nullptr) {
  *status = 0;
  if (payload) *payload = 0;
  if (rdIsMemory(ref)) {
    char* block = rdBlock(ref);
    if (!block) *status = DB_STS_HEAP_BAD_PAGE;
    if (block && payload) *payload = rdMemory().lengths[static_cast<size_t>(ref.offset)];
    return block;
  }
  // A stored record is a whole heap block, header included, inside its page.
  char* address = nullptr;
  int32_t bytes = 0;
  *status = dbBlockSpan(ref, rdHeader, forWrite ? 1 : 0, &address, &bytes);
  if (*status) return nullptr;
  if (payload) *payload = bytes - rdHeader;
  return address;
}

int32_t rdNewSlot(char* block, int32_t length) {
  RdMemory& m = rdMemory();
  if (!m.freeSlots.empty()) {
    const int32_t slot = m.freeSlots.back();
    m.freeSlots.pop_back();
    m.blocks[static_cast<size_t>(slot)] = block;
    m.lengths[static_cast<size_t>(slot)] = length;
    return slot;
  }
  // Room for the length is reserved before the block is pushed. The last push then cannot throw,
  // and the two vectors cannot end up with different sizes when memory runs out.
  m.lengths.reserve(m.blocks.size() + 1);
  m.blocks.push_back(block);
  m.lengths.push_back(length);
  return static_cast<int32_t>(m.blocks.size() - 1);
}

void rdFreeSlot(RecordKey ref) {
  RdMemory& m = rdMemory();
  std::free(m.blocks[static_cast<size_t>(ref.offset)]);
  m.blocks[static_cast<size_t>(ref.offset)] = nullptr;
  m.lengths[static_cast<size_t>(ref.offset)] = 0;
  m.freeSlots.push_back(ref.offset);
}

}  // namespace

ResDbInterface::ResDbInterface(int readOnly, RecordKey ref)
    : dbBacked_(ref.page != -1 ? 1 : 0), readOnly_(readOnly), ref_(ref) {}

// A failed allocation does not throw from here, so the creator has to compare ref() with the
// no-record value before using the object.
ResDbInterface::ResDbInterface(int dbBacked, int32_t length) : dbBacked_(dbBacked), readOnly_(0) {
  if (Allocate(length, &ref_) != 0) ref_ = RES_DB_NO_RECORD;
}

ResDbInterface::~ResDbInterface() {
  if (!dbBacked_ && !readOnly_) Release(&ref_);
}

const void* ResDbInterface::GetData(RecordKey ref, int* status) const {
  int st = 0;
  const char* header = rdAddress(ref, false, &st);
  if (status) *status = st;
  return header ? header + rdHeader : nullptr;
}

void* ResDbInterface::GetDataForUpdate(RecordKey ref, int* status) const {
  int st = 0;
  // A database page is asked for writing only when the object is no view and is database backed;
  // otherwise the same address comes back through a plain read.
  char* header = rdAddress(ref, !readOnly_ && dbBacked_, &st);
  if (status) *status = st;
  return header ? header + rdHeader : nullptr;
}

const void* ResDbInterface::GetData(RecordKey ref, int32_t* bytes, int* status) const {
  int st = 0;
  const char* header = rdAddress(ref, false, &st, bytes);
  if (status) *status = st;
  return header ? header + rdHeader : nullptr;
}

void* ResDbInterface::GetDataForUpdate(RecordKey ref, int32_t* bytes, int* status) const {
  int st = 0;
  char* header = rdAddress(ref, !readOnly_ && dbBacked_, &st, bytes);
  if (status) *status = st;
  return header ? header + rdHeader : nullptr;
}

void ResDbInterface::ClearData(int32_t length, RecordKey ref) const {
  if (readOnly_ || length <= 0) return;
  int st = 0;
  int32_t payload = 0;
  // Never past the payload the record's block gives.
  if (char* header = rdAddress(ref, true, &st, &payload))
    std::memset(header + rdHeader, 0, static_cast<size_t>(std::min(length, payload)));
}

const ResDbRecordHeader* ResDbInterface::GetHeader(RecordKey ref, int* status) const {
  int st = 0;
  const char* header = rdAddress(ref, false, &st);
  if (status) *status = st;
  return reinterpret_cast<const ResDbRecordHeader*>(header);
}

ResDbRecordHeader* ResDbInterface::GetHeaderForUpdate(RecordKey ref) const {
  int st = 0;
  return reinterpret_cast<ResDbRecordHeader*>(rdAddress(ref, true, &st));
}

// Record headers in database pages need not be 4-byte aligned: the count
// is read and written by bytes.
namespace {

int32_t headerCount(const ResDbRecordHeader* h) {
  int32_t count;
  std::memcpy(&count, reinterpret_cast<const char*>(h) + offsetof(ResDbRecordHeader, refCount), sizeof count);
  return count;
}

void setHeaderCount(ResDbRecordHeader* h, int32_t count) {
  std::memcpy(reinterpret_cast<char*>(h) + offsetof(ResDbRecordHeader, refCount), &count, sizeof count);
}

}  // namespace

// The header is fetched for writing even through a view, so holders can be counted there although
// Allocate, Reallocate and Release refuse or ignore a view.
void ResDbInterface::AddRef(RecordKey ref) const {
  if (ResDbRecordHeader* h = GetHeaderForUpdate(ref)) setHeaderCount(h, headerCount(h) + 1);
}

// Lowers the count and nothing more: unlike Release, it does not free the record when the count
// reaches zero.
void ResDbInterface::DropRef(RecordKey ref) const {
  if (ResDbRecordHeader* h = GetHeaderForUpdate(ref)) setHeaderCount(h, headerCount(h) - 1);
}

int ResDbInterface::GetRefCount(RecordKey ref, int* status) const {
  const ResDbRecordHeader* h = GetHeader(ref, status);
  return h ? headerCount(h) : 0;
}

int ResDbInterface::Allocate(int32_t length, RecordKey* ref) const {
  if (readOnly_) return RES_DB_STS_READ_ONLY;
  if (length < 0) length = 0;
  RecordKey fresh = RES_DB_NO_RECORD;
  char* header = nullptr;
  if (dbBacked_) {
    if (const int st = dbMalloc(0, length + rdHeader, &fresh)) return st;
    int st = 0;
    header = rdAddress(fresh, true, &st);
    // The new block is given back here, since no reference to it has reached the caller yet. *ref
    // is assigned after the last step that can fail.
    if (!header) {
      dbFree(0, fresh);
      return st;
    }
  } else {
    header = static_cast<char*>(std::malloc(static_cast<size_t>(length) + rdHeader));
    if (!header) return RES_DB_STS_NO_MEMORY;
    try {
      fresh = RecordKey{-1, rdNewSlot(header, length)};
    } catch (const std::bad_alloc&) {
      std::free(header);
      return RES_DB_STS_NO_MEMORY;
    }
  }
  std::memset(header, 0, static_cast<size_t>(length) + rdHeader);
  setHeaderCount(reinterpret_cast<ResDbRecordHeader*>(header), 1);
  *ref = fresh;
  return 0;
}

// The database branch copies into a new block and changes *ref, so holders that keep the old
// reference must be given the new one. The memory branch keeps the slot and the reference, but the
// block may move: payload addresses fetched earlier must be fetched again.
int ResDbInterface::Reallocate(int32_t oldLength, int32_t newLength, RecordKey* ref) const {
  if (readOnly_) return RES_DB_STS_READ_ONLY;
  if (dbBacked_) {
    RecordKey fresh{0, 0};
    if (const int st = dbMalloc(0, newLength + rdHeader, &fresh)) return st;
    int st = 0;
    int32_t fromBytes = 0;
    char* to = rdAddress(fresh, true, &st);
    const char* from = to ? rdAddress(*ref, false, &st, &fromBytes) : nullptr;
    // The length kept, read from the record's holder, lies inside the record's block.
    if (from && (oldLength < 0 || oldLength > fromBytes))
      st = dbRecordDamaged(*ref, "is shorter than the length its holder gives"), from = nullptr;
    if (!to || !from) {
      dbFree(0, fresh);
      return st;
    }
    std::memset(to, 0, static_cast<size_t>(newLength) + rdHeader);
    // Header and kept payload are copied in one piece, so the reference count moves along. With an
    // 8-byte header, growing from 8 to 20 payload bytes copies 16 bytes and leaves the last 12
    // zero from the memset.
    std::memcpy(to, from, static_cast<size_t>(std::min(oldLength, newLength)) + rdHeader);
    dbFree(0, *ref);
    *ref = fresh;
    return 0;
  }
  char* block = rdBlock(*ref);
  if (!block) return DB_STS_HEAP_BAD_PAGE;
  // The old length comes from the holder and is checked against the table, because the zero fill
  // below starts at that distance from the header.
  if (oldLength < 0 || oldLength > rdMemory().lengths[static_cast<size_t>(ref->offset)]) return DB_STS_HEAP_BAD_PAGE;
  char* grown = static_cast<char*>(std::realloc(block, static_cast<size_t>(newLength) + rdHeader));
  if (!grown) return RES_DB_STS_NO_MEMORY;
  if (newLength > oldLength) std::memset(grown + rdHeader + oldLength, 0, static_cast<size_t>(newLength - oldLength));
  rdMemory().blocks[static_cast<size_t>(ref->offset)] = grown;
  rdMemory().lengths[static_cast<size_t>(ref->offset)] = newLength;
  return 0;
}

// With a count of 3 the count becomes 2 and *ref stays as it is; with a count of 1 the block is
// freed and *ref is reset. A caller can therefore not tell from an unchanged *ref that its own
// hold remains.
void ResDbInterface::Release(RecordKey* ref) const {
  if (readOnly_ || rdIsNone(*ref)) return;
  ResDbRecordHeader* h = GetHeaderForUpdate(*ref);
  if (!h) return;
  if (headerCount(h) > 1) {
    setHeaderCount(h, headerCount(h) - 1);
    return;
  }
  if (rdIsMemory(*ref))
    rdFreeSlot(*ref);
  else
    dbFree(0, *ref);
  *ref = RES_DB_NO_RECORD;
}

void ResDbFreeRecord(RecordKey* ref) {
  if (!ref) return;
  // The temporary copies the reference. For a memory record its destructor would release that copy
  // once more, which is why the copy is reset after the release.
  ResDbInterface kind(0, *ref);
  kind.Release(ref);
  *kind.refPtr() = RES_DB_NO_RECORD;  // the temporary holds no record of its own
}

// The copy in the temporary is reset after counting; otherwise the destructor would take back the
// holder just added to a memory record.
void ResDbAddRecordRef(const RecordKey* ref) {
  if (!ref) return;
  ResDbInterface kind(0, *ref);
  kind.AddRef(*ref);
  *kind.refPtr() = RES_DB_NO_RECORD;
}
