// Value operations of the executor: comparison and string concatenation.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"

namespace {

int smValElementSize(const SmValue* cell) {
  switch (cell->dataType & SM_TYPE_MASK) {
    case SM_TYPE_INTEGER:
    case SM_TYPE_REAL:
    case SM_TYPE_LOGICAL:
    case SM_TYPE_WIDGET:
      return 4;
    case SM_TYPE_STRING:
      return cell->maxLen + 1;
    default:
      return 0;
  }
}

bool smValIsStringScalar(SmValue* cell) {
  return cell && (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING && !cell->bounds;
}

const char* smValText(SmValue* cell) {
  const char* text = static_cast<const char*>(SmSymbDataPtr(cell));
  return text ? text : "";
}

size_t smValTrimmedLength(const char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

int smValSign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

bool smValIsNullPattern(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0x7fffffffu;
}

}  // namespace

void SmSymbClear(SmValue* cell) {
  if (!cell) return;
  const std::int16_t index = cell->index;
  SmSymbInit(cell);
  cell->index = index;
}

long long SmValueDataSize(SmValue* cell) {
  cell = SmSymbResolve(cell);
  if (!cell) return 0;
  long long count = SmBltArrayCount(cell);
  if (count < 0) count = 1;
  return count * smValElementSize(cell);
}

int SmValueCompare(SmValue* left, SmValue* right) {
  left = SmSymbResolve(left);
  right = SmSymbResolve(right);
  if (!left || !right) {
    SmMsgCode(103, 7000032);
    return 0;
  }
  if (smValIsStringScalar(left) && smValIsStringScalar(right)) {
    const char* a = smValText(left);
    const char* b = smValText(right);
    const size_t la = smValTrimmedLength(a), lb = smValTrimmedLength(b);
    const size_t common = la < lb ? la : lb;
    for (size_t i = 0; i < common; ++i) {
      const int ca = std::tolower(static_cast<unsigned char>(a[i]));
      const int cb = std::tolower(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca - cb;
    }
    return static_cast<int>(la) - static_cast<int>(lb);
  }
  const int lt = left->dataType & SM_TYPE_MASK, rt = right->dataType & SM_TYPE_MASK;
  const bool strings = lt == SM_TYPE_STRING || rt == SM_TYPE_STRING;
  const long long ls = SmValueDataSize(left), rs = SmValueDataSize(right);
  if (!strings && ls <= 4 && rs <= 4 && !left->bounds && !right->bounds && lt != SM_TYPE_NONE && rt != SM_TYPE_NONE) {
    const void* lp = SmSymbDataPtr(left);
    const void* rp = SmSymbDataPtr(right);
    std::int32_t li = 0, ri = 0;
    float lr = 0.0f, rr = 0.0f;
    std::memcpy(&li, lp, 4);
    std::memcpy(&ri, rp, 4);
    std::memcpy(&lr, lp, 4);
    std::memcpy(&rr, rp, 4);
    if (lt == rt) {
      if (lt != SM_TYPE_REAL) return smValSign(static_cast<double>(li) - static_cast<double>(ri));
      if (smValIsNullPattern(lr)) lr = 0.0f;
      if (smValIsNullPattern(rr)) rr = 0.0f;
      const float d = lr - rr;
      return smValIsNullPattern(d) ? 0 : smValSign(d);
    }
    if (lt == SM_TYPE_INTEGER && rt == SM_TYPE_REAL) return smValSign(static_cast<float>(li) - rr);
    if (lt == SM_TYPE_REAL && rt == SM_TYPE_INTEGER) return smValSign(lr - static_cast<float>(ri));
  }
  if (lt == rt && ls == rs && lt != SM_TYPE_NONE) {
    const int c = std::memcmp(SmSymbDataPtr(left), SmSymbDataPtr(right), static_cast<size_t>(ls));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  SmMsgCode(103, 7000032);
  return 0;
}

void SmValueConcat(SmValue* left, SmValue* right, SmValue* result) {
  SmSymbInit(result);
  left = SmSymbResolve(left);
  right = SmSymbResolve(right);
  if (!smValIsStringScalar(left) || !smValIsStringScalar(right)) {
    SmMsgCode(103, 7000006);
    return;
  }
  const char* a = smValText(left);
  const char* b = smValText(right);
  const size_t la = std::strlen(a), lb = std::strlen(b);
  char* data = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(la + lb + 1)));
  if (!data) {
    SmMsgCode(204, 7000065);
    return;
  }
  std::memcpy(data, a, la);
  std::memcpy(data + la, b, lb + 1);
  SmExeTempAdd(0, 5, data);
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_STRING;
  result->maxLen = static_cast<std::int32_t>(la + lb);
  result->flags = SM_FLAG_TEMP_COPY;
  result->value.p = data;
}
