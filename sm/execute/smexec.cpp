// Top-level execution of text: statements compiled and run one at a time.
#include "sm/interface/smexec.h"

#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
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
  if (SmLexToken()->kind == SM_TOK_EOS) {
    *needToken = 1;
    return 0;
  }
  SmExecImmediate(0, result);
  return smExecRunStatus == 2 ? 1 : 0;
}

void SmExecString(const char* text, SmValue* result) {
  if (!text) return;  // no terminal or file input to read from
  SmInit();
  const int level = SmInputCurrentLevel();
  if (SmInputPushString(-1, text) != 0) return;
  SmInputSetFlags(1);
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
  smExecOwned = savedOwned;
  SmInputPopTo(level);  // a level that stopped early
  SmSymbFree(&local);
  *needToken = 1;
  *endOfInput = 0;
}
