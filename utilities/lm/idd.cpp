/*
 * Records used ids as bits and searches them for the nearest used or free one. Each pool is an
 * item of one list-manager list and names a second list holding its bit-map chunks in ascending
 * order, labelled by first id. IDD_Load finds or makes the chunk for an id and sets its bit;
 * IDD_SeekId picks a starting chunk and idd_SeekIdGet walks on from there. The searches depend on
 * the current item of these lists. An internal failure is remembered, and calls that go through
 * checkState are then refused until IDD_Exit resets the state.
 */
#include "utilities/lm/idd.h"

#include <cstdio>
#include <cstring>

#include "utilities/lm/lm.h"

namespace {

constexpr unsigned kAllOnes = 0xFFFFFFFFu;

struct IddState {
  bool init = false;
  bool failed = false;
  // Set when IDD_Init had to start the list manager, so that IDD_Exit ends only what was started
  // here.
  bool startedLm = false;
  int poolList = 0;
  int poolType = 0;
  int chunkType = 0;
};

IddState& D() {
  static IddState s;
  return s;
}

// Ids 1 to 1024 give 1, and 1025 to 2048 give 1025.
int chunkFirstOf(int id) { return IDD_IDS_PER_CHUNK * ((id - 1) / IDD_IDS_PER_CHUNK) + 1; }

int fail(int status) {
  D().failed = true;
  return status;
}

int poolRecord(int poolId, IddPoolRec** pool) {
  void* data = nullptr;
  // A pool id is the item id in the pool list. The seek also makes that pool the current item.
  if (LM_SeekById(D().poolList, poolId, 0, LM_MOVE_CURRENT, &data, nullptr, nullptr) != 0) return IDD_NO_POOL;
  *pool = static_cast<IddPoolRec*>(data);
  return 0;
}

int checkState() {
  if (!D().init) return IDD_NOT_INIT;
  if (D().failed) return IDD_FAILED;
  return 0;
}

// The chunk list's item at step from origin, made current; null at the ends.
IddChunkRec* chunkAt(int list, int step, int origin) {
  void* data = nullptr;
  if (LM_Seek(list, step, origin, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr) != 0) return nullptr;
  return static_cast<IddChunkRec*>(data);
}

// Lowest set bit of w at or above position k (0..31), or -1.
int lowestFrom(unsigned w, int k) {
  if (k > 31) return -1;
  // The shift needs k below 32, hence the test above. Zero is tested before the count because
  // __builtin_ctz is undefined for it.
  w &= kAllOnes << k;
  return w ? __builtin_ctz(w) : -1;
}
// Highest set bit of w at or below position k, or -1.
int highestUpTo(unsigned w, int k) {
  if (k < 0) return -1;
  // For k = 3 the mask is 15, which keeps bits 0 to 3.
  if (k < 31) w &= (2u << k) - 1;
  return w ? 31 - __builtin_clz(w) : -1;
}

// Scans chunk c from position pos (0..1023) forwards or backwards for a used
// (or free) id; -1 when none.
int scanChunk(const IddChunkRec* c, int pos, bool free, bool back) {
  if (!back) {
    // Only the first word is entered part way: position 70 starts at word 2, bit 6, and the
    // following words start at bit 0. A free search skips full words by the summary alone.
    for (int j = pos / 32, k = pos % 32; j < 32; ++j, k = 0) {
      if (free && (c->summary >> j & 1u)) continue;
      const unsigned w = free ? ~c->words[j] : c->words[j];
      const int bit = lowestFrom(w, k);
      if (bit >= 0) return 32 * j + bit;
    }
  } else {
    for (int j = pos / 32, k = pos % 32; j >= 0; --j, k = 31) {
      if (free && (c->summary >> j & 1u)) continue;
      const unsigned w = free ? ~c->words[j] : c->words[j];
      const int bit = highestUpTo(w, k);
      if (bit >= 0) return 32 * j + bit;
    }
  }
  return -1;
}

}  // namespace

int IDD_Init() {
  IddState& s = D();
  if (s.init) return 0;
  s.failed = false;
  if (LM_IsInit() != 0) {
    if (LM_Init() != 0) return fail(IDD_FAILED);
    s.startedLm = true;
  }
  // Set before the types and the list are made, so that after a failure there IDD_Exit can still
  // tidy up.
  s.init = true;
  // The sizes fit the records: IddPoolRec takes 28 + 33 bytes, padded to 64, and IddChunkRec takes
  // 4 + 4 + 128 = 136.
  if (LM_RegisterType("@#$_IDDPoolName_*&^%$", 64, 20, 0, &s.poolType) != 0 ||
      LM_NewList(&s.poolList, s.poolType) != 0 ||
      LM_RegisterType("@#$_IDDMapName_~^&(%(", 136, 20, 0, &s.chunkType) != 0)
    return fail(IDD_FAILED);
  return 0;
}

int IDD_Ready() { return checkState(); }

int IDD_Exit() {
  IddState& s = D();
  if (!s.init) return IDD_NOT_INIT;
  void* data = nullptr;
  // The chunk lists go first, because their ids are stored in the pool items that the next step
  // deletes.
  for (int st = LM_Seek(s.poolList, 0, LM_HEAD, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr); st == 0;
       st = LM_Seek(s.poolList, 1, LM_CURRENT, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr))
    LM_KillList(static_cast<IddPoolRec*>(data)->chunkList);
  LM_KillList(s.poolList);
  LM_RemoveType(s.poolType);
  LM_RemoveType(s.chunkType);
  int status = 0;
  if (s.startedLm) status = LM_Exit();
  s = IddState();
  return status == 0 ? 0 : IDD_FAILED;
}

int idd__SearchPoolName(const char* name, int* poolId) {
  void* data = nullptr;
  for (int st = LM_Seek(D().poolList, 0, LM_HEAD, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr); st == 0;
       st = LM_Seek(D().poolList, 1, LM_CURRENT, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr)) {
    const auto* pool = static_cast<IddPoolRec*>(data);
    if (name && std::strcmp(pool->name, name) == 0) {
      if (poolId) *poolId = pool->poolId;
      return IDD_POOL_FOUND;
    }
  }
  return IDD_ID_NOT_IN_POOL;
}

int IDD_NewPool(int* poolId, const char* name) {
  if (int st = checkState()) return st;
  if (!poolId) return LM_NULL_OUTPUT;
  if (!name || !*name) return LM_NO_NAME;
  if (std::strlen(name) > 32) return LM_NAME_TOO_LONG;
  if (idd__SearchPoolName(name, nullptr) == IDD_POOL_FOUND) return IDD_POOL_FOUND;
  IddState& s = D();
  void* data = nullptr;
  int id = 0;
  // Appended after the last pool.
  LM_Seek(s.poolList, 0, LM_TAIL, LM_MOVE_CURRENT, &data, nullptr, nullptr, nullptr);
  // The insert goes behind the current item, which the seek has just set to the last pool.
  if (LM_Insert(s.poolList, &data, &id, 64) != 0) return fail(IDD_FAILED);
  auto* pool = static_cast<IddPoolRec*>(data);
  // A reused slot can still hold a deleted item's bytes, so the record is cleared before it is
  // filled.
  std::memset(pool, 0, sizeof *pool);
  pool->poolId = id;
  pool->lowHint = pool->appendHint = 1;
  std::snprintf(pool->name, sizeof pool->name, "%s", name);
  int list = 0;
  if (LM_NewList(&list, s.chunkType) != 0) return fail(IDD_FAILED);
  pool->chunkList = list;
  void* chunkData = nullptr;
  // LM_LabelItem works on the current item, which is the chunk just inserted.
  if (LM_Insert(list, &chunkData, nullptr, 136) != 0 || LM_LabelItem(list, 1, LM_LABEL_ANY) != 0)
    return fail(IDD_FAILED);
  auto* chunk = static_cast<IddChunkRec*>(chunkData);
  std::memset(chunk, 0, sizeof *chunk);
  chunk->first = 1;
  *poolId = id;
  return 0;
}

int IDD_RemovePool(int poolId) {
  if (int st = checkState()) return st;
  IddPoolRec* pool = nullptr;
  if (poolRecord(poolId, &pool) != 0) return IDD_NO_POOL;
  // This must precede the deletion below, which frees the item that pool points into.
  if (LM_KillList(pool->chunkList) != 0) return fail(IDD_FAILED);
  if (LM_DeleteById(D().poolList, poolId, 0, LM_DELETE_NEXT) != 0) return fail(IDD_FAILED);
  return 0;
}

int idd__AddNewMap(IddPoolRec* pool, IddChunkRec** chunk, int negatedId) {
  const int d = -negatedId;
  const int list = pool->chunkList;
  int start = 0;
  // The walk starts from the higher of the two hints that lie below the id, or from the head when
  // neither can be used.
  if (pool->lowHint >= 1 && pool->lowHint < d) start = pool->lowHint;
  if (pool->appendHint > 0 && pool->appendHint < d && pool->appendHint > start) start = pool->appendHint;
  void* data = nullptr;
  IddChunkRec* current = nullptr;
  if (start > 0 && LM_SeekByLabel(list, start, 0, LM_SEARCH_NTH, LM_MOVE_CURRENT, &data, nullptr, nullptr) == 0)
    current = static_cast<IddChunkRec*>(data);
  else
    current = chunkAt(list, 0, LM_HEAD);
  // Stops at the first chunk starting beyond the id, or at the last chunk. A seek past the end
  // moves nothing, so the last chunk remains the current item.
  while (current && d >= current->first) {
    IddChunkRec* next = chunkAt(list, 1, LM_CURRENT);
    if (!next) break;
    current = next;
  }
  const int first = chunkFirstOf(d);
  bool atHead = false;
  int after = 0;  // first id of the chunk the new one follows
  int status;
  if (!current) {
    atHead = true;
    status = LM_NewHead(list, &data, nullptr, 136);
  } else if (current->first > first) {
    // Inserting works behind the current item, so the list first steps back one. With chunks 1 and
    // 3073, id 1500 stops at 3073, steps back to 1 and puts chunk 1025 between them.
    IddChunkRec* before = chunkAt(list, -1, LM_CURRENT);
    if (before) {
      after = before->first;
      status = LM_Insert(list, &data, nullptr, 136);
    } else {
      atHead = true;
      status = LM_NewHead(list, &data, nullptr, 136);
    }
  } else {
    after = current->first;
    status = LM_Insert(list, &data, nullptr, 136);
  }
  if (status != 0) return IDD_LM_FAILED;
  if (LM_LabelItem(list, first, LM_LABEL_ANY) != 0) return IDD_LM_FAILED;
  auto* made = static_cast<IddChunkRec*>(data);
  std::memset(made, 0, sizeof *made);
  made->first = first;
  if (atHead || after == pool->appendHint) {
    pool->appendHint = -1;
    if (atHead || first < pool->lowHint) pool->lowHint = first;
  }
  *chunk = made;
  return 0;
}

int IDD_Load(int poolId, int id) {
  if (int st = checkState()) return st;
  if (id < 1) return IDD_BAD_ID;
  IddPoolRec* pool = nullptr;
  if (poolRecord(poolId, &pool) != 0) return IDD_NO_POOL;
  const int first = chunkFirstOf(id);
  void* data = nullptr;
  IddChunkRec* chunk = nullptr;
  const int found = LM_SeekByLabel(pool->chunkList, first, 0, LM_SEARCH_NTH, LM_MOVE_BOTH, &data, nullptr, nullptr);
  if (found == 0) {
    chunk = static_cast<IddChunkRec*>(data);
  } else if (found == LM_NO_LABEL || found == LM_EMPTY) {
    if (int st = idd__AddNewMap(pool, &chunk, -id)) return fail(st);
  } else {
    return fail(IDD_LM_FAILED);
  }
  const int offset = id - chunk->first;
  const int j = offset / 32, k = offset % 32;
  // A bit already set returns before the counters are touched. Id 1500 lies in chunk 1025 at
  // offset 475, which is word 14, bit 27.
  if (chunk->words[j] >> k & 1u) return IDD_ID_IN_USE;
  chunk->words[j] |= 1u << k;
  if (chunk->words[j] == kAllOnes) {
    chunk->summary |= 1u << j;
    // Once all 32 words are full the chunk has no free id left, so it can no longer serve as the
    // low hint.
    if (chunk->summary == kAllOnes && pool->lowHint == chunk->first) pool->lowHint = -1;
  }
  ++pool->count;
  if (id > pool->highest) pool->highest = id;
  if (pool->lowest == 0 || id < pool->lowest) pool->lowest = id;
  return 0;
}

int idd_SeekIdGet(IddChunkRec* c, IddPoolRec* pool, int b, int flags, int* found) {
  const bool free = flags & IDD_SEEK_FREE;
  const bool back = flags & IDD_SEEK_BACKWARDS;
  const int list = pool->chunkList;
  const int step = back ? -1 : 1;
  bool firstChunk = true;
  while (c) {
    const bool full = c->summary == kAllOnes;
    if (!(free && full)) {
      int pos;
      if (firstChunk) {
        // The search leaves out b itself. A start outside the chunk is clamped to the near edge,
        // or to -1 or 1024 when nothing in this chunk lies in the search direction: b = 1024 going
        // forwards in chunk 1 gives 1024, and the chunk is passed over.
        pos = b - c->first + (back ? -1 : 1);
        if (pos < 0) pos = back ? -1 : 0;
        if (pos > IDD_IDS_PER_CHUNK - 1) pos = back ? IDD_IDS_PER_CHUNK - 1 : IDD_IDS_PER_CHUNK;
      } else {
        pos = back ? IDD_IDS_PER_CHUNK - 1 : 0;
      }
      if (pos >= 0 && pos < IDD_IDS_PER_CHUNK) {
        const int hit = scanChunk(c, pos, free, back);
        if (hit >= 0) {
          *found = c->first + hit;
          return 0;
        }
      }
    }
    firstChunk = false;
    // Steps from the list's current item, so c must be that item on entry.
    IddChunkRec* next = chunkAt(list, step, LM_CURRENT);
    if (!next) break;
    c = next;
  }
  if (free && !back) {
    // Ids beyond the last chunk are all free.
    *found = pool->highest + 1 > b ? pool->highest + 1 : b + 1;
    // The status is not 0, yet *found is set: with highest id 1024 and b = 5 it is 1025.
    return IDD_NO_FREE_ID;
  }
  return IDD_FAILED;
}

int IDD_SeekId(int poolId, int id, int flags, int* found) {
  if (int st = checkState()) return st;
  if (!found) return LM_NULL_OUTPUT;
  IddPoolRec* pool = nullptr;
  if (poolRecord(poolId, &pool) != 0) return IDD_NO_POOL;
  // The chunk covering id, else the last chunk that starts below it, else the head.
  void* data = nullptr;
  IddChunkRec* c = nullptr;
  if (id >= 1 &&
      LM_SeekByLabel(pool->chunkList, chunkFirstOf(id), 0, LM_SEARCH_NTH, LM_MOVE_BOTH, &data, nullptr, nullptr) == 0) {
    c = static_cast<IddChunkRec*>(data);
  } else {
    c = chunkAt(pool->chunkList, 0, LM_HEAD);
    while (c) {
      IddChunkRec* next = chunkAt(pool->chunkList, 1, LM_CURRENT);
      if (!next) break;
      if (next->first > id) {
        // Looking ahead moved the current item one chunk too far; stepping back puts it on c
        // again, as idd_SeekIdGet needs.
        chunkAt(pool->chunkList, -1, LM_CURRENT);
        break;
      }
      c = next;
    }
  }
  if (!c) return IDD_FAILED;
  return idd_SeekIdGet(c, pool, id, flags, found);
}

int IDD_PoolRecord(int poolId, const IddPoolRec** pool) {
  if (int st = checkState()) return st;
  IddPoolRec* p = nullptr;
  if (poolRecord(poolId, &p) != 0) return IDD_NO_POOL;
  *pool = p;
  return 0;
}
