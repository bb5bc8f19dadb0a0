// Expression compiler: recursive descent, one routine per precedence
// level, with folding of arithmetic on constants.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"

namespace {

// Kind of a constant push as read back from the code buffer. Folding decodes the latest pushes,
// computes, cuts them off and emits the result; array constants collect their elements the same
// way. SM_CONST_NONE means that there was no constant or that the opcode is not a constant push.
enum SmConstKindCode {
  SM_CONST_NONE = 0,
  SM_CONST_INT = 1,
  SM_CONST_REAL = 2,
  SM_CONST_LOGICAL = 3,
  SM_CONST_STRING = 4,
  SM_CONST_WIDGET = 5
};

// The kind decides which field counts: i for integers, logicals and widgets, r for reals and text
// for strings. The others keep their defaults.
struct SmConstValue {
  int kind = SM_CONST_NONE;
  std::int32_t i = 0;
  float r = 0.0f;
  std::string text;
};

// Decodes the constant push at a code offset.
SmConstValue smExprConstAt(int offset) {
  SmConstValue c;
  unsigned char* operand = nullptr;
  switch (SmCodeOpcodeAt(offset, &operand)) {
    case SM_OPR_PUSH_INT_BYTE:
      c.kind = SM_CONST_INT;
      // The byte is unsigned, so this form covers 0 to 255 and no negative value.
      c.i = operand[0];
      break;
    case SM_OPR_PUSH_INT:
      c.kind = SM_CONST_INT;
      c.i = SmCodeReadInt32(operand);
      break;
    case SM_OPR_PUSH_REAL:
      c.kind = SM_CONST_REAL;
      c.r = SmCodeReadReal32(operand);
      break;
    case SM_OPR_PUSH_TRUE:
      c.kind = SM_CONST_LOGICAL;
      c.i = 1;
      break;
    case SM_OPR_PUSH_FALSE:
      c.kind = SM_CONST_LOGICAL;
      c.i = 0;
      break;
    case SM_OPR_PUSH_WID:
      c.kind = SM_CONST_WIDGET;
      c.i = SmCodeReadInt32(operand);
      break;
    case SM_OPR_PUSH_STRING: {
      const int n = SmCodeReadInt16(operand);
      c.kind = SM_CONST_STRING;
      // The stored length includes the terminator, which is left off here: a length of 4 gives
      // three characters. Using the length and not the terminator keeps zero bytes inside the
      // text.
      c.text.assign(reinterpret_cast<const char*>(operand + 2), n > 0 ? static_cast<size_t>(n - 1) : 0);
      break;
    }
    case SM_OPR_PUSH_LONG_STRING: {
      const int n = SmCodeReadInt32(operand);
      c.kind = SM_CONST_STRING;
      c.text.assign(reinterpret_cast<const char*>(operand + 4), n > 0 ? static_cast<size_t>(n - 1) : 0);
      break;
    }
    default:
      break;
  }
  return c;
}

// With no constant recorded the result has kind SM_CONST_NONE. The constant returned is the latest
// one recorded, which need not be the whole of the expression just compiled;
// SmCompileArrayConstant checks that by offset.
SmConstValue smExprLastConst() {
  const int count = SmCodeConstCount();
  if (count < 1) return SmConstValue();
  return smExprConstAt(SmCodeConstOffset(count - 1));
}

// Small values take the one-byte form. Others are written low byte first whatever the host's
// order: 300 becomes 2C 01 00 00 in hexadecimal and -1 becomes FF FF FF FF.
void smExprEmitInt(std::int32_t value) {
  if (value >= 0 && value <= 255)
    SmCodeEmitConstByte(SM_OPR_PUSH_INT_BYTE, value);
  else {
    unsigned char bytes[4];
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>((u >> (8 * k)) & 0xff);
    SmCodeEmitConst(SM_OPR_PUSH_INT, 4, bytes);
  }
}

void smExprEmitReal(float value) {
  std::uint32_t bits;
  // The bit pattern is copied, not converted, so the value survives exactly. 1.0 has the bits
  // 3F800000 and is written as 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char bytes[4];
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>((bits >> (8 * k)) & 0xff);
  SmCodeEmitConst(SM_OPR_PUSH_REAL, 4, bytes);
}

void smExprEmitString(const char* text, size_t length) {
  std::string bytes(text, length);
  bytes.push_back('\0');
  // The size includes the terminator and must fit a signed 16-bit length, so texts of up to 32766
  // characters use the short form.
  if (bytes.size() < 32768)
    SmCodeEmitConstText16(SM_OPR_PUSH_STRING, static_cast<int>(bytes.size()), bytes.data());
  else if (bytes.size() < 0x7fffffff)
    SmCodeEmitConstText32(SM_OPR_PUSH_LONG_STRING, static_cast<int>(bytes.size()), bytes.data());
}

bool smExprNumeric(const SmConstValue& c) { return c.kind == SM_CONST_INT || c.kind == SM_CONST_REAL; }

// Keeps the low 32 bits, so folded integer arithmetic wraps: 2147483647 + 1 gives -2147483648.
std::int32_t smExprWrap(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

const SmToken* tok() { return SmLexToken(); }
bool smExprIsChar(char c) { return tok()->kind == SM_TOK_CHAR && tok()->ch == c; }
bool smExprIsOp(int op) { return tok()->kind == SM_TOK_OPERATOR && tok()->op == op; }

void smExprCompilePrimary();

}  // namespace

// ---- constant ring readers ---------------------------------------------------

int SmConstKind() { return smExprLastConst().kind; }
int SmConstInt() { return smExprLastConst().i; }
int SmConstLogical() { return smExprLastConst().i; }
float SmConstReal() { return smExprLastConst().r; }

// The result lives in one static buffer that the next call overwrites, so a caller that needs it
// longer must copy it.
const char* SmConstText() {
  static std::string text;
  text = smExprLastConst().text;
  return text.c_str();
}

// Code and count are cut back together. If one moved without the other, the recorded offsets would
// no longer match the code.
void SmConstDrop() {
  const int count = SmCodeConstCount();
  if (count < 1) return;
  SmCodeTruncate(SmCodeConstOffset(count - 1));
  SmCodeSetConstCount(count - 1);
}

// Returns 1 when the caller must not emit the operator, because it was folded or an error was
// reported, and 0 when it must. The counted constants have to be the last pushes in the code,
// since cutting at the older operand removes whatever follows it.
int SmFoldConstants(int opcode) {
  if (SmMsgCompileErrors() > 0) return 1;  // no code is kept
  const bool unary = opcode == SM_OPR_UMINUS || opcode == SM_OPR_UPLUS;
  const int count = SmCodeConstCount();
  // With too few constants an operand is known only at run time, so the operator has to be
  // emitted.
  if (count < (unary ? 1 : 2)) return 0;

  if (unary) {
    const int at = SmCodeConstOffset(count - 1);
    const SmConstValue c = smExprConstAt(at);
    if (!smExprNumeric(c)) {
      SmMsgCode(4, 7000009);
      return 1;
    }
    // The constant already in the code is the result, so it stays as it is.
    if (opcode == SM_OPR_UPLUS) return 1;
    SmCodeTruncate(at);
    SmCodeSetConstCount(count - 1);
    // The negation is done in 64 bits, because -2147483648 has no positive 32-bit counterpart;
    // after wrapping it stays -2147483648. Negating 5 moves it from the one-byte to the four-byte
    // form.
    if (c.kind == SM_CONST_INT)
      smExprEmitInt(smExprWrap(-static_cast<std::int64_t>(c.i)));
    else
      smExprEmitReal(-c.r);
    return 1;
  }

  const int at = SmCodeConstOffset(count - 2);
  // Both operands are decoded into copies, text included, before the code that holds them is cut
  // off.
  const SmConstValue a = smExprConstAt(at);
  const SmConstValue b = smExprConstAt(SmCodeConstOffset(count - 1));
  if (opcode == SM_OPR_CONCATONATE) {
    // Concatenation folds two strings; a number or logical constant on either side is reported at
    // compile time instead of being converted.
    if (a.kind != SM_CONST_STRING || b.kind != SM_CONST_STRING) {
      SmMsgCode(4, 7000009);
      return 1;
    }
    const std::string joined = a.text + b.text;
    SmCodeTruncate(at);
    SmCodeSetConstCount(count - 2);
    smExprEmitString(joined.data(), joined.size());
    return 1;
  }
  // Logical, string and widget constants are refused here, so TRUE + 1 is an error during
  // compilation.
  if (!smExprNumeric(a) || !smExprNumeric(b)) {
    SmMsgCode(4, 7000009);
    return 1;
  }
  SmCodeTruncate(at);
  SmCodeSetConstCount(count - 2);
  if (a.kind == SM_CONST_INT && b.kind == SM_CONST_INT) {
    // Any sum, difference or product of two 32-bit integers fits in 64 bits, so nothing is lost
    // before the result is wrapped.
    const std::int64_t x = a.i, y = b.i;
    std::int64_t v = 0;
    switch (opcode) {
      case SM_OPR_PLUS:
        v = x + y;
        break;
      case SM_OPR_MINUS:
        v = x - y;
        break;
      case SM_OPR_TIMES:
        v = x * y;
        break;
      // The callers leave division for this case. It truncates towards zero: 7 / 2 gives 3 and -7
      // / 2 gives -3. A zero divisor is reported and v stays 0, so a constant still takes the
      // place of the operands.
      default:
        if (y == 0)
          SmMsgCode(4, 7000033);
        else
          v = x / y;
        break;
    }
    smExprEmitInt(smExprWrap(v));
    return 1;
  }
  // One real operand makes the operation real, so 1 / 2.0 gives 0.5. Integers beyond 2 to the 24th
  // may be rounded: 16777217 becomes 16777216.
  const float x = a.kind == SM_CONST_INT ? static_cast<float>(a.i) : a.r;
  const float y = b.kind == SM_CONST_INT ? static_cast<float>(b.i) : b.r;
  float v = 0.0f;
  switch (opcode) {
    case SM_OPR_PLUS:
      v = x + y;
      break;
    case SM_OPR_MINUS:
      v = x - y;
      break;
    case SM_OPR_TIMES:
      v = x * y;
      break;
    default:
      if (y == 0.0f)
        SmMsgCode(4, 7000033);
      else
        v = x / y;
      break;
  }
  smExprEmitReal(v);
  return 1;
}

// ---- precedence levels -----------------------------------------------------------

namespace {

// Nesting levels entered by the compilation under way.
int smExprNesting = 0;

void smExprCompileAssignment();

}  // namespace

// Bounds the recursion so that deep nesting ends in a message and not in an exhausted stack. A
// false result has not been counted, so SmCompileLeave belongs only after a true one.
bool SmCompileEnter() {
  if (SmMsgCompileAbort()) return false;
  if (smExprNesting >= SM_COMPILE_MOST_NESTING) {
    SmMsgCodeInt(4, 7000144, SM_COMPILE_MOST_NESTING);
    // With the abort flag set, the enclosing levels are refused at once when they try to nest
    // again, so the message is not repeated.
    SmMsgSetCompileAbort(1);
    return false;
  }
  ++smExprNesting;
  return true;
}

void SmCompileLeave() {
  if (smExprNesting > 0) --smExprNesting;
}

void SmCompileExpression() { SmCompileAssignment(); }

void SmCompileAssignment() {
  // Parentheses, arguments and subscripts come back here.
  if (!SmCompileEnter()) return;
  smExprCompileAssignment();
  SmCompileLeave();
}

namespace {

// Assignment groups to the right through the recursive call: a = b = 3 pushes a, b and 3 and then
// emits two assignment opcodes, the inner one first. Going through SmCompileAssignment makes long
// chains count as nesting.
void smExprCompileAssignment() {
  SmCompileLogical();
  int opcode = 0;
  if (smExprIsChar('='))
    opcode = SM_OPR_EQUAL;
  else if (smExprIsOp(SM_OP_PLUS_EQ))
    opcode = SM_OPR_PLUS_EQUAL;
  else if (smExprIsOp(SM_OP_MINUS_EQ))
    opcode = SM_OPR_MINUS_EQUAL;
  if (!opcode) return;
  SmLexNext();
  SmCompileAssignment();
  SmCodeEmit(opcode);
}

}  // namespace

// AND and OR share one level and group to the left, so a OR b AND c means (a OR b) AND c. No jump
// is emitted, so the code of both operands runs before the operator.
void SmCompileLogical() {
  SmCompileComparison();
  for (;;) {
    int opcode = 0;
    if (smExprIsOp(SM_OP_AND))
      opcode = SM_OPR_LOGICAL_AND;
    else if (smExprIsOp(SM_OP_OR))
      opcode = SM_OPR_LOGICAL_OR;
    if (!opcode) return;
    SmLexNext();
    SmCompileComparison();
    SmCodeEmit(opcode);
  }
}

// Comparisons group to the left, so a < b < c compares the result of a < b with c. They are not
// folded, even between constants.
void SmCompileComparison() {
  SmCompileConcat();
  for (;;) {
    int opcode = 0;
    if (smExprIsOp(SM_OP_EQ))
      opcode = SM_OPR_EQUALITY;
    else if (smExprIsOp(SM_OP_NE))
      opcode = SM_OPR_INEQUALITY;
    else if (smExprIsChar('<'))
      opcode = SM_OPR_LESS_THAN;
    else if (smExprIsOp(SM_OP_LE))
      opcode = SM_OPR_LESS_EQUAL;
    else if (smExprIsChar('>'))
      opcode = SM_OPR_GREATER_THAN;
    else if (smExprIsOp(SM_OP_GE))
      opcode = SM_OPR_GREATER_EQUAL;
    if (!opcode) return;
    SmLexNext();
    SmCompileConcat();
    SmCodeEmit(opcode);
  }
}

// Binds more loosely than + and -, so sums on either side are complete, and folded where possible,
// before the texts are joined.
void SmCompileConcat() {
  SmCompileAdditive();
  while (smExprIsOp(SM_OP_CONCAT)) {
    SmLexNext();
    SmCompileAdditive();
    if (!SmFoldConstants(SM_OPR_CONCATONATE)) SmCodeEmit(SM_OPR_CONCATONATE);
  }
}

// Folding after each right operand keeps the grouping to the left: 10 - 2 - 3 becomes 8 and then
// 5.
void SmCompileAdditive() {
  SmCompileMultiplicative();
  for (;;) {
    int opcode = 0;
    if (smExprIsChar('+'))
      opcode = SM_OPR_PLUS;
    else if (smExprIsChar('-'))
      opcode = SM_OPR_MINUS;
    if (!opcode) return;
    SmLexNext();
    SmCompileMultiplicative();
    if (!SmFoldConstants(opcode)) SmCodeEmit(opcode);
  }
}

// Factors fold step by step from the left, with integer division cutting off on the way: 7 / 2 * 2
// becomes 3 and then 6, not 7.
void SmCompileMultiplicative() {
  SmCompilePower();
  for (;;) {
    int opcode = 0;
    if (smExprIsChar('*'))
      opcode = SM_OPR_TIMES;
    else if (smExprIsChar('/'))
      opcode = SM_OPR_DIVIDE;
    if (!opcode) return;
    SmLexNext();
    SmCompilePower();
    if (!SmFoldConstants(opcode)) SmCodeEmit(opcode);
  }
}

// Powers group to the left and are left to run time. The operands are unary expressions, so a sign
// binds tighter than the power: -2 raised to 2 squares -2.
void SmCompilePower() {
  SmCompileUnary();
  while (smExprIsOp(SM_OP_POWER)) {
    SmLexNext();
    SmCompileUnary();
    SmCodeEmit(SM_OPR_POWER);
  }
}

void SmCompileUnary() {
  int opcode = 0;
  if (smExprIsChar('+'))
    opcode = SM_OPR_UPLUS;
  else if (smExprIsChar('-'))
    opcode = SM_OPR_UMINUS;
  else if (smExprIsChar('!'))
    opcode = SM_OPR_NOT;
  if (!opcode) {
    smExprCompilePrimary();
    return;
  }
  SmLexNext();
  // A row of signs recurses here without passing SmCompileAssignment, so it needs its own nesting
  // check. On refusal no operator is emitted for the operand that was not compiled.
  if (!SmCompileEnter()) return;
  SmCompileUnary();
  SmCompileLeave();
  // NOT is emitted even for a constant, while a sign is folded into a numeric one.
  if (opcode == SM_OPR_NOT || !SmFoldConstants(opcode)) SmCodeEmit(opcode);
}

namespace {

// Name of the function being called, for messages.
char smExprFunctionName[64];
// Set for a statement that began with ">": calls are recorded.
int smExprRecorded = 0;

// Passes the latest identifier from smExprCompilePrimary to SmCompilePostfix and
// SmCompileSubscripts. An identifier nested in an argument or subscript replaces it, so users copy
// what they need first.
SmValue* smExprCurrentSymbol = nullptr;
// True when that identifier had no symbol before this use. SmCompilePostfix takes the value and
// resets it at once.
bool smExprCreatedHere = false;

// Index values up to 255 take the one-byte operand and larger ones the short form.
void smExprEmitPushId(int id) {
  if (id >= 0 && id <= 255)
    SmCodeEmitByte(SM_OPR_PUSH_ID_BYTE, id);
  else
    SmCodeEmitShort(SM_OPR_PUSH_ID, id);
}

// Compiles one operand. Token values are used before SmLexNext moves to the next token. The error
// exits for an unexpected token or keyword leave it unconsumed.
void smExprCompilePrimary() {
  const SmToken* t = tok();
  switch (t->kind) {
    case SM_TOK_CHAR:
      if (t->ch == '[') {
        const int id = SmCompileArrayConstant();
        // A negative result means that the array was refused and already reported, so there is no
        // symbol to push.
        if (id >= 0) smExprEmitPushId(id);
        return;
      }
      if (t->ch == '(') {
        SmLexNext();
        SmCompileAssignment();
        if (smExprIsChar(')'))
          SmLexNext();
        else
          SmMsgCode(4, 7000101);
        return;
      }
      break;
    case SM_TOK_INT:
      smExprEmitInt(t->ivalue);
      SmLexNext();
      return;
    case SM_TOK_REAL:
      smExprEmitReal(t->rvalue);
      SmLexNext();
      return;
    case SM_TOK_STRING:
      smExprEmitString(t->text, static_cast<size_t>(t->length));
      SmLexNext();
      return;
    case SM_TOK_KEYWORD:
      if (t->keyword == SM_KW_TRUE)
        SmCodeEmitConstOp(SM_OPR_PUSH_TRUE);
      else if (t->keyword == SM_KW_FALSE)
        SmCodeEmitConstOp(SM_OPR_PUSH_FALSE);
      else if (t->keyword == SM_KW_WIDGET_NULL) {
        const unsigned char zero[4] = {0, 0, 0, 0};
        SmCodeEmitConst(SM_OPR_PUSH_WID, 4, zero);
      } else {
        SmMsgCode(4, 7000111);
        return;
      }
      SmLexNext();
      return;
    case SM_TOK_IDENT: {
      SmValue* symbol = SmSymbFind(t->text);
      // Ordinary symbols come before class names. A name found in neither gets an undeclared
      // symbol, because it may turn out to be a function; the next token decides that in
      // SmCompilePostfix.
      if (!symbol) symbol = SmClassFindSymbol(t->text);
      bool created = false;
      if (!symbol) {
        symbol = SmSymbCreate(t->text, SM_TYPE_NONE, SM_CLASS_UNDECLARED);
        created = true;
        if (!symbol) {
          SmLexSkipStatement();
          return;
        }
      }
      const int id = symbol->index;
      if (id >= 0 && id <= 255)
        SmCodeEmitByte(SM_OPR_PUSH_ID_BYTE, id);
      else
        SmCodeEmitShort(SM_OPR_PUSH_ID, id);
      SmLexNext();
      symbol->flags |= SM_FLAG_REFERENCED;
      // Both variables are set after the push and just before SmCompilePostfix, which reads them
      // on entry.
      smExprCurrentSymbol = symbol;
      smExprCreatedHere = created;
      SmCompilePostfix();
      return;
    }
    default:
      break;
  }
  SmMsgCodeToken(4, 7000099);
}

}  // namespace

void SmCompilePostfix() {
  // Taken into locals first, because compiling arguments below can reach another identifier and
  // overwrite both shared variables.
  SmValue* symbol = smExprCurrentSymbol;
  const bool created = smExprCreatedHere;
  smExprCreatedHere = false;
  if (!symbol) return;
  if (symbol->storageClass == SM_CLASS_UNDECLARED) {
    std::snprintf(smExprFunctionName, sizeof smExprFunctionName, "%s", symbol->name ? symbol->name : "");
    if (smExprIsChar('.')) {
      // Member of a class: class name "." member name, then the arguments.
      SmLexNext();
      if (SmLexToken()->kind != SM_TOK_IDENT) {
        SmMsgCodeToken(4, 7000069);
        return;
      }
      // The member name is copied because the token changes at the next SmLexNext, while the code
      // still has to be emitted from it.
      const std::string member = SmLexToken()->text;
      const size_t used = std::strlen(smExprFunctionName);
      std::snprintf(smExprFunctionName + used, sizeof smExprFunctionName - used, ".%s", member.c_str());
      // The member name goes into the code before the arguments, cut to 31 characters. The call
      // opcode follows from SmCompileArguments, as for a plain function.
      SmCodeEmitText16(SM_OPR_CLS_FUNC, static_cast<int>(member.size() < 31 ? member.size() : 31), member.data());
      SmLexNext();
      if (!smExprIsChar('(')) {
        SmMsgCodeToken(4, 7000098);
        return;
      }
      SmCompileArguments();
      return;
    }
    if (smExprIsChar('(')) {
      SmCompileArguments();
      return;
    }
    if (created) {
      SmMsgCodeName(5, 7000120, symbol->name);
      // A new name that is not called is reported once. Its changed class keeps later uses out of
      // this branch, so the same message does not come again. A name that was already undeclared,
      // say from an earlier call, gets the other message below.
      symbol->storageClass = SM_CLASS_DEAD;
    } else {
      SmMsgCodeName(4, 7000068, symbol->name);
    }
    return;
  }
  if (smExprIsChar('(')) SmCompileSubscripts();
}

SmValue* SmCompileCurrentSymbol() { return smExprCurrentSymbol; }

// The caller has pushed the array itself; this adds the code of the subscripts and then the
// opcodes that say how to use them. A symbol without bounds is no array and is refused.
void SmCompileSubscripts() {
  SmValue* symbol = smExprCurrentSymbol;
  const char* name = symbol && symbol->name ? symbol->name : "";
  if (!symbol || !symbol->bounds) {
    SmMsgCodeName(4, 7000075, name);
    return;
  }
  // The name is copied for the message at the end, since a subscript can compile identifiers of
  // its own before that.
  char saved[64];
  std::snprintf(saved, sizeof saved, "%s", name);
  SmLexNext();  // past "("
  int forms[64];
  int count = 0;
  bool ranged = false;
  for (;;) {
    // Form 1 is a single subscript. A range is 4, plus 1 with a lower and 2 with an upper limit:
    // ":" is 4, "a:" is 5, ":b" is 6 and "a:b" is 7.
    int form = 1;
    if (smExprIsChar(':')) {
      SmLexNext();
      if (smExprIsChar(',') || smExprIsChar(')')) {
        form = 4;
      } else {
        SmCompileAssignment();
        form = 6;
      }
    } else {
      SmCompileAssignment();
      if (smExprIsChar(':')) {
        SmLexNext();
        if (smExprIsChar(',') || smExprIsChar(')')) {
          form = 5;
        } else {
          SmCompileAssignment();
          form = 7;
        }
      }
    }
    if (form != 1) ranged = true;
    if (count < 64) forms[count] = form;
    ++count;
    if (smExprIsChar(',')) {
      SmLexNext();
      continue;
    }
    if (smExprIsChar(')')) {
      SmLexNext();
      break;
    }
    SmMsgCodeName(4, 7000101, saved);
    return;
  }
  // One range makes the plain subscripts announce their form too, so forms line up with positions.
  // For a(2, 3:) the code pushes 2 and 3, then gives forms 1 and 5, then the array opcode with 2.
  // Without a range the forms are left out.
  if (ranged)
    for (int i = 0; i < count && i < 64; ++i) SmCodeEmitShort(SM_OPR_ARRAY_RANGE, forms[i]);
  SmCodeEmitShort(SM_OPR_ARRAY, count);
}

// Parses the list after "(" and emits the call with its argument count, 0 for "()". The name is
// copied because a nested call overwrites the shared one: in f(g(1) the missing parenthesis is
// reported for f.
void SmCompileArguments() {
  char name[64];
  std::snprintf(name, sizeof name, "%s", smExprFunctionName);
  SmLexNext();  // past "("
  int count = 0;
  if (smExprIsChar(')')) {
    SmLexNext();
  } else {
    for (;;) {
      if (smExprRecorded && smExprIsChar('$')) {
        SmLexNext();
        // The mark carries the argument's position, counted from 1, and comes before that
        // argument's own code. Outside a recorded statement "$" is not treated specially here.
        SmCodeEmitShort(SM_OPR_FUNC_SF_ARG, count + 1);
      }
      SmCompileAssignment();
      ++count;
      if (smExprIsChar(',')) {
        SmLexNext();
        continue;
      }
      if (smExprIsChar(')')) {
        SmLexNext();
        break;
      }
      SmMsgCodeName(4, 7000101, name);
      return;
    }
  }
  SmCodeEmitShort(smExprRecorded ? SM_OPR_FUNC_SPECIAL : SM_OPR_FUNC_CALL, count);
}

// The flag holds until it is set again, so calls nested in the arguments of a recorded call are
// recorded as well.
void SmCompileSetRecorded(int on) { smExprRecorded = on; }

namespace {

// Also sizes the counters in SmCompileArrayConstant, which are indexed from 1 for the outermost
// bracket.
constexpr int SM_ARRAY_CONST_DEPTH = 5;

// Strings go to texts and the other kinds to words, so one of the two lists stays empty. The kind
// tells how to read the words.
struct SmArrayConst {
  int kind = SM_CONST_NONE;
  std::vector<std::int32_t> words;  // integers, logicals or real bits
  std::vector<std::string> texts;
};

// Adds one element, or gives false when its kind does not fit. The first element sets the kind;
// integers and reals may mix and make the array real, other mixtures fail.
bool smArrayConstAdd(SmArrayConst& a, const SmConstValue& c) {
  int kind = c.kind;
  if (kind == SM_CONST_WIDGET) return false;
  if (a.kind == SM_CONST_NONE) a.kind = kind;
  if (a.kind == SM_CONST_REAL && kind == SM_CONST_INT) {
    const float r = static_cast<float>(c.i);
    std::int32_t bits;
    std::memcpy(&bits, &r, 4);
    a.words.push_back(bits);
    return true;
  }
  // The first real turns the integers collected so far into real bits in place. In [1, 2.5, 3] the
  // 1 is converted here, and the 3 by the branch above.
  if (a.kind == SM_CONST_INT && kind == SM_CONST_REAL) {
    for (std::int32_t& w : a.words) {
      const float r = static_cast<float>(w);
      std::memcpy(&w, &r, 4);
    }
    a.kind = SM_CONST_REAL;
  }
  if (a.kind != kind) return false;
  if (kind == SM_CONST_STRING) {
    a.texts.push_back(c.text);
  } else if (kind == SM_CONST_REAL) {
    std::int32_t bits;
    std::memcpy(&bits, &c.r, 4);
    a.words.push_back(bits);
  } else {
    a.words.push_back(c.i);
  }
  return true;
}

}  // namespace

// Parses a bracketed constant into a nameless symbol and returns its index, or -1 after an error.
// The opening brackets fix the depth: [[1,2],[3,4]] has depth 2 and lengths 2 and 2.
int SmCompileArrayConstant() {
  int depth = 0;
  while (smExprIsChar('[')) {
    ++depth;
    SmLexNext();
  }
  if (depth > SM_ARRAY_CONST_DEPTH) {
    SmMsgCode(4, 7000007);
    return -1;
  }
  SmArrayConst a;
  int counts[SM_ARRAY_CONST_DEPTH + 1] = {};
  int rows[SM_ARRAY_CONST_DEPTH + 1];
  for (int& r : rows) r = -1;
  int open = depth;
  // After an earlier error, or in a parse check, elements may leave no constant to read. They then
  // count as integer 0 so that parsing can go on.
  const bool lenient = SmMsgCompileErrors() > 0 || SmMsgParseCheck();
  for (;;) {
    // Elements are allowed at the innermost level alone. In [[1,2],3] the 3 arrives at level 1 of
    // 2 and is refused.
    if (open != depth || tok()->kind == SM_TOK_EOS) {
      SmMsgCode(4, 7000007);
      return -1;
    }
    const int start = SmCodeOffset();
    SmCompileAssignment();
    SmConstValue c = smExprLastConst();
    // An element is accepted when the last constant starts where the element's code began. So 1 +
    // 2 passes, having been folded back to that offset, and a variable does not.
    const bool constant = SmCodeConstCount() > 0 && SmCodeConstOffset(SmCodeConstCount() - 1) == start;
    if (constant) {
      // The value was read just before; its push is removed because elements go into the
      // constant's data, not into the code.
      SmConstDrop();
    } else if (lenient) {
      c.kind = SM_CONST_INT;
      c.i = 0;
    } else {
      SmMsgCode(4, 7000007);
      return -1;
    }
    if (!smArrayConstAdd(a, c)) {
      SmMsgCode(4, 7000007);
      return -1;
    }
    ++counts[open];
    while (smExprIsChar(']')) {
      // The first list closed at a level fixes its length and later ones must agree, so
      // [[1,2],[3]] fails with 1 against 2.
      if (rows[open] < 0)
        rows[open] = counts[open];
      else if (rows[open] != counts[open]) {
        SmMsgCode(4, 7000007);
        return -1;
      }
      // The count restarts for the next list at this level, and the closed list counts as one
      // element of the level around it.
      counts[open] = 0;
      --open;
      if (open >= 1) ++counts[open];
      SmLexNext();
      if (open == 0) break;
    }
    if (open == 0) break;
    if (!smExprIsChar(',')) {
      SmMsgCode(4, 7000007);
      return -1;
    }
    SmLexNext();
    // After a comma, brackets may reopen up to the fixed depth but not beyond it.
    while (smExprIsChar('[') && open < depth) {
      ++open;
      SmLexNext();
    }
  }
  int upper[SM_ARRAY_CONST_DEPTH];
  for (int d = 1; d <= depth; ++d) upper[d - 1] = rows[d];
  // Strings share one width, that of the longest plus its terminator: texts of 1 and 4 characters
  // both get 5 bytes.
  int width = 1;
  for (const std::string& text : a.texts)
    if (static_cast<int>(text.size()) + 1 > width) width = static_cast<int>(text.size()) + 1;
  const int type = a.kind == SM_CONST_REAL      ? SM_TYPE_REAL
                   : a.kind == SM_CONST_LOGICAL ? SM_TYPE_LOGICAL
                   : a.kind == SM_CONST_STRING  ? SM_TYPE_STRING
                                                : SM_TYPE_INTEGER;
  return SmDeclareConstant(type, width, depth, upper, a.kind == SM_CONST_STRING ? nullptr : a.words.data(),
                           a.kind == SM_CONST_STRING ? &a.texts : nullptr);
}

// Creates the symbol, gives it its dimensions and copies the elements into a block of its own.
// Exactly one of words and texts is used, and it must hold as many elements as the lengths
// multiply to. The failure exits return -1 and free a symbol already made.
int SmDeclareConstant(int type, int width, int dims, const int* lengths, const std::int32_t* words,
                      const std::vector<std::string>* texts) {
  SmValue* symbol = SmSymbCreate(nullptr, type, SM_CLASS_CONSTANT);
  if (!symbol) return -1;
  symbol->flags |= SM_FLAG_REFERENCED;
  if (SmArrayDims(symbol, dims, nullptr, lengths) < 0) {
    SmSymbFree(symbol);
    return -1;
  }
  // The terminator is part of the width but not of the maximum length.
  symbol->maxLen = type == SM_TYPE_STRING ? width - 1 : 0;
  // The product is formed in 64 bits so that the size test below sees the real total before it is
  // narrowed.
  long long count = 1;
  for (int d = 0; d < dims; ++d) count *= lengths[d];
  const long long element = type == SM_TYPE_STRING ? width : 4;
  const long long bytes = count * element;
  // The block is rounded up to whole 4-byte words: two strings of width 5 need 10 bytes and get
  // 12.
  char* data = bytes > 0 && bytes < 0x7fffffff
                   ? static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>((bytes + 3) / 4 * 4)))
                   : nullptr;
  if (!data) {
    SmMsgCode(6, 7000065);
    SmSymbFree(symbol);
    return -1;
  }
  // The zeros supply the terminators and padding, because the loop below copies strings without
  // their terminator.
  std::memset(data, 0, static_cast<size_t>((bytes + 3) / 4 * 4));
  // Element k starts at k times the element size. Reals are already bit patterns at this point, so
  // every kind but strings is copied as four plain bytes.
  for (long long k = 0; k < count; ++k) {
    if (texts)
      std::memcpy(data + k * element, (*texts)[static_cast<size_t>(k)].c_str(),
                  (*texts)[static_cast<size_t>(k)].size());
    else
      std::memcpy(data + k * element, &words[k], 4);
  }
  symbol->value.p = data;
  SmFunction* record = SmSymbCurrentRecord();
  // The data size of the current function grows by the exact byte count, not the rounded one. A
  // global record is not charged.
  if (!(record->stateFlags & SM_FUNC_GLOBAL)) record->dataSize += static_cast<int>(bytes);
  return symbol->index;
}
