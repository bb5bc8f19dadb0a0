// The register form of the numeric script functions that run on
// registers (see smexepure.h): its operations, the plan of a function
// that the compiler (smexepurecompile.cpp) makes and the runtime
// (smexepure.cpp) runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sm/misc/smbltentry.h"

struct SmFunction;
struct SmValue;

// Register operations. Slots hold 32-bit words whose type is known when
// the function is compiled; d is the destination, a and b the operands.
enum SmPureCode : std::uint8_t {
  SMP_CONST,  // d = k
  SMP_MOVE,   // d = a
  SMP_IADD,
  SMP_ISUB,
  SMP_IMUL,
  SMP_IDIV,
  SMP_IPOW,
  SMP_IADDK,  // d = a op k
  SMP_ISUBK,
  SMP_IMULK,
  SMP_IMODK,  // d = mod(a, k), k neither 0 nor -1
  SMP_IMOD,   // d = mod(a, b) of INTEGERs (a divisor of 0 left to the general path)
  // k bit 1: a is an INTEGER, bit 2: b is an INTEGER (promoted to REAL).
  SMP_RADD,
  SMP_RSUB,
  SMP_RMUL,
  SMP_RDIV,
  SMP_RPOW,
  SMP_TOREAL,
  SMP_TOINT,
  SMP_INEG,
  SMP_RNEG,
  SMP_ILT,
  SMP_ILE,
  SMP_IGT,
  SMP_IGE,
  SMP_IEQ,
  SMP_INE,
  SMP_ILTK,  // d = a op k
  SMP_ILEK,
  SMP_IGTK,
  SMP_IGEK,
  SMP_IEQK,
  SMP_INEK,
  SMP_AND,
  SMP_OR,
  SMP_NOT,
  SMP_JUMPF,  // to op t when a is false
  SMP_JUMP,   // to op t
  // A comparison and the branch on it: to op t unless a op b (a op k).
  SMP_BLT,
  SMP_BLE,
  SMP_BGT,
  SMP_BGE,
  SMP_BEQ,
  SMP_BNE,
  SMP_BLTK,
  SMP_BLEK,
  SMP_BGTK,
  SMP_BGEK,
  SMP_BEQK,
  SMP_BNEK,
  SMP_BUILTIN,
  SMP_CALL,
  SMP_ELEMENT,  // d = the element of an array parameter, k its entry in the plan's elements
  // FOR loops: a the variable, b the limit, d the step; k 1 for REAL.
  SMP_TEXTLEN,    // d = the length of the text of STRING parameter a (k 1: its declared length)
  SMP_TEXTINDEX,  // d = str_index(x, y) of the texts of the plan's texts op k
  SMP_FORTEST,    // to op t when the variable has passed the limit
  SMP_FORSTEP,    // d the variable += a the step, then to op t (the body) unless it has passed b the limit
  SMP_RETURN,     // a; k the statement number, d << 8 | b the code offset
  SMP_RMODK,      // d = mod(REAL a, constant k other than 0), b 1 when k holds a REAL
  // Effects, each logged so that an abandoned run can be undone.
  SMP_ELEMADDR,   // d = the place of an element (as SMP_ELEMENT finds it) in its array's data
  SMP_ESTORE,     // the element at place d of element k's array (b its position) = a
  SMP_ECOMPOUND,  // that element += a (b bit 4: -=); b bit 1: the element an INTEGER, bit 2: a an INTEGER
  SMP_LOAD,       // d = GLOBAL or STATIC variable k
  SMP_STORE,      // GLOBAL or STATIC variable k = a
  SMP_WRITE,      // write or write_line k of the plan, written at once by the outermost call
  // Elements of one subscript: a the subscript's slot, b the array
  // parameter's position, k the element's entry.
  SMP_ELEMENT1,  // d = the element
  SMP_ELEMENT2,  // d = the element of two subscripts in slots a and b, k its entry
  // d the slot of the subscript, a local that the value computed after
  // it leaves as it was; k the element's entry.
  SMP_ESET1,   // the element = a
  SMP_ECOMP1,  // the element += a or -= a, b as for SMP_ECOMPOUND
  // The comparison of two numbers, one of them a REAL, as the general path
  // orders them: k bit 1 a an INTEGER, bit 2 b an INTEGER, bits 5, 6 and 7
  // the answer when a is less than, equal to or greater than b.
  SMP_RCMP,
  SMP_BRCMP,  // to op t unless that comparison holds
  SMP_REQ,    // d = a == b as REALs, k as for SMP_RCMP (a SWITCH's CASE)
  SMP_LOOP,   // back to op t (WHILE, REPEAT), the stops looked at as a FOR loop does
  SMP_LOOPF,  // back to op t when a is false, as SMP_LOOP
  // Texts of STRING locals, text constants and joins, k the entry of the
  // plan's texts ops.
  SMP_TJOIN,     // the join at that entry's position = x // y
  SMP_TSET,      // STRING local x = y, cut to its declared length
  SMP_TCMP,      // d = x op y, as the general path orders texts
  SMP_TSETJOIN,  // STRING local to = x // y (neither a join), cut to its declared length
  // str_substr(x, a, b), a and b INTEGER slots.
  SMP_TSUB,     // the join at that entry's position = the part of x
  SMP_TSETSUB,  // STRING local to = the part of x, cut to its declared length; d its length's slot
  // d = the element an assignment writes, read at the place its
  // SMP_ELEMADDR left in slot a (b the array parameter's position).
  SMP_ELOAD,
  SMP_EADD,  // d = a + the INTEGER element that SMP_ELOAD reads from the place in slot b (k the position)
  SMP_NOP,   // none: taken out once the function is compiled
  SMP_GIVEUP
};

struct SmPureOp {
  std::uint8_t code;
  std::uint8_t d;
  std::uint8_t a;
  std::uint8_t b;
  std::int32_t k;
  std::int32_t t;
};

union SmPureWord {
  std::int32_t i;
  float r;
};

constexpr int SM_PURE_SLOTS = 64;
constexpr int SM_PURE_ARGS = 8;
// Array parameters: their type's bit in the parameter and argument types,
// and the most subscripts of an element read.
constexpr std::uint8_t SM_PURE_ARRAY = 0x80;
constexpr int SM_PURE_DIMS = 8;
constexpr int SM_PURE_OPS = 512;
constexpr int SM_PURE_PLANS = 128;
constexpr int SM_PURE_CODE = 65535;
// Entries of the evaluation stack left unused: a compiled statement that
// calls the function may hold fewer entries than the general path would.
constexpr int SM_PURE_STACK_MARGIN = 24;
// Calls between two looks at the abort flag and interrupt counts.
constexpr int SM_PURE_STOP_PERIOD = 1024;

constexpr int SM_PURE_EMPTY = 0, SM_PURE_COMPILING = 1, SM_PURE_OK = 2, SM_PURE_NOT = 3;

struct SmPurePlan;

struct SmPureCallSite {
  SmPurePlan* callee;
  int argc;
  int held;  // entries the general path holds below the callee's name
  int resultType;
  std::uint8_t args[SM_PURE_ARGS];
  std::uint8_t argTypes[SM_PURE_ARGS];
  bool refs = false;  // an array or a STRING among the arguments
  // Arguments the general path passes as references: an element (or an
  // element still to be read lies below the call), a GLOBAL or STATIC
  // variable, a READONLY array: the callee may not change what they name.
  bool elements = false;
  bool cells = false;
  bool readonly = false;
};

struct SmPureBuiltin {
  SmBltNumberFunction number;
  int argc;
  int resultType;
  std::uint8_t args[2];
  std::uint8_t argTypes[2];
};

// An element of an array parameter read with INTEGER subscripts.
struct SmPureElement {
  std::uint8_t array;  // the parameter's position
  std::uint8_t count;
  std::uint8_t subscripts[SM_PURE_DIMS];
  bool local;  // one subscript, a local or parameter
  // Of two subscripts: a constant the first is read with, added as
  // INTEGER addition adds it (the element of a(i - 1, j) reads i and -1).
  std::int32_t offset;
};

// A GLOBAL or STATIC number variable: a STATIC's storage, or a GLOBAL's
// name, its variable found again whenever the globals change.
struct SmPureCell {
  SmValue* storage;
  const char* global;
  int type;
};

// A write or write_line: its arguments' slots, or for a STRING parameter
// its position and for a text constant its index in the plan's texts.
struct SmPureWrite {
  bool line;
  int argc;
  std::uint8_t args[SM_PURE_ARGS];
  std::uint8_t types[SM_PURE_ARGS];  // SM_TYPE_INTEGER, SM_TYPE_REAL, SM_TYPE_STRING (a parameter) or 0 (a constant)
};

// A local INTEGER or REAL array of fixed bounds: zero at each call, in the
// run's room for its frame's local arrays (at most SM_PURE_LOCAL_WORDS
// words a frame, taken from the heap as a depth first needs them); its
// position follows the parameters'.
constexpr int SM_PURE_LOCAL_WORDS = 1 << 16;
// The longest STRING local, and the most bytes of a frame's STRING locals.
constexpr int SM_PURE_TEXT_MAX = 4096;
constexpr int SM_PURE_TEXT_ROOM = 1 << 16;
struct SmPureLocalArray {
  std::int32_t* bounds;
  int type;
  int position;
  int offset;  // in words
  int count;
};

// A text operand: a STRING local (its length in slot, its characters at
// byte at of its frame's text room, max its declared length), a text
// constant (at its index in the plan's texts), a join (at the stack
// position of its text) or a STRING parameter (at its position in slot).
constexpr std::uint8_t SMP_T_LOCAL = 0, SMP_T_CONSTANT = 1, SMP_T_JOIN = 2, SMP_T_PARAM = 3;
struct SmPureTextArg {
  std::uint8_t kind;
  std::uint8_t slot;
  std::int32_t at;
  std::int32_t max;
};
struct SmPureTextOp {
  SmPureTextArg x;
  SmPureTextArg y;
  int which;  // a join's position; a comparison's operator, EQ NE LT LE GT GE from 0
  SmPureTextArg to;
};

struct SmPurePlan {
  SmFunction* function = nullptr;
  const unsigned char* code = nullptr;
  int codeLength = 0;
  SmValue** symbols = nullptr;
  int state = SM_PURE_EMPTY;
  int paramCount = 0;
  std::uint8_t paramTypes[SM_PURE_ARGS] = {};
  int localCount = 0;
  int slotCount = 0;
  int retType = 0;
  int peak = 0;  // the most entries of the general path's evaluation stack
  SmPureWord init[SM_PURE_SLOTS] = {};
  std::vector<SmPureOp> ops;
  std::vector<SmPureCallSite> calls;
  std::vector<SmPureBuiltin> builtins;
  std::vector<SmPureElement> elements;
  std::vector<std::string> texts;  // the text constants str_index and the writes read
  std::vector<SmPureCell> cells;
  std::vector<SmValue*> cellData;  // the variables of cells, found under globalGeneration
  int globalGeneration = -1;
  bool globals = false;
  std::vector<SmPureWrite> writes;
  std::vector<SmPureLocalArray> localArrays;
  // The characters of the STRING locals: bytes of a frame's text room.
  int textBytes = 0;
  std::vector<SmPureTextOp> textOps;
  std::uint8_t readonly = 0;  // READONLY array parameters, one bit each
  // What the function or the functions it calls change: array elements,
  // GLOBAL and STATIC variables.
  bool writesArrays = false;
  bool writesCells = false;
};

// The plan of fn under the current function table and registry, made when
// needed; null when fn does not run on registers.
SmPurePlan* smPurePlanOf(SmFunction* fn);
