// Evaluation entry: pick-list text in one of eleven modes into a new
// evaluation store, and the dispatcher of evaluation expressions.
#include <cstring>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpconstruct.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpevalread.h"
#include "lp/eval/lpstore.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int lpEvalModeFirst = 1;
constexpr int lpEvalModeLast = 11;

// Rejects a null pointer, a pair and the NIL atom, so the dispatcher can dereference the node
// afterwards.
bool lpEvalIsNonNilAtom(const LpNode* n) { return n && n->kind == LP_NODE_ATOM && n->type != LP_ATOM_NIL; }

// An atom of another type gives empty text, so its value is not read as characters.
const char* lpEvalAtomText(const LpNode* n) {
  return n->type == LP_ATOM_STRING ? static_cast<const char*>(n->value) : "";
}

// (Evaluate A list) for modes 3 to 7, (Evaluate PickList (list V)) for modes
// 8 to 11.
int lpEvalBuildExpression(int mode, LpNode* list, LpNode** expression) {
  // Indexed by mode minus 3, so mode 5 takes entry 2, the Label attribute.
  static const int attribute[5] = {30, 1, 2, 3, 11};  // Token, Id, Label, GeometryDefinition, Location
  LpNode* e = nullptr;
  // The expression is built from its tail: each cons puts one more item in front, so the verb is
  // added last.
  if (int st = LpNewNilAtom(&e)) return st;
  if (mode <= 7) {
    if (int st = LpCons(list, e, &e)) return st;
    if (int st = LpConsKeyword(attribute[mode - 3], LP_ROW_ATTRIBUTE, &e)) return st;
  } else {
    LpNode* inner = nullptr;
    if (int st = LpNewNilAtom(&inner)) return st;
    // Modes 8 to 11 map to pick-list operations 1 to 4. The operation goes in before the list
    // because it stands behind it.
    if (int st = LpConsKeyword(mode - 7, LP_ROW_PICKLIST_OP, &inner)) return st;
    if (int st = LpCons(list, inner, &inner)) return st;
    if (int st = LpCons(inner, e, &e)) return st;
    if (int st = LpConsKeyword(10, LP_ROW_ATTRIBUTE, &e)) return st;
  }
  if (int st = LpConsKeyword(1, LP_ROW_VERB, &e)) return st;
  *expression = e;
  return 0;
}

}  // namespace

// Checks the shape of the expression, then looks up the verb and the operation in their keyword
// rows and calls the matching evaluator. The result is a new nil node before any check, so a
// malformed expression still leaves the caller a node.
int LpEvalExpression(LpEvalStore* store, LpNode* expression, LpNode** result) {
  if (int st = LpNewNilNode(store, result)) return st;
  if (!expression || expression->kind != LP_NODE_PAIR || !lpEvalIsNonNilAtom(static_cast<LpNode*>(expression->value)))
    return LP_STS_EXPR_NO_VERB;
  // Verb, operation and arguments must all be there before the next pointers are followed below.
  if (LpListLength(expression) < 3) return LP_STS_EXPR_TOO_SHORT;
  const auto* verb = static_cast<const LpNode*>(expression->value);
  const auto* operation = static_cast<const LpNode*>(expression->next->value);
  if (!lpEvalIsNonNilAtom(operation)) return LP_STS_EXPR_BAD_OPERATION;
  LpNode* arguments = static_cast<LpNode*>(expression->next->next->value);

  // The new result is the store's current node while the operation runs. The previous one is put
  // back on success and failure alike, so a nested evaluation does not disturb its caller.
  LpNode* saved = store->current;
  store->current = *result;
  int st = 0;
  switch (LpKeywordCode(lpEvalAtomText(verb), LP_ROW_VERB)) {
    case 1:
      switch (LpKeywordCode(lpEvalAtomText(operation), LP_ROW_ATTRIBUTE)) {
        case 10:
          st = LpEvalOpPickList(store, arguments, result);
          break;
        case 30:
          st = LpEvalOpToken(store, arguments, result);
          break;
        case 1:
        case 2:
        case 3:
        case 11:
          st = LpEvalOpEntities(store, LpKeywordCode(lpEvalAtomText(operation), LP_ROW_ATTRIBUTE), arguments, result);
          break;
        default:
          st = LP_STS_EXPR_BAD_OPERATION;
          break;
      }
      break;
    case 2:
      // A construction gets the remaining list cell, not the value of the third item as the
      // evaluations do, because it can take several arguments.
      st = LpConstruct(store, LpKeywordCode(lpEvalAtomText(operation), LP_ROW_CONSTRUCTION), expression->next->next,
                       result);
      break;
    default:
      st = LP_STS_EXPR_BAD_VERB;
      break;
  }
  store->current = saved;
  return st;
}

// Mode 1 parses the text as it stands, mode 2 keeps the list that was read, and modes 3 to 11 wrap
// that list in an expression and evaluate it. The caller gets a store only on success; otherwise
// *storeOut stays null.
int LpEval(const char* text, int mode, LpEvalStore** storeOut) {
  *storeOut = nullptr;
  LpEvalStore* store = LpEvalUtil();
  if (!store) return LP_STS_NO_MEMORY;
  char* expanded = nullptr;
  int st = LpExpandText(text ? text : "", &expanded);
  // A failure to expand the text takes precedence over a bad mode.
  if (st == 0 && (mode < lpEvalModeFirst || mode > lpEvalModeLast)) st = LP_STS_BAD_MODE;
  if (st != 0) {
    MEM_FREE(MEM_APPL_LP, expanded);
    LpEvalCleanup(store);
    return st;
  }
  if (mode == 1) {
    const size_t n = std::strlen(expanded);
    // Three extra bytes hold the two parentheses and the terminator: "a b" has n = 3 and becomes
    // "(a b)" in 6 bytes.
    auto* wrapped = static_cast<char*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(n + 3)));
    if (!wrapped) {
      MEM_FREE(MEM_APPL_LP, expanded);
      LpEvalCleanup(store);
      return LP_STS_TEXT_NO_MEMORY;
    }
    wrapped[0] = '(';
    std::memcpy(wrapped + 1, expanded, n);
    wrapped[n + 1] = ')';
    wrapped[n + 2] = '\0';
    MEM_FREE(MEM_APPL_LP, expanded);
    LpNode* node = nullptr;
    st = LpEvalParseText(store, wrapped, &node);
    MEM_FREE(MEM_APPL_LP, wrapped);
    store->head = store->current = node;
  } else {
    LpNode* list = nullptr;
    st = LpEvalPicklistRead(expanded, &list);
    MEM_FREE(MEM_APPL_LP, expanded);
    if (st == 0 && mode == 2) {
      store->head = store->current = list;
    } else if (st == 0) {
      LpNode* expression = nullptr;
      st = lpEvalBuildExpression(mode, list, &expression);
      // The result goes straight into the store's head, so the store already holds it if the
      // evaluation fails and the cleanup below runs.
      if (st == 0) st = LpEvalExpression(store, expression, &store->head);
      if (st == 0) store->current = store->head;
    }
  }
  if (st != 0) {
    LpEvalCleanup(store);
    return st;
  }
  *storeOut = store;
  return 0;
}
