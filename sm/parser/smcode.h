// Byte code of the command language: opcodes, the shared code buffer, the
// emitters and the ring of recent constant pushes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

enum SmOpcode : std::uint8_t {
  SM_OPR_PUSH_ID = 1,
  SM_OPR_PUSH_INT = 2,
  SM_OPR_PUSH_REAL = 3,
  SM_OPR_PUSH_LOG = 4,
  SM_OPR_PUSH_WID = 5,
  SM_OPR_PUSH_STRING = 6,
  SM_OPR_PUSH_ID_BYTE = 7,
  SM_OPR_PUSH_INT_BYTE = 8,
  SM_OPR_PUSH_TRUE = 9,
  SM_OPR_EQUALITY = 10,
  SM_OPR_INEQUALITY = 11,
  SM_OPR_LESS_THAN = 12,
  SM_OPR_LESS_EQUAL = 13,
  SM_OPR_GREATER_THAN = 14,
  SM_OPR_GREATER_EQUAL = 15,
  SM_OPR_PLUS = 16,
  SM_OPR_MINUS = 17,
  SM_OPR_TIMES = 18,
  SM_OPR_DIVIDE = 19,
  SM_OPR_POWER = 20,
  SM_OPR_CONCATONATE = 21,
  SM_OPR_LOGICAL_AND = 22,
  SM_OPR_LOGICAL_OR = 23,
  SM_OPR_UMINUS = 30,
  SM_OPR_UPLUS = 31,
  SM_OPR_NOT = 32,
  SM_OPR_EQUAL = 35,
  SM_OPR_PLUS_EQUAL = 36,
  SM_OPR_MINUS_EQUAL = 37,
  SM_OPR_ASSIGN = 38,
  SM_OPR_BREAK = 40,
  SM_OPR_CONTINUE = 41,
  SM_OPR_CASE = 50,
  SM_OPR_CASE_EXPR = 51,
  SM_OPR_DEFAULT = 52,
  SM_OPR_END_CASE = 53,
  SM_OPR_END_SWITCH = 54,
  SM_OPR_SWITCH = 55,
  SM_OPR_IF_THEN = 60,
  SM_OPR_ELSE = 61,
  SM_OPR_ELSE_IF_THEN = 62,
  SM_OPR_END_THEN = 63,
  SM_OPR_END_IF = 64,
  SM_OPR_FOR = 70,
  SM_OPR_FOR_INIT = 71,
  SM_OPR_FOR_BY = 72,
  SM_OPR_FOR_EQUAL = 73,
  SM_OPR_FOR_TO = 74,
  SM_OPR_END_FOR = 75,
  SM_OPR_LIST = 80,
  SM_OPR_LIST_INIT = 81,
  SM_OPR_LIST_EQUAL = 82,
  SM_OPR_LIST_EXPR = 83,
  SM_OPR_LIST_NEXT = 84,
  SM_OPR_END_LIST = 85,
  SM_OPR_REPEAT = 90,
  SM_OPR_UNTIL = 91,
  SM_OPR_END_REPEAT = 92,
  SM_OPR_WHILE = 100,
  SM_OPR_END_WHILE = 101,
  SM_OPR_PUSH_FALSE = 121,
  SM_OPR_PUSH_LONG_STRING = 122,
  SM_OPR_STMT_NUMBER = 141,
  SM_OPR_FUNC_CALL = 142,
  SM_OPR_RETURN_EXPR = 144,
  SM_OPR_RETURN_VOID = 145,
  SM_OPR_END_FUNCTION = 146,
  SM_OPR_ON = 147,
  SM_OPR_FUNC_SPECIAL = 148,
  SM_OPR_FUNC_SF_ARG = 149,
  SM_OPR_ARRAY = 160,
  SM_OPR_ARRAY_RANGE = 161,
  SM_OPR_ARY_OFF = 162,
  SM_OPR_ARY_LONG_OFF = 163,
  SM_OPR_UI_COMMAND = 240,
  SM_OPR_UI_CMD_SS = 241,
  SM_OPR_UI_CMD_AS = 242,
  SM_OPR_UI_CMD_SNS = 243,
  SM_OPR_UI_CMD_EXP = 244,
  SM_OPR_UI_CMD_EXE = 245,
  SM_OPR_DUMP = 250,
  SM_OPR_DEBUG_LINE = 251
};
// Also emitted for class-member calls.
constexpr int SM_OPR_CLS_FUNC = 143;

// Prepares the buffer for a compilation of `size` bytes (see the notes in
// the source); null after 7000029.
unsigned char* SmCodeInit(int size, int keep);
void SmCodeFree();
int SmCodeGrow(int needed);
unsigned char* SmCodeBuffer();
int SmCodeSizeSetting();
// The size the next compilation's buffer is allocated with.
void SmCodeSetSizeSetting(int size);

void SmCodeEmit(int opcode);
void SmCodeEmitOperand(int opcode, int n, const void* bytes);
void SmCodeEmitByte(int opcode, int value);
void SmCodeEmitShort(int opcode, int value);
void SmCodeEmitInt(int opcode, std::int32_t value);
void SmCodeEmitText16(int opcode, int n, const void* bytes);
void SmCodeEmitText32(int opcode, int n, const void* bytes);
// Constant pushes: the same encodings, recorded in the constant ring.
void SmCodeEmitConst(int opcode, int n, const void* bytes);
void SmCodeEmitConstByte(int opcode, int value);
void SmCodeEmitConstText16(int opcode, int n, const void* bytes);
void SmCodeEmitConstText32(int opcode, int n, const void* bytes);
void SmCodeEmitConstOp(int opcode);

int SmCodeOffset();
// The opcode at offset; *operand (may be null) receives its first operand byte.
int SmCodeOpcodeAt(int offset, unsigned char** operand);
void SmCodeTruncate(int offset);

// Constant ring: consecutive constant pushes at the end of the code.
int SmCodeConstCount();
void SmCodeSetConstCount(int count);
int SmCodeConstOffset(int slot);

// The int32 operand of the instruction at offset.
std::int32_t SmCodeOperandAt(int offset);
// Writes target (-1: the current offset) into the int32 operand at offset.
void SmCodePatch(int offset, int target);
// Adds the jump at `at` (-1: the current offset) to the end of the chain;
// the jump was emitted with operand -1.
void SmCodeChainAppend(int* chain, int at);
// Writes target (-1: the current offset) into every jump of the chain.
void SmCodeChainResolve(int chain, int target);
// Copies the code so far to destination (may be null); returns its length.
int SmCodeCopyOut(unsigned char* destination);

// Bytes of operands that follow the opcode at p (text operands included);
// -1 for an unknown opcode.
int SmCodeOperandBytes(const unsigned char* p);
// Operand bytes of each opcode byte when they are fixed: -1 for an unknown
// opcode, -2 for a text operand (whose length SmCodeOperandBytes reads).
const signed char* SmCodeOperandSizes();
// The opcode's name; unknown opcodes give "Unknown message code %d".
void SmOpcodeName(int opcode, char* buffer, int size);

// Operand decoders on a code cursor: each advances *cursor past what it
// reads, except the peeks.
unsigned SmCodeReadByte(const unsigned char** cursor);
char SmCodeReadChar(const unsigned char** cursor);
void SmCodeReadWord(const unsigned char** cursor, void* destination);
std::int32_t SmCodeReadShort(const unsigned char** cursor);
std::int32_t SmCodeReadLong(const unsigned char** cursor);
const unsigned char* SmCodeReadBlock(const unsigned char** cursor, int* length);
// Copies min(n, size - 1) bytes and a NUL into area (nothing when size is
// 0) and returns n; the cursor skips all n bytes. Wide: 32-bit length.
int SmCodeReadText(const unsigned char** cursor, char* area, int size, int wide);
std::int32_t SmCodePeekShort(const unsigned char* cursor);
std::int32_t SmCodePeekLong(const unsigned char* cursor);

// Little-endian operand readers.
inline std::int16_t SmCodeReadInt16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::int32_t SmCodeReadInt32(const unsigned char* p) {
  const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(v);
}
inline float SmCodeReadReal32(const unsigned char* p) {
  const std::uint32_t bits = static_cast<std::uint32_t>(SmCodeReadInt32(p));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// One listing line of the instruction at `offset`: offset, opcode name
// without its common prefix, operands.
std::string SmDumpInstruction(int offset, const unsigned char* instruction);
struct SmFunction;
// The listing of a compiled function through the trace output: its name,
// its symbols and every instruction.
void SmFuncDump(const SmFunction* record);
