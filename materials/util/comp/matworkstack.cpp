/*
 * Keeps two separate stacks of pool-memory blocks, one for integers and one for names, behind one
 * request routine steered by the sign of *n. A push allocates from the pool before it records the
 * block, so a failed allocation leaves the stack as it was. Serials rise strictly from bottom to
 * top, and the range checks against the top block depend on that order.
 */
#include "materials/util/comp/matworkstack.h"

#include <climits>

#include "utilities/memory/mempool.h"
#include "utilities/message/message.h"

namespace {

constexpr int kMatWorkStackAppl = 2000000;

struct MatWorkBlock {
  int serial;
  MemWordIndex base;
};

struct MatWorkStack {
  MatWorkBlock* blocks;
  int capacity;
  int wordsPerEntry;
  int fullCode;
  int memoryCode;
  int height;
};

MatWorkBlock matWorkIntBlocks[MAT_WORK_INT_STACK_MAX];
MatWorkBlock matWorkNameBlocks[MAT_WORK_NAME_STACK_MAX];
MatWorkStack matWorkIntStack = {matWorkIntBlocks, MAT_WORK_INT_STACK_MAX, 1, 2001070, 2001080, 0};
MatWorkStack matWorkNameStack = {
    matWorkNameBlocks, MAT_WORK_NAME_STACK_MAX, MAT_WORK_NAME_LENGTH / 4, 2001071, 2001081, 0};

int matWorkPost(int code, int a, const int* b) {
  const int ints[2] = {a, b ? *b : 0};
  (void)MsgToFormC(code, 4, kMatWorkStackAppl, ints, nullptr, 0, nullptr);
  return 1;
}

// An empty stack gives 0, so the first push gets serial 1 and a positive serial counts as above
// the top.
int matWorkTopSerial(const MatWorkStack& s) { return s.height ? s.blocks[s.height - 1].serial : 0; }

// Position of the block numbered serial, or -1.
int matWorkFind(const MatWorkStack& s, int serial) {
  for (int i = s.height - 1; i >= 0; --i)
    if (s.blocks[i].serial == serial) return i;
  return -1;
}

int matWorkPush(MatWorkStack* s, int n, int* serial, MemWordIndex* base) {
  if (s->height >= s->capacity) return matWorkPost(s->fullCode, *serial, &s->height);
  const int zero = 0;
  // Dividing first keeps the product within int: with 8 words per name, n = 268435456 exceeds
  // INT_MAX / 8 = 268435455 and ends in the memory message without an allocation.
  const int words = n <= INT_MAX / s->wordsPerEntry ? n * s->wordsPerEntry : -1;
  MemWordIndex index = 0;
  if (words < 0 || MEM_ALLOC_REAL(&words, &zero, &index)) return matWorkPost(s->memoryCode, n, nullptr);
  const int next = matWorkTopSerial(*s) + 1;
  s->blocks[s->height++] = {next, index};
  *serial = next;
  *base = index;
  return 0;
}

int matWorkReleaseOne(MatWorkStack* s, int serial) {
  if (serial <= 0 || serial > matWorkTopSerial(*s)) return matWorkPost(s->fullCode, serial, &s->height);
  const int at = matWorkFind(*s, serial);
  if (at < 0) return 0;
  // Must come before the shift below, which overwrites this entry. Serials move unchanged:
  // removing 2 from 1, 2, 3 leaves 1, 3, and the next push gets 4.
  MEM_FREE_REAL(&s->blocks[at].base);
  for (int i = at + 1; i < s->height; ++i) s->blocks[i - 1] = s->blocks[i];
  --s->height;
  return 0;
}

int matWorkReleaseFrom(MatWorkStack* s, int serial) {
  if (s->height == 0) return 0;
  if (serial <= 0) serial = 1;
  if (serial > matWorkTopSerial(*s)) return matWorkPost(s->fullCode, serial, &s->height);
  const int at = matWorkFind(*s, serial);
  // Single releases leave gaps: with 1, 2, 4 on the stack, serial 3 is in range but not found, and
  // block 4 stays.
  if (at < 0) return 0;
  for (int i = s->height - 1; i >= at; --i) MEM_FREE_REAL(&s->blocks[i].base);
  s->height = at;
  return 0;
}

int matWorkRequest(MatWorkStack* s, const int* n, int* serial, MemWordIndex* base) {
  if (*n > 0) return matWorkPush(s, *n, serial, base);
  if (*n < 0) return matWorkReleaseOne(s, *serial);
  return matWorkReleaseFrom(s, *serial);
}

}  // namespace

int MAT_WORK_INT_STACK(const int* n, int* serial, MemWordIndex* base) {
  return matWorkRequest(&matWorkIntStack, n, serial, base);
}

int MAT_WORK_NAME_STACK(const int* n, int* serial, MemWordIndex* base) {
  return matWorkRequest(&matWorkNameStack, n, serial, base);
}

int MatWorkIntStackHeight() { return matWorkIntStack.height; }
int MatWorkNameStackHeight() { return matWorkNameStack.height; }
