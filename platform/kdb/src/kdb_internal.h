// Internal structures of the kdb engine (not for use outside platform/kdb).
#pragma once

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/kdb/kdb_engine.h"
#include "platform/kdb/kdb_pagememory.h"
#include "platform/os/os.h"

// ---------------------------------------------------------------------------------------------
// Static schema tables (generated in schema_gen.cpp)

struct KdbEntityInfo {
  const char* name;
  int base;  // -1 for a root
};
struct KdbAttrInfo {
  int entity;  // -1 for the mark rows
  const char* name;
  KdbKind kind;
  KdbKind elem;
  int target;  // entity id or -1
  int fixed;   // entries of a fixed array
};
struct KdbKeyInfo {
  int entity;
  const char* name;
  bool unique;
  bool primary;
  int nfields;
  int fields[kKdbMaxKeyFields];
};

extern const KdbEntityInfo kdb_entity_table[];
extern const KdbAttrInfo kdb_attr_table[];
extern const KdbKeyInfo kdb_key_table[];
extern const int kdb_entity_count;
extern const int kdb_attr_count;
extern const int kdb_key_count;
// Attributes whose stored null is damage (KDB_NEED), besides the fields of primary keys.
extern const int kdb_need_table[];
extern const int kdb_need_count;

// ---------------------------------------------------------------------------------------------
// Runtime schema

struct KdbEntityRt {
  int id = -1;
  int base = -1;
  int root = -1;
  int typeCode = 0;            // preorder number within the root's tree
  int typeLo = 0, typeHi = 0;  // code range of the entity's subtree
  std::vector<int> children;
  std::vector<int> attrs;  // own and inherited attributes, base first
  std::vector<int> keys;   // keys declared on the entity
  int pkey = -1;           // primary key (own or inherited)
  std::string typeFilter;  // " AND \"_type\" BETWEEN lo AND hi" or ""
  // Root only:
  bool hierarchy = false;    // has subtypes: rows carry _type
  std::string table;         // quoted table name
  std::vector<int> columns;  // attribute of each row column
  int rowidAttr = -1;        // attribute stored as the row id
  int rowidCol = -1;         // its column
  std::vector<int> sel;      // select-list index of each column (the row id column is read as rowid)
  std::vector<int> codeToEntity;
  std::string selectList;   // rowid, type (hierarchies only), columns other than the row id
  std::vector<int> refsIn;  // attributes (REF and reference aggregates) that target this root
  std::vector<int> needs;   // column attributes of the tree whose stored null is damage (row id aside)
};

struct KdbAttrRt {
  int col = -1;         // row column index, -1 when not a column
  int sel = -1;         // index in the root's select list, -1 when not a column
  std::string colName;  // quoted column name
  std::string side;     // quoted side table of reference aggregates
  int root = -1;        // root of the declaring entity
  int targetRoot = -1;
  bool immediate = false;  // key field or row id: written at once
  bool isRowid = false;
  bool need = false;  // marked KDB_NEED or a field of a primary key: a stored null is damage
};

struct KdbKeyRt {
  int root = -1;
  bool rowidKey = false;                    // the single field is the row id
  std::string where[kKdbMaxKeyFields + 1];  // "1" or fields 0..n-1 equal to ?1..?n, with type filter
  std::string order;                        // "f1,f2,...,rowid"
  std::string orderDesc;
  std::string rowValue;  // "(f1,f2,...)"
};

struct KdbSchemaRt {
  std::vector<KdbEntityRt> ent;
  std::vector<KdbAttrRt> attr;
  std::vector<KdbKeyRt> key;
  std::vector<std::string> ddl;
  std::string generation;
  std::unordered_map<std::string, int> entityByName;
  std::unordered_map<std::string, int> keyByName;
};

extern const KdbSchemaRt* g_kdbSchemaRt;  // set once built
const KdbSchemaRt& kdbSchemaInit();
inline const KdbSchemaRt& kdbSchema() { return g_kdbSchemaRt ? *g_kdbSchemaRt : kdbSchemaInit(); }

inline bool kdbIsScalar(KdbKind k) { return k <= KdbKind::LOG; }
inline bool kdbIsIntKind(KdbKind k) { return k <= KdbKind::I64 || k == KdbKind::LOG; }
inline bool kdbIsRealKind(KdbKind k) { return k == KdbKind::F32 || k == KdbKind::F64; }
int kdbElemSize(KdbKind k);

// An allocator that leaves the elements resize adds uninitialised: a buffer the writer fills
// itself costs no clearing, and the memory of a large one is touched only where it is written.
template <class T>
struct KdbUninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = KdbUninitAllocator<U>;
  };
  KdbUninitAllocator() = default;
  template <class U>
  KdbUninitAllocator(const KdbUninitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

// The bytes of a page's compact form; kept from page to page, the buffer keeps its room.
using KdbPageBytes = std::vector<char, KdbUninitAllocator<char>>;

// Compact form of a stored page of the page cache (pagecodec.cpp). A page is stored compact when
// that saves bytes; its row then holds the negated capacity. kdbPageEncode: false (and `out`
// empty) when the page is better stored as it is. kdbPageDecode: the page's bytes into `page`
// (cap bytes, zero beyond the stored length, which goes to *bytes); false for a malformed form.
bool kdbPageEncode(const char* page, std::size_t bytes, KdbPageBytes& out);
// kdbPageEncode without the processor's vector instructions: the same result on every processor.
bool kdbPageEncodePortable(const char* page, std::size_t bytes, KdbPageBytes& out);
bool kdbPageDecode(const char* data, std::size_t n, char* page, std::size_t cap, std::size_t* bytes);

// Whether a thread besides the committing one encodes the pages of a commit ahead of their rows:
// use > 0 for every commit of two pages or more, 0 for none, use < 0 (the default) for a large
// commit where the process may run on more than one processor.
void kdbSetCommitHelper(int use);

// ---------------------------------------------------------------------------------------------
// Open database

// Buffers of the page cache. Where the system allows, they are spans of one range of addresses
// backed by an unlinked scratch file: a span stays at its address for as long as its page lives,
// and the bytes of system pages beyond the resident budget leave the process (packed into the
// scratch file, or kept in the file's mapping, and brought back on the next touch of their
// addresses), the pages used least lately first. Without a scratch file, buffers are process
// memory that stays resident.
class KdbPageStore;

// One page buffer (move-only; returned to its store when destroyed).
class KdbPageBuf {
 public:
  KdbPageBuf() = default;
  KdbPageBuf(KdbPageBuf&& o) noexcept { swap(o); }
  KdbPageBuf& operator=(KdbPageBuf&& o) noexcept {
    KdbPageBuf t(std::move(o));
    swap(t);
    return *this;
  }
  KdbPageBuf(const KdbPageBuf&) = delete;
  KdbPageBuf& operator=(const KdbPageBuf&) = delete;
  ~KdbPageBuf();
  char* get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  friend class KdbPageStore;
  void swap(KdbPageBuf& o) noexcept {
    std::swap(m_store, o.m_store);
    std::swap(m_p, o.m_p);
    std::swap(m_span, o.m_span);
    std::swap(m_off, o.m_off);
  }
  KdbPageStore* m_store = nullptr;
  char* m_p = nullptr;
  std::size_t m_span = 0;  // bytes of the span (whole system pages); 0 for process memory
  std::uint64_t m_off = 0;
};

// Bytes of the page store's scratch file read by KdbPageStore::readOnce: the file's bytes
// [from, from + held) at the start of `bytes`.
struct KdbReadAhead {
  KdbPageBytes bytes;
  // Stored forms of packed pages: the scratch file's bytes [storedFrom, storedFrom + storedHeld).
  KdbPageBytes stored;
  std::uint64_t from = 0;
  std::size_t held = 0;
  std::uint64_t storedFrom = 0;
  std::size_t storedHeld = 0;
};

class KdbPageStore {
 public:
  KdbPageStore() = default;
  KdbPageStore(const KdbPageStore&) = delete;
  KdbPageStore& operator=(const KdbPageStore&) = delete;
  ~KdbPageStore() { reset(); }
  // A zero-filled buffer of `bytes` bytes (at least one); empty when no memory is left. Without
  // `zeroed` the `bytes` bytes of a reused span keep what they held, for a caller that writes
  // every one of them.
  KdbPageBuf alloc(std::size_t bytes, bool zeroed = true);
  // Notes that the buffer's bytes are in use; beyond the budget, a sweep.
  void touch(const KdbPageBuf& b);
  // Notes a use of an address handed out earlier: now and then, when the process's resident file
  // pages grew by more than the budget, a sweep.
  void use(int uses);
  void check();
  void setBudget(std::int64_t bytes);
  // The process's resident bytes the spans may fill up to: the budget grows to what the rest of
  // the process leaves below them (0: the budget alone).
  void setResidentTarget(std::int64_t bytes);
  // Pages leave memory packed (on) or as they are, from now on where no page has left memory yet.
  void setPacking(bool on);
  KdfMemoryStats stats() const;
  // The marks of the pages in use (see KdbPageUseMarks): at one address for the store's life.
  const KdbPageUseMarks* useMarks() const { return &m_useMarks; }
  // The first `bytes` bytes of the buffer, to be read once: where its span lies in the scratch
  // file's mapping or in packed pages they are read from the file into `ahead` (the same bytes,
  // without bringing the span's pages into the process's memory); else the buffer itself. Null
  // when the read fails.
  // The file's bytes that follow the span are read with it, for the next reads through `ahead`:
  // the caller keeps the bytes of every buffer unchanged from the first read to the last (one
  // pass over the pages, as a commit makes).
  const char* readOnce(const KdbPageBuf& b, std::size_t bytes, KdbReadAhead& ahead);
  // The buffers returned from now until reset() leave with the mapping: no one call each.
  void discardAll() { m_discarding = true; }
  // Returns the buffer (emptied) as its destruction does, but its span keeps its memory for the
  // next buffer of its size: that buffer takes over the span's pages where they are, without
  // faulting fresh memory in. Beyond kKdbPageStoreReuseMost bytes waiting so, a plain release.
  void releaseForReuse(KdbPageBuf& b);
  // Unmaps and closes the scratch file (every buffer must have been returned).
  void reset();
  // Whether pages leave memory packed (their addresses closed until touched): then readOnce may
  // be called from another thread while this one makes no other call.
  bool packs() const { return m_pack; }
  // Brings back the packed page that holds `at` (the fault handler's call; a page another thread
  // brought back meanwhile is taken as brought back once); false when `at` is no packed page of
  // this store.
  bool restoreAt(std::uintptr_t at);

 private:
  friend class KdbPageBuf;
  void release(KdbPageBuf& b);
  bool ensureMapping();
  void adviseHugeUnits();
  // Takes system pages out of memory until about `resident` (the bytes of the spans' pages in
  // memory) is back at a quarter below the level that calls for a sweep.
  void sweep(std::int64_t resident);
  // Takes the spans given back with their memory out of memory (to the free spans, their bytes
  // dropped); their bytes.
  std::int64_t releaseReused();
  std::int64_t sweepMargin() const;  // room below the budget for the pages mapped between two looks
  std::int64_t sweepLimit() const;   // the spans' resident bytes that call for a sweep
  std::int64_t residentNow();
  std::int64_t fileResident();
  // The budget in force: the budget, or the room the rest of the process leaves below the target
  // where that is more, from the spans' resident bytes and the process's at the last look.
  void updateBudget(std::int64_t resident);
  // The runs of system pages in the process's memory (first, count) from page `from` on, below
  // `to`, in order, into m_runs: at least `want` pages unless `to` comes first; *end: the page
  // where the look ended. False when the system does not tell.
  bool presentRuns(std::size_t from, std::size_t to, std::size_t want, std::size_t* end);
  // presentRuns as the system's page table tells, appending to m_runs.
  bool systemRuns(std::size_t from, std::size_t to, std::size_t want, std::size_t* end);
  void markRange();  // the use marks' range: the mapping's
  // Clears the clock's state of the blocks of a span handed out, and grows the clock and the use
  // marks to the pages below m_top.
  void markFresh(std::uint64_t off, std::size_t span);
  // Takes the bytes [from, from + bytes) of the range out of memory, keeping them.
  void drop(std::size_t from, std::size_t bytes);
  // Takes anonymous unit u out of memory: packs it (packUnit) where the store packs, else copies it
  // into the scratch file and maps the file in its place; false (the unit left as it was) when the
  // file cannot be written.
  bool unitToFile(std::size_t u);
  // Adds (sign 1) or takes away (sign -1) the bytes of a span that lie in anonymous units.
  void countAnon(std::uint64_t off, std::size_t span, int sign);
  // Whether u is a unit new spans are cut from, which stays out of the sweeps (under a budget of
  // two units or more; else none is); the anonymous bytes in memory of the units that take part
  // in them.
  bool fillUnit(std::size_t u) const;
  static std::size_t unitCeil(std::size_t off);  // off rounded up to a whole unit
  std::int64_t anonCounted() const;
  // Whether a span lies in a unit whose pages another unit had (their bytes are not zeros).
  bool recycled(std::uint64_t off, std::size_t span) const;

  // Packs unit u: the compact forms of its pages not in use in every pass lately go to the scratch
  // file, and their addresses are left without memory, closed to access until a touch brings a
  // page back (restoreAt).
  bool packUnit(std::size_t u);
  // Packs the pages in memory in [from, to) of packed units again.
  void repackPages(std::size_t from, std::size_t to);
  // Writes the compact forms of the pages in memory among [first, last) to the scratch file, but
  // for the pages used in every pass of the hand lately where `keepHot`; the pages and their forms
  // in m_packForms. False when the file cannot be written.
  bool packForms(std::size_t first, std::size_t last, bool keepHot);
  // Adds `pages` (negative: takes them away) to the pages in memory of packed unit u.
  void countKept(std::size_t u, std::int64_t pages);
  // The span's pages that lie in packed units become packed zeros, closed (their memory gone).
  void freePacked(std::uint64_t off, std::size_t span);
  // Closes a range of packed pages to access; a failure ends the process.
  void closeRange(char* at, std::size_t bytes);
  // Hands the pages of unit u on to the first unit past the spans cut that no other unit's pages
  // wait in (at most kKdbPageStoreSpareUnits wait), so that its spans enter use without a fault per
  // page; u's range is left unmapped, for the caller to map again at once. False (nothing moved)
  // where no unit may take them or the system cannot move them.
  bool moveUnitOn(std::size_t u);

  struct PackedPage {
    std::uint64_t off = 0;   // in the scratch file
    std::uint32_t len = 0;   // stored bytes; 0: zeros
    std::uint8_t state = 0;  // 0: in memory, 1: packed in compact form (or zeros), 2: packed as it is
  };
  // Reads the stored forms of the packed pages from k on that follow one another in the scratch
  // file (below `end`) through `ahead` and decodes them into `out` (page k's bytes first); the end
  // of the run, k when there is none or the read fails or a form is damaged. Where the run's forms
  // lie outside the file's bytes `ahead` holds, the file is read from the run's first form on, at
  // least `window` bytes of it where the file has them (a pass that reads the pages in about the
  // order they were packed reads the file in few calls). A form once written keeps its bytes in the
  // file (a page packed again takes new room), so that the bytes held stay the file's.
  std::size_t readPackedRun(std::size_t k, std::size_t end, char* out, KdbReadAhead& ahead, std::size_t window) const;
  // Reads `bytes` bytes of the scratch file from `off` on; false on a failed read.
  bool readScratch(char* to, std::size_t bytes, std::uint64_t off) const;
  // Decodes a packed page's stored form at `in` (unread for a page of zeros) into `out` (a system
  // page); false for a damaged form.
  bool decodePacked(const PackedPage& rec, const char* in, char* out) const;
  bool m_packAsked = false;  // packing asked for (setPacking)
  // Packs from now on where the store can (a fault handler installed); true when it packs.
  bool startPacking();
  bool m_pack = false;    // units leave memory packed (a fault handler is installed)
  std::mutex m_packLock;  // the pages' words, between threads
  // The packed state of each system page of the range, one word a page (state, stored length,
  // file offset), in memory mapped once for the whole range: its pages enter memory as the range
  // is used, and a word of zero is a page in memory.
  std::uint64_t* m_pageWords = nullptr;
  std::size_t m_pageWordCount = 0;
  std::uint32_t* m_unitKept = nullptr;  // per unit: its pages in memory, once packed
  PackedPage packedAt(std::size_t k) const {
    const std::uint64_t w = m_pageWords[k];
    return PackedPage{w >> 24, static_cast<std::uint32_t>(w >> 2 & 0x3FFFFF), static_cast<std::uint8_t>(w & 3)};
  }
  void setPacked(std::size_t k, const PackedPage& b) {
    m_pageWords[k] = b.off << 24 | std::uint64_t{b.len} << 2 | b.state;
  }
  std::uint64_t m_packTop = 0;                                  // end of the packed forms in the scratch file
  KdbPageBytes m_packOut, m_packOne;                            // the packed forms of one call, one page's
  std::vector<std::pair<std::size_t, PackedPage>> m_packForms;  // the pages of one call
  char* m_stage = nullptr;                   // a page the bytes of a page brought back are decoded into
  KdbReadAhead m_restoreAhead;               // the stored forms of pages being brought back
  std::atomic<std::int64_t> m_keptPages{0};  // pages of packed units in memory: the sum of m_unitKept
  std::atomic<std::int64_t> m_restores{0};   // pages brought back
  int m_slot = -1;                           // in the fault handler's table

  int m_fd = -1;
  int m_statm = -1;           // /proc/self/statm, kept open for the looks
  int m_pagemap = -1;         // /proc/self/pagemap, kept open for the sweeps
  bool m_tried = false;       // a mapping was attempted (not retried after a failure)
  bool m_discarding = false;  // returned spans are neither dropped nor kept for reuse
  char* m_base = nullptr;
  bool m_anon = false;                       // the range starts as anonymous memory (else the file's mapping)
  std::vector<std::uint8_t> m_unitFile;      // per unit of the range below m_top: mapped from the file
  std::vector<std::int64_t> m_unitAnon;      // per anonymous unit: bytes of its spans in memory
  std::int64_t m_anonBytes = 0;              // the sum of m_unitAnon
  std::vector<std::uint8_t> m_unitRecycled;  // per unit: given the pages of a unit that went to the file
  std::size_t m_reserve = 0;                 // bytes of address space mapped
  std::size_t m_fileSize = 0;                // bytes of the scratch file (spans below it may be handed out)
  std::size_t m_top = 0;                     // end of the spans handed out so far
  std::vector<std::size_t> m_unitEnd;        // per unit: end of the spans cut from it so far
  // Huge pages may be given to the range: new spans are then cut from fresh units (whole huge pages,
  // cleared already) rather than from units given the pages of packed ones.
  bool m_hugeUnits = false;
  // Per kind of span (small, large): where the next new span is cut, the end of the units it is
  // cut from, and the end of the pages entered into memory ahead of it.
  std::size_t m_cut[2] = {0, 0};
  std::size_t m_cutEnd[2] = {0, 0};
  std::size_t m_populated[2] = {0, 0};
  os::PagePopulator m_populator;  // enters the pages ahead of the new spans into memory
  std::unordered_map<std::size_t, std::vector<std::uint64_t>> m_free;   // returned spans by size
  std::unordered_map<std::size_t, std::vector<std::uint64_t>> m_kept;   // returned small spans left in memory
  std::int64_t m_keptBytes = 0;                                         // bytes of the spans in m_kept
  std::unordered_map<std::size_t, std::vector<std::uint64_t>> m_reuse;  // spans given back with their memory
  std::int64_t m_reuseBytes = 0;                                        // bytes of the spans in m_reuse
  std::unordered_set<std::uint64_t> m_resident;  // offsets of the spans handed out since the last sweep
  std::int64_t m_residentBytes = 0;              // bytes kept at the last sweep and of the spans handed out since
  std::int64_t m_budget = kKdfDefaultResidentBudget;
  std::int64_t m_budgetNow = kKdfDefaultResidentBudget;  // the budget in force (see updateBudget)
  std::int64_t m_target = 0;                             // the process's resident target, 0 for none
  std::int64_t m_processResident = -1;                   // the process's resident bytes at the last look
  // The process's page faults when the system's count was last read, and the resident file bytes
  // read then (-1: to be read again).
  std::int64_t m_lookFaults = -1;
  std::int64_t m_lookShared = -1;
  bool m_lookStands = false;  // a look without a fault since the last may take the bytes read then
  std::int64_t m_sweeps = 0;
  std::int64_t m_looks = 0;          // reads of the process's resident memory
  int m_uses = 0;                    // uses since the last look
  std::int64_t m_touchedBytes = 0;   // bytes of the spans that entered m_resident since the last look
  bool m_takenOut = false;           // a page of the range was taken out of memory (since reset)
  int m_checkEvery = 16;             // uses between two looks (few until the rate is seen)
  int m_checksUnlooked = 0;          // checks since the last look at the process (packed pages)
  std::int64_t m_lastResident = -1;  // the spans' resident bytes at the last look, -1 when unknown
  std::int64_t m_baseline = -1;      // resident file bytes of the process other than the spans' pages
  std::int64_t m_spanBytes = 0;      // bytes of the spans in use
  std::int64_t m_heapBytes = 0;      // bytes of the buffers in process memory
  // The sweeps' clock over the system pages below m_top: the hand, and the state of each block of
  // pages (whether the hand took it out of memory, and the passes of the hand it stays through).
  std::size_t m_hand = 0;
  std::vector<std::uint8_t> m_pageState;
  std::vector<std::uint8_t> m_marks;      // per system page below m_top's unit: used since the hand passed
  KdbPageUseMarks m_useMarks;             // m_marks as the database sees it
  std::vector<std::size_t> m_unitsMoved;  // the anonymous units that went to the file in a sweep
  std::vector<std::uint8_t> m_markRuns;   // per page: passes of the hand in a row it was used before (at most 3)
  std::vector<std::pair<std::size_t, std::size_t>> m_runs;  // the last look's runs in memory
  std::vector<std::uint64_t> m_entries;                     // page table entries, where the system lists no runs
  bool m_scanRuns = true;                                   // the system lists the runs in memory
};

struct KdbPage {
  KdbPageBuf buf;
  int cap = 0;
  int cur = 0;
  int owner = 0, tag = 0, flag = 0;
  bool written = false;  // to be saved at commit
  bool fresh = false;    // allocated since the last commit
  bool locked = false;
  bool stored = false;  // the page has a row (as of the last commit): its checksum is storedSum
  std::int64_t storedSum = 0;
};

// The checksum stored with a page's row: of its id, its stored capacity, owner, tag and flag, the
// stored bytes and the identity of the database (0 for a database without one).
std::int64_t kdbPageSum(int id, int cap, int owner, int tag, int flag, const void* data, std::size_t n,
                        std::uint64_t ident = 0);
// A page row's term of the digest of a database's page rows: the digest is the sum (modulo 2^64)
// of the terms of every row, whatever their order.
std::uint64_t kdbPageDigestTerm(std::uint64_t ident, int id, std::int64_t sum);
// Writes page row `id` of the database file open on `db` with its checksum under the database's
// identity and brings the digest of its page rows up to date, as the engine does at a commit.
// False when the row or the digest cannot be written.
bool kdbPageRowStore(sqlite3* db, int id, int cap, int owner, int tag, int flag, const void* data, std::size_t n);
// The identity that the next database created in this process gets instead of a random one (0:
// random), so that two runs of the same work write the same file.
void kdbSetNextIdentity(std::uint64_t ident);

struct KdbIterImpl;

// What is known of one aggregate attribute of one owner: a set's or list's member count and, for a
// list, its last position; a reference array's stored size once it was found to fit the members
// the file holds for it (or was written here). Kept by the aggregate operations, so a count or an
// append needs no scan.
struct KdbAggKnown {
  std::int64_t count = -1;        // -1: unknown
  std::int64_t last = INT64_MIN;  // list: largest position, INT64_MIN for an empty list
  bool lastKnown = false;
  std::int64_t size = -1;  // reference array: -1 unchecked
};
struct KdbAggOwner {
  int attr;
  std::int64_t owner;
  bool operator==(const KdbAggOwner& o) const { return attr == o.attr && owner == o.owner; }
};
struct KdbAggOwnerHash {
  std::size_t operator()(const KdbAggOwner& k) const { return std::hash<std::int64_t>()(k.owner * 1000003 + k.attr); }
};

struct KdbDbImpl {
  Database* owner = nullptr;
  sqlite3* db = nullptr;
  std::string path;
  int mode = 0;
  int slot = -1;
  std::uint32_t serial = 0;
  bool inTxn = false;
  // A full disk or I/O error of the transaction was reported with the file's name.
  mutable bool writeFailureNamed = false;
  // The transaction that the engine abandoned (full disk, I/O error) or ended by itself: every
  // later write and the commit are refused with this result until the database is closed, so
  // nothing of the run is committed piecemeal. Ok while the transaction holds.
  mutable KdbResult lost;
  // Records the loss of the transaction with result r and makes the connection refuse writes.
  void loseTransaction(const KdbResult& r) const;
  bool changed = false;
  std::uint64_t gen = 1;
  // The generations of the last change to rows of any table (rowsAll) and to rows of each root's
  // table (rowsOf): a handle's cached row read at generation g is current while neither is later.
  std::uint64_t rowsAll = 0;
  std::vector<std::uint64_t> rowsOf;
  // A new generation in which rows of `root`'s table change (every table when root < 0).
  void rowsChange(int root) {
    ++gen;
    if (root < 0) {
      rowsAll = gen;
      return;
    }
    if (rowsOf.size() <= static_cast<std::size_t>(root)) rowsOf.resize(static_cast<std::size_t>(root) + 1, 0);
    rowsOf[static_cast<std::size_t>(root)] = gen;
  }
  InstanceHandle* dirty = nullptr;  // handle with unwritten changes
  KdbResult deferred;               // failure of a deferred write
  KdbIterImpl* live = nullptr;      // streaming iterators
  std::unordered_map<std::uint64_t, sqlite3_stmt*> stmts;
  std::unordered_map<std::string, sqlite3_stmt*> updStmts;
  std::string productVersion, engineVersion, generation;
  int platform = 7;
  // page cache
  std::unordered_map<int, std::int64_t> maxRowid;  // largest row id per row-id keyed root, when known
  std::unordered_map<KdbAggOwner, KdbAggKnown, KdbAggOwnerHash> aggKnown;
  // Forgets what is known of the aggregates whose side table holds member m of attribute a.
  void forgetAggsOfMember(int a, std::int64_t m);
  KdbPageStore pageStore;  // before pages: outlives their buffers
  std::unordered_map<int, KdbPage> pages;
  int nextPage = 0;  // 0 = not yet known
  // The file's page table has the column of page checksums (a file written before it had none
  // gets it at its first open for writing; rows without a checksum are read unchecked).
  bool pageSums = false;
  // The database's identity, which every page row's checksum carries (0: a file written before
  // databases had one, opened to be read), and the digest of its page rows as the transaction
  // leaves them. pageDigestDirty: the digest changed since it was last written to _kdb_meta.
  std::uint64_t ident = 0;
  std::uint64_t pageDigest = 0;
  bool pageDigestDirty = false;
  // Writes the digest of the page rows to _kdb_meta when it changed.
  KdbResult storePageDigest();
  // The rows given a null in a field their records need since the last commit or rollback (root,
  // row, attribute). The commit reads each again: one that still holds the null takes the engine's
  // word for the file away (see kdbSumVfsUnvouch), so that the next open checks every row.
  // At most kNeedNullsRoom rows are kept; past them (needNullsOver) the commit takes the word away
  // without reading any.
  static constexpr std::size_t kNeedNullsRoom = 4096;
  std::vector<std::array<std::int64_t, 3>> needNulls;
  bool needNullsOver = false;
  void noteNeedRow(int root, std::int64_t row, int a) {
    if (needNulls.size() < kNeedNullsRoom)
      needNulls.push_back({root, row, a});
    else
      needNullsOver = true;
  }
  // Notes row `row` of `root` when the value written into its column attribute a is null
  // (`isNull`) and a needs a value.
  void noteNeed(int root, std::int64_t row, int a, bool isNull) {
    if (isNull && kdbSchema().attr[static_cast<std::size_t>(a)].need) noteNeedRow(root, row, a);
  }
  // Notes the rows whose needed reference a names row `target`, which a removal is about to set to
  // null.
  KdbResult noteNeedRefs(int a, std::int64_t target);
  // Reads the rows noted again before a commit.
  KdbResult settleNeeds();
  DbFile file;
  DbFileTransaction trans;

  explicit KdbDbImpl(Database* o) : owner(o), file(o) {}

  // Statement cache: key = op << 48 | a << 24 | b.
  sqlite3_stmt* stmt(std::uint64_t key, const std::string& sql, KdbResult* err);
  // Cached statement; the SQL text is built only when the statement is first prepared.
  template <class F>
  sqlite3_stmt* stmtOr(std::uint64_t key, F build, KdbResult* err) {
    auto it = stmts.find(key);
    if (it != stmts.end() && it->second) return it->second;
    return stmt(key, build(), err);
  }
  sqlite3_stmt* take(std::uint64_t key, const std::string& sql, KdbResult* err);  // exclusive use
  void give(std::uint64_t key, sqlite3_stmt* s);
  void finalizeAll();

  KdbResult sqlFail(int rc) const;  // result of a failed SQLite call
  KdbResult exec(const char* sql);
  KdbResult flush();        // writes the dirty handle
  KdbResult beforeWrite();  // flush, materialise live iterators, new generation in which any row may change
  // beforeWrite for a change that leaves the stored rows of every table as they are (new rows,
  // members of aggregates in their side tables): the handles' cached rows stay current. With
  // roots given, the dirty handle is written only when it is a row of one of them.
  KdbResult beforeWriteKeepRows(int rootA = -1, int rootB = -1);
  KdbResult checkWritable();
  void materialiseAll();
  KdbResult commitPages();
  void rollbackPages();
};

// Open databases by slot; a slot's serial changes whenever it is reused.
struct KdbSlot {
  KdbDbImpl* db = nullptr;
  std::uint32_t serial = 0;
};
extern KdbSlot* g_kdbSlotTab;
extern int g_kdbSlotCount;
inline KdbDbImpl* kdbResolve(int slot, std::uint32_t serial) {
  if (static_cast<unsigned>(slot) >= static_cast<unsigned>(g_kdbSlotCount) || g_kdbSlotTab[slot].serial != serial)
    return nullptr;
  return g_kdbSlotTab[slot].db;
}
KdbDbImpl* kdbImplOf(Database* db);
// The digest of the row checks an open makes (their kinds and the schema's needed fields, references
// and type codes), which the engine's word for the pages it writes carries: a file vouched for under
// another set of checks is checked whole at its next open.
std::uint64_t kdbCheckSetDigest();
// Test hook: the digest kdbCheckSetDigest gives from now on (0: the one computed from the checks).
void kdbSetCheckSetDigest(std::uint64_t digest);
// The integer that a PRAGMA statement answers, -1 when it answers none.
std::int64_t kdbDbPragmaInt(sqlite3* db, const char* sql);

#define KDB_STMT(d, key, sql, err) (d)->stmtOr((key), [&]() -> std::string { return sql; }, (err))

enum KdbOp : std::uint64_t {
  kdbOpRow = 1,
  kdbOpInsert,
  kdbOpProbe,
  kdbOpLookup,
  kdbOpDelete,
  kdbOpCount,
  kdbOpAll,
  kdbOpPartial,
  kdbOpMax,
  kdbOpMin,
  kdbOpRange,
  kdbOpSetCol,
  kdbOpRefNull,
  kdbOpRefCount,
  kdbOpSideDelOwner,
  kdbOpSideDelMember,
  kdbOpSideCountMember,
  kdbOpKeyUpdate,
  kdbOpRekey,
  kdbOpRekeyOwner,
  kdbOpRekeyMember,
  kdbOpSide,
  kdbOpPage,
  kdbOpMeta,
  kdbOpNeed,
  kdbOpNeedRefs
};
inline std::uint64_t kdbKey(std::uint64_t op, std::uint64_t a, std::uint64_t b = 0) {
  return (op << 48) | ((a & 0xFFFFFF) << 24) | (b & 0xFFFFFF);
}

// Binding and reading cells.
int kdbBindCell(sqlite3_stmt* s, int idx, const KdbCell& c, KdbKind kind);
// Values are read through the column's value object: one engine call per column plus cheap
// accessors (the connection is single-threaded, so the unprotected value is safe to read).
inline void kdbReadCell(sqlite3_stmt* s, int col, KdbCell& c) {
  sqlite3_value* v = sqlite3_column_value(s, col);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      c.t = KdbCell::Int;
      c.i = sqlite3_value_int64(v);
      break;
    case SQLITE_FLOAT:
      c.t = KdbCell::Real;
      c.d = sqlite3_value_double(v);
      break;
    case SQLITE_TEXT: {
      c.t = KdbCell::Text;
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      c.s.assign(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
      break;
    }
    case SQLITE_BLOB: {
      c.t = KdbCell::Blob;
      const void* p = sqlite3_value_blob(v);
      int n = sqlite3_value_bytes(v);
      if (p && n > 0)
        c.s.assign(static_cast<const char*>(p), static_cast<std::size_t>(n));
      else
        c.s.clear();
      break;
    }
    default:
      c.t = KdbCell::Null;
      c.s.clear();
      break;
  }
}

// State of a cursor (BaseIter).
struct KdbIterImpl {
  enum Mode { None, Stream, List, Ended };
  Mode mode = None;
  int slot = -1;
  std::uint32_t serial = 0;
  int root = -1, entity = -1;
  sqlite3_stmt* st = nullptr;
  std::uint64_t key = 0;
  std::string sql;
  std::vector<KdbCell> binds;
  std::vector<KdbKind> kinds;
  std::vector<std::int64_t> rows;
  std::size_t pos = 0;
  int consumed = 0;
  bool fromList = false;
  // Streamed members of an aggregate: orig collects the row ids handed out, so that a snapshot
  // and reset() give the members that the aggregate held when the cursor started.
  bool keepRows = false;
  std::vector<std::int64_t> orig;
  KdbIterImpl* prev = nullptr;
  KdbIterImpl* next = nullptr;
  bool linked = false;
  InstanceHandle* holder = nullptr;  // handle reading its row from st (see KdbHandleOps::bindStream)
};

// Handle internals shared between the translation units.
// Reports a stored value the schema cannot hold through the damage handler (see
// kdbSetDamageHandler); never returns.
[[noreturn]] void kdbDamaged(const std::string& what);

struct KdbHandleOps {
  static void fillFromStmt(InstanceHandle& h, KdbDbImpl* d, int root, sqlite3_stmt* s);
  static KdbResult loadRow(const InstanceHandle& h, KdbDbImpl* d);
  static KdbResult flush(InstanceHandle& h, KdbDbImpl* d);
  static void point(InstanceHandle& h, KdbDbImpl* d, int root, int type, std::int64_t rowid);
  static std::int64_t rowid(const InstanceHandle& h) { return h.m_rowid; }
  static const KdbCell& cachedCell(const InstanceHandle& h, int col) { return h.m_row[static_cast<std::size_t>(col)]; }
  static int root(const InstanceHandle& h) { return h.m_root; }
  static KdbDbImpl* db(const InstanceHandle& h) { return kdbResolve(h.m_slot, h.m_serial); }
  static KdbResult ensure(const InstanceHandle& h, KdbDbImpl*& d);  // valid and row loaded
  // Loads the row that attribute `a` of row `from` of its table names into h (pointed at it): a row
  // that does not exist or is not of the attribute's target entity is damage.
  static void checkTarget(const InstanceHandle& h, KdbDbImpl* d, int a, std::int64_t from);
  // Writes the dirty handle when it is a row of root a or b, the only tables that the caller's
  // statement reads or writes (a < 0: whatever its table); reports a failed deferred write.
  static KdbResult flushFor(KdbDbImpl* d, int a, int b = -1) {
    if (a >= 0 && d->dirty && d->deferred.isOk() && d->dirty->m_root != a && d->dirty->m_root != b) return KdbResult();
    return d->flush();
  }
  // Whether h's cached row still equals its stored row (or holds its unwritten changes).
  static bool current(const InstanceHandle& h, const KdbDbImpl* d) {
    if (h.m_gen == 0 || h.m_gen < d->rowsAll) return false;
    const auto r = static_cast<std::size_t>(h.m_root);
    return r >= d->rowsOf.size() || h.m_gen >= d->rowsOf[r];
  }
  // Writes h's unwritten changes.
  static void settle(const InstanceHandle& h) {
    if (!h.m_has) return;
    KdbDbImpl* d = kdbResolve(h.m_slot, h.m_serial);
    if (d && d->dirty == &h) settleNow(h, d);
  }
  static void settleNow(const InstanceHandle& h, KdbDbImpl* d);
  static void discard(InstanceHandle& h);  // drops h's unwritten changes (an unwritten insert: null)
  static void defEntity(InstanceHandle& h, int e) {
    if (h.m_entity < 0) h.m_entity = e;
  }
  // Streamed rows: h designates the current row of cursor it and reads its values from the
  // statement until the cursor moves on (unbind copies the row into h's cache first).
  static void bindStream(InstanceHandle& h, KdbDbImpl* d, KdbIterImpl* it);
  static void unbind(const InstanceHandle& h);
  // Drops the binding without copying: h's row is reloaded by row id when next read.
  static void unbindStale(const InstanceHandle& h) {
    if (!h.m_src) return;
    h.m_src->holder = nullptr;
    h.m_src = nullptr;
    h.m_gen = 0;
  }
  static void detach(const InstanceHandle& h) {
    if (!h.m_src) return;
    h.m_src->holder = nullptr;
    h.m_src = nullptr;
  }
  static void startPending(InstanceHandle& h, KdbDbImpl* d, int root, int e, std::int64_t rowid,
                           const KeyStructure* key);
  static void keyDb(KeyStructure& k, KdbDbImpl* d) {
    k.m_dbSlot = d->slot;
    k.m_dbSerial = d->serial;
  }
};

struct KdbIterOps {
  static KdbIterImpl* impl(BaseIter& it) { return it.m_impl; }
  static void startStream(BaseIter& it, KdbDbImpl* d, int root, int entity, std::uint64_t key, const std::string& sql,
                          const KdbCell* binds, const KdbKind* kinds, int nb, KdbResult* r);
  static void startList(BaseIter& it, KdbDbImpl* d, int root, int entity, std::vector<std::int64_t> rows);
  // Streams the members of an aggregate (sql selects their rows, row id first, in member order).
  static void startMembers(BaseIter& it, KdbDbImpl* d, int root, int entity, std::uint64_t key, const std::string& sql,
                           std::int64_t owner, KdbResult* r);
};

const char* kdbSystemName();
