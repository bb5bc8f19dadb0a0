/*
 * Turns the argument cells of a built-in into C values and C values into its result cell. An
 * argument is first resolved to the cell that holds its data and evaluated if need be, then
 * checked for type and for being a scalar, and only then read. Numbers and logicals travel as one
 * 32-bit word in both directions, while a string result gets its own memory, handed to the
 * executor's temporaries. A caller must stop when a check fails, since the message is already out
 * and the output is not set.
 */
#include "sm/misc/smbltarg.h"

#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smuneval.h"
#include "utilities/memory/mem.h"

namespace {

// The cell holding the argument's data, evaluated when unevaluated.
SmValue* smBltArgData(SmValue* argv, int n) {
  // Either call may yield null, so callers test the pointer before they look at the type.
  SmValue* data = SmSymbResolve(&argv[n]);
  if (data && (data->dataType & SM_TYPE_UNEVALUATED)) data = SmUnevalValue(data);
  return data;
}

std::int32_t smBltArgWord(SmValue* data) {
  // Stays 0 when the cell has no data.
  std::int32_t word = 0;
  const void* p = SmSymbDataPtr(data);
  if (p) std::memcpy(&word, p, sizeof word);
  return word;
}

// Null bounds mark the result as a scalar, the same test the argument readers make.
void smBltResultWord(SmValue* result, int type, std::int32_t word) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = static_cast<std::uint8_t>(type);
  result->bounds = nullptr;
  result->value.i = word;
}

}  // namespace

bool SmBltCount(int argc, int expected) {
  if (argc == expected) return true;
  SmMsgCodeInts(103, 7000018, expected, argc);
  return false;
}

bool SmBltCountRange(int argc, int low, int high) {
  if (argc >= low && argc <= high) return true;
  SmMsgCode(103, 7000018);
  return false;
}

const char* SmBltStringArg(SmValue* argv, int n) {
  SmValue* data = smBltArgData(argv, n);
  // The whole dataType is compared here, without SM_TYPE_MASK, so a string with any further type
  // bit set is refused.
  if (!data || data->dataType != SM_TYPE_STRING || data->bounds) {
    SmMsgCodeInt(103, 7000019, n + 1);
    return nullptr;
  }
  const char* text = static_cast<const char*>(SmSymbDataPtr(data));
  // Missing data reads as an empty string, which keeps null free to mean a reported error.
  return text ? text : "";
}

bool SmBltIntArg(SmValue* argv, int n, std::int32_t* out) {
  SmValue* data = smBltArgData(argv, n);
  const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  if (!data || data->bounds || (type != SM_TYPE_INTEGER && type != SM_TYPE_REAL)) {
    SmMsgCodeInt(103, 7000019, n + 1);
    return false;
  }
  const std::int32_t word = smBltArgWord(data);
  if (type == SM_TYPE_INTEGER) {
    *out = word;
    return true;
  }
  // The word holds the bits of a float, so it is copied, not converted. The range is checked
  // before the cast, which is undefined for values that do not fit: -2.7 gives -2, 3e9 gives
  // 2147483647 and NaN gives 0.
  float r;
  std::memcpy(&r, &word, sizeof r);
  const double v = r;
  *out = v != v ? 0 : v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? INT32_MIN : static_cast<std::int32_t>(v);
  return true;
}

bool SmBltLogicalArg(SmValue* argv, int n, std::int32_t* out) {
  SmValue* data = smBltArgData(argv, n);
  if (!data || data->bounds || (data->dataType & SM_TYPE_MASK) != SM_TYPE_LOGICAL) {
    SmMsgCodeInt(103, 7000019, n + 1);
    return false;
  }
  *out = smBltArgWord(data);
  return true;
}

std::int32_t* SmBltIntVariable(SmValue* argv, int n) {
  SmValue* target = SmSymbFindTarget(&argv[n]);
  // The caller is about to overwrite the variable, so an unevaluated content is dropped instead of
  // evaluated. This comes before the type test, which accepts plain INTEGER and nothing else.
  if (target && (target->dataType & SM_TYPE_UNEVALUATED)) SmUnevalDrop(target);
  if (!target || target->bounds || target->dataType != SM_TYPE_INTEGER) {
    SmMsgCodeInt(103, 7000019, n + 1);
    return nullptr;
  }
  return static_cast<std::int32_t*>(SmSymbDataPtr(target));
}

void SmBltResultInt(SmValue* result, std::int32_t value) { smBltResultWord(result, SM_TYPE_INTEGER, value); }

void SmBltResultLogical(SmValue* result, bool value) { smBltResultWord(result, SM_TYPE_LOGICAL, value ? 1 : 0); }

void SmBltResultReal(SmValue* result, float value) {
  std::int32_t word;
  // Keeps the bit pattern: 1.0 is stored as the word 1065353216, which SmBltIntArg copies back
  // into a float.
  std::memcpy(&word, &value, sizeof word);
  smBltResultWord(result, SM_TYPE_REAL, word);
}

bool SmBltResultString(SmValue* result, const char* text, int length) {
  if (length < 0) length = 0;
  char* data = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(length + 1)));
  if (!data) {
    SmMsgCode(203, 7000065);
    result->dataType = SM_TYPE_NONE;
    return false;
  }
  std::memset(data, 0, static_cast<size_t>(length) + 1);
  // Longer text is cut at length, and the zeroed extra byte ends it. With length 5, "ab" leaves
  // four zero bytes after it and maxLen is still 5.
  if (text && length > 0) std::strncpy(data, text, static_cast<size_t>(length));
  // The built-in's own call record ends before the caller reads the result.
  SmExeTempAdd(1, 5, data);
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_STRING;
  result->bounds = nullptr;
  result->maxLen = length;
  result->flags = SM_FLAG_TEMP_COPY;
  result->value.p = data;
  return true;
}

// Null text gives an empty string, not an error.
bool SmBltResultText(SmValue* result, const char* text) {
  return SmBltResultString(result, text, text ? static_cast<int>(std::strlen(text)) : 0);
}
