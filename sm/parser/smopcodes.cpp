// The instruction set: names and operand layouts of the 83 opcodes.
#include <cstdio>
#include <cstring>
#include <string>

#include "sm/interface/smlib.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smcode.h"
#include "sm/symfunc/smfunc.h"

namespace {

// Operand layout: 0 none, 1 ubyte, 2 int16, 4 int32 or real32, 16 text16,
// 32 text32.
struct SmOpcodeInfo {
  // The value doubles as a subscript into the two 256-entry tables below, so a code must lie
  // between 0 and 255.
  int code;
  const char* name;
  int operand;
};

// Rows may leave gaps in the numbering, but a code must stand in one row alone: both lookup tables
// are filled in row order, so a repeated code would silently take the later row's layout.
constexpr SmOpcodeInfo smOpcodes[] = {
    {1, "SmOprPushId", 2},        {2, "SmOprPushInt", 4},
    {3, "SmOprPushReal", 4},      {4, "SmOprPushLog", 4},
    {5, "SmOprPushWid", 4},       {6, "SmOprPushString", 16},
    {7, "SmOprPushIdByte", 1},    {8, "SmOprPushIntByte", 1},
    {9, "SmOprPushTrue", 0},      {10, "SmOprEquality", 0},
    {11, "SmOprInequality", 0},   {12, "SmOprLessThan", 0},
    {13, "SmOprLessEqual", 0},    {14, "SmOprGreaterThan", 0},
    {15, "SmOprGreaterEqual", 0}, {16, "SmOprPlus", 0},
    {17, "SmOprMinus", 0},        {18, "SmOprTimes", 0},
    {19, "SmOprDivide", 0},       {20, "SmOprPower", 0},
    {21, "SmOprConcatonate", 0},  {22, "SmOprLogicalAnd", 0},
    {23, "SmOprLogicalOr", 0},    {30, "SmOprUminus", 0},
    {31, "SmOprUplus", 0},        {32, "SmOprNot", 0},
    {35, "SmOprEqual", 0},        {36, "SmOprPlusEqual", 0},
    {37, "SmOprMinusEqual", 0},   {38, "SmOprAssign", 0},
    {40, "SmOprBreak", 4},        {41, "SmOprContinue", 4},
    {50, "SmOprCase", 4},         {51, "SmOprCaseExpr", 0},
    {52, "SmOprDefault", 0},      {53, "SmOprEndCase", 4},
    {54, "SmOprEndSwitch", 0},    {55, "SmOprSwitch", 0},
    {60, "SmOprIfThen", 4},       {61, "SmOprElse", 0},
    {62, "SmOprElseIfThen", 4},   {63, "SmOprEndThen", 4},
    {64, "SmOprEndIf", 0},        {70, "SmOprFor", 4},
    {71, "SmOprForInit", 0},      {72, "SmOprForBy", 0},
    {73, "SmOprForEqual", 2},     {74, "SmOprForTo", 0},
    {75, "SmOprEndFor", 4},       {80, "SmOprList", 4},
    {81, "SmOprListInit", 2},     {82, "SmOprListEqual", 0},
    {83, "SmOprListExpr", 0},     {84, "SmOprListNext", 4},
    {85, "SmOprEndList", 4},      {90, "SmOprRepeat", 0},
    {91, "SmOprUntil", 4},        {92, "SmOprEndRepeat", 4},
    {100, "SmOprWhile", 4},       {101, "SmOprEndWhile", 4},
    {121, "SmOprPushFalse", 0},   {122, "SmOprPushLongString", 32},
    {141, "SmOprStmtNumber", 4},  {142, "SmOprFuncCall", 2},
    {143, "SmOprClsFunc", 16},    {144, "SmOprReturnExpr", 0},
    {145, "SmOprReturnVoid", 0},  {146, "SmOprEndFunction", 0},
    {147, "SmOprOn", 2},          {148, "SmOprFuncSpecial", 2},
    {149, "SmOprFuncSFArg", 2},   {160, "SmOprArray", 2},
    {161, "SmOprArrayRange", 2},  {162, "SmOprAryOff", 2},
    {163, "SmOprAryLongOff", 4},  {240, "SmOprUiCommand", 16},
    {241, "SmOprUiCmdSs", 16},    {242, "SmOprUiCmdAs", 16},
    {243, "SmOprUiCmdSns", 0},    {244, "SmOprUiCmdExp", 0},
    {245, "SmOprUiCmdExe", 0},    {250, "SmOprDump", 0},
    {251, "SmOprDebugLine", 16},
};

// Opcode byte to table row; -1 for unknown opcodes.
struct SmOpcodeIndex {
  // A signed char holds row numbers up to 127 and still leaves -1 for codes without a row, so the
  // table cannot grow past 128 rows without a wider type.
  signed char row[256];
  SmOpcodeIndex() {
    for (signed char& r : row) r = -1;
    for (int i = 0; i < static_cast<int>(sizeof smOpcodes / sizeof smOpcodes[0]); ++i)
      row[smOpcodes[i].code] = static_cast<signed char>(i);
  }
};

const SmOpcodeIndex smOpcodeRows;

// Gives null both for a number outside the byte range and for a byte with no row, such as 24, so
// callers test one result for either case.
const SmOpcodeInfo* smOpcodeInfo(int opcode) {
  const SmOpcodeIndex& index = smOpcodeRows;
  if (opcode < 0 || opcode > 255 || index.row[opcode] < 0) return nullptr;
  return &smOpcodes[static_cast<int>(index.row[opcode])];
}

}  // namespace

namespace {

// Operand bytes by opcode: the count itself for a fixed layout, -2 when a length stored in the
// code decides it, -1 for an unknown opcode.
struct SmOpcodeSizes {
  signed char bytes[256];
};

// Being evaluated at compile time, this table needs no constructor to run, unlike the row index
// above. It is derived from smOpcodes, so a new row there reaches both without further edits.
constexpr SmOpcodeSizes smOpcodeSizesOf() {
  SmOpcodeSizes sizes{};
  for (signed char& b : sizes.bytes) b = -1;
  for (const SmOpcodeInfo& info : smOpcodes)
    sizes.bytes[info.code] = static_cast<signed char>(info.operand == 16 || info.operand == 32 ? -2 : info.operand);
  return sizes;
}

constexpr SmOpcodeSizes smOpcodeSizes = smOpcodeSizesOf();

}  // namespace

// The result points at 256 static entries, subscripted by the opcode byte. A caller meeting -2 has
// to read the stored length itself, or use SmCodeOperandBytes.
const signed char* SmCodeOperandSizes() { return smOpcodeSizes.bytes; }

// Counts the bytes after the opcode, not the opcode itself. A SmOprPushString with a 5-byte text
// gives 2 + 5 = 7, so the next instruction starts at p + 8.
int SmCodeOperandBytes(const unsigned char* p) {
  const SmOpcodeInfo* info = smOpcodeInfo(p[0]);
  if (!info) return -1;
  switch (info->operand) {
    case 16:
      return 2 + SmCodeReadInt16(p + 1);
    case 32:
      return 4 + SmCodeReadInt32(p + 1);
    default:
      // For layouts 0, 1, 2 and 4 the layout code is the byte count, so it can be returned as it
      // stands.
      return info->operand;
  }
}

// The result is cut to fit size and still ends with a null byte. An unknown opcode gets a text
// with its number instead of a failure.
void SmOpcodeName(int opcode, char* buffer, int size) {
  if (!buffer || size < 1) return;
  const SmOpcodeInfo* info = smOpcodeInfo(opcode);
  if (info)
    std::snprintf(buffer, static_cast<size_t>(size), "%s", info->name);
  else
    std::snprintf(buffer, static_cast<size_t>(size), "Unknown message code %d", opcode);
}

std::string SmDumpInstruction(int offset, const unsigned char* instruction) {
  char name[64];
  SmOpcodeName(instruction[0], name, sizeof name);
  // Every name shares the five-letter prefix of the table.
  const char* shown = std::strlen(name) > 5 && std::strncmp(name, "SmOpr", 5) == 0 ? name + 5 : name;
  // Null for an unknown opcode; the switch then takes the default branch and prints the substitute
  // text without operands.
  const SmOpcodeInfo* info = smOpcodeInfo(instruction[0]);
  const unsigned char* operand = instruction + 1;
  char line[200];
  switch (info ? info->operand : 0) {
    case 1:
      std::snprintf(line, sizeof line, "   %4.4d %s [ %d ]", offset, shown, operand[0]);
      break;
    case 2:
      std::snprintf(line, sizeof line, "   %4.4d %s [ %d ]", offset, shown, SmCodeReadInt16(operand));
      break;
    case 4:
      // Integers, jump offsets and reals share the 4-byte layout, so the opcode alone tells that
      // these bytes are a real.
      if (instruction[0] == SM_OPR_PUSH_REAL) {
        char real[40];
        // One byte of the buffer is held back for the point that may be appended. A value of 2
        // prints as "2" and becomes "2.", while 1E+20 already reads as a real and stays.
        std::snprintf(real, sizeof real - 1, "%0.8G", static_cast<double>(SmCodeReadReal32(operand)));
        if (!std::strpbrk(real, ".Ee")) std::strcat(real, ".");
        std::snprintf(line, sizeof line, "   %4.4d %s [ %s ]", offset, shown, real);
      } else {
        std::snprintf(line, sizeof line, "   %4.4d %s [ %d ]", offset, shown, SmCodeReadInt32(operand));
      }
      break;
    case 16:
    case 32: {
      const int length = info->operand == 16 ? SmCodeReadInt16(operand) : SmCodeReadInt32(operand);
      const char* text = reinterpret_cast<const char*>(operand + (info->operand == 16 ? 2 : 4));
      // At most 70 bytes of text are shown, though the length printed is the full one: a text of
      // 80 bytes shows 80, its first 70 bytes and "...".
      const int shownLength = length < 0 ? 0 : (length > 70 ? 70 : length);
      std::snprintf(line, sizeof line, "   %4.4d %s [ %d \"%.*s%s\" ]", offset, shown, length, shownLength, text,
                    length > 70 ? "..." : "");
      break;
    }
    default:
      std::snprintf(line, sizeof line, "   %4.4d %s", offset, shown);
      break;
  }
  return line;
}

void SmFuncDump(const SmFunction* record) {
  if (!record) return;
  char line[300];
  std::snprintf(line, sizeof line, "Function defined is %s", record->name);
  SmTraceWrite(line);
  for (int i = 0; record->symbols && i < record->symbolCount; ++i) {
    const SmValue* c = record->symbols[i];
    if (!c) continue;
    // The array figure is the bounds pointer narrowed to an int, so a symbol without bounds prints
    // 0 and the number is no element count.
    std::snprintf(line, sizeof line, "Index=%d, storage=%d, datatype=%d, array=%d", i, c->storageClass, c->dataType,
                  c->bounds ? static_cast<int>(reinterpret_cast<std::uintptr_t>(c->bounds)) : 0);
    SmTraceWrite(line);
    std::snprintf(line, sizeof line, "   Name=%s, data=%d, flag=%d strmax=%d", c->name ? c->name : "", c->value.i,
                  c->flags, c->maxLen);
    SmTraceWrite(line);
  }
  // The step depends on the decoded instruction, so pc is advanced at the end of the body.
  for (int pc = 0; record->code && pc < record->codeLength;) {
    const unsigned char* at = record->code + pc;
    const int bytes = SmCodeOperandBytes(at);
    // Without a known operand size the start of the next instruction cannot be found, so the
    // listing ends here. The same holds for an operand that would run past codeLength.
    if (bytes < 0 || pc + 1 + bytes > record->codeLength) {
      std::snprintf(line, sizeof line, "   %4.4d Unknown message code %d", pc, at[0]);
      SmTraceWrite(line);
      break;
    }
    SmTraceWrite(SmDumpInstruction(pc, at).c_str());
    pc += 1 + bytes;
  }
}
