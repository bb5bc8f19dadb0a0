// Evaluation pick-list reader: a context-sensitive scanner and a
// recursive-descent parser whose actions enumerate ranges, filter elements
// and connectors, and nest groups, building the list in the current store.
#include "lp/eval/lpevalread.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/fem/conn/dbconn.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "lp/decoder/lpconnkind.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"

namespace {

// Each open parenthesis recurses from term() into terms() and back, so this bounds stack use. The
// 65th nested group is refused.
constexpr int lpReadMaxDepth = 64;
// Number of topology definitions elementPasses() keeps at once. A full cache drops its oldest
// entry.
constexpr int lpReadTopologyCache = 16;

// Element criteria of the generic element names (row 12): dimension, order,
// shape; -1 open.
constexpr int lpReadGenericCriteria[23][3] = {
    {-1, -1, -1}, {-1, 1, -1}, {-1, 2, -1}, {-1, 3, -1}, {0, -1, -1}, {1, -1, -1}, {1, 1, -1}, {1, 2, -1},
    {1, 3, -1},   {1, -1, -1}, {2, -1, -1}, {2, 1, -1},  {2, 2, -1},  {2, 3, -1},  {2, -1, 3}, {2, -1, 4},
    {3, -1, -1},  {3, 1, -1},  {3, 2, -1},  {3, 3, -1},  {3, -1, 6},  {3, -1, 9},  {3, -1, 12}};

bool lpReadIsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool lpReadIsSeparator(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t' || c == '\n' || c == '\r'; }
// The terminating null counts as an end, so scans that stop here cannot run past the text.
// Parentheses count too, so a word may touch a group or qualifier without a blank.
bool lpReadEndsWord(char c) { return c == '\0' || lpReadIsSeparator(c) || c == '(' || c == ')'; }

struct LpReadTopology {
  int code, dimension, order, shape, nodes;
};

// A class of the current term.
struct LpReadClass {
  // Together with code this selects the keyword that emit() writes, and the row also decides which
  // attribute name goes with the label.
  int row = 0;                       // 3 or 4
  int code = 0;                      // code in that row
  // -1 leaves a criterion open. The slot order must match the values array in elementPasses().
  int filter[4] = {-1, -1, -1, -1};  // dimension, order, shape, node count
  // Zero means no restriction. Otherwise emit() drops connectors that are not of this kind.
  int connectorKind = 0;
  bool generic = false;  // a generic element name: elements must exist and pass the filter
};

class LpReader {
 public:
  // Only the pointer is kept, so the text must outlive the reader. Scan position and open lists
  // are used up by one read() and never reset.
  explicit LpReader(const char* text) : p_(text) {}

  // The output is cleared first and assigned only by the final closeList(), so a failing read
  // leaves it null. Empty or blank text succeeds with a bare nil atom.
  int read(LpNode** list) {
    *list = nullptr;
    skipBlanks();
    // A single unknown word as the whole input.
    if (*p_ && std::isalpha(static_cast<unsigned char>(*p_))) {
      // Looks ahead without moving p_, so the normal parse still starts at the word when this test
      // does not apply.
      const char* e = p_;
      while (!lpReadEndsWord(*e)) ++e;
      const char* rest = e;
      while (lpReadIsBlank(*rest)) ++rest;
      // Only a lone word gets this status: "foo" reports an unknown word, while "foo 3" goes on to
      // the grammar and fails there as a syntax error.
      if (*rest == '\0' && classify(std::string(p_, e)) == WordKind::Unknown) return LP_STS_READ_UNKNOWN_WORD;
    }
    if (int st = openList()) return st;
    if (int st = terms(false)) return st;
    return closeList(list);
  }

 private:
  enum class WordKind { Unknown, Class, PointImmediate, ScreenPick, VectorImmediate, PlaneImmediate };

  // ---- list building -------------------------------------------------------------------------
  struct OpenList {
    // Both pointers are null while the list is empty. Keeping the last pair lets add() append
    // without walking the chain.
    LpNode* head = nullptr;
    LpNode* last = nullptr;
  };

  // Lists nest as a stack: add() always targets the innermost one, so each successful production
  // must pair this with closeList(). On an error the stack is left as it is, because the whole
  // read is given up.
  int openList() {
    open_.push_back({});
    return 0;
  }
  // Wraps the item in a new pair and links it at the tail, which keeps items in the order they
  // were added. A list must be open.
  int add(LpNode* item) {
    LpNode* pair = nullptr;
    if (int st = LpCons(item, nullptr, &pair)) return st;
    OpenList& o = open_.back();
    if (o.last)
      o.last->next = pair;
    else
      o.head = pair;
    o.last = pair;
    return 0;
  }
  int closeList(LpNode** list) {
    // Copied before the pop, since popping destroys the stack entry the pointers live in.
    OpenList o = open_.back();
    open_.pop_back();
    LpNode* nil = nullptr;
    if (int st = LpNewNilAtom(&nil)) return st;
    if (o.last) {
      // The chain ends in a nil atom, not a null pointer, and an empty list is that nil atom
      // alone.
      o.last->next = nil;
      *list = o.head;
    } else {
      *list = nil;
    }
    return 0;
  }
  int addString(const std::string& text) {
    LpNode* atom = nullptr;
    if (int st = LpNewStringAtom(text.c_str(), &atom)) return st;
    return add(atom);
  }
  // Adds (keyword value) as one item of the open list.
  int addPairItem(const char* keyword, const std::string& value) {
    if (int st = openList()) return st;
    if (int st = addString(keyword)) return st;
    if (int st = addString(value)) return st;
    LpNode* item = nullptr;
    if (int st = closeList(&item)) return st;
    // closeList() has already popped the inner list, so this add lands in the enclosing one.
    return add(item);
  }

  // ---- scanning ------------------------------------------------------------------------------
  void skipBlanks() {
    while (lpReadIsBlank(*p_)) ++p_;
  }
  // Skips blanks for good but leaves the character itself unread, so callers advance p_ after a
  // match.
  bool peekChar(char c) {
    skipBlanks();
    return *p_ == c;
  }
  // A word of letters and digits at the position (empty when none).
  std::string peekWord() {
    skipBlanks();
    const char* e = p_;
    // The cast matters because the ctype functions are undefined for negative char values. A
    // leading digit or underscore gives an empty word.
    if (!std::isalpha(static_cast<unsigned char>(*e))) return {};
    while (std::isalnum(static_cast<unsigned char>(*e)) || *e == '_') ++e;
    return std::string(p_, e);
  }
  // An integer label: optional sign and digits; one separator after it
  // belongs to it.
  bool readInteger(long long* value) {
    skipBlanks();
    const char* q = p_;
    if (*q == '+' || *q == '-') ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    *value = std::strtoll(p_, nullptr, 10);
    p_ = q;
    // Exactly one separator is taken. In "1,,2" the second comma therefore remains for whoever
    // reads next.
    if (*p_ == ',' || *p_ == '/' || *p_ == ' ') ++p_;
    return true;
  }
  // A number: sign, digits with one decimal point, optional exponent.
  bool readNumberText(std::string* text) {
    skipBlanks();
    const char* q = p_;
    if (*q == '+' || *q == '-') ++q;
    // Counts digits on both sides of the point, so "5." and ".5" are accepted while a lone "." or
    // sign is not.
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q, ++digits;
    if (*q == '.') {
      ++q;
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q, ++digits;
    }
    if (digits == 0) return false;
    // The exponent is taken only if a digit follows the letter or its sign. For "2e" nothing is
    // taken here, and the leftover letter then makes the text no number at all.
    if ((*q == 'e' || *q == 'E') &&
        (std::isdigit(static_cast<unsigned char>(q[1])) ||
         ((q[1] == '+' || q[1] == '-') && std::isdigit(static_cast<unsigned char>(q[2]))))) {
      // Steps over the letter and the next character, which is either the sign or the first
      // exponent digit. The loop below takes the remaining digits.
      q += 2;
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    }
    // Refuses a number that runs straight into a letter or a second point, so "3T" or "1.2.3" is
    // not split into pieces.
    if (std::isalpha(static_cast<unsigned char>(*q)) || *q == '.') return false;
    text->assign(p_, q);
    p_ = q;
    if (*p_ == ',' || *p_ == '/' || *p_ == ' ') ++p_;
    return true;
  }
  // A coordinate: a number or a direction word (X, Y or Z, then P or N, then
  // digits), the latter upper-cased.
  bool readCoordinate(std::string* text) {
    // The number is tried first. Its failure leaves the position usable for the direction word.
    if (readNumberText(text)) return true;
    skipBlanks();
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p_)));
    if (c != 'X' && c != 'Y' && c != 'Z') return false;
    const char* q = p_ + 1;
    std::string word(1, c);
    // The sign letter and the digits are both optional, so "x", "xp" and "xn2" give "X", "XP" and
    // "XN2".
    if (*q == 'p' || *q == 'P' || *q == 'n' || *q == 'N') word += static_cast<char>(std::toupper(*q++));
    while (std::isdigit(static_cast<unsigned char>(*q))) word += *q++;
    // Closing brackets are accepted besides the usual word ends, because the last coordinate may
    // touch the bracket, as in "[0 0 Z]".
    if (!lpReadEndsWord(*q) && *q != ']' && *q != '>' && *q != '}') return false;
    *text = word;
    p_ = q;
    if (*p_ == ',' || *p_ == '/' || *p_ == ' ') ++p_;
    return true;
  }

  // Tries the keyword rows in a fixed order: geometry, finite element, connector kind, then
  // generic element name. An earlier row wins when a word is in several. A lookup result of zero
  // means no match, and cls is filled only for the Class result.
  WordKind classify(const std::string& word, LpReadClass* cls = nullptr) {
    if (word.empty()) return WordKind::Unknown;
    LpReadClass c;
    if (int code = LpKeywordCode(word.c_str(), LP_ROW_GEOMETRY)) {
      switch (code) {
        case LP_GEO_POINT_IMMEDIATE:
          return WordKind::PointImmediate;
        case LP_GEO_SCREEN_PICK:
          return WordKind::ScreenPick;
        case LP_GEO_VECTOR_IMMEDIATE:
          return WordKind::VectorImmediate;
        case LP_GEO_AXIS:
        case LP_GEO_AXIS_IMMEDIATE:
          // An axis word cannot start a term. An axis is read only through its brace form, in
          // axisImmediate().
          return WordKind::Unknown;
        default:
          c.row = LP_ROW_GEOMETRY, c.code = code;
      }
    } else if (int fem = LpKeywordCode(word.c_str(), LP_ROW_FEM)) {
      c.row = LP_ROW_FEM, c.code = fem;
    } else if (int kind = LpKeywordCode(word.c_str(), LP_ROW_CONNECTOR_KIND)) {
      // A kind word becomes an ordinary connector class with a restriction, so emit() writes the
      // general connector keyword and not the word that was typed.
      c.row = LP_ROW_FEM, c.code = LP_FEM_CONNECTOR, c.connectorKind = kind;
    } else {
      // A generic element name followed by digits (the node count).
      size_t cut = word.size();
      while (cut > 0 && std::isdigit(static_cast<unsigned char>(word[cut - 1]))) --cut;
      int generic = 0;
      // Tries the longest name first and gives back one trailing digit at a time, so a name that
      // itself ends in digits wins over a shorter name plus a count. For "Abc12" the candidates
      // are "Abc12", "Abc1" and "Abc".
      for (size_t len = word.size(); len >= cut && len > 0 && !generic; --len) {
        const std::string base = word.substr(0, len);
        bool digitsAfter = true;
        for (size_t i = len; i < word.size(); ++i)
          digitsAfter &= std::isdigit(static_cast<unsigned char>(word[i])) != 0;
        if (digitsAfter) {
          generic = LpKeywordCode(base.c_str(), LP_ROW_GENERIC_ELEMENT);
          if (generic) {
            c.row = LP_ROW_FEM, c.code = LP_FEM_ELEMENT, c.generic = true;
            // Row codes start at 1 and the table at 0, so the order of the keyword row and the
            // table must agree. Code 15 reads entry 14, {2, -1, 3}: dimension 2, any order, shape
            // 3.
            for (int k = 0; k < 3; ++k) c.filter[k] = lpReadGenericCriteria[generic - 1][k];
            // Digits left over after the name are the required node count. With "Abc12" matched as
            // "Abc" this is 12, and without leftover digits the count stays open.
            c.filter[3] = len < word.size() ? std::atoi(word.c_str() + len) : -1;
          }
        }
      }
      if (!generic) return WordKind::Unknown;
    }
    if (cls) *cls = c;
    return WordKind::Class;
  }

  // ---- grammar -------------------------------------------------------------------------------
  // Terms up to the end of the text, or up to ")" inside a group.
  int terms(bool inGroup) {
    for (;;) {
      skipBlanks();
      const char c = *p_;
      if (c == '\0') return inGroup ? LP_STS_READ_SYNTAX : 0;
      if (c == ')') {
        if (!inGroup) return LP_STS_READ_SYNTAX;
        ++p_;
        return 0;
      }
      if (int st = term()) return st;
    }
  }

  // Expects p_ on a non-blank character, which terms() ensures. Punctuation is tested first, then
  // numbers, then words.
  int term() {
    const char c = *p_;
    if (c == '(') {
      ++p_;
      if (++groupDepth_ > lpReadMaxDepth) return LP_STS_READ_TOO_DEEP;
      if (int st = openList()) return st;
      if (int st = terms(true)) return st;
      // Lowered only after the group closed properly. An error return skips it, which does no harm
      // as parsing stops there.
      --groupDepth_;
      LpNode* group = nullptr;
      if (int st = closeList(&group)) return st;
      // The group becomes a single item of the enclosing list, so nesting in the text is kept in
      // the result.
      return add(group);
    }
    if (c == '[') return immediate(']', "PointImmediate", true);
    if (c == '<') return immediate('>', "VectorImmediate", true);
    if (c == '{') return axisImmediate();
    if (c == ',' || c == '/') {
      ++p_;
      // A separator seen here was not consumed by the item before it, so it marks an empty place.
      // "1,,2" yields the items "1", "~" and "2".
      return addString("~");
    }
    std::string number;
    if (readNumberText(&number)) return addString(number);
    const std::string word = peekWord();
    LpReadClass cls;
    switch (classify(word, &cls)) {
      case WordKind::Class: {
        // peekWord() stops at any other character, so this catches a class name with punctuation
        // stuck to it, such as a name followed directly by ":".
        if (!lpReadEndsWord(p_[word.size()])) return LP_STS_READ_SYNTAX;
        p_ += word.size();
        if (cls.row == LP_ROW_GEOMETRY && cls.code == LP_GEO_PLANE && peekWord() == "Immediate")
          return LP_STS_READ_UNKNOWN_WORD;
        return classTerm(cls);
      }
      case WordKind::PointImmediate:
        p_ += word.size();
        return keywordImmediate("PointImmediate");
      case WordKind::ScreenPick:
        p_ += word.size();
        return keywordImmediate("ScreenPick");
      case WordKind::VectorImmediate:
        p_ += word.size();
        return keywordImmediate("VectorImmediate");
      default:
        return LP_STS_READ_SYNTAX;
    }
  }

  // Three coordinates, then optionally Coord and a frame number when the
  // term has a closing bracket.
  int coordinates(std::vector<std::string>* out, char close) {
    for (int i = 0; i < 3; ++i) {
      std::string t;
      if (!readCoordinate(&t)) return LP_STS_READ_SYNTAX;
      out->push_back(t);
    }
    const std::string word = peekWord();
    // The word is only peeked at. If it is not the frame keyword it stays in place for the next
    // reader.
    if (!word.empty() && LpKeywordCode(word.c_str(), LP_ROW_GEOMETRY) == LP_GEO_COORD) {
      p_ += word.size();
      long long frame = 0;
      if (!readInteger(&frame)) return LP_STS_READ_SYNTAX;
      // Goes through an integer, so "+07" is stored as "7", while the coordinates keep their
      // spelling.
      out->push_back(std::to_string(frame));
    }
    if (close) {
      if (!peekChar(close)) return LP_STS_READ_SYNTAX;
      ++p_;
    }
    return 0;
  }

  // Builds one flat list, the class name followed by its values, and adds it to the list open at
  // the call.
  int addSublist(const char* cls, const std::vector<std::string>& items) {
    if (int st = openList()) return st;
    if (int st = addString(cls)) return st;
    for (const std::string& s : items)
      if (int st = addString(s)) return st;
    LpNode* sub = nullptr;
    if (int st = closeList(&sub)) return st;
    return add(sub);
  }

  int immediate(char close, const char* cls, bool bracketed) {
    if (bracketed) ++p_;
    std::vector<std::string> items;
    if (int st = coordinates(&items, close)) return st;
    return addSublist(cls, items);
  }

  int keywordImmediate(const char* cls) {
    std::vector<std::string> items;
    if (int st = coordinates(&items, 0)) return st;
    return addSublist(cls, items);
  }

  // One point of an axis immediate, added to the open list.
  int axisPoint() {
    skipBlanks();
    if (*p_ == '[') return immediate(']', "PointImmediate", true);
    const std::string word = peekWord();
    LpReadClass cls;
    const WordKind kind = classify(word, &cls);
    if (word.empty() || !lpReadEndsWord(p_[word.size()])) return LP_STS_READ_SYNTAX;
    if (kind == WordKind::PointImmediate || kind == WordKind::ScreenPick) {
      p_ += word.size();
      return keywordImmediate(kind == WordKind::PointImmediate ? "PointImmediate" : "ScreenPick");
    }
    if (kind != WordKind::Class || cls.row != LP_ROW_GEOMETRY || (cls.code != LP_GEO_POINT && cls.code != LP_GEO_GRID))
      return LP_STS_READ_SYNTAX;
    p_ += word.size();
    // Single mode stops after one label and allows no range or qualifier, so each call adds
    // exactly one point.
    return classTerm(cls, true);
  }

  int axisImmediate() {
    ++p_;
    // Opened before the points are read, so that both axisPoint() calls add their results inside
    // this list.
    if (int st = openList()) return st;
    if (int st = addString("AxisImmediate")) return st;
    if (int st = axisPoint()) return st;
    if (int st = axisPoint()) return st;
    if (!peekChar('}')) return LP_STS_READ_SYNTAX;
    ++p_;
    LpNode* sub = nullptr;
    if (int st = closeList(&sub)) return st;
    return add(sub);
  }

  // The highest label or id of a class.
  long long highest(const LpReadClass& c) {
    int v = 0;
    if (c.row == LP_ROW_GEOMETRY) {
      switch (c.code) {
        case LP_GEO_POINT:
        case LP_GEO_GRID:
          LpMaxPointLabel(&v);
          break;
        case LP_GEO_CURVE:
        case LP_GEO_LINE:
          LpMaxCurveLabel(&v);
          break;
        case LP_GEO_SURFACE:
        case LP_GEO_PATCH:
          LpMaxSurfaceLabel(&v);
          break;
        case LP_GEO_SOLID:
        case LP_GEO_HYPERPATCH:
          LpMaxSolidLabel(&v);
          break;
        case LP_GEO_COORD:
          DbGetMaxCoordFrameLabel(&v);
          break;
        case LP_GEO_VECTOR:
          LpMaxVectorLabel(&v);
          break;
        case LP_GEO_PLANE:
          LpMaxPlaneLabel(&v);
          break;
        default:
          break;
      }
    } else {
      switch (c.code) {
        case LP_FEM_NODE:
          // The call yields the next node id, so the highest one is one less.
          if (DbGetNextNodeId(&v) == 0) --v;
          break;
        case LP_FEM_ELEMENT:
          DbGetMaxElemIdFromTree(&v);
          break;
        case LP_FEM_MPC:
          DbGetMaxMpc(&v);
          break;
        case LP_FEM_CONNECTOR:
          DbGetMaxConnectorId(&v);
          break;
        default:
          break;
      }
    }
    return v;
  }

  // A label bound: a number or "#".
  bool bound(const LpReadClass& c, long long* value) {
    if (peekChar('#')) {
      ++p_;
      if (*p_ == ',' || *p_ == '/' || *p_ == ' ') ++p_;
      *value = highest(c);
      return true;
    }
    return readInteger(value);
  }

  // ":" or the row-5 word of code (2 T, 3 B).
  bool rangeMark(int code) {
    skipBlanks();
    if (*p_ == ':') {
      ++p_;
      return true;
    }
    const std::string word = peekWord();
    if (!word.empty() && lpReadEndsWord(p_[word.size()]) && LpKeywordCode(word.c_str(), LP_ROW_SPECIAL) == code) {
      p_ += word.size();
      return true;
    }
    return false;
  }

  // A qualifier parenthesis starts here: "(" then U, V or Side.
  bool qualifierAhead(int* code) {
    skipBlanks();
    if (*p_ != '(') return false;
    const char* q = p_ + 1;
    while (lpReadIsBlank(*q)) ++q;
    const char* e = q;
    while (std::isalpha(static_cast<unsigned char>(*e))) ++e;
    if (e == q || !lpReadEndsWord(*e)) return false;
    const int c = LpKeywordCode(std::string(q, e).c_str(), LP_ROW_ATTRIBUTE);
    if (c != 28 && c != 29 && c != 41) return false;
    *code = c;
    return true;
  }

  // One class name may carry several labels, as in "Node 1 2 5:7", so bare numbers after a label
  // belong to the class. The loop ends at the first thing that cannot start a label, and at least
  // one label is required.
  int classTerm(const LpReadClass& cls, bool single = false) {
    int labels = 0;
    for (;;) {
      skipBlanks();
      if (!(*p_ == '#' || std::isdigit(static_cast<unsigned char>(*p_)) ||
            ((*p_ == '+' || *p_ == '-') && std::isdigit(static_cast<unsigned char>(p_[1])))))
        break;
      if (single && labels == 1) break;
      if (int st = label(cls, single)) return st;
      ++labels;
    }
    return labels ? 0 : LP_STS_READ_SYNTAX;
  }

  // Reads one label or range with its topology and qualifiers, then emits an item for each id.
  // Topology and qualifiers apply to every id of the range.
  int label(const LpReadClass& cls, bool single) {
    long long from = 0, to = 0, step = 0;
    if (!bound(cls, &from)) return LP_STS_READ_SYNTAX;
    to = from;
    bool range = false, stepGiven = false, poundTo = false;
    if (!single && rangeMark(2)) {
      range = true;
      skipBlanks();
      // Noted before bound() consumes the mark, because afterwards "#" cannot be told from a typed
      // number.
      poundTo = *p_ == '#';
      if (!bound(cls, &to)) return LP_STS_READ_SYNTAX;
      if (rangeMark(3)) {
        if (!readInteger(&step)) return LP_STS_READ_SYNTAX;
        stepGiven = true;
      }
    }
    std::string topology;
    // Up to three levels are gathered as text, so "5.1.2" gives label 5 and topology ".1.2". The
    // test after the loop refuses a fourth level.
    for (int k = 0; k < 3 && peekChar('.'); ++k) {
      ++p_;
      long long t = 0;
      if (!std::isdigit(static_cast<unsigned char>(*p_)) || !readInteger(&t)) return LP_STS_READ_SYNTAX;
      topology += "." + std::to_string(t);
    }
    if (peekChar('.')) return LP_STS_READ_SYNTAX;
    // After topology a range mark is out of place.
    skipBlanks();
    if (*p_ == ':') return LP_STS_READ_SYNTAX;
    // Qualifiers, each new item in front of the earlier ones.
    std::vector<std::pair<const char*, std::string>> quals;
    std::string seq;
    int q = 0;
    while (!single && qualifierAhead(&q)) {
      // qualifierAhead() has already confirmed the parenthesis and the word, so the search finds
      // it at once and the word can be skipped unchecked.
      p_ = std::strchr(p_, '(') + 1;
      skipBlanks();
      while (std::isalpha(static_cast<unsigned char>(*p_))) ++p_;
      std::string value;
      if (q == 41) {
        long long side = 0;
        if (!readInteger(&side)) return LP_STS_READ_SYNTAX;
        value = std::to_string(side);
        // One letter per qualifier records the order typed, which is checked as a whole below.
        seq += 'S';
      } else {
        if (!readNumberText(&value)) return LP_STS_READ_SYNTAX;
        seq += q == 28 ? 'U' : 'V';
      }
      if (!peekChar(')')) return LP_STS_READ_SYNTAX;
      ++p_;
      // Inserting at the front reverses the order: U typed before V comes out as V, then U.
      quals.insert(quals.begin(), {LpKeywordText(q, LP_ROW_ATTRIBUTE), value});
    }
    if (!seq.empty()) {
      // The complete set of allowed sequences. A repeated qualifier fails, and so does V without
      // U.
      static const char* const valid[] = {"S", "U", "UV", "VU", "SU", "US", "UVS", "VUS", "SUV", "SVU"};
      bool ok = false;
      for (const char* v : valid) ok |= seq == v;
      if (!ok) return LP_STS_READ_SYNTAX;
    }
    if (!range) {
      step = 1;
    } else if (!stepGiven) {
      // Without a step the direction follows the bounds: 5:1 gives 5, 4, 3, 2, 1.
      step = to < from ? -1 : 1;
    }
    // "1:#" means what exists, so the database is walked. Other ranges count through the numbers
    // and do not check plain classes for existence, so "2:#" also emits unused labels.
    if (range && from == 1 && step == 1 && poundTo) return walkAll(cls, topology, quals);
    if (step == 0) return emit(cls, from, topology, quals);
    // The sign of the step picks the end test. 1:10:3 gives 1, 4, 7, 10, while 10:1:3 gives
    // nothing because the step points away from the end.
    for (long long id = from; step > 0 ? id <= to : id >= to; id += step) {
      // The id is held in 64 bits, so leaving the int range is seen here before emit() narrows it.
      if (id > INT_MAX || id < INT_MIN) break;
      if (int st = emit(cls, id, topology, quals)) return st;
    }
    return 0;
  }

  // Every existing entity of the class, in ascending order.
  int walkAll(const LpReadClass& cls, const std::string& topology,
              const std::vector<std::pair<const char*, std::string>>& quals) {
    // All ids are gathered before the first emit(), so its own database queries run after the walk
    // has finished.
    std::vector<int> ids;
    int id = 0;
    if (cls.row == LP_ROW_GEOMETRY) {
      int (*first)(int32_t*) = nullptr;
      int (*next)(int32_t*) = nullptr;
      switch (cls.code) {
        case LP_GEO_POINT:
        case LP_GEO_GRID:
          first = mDbGetFirstPointLabel, next = mDbGetNextPointLabel;
          break;
        case LP_GEO_CURVE:
        case LP_GEO_LINE:
          first = mDbGetFirstCurveLabel, next = mDbGetNextCurveLabel;
          break;
        case LP_GEO_SURFACE:
        case LP_GEO_PATCH:
          first = mDbGetFirstSurfaceLabel, next = mDbGetNextSurfaceLabel;
          break;
        case LP_GEO_SOLID:
        case LP_GEO_HYPERPATCH:
          first = mDbGetFirstSolidLabel, next = mDbGetNextSolidLabel;
          break;
        case LP_GEO_VECTOR:
          first = mDbGetFirstVectorLabel, next = mDbGetNextVectorLabel;
          break;
        case LP_GEO_PLANE:
          first = mDbGetFirstPlaneLabel, next = mDbGetNextPlaneLabel;
          break;
        case LP_GEO_COORD:
          // Coordinate frames use a start call followed by repeated next calls, so they fill ids
          // directly and leave first null.
          if (DbGetAllCoordFrameIds() == 0)
            while (DbGetNextCoordFrameId(&id) == 0) ids.push_back(id);
          break;
        default:
          break;
      }
      if (first) {
        int32_t label = 0;
        for (int st = first(&label); st == 0; st = next(&label)) ids.push_back(label);
      }
    } else if (cls.code == LP_FEM_NODE) {
      int count = 0;
      if (DbFCountNodes(&count) == 0 && count > 0) {
        ids.resize(static_cast<size_t>(count));
        // A failed fetch drops the presized entries, which would otherwise be emitted as id 0.
        if (DbFGetNodeIds(count, ids.data()) != 0) ids.clear();
      }
    } else if (cls.code == LP_FEM_ELEMENT) {
      DbElemCursor cursor{};
      const DbElemRecord* record = nullptr;
      for (int st = mDbFirstElement(&cursor, &record); st == 0 && record; st = mDbNextElement(&cursor, &record))
        ids.push_back(record->id);
    } else if (cls.code == LP_FEM_MPC) {
      int count = 0;
      if (DbCountMpcs(&count) == 0 && count > 0) {
        ids.resize(static_cast<size_t>(count));
        if (DbGetAllMpcIds(count, ids.data()) != 0) ids.clear();
      }
    } else if (cls.code == LP_FEM_CONNECTOR) {
      if (DbGetAllConnectorIds() == 0)
        while (DbGetNextConnectorId(&id) == 0) ids.push_back(id);
    }
    // The ascending order is made here, so it does not depend on how the database calls return the
    // ids.
    std::sort(ids.begin(), ids.end());
    for (int v : ids)
      if (int st = emit(cls, v, topology, quals)) return st;
    return 0;
  }

  // An element without a topology code, or one whose lookup fails, is rejected, which is how
  // generic names skip missing elements.
  bool elementPasses(int id, const LpReadClass& c) {
    int top = 0;
    if (DbFGetElemEtop(1, &id, &top) != 0 || top == 0) return false;
    const LpReadTopology* t = nullptr;
    for (const LpReadTopology& k : topologies_)
      if (k.code == top) t = &k;
    if (!t) {
      LpReadTopology k{top, 0, 0, 0, 0};
      int code = top;
      char name[64];
      if (DbFGetElemTopDef(&code, name, &k.dimension, &k.order, &k.nodes, &k.shape, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr) != 0)
        return false;
      // Evicts before adding and takes the pointer only afterwards, since both operations can
      // invalidate pointers into the vector.
      if (static_cast<int>(topologies_.size()) == lpReadTopologyCache) topologies_.erase(topologies_.begin());
      topologies_.push_back(k);
      t = &topologies_.back();
    }
    const int values[4] = {t->dimension, t->order, t->shape, t->nodes};
    for (int k = 0; k < 4; ++k)
      if (c.filter[k] >= 0 && values[k] != c.filter[k]) return false;
    return true;
  }

  // Every label becomes an item here, shaped as the class keyword, an (attribute label) pair and
  // one pair per qualifier. Ids that fail the class restriction are skipped silently with status
  // 0, so a term may add nothing.
  int emit(const LpReadClass& cls, long long id, const std::string& topology,
           const std::vector<std::pair<const char*, std::string>>& quals) {
    const int iid = static_cast<int>(id);
    if (cls.generic && !elementPasses(iid, cls)) return 0;
    if (cls.connectorKind) {
      // The set is built when a kind is first needed and kept for the rest of the read. The
      // separate flag prevents an empty set from being built again.
      if (!kindsWalked_[cls.connectorKind]) {
        kinds_[cls.connectorKind] = LpConnectorIdsOfKind(cls.connectorKind);
        kindsWalked_[cls.connectorKind] = true;
      }
      if (!kinds_[cls.connectorKind].count(iid)) return 0;
    }
    if (int st = openList()) return st;
    if (int st = addString(LpKeywordText(cls.code, cls.row))) return st;
    const char* attr = LpKeywordText(cls.row == LP_ROW_GEOMETRY ? 2 : 1, LP_ROW_ATTRIBUTE);
    // The topology text already starts with its point, so 5 and ".1.2" join to "5.1.2".
    if (int st = addPairItem(attr, std::to_string(iid) + topology)) return st;
    for (const auto& q : quals)
      if (int st = addPairItem(q.first, q.second)) return st;
    LpNode* sub = nullptr;
    if (int st = closeList(&sub)) return st;
    return add(sub);
  }

  const char* p_;
  int groupDepth_ = 0;
  std::vector<OpenList> open_;
  std::vector<LpReadTopology> topologies_;
  // Indexed directly by connector kind, so kind codes must stay below 4. Slot 0 is unused because
  // zero means no restriction.
  std::unordered_set<int> kinds_[4];
  bool kindsWalked_[4] = {false, false, false, false};
};

}  // namespace

// Null text is read as empty and yields the nil atom. A new reader for each call means that no
// cache or position carries over.
int LpEvalPicklistRead(const char* text, LpNode** list) {
  LpReader reader(text ? text : "");
  return reader.read(list);
}
