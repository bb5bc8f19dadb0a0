// Byte code of the command language: opcodes, the shared code buffer, the
// emitters and the ring of recent constant pushes.
#pragma once

#include <cstdint>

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
  SM_OPR_PUSH_FALSE = 121,
  SM_OPR_PUSH_LONG_STRING = 122,
  SM_OPR_STMT_NUMBER = 141,
  SM_OPR_FUNC_CALL = 142,
  SM_OPR_RETURN_EXPR = 144,
  SM_OPR_RETURN_VOID = 145,
  SM_OPR_END_FUNCTION = 146
};

// Prepares the buffer for a compilation of `size` bytes (see the notes in
// the source); null after 7000029.
unsigned char* SmCodeInit(int size, int keep);
void SmCodeFree();
int SmCodeGrow(int needed);
unsigned char* SmCodeBuffer();
int SmCodeSizeSetting();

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

// Little-endian operand readers.
std::int16_t SmCodeReadInt16(const unsigned char* p);
std::int32_t SmCodeReadInt32(const unsigned char* p);
float SmCodeReadReal32(const unsigned char* p);
