// Byte code of the command language: opcodes, the shared code buffer, the
// emitters and the ring of recent constant pushes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Each opcode, then what it does; operands follow the opcode byte in the
// code (SmCodeOperandBytes gives their size).
enum SmOpcode : std::uint8_t {
  SM_OPR_PUSH_ID = 1,         // push the symbol whose index follows (16 bits)
  SM_OPR_PUSH_INT = 2,        // push an INTEGER constant (32 bits)
  SM_OPR_PUSH_REAL = 3,       // push a REAL constant (32 bits)
  SM_OPR_PUSH_LOG = 4,        // push a LOGICAL constant (32 bits)
  SM_OPR_PUSH_WID = 5,        // push a WIDGET constant (32 bits)
  SM_OPR_PUSH_STRING = 6,     // push a text constant (16-bit length, then its characters)
  SM_OPR_PUSH_ID_BYTE = 7,    // push the symbol whose index follows (8 bits)
  SM_OPR_PUSH_INT_BYTE = 8,   // push an INTEGER constant of one byte
  SM_OPR_PUSH_TRUE = 9,       // push LOGICAL true
  SM_OPR_EQUALITY = 10,       // pop two values, push l == r
  SM_OPR_INEQUALITY = 11,     // pop two values, push l != r
  SM_OPR_LESS_THAN = 12,      // pop two values, push l < r
  SM_OPR_LESS_EQUAL = 13,     // pop two values, push l <= r
  SM_OPR_GREATER_THAN = 14,   // pop two values, push l > r
  SM_OPR_GREATER_EQUAL = 15,  // pop two values, push l >= r
  SM_OPR_PLUS = 16,           // pop two numbers, push l + r
  SM_OPR_MINUS = 17,          // pop two numbers, push l - r
  SM_OPR_TIMES = 18,          // pop two numbers, push l * r
  SM_OPR_DIVIDE = 19,         // pop two numbers, push l / r (a division by zero is reported)
  SM_OPR_POWER = 20,          // pop two numbers, push l ** r
  SM_OPR_CONCATONATE = 21,    // pop two STRINGs, push l // r
  SM_OPR_LOGICAL_AND = 22,    // pop two LOGICALs, push l && r
  SM_OPR_LOGICAL_OR = 23,     // pop two LOGICALs, push l || r
  SM_OPR_UMINUS = 30,         // negate the number on top
  SM_OPR_UPLUS = 31,          // leave the number on top as it is (checked to be one)
  SM_OPR_NOT = 32,            // negate the LOGICAL on top
  SM_OPR_EQUAL = 35,          // assign the top to the variable below it; the variable stays as the value
  SM_OPR_PLUS_EQUAL = 36,     // add the top to the variable below it (+=)
  SM_OPR_MINUS_EQUAL = 37,    // subtract the top from the variable below it (-=)
  SM_OPR_ASSIGN = 38,         // assign the top to the variable below it and drop both
  SM_OPR_BREAK = 40,          // leave the innermost loop: jump to the 32-bit target
  SM_OPR_CONTINUE = 41,       // go on with the next pass of the innermost loop: jump to the 32-bit target
  SM_OPR_CASE =
      50,  // a CASE: compare the SWITCH value with the values pushed, jump to the 32-bit target unless one matches
  SM_OPR_CASE_EXPR = 51,          // a value of a CASE list, compared with the SWITCH value
  SM_OPR_DEFAULT = 52,            // the DEFAULT of a SWITCH
  SM_OPR_END_CASE = 53,           // the end of a CASE body: jump to the end of the SWITCH
  SM_OPR_END_SWITCH = 54,         // the end of a SWITCH: drop its value
  SM_OPR_SWITCH = 55,             // take the value on top as the value of a SWITCH
  SM_OPR_IF_THEN = 60,            // pop a LOGICAL, jump to the 32-bit target when it is false
  SM_OPR_ELSE = 61,               // the ELSE of an IF: jump to the end of the IF
  SM_OPR_ELSE_IF_THEN = 62,       // pop a LOGICAL of an ELSE IF, jump to the next branch when it is false
  SM_OPR_END_THEN = 63,           // the end of a THEN body: jump to the end of the IF
  SM_OPR_END_IF = 64,             // the end of an IF
  SM_OPR_FOR = 70,                // begin a FOR loop (32-bit operand: the offset after the loop)
  SM_OPR_FOR_INIT = 71,           // set the FOR variable to its start value
  SM_OPR_FOR_BY = 72,             // take the step of a FOR loop
  SM_OPR_FOR_EQUAL = 73,          // assign the start value of a FOR loop (16-bit operand: its control record)
  SM_OPR_FOR_TO = 74,             // take the limit of a FOR loop; jump past the loop when it is passed
  SM_OPR_END_FOR = 75,            // step the FOR variable and jump back to the body unless it has passed the limit
  SM_OPR_LIST = 80,               // begin a FOR loop over a list of values (32-bit operand: the offset after the loop)
  SM_OPR_LIST_INIT = 81,          // set up the list of a list loop (16-bit operand: its control record)
  SM_OPR_LIST_EQUAL = 82,         // the variable of a list loop is on the stack
  SM_OPR_LIST_EXPR = 83,          // add the value on top to the list of a list loop
  SM_OPR_LIST_NEXT = 84,          // give the list loop variable its next value, or leave the loop
  SM_OPR_END_LIST = 85,           // jump back to the next value of a list loop
  SM_OPR_REPEAT = 90,             // the start of a REPEAT loop
  SM_OPR_UNTIL = 91,              // pop a LOGICAL, jump back to the REPEAT (32-bit target) unless it is true
  SM_OPR_END_REPEAT = 92,         // the end of a REPEAT loop (32-bit operand)
  SM_OPR_WHILE = 100,             // pop a LOGICAL, jump past the loop (32-bit target) when it is false
  SM_OPR_END_WHILE = 101,         // jump back to the WHILE condition (32-bit target)
  SM_OPR_PUSH_FALSE = 121,        // push LOGICAL false
  SM_OPR_PUSH_LONG_STRING = 122,  // push a text constant (32-bit length, then its characters)
  SM_OPR_STMT_NUMBER = 141,       // begin a statement: note its number (line * 256 + statement) for traces and messages
  SM_OPR_FUNC_CALL = 142,         // call the function named below the arguments on the stack (16-bit argument count)
  SM_OPR_RETURN_EXPR = 144,       // return the value on top
  SM_OPR_RETURN_VOID = 145,       // return without a value
  SM_OPR_END_FUNCTION = 146,      // the end of the function: return without a value
  SM_OPR_ON = 147,                // an ON statement (16-bit operand), run by a stub that does nothing
  SM_OPR_FUNC_SPECIAL = 148,      // call a built-in with special arguments (16-bit argument count)
  SM_OPR_FUNC_SF_ARG = 149,       // mark the argument of a special call on top (16-bit operand)
  SM_OPR_ARRAY = 160,         // pop subscripts and an array, push a reference to the element (16-bit subscript count)
  SM_OPR_ARRAY_RANGE = 161,   // pop subscripts, ranges and an array, push a reference to the sub-array (16-bit count)
  SM_OPR_ARY_OFF = 162,       // pop subscripts, push the offset of the element in the array below (16-bit count)
  SM_OPR_ARY_LONG_OFF = 163,  // as SM_OPR_ARY_OFF for offsets of 64 bits
  SM_OPR_UI_COMMAND = 240,    // run a user-interface command given as text (16-bit length, text)
  SM_OPR_UI_CMD_SS = 241,     // append a text constant (16-bit length, text) to the command text
  SM_OPR_UI_CMD_AS =
      242,  // append the text of the operand (16-bit length, text) and of the value on top to the command text
  SM_OPR_UI_CMD_SNS = 243,  // append the value on top, made text, to the command text
  SM_OPR_UI_CMD_EXP = 244,  // append the back-quoted expression on top, made text, to the command text
  SM_OPR_UI_CMD_EXE = 245,  // run the command text and clear it
  SM_OPR_DUMP = 250,        // write the listing of the function (a debugging aid)
  SM_OPR_DEBUG_LINE = 251   // note the source line that follows (16-bit length, text) for the statement trace
};
// Call a class member named by the text operand, as SM_OPR_FUNC_CALL calls a function.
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
