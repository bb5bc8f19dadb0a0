// Attribute lookups and new attribute items of the class evaluators.
#include "lp/eval/lpevalitems.h"

#include <cstring>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"

// Reads and builds the nested lists that stand for sublists and their attributes: a sublist is a
// chain of pair nodes whose first value is the class name and whose further values are items of
// the form (Name value). Lookups walk that chain and return pointers into it, so a change made
// through a result changes the sublist itself. Builders first make string or array atoms in the
// store, then chain them with LpItemList and hang the result on a sublist with LpItemAppend.
// Builders return 0 or the first non-zero status they meet.
const char* LpItemText(const LpNode* n) {
  return n && n->kind == LP_NODE_ATOM && n->type == LP_ATOM_STRING ? static_cast<const char*>(n->value) : nullptr;
}

// The item (Name value ...) of a sublist whose name is exactly the
// attribute's keyword, or null.
LpNode* LpItemFind(LpNode* sublist, int attribute) {
  const char* keyword = LpKeywordText(attribute, LP_ROW_ATTRIBUTE);
  // Starting at sublist->next skips the class name. The walk ends at the first node that is not a
  // pair, so a closing nil atom and a null pointer both end it.
  for (LpNode* p = sublist ? sublist->next : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next) {
    auto* item = static_cast<LpNode*>(p->value);
    const char* name =
        item && item->kind == LP_NODE_PAIR ? LpItemText(static_cast<const LpNode*>(item->value)) : nullptr;
    // The first match wins; a later item of the same name is not reached.
    if (name && keyword && std::strcmp(name, keyword) == 0) return item;
  }
  return nullptr;
}

// Text of the first value of an attribute item, or null.
const char* LpItemFirstValue(const LpNode* item) {
  return item && item->next && item->next->kind == LP_NODE_PAIR
             ? LpItemText(static_cast<const LpNode*>(item->next->value))
             : nullptr;
}

// A list of the items in store, ended by a nil atom.
int LpItemList(LpEvalStore* store, std::initializer_list<LpNode*> items, LpNode** list) {
  // One nil atom is made up front and each new pair points to it before the previous pair is
  // linked on, so the chain is terminated after every step. With no items the list is the nil atom
  // itself.
  LpNode* end = nullptr;
  if (int st = LpNewNilNode(store, &end)) return st;
  LpNode* head = end;
  LpNode* last = nullptr;
  for (LpNode* item : items) {
    LpNode* pair = nullptr;
    if (int st = LpaGetNewNode(store, &pair)) return st;
    pair->value = item;
    pair->next = end;
    if (last)
      last->next = pair;
    else
      head = pair;
    last = pair;
  }
  *list = head;
  return 0;
}

// The code must have a keyword in the row, since its text goes straight to strlen.
int LpItemKeyword(LpEvalStore* store, int code, int row, LpNode** atom) {
  const char* text = LpKeywordText(code, row);
  return LpStoreNewStringAtom(store, text, static_cast<int>(std::strlen(text)), atom);
}

// (Name block) with a block of n 32-bit words.
int LpItemBlock(LpEvalStore* store, int attribute, const void* words, int n, LpNode** item) {
  LpNode* name = nullptr;
  if (int st = LpItemKeyword(store, attribute, LP_ROW_ATTRIBUTE, &name)) return st;
  void* space = nullptr;
  // Node and data share one allocation: the LpNode, one int for the byte count, then n words. For
  // n = 3 that is the node plus 16 bytes, with bytes set to 12.
  if (int st = LpGetHeapSpace(store, static_cast<int>(sizeof(LpNode) + sizeof(int) * (n + 1)), &space)) return st;
  auto* atom = static_cast<LpNode*>(space);
  auto* value = reinterpret_cast<LpArrayValue*>(atom + 1);
  value->bytes = 4 * n;
  // The words are copied, so the caller's buffer need not outlive the call.
  std::memcpy(value->words, words, 4 * static_cast<size_t>(n));
  atom->kind = LP_NODE_ATOM;
  atom->type = LP_ATOM_ARRAY;
  atom->value = value;
  atom->pairMark = 0;
  atom->next = nullptr;
  return LpItemList(store, {name, atom}, item);
}

// (Name text).
int LpItemTextValue(LpEvalStore* store, int attribute, const char* text, LpNode** item) {
  LpNode *name = nullptr, *value = nullptr;
  if (int st = LpItemKeyword(store, attribute, LP_ROW_ATTRIBUTE, &name)) return st;
  if (int st = LpStoreNewStringAtom(store, text, static_cast<int>(std::strlen(text)), &value)) return st;
  return LpItemList(store, {name, value}, item);
}

// The number is kept as text because LpItemFirstValue reads string atoms only. The longest value,
// -2147483648, needs 12 of the 16 characters with its terminator.
int LpItemIntValue(LpEvalStore* store, int attribute, int value, LpNode** item) {
  char text[16];
  LpIntToText(value, text);
  return LpItemTextValue(store, attribute, text, item);
}

namespace {

// A null pointer counts as nil, so a chain that ends in null can be extended like one that ends in
// a nil atom.
bool lpItemIsNil(const LpNode* n) { return !n || (n->kind == LP_NODE_ATOM && n->type == LP_ATOM_NIL); }

// (Error (name status)) appended to the sublist; the append's status.
int lpItemAppendError(LpEvalStore* store, const char* name, int status, LpNode* sublist) {
  char code[16];
  LpIntToText(status, code);
  LpNode *errorName = nullptr, *attrName = nullptr, *value = nullptr, *inner = nullptr, *item = nullptr;
  static const char kError[] = "Error";
  // Every node of the error item is made before the sublist is touched, so a failed allocation
  // leaves the sublist as it was.
  if (int st = LpStoreNewStringAtom(store, kError, static_cast<int>(sizeof kError - 1), &errorName)) return st;
  if (int st = LpStoreNewStringAtom(store, name, static_cast<int>(std::strlen(name)), &attrName)) return st;
  if (int st = LpStoreNewStringAtom(store, code, static_cast<int>(std::strlen(code)), &value)) return st;
  if (int st = LpItemList(store, {attrName, value}, &inner)) return st;
  if (int st = LpItemList(store, {errorName, inner}, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

}  // namespace

int LpaAPPEND(LpEvalStore* store, LpNode* target, LpNode* list) {
  (void)store;
  if (!target) return LP_STS_APPEND_TO_ATOM;
  if (target->kind == LP_NODE_ATOM) {
    if (target->type != LP_ATOM_NIL) return LP_STS_APPEND_TO_ATOM;
    // The nil node is overwritten in place, so whoever already points to target now sees the list.
    // A null list leaves it nil.
    if (list) *target = *list;
    return 0;
  }
  LpNode* last = target;
  while (last->next && last->next->kind == LP_NODE_PAIR) last = last->next;
  if (!lpItemIsNil(last->next)) return LP_STS_APPEND_UNTERMINATED;
  // The target's old nil is dropped; the end of the appended list closes the joined chain.
  last->next = list;
  return 0;
}

// Appends an item at the end of a sublist: LpaAPPEND of the list (item),
// whose one pair ends in the sublist's own nil.
int LpItemAppend(LpEvalStore* store, LpNode* sublist, LpNode* item) {
  // Without a pair to walk from, LpaAPPEND decides: a nil atom turns into the one-item list, null
  // or another atom gives 14000016.
  if (!sublist || sublist->kind != LP_NODE_PAIR) {
    LpNode* list = nullptr;
    if (int st = LpItemList(store, {item}, &list)) return st;
    return LpaAPPEND(store, sublist, list);
  }
  LpNode* last = sublist;
  while (last->next && last->next->kind == LP_NODE_PAIR) last = last->next;
  if (!lpItemIsNil(last->next)) return LP_STS_APPEND_UNTERMINATED;
  LpNode* pair = nullptr;
  if (int st = LpaGetNewNode(store, &pair)) return st;
  pair->value = item;
  pair->next = last->next;
  last->next = pair;
  return 0;
}

int LpItemError(LpEvalStore* store, LpNode* sublist, int attribute, int status) {
  return lpItemAppendError(store, LpKeywordText(attribute, LP_ROW_ATTRIBUTE), status, sublist);
}

int LpaEvalError(LpEvalStore* store, const char* name, int status, LpNode* sublist) {
  lpItemAppendError(store, name ? name : "", status, sublist);
  return status;
}

int LpaSearchForTag(LpEvalStore* store, const char* name, LpNode* sublist, LpNode** nameCell) {
  (void)store;
  *nameCell = nullptr;
  // Unlike LpItemFind, this compares with a name given by the caller and hands back the name atom,
  // not the item around it.
  for (LpNode* p = sublist && sublist->kind == LP_NODE_PAIR ? sublist->next : nullptr; p && p->kind == LP_NODE_PAIR;
       p = p->next) {
    auto* item = static_cast<LpNode*>(p->value);
    if (!item || item->kind != LP_NODE_PAIR) continue;
    auto* tag = static_cast<LpNode*>(item->value);
    const char* text = LpItemText(tag);
    if (text && name && std::strcmp(text, name) == 0) {
      *nameCell = tag;
      return 0;
    }
  }
  return LP_STS_TAG_NOT_FOUND;
}

int LpaReturnNode(LpEvalStore* store) { return store && store->blocks ? 0 : -1; }

// A replacement sublist (Class item ...).
int LpItemReplacement(LpEvalStore* store, int geometryClass, std::initializer_list<LpNode*> items, LpNode** out) {
  LpNode* name = nullptr;
  if (int st = LpItemKeyword(store, geometryClass, LP_ROW_GEOMETRY, &name)) return st;
  LpNode* list = nullptr;
  // The list starts with the class name alone, so each LpItemAppend below finds a pair to extend.
  if (int st = LpItemList(store, {name}, &list)) return st;
  for (LpNode* item : items)
    if (int st = LpItemAppend(store, list, item)) return st;
  *out = list;
  return 0;
}

int LpItemSetFirstValue(LpEvalStore* store, LpNode* item, const char* text) {
  if (!item || !item->next || item->next->kind != LP_NODE_PAIR) return LP_STS_NOT_A_SUBLIST;
  LpNode* atom = nullptr;
  if (int st = LpStoreNewStringAtom(store, text, static_cast<int>(std::strlen(text)), &atom)) return st;
  // The item is pointed at a new atom and the old one is not modified, so another list that shares
  // the old atom keeps its text.
  item->next->value = atom;
  return 0;
}
