// Id pools: which positive ids of some kind of entity are in use, kept as
// bit maps of 1024 ids per chunk in lists of the list manager, with searches
// for the nearest used or free id.
#pragma once

enum {
  IDD_NOT_INIT = 18001002,
  IDD_ID_NOT_IN_POOL = 18002005,  // also: no pool of that name
  IDD_ID_IN_USE = 18002007,
  IDD_POOL_FOUND = 18002009,  // a pool of that name exists
  IDD_NO_POOL = 18002010,
  IDD_BAD_ID = 18002014,
  IDD_NO_FREE_ID = 18002020,  // a forward free search ran out of chunks
  IDD_FAILED = 18004002,
  IDD_LM_FAILED = 18004003
};

// Search flags: bit 0 a free id (else a used one), bit 1 backwards.
enum { IDD_SEEK_FREE = 1, IDD_SEEK_BACKWARDS = 2 };

constexpr int IDD_IDS_PER_CHUNK = 1024;

struct IddPoolRec {
  int poolId;
  int chunkList;
  int lowHint;     // first id of the lowest chunk known to have free ids, or -1
  int appendHint;  // first id of a chunk after which a new chunk may go, or -1
  int lowest;      // lowest id in use (0 while none)
  int highest;     // highest id in use (0 while none)
  int count;       // ids in use
  char name[33];
};

struct IddChunkRec {
  int first;           // 1024 k + 1; also the chunk item's label
  unsigned summary;    // bit j: word j is all ones
  unsigned words[32];  // bit k of word j: id first + 32 j + k
};

// Starts the facility (and the list manager when it is not running).
int IDD_Init();
// 0 when the facility is started and has not failed, else its status.
int IDD_Ready();
// Ends it: every pool is removed, and the list manager ended when started here.
int IDD_Exit();
// A new pool with one chunk for ids 1 to 1024. Names have 1 to 32 characters.
int IDD_NewPool(int* poolId, const char* name);
int IDD_RemovePool(int poolId);
// Marks the id used.
int IDD_Load(int poolId, int id);
// The nearest used or free id after (or before) id.
int IDD_SeekId(int poolId, int id, int flags, int* found);

// The pool's record, valid until pools are removed.
int IDD_PoolRecord(int poolId, const IddPoolRec** pool);

// The chunk covering the id passed negated, made in its sorted place;
// *chunk receives it.
int idd__AddNewMap(IddPoolRec* pool, IddChunkRec** chunk, int negatedId);
// Search from id b within chunk c, the current item of the pool's chunk list.
int idd_SeekIdGet(IddChunkRec* c, IddPoolRec* pool, int b, int flags, int* found);
// IDD_POOL_FOUND with the pool id (poolId may be null), or IDD_ID_NOT_IN_POOL.
int idd__SearchPoolName(const char* name, int* poolId);
