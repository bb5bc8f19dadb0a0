// Pick-list decoder: a longest-match scanner over the token rules and a
// recursive-descent parser of the pick-list grammar whose actions build the
// decoder chain, then the generic-element and connector-kind filters.
#include "lp/decoder/lpdecoder.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/fem/conn/dbconn.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "lp/decoder/lpconnkind.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"
#include "utilities/memory/mem.h"

namespace {

// Turns pick-list text into a doubly linked chain of decoder nodes, each holding a class, a range
// with its step, and qualifiers. LpPicklistDecoder expands the text and runs LpDecParser over it;
// the parser pulls one token at a time from lpDecScan and appends or fills nodes through the
// shared LpDecoderState. lpDecPostProcess then checks generic-element and connector-kind ranges
// against the database, splits them around rejected ids and renames the survivors to plain
// elements and connectors. The token numbers matter: class tests and the generic word index rely
// on their order.
enum LpDecTok {
  LPD_END = 0,
  LPD_LEXBADNESS = 257,
  LPD_GRID = 258,
  LPD_POINT,
  LPD_LINE,
  LPD_CURVE,
  LPD_PATCH,
  LPD_SURFACE,
  LPD_HYPERPATCH,
  LPD_SOLID,
  LPD_PLANE,
  LPD_VECTOR,
  LPD_COORDINATE_FRAME,
  LPD_SIDE,
  LPD_NODE,
  LPD_ELEMENT,
  LPD_GENERIC_FIRST = 272,
  LPD_GENERIC_LAST = 294,
  LPD_MPC = 295,
  LPD_CONNECTOR,
  LPD_CONNECTOR_FASTENER,
  LPD_CONNECTOR_SEAMWELD,
  LPD_CONNECTOR_SPOTWELD,
  LPD_TO = 300,
  LPD_TO_BY,
  LPD_BY,
  LPD_INTEGER,
  LPD_PERIOD,
  LPD_POUND,
  LPD_LEFT_PARENTHESIS,
  LPD_RIGHT_PARENTHESIS,
  LPD_U_TOKEN,
  LPD_V_TOKEN,
  LPD_POINT_IMMEDIATE,
};

constexpr int lpDecMatchBufferSize = 50000;
constexpr int lpDecTokenTextSize = 256;

// Keyword tokens: the words each matches.
struct LpDecKeywordRule {
  int token;
  // Unused slots are null and skipped by the scanner. The words must be upper case, because only
  // the scanned text is raised to upper case before comparing.
  const char* words[10];
};
constexpr LpDecKeywordRule lpDecKeywordRules[] = {
    {LPD_GRID, {"G", "GR", "GRID"}},
    {LPD_POINT, {"PT", "PNT", "POINT"}},
    {LPD_LINE, {"L", "LI", "LINE"}},
    {LPD_CURVE, {"C", "CRV", "CURVE"}},
    {LPD_PATCH, {"P", "PA", "PATCH"}},
    {LPD_SURFACE, {"S", "SRF", "SURF", "SURFACE"}},
    {LPD_HYPERPATCH, {"H", "HP", "HPAT", "HYPERPATCH"}},
    {LPD_SOLID, {"SD", "SLD", "SOLID"}},
    {LPD_PLANE, {"PL", "PLANE"}},
    {LPD_VECTOR, {"VEC", "VECTOR"}},
    {LPD_COORDINATE_FRAME, {"COORD", "CORD", "COORDINATEFRAME", "CF", "FRAME", "FR", "F"}},
    {LPD_SIDE, {"SI", "SIDE"}},
    {LPD_NODE, {"N", "NDE", "NODE"}},
    {LPD_ELEMENT, {"E", "EL", "ELE", "ELM", "ELEM", "ELEMENT", "FE", "FINELM", "FINITEELEMENT"}},
};
// Generic element words, tokens 272 to 294 (row-12 codes 1 to 23).
constexpr const char* lpDecGenericWords[] = {"GE",    "GEL",   "GEQ",   "GEC",   "GE0D",  "GE1D",  "GE1DL", "GE1DQ",
                                             "GE1DC", "BAR",   "GE2D",  "GE2DL", "GE2DQ", "GE2DC", "TRIA",  "QUAD",
                                             "GE3D",  "GE3DL", "GE3DQ", "GE3DC", "TET",   "WEDGE", "HEX"};
// Scanned after the generic words, which follow the first table.
constexpr LpDecKeywordRule lpDecKeywordRules2[] = {
    {LPD_MPC, {"MPC"}},
    {LPD_CONNECTOR, {"CO", "CON", "CONN", "CONNECT", "CONNECTOR", "CTOR"}},
    {LPD_CONNECTOR_FASTENER, {"FAST", "FASTENER"}},
    {LPD_CONNECTOR_SEAMWELD, {"SEAM", "SEAMWELD"}},
    {LPD_CONNECTOR_SPOTWELD, {"SPOT", "SPOTWELD"}},
    {LPD_TO, {"T"}},
    {LPD_TO_BY, {":"}},
    {LPD_BY, {"B"}},
};

// Generic element criteria by row-12 code: dimension, order, shape (-1 open).
struct LpDecGenericCriteria {
  int dimension, order, shape;
};
// Parallel to lpDecGenericWords, so both must keep the same order. "QUAD" is word index 15, hence
// token 287 and code 16, and reads entry 15: dimension 2, any order, shape 4.
constexpr LpDecGenericCriteria lpDecGenericCriteria[23] = {
    {-1, -1, -1}, {-1, 1, -1}, {-1, 2, -1}, {-1, 3, -1}, {0, -1, -1}, {1, -1, -1}, {1, 1, -1}, {1, 2, -1},
    {1, 3, -1},   {1, -1, -1}, {2, -1, -1}, {2, 1, -1},  {2, 2, -1},  {2, 3, -1},  {2, -1, 3}, {2, -1, 4},
    {3, -1, -1},  {3, 1, -1},  {3, 2, -1},  {3, 3, -1},  {3, -1, 6},  {3, -1, 9},  {3, -1, 12}};

bool lpDecIsSeparator(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t' || c == '\n'; }
// The set allowed inside a point immediate and after a generic word; tabs and newlines separate
// tokens only.
bool lpDecIsImmediateSeparator(char c) { return c == ' ' || c == ',' || c == '/'; }

// Length of a case-insensitive match of word at p (0 when none).
int lpDecMatchWord(const char* p, const char* end, const char* word) {
  // No word boundary is required, so "Node5" matches NODE and leaves 5 for the next token.
  // Choosing between "C", "CO" and "COORD" is left to the scanner's longest match.
  int n = 0;
  for (; word[n]; ++n) {
    if (p + n >= end || std::toupper(static_cast<unsigned char>(p[n])) != word[n]) return 0;
  }
  return n;
}

// Length of a number of a point immediate at p: optional sign, digits with at
// most one decimal point, at least one digit.
int lpDecMatchNumber(const char* p, const char* end) {
  // "-.5" has length 3, while a lone "." or sign gives 0. Exponents are not read: "1e3" matches
  // only the 1, and the immediate around it then fails at the e.
  const char* q = p;
  if (q < end && (*q == '+' || *q == '-')) ++q;
  int digits = 0, points = 0;
  for (; q < end; ++q) {
    if (std::isdigit(static_cast<unsigned char>(*q)))
      ++digits;
    else if (*q == '.' && points == 0)
      ++points;
    else
      break;
  }
  return digits > 0 ? static_cast<int>(q - p) : 0;
}

// Matches a bracketed triple and returns its whole length, 7 for "[1 2 3]". Separators are
// required between the numbers and optional next to the brackets. Two numbers, as in "[1,2]", give
// 0, and the bracket then scans as a bad token.
int lpDecMatchImmediate(const char* p, const char* end) {
  const char* q = p;
  if (q >= end || *q != '[') return 0;
  ++q;
  while (q < end && lpDecIsImmediateSeparator(*q)) ++q;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      const char* s = q;
      while (q < end && lpDecIsImmediateSeparator(*q)) ++q;
      if (q == s) return 0;
    }
    const int n = lpDecMatchNumber(q, end);
    if (n == 0) return 0;
    q += n;
  }
  while (q < end && lpDecIsImmediateSeparator(*q)) ++q;
  if (q >= end || *q != ']') return 0;
  return static_cast<int>(q + 1 - p);
}

struct LpDecToken {
  int code = LPD_END;
  // The canonical word for keywords and punctuation; the source text for integers, generic words
  // and point immediates, whose characters the parser still needs.
  std::string text;
};

// Decoder state: scanner position, current token, the chain being built.
struct LpDecoderState {
  const char* pos = nullptr;
  const char* end = nullptr;
  LpDecToken tok;
  LpDecoderNode* first = nullptr;
  LpDecoderNode* last = nullptr;
  // Kept in step with the chain by lpDecLink and lpDecUnlink, so nodes should be added and removed
  // only through them.
  int count = 0;
  // Stays 0 on a syntax error; LpPicklistDecoder turns a failed parse with status 0 into
  // LP_STS_NOT_A_PICKLIST.
  int status = 0;
  bool failed = false;
};

// Canonical token texts of the keyword tokens.
const char* lpDecTokenText(int code) {
  switch (code) {
    case LPD_GRID:
      return "Grid";
    case LPD_POINT:
      return "Point";
    case LPD_LINE:
      return "Line";
    case LPD_CURVE:
      return "Curve";
    case LPD_PATCH:
      return "Patch";
    case LPD_SURFACE:
      return "Surface";
    case LPD_HYPERPATCH:
      return "Hyperpatch";
    case LPD_SOLID:
      return "Solid";
    case LPD_PLANE:
      return "Plane";
    case LPD_VECTOR:
      return "Vector";
    case LPD_COORDINATE_FRAME:
      return "Coord";
    case LPD_SIDE:
      return "Side";
    case LPD_NODE:
      return "Node";
    case LPD_ELEMENT:
      return "Element";
    case LPD_MPC:
      return "MPC";
    case LPD_CONNECTOR:
      return "CONNECTOR";
    case LPD_CONNECTOR_FASTENER:
      return "Fastener";
    case LPD_CONNECTOR_SEAMWELD:
      return "Seamweld";
    case LPD_CONNECTOR_SPOTWELD:
      return "SpotWeld";
    case LPD_TO:
    case LPD_TO_BY:
    case LPD_BY:
      return ":";
    case LPD_PERIOD:
      return ".";
    case LPD_POUND:
      return "#";
    case LPD_LEFT_PARENTHESIS:
      return "(";
    case LPD_RIGHT_PARENTHESIS:
      return ")";
    case LPD_U_TOKEN:
      return "U";
    case LPD_V_TOKEN:
      return "V";
    // Null tells the scanner to keep the source text.
    default:
      return nullptr;
  }
}

// Scans the next token: the longest match over the rules, the earlier rule
// winning a tie. False when a token is too long for the match buffer.
bool lpDecScan(LpDecoderState& s) {
  while (s.pos < s.end && lpDecIsSeparator(*s.pos)) ++s.pos;
  s.tok.text.clear();
  if (s.pos >= s.end) {
    s.tok.code = LPD_END;
    return true;
  }
  int best = 0, bestLen = 0;
  // The strict comparison lets the earlier rule win a tie and keeps a length of 0 from being
  // chosen.
  auto offer = [&](int code, int len) {
    if (len > bestLen) best = code, bestLen = len;
  };
  for (const LpDecKeywordRule& r : lpDecKeywordRules)
    for (const char* w : r.words)
      if (w) offer(r.token, lpDecMatchWord(s.pos, s.end, w));
  for (int g = 0; g < 23; ++g) {
    const int n = lpDecMatchWord(s.pos, s.end, lpDecGenericWords[g]);
    if (n == 0) continue;
    const char* q = s.pos + n;
    while (q < s.end && std::isdigit(static_cast<unsigned char>(*q))) ++q;
    // A generic word counts only if a separator follows its optional digits, and that separator
    // becomes part of the token: "QUAD4 12" offers 6 characters.
    if (q < s.end && lpDecIsImmediateSeparator(*q)) offer(LPD_GENERIC_FIRST + g, static_cast<int>(q + 1 - s.pos));
  }
  for (const LpDecKeywordRule& r : lpDecKeywordRules2)
    for (const char* w : r.words)
      if (w) offer(r.token, lpDecMatchWord(s.pos, s.end, w));
  {
    // A sign belongs to the number right after it, so "5-3" scans as 5 and then -3. There is no
    // token for reals; "1.2" comes out as integer, period, integer.
    const char* q = s.pos;
    if (q < s.end && (*q == '+' || *q == '-')) ++q;
    const char* d = q;
    while (q < s.end && std::isdigit(static_cast<unsigned char>(*q))) ++q;
    if (q > d) offer(LPD_INTEGER, static_cast<int>(q - s.pos));
  }
  const char c = *s.pos;
  if (c == '.') offer(LPD_PERIOD, 1);
  if (c == '#') offer(LPD_POUND, 1);
  if (c == '(') offer(LPD_LEFT_PARENTHESIS, 1);
  if (c == ')') offer(LPD_RIGHT_PARENTHESIS, 1);
  if (c == 'U' || c == 'u') offer(LPD_U_TOKEN, 1);
  if (c == 'V' || c == 'v') offer(LPD_V_TOKEN, 1);
  offer(LPD_POINT_IMMEDIATE, lpDecMatchImmediate(s.pos, s.end));
  // Offered last with length 1, so it wins only when nothing else matches. It also ensures that
  // each scan moves on by at least one character.
  offer(LPD_LEXBADNESS, 1);

  if (bestLen >= lpDecMatchBufferSize) {
    std::fprintf(stderr, "yyLpPicklistDecoderlex: %s\n", "Token buffer overflow");
    return false;
  }
  s.tok.code = best;
  const char* canonical = lpDecTokenText(best);
  if (canonical) {
    s.tok.text = canonical;
  } else {
    s.tok.text.assign(s.pos, static_cast<size_t>(bestLen));
    if (s.tok.text.size() >= static_cast<size_t>(lpDecTokenTextSize)) {
      std::printf("LpPicklistDecoderLexTokenPush TOKEN SIZE OVERFLOW!!!\n");
      s.tok.text.resize(lpDecTokenTextSize - 1);
    }
  }
  s.pos += bestLen;
  return true;
}

// Returns an unlinked node with a step of 1 and -999 for u and v, the values lpDecAsCreated
// compares with.
LpDecoderNode* lpDecNewNode() {
  auto* n = static_cast<LpDecoderNode*>(MEM_ALLOC(MEM_APPL_LP, sizeof(LpDecoderNode)));
  if (!n) return nullptr;
  *n = LpDecoderNode{};
  n->step = 1;
  n->u = n->v = -999.0f;
  return n;
}

// Class, subclass and node count are left out of the test because entity() sets them before the
// first label is read.
bool lpDecAsCreated(const LpDecoderNode* n) {
  return n->from == 0 && n->to == 0 && n->topology[0] == 0 && n->topology[1] == 0 && n->topology[2] == 0 &&
         n->side == 0 && n->x == 0.0f && n->y == 0.0f && n->z == 0.0f && n->step == 1 && n->u == -999.0f &&
         n->v == -999.0f;
}

// A null `after` puts the node at the head. The links n already holds are overwritten, so n must
// not be in the chain yet.
void lpDecLink(LpDecoderState& s, LpDecoderNode* n, LpDecoderNode* after) {
  n->previous = after;
  n->next = after ? after->next : s.first;
  if (n->next)
    n->next->previous = n;
  else
    s.last = n;
  if (after)
    after->next = n;
  else
    s.first = n;
  ++s.count;
}

// Frees the node as well, so a loop over the chain has to fetch the next node before calling this.
void lpDecUnlink(LpDecoderState& s, LpDecoderNode* n) {
  if (n->previous)
    n->previous->next = n->next;
  else
    s.first = n->next;
  if (n->next)
    n->next->previous = n->previous;
  else
    s.last = n->previous;
  --s.count;
  MEM_FREE(MEM_APPL_LP, n);
}

// Appends a fresh node; false (status 14000299) when memory runs out.
LpDecoderNode* lpDecAppend(LpDecoderState& s, int classRow, int subclass) {
  LpDecoderNode* n = lpDecNewNode();
  if (!n) {
    s.status = LP_STS_DECODER_NO_MEMORY;
    s.failed = true;
    return nullptr;
  }
  n->classRow = classRow;
  n->subclass = subclass;
  lpDecLink(s, n, s.last);
  return n;
}

int lpDecToInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The highest label or id of the class of a decoder node.
int lpDecMaxLabel(int classRow, int subclass) {
  // Gives "#" its value, so that "Node 1:#" runs to the highest node id. A class without a case
  // here gives 0.
  int label = 0;
  if (classRow == LP_ROW_GEOMETRY) {
    switch (subclass) {
      case LP_GEO_POINT:
      case LP_GEO_GRID:
        LpMaxPointLabel(&label);
        break;
      case LP_GEO_CURVE:
      case LP_GEO_LINE:
        LpMaxCurveLabel(&label);
        break;
      case LP_GEO_SURFACE:
      case LP_GEO_PATCH:
        LpMaxSurfaceLabel(&label);
        break;
      case LP_GEO_SOLID:
      case LP_GEO_HYPERPATCH:
        LpMaxSolidLabel(&label);
        break;
      case LP_GEO_COORD:
        DbGetMaxCoordFrameLabel(&label);
        break;
      case LP_GEO_VECTOR:
        LpMaxVectorLabel(&label);
        break;
      case LP_GEO_PLANE:
        LpMaxPlaneLabel(&label);
        break;
      default:
        return 0;
    }
  } else if (classRow == LP_ROW_FEM) {
    switch (subclass) {
      case LP_FEM_NODE:
        DbGetMaxNodeId(&label);
        break;
      case LP_FEM_ELEMENT:
        DB_GET_MAX_ENTITY_ID(&label);
        break;
      case LP_FEM_MPC:
        DbGetMaxMpc(&label);
        break;
      case LP_FEM_CONNECTOR:
        DbGetMaxConnectorId(&label);
        break;
      default:
        return 0;
    }
  } else if (classRow == LP_DECODER_CLASS_GENERIC_ELEMENT) {
    // The highest id among all elements, whatever the generic word asks for; the filter afterwards
    // drops ids that do not fit. Connector kinds work the same way.
    DB_GET_MAX_ENTITY_ID(&label);
  } else if (classRow == LP_DECODER_CLASS_CONNECTOR_KIND) {
    DbGetMaxConnectorId(&label);
  } else {
    return 0;
  }
  return label;
}

// ---- parser ---------------------------------------------------------------------------------

class LpDecParser {
 public:
  // The state is shared by reference, so nodes appended before an error remain in the chain for
  // LpPicklistDecoder to hand on.
  explicit LpDecParser(LpDecoderState& s) : s_(s) {}

  // False on a syntax error (or a failed action, with its status set).
  bool parse() {
    if (!advance()) return false;
    if (s_.tok.code == LPD_LEXBADNESS) return false;
    // At least one term is required: a text of separators alone reaches the end token here and is
    // refused.
    if (!term()) return false;
    while (s_.tok.code != LPD_END)
      if (!term()) return false;
    return true;
  }

 private:
  // One token of look-ahead. label and qualifier methods finish with the first token they did not
  // use as the current one, whereas entity() stays on the class word and term() moves past it.
  bool advance() { return lpDecScan(s_); }
  int code() const { return s_.tok.code; }
  // Relies on the enum order: the first range stops just before LPD_SIDE, which is a qualifier,
  // and the second covers tokens 272 to 299 without a gap.
  bool isClassToken(int c) const {
    return (c >= LPD_GRID && c <= LPD_COORDINATE_FRAME) || c == LPD_NODE || c == LPD_ELEMENT ||
           (c >= LPD_GENERIC_FIRST && c <= LPD_CONNECTOR_SPOTWELD);
  }

  // A term is a point immediate, or a class word with one or more labels. A class word without a
  // label fails only after its node has been appended.
  bool term() {
    if (code() == LPD_POINT_IMMEDIATE) {
      LpDecoderNode* n = lpDecAppend(s_, LP_ROW_GEOMETRY, LP_GEO_POINT_IMMEDIATE);
      if (!n) return false;
      readImmediate(n);
      return advance();
    }
    if (!isClassToken(code())) return false;
    if (!entity()) return false;
    if (!advance()) return false;
    if (code() != LPD_INTEGER && code() != LPD_POUND) return false;
    while (code() == LPD_INTEGER || code() == LPD_POUND)
      if (!qualifiedLabel()) return false;
    return true;
  }

  void readImmediate(LpDecoderNode* n) {
    // Skips the bracket. The scanner has already matched three numbers, so no syntax checks are
    // repeated here.
    const char* p = s_.tok.text.c_str() + 1;
    float* xyz[3] = {&n->x, &n->y, &n->z};
    for (float* v : xyz) {
      while (lpDecIsImmediateSeparator(*p)) ++p;
      char* e = nullptr;
      *v = std::strtof(p, &e);
      p = e;
    }
  }

  bool entity() {
    const int c = code();
    int row = LP_ROW_GEOMETRY, sub = 0, nodeCount = 0;
    switch (c) {
      case LPD_GRID:
        sub = LP_GEO_GRID;
        break;
      case LPD_POINT:
        sub = LP_GEO_POINT;
        break;
      case LPD_LINE:
        sub = LP_GEO_LINE;
        break;
      case LPD_CURVE:
        sub = LP_GEO_CURVE;
        break;
      case LPD_PATCH:
        sub = LP_GEO_PATCH;
        break;
      case LPD_SURFACE:
        sub = LP_GEO_SURFACE;
        break;
      case LPD_HYPERPATCH:
        sub = LP_GEO_HYPERPATCH;
        break;
      case LPD_SOLID:
        sub = LP_GEO_SOLID;
        break;
      case LPD_PLANE:
        sub = LP_GEO_PLANE;
        break;
      case LPD_VECTOR:
        sub = LP_GEO_VECTOR;
        break;
      case LPD_COORDINATE_FRAME:
        sub = LP_GEO_COORD;
        break;
      case LPD_NODE:
        row = LP_ROW_FEM, sub = LP_FEM_NODE;
        break;
      case LPD_ELEMENT:
        row = LP_ROW_FEM, sub = LP_FEM_ELEMENT;
        break;
      case LPD_MPC:
        row = LP_ROW_FEM, sub = LP_FEM_MPC;
        break;
      case LPD_CONNECTOR:
        row = LP_ROW_FEM, sub = LP_FEM_CONNECTOR;
        break;
      case LPD_CONNECTOR_FASTENER:
        row = LP_DECODER_CLASS_CONNECTOR_KIND, sub = 1;
        break;
      case LPD_CONNECTOR_SEAMWELD:
        row = LP_DECODER_CLASS_CONNECTOR_KIND, sub = 2;
        break;
      case LPD_CONNECTOR_SPOTWELD:
        row = LP_DECODER_CLASS_CONNECTOR_KIND, sub = 3;
        break;
      default: {
        row = LP_DECODER_CLASS_GENERIC_ELEMENT;
        // Maps tokens 272 to 294 to codes 1 to 23; "QUAD" is 287 - 272 + 1 = 16.
        sub = c - LPD_GENERIC_FIRST + 1;
        const size_t wordLen = std::strlen(lpDecGenericWords[sub - 1]);
        const char* digits = s_.tok.text.c_str() + wordLen;
        // Digits straight after the word restrict the node count: "QUAD4 " gives 4. Without digits
        // the count stays 0, which accepts any.
        if (std::isdigit(static_cast<unsigned char>(*digits)))
          nodeCount = static_cast<int>(std::strtol(digits, nullptr, 10));
      }
    }
    LpDecoderNode* n = lpDecAppend(s_, row, sub);
    if (!n) return false;
    n->nodeCount = nodeCount;
    return true;
  }

  // The label step: the first label of a fresh node fills it, a later one
  // starts a new node of the same class.
  bool labelFrom(int label) {
    LpDecoderNode* last = s_.last;
    if (!last) return false;
    if (!lpDecAsCreated(last)) {
      LpDecoderNode* n = lpDecAppend(s_, last->classRow, last->subclass);
      if (!n) return false;
      // Carried over so that in "QUAD4 1 2" the second label is filtered by the same node count.
      // Topology, side, u and v are not carried over; they belong to one label.
      n->nodeCount = last->nodeCount;
      last = n;
    }
    // A label alone is a range of one id; qualifiedLabel() replaces `to` when a range follows.
    last->from = last->to = label;
    return true;
  }

  int labelValue() {
    // "#" depends on the class of the last node. That is the right class even before labelFrom()
    // starts another node, since the new one copies it.
    if (code() == LPD_POUND) return lpDecMaxLabel(s_.last->classRow, s_.last->subclass);
    return lpDecToInt(s_.tok.text);
  }

  // Reads one label with its optional end, step, topology numbers and qualifiers, all stored in
  // the last node. "1:9:2" gives from 1, to 9, step 2.
  bool qualifiedLabel() {
    if (!labelFrom(labelValue())) return false;
    if (!advance()) return false;
    if (code() == LPD_TO || code() == LPD_TO_BY) {
      if (!advance()) return false;
      if (code() != LPD_INTEGER && code() != LPD_POUND) return false;
      s_.last->to = labelValue();
      if (!advance()) return false;
      // The colon introduces the end and then the step, so it is accepted here as well as the B
      // word. A step must be an integer; "#" is refused.
      if (code() == LPD_BY || code() == LPD_TO_BY) {
        if (!advance()) return false;
        if (code() != LPD_INTEGER) return false;
        s_.last->step = lpDecToInt(s_.tok.text);
        if (!advance()) return false;
      }
    }
    for (int i = 0; i < 3 && code() == LPD_PERIOD; ++i) {
      if (!advance()) return false;
      if (code() != LPD_INTEGER) return false;
      s_.last->topology[i] = lpDecToInt(s_.tok.text);
      if (!advance()) return false;
    }
    if (code() == LPD_PERIOD) return false;
    return qualifiers();
  }

  // Qualifier orders of the grammar, as prefixes: S side, U, V.
  static bool validQualifierPrefix(const std::string& seq, bool complete) {
    // Orders not listed are refused: "US" is accepted but "USV" is not, because no entry starts
    // with it. "V" alone passes as a prefix but fails the complete test.
    static const char* const full[] = {"S", "U", "UV", "VU", "SU", "US", "UVS", "VUS", "SUV", "SVU"};
    for (const char* f : full) {
      if (complete ? seq == f : std::strncmp(f, seq.c_str(), seq.size()) == 0) return true;
    }
    return false;
  }

  bool qualifiers() {
    std::string seq;
    while (code() == LPD_LEFT_PARENTHESIS) {
      if (!advance()) return false;
      const int kind = code();
      if (kind != LPD_SIDE && kind != LPD_U_TOKEN && kind != LPD_V_TOKEN) return false;
      seq.push_back(kind == LPD_SIDE ? 'S' : kind == LPD_U_TOKEN ? 'U' : 'V');
      // Checked after each letter, so a repeated or misplaced qualifier stops the parse before its
      // value overwrites anything.
      if (!validQualifierPrefix(seq, false)) return false;
      if (!advance()) return false;
      if (kind == LPD_SIDE) {
        if (code() != LPD_INTEGER) return false;
        s_.last->side = lpDecToInt(s_.tok.text);
        if (!advance()) return false;
      } else {
        std::string value;
        if (!realValue(value)) return false;
        const float r = std::strtof(value.c_str(), nullptr);
        (kind == LPD_U_TOKEN ? s_.last->u : s_.last->v) = r;
      }
      if (code() != LPD_RIGHT_PARENTHESIS) return false;
      if (!advance()) return false;
    }
    // The sequence must now be a whole entry, not just the start of one.
    return seq.empty() || validQualifierPrefix(seq, true);
  }

  // INTEGER, or REAL: INTEGER PERIOD INTEGER, INTEGER PERIOD, PERIOD INTEGER.
  bool realValue(std::string& value) {
    // The number is put together as text because digits after the point lose their place if read
    // as an integer: "0.05" arrives as 0, period, 05.
    if (code() == LPD_INTEGER) {
      value = s_.tok.text;
      if (!advance()) return false;
      if (code() != LPD_PERIOD) return true;
      value += ".";
      if (!advance()) return false;
      if (code() == LPD_INTEGER) {
        value += s_.tok.text;
        if (!advance()) return false;
      }
      return true;
    }
    if (code() != LPD_PERIOD) return false;
    if (!advance()) return false;
    if (code() != LPD_INTEGER) return false;
    value = "." + s_.tok.text;
    return advance();
  }

  LpDecoderState& s_;
};

bool lpDecProperRange(const LpDecoderNode* n) {
  return (n->step > 0 && n->from <= n->to) || (n->step < 0 && n->from >= n->to);
}

// Keeps the ids of a node's range that pass, in step order: the node takes
// the first run of kept ids and each further run gets a node of its own after
// it. With nothing kept the node's range becomes improper. False (status set)
// when a node cannot be allocated.
template <typename Keep>
bool lpDecFilterRange(LpDecoderState& s, LpDecoderNode* n, Keep keep) {
  // The caller must have checked that the range is proper, since a step of 0 would divide by zero
  // here. 64-bit ids keep the loop from overflowing when the range ends near the int limits.
  const long long step = n->step;
  // The last id the steps reach: 2 to 11 by 4 gives 2 + 4 * 2 = 10.
  const long long last = n->from + step * ((static_cast<long long>(n->to) - n->from) / step);
  std::vector<std::pair<int, int>> runs;
  bool open = false;
  for (long long id = n->from; step > 0 ? id <= last : id >= last; id += step) {
    if (!keep(static_cast<int>(id))) {
      open = false;
      continue;
    }
    // A rejected id closes the run. From 1:9:2 with 1, 3 and 7 kept, the node becomes 1:3 and a
    // new node holds 7:7, both with step 2.
    if (!open) runs.emplace_back(static_cast<int>(id), static_cast<int>(id));
    runs.back().second = static_cast<int>(id);
    open = true;
  }
  if (runs.empty()) {
    // Left in the chain on purpose: the second pass of lpDecPostProcess unlinks it.
    n->from = 1, n->to = 0, n->step = 1;
    return true;
  }
  n->from = runs[0].first, n->to = runs[0].second;
  LpDecoderNode* after = n;
  for (size_t i = 1; i < runs.size(); ++i) {
    LpDecoderNode* split = lpDecNewNode();
    if (!split) {
      s.status = LP_STS_DECODER_NO_MEMORY;
      return false;
    }
    *split = *n;
    split->from = runs[i].first, split->to = runs[i].second;
    // The copied links are still those of n; lpDecLink replaces them and counts the node.
    lpDecLink(s, split, after);
    after = split;
  }
  return true;
}

bool lpDecElementPasses(int id, const LpDecoderNode* n) {
  int top = 0;
  // An id without an element or without a topology is rejected, so a generic range ends up holding
  // existing elements only.
  if (DbFGetElemEtop(1, &id, &top) != 0 || top == 0) return false;
  int code = top, dimension = 0, order = 0, nodeCount = 0, shape = 0;
  char name[64];
  if (DbFGetElemTopDef(&code, name, &dimension, &order, &nodeCount, &shape, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) != 0)
    return false;
  // The index needs a subclass of 1 to 23, which lpDecPostProcess checks before it filters. A
  // criterion of -1 skips its test.
  const LpDecGenericCriteria& c = lpDecGenericCriteria[n->subclass - 1];
  if (c.dimension >= 0 && dimension != c.dimension) return false;
  if (c.order >= 0 && order != c.order) return false;
  if (c.shape >= 0 && shape != c.shape) return false;
  // "QUAD4 1:100" thus keeps elements of dimension 2, shape 4 and four nodes.
  if (n->nodeCount != 0 && nodeCount != n->nodeCount) return false;
  return true;
}

bool lpDecPostProcess(LpDecoderState& s) {
  // Indexed by connector kind. Each kind's ids are collected once per decode, when its first range
  // turns up, and reused for later ranges.
  std::unordered_set<int> kinds[4];
  bool walked[4] = {false, false, false, false};
  for (LpDecoderNode* n = s.first; n;) {
    // Fetched before filtering, so the nodes split off from n are passed over; their ids have
    // already been tested.
    LpDecoderNode* next = n->next;
    if (lpDecProperRange(n)) {
      if (n->classRow == LP_DECODER_CLASS_GENERIC_ELEMENT && n->subclass >= 1 && n->subclass <= 23) {
        // The predicate reads this copy, so it does not depend on the node that the filter
        // rewrites.
        const LpDecoderNode criteria = *n;
        if (!lpDecFilterRange(s, n, [&](int id) { return lpDecElementPasses(id, &criteria); })) return false;
      } else if (n->classRow == LP_DECODER_CLASS_CONNECTOR_KIND && n->subclass >= 1 && n->subclass <= 3) {
        const int k = n->subclass;
        if (!walked[k]) kinds[k] = LpConnectorIdsOfKind(k), walked[k] = true;
        if (!lpDecFilterRange(s, n, [&](int id) { return kinds[k].count(id) != 0; })) return false;
      }
    }
    n = next;
  }
  // Only the filtered classes lose their empty or improper ranges here; the
  // ranges of the other classes reach the caller as written, so that the
  // record expansion can refuse a falling range without a step.
  for (LpDecoderNode* n = s.first; n;) {
    LpDecoderNode* next = n->next;
    const bool filtered =
        n->classRow == LP_DECODER_CLASS_GENERIC_ELEMENT || n->classRow == LP_DECODER_CLASS_CONNECTOR_KIND;
    if (filtered && (n->step == 0 || !lpDecProperRange(n))) {
      lpDecUnlink(s, n);
    } else if (n->classRow == LP_DECODER_CLASS_GENERIC_ELEMENT) {
      // Callers then see an ordinary element range and need not know the generic classes. This
      // must wait until the filtering pass is over, because the filter is chosen by the original
      // class.
      n->classRow = LP_ROW_FEM, n->subclass = LP_FEM_ELEMENT;
    } else if (n->classRow == LP_DECODER_CLASS_CONNECTOR_KIND) {
      n->classRow = LP_ROW_FEM, n->subclass = LP_FEM_CONNECTOR;
    }
    n = next;
  }
  return true;
}

}  // namespace

// The chain belongs to the caller whatever the status, and a syntax error can come with the nodes
// read so far; release it with LpPicklistDecoderCleanUp.
int LpPicklistDecoder(const char* text, LpDecoderNode** first, int* count) {
  *first = nullptr;
  *count = 0;
  // A null or empty text is a valid pick list with no nodes.
  if (!text || !*text) return 0;
  char* expanded = nullptr;
  if (int st = LpExpandText(text, &expanded)) return st;

  LpDecoderState s;
  s.pos = expanded;
  // The scan ends at the terminator or at the first byte of value 255, whichever comes first.
  s.end = expanded;
  while (*s.end && static_cast<unsigned char>(*s.end) != 255) ++s.end;
  LpDecParser parser(s);
  const bool parsed = parser.parse();
  // Can go now, because tokens and nodes hold copies and not pointers into the text.
  MEM_FREE(MEM_APPL_LP, expanded);
  if (!parsed && s.status == 0) s.status = LP_STS_NOT_A_PICKLIST;
  // After a syntax error the partial chain is still filtered, so it has no generic or
  // connector-kind classes left unless memory runs out.
  if (s.status != LP_STS_DECODER_NO_MEMORY) {
    if (!lpDecPostProcess(s) && s.status == 0) s.status = LP_STS_DECODER_NO_MEMORY;
  }
  *first = s.first;
  *count = s.count;
  return s.status;
}

// Takes the head of the chain, since it only follows next; null is accepted. The link is read
// before the node is freed.
void LpPicklistDecoderCleanUp(LpDecoderNode* first) {
  while (first) {
    LpDecoderNode* next = first->next;
    MEM_FREE(MEM_APPL_LP, first);
    first = next;
  }
}
