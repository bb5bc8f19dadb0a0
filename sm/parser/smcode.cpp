// Code buffer and emitters. Emission is skipped once the compilation has
// errors, so that the compiler can go on looking for more.
#include "sm/parser/smcode.h"

#include <cstring>

#include "sm/interface/smmsg.h"
#include "utilities/memory/mem.h"

namespace {

// The code written so far is buffer[0] to buffer[cursor - 1], in a block of size bytes. setting is
// the size SmCodeGrow starts from. ring holds the offsets of constants emitted in a row, and
// constCount is the next slot to fill.
struct SmCodeState {
  unsigned char* buffer = nullptr;
  int size = 0;
  int cursor = 0;
  int setting = 8192;
  int ring[20] = {};
  int constCount = 0;
};

SmCodeState& smCode() {
  static SmCodeState state;
  return state;
}

// Does not check for space: callers must have had true from smCodeRoom for the whole instruction.
void smCodePut(const void* bytes, int n) {
  SmCodeState& c = smCode();
  std::memcpy(c.buffer + c.cursor, bytes, static_cast<size_t>(n));
  c.cursor += n;
}

// Writes the low n bytes, at most 4, lowest first whatever the machine's byte order: 0x1234 with n
// = 2 becomes 34 12.
void smCodePutLE(std::uint32_t value, int n) {
  unsigned char bytes[4];
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
  smCodePut(bytes, n);
}

// Room for `needed` more bytes; false when nothing may be written.
bool smCodeRoom(int needed) {
  // After an error the cursor stands still, so offsets taken from then on may all be equal. Code
  // that walks or patches must cope with that.
  if (SmMsgCompileErrors() > 0 || SmMsgParseCheck()) return false;
  SmCodeState& c = smCode();
  if (!c.buffer) return false;
  if (c.size - c.cursor < needed && !SmCodeGrow(needed)) return false;
  return true;
}

void smCodeRecordConst(int offset) {
  SmCodeState& c = smCode();
  // The 21st constant in a row goes to slot 0 and the count restarts at 1.
  if (c.constCount > 19) c.constCount = 0;
  c.ring[c.constCount++] = offset;
}

}  // namespace

// Prepares the buffer with at least 64 bytes. With keep the code written so far survives a change
// of size; otherwise writing starts again at 0. Returns null after reporting an error when memory
// runs out.
unsigned char* SmCodeInit(int size, int keep) {
  SmCodeState& c = smCode();
  if (size < 64) size = 64;
  c.constCount = 0;
  if (c.buffer && c.size == size) {
    if (!keep) c.cursor = 0;
    return c.buffer;
  }
  if (keep && c.buffer) {
    void* grown = MEM_REALLOC(MEM_APPL_SM, c.buffer, static_cast<unsigned>(size));
    if (!grown) {
      SmMsgCode(6, 7000029);
      return nullptr;
    }
    c.buffer = static_cast<unsigned char*>(grown);
    c.size = size;
    // Shrinking below the code already written cuts off its end.
    if (c.cursor > size) c.cursor = size;
    return c.buffer;
  }
  SmCodeFree();
  c.buffer = static_cast<unsigned char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(size)));
  if (!c.buffer) {
    SmMsgCode(6, 7000029);
    return nullptr;
  }
  c.size = size;
  c.cursor = 0;
  return c.buffer;
}

void SmCodeFree() {
  SmCodeState& c = smCode();
  if (c.buffer) MEM_FREE(MEM_APPL_SM, c.buffer);
  c.buffer = nullptr;
  c.size = 0;
  c.cursor = 0;
}

int SmCodeGrow(int needed) {
  SmCodeState& c = smCode();
  // Rounds up to a multiple of 8192 above setting + needed: 8192 and 5 give 16384.
  const long long wanted = (static_cast<long long>(c.setting) + needed + 8192) / 8192 * 8192;
  void* grown = wanted > 0x7fffffff ? nullptr : MEM_REALLOC(MEM_APPL_SM, c.buffer, static_cast<unsigned>(wanted));
  if (!grown) {
    SmMsgCode(6, 7000030);
    return 0;
  }
  // The buffer may have moved, so pointers from SmCodeInit, SmCodeBuffer or SmCodeOpcodeAt must be
  // fetched again after emitting; offsets stay valid.
  c.buffer = static_cast<unsigned char*>(grown);
  c.size = static_cast<int>(wanted);
  c.setting = c.size;
  return 1;
}

unsigned char* SmCodeBuffer() { return smCode().buffer; }
int SmCodeSizeSetting() { return smCode().setting; }
void SmCodeSetSizeSetting(int size) { smCode().setting = size; }

void SmCodeEmit(int opcode) { SmCodeEmitOperand(opcode, 0, nullptr); }

void SmCodeEmitOperand(int opcode, int n, const void* bytes) {
  if (!smCodeRoom(1 + n)) return;
  // An instruction that is not a constant ends the run of constants. This comes after the room
  // check, so a skipped emission leaves the count alone.
  smCode().constCount = 0;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  if (n > 0) smCodePut(bytes, n);
}

void SmCodeEmitByte(int opcode, int value) {
  const unsigned char b = static_cast<unsigned char>(value);
  SmCodeEmitOperand(opcode, 1, &b);
}

void SmCodeEmitShort(int opcode, int value) {
  if (!smCodeRoom(3)) return;
  smCode().constCount = 0;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  smCodePutLE(static_cast<std::uint32_t>(value), 2);
}

// Opcode plus a 4-byte operand, the 5-byte form that SmCodeOperandAt and SmCodePatch work on.
void SmCodeEmitInt(int opcode, std::int32_t value) {
  if (!smCodeRoom(5)) return;
  smCode().constCount = 0;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  smCodePutLE(static_cast<std::uint32_t>(value), 4);
}

// Only the low 16 bits of n are stored while n bytes follow, so n must fit in them;
// SmCodeEmitText32 takes longer texts.
void SmCodeEmitText16(int opcode, int n, const void* bytes) {
  if (!smCodeRoom(3 + n)) return;
  smCode().constCount = 0;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  smCodePutLE(static_cast<std::uint32_t>(n), 2);
  smCodePut(bytes, n);
}

void SmCodeEmitText32(int opcode, int n, const void* bytes) {
  if (!smCodeRoom(5 + n)) return;
  smCode().constCount = 0;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  smCodePutLE(static_cast<std::uint32_t>(n), 4);
  smCodePut(bytes, n);
}

// Emits like SmCodeEmitOperand, but continues the run of constants and records the offset of the
// opcode, so that the instruction can be found again through SmCodeConstOffset.
void SmCodeEmitConst(int opcode, int n, const void* bytes) {
  if (!smCodeRoom(1 + n)) return;
  const int at = smCode().cursor;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  if (n > 0) smCodePut(bytes, n);
  smCodeRecordConst(at);
}

void SmCodeEmitConstByte(int opcode, int value) {
  const unsigned char b = static_cast<unsigned char>(value);
  SmCodeEmitConst(opcode, 1, &b);
}

void SmCodeEmitConstText16(int opcode, int n, const void* bytes) {
  if (!smCodeRoom(3 + n)) return;
  const int at = smCode().cursor;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  smCodePutLE(static_cast<std::uint32_t>(n), 2);
  smCodePut(bytes, n);
  smCodeRecordConst(at);
}

void SmCodeEmitConstText32(int opcode, int n, const void* bytes) {
  if (!smCodeRoom(5 + n)) return;
  const int at = smCode().cursor;
  const unsigned char op = static_cast<unsigned char>(opcode);
  smCodePut(&op, 1);
  smCodePutLE(static_cast<std::uint32_t>(n), 4);
  smCodePut(bytes, n);
  smCodeRecordConst(at);
}

void SmCodeEmitConstOp(int opcode) { SmCodeEmitConst(opcode, 0, nullptr); }

int SmCodeOffset() { return smCode().cursor; }

// Returns 0 for an offset outside the written code, in which case *operand is not set.
int SmCodeOpcodeAt(int offset, unsigned char** operand) {
  SmCodeState& c = smCode();
  if (!c.buffer || offset < 0 || offset >= c.cursor) return 0;
  if (operand) *operand = c.buffer + offset + 1;
  return c.buffer[offset];
}

// Moves the end back only, never forward. The recorded constants are not adjusted; a caller that
// drops some has to correct the count with SmCodeSetConstCount.
void SmCodeTruncate(int offset) {
  SmCodeState& c = smCode();
  if (offset >= 0 && offset <= c.cursor) c.cursor = offset;
}

int SmCodeConstCount() { return smCode().constCount; }
void SmCodeSetConstCount(int count) { smCode().constCount = count; }
// The slot is checked against the ring, not against constCount, so a slot beyond the count gives
// an older offset.
int SmCodeConstOffset(int slot) { return (slot >= 0 && slot < 20) ? smCode().ring[slot] : -1; }

std::int32_t SmCodeOperandAt(int offset) {
  SmCodeState& c = smCode();
  // All 5 bytes of the instruction must have been written. The -1 also serves as the end mark for
  // the chain functions.
  if (!c.buffer || offset < 0 || offset + 5 > c.cursor) return -1;
  return SmCodeReadInt32(c.buffer + offset + 1);
}

// Overwrites the operand of the instruction at offset; a target of -1 means the present end of the
// code. A target of 300 is stored as 2C 01 00 00.
void SmCodePatch(int offset, int target) {
  SmCodeState& c = smCode();
  if (SmMsgCompileErrors() > 0 || !c.buffer || offset < 0 || offset + 5 > c.cursor) return;
  if (target == -1) target = c.cursor;
  const std::uint32_t v = static_cast<std::uint32_t>(target);
  for (int i = 0; i < 4; ++i) c.buffer[offset + 1 + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// Links jumps whose target is not known yet through their own operands. With jumps at 10 and 40,
// *chain is 10, the operand at 10 holds 40 and the one at 40 holds -1. An at of -1 stands for the
// current offset, so such a call comes before the jump is emitted.
void SmCodeChainAppend(int* chain, int at) {
  if (at == -1) at = SmCodeOffset();
  if (*chain < 0) {
    *chain = at;
    return;
  }
  int link = *chain;
  // The chain is bounded by the code: every link moves forward.
  for (int guard = 0; guard < smCode().cursor; ++guard) {
    const int next = SmCodeOperandAt(link);
    if (next < 0 || next <= link) break;
    link = next;
  }
  SmCodePatch(link, at);
}

void SmCodeChainResolve(int chain, int target) {
  if (target == -1) target = SmCodeOffset();
  int link = chain;
  while (link >= 0) {
    // The link must be read before patching, which overwrites it with the target.
    const int next = SmCodeOperandAt(link);
    SmCodePatch(link, target);
    // Ends at the -1 mark and also at a link that does not move forward, so the loop cannot run in
    // circles.
    if (next <= link) break;
    link = next;
  }
}

// Returns the code length even for a null destination, so a caller can ask for the size first. The
// destination must hold that many bytes.
int SmCodeCopyOut(unsigned char* destination) {
  SmCodeState& c = smCode();
  if (destination && c.buffer && c.cursor > 0) std::memcpy(destination, c.buffer, static_cast<size_t>(c.cursor));
  return c.cursor;
}

unsigned SmCodeReadByte(const unsigned char** cursor) { return *(*cursor)++; }

char SmCodeReadChar(const unsigned char** cursor) { return static_cast<char>(*(*cursor)++); }

void SmCodeReadWord(const unsigned char** cursor, void* destination) {
  std::memcpy(destination, *cursor, 4);
  *cursor += 4;
}

std::int32_t SmCodeReadShort(const unsigned char** cursor) {
  const std::int32_t v = SmCodeReadInt16(*cursor);
  *cursor += 2;
  return v;
}

std::int32_t SmCodeReadLong(const unsigned char** cursor) {
  const std::int32_t v = SmCodeReadInt32(*cursor);
  *cursor += 4;
  return v;
}

// Returns a pointer into the code itself, not a copy. For a length of 0 or less only the length
// field is passed over.
const unsigned char* SmCodeReadBlock(const unsigned char** cursor, int* length) {
  *length = SmCodeReadShort(cursor);
  const unsigned char* block = *cursor;
  if (*length > 0) *cursor += *length;
  return block;
}

int SmCodeReadText(const unsigned char** cursor, char* area, int size, int wide) {
  const int n = wide ? SmCodeReadLong(cursor) : SmCodeReadShort(cursor);
  if (area && size > 0) {
    // The copy is cut to fit the area, but the cursor still passes the whole text and the full
    // length is returned. With size 5 and n 8, four characters and a terminator are stored and the
    // cursor moves 8.
    const int copy = n < size - 1 ? (n > 0 ? n : 0) : size - 1;
    std::memcpy(area, *cursor, static_cast<size_t>(copy));
    area[copy] = '\0';
  }
  if (n > 0) *cursor += n;
  return n;
}

std::int32_t SmCodePeekShort(const unsigned char* cursor) { return SmCodeReadInt16(cursor); }

std::int32_t SmCodePeekLong(const unsigned char* cursor) { return SmCodeReadInt32(cursor); }
