// Pick-list decoding that keeps only the ids of entities held by the
// database, the id sets it uses for long sparse frame ranges, and copies of
// decoded chains as flat fixed records for by-reference callers.
#pragma once

#include "lp/decoder/lpdecoder.h"
#include "utilities/memory/membase.h"

constexpr int LP_STS_WOLKUP_NO_MEMORY = 14000300;
constexpr int LP_STS_WLKUP_NO_MEMORY = 14000301;
constexpr int LP_STS_LOOKUP_SPLIT_NO_MEMORY = 14000302;

// The first fourteen words of a decoder node.
struct LpDecoderFixedRecord {
  int classRow;
  int subclass;
  int from;
  int to;
  int step;
  int topology[3];
  int side;
  int nodeCount;
  float x, y, z;
  float u;
};
static_assert(sizeof(LpDecoderFixedRecord) == 56, "fixed decoder records are fourteen words");

// As LpPicklistDecoder, keeping only the ids of points, curves, surfaces,
// solids, frames, vectors, planes, nodes, elements, MPCs and connectors that
// exist; ranges are cut around missing ids. 14000302 when a split node cannot
// be allocated.
int LpPicklistDecoderWithLookup(const char* text, LpDecoderNode** first, int* count);

// Decodes the text (without lookups) and copies the chain into *count fixed
// records; *index is the 1-based word index of the first record relative to
// base. The records come from MEM_ALLOC of the list processor's application
// and are released with MEM_FREE(MEM_APPL_LP, MemWordAddress(*index, base)).
// No records (count 0) leave *index at 0. 14000300 when they cannot be
// allocated.
int LpPicklistDecoderWoLkup(const char* text, const void* base, int* count, MemWordIndex* index);
// The same on the keyword text followed directly by the text.
int LpPicklistDecoderWoLkupPrefixed(const char* keyword, const char* text, const void* base, int* count,
                                    MemWordIndex* index);
// The same after LpPicklistDecoderWithLookup; 14000301 when the records cannot
// be allocated.
int LpPicklistDecoderWLkup(const char* text, const void* base, int* count, MemWordIndex* index);

// Ids of the vector (LpDecoderLookupId) or plane (LpDecoderLookupId2) with a
// label; 0 when found.
int LpDecoderLookupId(int label, int* id);
int LpDecoderLookupId2(int label, int* id);

// Id sets: named sets of positive ids held as bit maps of 1,024 ids in lists
// of the list manager (its id pools).
enum { LP_ID_SET_DOWNWARDS = 2, LP_ID_SET_NEXT = 4 };
// Makes the pool of sets, starting the list manager when it is not running.
int LpIdSetInit();
// 0 when the pool exists.
int LpIdSetReady();
// A new empty set; a status for an empty name, one of more than 32
// characters, or a missing output.
int LpIdSetCreate(const char* name, int* set);
// Adds a positive id; a status when it is below 1 or present already.
int LpIdSetAdd(int set, int id);
// The nearest member from id in the flags' direction: upwards from id itself,
// downwards with LP_ID_SET_DOWNWARDS; LP_ID_SET_NEXT leaves id itself out.
// A status when there is none.
int LpIdSetNext(int set, int id, int flags, int* found);
int LpIdSetDelete(int set);
// Removes every set, and stops the list manager when LpIdSetInit started it.
int LpIdSetTerm();
