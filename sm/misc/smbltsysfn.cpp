/*
 * Gives scripts access to the interpreter's surroundings: product texts, date and clock, array
 * bounds, raw copies, running or checking script text, input files, search paths, function and
 * class lookups, and dumps. A built-in usually checks its argument count, fetches the arguments,
 * calls the service that does the work and writes the answer to result; when a check fails it
 * returns early and leaves result alone. Texts that a service might change while it runs are first
 * copied to a local string. The poll option's hook and mode are the state kept here between calls.
 */
#include "sm/misc/smbltsysfn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sm/execute/smexe.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltarg.h"
#include "sm/parser/smlex.h"
#include "sm/execute/smarray.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/hash/hash.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/app.h"

namespace {

// The first word of bounds is the number of dimensions, raised by SM_VIRTUAL_DIMS for a virtual
// array. A stored SM_VIRTUAL_DIMS + 2 therefore gives 2, the same as a plain 2. A null cell or one
// without bounds gives 0, which callers read as not an array.
int smSysDims(const SmValue* cell) {
  if (!cell || !cell->bounds) return 0;
  int n = cell->bounds[0];
  if (n >= SM_VIRTUAL_DIMS) n -= SM_VIRTUAL_DIMS;
  return n > 0 ? n : 0;
}

// Bound `which` (0 lower, 1 upper) of dimension d; false after 7000021.
void smSysBound(int argc, SmValue* argv, SmValue* result, int which) {
  std::int32_t d;
  if (!SmBltCount(argc, 2) || !SmBltIntArg(argv, 1, &d)) return;
  const SmValue* array = SmSymbResolve(&argv[0]);
  const int dims = smSysDims(array);
  if (dims == 0 || d < 1 || d > dims) {
    SmMsgCodeInt(103, 7000021, 1);
    return;
  }
  // After the count, bounds holds a lower and upper pair for each dimension. The upper bound of
  // dimension 2 is at 1 + 2 * 1 + 1 = 4, its lower bound at 3.
  SmBltResultInt(result, array->bounds[1 + 2 * (d - 1) + which]);
}

// Common end of the built-ins that take no arguments and answer a text; a null text is answered as
// an empty one.
void smSysNoArgsText(int argc, SmValue* result, const char* text) {
  if (!SmBltCount(argc, 0)) return;
  SmBltResultText(result, text ? text : "");
}

// Both buffers are filled by SmSysDateText, so date needs room for 10 characters and time for 9,
// terminators included.
void smSysNow(char* date, char* time) {
  char digits[15];
  UtlDateDigits(digits);
  digits[14] = '\0';
  SmSysDateText(digits, date, time);
}

// The optional file name of the dump built-ins (argument n); false after
// 7000019.
bool smSysOptionalName(int argc, SmValue* argv, int n, const char** name) {
  *name = nullptr;
  // A missing argument is no error: the name stays null and the caller goes on. False means that
  // an argument was given but could not be used.
  if (argc <= n) return true;
  *name = SmBltStringArg(argv, n);
  return *name != nullptr;
}

// Opening with "w" replaces what the file held. Without a path, or when the file cannot be opened,
// the line goes to standard output, which must not be closed here.
void smSysDumpLine(const char* path, const char* line) {
  FILE* file = path && *path ? std::fopen(path, "w") : nullptr;
  std::fprintf(file ? file : stdout, "%s\n", line);
  if (file) std::fclose(file);
}

}  // namespace

void SmFuncDumpRequest(const char* name, const char* path) {
  char line[160];
  std::snprintf(line, sizeof line, "Function %.100s -- not yet implemented", name ? name : "");
  smSysDumpLine(path, line);
}

void SmMemoryDumpRequest(const char* path) { smSysDumpLine(path, "Memory dump -- not yet implemented"); }

// Cuts the formatted text at fixed places: characters 0 to 8 are the date, character 9 is skipped,
// and 10 to 17 are the time. A change to the layout that UtlDateFormat writes would have to be
// followed here.
void SmSysDateText(const char* digits, char* date, char* time) {
  char text[24];
  UtlDateFormat(digits, text);
  text[18] = '\0';
  std::memcpy(date, text, 9);
  date[9] = '\0';
  std::memcpy(time, text + 10, 8);
  time[8] = '\0';
}

// Answers 0 on success, 1 for an unknown function, 2 for a built-in and 7000065 when memory runs
// out. On success the caller owns both lists and frees them under MEM_APPL_SM; on any other status
// they are null.
int SmGetFuncInfo(const char* name, int* count, int** types, int** arrays) {
  *count = 0;
  *types = nullptr;
  *arrays = nullptr;
  if (SmBltFind(name)) return 2;
  // A function not held in the table is loaded from the libraries.
  const SmFunction* function = SmFuncFind(name);
  if (!function) function = SmFuncLoad(name);
  if (!function) return 1;
  // For an argument symbol value.i is its position from 0, so the count is the highest position
  // plus one, whatever order the symbols are in. Positions 0 and 2 give n = 3.
  int n = 0;
  for (int i = 0; i < function->symbolCount; ++i) {
    const SmValue* p = function->symbols[i];
    if (p->storageClass != SM_CLASS_ARGUMENT && p->storageClass != SM_CLASS_READONLY_ARG) continue;
    if (p->value.i + 1 > n) n = p->value.i + 1;
  }
  // A function without arguments is a success with count 0 and null lists.
  if (n == 0) return 0;
  const unsigned bytes = static_cast<unsigned>(n * sizeof(int));
  int* t = static_cast<int*>(MEM_ALLOC(MEM_APPL_SM, bytes));
  int* a = static_cast<int*>(MEM_ALLOC(MEM_APPL_SM, bytes));
  // One of the two may have been allocated, so it is released before the failure is reported.
  if (!t || !a) {
    if (t) MEM_FREE(MEM_APPL_SM, t);
    if (a) MEM_FREE(MEM_APPL_SM, a);
    return 7000065;
  }
  // A position that no symbol claims keeps type 0 and array flag 0.
  std::memset(t, 0, bytes);
  std::memset(a, 0, bytes);
  for (int i = 0; i < function->symbolCount; ++i) {
    const SmValue* p = function->symbols[i];
    if (p->storageClass != SM_CLASS_ARGUMENT && p->storageClass != SM_CLASS_READONLY_ARG) continue;
    t[p->value.i] = p->dataType & SM_TYPE_MASK;
    a[p->value.i] = p->bounds != nullptr;
  }
  *count = n;
  *types = t;
  *arrays = a;
  return 0;
}

namespace {

// While this is null, SmBltSysPollOption keeps the mode itself in smPollOptionMode.
SmPollOptionHook smPollOptionHook = nullptr;
// The mode while no geometry services keep it.
int smPollOptionMode = 0;

}  // namespace

void SmSetPollOptionHook(SmPollOptionHook hook) { smPollOptionHook = hook; }

// Answers the mode that was in force before the call, and -1 asks without changing it. From mode
// 0, a call with 2 answers 0 and a following call with -1 answers 2. With a hook set, the hook
// gets every value, -1 included, and the local mode is not touched.
void SmBltSysPollOption(int argc, SmValue* argv, SmValue* result) {
  std::int32_t mode;
  if (!SmBltCount(argc, 1) || !SmBltIntArg(argv, 0, &mode)) return;
  if (smPollOptionHook) {
    SmBltResultInt(result, smPollOptionHook(mode));
    return;
  }
  const int before = smPollOptionMode;
  if (mode != -1) smPollOptionMode = mode;
  SmBltResultInt(result, before);
}

void SmBltSysProduct(int argc, SmValue*, SmValue* result) { smSysNoArgsText(argc, result, AppGetProductName()); }
void SmBltSysCompany(int argc, SmValue*, SmValue* result) { smSysNoArgsText(argc, result, AppGetCompanyName()); }
void SmBltSysRelease(int argc, SmValue*, SmValue* result) { smSysNoArgsText(argc, result, AppGetVersion()); }
void SmBltSysMktgNamever(int argc, SmValue*, SmValue* result) { smSysNoArgsText(argc, result, AppGetProductName()); }

void SmBltSysDate(int argc, SmValue*, SmValue* result) {
  char date[16], time[16];
  smSysNow(date, time);
  smSysNoArgsText(argc, result, date);
}

void SmBltSysTime(int argc, SmValue*, SmValue* result) {
  char date[16], time[16];
  smSysNow(date, time);
  smSysNoArgsText(argc, result, time);
}

void SmBltSysClock(int argc, SmValue*, SmValue* result) {
  if (!SmBltCount(argc, 0)) return;
  int h, m, s;
  UtlTime(&h, &m, &s);
  // Seconds of the day: 01:02:03 gives 3600 + 120 + 3 = 3723. Such whole numbers are small enough
  // for a float to hold exactly.
  SmBltResultReal(result, static_cast<float>(h * 3600 + m * 60 + s));
}

// Copies bytes without converting types, and no more than the smaller of the two cells holds: from
// 4 bytes to 8, the last 4 of the target stay as they were.
void SmBltSysMoveRaw(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  if (!SmBltCount(argc, 2)) return;
  SmValue* from = SmSymbResolve(&argv[0]);
  SmValue* to = SmSymbFindTarget(&argv[1]);
  if (!to) {
    SmMsgCodeInt(103, 7000047, 2);
    return;
  }
  const long long a = SmValueDataSize(from), b = SmValueDataSize(to);
  const long long bytes = a < b ? a : b;
  void* dest = SmSymbDataPtr(to);
  const void* src = SmSymbDataPtr(from);
  // Source and target may be the same storage or overlap, which memmove allows and memcpy does
  // not.
  if (bytes > 0 && dest && src) std::memmove(dest, src, static_cast<size_t>(bytes));
}

void SmBltSysArrayHbound(int argc, SmValue* argv, SmValue* result) { smSysBound(argc, argv, result, 1); }
void SmBltSysArrayLbound(int argc, SmValue* argv, SmValue* result) { smSysBound(argc, argv, result, 0); }

// Something that is not an array answers 0 and raises no message.
void SmBltSysArrayNbound(int argc, SmValue* argv, SmValue* result) {
  if (!SmBltCount(argc, 1)) return;
  SmBltResultInt(result, smSysDims(SmSymbResolve(&argv[0])));
}

void SmBltSysHashStat(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char *name, *path;
  if (!SmBltCountRange(argc, 1, 2) || !(name = SmBltStringArg(argv, 0)) || !smSysOptionalName(argc, argv, 1, &path))
    return;
  HashStatsByName(name, 0, path);
}

void SmBltSysProfile(int, SmValue*, SmValue*) {}

void SmBltSysEval(int argc, SmValue* argv, SmValue* result) {
  const char* text;
  if (!SmBltCount(argc, 1) || !(text = SmBltStringArg(argv, 0))) return;
  // The text may be the storage of a variable the statements change.
  std::string statements = text;
  SmValue value;
  SmSymbInit(&value);
  SmExecString(statements.c_str(), &value);
  SmValue* data = SmSymbResolve(&value);
  const int type = data->dataType & SM_TYPE_MASK;
  if (data->bounds) {
    // The cell owns its data: the statement's temporaries take it over.
    *result = *data;
    result->storageClass = SM_CLASS_TEMPORARY;
    // The result is now an unnamed temporary and must no longer pass for the variable the data
    // came from.
    result->index = -1;
    result->name = nullptr;
    result->flags = SM_FLAG_TEMP_COPY;
    if (data->value.p) SmExeTempAdd(1, 5, data->value.p);
    SmExeTempAdd(1, 3, data->bounds);
    // The data and bounds now belong to the temporaries, so the local cell is emptied and
    // SmSymbFree is not run on it; freeing them here would leave result pointing at released
    // memory.
    SmSymbInit(&value);
    return;
  }
  if (type == SM_TYPE_STRING) {
    SmBltResultText(result, static_cast<const char*>(SmSymbDataPtr(data)));
  } else if (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL || type == SM_TYPE_LOGICAL) {
    // The three scalar types share one 32-bit word, which is moved as raw bits and then given its
    // type back. A real 1.0 travels as the integer 1065353216 and is not rounded or converted.
    std::int32_t word;
    std::memcpy(&word, SmSymbDataPtr(data), sizeof word);
    SmBltResultInt(result, word);
    result->dataType = static_cast<std::uint8_t>(type);
  }
  SmSymbFree(&value);
}

void SmBltSysFuncWhere(int argc, SmValue* argv, SmValue* result) {
  const char* name;
  std::int32_t mode = 0;
  if (!SmBltCountRange(argc, 1, 2) || !(name = SmBltStringArg(argv, 0)) || (argc == 2 && !SmBltIntArg(argv, 1, &mode)))
    return;
  SmBltResultInt(result, SmFuncExists(name, mode));
}

// Accepts only a cell flagged as a virtual string; an ordinary string variable gets message
// 7000019.
void SmBltSysFreeString(int argc, SmValue* argv, SmValue* result) {
  if (!SmBltCount(argc, 1)) return;
  SmValue* cell = SmSymbResolve(&argv[0]);
  if (!cell || !(cell->flags & SM_FLAG_VIRTUAL_STRING)) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  SmBltResultInt(result, SmVirtStrFree(cell, 0));
}

void SmBltSysTraceback(int argc, SmValue*, SmValue*) {
  if (!SmBltCount(argc, 0)) return;
  SmTraceback(1);
}

void SmBltSysTrace(int argc, SmValue* argv, SmValue* result) {
  const char* options;
  if (!SmBltCount(argc, 1) || !(options = SmBltStringArg(argv, 0))) return;
  const std::string copy = options;
  // Starts empty, so the answer is an empty text if SmTraceSet writes no status.
  char status[100] = "";
  SmTraceSet(copy.c_str(), status, sizeof status);
  SmBltResultText(result, status);
}

void SmBltSysInput(int argc, SmValue* argv, SmValue* result) {
  const char* name;
  // Stays 0 when the second argument is left out.
  std::int32_t quiet = 0;
  if (!SmBltCountRange(argc, 1, 2) || !(name = SmBltStringArg(argv, 0))) return;
  if (argc == 2 && !SmBltLogicalArg(argv, 1, &quiet)) return;
  const std::string copy = name;
  SmBltResultLogical(result, SmInputFilePush(copy.c_str(), quiet ? 1 : 0) != 0);
}

void SmBltSysStopInput(int argc, SmValue*, SmValue*) {
  if (!SmBltCount(argc, 0)) return;
  const int level = SmInputCurrentLevel();
  // Goes back one level, from 2 to 1 for example. At level 0, or with no input file name, there is
  // nothing to leave and the call does nothing.
  if (level > 0 && SmInputFileName()) SmInputPopTo(level - 1);
}

void SmBltSysLibrary(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char *operation, *names;
  if (!SmBltCount(argc, 2) || !(operation = SmBltStringArg(argv, 0)) || !(names = SmBltStringArg(argv, 1))) return;
  // Both texts are copied before the call, so the library change does not depend on the arguments'
  // storage.
  const std::string op = operation, items = names;
  SmSetLibrary(op.c_str(), items.c_str());
}

void SmBltSysPath(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char *operation, *names;
  if (!SmBltCount(argc, 2) || !(operation = SmBltStringArg(argv, 0)) || !(names = SmBltStringArg(argv, 1))) return;
  const std::string op = operation, items = names;
  SmSetPath(op.c_str(), items.c_str());
}

void SmBltSysErrorCounts(int argc, SmValue* argv, SmValue* result) {
  std::int32_t kind;
  if (!SmBltCount(argc, 1) || !SmBltIntArg(argv, 0, &kind)) return;
  SmBltResultInt(result, SmGetErrCounts(kind));
}

void SmBltSysFunctionDump(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char *name, *path;
  if (!SmBltCountRange(argc, 1, 2) || !(name = SmBltStringArg(argv, 0)) || !smSysOptionalName(argc, argv, 1, &path))
    return;
  SmFuncDumpRequest(name, path);
}

void SmBltSysMemoryDump(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char* path;
  if (!SmBltCountRange(argc, 0, 1) || !smSysOptionalName(argc, argv, 0, &path)) return;
  SmMemoryDumpRequest(path);
}

void SmBltSysGetFuncInfo(int argc, SmValue* argv, SmValue* result) {
  if (!SmBltCount(argc, 4)) return;
  const char* name = SmBltStringArg(argv, 0);
  if (!name) return;
  std::int32_t* count = SmBltIntVariable(argv, 1);
  if (!count) return;
  *count = 0;
  std::string copy = name;
  int n = 0;
  int *types = nullptr, *arrays = nullptr;
  const int status = SmGetFuncInfo(copy.c_str(), &n, &types, &arrays);
  // On failure SmGetFuncInfo hands out no lists, so nothing has to be freed before this return.
  if (status != 0) {
    SmBltResultInt(result, status);
    return;
  }
  // Script argument 3 must be an integer array for the types and argument 4 a logical array for
  // the array flags; k picks the matching pair.
  const int wanted[2] = {SM_TYPE_INTEGER, SM_TYPE_LOGICAL};
  const int* lists[2] = {types, arrays};
  int outcome = 0;
  // With no arguments to report the loop is skipped, and the two target arrays are neither checked
  // nor resized.
  for (int k = 0; k < 2 && n > 0 && outcome == 0; ++k) {
    SmValue* target = SmSymbFindTarget(&argv[2 + k]);
    if (!target || !target->bounds) {
      SmMsgCodeInt(103, 7000075, 3 + k);
      outcome = -1;
      break;
    }
    if ((target->dataType & SM_TYPE_MASK) != wanted[k]) {
      SmMsgCodeInt(103, 7000019, 3 + k);
      outcome = -1;
      break;
    }
    // The target is allocated anew with bounds 1 to n, so script index 1 is the function's first
    // argument.
    const int bounds[2] = {1, n};
    outcome = SmVirtualAllocate(target, 1, bounds);
    if (outcome != 0) break;
    std::memcpy(SmSymbDataPtr(target), lists[k], sizeof(int) * static_cast<size_t>(n));
  }
  if (types) MEM_FREE(MEM_APPL_SM, types);
  if (arrays) MEM_FREE(MEM_APPL_SM, arrays);
  // Below zero no status is answered, as after the messages above. A positive outcome comes from
  // the allocation and is passed on as the status. The script's count stays 0 in both cases and is
  // set only after both lists are stored.
  if (outcome < 0) return;
  if (outcome > 0) {
    SmBltResultInt(result, outcome);
    return;
  }
  *count = n;
  SmBltResultInt(result, 0);
}

void SmBltSysParseCheck(int argc, SmValue* argv, SmValue* result) {
  const char* text;
  if (!SmBltCount(argc, 2) || !(text = SmBltStringArg(argv, 0))) return;
  SmValue* target = SmSymbFindTarget(&argv[1]);
  if (!target || target->dataType != SM_TYPE_STRING || target->bounds) {
    SmMsgCodeInt(103, 7000019, 2);
    return;
  }
  std::string copy = text;
  // One character more than the variable's declared length, for the terminator. The message is
  // built here and stored after the check, so the target may even be the variable that held the
  // checked text.
  std::string message(static_cast<size_t>(target->maxLen) + 1, '\0');
  const int status = SmParseCheck(copy.c_str(), target->maxLen, message.data());
  char* data = static_cast<char*>(SmSymbDataPtr(target));
  if (data) StrCopyN(data, message.c_str(), target->maxLen);
  SmBltResultInt(result, status);
}

void SmBltSysCputime(int argc, SmValue*, SmValue* result) {
  if (!SmBltCount(argc, 0)) return;
  // Milliseconds to seconds: 1500 becomes 1.5.
  SmBltResultReal(result, static_cast<float>(UtlProcessCpuMs() / 1000.0));
}

void SmBltSysClassDump(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char *name, *path;
  if (!SmBltCountRange(argc, 1, 2) || !(name = SmBltStringArg(argv, 0)) || !smSysOptionalName(argc, argv, 1, &path))
    return;
  SmClassDump(name, path);
}

// Answers a reference to the class variable, not a copy of its value: value.ref points at the
// variable itself, and type, length, flags and bounds repeat what it has at this moment. If the
// variable is not found, result is left alone.
void SmBltSysClassGet(int argc, SmValue* argv, SmValue* result) {
  const char *className, *varName;
  if (!SmBltCount(argc, 2) || !(className = SmBltStringArg(argv, 0)) || !(varName = SmBltStringArg(argv, 1))) return;
  SmValue* variable = SmClassGetVar(className, varName);
  if (!variable) return;
  SmSymbInit(result);
  result->storageClass = SM_CLASS_CALLER_REF;
  result->dataType = variable->dataType;
  result->maxLen = variable->maxLen;
  result->flags = variable->flags;
  result->bounds = variable->bounds;
  result->name = variable->name;
  result->value.ref = variable;
}

// Unlike SmBltSysClassGet this hands the variable and the third argument to SmValueCopy. If the
// variable is not found, nothing is stored.
void SmBltSysClassSet(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char *className, *varName;
  if (!SmBltCount(argc, 3) || !(className = SmBltStringArg(argv, 0)) || !(varName = SmBltStringArg(argv, 1))) return;
  SmValue* variable = SmClassGetVar(className, varName);
  if (variable) SmValueCopy(variable, &argv[2]);
}
