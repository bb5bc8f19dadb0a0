// Evaluation store of the list processor: the block heap from which every
// node and text of one evaluation is taken, the list nodes (atoms and pairs),
// the evaluation entry LpEval with its modes, the expression dispatcher, the
// reader of parenthesised list text, and the walk over the result's sublists
// with attribute reads and their value conversion.
#pragma once

#include <cstddef>

// Status codes of the evaluation store.
constexpr int LP_STS_NO_MEMORY = 14000001;
constexpr int LP_STS_BAD_MODE = 14000002;
constexpr int LP_STS_ZERO_MASK = 14000003;
constexpr int LP_STS_NIL_CURRENT = 14000004;
constexpr int LP_STS_NOT_A_SUBLIST = 14000005;
constexpr int LP_STS_BAD_GEOMETRY_TYPE = 14000006;
constexpr int LP_STS_BAD_FEM_TYPE = 14000007;
constexpr int LP_STS_BAD_VALUE_TYPE = 14000008;
constexpr int LP_STS_UNKNOWN_CLASS = 14000009;
constexpr int LP_STS_TYPE_NOT_IN_MASK = 14000010;
constexpr int LP_STS_ATTR_NIL_CURRENT = 14000011;
constexpr int LP_STS_ATTR_BAD_CODE = 14000012;
constexpr int LP_STS_ATTR_NOT_FOUND = 14000013;
constexpr int LP_STS_END_OF_LIST = 14000014;
constexpr int LP_STS_LAST_SUBLIST = 14000015;
constexpr int LP_STS_EXPR_NO_VERB = 14000041;
constexpr int LP_STS_EXPR_BAD_OPERATION = 14000042;
constexpr int LP_STS_EXPR_TOO_SHORT = 14000043;
constexpr int LP_STS_EXPR_BAD_CONSTRUCTION = 14000044;
constexpr int LP_STS_EXPR_BAD_VERB = 14000045;
constexpr int LP_STS_PRINT_POINTER_ATOM = 14000046;
constexpr int LP_STS_PRINT_BAD_ATOM = 14000047;
constexpr int LP_STS_PRINT_BAD_NODE = 14000048;
constexpr int LP_STS_PARSE_UNCLOSED = 14000049;
constexpr int LP_STS_PARSE_CLOSE_FIRST = 14000050;
constexpr int LP_STS_COERCE_NOT_ATOM = 14000054;
constexpr int LP_STS_COERCE_NIL = 14000055;
constexpr int LP_STS_COERCE_POINTER = 14000056;
constexpr int LP_STS_COERCE_BAD_ATOM = 14000057;
constexpr int LP_STS_COERCE_BAD_TYPE = 14000058;
constexpr int LP_STS_COERCE_NOT_INTEGER = 14000059;
constexpr int LP_STS_COERCE_NOT_REAL = 14000060;
constexpr int LP_STS_COERCE_TOO_SMALL = 14000061;
constexpr int LP_STS_REALS_NO_ROOM = 14000062;
constexpr int LP_STS_REALS_POINTER = 14000063;
constexpr int LP_STS_REALS_NIL = 14000064;
constexpr int LP_STS_REALS_ARRAY_TOO_BIG = 14000065;
constexpr int LP_STS_REALS_NOT_ATOM = 14000067;
constexpr int LP_STS_REALS_TOO_MANY = 14000068;
constexpr int LP_STS_FETCH_TOO_SMALL = 14000146;
constexpr int LP_STS_FETCH_POINTER_ATOM = 14000147;
constexpr int LP_STS_FETCH_BAD_ATOM = 14000148;
constexpr int LP_STS_FETCH_BAD_NODE = 14000149;
constexpr int LP_STS_GEODEF_CURVE_FAILED = 14000208;
constexpr int LP_STS_GEODEF_TOO_SMALL = 14000210;
constexpr int LP_STS_GEODEF_SURFACE_FAILED = 14000211;
constexpr int LP_STS_GEODEF_BAD_FORM = 14000213;
constexpr int LP_STS_EXPAND_FAILED = 14000281;
constexpr int LP_STS_ATTR_NO_VALUE = 14000282;
constexpr int LP_STS_GEODEF_CURVE_DEVIATION = 14000295;
constexpr int LP_STS_GEODEF_SURFACE_DEVIATION = 14000296;
constexpr int LP_STS_TEXT_NO_MEMORY = 14000308;
// The expansion gave no text.
constexpr int LP_STS_EXPAND_NO_TEXT = 4;

constexpr int LP_STORE_BLOCK_SIZE = 32768;

// Node kinds and atom types.
enum { LP_NODE_ATOM = 1, LP_NODE_PAIR = 2 };
enum {
  LP_ATOM_NIL = 1,
  LP_ATOM_INTEGER = 2,
  LP_ATOM_REAL = 3,
  LP_ATOM_STRING = 4,
  LP_ATOM_ARRAY = 5,
  LP_ATOM_POINTER = 9,
  LP_PAIR_TYPE = 9
};

// Value types of the attribute reads.
enum { LP_VALUE_INT = 1, LP_VALUE_REAL = 2, LP_VALUE_STRING = 3, LP_VALUE_INT_ARRAY = 4, LP_VALUE_REAL_ARRAY = 5 };

// One list node: an atom (type, pointer to its value) or a pair (first item,
// rest of the list in next).
struct LpNode {
  int kind;
  int type;
  void* value;   // atom value, or the first item of a pair
  int pairMark;  // 9 for a pair, 0 for an atom
  LpNode* next;  // rest of the list (pairs)
};

// An array value: its length in bytes, then that many bytes of 32-bit words.
struct LpArrayValue {
  int bytes;
  int words[1];
};

struct LpStoreBlock {
  int capacity;
  LpStoreBlock* next;
  char* data;
  int used;
};

struct LpEvalStore {
  int blockSize;
  LpStoreBlock* blocks;
  LpNode* head;
  LpNode* current;
  // The free bytes of the blocks behind the first, in chain order, held
  // side by side so that the first-fit walk reads one array.
  struct LpStoreOlderBlocks* older;
};

// ---- store and nodes ----------------------------------------------------------------------
// A new store with a first block of 32768 bytes, recorded as the current
// store; null when an allocation fails.
LpEvalStore* LpEvalUtil();
// A store of the given block size that leaves the current store alone.
LpEvalStore* LpEvalStoreCreate(int blockSize);
// The store the node constructors take from.
LpEvalStore* LpCurrentStore();
void LpSetCurrentStore(LpEvalStore* store);
// size bytes (rounded up to a multiple of 8; 0 takes 8); 0 or 14000001.
int LpGetHeapSpace(LpEvalStore* store, int size, void** address);
// Frees every block and the store; null accepted; 0.
int LpEvalCleanup(LpEvalStore* store);

// Node constructors of the current store; 0 or 14000001.
int LpNewStringAtom(const char* text, LpNode** node);
int LpNewKeywordAtom(int code, int row, LpNode** node);
int LpNewNilAtom(LpNode** node);
int LpCons(LpNode* first, LpNode* rest, LpNode** node);
int LpConsKeyword(int code, int row, LpNode** list);
int LpConsString(const char* text, LpNode** list);
// The same in a given store.
int LpStoreNewStringAtom(LpEvalStore* store, const char* text, int length, LpNode** node);
int LpNewNilNode(LpEvalStore* store, LpNode** node);
// A new pair whose first item and rest are empty; 0 or 14000001.
int LpaGetNewNode(LpEvalStore* store, LpNode** node);
// Splices a list onto the end of the result: the store's current place
// receives it and moves to the list's last pair; an atom is ignored.
void LpaEXTEND(LpEvalStore* store, LpNode* list);
// Pairs before the first atom; 0 for an atom.
int LpListLength(const LpNode* list);
// Decimal text of a 32-bit integer.
void LpIntToText(int value, char* buffer);

// ---- evaluation ------------------------------------------------------------------------------------
// Back-quote expansion of a pick-list text into a new text (free with
// MemFree under application id 11); 0, 14000281, 14000308 or 4.
int LpExpandText(const char* text, char** out);
// Evaluates text in a mode 1 to 11 into a new store; on failure no store.
int LpEval(const char* text, int mode, LpEvalStore** store);
int LpEvalExpression(LpEvalStore* store, LpNode* expression, LpNode** result);
// Reads a parenthesised list text (a single word is a string atom).
int LpEvalParseText(LpEvalStore* store, const char* text, LpNode** node);
// Next token of a list text: each of ( ) < > [ ] { } and a newline stand
// alone; 0, or 1 at the end of the text.
int LpListTextToken(const char* text, const char** start, int* length, const char** next);
// Next token of a pick-list expression text: blanks skipped; "," or "/"
// gives the one-character token "~"; each of ( ) [ ] < > { } stands alone;
// any other token runs up to a blank, the end or one of , / ( ) [ ] < > { },
// after which blanks and one "," or "/" are consumed (a token ending in a
// line feed loses it). An empty token at the end of the text; 0.
int LpParseToken(const char* text, const char** start, int* length, const char** next);

// ---- sublist walk -------------------------------------------------------------------------------------------
int LpSublistReset(LpEvalStore* store);
int LpSublistNext(LpEvalStore* store);
int LpSublistType(LpEvalStore* store, int mask, int* type);
int LpSublistCount(LpEvalStore* store, int mask, int* count);
int LpSublistFetch(LpEvalStore* store, int size, char* buffer, int* length);
int LpSublistAttributeGet(LpEvalStore* store, int code, int type, int size, void* buffer, int* length);
int LpSublistAttributeGetInt(LpEvalStore* store, int code, int* value);
int LpSublistAttributeGetFloat(LpEvalStore* store, int code, float* value);
int LpSublistAttributeGetIntArray(LpEvalStore* store, int code, int size, int* buffer, int* length);
int LpSublistAttributeGetFloatArray(LpEvalStore* store, int code, int size, float* buffer, int* length);
int LpPrintList(LpEvalStore* store);
int LpPrintSublist(LpEvalStore* store);
int LpPrintNodeTree(const LpNode* node);

// Conversion of an attribute value atom to a value type.
int LpCOERCE(const LpNode* value, int type, int size, void* buffer, int* length);
// Values of a node as reals: an atom or a list of atoms.
int LpCopyReals(const LpNode* node, int capacity, float* buffer, int* count);
