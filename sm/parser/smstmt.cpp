// Statement compiler: empty statements and expression statements.
#include "sm/interface/smmsg.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smlex.h"

void SmCompileStatement() {
  const SmToken* t = SmLexToken();
  if (t->kind == SM_TOK_EOS) return;
  SmCodeEmitInt(SM_OPR_STMT_NUMBER, SmInputLineNumber() * 256 + SmInputNextStatement());
  if (t->kind == SM_TOK_KEYWORD && t->keyword != SM_KW_TRUE && t->keyword != SM_KW_FALSE &&
      t->keyword != SM_KW_WIDGET_NULL) {
    SmMsgCode(4, 7000012);
    return;
  }
  SmCompileExpression();
  if (SmLexToken()->kind != SM_TOK_EOS) SmMsgCode(4, 7000012);
}
