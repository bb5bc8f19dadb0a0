// Evaluation store: block heap, list nodes, the reader of parenthesised list
// text, and the walk over sublists with their text form.
#include "lp/eval/lpstore.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lp/decoder/lpkeywords.h"
#include "utilities/memory/mem.h"

// Free space of the blocks behind the first block of a store.
struct LpStoreOlderBlocks {
  std::vector<int> free;  // bytes free per block, -1 for a block without data
  // Runs parallel to free: the same index names the same block.
  std::vector<LpStoreBlock*> blocks;
  int largest = 0;  // at least the largest entry of free
};

namespace {

// The store used by builders that take no store argument. It is a plain reference: LpEvalCleanup
// resets it when that store is freed.
LpEvalStore* lpStoreCurrent = nullptr;

// A null pointer and a nil atom both end a list, so callers need not tell them apart.
bool lpStoreIsNil(const LpNode* n) { return !n || (n->kind == LP_NODE_ATOM && n->type == LP_ATOM_NIL); }

// Also used on a pair already linked into a tree: rewriting it in place turns an opened list into
// an empty one without touching its parent.
void lpStoreMakeNil(LpNode* n) {
  n->kind = LP_NODE_ATOM;
  n->type = LP_ATOM_NIL;
  n->value = nullptr;
  n->pairMark = 0;
  n->next = nullptr;
}

void lpStoreMakePair(LpNode* n) {
  n->kind = LP_NODE_PAIR;
  n->type = LP_PAIR_TYPE;
  n->value = nullptr;
  n->pairMark = LP_PAIR_TYPE;
  n->next = nullptr;
}

// Returns the block even when its data could not be allocated, so callers must test data as well.
// The header is then still linked and freed with the store.
LpStoreBlock* lpStoreNewBlock(int capacity) {
  auto* b = static_cast<LpStoreBlock*>(MEM_ALLOC(MEM_APPL_LP, sizeof(LpStoreBlock)));
  if (!b) return nullptr;
  b->capacity = capacity;
  b->next = nullptr;
  b->used = 0;
  b->data = static_cast<char*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(capacity)));
  return b;
}

}  // namespace

// ---- store --------------------------------------------------------------------------------------

LpEvalStore* LpEvalStoreCreate(int blockSize) {
  auto* s = static_cast<LpEvalStore*>(MEM_ALLOC(MEM_APPL_LP, sizeof(LpEvalStore)));
  if (!s) return nullptr;
  s->blockSize = blockSize;
  s->head = s->current = nullptr;
  // Set before the first block is made, because the cleanup on failure deletes it.
  s->older = nullptr;
  s->blocks = lpStoreNewBlock(blockSize);
  if (!s->blocks || !s->blocks->data) {
    LpEvalCleanup(s);
    return nullptr;
  }
  return s;
}

// When creation fails, the store that was current before stays current.
LpEvalStore* LpEvalUtil() {
  LpEvalStore* s = LpEvalStoreCreate(LP_STORE_BLOCK_SIZE);
  if (s) lpStoreCurrent = s;
  return s;
}

LpEvalStore* LpCurrentStore() { return lpStoreCurrent; }
void LpSetCurrentStore(LpEvalStore* store) { lpStoreCurrent = store; }

int LpGetHeapSpace(LpEvalStore* store, int size, void** address) {
  *address = nullptr;
  if (!store) return LP_STS_NO_MEMORY;
  // Rounds up to a multiple of 8, which keeps later addresses in the block aligned: 40 stays 40,
  // 41 becomes 48, and zero or less takes 8.
  const int request = size > 0 ? (size - 1) / 8 * 8 + 8 : 8;
  // First fit over the chain: the first block, then the older ones, whose
  // free space the side array holds newest last.
  LpStoreBlock* front = store->blocks;
  if (front && front->data && front->capacity - front->used >= request) {
    *address = front->data + front->used;
    front->used += request;
    return 0;
  }
  if (LpStoreOlderBlocks* older = store->older) {
    // As largest is an upper bound, a bigger request skips the scan altogether.
    if (request <= older->largest) {
      int largest = 0;
      // Going from the back visits the newest block first, the order of the chain. A block without
      // data has -1 free and never fits, since a request is at least 8.
      for (size_t i = older->free.size(); i-- > 0;) {
        const int free = older->free[i];
        if (free >= request) {
          LpStoreBlock* b = older->blocks[i];
          *address = b->data + b->used;
          b->used += request;
          // Lowering only this entry leaves largest possibly too high, which costs at most one
          // useless scan.
          older->free[i] -= request;
          return 0;
        }
        largest = std::max(largest, free);
      }
      // Only a scan that found no room has seen every entry, so the bound can be made exact here.
      older->largest = largest;
    }
  }
  // A request larger than the block size gets a block of exactly its own size.
  LpStoreBlock* b = lpStoreNewBlock(std::max(store->blockSize, request));
  if (!b) return LP_STS_NO_MEMORY;
  if (front) {
    if (!store->older) store->older = new LpStoreOlderBlocks;
    // The front block moves to the side array with the space it has left, so later small requests
    // can still fill it.
    const int free = front->data ? front->capacity - front->used : -1;
    store->older->free.push_back(free);
    store->older->blocks.push_back(front);
    store->older->largest = std::max(store->older->largest, free);
  }
  b->next = store->blocks;
  // Linked before data is tested, so that cleanup also frees a block whose data failed.
  store->blocks = b;
  if (!b->data) return LP_STS_NO_MEMORY;
  *address = b->data;
  b->used = request;
  return 0;
}

// Nodes and their strings live inside the blocks, so every node pointer taken from this store is
// invalid afterwards.
int LpEvalCleanup(LpEvalStore* store) {
  if (!store) return 0;
  for (LpStoreBlock* b = store->blocks; b;) {
    LpStoreBlock* next = b->next;
    MEM_FREE(MEM_APPL_LP, b->data);
    MEM_FREE(MEM_APPL_LP, b);
    b = next;
  }
  if (lpStoreCurrent == store) lpStoreCurrent = nullptr;
  delete store->older;
  MEM_FREE(MEM_APPL_LP, store);
  return 0;
}

// ---- nodes ------------------------------------------------------------------------------------------

int LpStoreNewStringAtom(LpEvalStore* store, const char* text, int length, LpNode** node) {
  *node = nullptr;
  void* space = nullptr;
  // Node and text share one piece of heap, with the text directly behind the node. The text need
  // not be null-terminated, as its length is given.
  if (int st = LpGetHeapSpace(store, static_cast<int>(sizeof(LpNode)) + length + 1, &space)) return st;
  auto* n = static_cast<LpNode*>(space);
  char* copy = reinterpret_cast<char*>(n + 1);
  std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  n->kind = LP_NODE_ATOM;
  n->type = LP_ATOM_STRING;
  n->value = copy;
  n->pairMark = 0;
  n->next = nullptr;
  *node = n;
  return 0;
}

int LpNewNilNode(LpEvalStore* store, LpNode** node) {
  *node = nullptr;
  void* space = nullptr;
  if (int st = LpGetHeapSpace(store, sizeof(LpNode), &space)) return st;
  *node = static_cast<LpNode*>(space);
  lpStoreMakeNil(*node);
  return 0;
}

int LpaGetNewNode(LpEvalStore* store, LpNode** node) {
  *node = nullptr;
  void* space = nullptr;
  if (int st = LpGetHeapSpace(store, sizeof(LpNode), &space)) return st;
  *node = static_cast<LpNode*>(space);
  lpStoreMakePair(*node);
  return 0;
}

int LpNewStringAtom(const char* text, LpNode** node) {
  return LpStoreNewStringAtom(lpStoreCurrent, text, static_cast<int>(std::strlen(text)), node);
}

int LpNewKeywordAtom(int code, int row, LpNode** node) {
  const char* text = LpKeywordText(code, row);
  if (!text) {
    *node = nullptr;
    return LP_STS_UNKNOWN_CLASS;
  }
  return LpNewStringAtom(text, node);
}

int LpNewNilAtom(LpNode** node) { return LpNewNilNode(lpStoreCurrent, node); }

// Allocates in the current store; with none set, LpGetHeapSpace returns LP_STS_NO_MEMORY. Both
// parts are linked, not copied, so they must live as long as the new pair.
int LpCons(LpNode* first, LpNode* rest, LpNode** node) {
  if (int st = LpaGetNewNode(lpStoreCurrent, node)) return st;
  (*node)->value = first;
  (*node)->next = rest;
  return 0;
}

int LpConsKeyword(int code, int row, LpNode** list) {
  LpNode* atom = nullptr;
  if (int st = LpNewKeywordAtom(code, row, &atom)) return st;
  // The old list is passed by value before LpCons writes the new head through the same pointer.
  return LpCons(atom, *list, list);
}

int LpConsString(const char* text, LpNode** list) {
  LpNode* atom = nullptr;
  if (int st = LpNewStringAtom(text, &atom)) return st;
  return LpCons(atom, *list, list);
}

// Appends at the end of the result, with current serving as the tail. A chain of several pairs may
// be passed, and current then moves to its last pair.
void LpaEXTEND(LpEvalStore* store, LpNode* pair) {
  if (!pair || pair->kind != LP_NODE_PAIR || !store->current) return;
  LpNode* place = store->current;
  LpNode* end = nullptr;
  // Copying into the atom keeps its address, so a head pointing at it now sees the list. The node
  // passed in is no longer part of the result.
  if (place->kind == LP_NODE_ATOM) {
    // The empty result: the nil atom becomes the first pair in place.
    *place = *pair;
    end = place;
  } else {
    place->next = pair;
    end = pair;
  }
  while (end->next && end->next->kind == LP_NODE_PAIR) end = end->next;
  store->current = end;
}

// Counts the pairs up to the first node that is not one, so a nil atom or null gives 0.
int LpListLength(const LpNode* list) {
  int n = 0;
  for (; list && list->kind == LP_NODE_PAIR; list = list->next) ++n;
  return n;
}

// The buffer needs 12 bytes: -2147483648 takes 11 characters, plus the terminator.
void LpIntToText(int value, char* buffer) {
  char* end = std::to_chars(buffer, buffer + 11, value).ptr;
  *end = '\0';
}

// ---- list text ------------------------------------------------------------------------------------------

int LpListTextToken(const char* text, const char** start, int* length, const char** next) {
  // The terminator is excluded because strchr also finds the null that ends the set.
  auto special = [](char c) { return std::strchr("()<>[]{}", c) != nullptr && c != '\0'; };
  while (*text == ' ' || *text == '\t' || *text == '\r') ++text;
  *start = text;
  if (!*text) {
    *length = 0;
    *next = text;
    return 1;
  }
  // A newline is a token of its own, so the caller decides whether it matters; blanks, tabs and
  // carriage returns only separate.
  if (special(*text) || *text == '\n') {
    *length = 1;
    *next = text + 1;
    return 0;
  }
  const char* e = text;
  while (*e && *e != ' ' && *e != '\t' && *e != '\r' && *e != '\n' && !special(*e)) ++e;
  *length = static_cast<int>(e - text);
  *next = e;
  return 0;
}

int LpParseToken(const char* text, const char** start, int* length, const char** next) {
  while (*text == ' ') ++text;
  *start = text;
  // A separator met where an item should start stands for an omitted item and is returned as "~".
  // So "a,,b" gives a, ~ and b, since the separator after a was consumed along with it.
  if (*text == ',' || *text == '/') {
    static const char kSeparator[] = "~";
    *start = kSeparator;
    *length = 1;
    *next = text + 1;
    return 0;
  }
  if (*text != '\0' && std::strchr("()[]<>{}", *text)) {
    *length = 1;
    *next = text + 1;
    return 0;
  }
  const char* e = text;
  while (*e != '\0' && *e != ' ' && !std::strchr(",/()[]<>{}", *e)) ++e;
  *length = static_cast<int>(e - text);
  while (*e == ' ') ++e;
  // At most one separator is taken with the token; a second one is left to yield "~" on the next
  // call.
  if (*e == ',' || *e == '/') ++e;
  // Drops a newline ending the token, but only when no blank or separator was skipped after it.
  if (*length > 0 && e > text && e[-1] == '\n') --*length;
  *next = e;
  return 0;
}

// Builds the tree with a stack of open lists instead of recursion. Reading stops at the
// parenthesis closing the outermost list, and text after it is ignored. Text without an opening
// parenthesis gives a single atom, and empty text a nil atom.
int LpEvalParseText(LpEvalStore* store, const char* text, LpNode** node) {
  *node = nullptr;
  const char* p = text;
  const char* tok = nullptr;
  int len = 0;
  do {
    if (LpListTextToken(p, &tok, &len, &p) != 0) return LpNewNilNode(store, node);
  } while (*tok == '\n');
  if (*tok == ')') return LP_STS_PARSE_CLOSE_FIRST;
  if (*tok != '(') return LpStoreNewStringAtom(store, tok, len, node);

  // Open lists: the list's head node (its first pair, or the nil atom it
  // becomes) and its last pair.
  struct Open {
    LpNode* head;
    LpNode* last;
  };
  std::vector<Open> open;
  LpNode* root = nullptr;
  if (int st = LpaGetNewNode(store, &root)) return st;
  open.push_back({root, nullptr});
  auto addItem = [&](LpNode* item) -> int {
    Open& o = open.back();
    // The head pair was allocated when the list opened, so the first item fills it and later items
    // each get a new pair.
    LpNode* pair = o.last ? nullptr : o.head;
    if (!pair) {
      if (int st = LpaGetNewNode(store, &pair)) return st;
      o.last->next = pair;
    }
    pair->value = item;
    o.last = pair;
    return 0;
  };
  while (!open.empty()) {
    if (LpListTextToken(p, &tok, &len, &p) != 0) {
      *node = root;
      // The part read so far is handed out along with the error; its open lists end in null
      // instead of a nil atom.
      return LP_STS_PARSE_UNCLOSED;
    }
    if (*tok == '\n') continue;
    if (*tok == '(') {
      LpNode* nested = nullptr;
      if (int st = LpaGetNewNode(store, &nested)) return st;
      // Must come before the push, because addItem works on the innermost open list and that still
      // has to be the parent.
      if (int st = addItem(nested)) return st;
      open.push_back({nested, nullptr});
    } else if (*tok == ')') {
      Open o = open.back();
      open.pop_back();
      if (!o.last) {
        // For "()" the head never received an item. The parent already points at it, so it becomes
        // the nil atom in place.
        lpStoreMakeNil(o.head);
      } else {
        LpNode* nil = nullptr;
        if (int st = LpNewNilNode(store, &nil)) return st;
        o.last->next = nil;
      }
    } else {
      LpNode* atom = nullptr;
      if (int st = LpStoreNewStringAtom(store, tok, len, &atom)) return st;
      if (int st = addItem(atom)) return st;
    }
  }
  *node = root;
  return 0;
}

// ---- sublist walk --------------------------------------------------------------------------------------------

int LpSublistReset(LpEvalStore* store) {
  store->current = store->head;
  return 0;
}

// For two sublists the calls return 0, then LP_STS_LAST_SUBLIST as the position moves onto the
// end, then LP_STS_END_OF_LIST without moving.
int LpSublistNext(LpEvalStore* store) {
  if (lpStoreIsNil(store->current) || store->current->kind != LP_NODE_PAIR) return LP_STS_END_OF_LIST;
  store->current = store->current->next;
  return lpStoreIsNil(store->current) ? LP_STS_LAST_SUBLIST : 0;
}

namespace {

int lpStoreTypeBit(const char* cls, int* bit) {
  static const int geometryBits[] = {4, 4, 8, 8, 16, 16, 32, 32, 1, 1, 64, 128, 256, 2, 524288, 262144, 1048576};
  static const int femBits[] = {512, 1024, 2048, 2097152};
  // The rows are tried in turn and the first that knows the word decides. A zero code means the
  // word is not in that row.
  if (int code = LpKeywordCode(cls, LP_ROW_GEOMETRY)) {
    if (code < 1 || code > 17) return LP_STS_BAD_GEOMETRY_TYPE;
    *bit = geometryBits[code - 1];
    return 0;
  }
  if (int code = LpKeywordCode(cls, LP_ROW_FEM)) {
    if (code < 1 || code > 4) return LP_STS_BAD_FEM_TYPE;
    *bit = femBits[code - 1];
    return 0;
  }
  if (int code = LpKeywordCode(cls, LP_ROW_VALUE_TYPE)) {
    // Code 1 gives 4096 and code 6 gives 131072; these bits overlap none in the two tables above.
    if (code < 1 || code > 6) return LP_STS_BAD_VALUE_TYPE;
    *bit = 4096 << (code - 1);
    return 0;
  }
  return LP_STS_UNKNOWN_CLASS;
}

}  // namespace

int LpSublistType(LpEvalStore* store, int mask, int* type) {
  if (mask == 0) return LP_STS_ZERO_MASK;
  const LpNode* cur = store->current;
  if (lpStoreIsNil(cur)) return LP_STS_NIL_CURRENT;
  if (cur->kind != LP_NODE_PAIR) return LP_STS_NOT_A_SUBLIST;
  const auto* sub = static_cast<const LpNode*>(cur->value);
  if (!sub || sub->kind != LP_NODE_PAIR) return LP_STS_NOT_A_SUBLIST;
  const auto* cls = static_cast<const LpNode*>(sub->value);
  if (!cls || cls->kind != LP_NODE_ATOM) return LP_STS_NOT_A_SUBLIST;
  if (cls->type != LP_ATOM_STRING) return LP_STS_UNKNOWN_CLASS;
  int bit = 0;
  if (int st = lpStoreTypeBit(static_cast<const char*>(cls->value), &bit)) return st;
  *type = bit;
  return (bit & mask) ? 0 : LP_STS_TYPE_NOT_IN_MASK;
}

int LpSublistCount(LpEvalStore* store, int mask, int* count) {
  *count = 0;
  // The count walks with the store's own position, so this is put back on every way out.
  LpNode* saved = store->current;
  store->current = store->head;
  int status = 0;
  for (;;) {
    int type = 0;
    const int st = LpSublistType(store, mask, &type);
    if (st == 0)
      ++*count;
    else if (st != LP_STS_TYPE_NOT_IN_MASK) {
      status = st;
      break;
    }
    if (LpSublistNext(store) != 0) break;
  }
  store->current = saved;
  return status;
}

// ---- text form -------------------------------------------------------------------------------------------------

namespace {

enum class LpTextMode { Fetch, Print };

// Writes a node depth first in list text: "(" and ")" around every list,
// one blank between neighbouring items. emit returns false when a piece does
// not fit; the walk then stops with status `full`.
template <typename Emit>
int lpStoreWriteTree(const LpNode* root, LpTextMode mode, Emit emit, int full) {
  struct Item {
    const LpNode* node;
    char mark;  // 0 node, ')' close, ' ' separator
    int depth;
  };
  const int stsPointer = mode == LpTextMode::Fetch ? LP_STS_FETCH_POINTER_ATOM : LP_STS_PRINT_POINTER_ATOM;
  const int stsAtom = mode == LpTextMode::Fetch ? LP_STS_FETCH_BAD_ATOM : LP_STS_PRINT_BAD_ATOM;
  const int stsNode = mode == LpTextMode::Fetch ? LP_STS_FETCH_BAD_NODE : LP_STS_PRINT_BAD_NODE;
  std::vector<Item> stack;
  stack.push_back({root, 0, 0});
  std::vector<const LpNode*> items;
  // The longest piece is a blank and the lowest float in %f form, 48 characters.
  char buf[64];
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    if (it.mark) {
      const char piece[2] = {it.mark, '\0'};
      if (!emit(piece)) return full;
      continue;
    }
    const LpNode* n = it.node;
    if (!n) {
      if (!emit("()")) return full;
      continue;
    }
    if (n->kind == LP_NODE_PAIR) {
      // Printing starts a new line at depths 3, 6 and so on, indented by depth / 3 + 1 blanks, so
      // depth 3 gets two.
      if (mode == LpTextMode::Print && it.depth > 0 && it.depth % 3 == 0) {
        const std::string indent = "\n" + std::string(static_cast<size_t>(it.depth / 3 + 1), ' ');
        if (!emit(indent.c_str())) return full;
      }
      if (!emit("(")) return full;
      items.clear();
      const LpNode* p = n;
      for (; p && p->kind == LP_NODE_PAIR; p = p->next) items.push_back(static_cast<const LpNode*>(p->value));
      // A list ending in something other than nil shows that ending as its last item.
      if (p && !lpStoreIsNil(p)) items.push_back(p);
      stack.push_back({nullptr, ')', 0});
      // Pushed in reverse because the stack returns the newest entry first: item 0 comes out
      // first, each blank precedes its item, and the parenthesis pushed before them comes last.
      for (size_t i = items.size(); i-- > 0;) {
        stack.push_back({items[i], 0, it.depth + 1});
        if (i > 0) stack.push_back({nullptr, ' ', 0});
      }
      continue;
    }
    if (n->kind != LP_NODE_ATOM) return stsNode;
    switch (n->type) {
      case LP_ATOM_NIL:
        if (!emit("()")) return full;
        break;
      case LP_ATOM_INTEGER:
        std::snprintf(buf, sizeof buf, "%d", *static_cast<const int*>(n->value));
        if (!emit(buf)) return full;
        break;
      case LP_ATOM_REAL:
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(*static_cast<const float*>(n->value)));
        if (!emit(buf)) return full;
        break;
      case LP_ATOM_STRING:
        if (!emit(static_cast<const char*>(n->value))) return full;
        break;
      case LP_ATOM_ARRAY: {
        const auto* a = static_cast<const LpArrayValue*>(n->value);
        const int count = a->bytes / 4;
        bool asInt = mode == LpTextMode::Print;
        // The words carry no type, so printing guesses from their size: the bits of 1.0 read as
        // 1065353216, far outside the range, and one such word makes the whole array print as
        // reals.
        for (int i = 0; asInt && i < count; ++i) asInt = a->words[i] >= -1000000 && a->words[i] <= 1000000;
        if (!emit("[")) return full;
        for (int i = 0; i < count; ++i) {
          float r;
          std::memcpy(&r, &a->words[i], 4);
          if (asInt)
            std::snprintf(buf, sizeof buf, i ? " %d" : "%d", a->words[i]);
          else
            std::snprintf(buf, sizeof buf, i ? " %f" : "%f", static_cast<double>(r));
          if (!emit(buf)) return full;
        }
        if (!emit("]")) return full;
        break;
      }
      case LP_ATOM_POINTER:
        return stsPointer;
      default:
        return stsAtom;
    }
  }
  return 0;
}

}  // namespace

int LpSublistFetch(LpEvalStore* store, int size, char* buffer, int* length) {
  *length = 0;
  if (size > 0) buffer[0] = '\0';
  const LpNode* cur = store->current;
  if (lpStoreIsNil(cur) || cur->kind != LP_NODE_PAIR) return 0;
  int used = 0;
  auto emit = [&](const char* piece) {
    const int n = static_cast<int>(std::strlen(piece));
    // One byte is kept for the terminator, so "(a b)" needs a size of 6. A piece that does not fit
    // is left out whole, and the buffer keeps valid text of the returned length.
    if (used + n + 1 > size) return false;
    std::memcpy(buffer + used, piece, static_cast<size_t>(n) + 1);
    used += n;
    return true;
  };
  const int st =
      lpStoreWriteTree(static_cast<const LpNode*>(cur->value), LpTextMode::Fetch, emit, LP_STS_FETCH_TOO_SMALL);
  *length = used;
  return st;
}

int LpPrintNodeTree(const LpNode* node) {
  std::string out;
  auto emit = [&](const char* piece) {
    out += piece;
    return true;
  };
  // This emit never refuses a piece, so the status for a full buffer cannot occur. Text gathered
  // before an error is still printed.
  const int st = lpStoreWriteTree(node, LpTextMode::Print, emit, 0);
  out += "\n";
  std::fputs(out.c_str(), stdout);
  return st;
}

int LpPrintList(LpEvalStore* store) { return LpPrintNodeTree(store->head); }

int LpPrintSublist(LpEvalStore* store) {
  const LpNode* cur = store->current;
  // At the end of the list the current node is itself printed, and a nil atom or null comes out as
  // "()".
  return LpPrintNodeTree(cur && cur->kind == LP_NODE_PAIR ? static_cast<const LpNode*>(cur->value) : cur);
}
