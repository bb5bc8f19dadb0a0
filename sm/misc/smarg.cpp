// Argument accessors of built-in functions.
#include "sm/interface/smarg.h"

#include <cstring>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"

namespace {

// Zero-initialised fallbacks, one per kind.
struct SmArgFallback {
  // The single instance lasts for the whole run, so the pointers to its fields that the accessors
  // return stay valid after the call.
  char text[100];
  std::int32_t integer;
  float real;
  std::int32_t widget;
  std::int32_t type7;
  std::int32_t type8;
};
SmArgFallback smArgFallback{};

// One bit per data type, so a set of accepted types is one mask: integer, real and logical
// together are 2 + 4 + 8 = 14, and a cell of type 4 (bit 16) fails that test.
constexpr unsigned SM_ARG_INT = 1u << SM_TYPE_INTEGER, SM_ARG_REAL = 1u << SM_TYPE_REAL,
                   SM_ARG_LOGICAL = 1u << SM_TYPE_LOGICAL, SM_ARG_STRING = 1u << SM_TYPE_STRING,
                   SM_ARG_WIDGET = 1u << SM_TYPE_WIDGET, SM_ARG_TYPE7 = 1u << SM_TYPE_HANDLE7,
                   SM_ARG_TYPE8 = 1u << SM_TYPE_HANDLE8;

// Takes the name from the cell as passed, before references are followed, so a message names the
// argument itself; a null or unnamed cell gives an empty text.
const char* smArgName(SmValue* cell) { return cell && cell->name ? cell->name : ""; }

// The data cell of an input argument of an accepted type and form
// (array or scalar), or null after the message.
SmValue* smArgInput(SmValue* cell, unsigned types, bool array) {
  SmValue* data = cell ? SmSymbResolve(cell) : nullptr;
  const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  // The type is tested before the form, so an argument wrong in both ways gets only the type
  // message. Each failure reports once and returns null, which the callers turn into a fallback.
  if (!data || !(types & (1u << type))) {
    SmMsgCodeName(104, 7000042, smArgName(cell));
    return nullptr;
  }
  if (!array && data->bounds) {
    SmMsgCodeName(104, 7000048, smArgName(cell));
    return nullptr;
  }
  if (array && !data->bounds) {
    SmMsgCodeName(104, 7000075, smArgName(cell));
    return nullptr;
  }
  return data;
}

// The assignable target of an output argument, checked the same way.
SmValue* smArgOutput(SmValue* cell, unsigned types, bool array) {
  // Uses SmSymbFindTarget rather than SmSymbResolve because the caller will write through the
  // result: a cell that may not be assigned gives null here and is refused with 7000047 before its
  // type is looked at.
  SmValue* target = cell ? SmSymbFindTarget(cell) : nullptr;
  if (!target) {
    SmMsgCodeName(104, 7000047, smArgName(cell));
    return nullptr;
  }
  const int type = target->dataType & SM_TYPE_MASK;
  if (!(types & (1u << type))) {
    SmMsgCodeName(104, 7000042, smArgName(cell));
    return nullptr;
  }
  if (!array && target->bounds) {
    SmMsgCodeName(104, 7000048, smArgName(cell));
    return nullptr;
  }
  if (array && !target->bounds) {
    SmMsgCodeName(104, 7000075, smArgName(cell));
    return nullptr;
  }
  return target;
}

// Goes through SmSymbDataPtr, so a value inside the cell and one held by pointer are read alike.
// The bits are copied unconverted, which lets the callers reinterpret them as a float; without
// data the result is 0.
std::int32_t smArgWord(SmValue* data) {
  std::int32_t word = 0;
  if (const void* p = SmSymbDataPtr(data)) std::memcpy(&word, p, 4);
  return word;
}

// One fallback covers two cases: a null cell from a failed check, which has already been reported,
// and a cell that has no data pointer, which is passed over silently.
template <typename T>
T* smArgData(SmValue* data, T* fallback) {
  T* p = data ? static_cast<T*>(SmSymbDataPtr(data)) : nullptr;
  return p ? p : fallback;
}

}  // namespace

std::int32_t SmArgGetInt(SmValue* cell) {
  SmValue* data = smArgInput(cell, SM_ARG_INT | SM_ARG_REAL | SM_ARG_LOGICAL, false);
  if (!data) return smArgFallback.integer;
  const std::int32_t word = smArgWord(data);
  if ((data->dataType & SM_TYPE_MASK) != SM_TYPE_REAL) return word;
  float r;
  std::memcpy(&r, &word, 4);
  // As a float 2147483647 rounds to 2147483648, so this catches each value too large for the cast;
  // the next lower float, 2147483520, still fits. The cast below drops the fraction: -2.7 gives
  // -2.
  if (r >= 2147483647.0f) return 2147483647;
  if (r <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(r);
}

float SmArgGetReal(SmValue* cell) {
  SmValue* data = smArgInput(cell, SM_ARG_INT | SM_ARG_REAL | SM_ARG_LOGICAL, false);
  if (!data) return smArgFallback.real;
  const std::int32_t word = smArgWord(data);
  // Integer and logical words are converted by value, so 3 becomes 3.0; only a REAL cell has its
  // bits reinterpreted.
  if ((data->dataType & SM_TYPE_MASK) != SM_TYPE_REAL) return static_cast<float>(word);
  float r;
  std::memcpy(&r, &word, 4);
  return r;
}

const char* SmArgGetString(SmValue* cell) {
  SmValue* data = smArgInput(cell, SM_ARG_STRING, false);
  return smArgData<const char>(data, smArgFallback.text);
}

std::int32_t SmArgGetWidget(SmValue* cell) {
  SmValue* data = smArgInput(cell, SM_ARG_WIDGET, false);
  return data ? smArgWord(data) : smArgFallback.widget;
}

std::int32_t SmArgGetType7(SmValue* cell) {
  SmValue* data = smArgInput(cell, SM_ARG_TYPE7, false);
  return data ? smArgWord(data) : smArgFallback.type7;
}

std::int32_t SmArgGetType8(SmValue* cell) {
  SmValue* data = smArgInput(cell, SM_ARG_TYPE8, false);
  return data ? smArgWord(data) : smArgFallback.type8;
}

// REAL is refused here although SmArgGetInt accepts it: the caller gets the address of the cell's
// own word, so there is no place for a conversion.
std::int32_t* SmArgGetIntOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_INT | SM_ARG_LOGICAL, false), &smArgFallback.integer);
}
std::int32_t* SmArgGetIntArrayOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_INT | SM_ARG_LOGICAL, true), &smArgFallback.integer);
}
std::int32_t* SmArgGetIntArray(SmValue* cell) {
  return smArgData(smArgInput(cell, SM_ARG_INT | SM_ARG_LOGICAL, true), &smArgFallback.integer);
}
float* SmArgGetRealOut(SmValue* cell) { return smArgData(smArgOutput(cell, SM_ARG_REAL, false), &smArgFallback.real); }
float* SmArgGetRealArrayOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_REAL, true), &smArgFallback.real);
}
float* SmArgGetRealArray(SmValue* cell) { return smArgData(smArgInput(cell, SM_ARG_REAL, true), &smArgFallback.real); }
char* SmArgGetStringOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_STRING, false), smArgFallback.text);
}
std::int32_t* SmArgGetWidgetOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_WIDGET, false), &smArgFallback.widget);
}
std::int32_t* SmArgGetWidgetArrayOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_WIDGET, true), &smArgFallback.widget);
}
std::int32_t* SmArgGetWidgetArray(SmValue* cell) {
  return smArgData(smArgInput(cell, SM_ARG_WIDGET, true), &smArgFallback.widget);
}
std::int32_t* SmArgGetType7Out(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_TYPE7, false), &smArgFallback.type7);
}
std::int32_t* SmArgGetType7ArrayOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_TYPE7, true), &smArgFallback.type7);
}
std::int32_t* SmArgGetType7Array(SmValue* cell) {
  return smArgData(smArgInput(cell, SM_ARG_TYPE7, true), &smArgFallback.type7);
}
std::int32_t* SmArgGetType8Out(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_TYPE8, false), &smArgFallback.type8);
}
std::int32_t* SmArgGetType8ArrayOut(SmValue* cell) {
  return smArgData(smArgOutput(cell, SM_ARG_TYPE8, true), &smArgFallback.type8);
}
std::int32_t* SmArgGetType8Array(SmValue* cell) {
  return smArgData(smArgInput(cell, SM_ARG_TYPE8, true), &smArgFallback.type8);
}

// Checks only that the cell may be assigned, not its type or whether it is an array, so the caller
// must know what the pointer leads to.
void* SmArgGetPtr(SmValue* cell) {
  SmValue* target = cell ? SmSymbFindTarget(cell) : nullptr;
  if (!target) {
    SmMsgCodeName(104, 7000047, smArgName(cell));
    return smArgFallback.text;
  }
  void* p = SmSymbDataPtr(target);
  return p ? p : smArgFallback.text;
}
