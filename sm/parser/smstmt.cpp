// Statement compiler: the statement dispatcher, the control constructs
// with their jump chains, and function definitions.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smout.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smdirective.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/strings/str.h"

namespace {

// Limits nested loops and switches. An IF enters no block, so it does not count towards this
// depth.
constexpr int SM_BLOCK_DEPTH = 20;

// One open loop or switch. The chain links the jump instructions still waiting for the end of the
// block, -1 meaning none; an empty label means the block was given no name.
struct SmBlock {
  int chain;
  char label[32];
};

struct SmStmtState {
  SmBlock blocks[SM_BLOCK_DEPTH + 1];
  // Number of open blocks and also the subscript of the innermost one. Open blocks occupy slots 1
  // upwards, which is why the array has one slot more than the limit.
  int depth = 0;
  int functionLine = 0;  // line of the FUNCTION statement
  int inFunction = 0;
  // The class being compiled: its CLASSWIDE variables in order of
  // declaration, and those its functions referenced (lower case).
  std::vector<std::string> classDeclared;
  // May hold a name several times, once for each function that used it; it is only searched, so
  // repeats do no harm.
  std::vector<std::string> classReferenced;
};

// One state serves the whole compiler, so the block stack and the class lists are shared by all
// the functions here.
SmStmtState& smStmt() {
  static SmStmtState state;
  return state;
}

const SmToken* stmtTok() { return SmLexToken(); }
bool isChar(char c) { return stmtTok()->kind == SM_TOK_CHAR && stmtTok()->ch == c; }
bool isKeyword(int code) { return stmtTok()->kind == SM_TOK_KEYWORD && stmtTok()->keyword == code; }

// Reports a token that should have ended the statement but does not consume it; the caller decides
// whether to emit its closing instruction.
bool smStmtEnd() {
  if (stmtTok()->kind == SM_TOK_EOS) return true;
  SmMsgCodeToken(4, 7000036);
  return false;
}

// "(" condition ")".
bool smStmtCondition() {
  if (!isChar('(')) {
    SmMsgCodeToken(4, 7000098);
    return false;
  }
  SmLexNext();
  // Compiling starts at the current token and leaves the one after the expression current, so the
  // closing parenthesis can be tested directly.
  SmCompileExpression();
  if (!isChar(')')) {
    SmMsgCodeToken(4, 7000101);
    return false;
  }
  SmLexNext();
  return true;
}

// Optional label after a loop or switch header.
void smStmtLabel(char* label) {
  label[0] = '\0';
  if (stmtTok()->kind == SM_TOK_IDENT) {
    StrCopyN(label, stmtTok()->text, 31);
    SmLexNext();
  }
}

void smStmtEnterBlock(const char* label) {
  SmStmtState& s = smStmt();
  // At the limit the depth stays at 20, which keeps the writes below inside the array.
  if (s.depth >= SM_BLOCK_DEPTH)
    SmMsgCode(5, 7000072);
  else
    ++s.depth;
  s.blocks[s.depth].chain = -1;
  StrCopyN(s.blocks[s.depth].label, label, 31);
  // Counts the blocks a function enters in all, not how deep they nest: leaving a block does not
  // lower it, and SmCompileFunction sets it to 0.
  ++SmSymbCurrentRecord()->controlRecords;
}

void smStmtLeaveBlock() {
  SmStmtState& s = smStmt();
  if (s.depth > 0) --s.depth;
}

// Compiles statements until one of the stop keywords begins a statement;
// returns that keyword, or 0 when the compilation aborted or the input
// ended.
int smStmtBody(const char* expected, std::initializer_list<int> stops, bool checkEnd = true) {
  for (;;) {
    if (SmMsgCompileAbort()) return 0;
    // A compiled statement leaves its end-of-statement token current, so this read moves to the
    // first token of the next one.
    SmLexNext();
    if (stmtTok()->kind == SM_TOK_EOS) {
      if (*SmLexEndOfInput()) {
        // An input that ended inside the definition has been reported.
        if (!SmMsgCompileAbort()) SmMsgCodeText(4, 7000010, expected);
        // Setting the abort makes the enclosing bodies return 0 as well, so nested constructs do
        // not each report the same missing end.
        SmMsgSetCompileAbort(1);
        return 0;
      }
      continue;
    }
    // The stop keyword stays the current token, and the caller must read past it. Stops are tested
    // before the check for stray END keywords, since most stops are END keywords themselves.
    if (stmtTok()->kind == SM_TOK_KEYWORD)
      for (int stop : stops)
        if (stmtTok()->keyword == stop) return stop;
    if (checkEnd && SmCheckEndKeyword(expected)) return 0;
    SmCompileStatement();
  }
}

// The line times 256 plus the statement's place on it; a line past SM_LINE_MOST (a text of more
// lines after a marker) is held there.
int smStmtNumber() {
  SmStmtState& s = smStmt();
  int line = SmInputLineNumber();
  if (s.inFunction && !SmInputFileName()) line = line - s.functionLine + 1;
  const long long number = std::min<long long>(line, SM_LINE_MOST) * 256 + SmInputNextStatement();
  return static_cast<int>(std::min<long long>(number, INT32_MAX));
}

void smStmtIf() {
  SmLexNext();
  // endChain gathers the jump at the end of each arm, all bound for END IF; lastTest is the one
  // test whose false branch has no target yet.
  int endChain = -1, lastTest = -1;
  bool first = true;
  int stop = 0;
  for (;;) {
    if (!smStmtCondition()) return;
    if (!isKeyword(SM_KW_THEN)) {
      SmMsgCodeToken(4, 7000103);
      return;
    }
    SmLexNext();
    // A statement on the same line as THEN makes the short form, which takes no ELSE and no END
    // IF. It is accepted after the first test only, not after an ELSE IF.
    if (stmtTok()->kind != SM_TOK_EOS) {
      if (!first) {
        SmMsgCodeToken(4, 7000036);
        return;
      }
      const int test = SmCodeOffset();
      SmCodeEmitInt(SM_OPR_IF_THEN, -1);
      SmCompileStatement();
      const int end = SmCodeOffset();
      SmCodeEmitInt(SM_OPR_END_THEN, -1);
      // The false branch of the test and the jump ending the arm are both settled here, just
      // before the END IF instruction is emitted.
      SmCodePatch(test, -1);
      SmCodePatch(end, -1);
      SmCodeEmit(SM_OPR_END_IF);
      return;
    }
    lastTest = SmCodeOffset();
    SmCodeEmitInt(first ? SM_OPR_IF_THEN : SM_OPR_ELSE_IF_THEN, -1);
    stop = smStmtBody("END IF", {SM_KW_ELSE, SM_KW_ELSE_IF, SM_KW_END_IF});
    if (!stop) return;
    const int end = SmCodeOffset();
    SmCodeEmitInt(SM_OPR_END_THEN, -1);
    SmCodeChainAppend(&endChain, end);
    if (stop != SM_KW_ELSE_IF) break;
    // The previous test, when false, continues here, where the code of the next condition begins.
    SmCodePatch(lastTest, -1);
    first = false;
    SmLexNext();
  }
  // With no further test to follow, the last false branch leads to the ELSE instruction if there
  // is one, otherwise to the END IF instruction.
  SmCodePatch(lastTest, -1);
  if (stop == SM_KW_ELSE) {
    SmLexNext();
    if (!smStmtEnd()) return;
    SmCodeEmit(SM_OPR_ELSE);
    stop = smStmtBody("END IF", {SM_KW_END_IF});
    if (!stop) return;
  }
  if (stop != SM_KW_END_IF) {
    SmMsgCodeToken(4, 7000086);
    return;
  }
  SmLexNext();
  if (!smStmtEnd()) return;
  SmCodeChainResolve(endChain, -1);
  SmCodeEmit(SM_OPR_END_IF);
}

void smStmtWhile() {
  SmLexNext();
  // Taken before the condition is compiled, because END WHILE must jump back to evaluate it again
  // and not merely to the WHILE instruction.
  const int condition = SmCodeOffset();
  if (!smStmtCondition()) return;
  char label[32];
  smStmtLabel(label);
  if (!smStmtEnd()) return;
  // The block is entered after the header has been accepted, so the early returns above need no
  // matching leave.
  smStmtEnterBlock(label);
  const int at = SmCodeOffset();
  SmCodeEmitInt(SM_OPR_WHILE, -1);
  const int stop = smStmtBody("END WHILE", {SM_KW_END_WHILE});
  if (stop) {
    SmLexNext();
    if (smStmtEnd()) {
      SmCodePatch(at, -1);
      // BREAK and CONTINUE share this chain, so both get the offset of the end instruction; their
      // opcodes are what distinguishes them.
      SmCodeChainResolve(smStmt().blocks[smStmt().depth].chain, -1);
      SmCodeEmitInt(SM_OPR_END_WHILE, condition);
    }
  }
  smStmtLeaveBlock();
}

void smStmtRepeat() {
  SmLexNext();
  const int start = SmCodeOffset();
  char label[32];
  smStmtLabel(label);
  if (!smStmtEnd()) return;
  smStmtEnterBlock(label);
  SmCodeEmit(SM_OPR_REPEAT);
  // The check for stray END keywords is switched off here; such a keyword goes on to the statement
  // compiler instead, which does not set the abort by itself.
  const int stop = smStmtBody("UNTIL", {SM_KW_UNTIL}, false);
  if (stop) {
    // Resolved before END REPEAT is emitted, so the jumps lead to that instruction, which stands
    // ahead of the UNTIL condition.
    SmCodeChainResolve(smStmt().blocks[smStmt().depth].chain, -1);
    const int at = SmCodeOffset();
    SmCodeEmitInt(SM_OPR_END_REPEAT, -1);
    SmLexNext();
    if (smStmtCondition() && smStmtEnd()) {
      SmCodeEmitInt(SM_OPR_UNTIL, start);
      // Patched after UNTIL has been emitted, so the jump in END REPEAT leads past the condition
      // and out of the loop.
      SmCodePatch(at, -1);
    }
  }
  smStmtLeaveBlock();
}

// The loop variable of FOR or LIST; its id, or -1 after a message.
int smStmtLoopVariable(int notIdentifier) {
  if (stmtTok()->kind != SM_TOK_IDENT) {
    SmMsgCodeToken(4, notIdentifier);
    return -1;
  }
  // Symbols of the function being compiled come before class variables of the same name. An
  // undeclared name is refused, since a loop does not create its variable.
  SmValue* symbol = SmSymbFind(stmtTok()->text);
  if (!symbol) symbol = SmClassFindSymbol(stmtTok()->text);
  if (!symbol || symbol->storageClass == SM_CLASS_UNDECLARED) {
    SmMsgCodeName(5, 7000120, stmtTok()->text);
    return -1;
  }
  // The flag is set by hand as no expression compiles this name; smStmtClassNoteSymbols relies on
  // it to see a class variable as used.
  symbol->flags |= SM_FLAG_REFERENCED;
  SmLexNext();
  return symbol->index;
}

// The rest of a FOR or LIST header from its closing parenthesis, then the
// body up to `endText`. The end instruction jumps back to `back`, or to the
// loop instruction when `back` is -1.
void smStmtLoopBlock(int loopOp, const char* endText, int endKeyword, int endOp, int back) {
  if (!isChar(')')) {
    SmMsgCodeToken(4, 7000101);
    return;
  }
  SmLexNext();
  char label[32];
  smStmtLabel(label);
  if (!smStmtEnd()) return;
  smStmtEnterBlock(label);
  const int at = SmCodeOffset();
  SmCodeEmitInt(loopOp, -1);
  const int stop = smStmtBody(endText, {endKeyword});
  if (stop) {
    SmLexNext();
    if (smStmtEnd()) {
      SmCodePatch(at, -1);
      SmCodeChainResolve(smStmt().blocks[smStmt().depth].chain, -1);
      // FOR returns to its loop instruction, so its start, limit and step are not compiled into
      // the repeated part. LIST passes an earlier offset to go through its items again.
      SmCodeEmitInt(endOp, back < 0 ? at : back);
    }
  }
  smStmtLeaveBlock();
}

void smStmtFor() {
  SmLexNext();
  if (!isChar('(')) {
    SmMsgCodeToken(4, 7000098);
    return;
  }
  SmLexNext();
  const int id = smStmtLoopVariable(7000089);
  if (id < 0) return;
  // The order in the code is variable, start value, FOR INIT, limit, FOR TO, then step and FOR BY
  // if written, then FOR and the body. Without BY no step instruction is emitted.
  SmCodeEmitShort(SM_OPR_FOR_EQUAL, id);
  if (!isChar('=')) {
    SmMsgCodeToken(4, 7000088);
    return;
  }
  SmLexNext();
  SmCompileExpression();
  SmCodeEmit(SM_OPR_FOR_INIT);
  if (!isKeyword(SM_KW_TO)) {
    SmMsgCodeToken(4, 7000090);
    return;
  }
  SmLexNext();
  SmCompileExpression();
  SmCodeEmit(SM_OPR_FOR_TO);
  if (isKeyword(SM_KW_BY)) {
    SmLexNext();
    SmCompileExpression();
    SmCodeEmit(SM_OPR_FOR_BY);
  }
  smStmtLoopBlock(SM_OPR_FOR, "END FOR", SM_KW_END_FOR, SM_OPR_END_FOR, -1);
}

void smStmtList() {
  SmLexNext();
  if (!isChar('(')) {
    SmMsgCodeToken(4, 7000098);
    return;
  }
  SmLexNext();
  const int id = smStmtLoopVariable(7000097);
  if (id < 0) return;
  SmCodeEmitShort(SM_OPR_LIST_INIT, id);
  // END LIST jumps back here, behind LIST INIT, so the initial setup is not repeated on later
  // passes.
  const int equal = SmCodeOffset();
  SmCodeEmit(SM_OPR_LIST_EQUAL);
  if (!isChar('=')) {
    SmMsgCodeToken(4, 7000096);
    return;
  }
  SmLexNext();
  for (;;) {
    const int next = SmCodeOffset();
    SmCodeEmitInt(SM_OPR_LIST_NEXT, -1);
    SmCompileExpression();
    SmCodeEmit(SM_OPR_LIST_EXPR);
    // Each LIST NEXT gets the offset just behind its own item, so an item can be passed over
    // without evaluating its expression. For two items the code holds two such pairs of LIST NEXT
    // and LIST EXPR before LIST.
    SmCodePatch(next, -1);
    if (!isChar(',')) break;
    SmLexNext();
  }
  smStmtLoopBlock(SM_OPR_LIST, "END LIST", SM_KW_END_LIST, SM_OPR_END_LIST, equal);
}

void smStmtSwitch() {
  SmLexNext();
  if (!smStmtCondition()) return;
  char label[32];
  smStmtLabel(label);
  if (!smStmtEnd()) return;
  smStmtEnterBlock(label);
  SmCodeEmit(SM_OPR_SWITCH);
  // Nested blocks use deeper slots and are closed by the time an arm ends, so this number keeps
  // naming the SWITCH's own chain.
  const int depth = smStmt().depth;
  // Empty statements and marker and directive lines come before the first arm.
  do {
    SmLexNext();
  } while ((stmtTok()->kind == SM_TOK_EOS && !*SmLexEndOfInput()) || SmCompileSpecialLine());
  int stop = stmtTok()->kind == SM_TOK_KEYWORD ? stmtTok()->keyword : 0;
  while (stop == SM_KW_CASE) {
    SmLexNext();
    if (!isChar('(')) {
      SmMsgCodeToken(4, 7000098);
      break;
    }
    SmLexNext();
    // CASE (1, 2) emits CASE EXPR after each value and a single CASE after the last, so one body
    // serves the whole list.
    for (;;) {
      SmCompileExpression();
      SmCodeEmit(SM_OPR_CASE_EXPR);
      if (!isChar(',')) break;
      SmLexNext();
    }
    if (!isChar(')')) {
      SmMsgCodeToken(4, 7000101);
      break;
    }
    SmLexNext();
    if (!smStmtEnd()) break;
    const int test = SmCodeOffset();
    SmCodeEmitInt(SM_OPR_CASE, -1);
    stop = smStmtBody("END SWITCH", {SM_KW_CASE, SM_KW_DEFAULT, SM_KW_END_SWITCH});
    const int end = SmCodeOffset();
    SmCodeEmitInt(SM_OPR_END_CASE, -1);
    // The jump at the end of an arm joins the chain BREAK uses, so a finished arm and a BREAK
    // reach the same END SWITCH instruction.
    SmCodeChainAppend(&smStmt().blocks[depth].chain, end);
    // A CASE that does not match goes on behind the END CASE of its arm, where the next arm,
    // DEFAULT or END SWITCH follows.
    SmCodePatch(test, -1);
  }
  if (stop == SM_KW_DEFAULT) {
    SmLexNext();
    if (smStmtEnd()) {
      SmCodeEmit(SM_OPR_DEFAULT);
      stop = smStmtBody("END SWITCH", {SM_KW_END_SWITCH});
    } else {
      // The message has been given already; 0 keeps the test below from adding a second one.
      stop = 0;
    }
  }
  if (stop == SM_KW_END_SWITCH) {
    SmLexNext();
    if (smStmtEnd()) {
      SmCodeChainResolve(smStmt().blocks[depth].chain, -1);
      SmCodeEmit(SM_OPR_END_SWITCH);
    }
  } else if (stop) {
    SmMsgCodeToken(4, 7000036);
  }
  smStmtLeaveBlock();
}

// Serves BREAK and CONTINUE alike. The jump is emitted without a target and hung on the chain of
// the chosen block, which sets the target when its end is compiled.
void smStmtBreak(int opcode) {
  SmStmtState& s = smStmt();
  SmLexNext();
  if (s.depth == 0) {
    SmMsgCode(4, 7000134);
    return;
  }
  int level = s.depth;
  if (stmtTok()->kind == SM_TOK_IDENT) {
    level = 0;
    // The search runs from the outermost block inwards and stops at the first match, so of two
    // nested blocks with the same label the outer one is meant. Letter case is ignored.
    for (int d = 1; d <= s.depth && !level; ++d)
      if (StrCmpNoCase(s.blocks[d].label, stmtTok()->text) == 0) level = d;
    if (!level) {
      SmMsgCodeName(5, 7000049, stmtTok()->text);
      return;
    }
    SmLexNext();
  }
  if (!smStmtEnd()) return;
  const int at = SmCodeOffset();
  SmCodeEmitInt(opcode, -1);
  SmCodeChainAppend(&s.blocks[level].chain, at);
}

void smStmtReturn() {
  SmLexNext();
  if (stmtTok()->kind == SM_TOK_EOS) {
    SmCodeEmit(SM_OPR_RETURN_VOID);
    return;
  }
  SmCompileExpression();
  if (smStmtEnd()) SmCodeEmit(SM_OPR_RETURN_EXPR);
}

void smStmtDump() {
  SmLexNext();
  // DUMP without a list emits nothing beyond its statement number, and a comma at the end of the
  // list is accepted.
  while (stmtTok()->kind != SM_TOK_EOS) {
    SmCompileExpression();
    SmCodeEmit(SM_OPR_DUMP);
    if (!isChar(',')) break;
    SmLexNext();
  }
  smStmtEnd();
}

void smStmtOn() {
  SmLexNext();
  if (stmtTok()->kind != SM_TOK_IDENT) {
    SmMsgCodeToken(4, 7000092);
    return;
  }
  SmValue* symbol = SmSymbFind(stmtTok()->text);
  if (!symbol) symbol = SmClassFindSymbol(stmtTok()->text);
  // An unknown name is entered as undeclared instead of being refused, because the ON instruction
  // needs a symbol index for its operand.
  if (!symbol) symbol = SmSymbCreate(stmtTok()->text, SM_TYPE_NONE, SM_CLASS_UNDECLARED);
  if (!symbol) return;
  SmCodeEmitShort(SM_OPR_ON, symbol->index);
  SmLexNext();
  smStmtEnd();
}

void smStmtUiEmitText(int opcode, const std::string& text) {
  SmCodeEmitText16(opcode, static_cast<int>(text.size()), text.data());
}

// A user-interface command line: literal pieces and back-quoted
// expressions whose values are put into the command text at run time.
void smStmtUiLine() {
  // Copied because compiling a back-quoted expression pushes another input level and reads from it
  // while this line is still being scanned.
  const std::string line = SmLexUiLine() ? SmLexUiLine() : "";
  std::string literal;
  // Tells whether an instruction has opened the command text yet: the first piece uses a starting
  // opcode, later literals the appending one. The line "list `x` b" gives SS "list ", the
  // expression, EXP, AS " b" and EXE.
  bool started = false;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c != '`') {
      literal.push_back(c);
      ++i;
      continue;
    }
    // Two back quotes in a row stand for one literal back quote and open no expression.
    if (i + 1 < line.size() && line[i + 1] == '`') {
      if (!literal.empty()) {
        smStmtUiEmitText(started ? SM_OPR_UI_CMD_AS : SM_OPR_UI_CMD_SS, literal);
        literal.clear();
        started = true;
      }
      smStmtUiEmitText(started ? SM_OPR_UI_CMD_AS : SM_OPR_UI_CMD_SS, "`");
      started = true;
      i += 2;
      continue;
    }
    if (!literal.empty()) {
      smStmtUiEmitText(started ? SM_OPR_UI_CMD_AS : SM_OPR_UI_CMD_SS, literal);
      literal.clear();
    } else if (!started) {
      // The command begins with an expression, so there is no first literal to open it and this
      // instruction takes that part.
      SmCodeEmit(SM_OPR_UI_CMD_SNS);
    }
    started = true;
    const size_t close = line.find('`', i + 1);
    if (close == std::string::npos) {
      SmMsgCode(5, 7000083);
      // The pieces emitted so far are still closed with EXE, although the missing back quote has
      // been reported.
      SmCodeEmit(SM_OPR_UI_CMD_EXE);
      SmLexEndLine();
      return;
    }
    const std::string expression = " " + line.substr(i + 1, close - i - 1);
    // Remembered so that the pushed level is dropped even when the expression leaves part of its
    // text unread.
    const int level = SmInputCurrentLevel();
    if (SmInputPushString(-1, expression.c_str()) == 0) {
      SmLexNext();
      SmCompileExpression();
      SmInputPopTo(level);
    }
    SmCodeEmit(SM_OPR_UI_CMD_EXP);
    i = close + 1;
  }
  if (!started) {
    // A line without back quotes becomes one instruction holding the whole text.
    smStmtUiEmitText(SM_OPR_UI_COMMAND, literal);
  } else {
    if (!literal.empty()) smStmtUiEmitText(SM_OPR_UI_CMD_AS, literal);
    SmCodeEmit(SM_OPR_UI_CMD_EXE);
  }
  SmLexEndLine();
}

// Scope words before a declaration; 1 when a declaration was compiled.
int smStmtDeclaration() {
  int scope = 0;
  // Several scope words may stand in a row and the last one counts. They are consumed even when no
  // declaration follows.
  while (stmtTok()->kind == SM_TOK_KEYWORD &&
         (stmtTok()->keyword == SM_KW_GLOBAL || stmtTok()->keyword == SM_KW_LOCAL ||
          stmtTok()->keyword == SM_KW_STATIC || stmtTok()->keyword == SM_KW_READONLY ||
          stmtTok()->keyword == SM_KW_CLASSWIDE)) {
    scope = stmtTok()->keyword;
    SmLexNext();
  }
  // A declaration can emit code of its own; comparing offsets shows whether it did, and only then
  // is a statement number added.
  const int before = SmCodeOffset();
  if (!SmCompileDeclarationList(scope)) return 0;
  if (SmCodeOffset() != before) SmCodeEmitInt(SM_OPR_STMT_NUMBER, smStmtNumber());
  return 1;
}

}  // namespace

int SmCheckEndKeyword(const char* expected) {
  // The range test depends on the END keywords having consecutive codes, 11 for END CLASS to 17
  // for END WHILE; a keyword placed among them would be taken for one.
  if (stmtTok()->kind != SM_TOK_KEYWORD || stmtTok()->keyword < SM_KW_END_CLASS || stmtTok()->keyword > SM_KW_END_WHILE)
    return 0;
  SmMsgCodeText(4, 7000010, expected);
  SmMsgSetCompileAbort(1);
  return 1;
}

namespace {

void smStmtCompile();

}  // namespace

// The enter and leave calls must stay paired. The work sits in a separate function so that its
// many early returns cannot skip the leave.
void SmCompileStatement() {
  // Blocks nest statements in statements.
  if (!SmCompileEnter()) return;
  smStmtCompile();
  SmCompileLeave();
}

namespace {

void smStmtCompile() {
  const SmToken* t = stmtTok();
  if (t->kind == SM_TOK_EOS) return;
  if (SmLexUiLine()) {
    SmCodeEmitInt(SM_OPR_STMT_NUMBER, smStmtNumber());
    smStmtUiLine();
    return;
  }
  if (SmCompileSpecialLine()) return;
  if (smStmtDeclaration()) return;
  // A scope word alone on its line has been consumed by now, leaving nothing to number or compile.
  if (t->kind == SM_TOK_EOS) return;
  SmCodeEmitInt(SM_OPR_STMT_NUMBER, smStmtNumber());
  if (isChar('>')) {
    // A recorded statement: its calls are written to the record.
    SmLexNext();
    SmCompileSetRecorded(1);
    // The nested call compiles the rest of the line as a full statement, with its own number, and
    // the recording is switched off again after it.
    SmCompileStatement();
    SmCompileSetRecorded(0);
    return;
  }
  if (t->kind == SM_TOK_KEYWORD) {
    switch (t->keyword) {
      case SM_KW_BREAK:
        smStmtBreak(SM_OPR_BREAK);
        return;
      case SM_KW_CONTINUE:
        smStmtBreak(SM_OPR_CONTINUE);
        return;
      case SM_KW_DUMP:
        smStmtDump();
        return;
      case SM_KW_FOR:
        smStmtFor();
        return;
      case SM_KW_IF:
        smStmtIf();
        return;
      case SM_KW_LIST:
        smStmtList();
        return;
      case SM_KW_ON:
        smStmtOn();
        return;
      case SM_KW_REPEAT:
        smStmtRepeat();
        return;
      case SM_KW_RETURN:
        smStmtReturn();
        return;
      case SM_KW_SWITCH:
        smStmtSwitch();
        return;
      case SM_KW_WHILE:
        smStmtWhile();
        return;
      // These keywords are values that can begin an expression, so they leave the switch and are
      // compiled below.
      case SM_KW_TRUE:
      case SM_KW_FALSE:
      case SM_KW_WIDGET_NULL:
        break;
      default:
        SmMsgCodeToken(4, 7000012);
        return;
    }
  }
  SmCompileExpression();
  if (stmtTok()->kind != SM_TOK_EOS) SmMsgCodeToken(4, 7000012);
}

// Gives class variable names one spelling for comparison; null becomes an empty string. The cast
// to unsigned char is required because tolower is undefined for negative values.
std::string smStmtLower(const char* name) {
  std::string key(name ? name : "");
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Notes the class variables among the symbols being compiled: those a
// CLASSWIDE declaration of the class made (`declared`), or those a member
// function referenced.
void smStmtClassNoteSymbols(bool referencedOnly) {
  SmStmtState& s = smStmt();
  // Outside a class there is nothing to note, so SmCompileFunction can call this for any function.
  if (!SmClassCompiling()[0]) return;
  SmValue** cells = SmSymbCompileCells();
  for (int i = 0; i < SmSymbCount(); ++i) {
    const SmValue* cell = cells[i];
    if (cell->storageClass != SM_CLASS_CLASSWIDE_REF || !cell->name) continue;
    const std::string key = smStmtLower(cell->name);
    if (!referencedOnly) {
      // A declared name is kept once, so an unused variable is reported once at the end of the
      // class.
      if (std::find(s.classDeclared.begin(), s.classDeclared.end(), key) == s.classDeclared.end())
        s.classDeclared.push_back(key);
    } else if (cell->flags & SM_FLAG_REFERENCED) {
      s.classReferenced.push_back(key);
    }
  }
}

// CLASSWIDE declarations between the functions of a class: the class
// variables are made in a scope of their own, which then ends.
void smStmtClassDeclaration() {
  SmLexNext();
  SmSymbBeginFunction();
  SmFunction* record = SmSymbCurrentRecord();
  // The declaration runs as if in a function, so it gets a code buffer of its own for whatever it
  // emits.
  record->code = SmCodeInit(SmCodeSizeSetting(), 0);
  if (!SmCompileDeclarationList(SM_KW_CLASSWIDE)) SmMsgCodeToken(4, 7000099);
  // The names must be copied before the scope is closed in the next step, as they are read from
  // the symbols being compiled.
  smStmtClassNoteSymbols(false);
  SmSymbEndFunction(1);
  SmSymbBeginGlobal();
}

}  // namespace

int SmCompileInFunction() { return smStmt().inFunction; }

// Returns 0 with the token untouched when no class begins here, so the caller can try something
// else; once CLASS was seen it returns 1, even after an error.
int SmCompileClass() {
  if (!isKeyword(SM_KW_CLASS)) return 0;
  SmLexNext();
  if (stmtTok()->kind != SM_TOK_IDENT) {
    SmMsgCodeToken(4, 7000094);
    return 1;
  }
  char name[32];
  StrCopyN(name, stmtTok()->text, 31);
  SmLexNext();
  if (stmtTok()->kind != SM_TOK_EOS) {
    SmMsgCodeName(4, 7000036, name);
    return 1;
  }
  // From here until the name is set back to empty, SmCompileFunction treats each function as a
  // member and puts the class name before its own.
  SmClassSetCompiling(name);
  SmStmtState& s = smStmt();
  s.classDeclared.clear();
  s.classReferenced.clear();
  bool ended = false;
  for (;;) {
    if (SmMsgCompileAbort()) break;
    SmLexNext();
    if (stmtTok()->kind == SM_TOK_EOS) {
      if (*SmLexEndOfInput()) break;
      continue;
    }
    if (SmCompileSpecialLine()) continue;
    if (isKeyword(SM_KW_END_CLASS)) {
      ended = true;
      SmLexNext();
      smStmtEnd();
      break;
    }
    // Returns 1 whenever it saw FUNCTION, even if that function failed, so the loop goes on unless
    // the abort was set.
    if (SmCompileFunction()) continue;
    if (isKeyword(SM_KW_CLASSWIDE)) {
      smStmtClassDeclaration();
      continue;
    }
    SmMsgCodeToken(4, 7000099);
  }
  if (!ended) SmMsgCodeName(4, 7000084, name);
  SmClassSetCompiling("");
  // The class ends: a class variable none of its functions used is
  // reported, the last declared first, unless the compilation failed.
  if (ended && !SmMsgCompileAbort())
    for (auto it = s.classDeclared.rbegin(); it != s.classDeclared.rend(); ++it)
      if (std::find(s.classReferenced.begin(), s.classReferenced.end(), *it) == s.classReferenced.end())
        SmMsgCodeName(201, 7000140, it->c_str());
  s.classDeclared.clear();
  s.classReferenced.clear();
  return 1;
}

// Returns 0 without side effects unless the token is FUNCTION. Otherwise it opens a symbol scope,
// compiles the body, installs or writes the result, and goes back to the global scope on every
// path.
int SmCompileFunction() {
  if (!isKeyword(SM_KW_FUNCTION)) return 0;
  SmStmtState& s = smStmt();
  SmMsgSetCompiling(1);
  SmSymbBeginFunction();
  SmFunction* record = SmSymbCurrentRecord();
  record->code = SmCodeInit(SmCodeSizeSetting(), 0);
  record->controlRecords = 0;
  record->stateFlags = 0;
  s.depth = 0;
  SmLexNext();
  if (stmtTok()->kind != SM_TOK_IDENT) {
    SmMsgCodeToken(4, 7000093);
    SmSymbEndFunction(1);
    SmSymbBeginGlobal();
    SmMsgSetCompiling(0);
    return 1;
  }
  // A class member is named class name, ".", member name.
  const char* className = SmClassCompiling();
  char qualified[80];
  if (className[0])
    std::snprintf(qualified, sizeof qualified, "%.31s.%.31s", className, stmtTok()->text);
  else
    StrCopyN(qualified, stmtTok()->text, 31);
  // The joined name is cut to 31 characters too: a class name of 20 and a member name of 15 make
  // 36 with the point, so the last 5 are lost.
  StrCopyN(record->name, qualified, 31);
  char name[32];
  StrCopyN(name, record->name, 31);
  // A clash with a built-in function is reported but does not stop the compilation here. Members
  // are exempt, as they carry the class name in front.
  if (!className[0] && SmBltFind(name)) SmMsgCodeName(3, 7000125, name);
  char line[64];
  std::snprintf(line, sizeof line, "Compiling: %s", name);
  SmOutInfo(line);
  // Must be set before the body is compiled, as smStmtNumber counts lines from it.
  s.functionLine = SmInputLineNumber();
  s.inFunction = 1;
  SmLexNext();
  if (isChar('(')) {
    SmLexNext();
    int position = 0;
    while (!isChar(')')) {
      if (stmtTok()->kind != SM_TOK_IDENT) {
        SmMsgCodeName(4, 7000091, name);
        break;
      }
      SmValue* argument = SmSymbCreate(stmtTok()->text, SM_TYPE_NONE, SM_CLASS_ARGUMENT);
      // An argument's value holds its place in the list, counted from 0: for (a, b) a gets 0 and b
      // gets 1.
      if (argument) argument->value.i = position;
      ++position;
      SmLexNext();
      if (isChar(',')) {
        SmLexNext();
        continue;
      }
      if (!isChar(')')) SmMsgCodeName(4, 7000101, name);
      break;
    }
    if (isChar(')')) SmLexNext();
  }
  int stop = 0;
  if (smStmtEnd()) stop = smStmtBody("END FUNCTION", {SM_KW_END_FUNCTION});
  // A definition that ends in an input it did not begin in is never
  // installed.
  if (stop && SmInputTakeFunctionEnd()) SmMsgCode(6, 7000110);
  if (stop) {
    SmLexNext();
    smStmtEnd();
  }
  record = SmSymbCurrentRecord();
  const int count = SmSymbCount();
  SmValue** cells = SmSymbCompileCells();
  // Checked after the body because the declarations that give arguments their types stand there,
  // and before the error count is read below.
  for (int i = 0; i < count; ++i) {
    const SmValue* cell = cells[i];
    if ((cell->storageClass == SM_CLASS_ARGUMENT || cell->storageClass == SM_CLASS_READONLY_ARG) &&
        (cell->dataType & SM_TYPE_MASK) == SM_TYPE_NONE)
      SmMsgCodeName(5, 7000119, cell->name);
  }
  record->codeLength = SmCodeOffset();
  record->code = SmCodeBuffer();
  record->revision = SM_FUNC_REVISION | (SmSecureOption() ? SM_FUNC_SECURE_BIT : 0);
  const std::time_t now = std::time(nullptr);
  std::strftime(record->compileTime, sizeof record->compileTime, "%y%m%d%H%M%S", std::localtime(&now));
  // Three ways to fail: the body never reached END FUNCTION, the compilation was aborted, or
  // errors were counted although the end was reached.
  const bool failed = !stop || SmMsgCompileAbort() || SmMsgCompileErrors() > 0;
  bool aborted = failed;
  if (failed) {
    SmMsgSetCompileAbort(1);
  } else {
    record->symbols = cells;
    record->symbolCount = count;
    // While compiling into a file, the function goes to the file instead;
    // otherwise the one of that name held in memory gives way to it.
    if (!SmCompileIntoActive()) {
      // Statics are taken over from the function in memory before it is cleared; in the reverse
      // order there would be nothing left to take them from.
      SmFuncTakeStatics(SmFuncFind(name), record);
      SmClearMemoryFunction(name);
    }
    SmFunction* installed = nullptr;
    // The two results have opposite senses: writing to the file succeeds with 0, installing
    // succeeds with a pointer that is not null.
    if (SmCompileIntoActive() ? SmCompileIntoWrite(record) != 0 : !(installed = SmFuncInstall(1, record))) {
      SmMsgSetCompileAbort(1);
      aborted = true;
    } else {
      // A function written to a file leaves installed null, so the dump is made only for one
      // installed in memory.
      if (installed && SmDirIdebug().fdump) SmFuncDump(installed);
      std::snprintf(line, sizeof line, "  Compiled: %s", name);
      SmOutInfo(line);
    }
  }
  // Has to come before the scope ends, while the symbols can still be read; a failed function adds
  // no references.
  if (!aborted) smStmtClassNoteSymbols(true);
  SmSymbEndFunction(aborted ? 1 : 0);
  SmSymbBeginGlobal();
  s.inFunction = 0;
  s.depth = 0;
  SmMsgSetCompiling(0);
  return 1;
}
