// Top-level execution of text: statements compiled and run one at a time.
#include "sm/interface/smexec.h"

#include <cstdio>
#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smexpand.h"
#include "utilities/memory/mem.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smdirective.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"

namespace {

int smExecRunStatus = 0;         // 1 compile failed, 2 stop reading
int smExecNested = 0;            // immediate runs in progress
SmValue* smExecOwned = nullptr;  // result cell holding a value written by this run

}  // namespace

void SmExecImmediate(int mode, SmValue* result) {
  SmSymbBeginGlobal();
  SmFunction* record = SmSymbCurrentRecord();
  SmMsgSetCompiling(1);
  record->code = SmCodeInit(SmCodeSizeSetting(), 0);
  record->controlRecords = 0;
  record->stateFlags = SM_FUNC_GLOBAL;
  if (record->code)
    SmCompileStatement();
  else
    SmLexSkipStatement();
  SmMsgSetCompiling(0);
  if (mode == 1) return;

  smExecRunStatus = 0;
  if (SmMsgCompileErrors() > 0) SmMsgSetCompileAbort(1);
  if (SmMsgCompileAbort() || !record->code) {
    smExecRunStatus = 1;
  } else {
    record->code = SmCodeBuffer();
    record->codeLength = SmCodeOffset();
    const unsigned char* code = record->code;
    if (record->codeLength > 5 || (record->codeLength > 0 && code[0] != SM_OPR_STMT_NUMBER)) {
      std::strcpy(record->name, "*temp*");
      ++smExecNested;
      int* endOfInput = SmLexEndOfInput();
      const int savedEnd = *endOfInput;
      SmValue value;
      SmSymbInit(&value);
      SmFuncExecute(record, 0, nullptr, &value);
      --smExecNested;
      *endOfInput = savedEnd;
      // An aborted run has no value.
      if (SmMsgExecAbort()) SmSymbFree(&value);
      if (result && (value.dataType & SM_TYPE_MASK) != SM_TYPE_NONE) {
        if (smExecOwned == result) SmSymbFree(result);
        *result = value;
        smExecOwned = result;
      } else {
        SmSymbFree(&value);
      }
    }
  }
  if (smExecNested == 0) SmSymbEndStatement();
}

int SmExecStatement(SmValue* result) {
  if (SmMsgCompileAbort()) *SmInputStopRequest() = 1;
  SmAbortEnd();
  int* needToken = SmLexNeedToken();
  if (*needToken) {
    SmLexNext();
    *needToken = 0;
  }
  // A directive or marker line is handled here, not compiled as a
  // statement: its errors count against the limit without aborting.
  if (SmCompileSpecialLine() || SmCompileFunction() || SmCompileClass()) return 0;
  if (SmLexToken()->kind == SM_TOK_EOS) {
    *needToken = 1;
    return 0;
  }
  // While compiling into a file only definitions are taken: a statement
  // there is refused, not run.
  if (SmCompileIntoActive()) {
    if (!SmCompileSpecialLine()) SmMsgCode(4, 7000073);
    return 0;
  }
  SmExecImmediate(0, result);
  return smExecRunStatus == 2 ? 1 : 0;
}

namespace {

// Runs the input levels pushed above `level` to their end.
void smExecRunInput(int level, SmValue* result) {
  int* needToken = SmLexNeedToken();
  int* endOfInput = SmLexEndOfInput();
  *needToken = 1;
  *endOfInput = 0;
  SmValue local;
  SmSymbInit(&local);
  SmValue* cell = result ? result : &local;
  SmValue* savedOwned = smExecOwned;
  smExecOwned = nullptr;
  while (!*endOfInput) SmExecStatement(cell);
  // The last value kept for a caller that asked for none is released here.
  if (cell == &local && smExecOwned == &local) SmSymbFree(&local);
  smExecOwned = savedOwned;
  SmInputPopTo(level);
  // A compilation aborted at the end of the text ends with this run; the
  // next run starts clean.
  if (SmMsgCompileAbort()) SmAbortEnd();
  *SmInputStopRequest() = 0;
  SmSymbFree(&local);
  *needToken = 1;
  *endOfInput = 0;
}

}  // namespace

void SmExecString(const char* text, SmValue* result) {
  if (!text) return;  // no terminal or file input to read from
  SmInit();
  const int level = SmInputCurrentLevel();
  if (SmInputPushString(-1, text) != 0) return;
  SmInputSetFlags(1);
  smExecRunInput(level, result);
}

void SmExecText(const char* text, SmValue* result) {
  if (result) SmSymbInit(result);
  char* expanded = (text && std::strchr(text, '`')) ? SmExpandDynamic(text) : nullptr;
  SmExecString(expanded ? expanded : text, result);
  SmDynStrFree(expanded);
}

void SmExecTextNoResult(const char* text) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecText(text, &cell);
  SmSymbFree(&cell);
}

int SmExecFile(const char* path) {
  SmInit();
  const int level = SmInputCurrentLevel();
  if (SmInputPushFile(path) != 0) return -1;
  SmInputSetFlags(1);
  smExecRunInput(level, nullptr);
  return 0;
}

void SmCallScript(const char* name, const SmCallArg* args, SmCallResult* result) {
  SmInit();
  int count = 0;
  while (args && args[count].pointer) ++count;
  SmValue* cells = nullptr;
  if (count > 0) {
    cells = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(count * sizeof(SmValue))));
    if (!cells) {
      SmMsgCode(103, 7000065);
      if (result) result->type = 0;
      return;
    }
  }
  bool ok = true;
  // Cells set up so far: the only ones freed and handed back after a failure.
  int ready = 0;
  for (int i = 0; i < count; ++i, ready = i) {
    const SmCallArg& a = args[i];
    SmValue& c = cells[i];
    SmSymbInit(&c);
    if (a.type == 6) {
      c = *static_cast<SmValue*>(a.pointer);
      continue;
    }
    c.dataType = static_cast<std::uint8_t>(a.type);
    c.maxLen = a.type == SM_TYPE_STRING ? a.maxLength : 0;
    if (a.elementCount > 0) {
      c.bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, 12));
      if (!c.bounds) {
        SmMsgCode(103, 7000065);
        ok = false;
        ready = i;
        break;
      }
      c.bounds[0] = 1;
      c.bounds[1] = 1;
      c.bounds[2] = a.elementCount;
    }
    // Storage class 0: the host's storage, assignable and never freed here.
    if (a.type == SM_TYPE_STRING || a.elementCount > 0) {
      c.storageClass = SM_CLASS_EMPTY;
      c.value.p = a.pointer;
      if (a.type == SM_TYPE_STRING && c.maxLen <= 0)
        c.maxLen = static_cast<std::int32_t>(std::strlen(static_cast<const char*>(a.pointer)));
    } else if (a.byReference > 0) {
      c.storageClass = SM_CLASS_ELEMENT;
      c.value.p = a.pointer;
    } else {
      c.storageClass = SM_CLASS_EMPTY;
      std::memcpy(&c.value.i, a.pointer, 4);
    }
  }
  SmValue out;
  SmSymbInit(&out);
  if (ok) SmCallScriptFunction(name, count, cells, &out);
  if (result) {
    const int type = out.dataType & SM_TYPE_MASK;
    result->type = type;
    if (result->pointer) {
      if (type == SM_TYPE_NONE) {
        std::memset(result->pointer, 0, 4);
      } else {
        const long long size = SmValueDataSize(&out);
        if (size > 0) std::memcpy(result->pointer, SmSymbDataPtr(&out), static_cast<size_t>(size));
      }
    }
  }
  for (int i = 0; i < ready; ++i) {
    if (args[i].type == 6)
      *static_cast<SmValue*>(args[i].pointer) = cells[i];
    else if (cells[i].bounds)
      MEM_FREE(MEM_APPL_SM, cells[i].bounds);
  }
  if (cells) MEM_FREE(MEM_APPL_SM, cells);
  SmSymbFree(&out);
}

int SmParseCheck(const char* text, int size, char* buffer) {
  SmInit();
  auto put = [&](const char* message) {
    if (!buffer || size < 0) return;
    std::snprintf(buffer, static_cast<size_t>(size) + 1, "%s", message);
  };
  put("Invalid");
  if (!text || !*text) return 7000126;
  const int level = SmInputCurrentLevel();
  if (SmInputPushString(-1, text) != 0) return SmMsgFirstCode();
  SmInputSetFlags(1);
  int* needToken = SmLexNeedToken();
  int* endOfInput = SmLexEndOfInput();
  *needToken = 1;
  *endOfInput = 0;
  SmAbortEnd();
  SmMsgSetParseCheck(1);
  SmMsgFirstClear();
  while (!SmMsgCompileAbort() && !*SmInputStopRequest() && !*endOfInput) {
    if (*needToken) {
      SmLexNext();
      *needToken = 0;
    }
    if (SmLexToken()->kind == SM_TOK_EOS) {
      *needToken = 1;
      continue;
    }
    SmExecImmediate(1, nullptr);
    // Inside a running statement its constants and temporaries stay.
    if (smExecNested == 0) SmSymbEndStatement();
  }
  SmInputPopTo(level);
  *needToken = 1;
  *endOfInput = 0;
  SmMsgSetParseCheck(0);
  put(SmMsgFirstText());
  SmAbortEnd();
  return SmMsgFirstCode();
}
