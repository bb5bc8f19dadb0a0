// Evaluate operations: Token.
#include "lp/eval/lpevalops.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"

namespace {

// Row-11 code of a token text and the part of it that is the value.
int lpOpsTokenType(const std::string& text, std::string* value) {
  *value = text;
  const char* s = text.c_str();
  char* end = nullptr;
  // Empty text must skip the number tests: strtol would consume nothing and leave end on the
  // terminator, which reads as Integer.
  if (!text.empty()) {
    std::strtol(s, &end, 10);
    if (*end == '\0') return 2;  // Integer
    // Integer is tried first because strtod accepts integers too. "12" ends at strtol; "1.5" stops
    // it at the point and passes strtod whole.
    std::strtod(s, &end);
    if (*end == '\0') return 3;  // Float
  }
  if (text == LpKeywordText(11, LP_ROW_SPECIAL)) return 1;  // Null
  if (text.size() >= 2 && text[1] == ':') {
    const char c = text[0];
    // The comma expression cuts the prefix off and then returns the code: "f:temp" gives the value
    // "temp" and 5.
    if (c == 'f' || c == 'F') return *value = text.substr(2), 5;  // Field
    if (c == 'm' || c == 'M') return *value = text.substr(2), 6;  // Material
  }
  return 4;  // String
}

std::string lpOpsAtomText(const LpNode* atom) {
  char buf[64];
  switch (atom->type) {
    case LP_ATOM_STRING:
      return static_cast<const char*>(atom->value);
    case LP_ATOM_INTEGER:
      std::snprintf(buf, sizeof buf, "%d", *static_cast<const int*>(atom->value));
      return buf;
    case LP_ATOM_REAL:
      // The largest float prints as 39 digits, a point and six decimals, which fits the 64
      // characters.
      std::snprintf(buf, sizeof buf, "%f", static_cast<double>(*static_cast<const float*>(atom->value)));
      return buf;
    default:
      return {};
  }
}

}  // namespace

int LpEvalOpToken(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  (void)result;
  for (const LpNode* p = arguments; p && p->kind == LP_NODE_PAIR; p = p->next) {
    const auto* atom = static_cast<const LpNode*>(p->value);
    if (!atom || atom->kind != LP_NODE_ATOM) return LP_STS_TOKEN_NOT_ATOM;
    std::string value;
    const int type = lpOpsTokenType(lpOpsAtomText(atom), &value);
    // The item is written as text and parsed back into nodes; an atom 12 becomes (Integer (Value
    // 12)).
    const std::string text = std::string("(") + LpKeywordText(type, LP_ROW_VALUE_TYPE) + " (" +
                             LpKeywordText(31, LP_ROW_ATTRIBUTE) + " " + value + "))";
    LpNode* item = nullptr;
    if (int st = LpEvalParseText(store, text.c_str(), &item)) return st;
    LpNode* pair = nullptr;
    if (int st = LpaGetNewNode(store, &pair)) return st;
    LpNode* nil = nullptr;
    if (int st = LpNewNilNode(store, &nil)) return st;
    pair->value = item;
    pair->next = nil;
    // Each item is added as soon as it is ready, so those before a failing argument stay in the
    // result.
    LpaEXTEND(store, pair);
  }
  return 0;
}
