// Function and general fields evaluated through the interpreter.
#include "fields/eval/fldexpr.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "param/eval/paramexpand.h"
#include "results/DataRegister/drexpr.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Indexed by variable code minus one, so the order of the entries is tied to the codes. T stands
// under codes 5, 10 and 13, so a name alone does not identify a code; lookups here go from code to
// name only.
const char* const fldVarNames[FLD_VAR_COUNT] = {"X", "Y", "Z",   "R", "T", "P",  "C1",  "C2",   "C3",   "T", "E", "ER",
                                                "T", "F", "RAD", "U", "V", "UD", "FRI", "FMPD", "FMPR", "B", "H"};

// The arrays are borrowed pointers, so they must stay valid until the context is cleared or
// replaced. An entityType of 0 means that no context is set.
struct FldEvalContextState {
  int entityType = 0;
  int entityId = 0;
  int subId = 0;
  const int* arrays[4] = {nullptr, nullptr, nullptr, nullptr};
  int point = 0;
};

FldEvalContextState& fldContext() {
  static FldEvalContextState c;
  return c;
}

// Does the text at `at` (end at `end`) start with name?
bool fldExprStartsWith(const char* at, const char* end, const char* name) {
  const size_t n = std::strlen(name);
  // The remaining length is tested first, so memcmp does not read past end.
  return static_cast<size_t>(end - at) >= n && std::memcmp(at, name, n) == 0;
}

bool fldExprIsSkip(float v) { return v == FLD_SKIP_MARKER; }

}  // namespace

const char* FldVariableName(int code) { return code >= 1 && code <= FLD_VAR_COUNT ? fldVarNames[code - 1] : nullptr; }

// Each text is rebuilt with its quoted variables replaced by numbers, then evaluated into its own
// result. With X = -3, "2*'X+1" becomes "2*(-3.00000E+00   )+1". An error returns at once, leaving
// the results of earlier texts written.
int FldEvalFunctionTexts(const int* codes, const int* positions, const int lengths[3], const char* const texts[3],
                         const float* values, int components, int n, float noText, float* results) {
  if (components > 3) components = 3;
  if (n > 3) n = 3;
  // The format's width of 15 plus the terminator fills 16 characters exactly. A slot is formatted
  // on first use and then reused by the later texts of the same point.
  char slots[3][16];
  bool formatted[3] = {false, false, false};
  std::string expr;
  for (int i = 0; i < components; ++i) {
    const int length = lengths[i];
    if (length <= 0 || !texts[i]) {
      results[i] = noText;
      continue;
    }
    const char* text = texts[i];
    const char* end = text + length;
    expr.clear();
    const char* from = text;
    for (;;) {
      const char* mark = static_cast<const char*>(std::memchr(from, '\'', static_cast<size_t>(end - from)));
      if (!mark) break;
      int match = -1;
      const char* name = nullptr;
      for (int j = 0; j < n; ++j) {
        if (codes[j] <= 0) continue;
        name = FldVariableName(codes[j]);
        // Names match by prefix and the first hit in codes order wins. Where one listed name
        // begins another, as E does ER, the longer one has to come first.
        if (name && fldExprStartsWith(mark + 1, end, name)) {
          match = j;
          break;
        }
      }
      // A quote that no listed variable follows is an error here, whereas GenFldEval drops the
      // quote and keeps the text after it.
      if (match < 0) return FLD_STS_UNKNOWN_VARIABLE;
      // Positions count from 1, and only the first three values of a point can be addressed.
      const int slot = positions[match] - 1;
      if (slot < 0 || slot > 2) return FLD_STS_UNKNOWN_VARIABLE;
      if (!formatted[slot]) {
        std::snprintf(slots[slot], sizeof slots[slot], "%-15.5E", static_cast<double>(values[slot]));
        formatted[slot] = true;
      }
      const size_t before = static_cast<size_t>(mark - from);
      // The 2 counts the parentheses added below; testing before the append keeps expr within
      // FLD_EXPR_MAX.
      if (expr.size() + before + std::strlen(slots[slot]) + 2 > static_cast<size_t>(FLD_EXPR_MAX))
        return FLD_STS_EXPRESSION;
      expr.append(from, before);
      // The parentheses keep a negative value from running into a preceding operator.
      expr += '(';
      expr += slots[slot];
      expr += ')';
      from = mark + 1 + std::strlen(name);
    }
    if (expr.size() + static_cast<size_t>(end - from) > static_cast<size_t>(FLD_EXPR_MAX)) return FLD_STS_EXPRESSION;
    expr.append(from, static_cast<size_t>(end - from));
    if (UtlEvalRealExpression(expr.c_str(), &results[i]) != 0) return FLD_STS_EXPRESSION;
  }
  return 0;
}

int FldEvalFunctionPoints(const int* codes, const int* positions, int n, const int lengths[3],
                          const char* const texts[3], const float* values, int points, int components, int stride,
                          float* results) {
  float noText;
  UtlSetNullReal(&noText);
  int counted = 0;
  for (int j = 0; j < points; ++j) {
    ++counted;
    // The interrupt check runs on every twentieth point, skipped ones included. Results of the
    // points already done stay in place.
    if (counted % 20 == 0 && !UtlContinueCheck()) return UTL_STS_INTERRUPTED;
    const float* v = values + static_cast<long>(j) * stride;
    float* r = results + static_cast<long>(j) * components;
    // Only the first value of a point is tested for the marker. A skipped point gets zeros, unlike
    // an empty text, which gets the null real.
    if (fldExprIsSkip(v[0])) {
      for (int c = 0; c < components; ++c) r[c] = 0.0f;
      continue;
    }
    // Must precede the evaluation, so that FldGetEvalContext called during it reads the array
    // entries of this point.
    FldSetEvalMode(j);
    if (int st = FldEvalFunctionTexts(codes, positions, lengths, texts, v, components, n, noText, r)) return st;
  }
  return 0;
}

// Builds one expression text for the whole field (term 0 with its references spliced in,
// parameters expanded, upper case), then substitutes the variables and evaluates once per point.
// Each point yields a single result, and the skip marker gets no special treatment here.
int GenFldEval(int fieldId, int nvar, const int* codes, int points, int stride, const float* values, float* results) {
  try {
    int terms = 0;
    if (int st = DbCountGeneralFieldFuncs(fieldId, &terms)) return st;
    if (terms <= 0) return FLD_STS_EXPRESSION;
    std::vector<int> ids(static_cast<size_t>(terms), 0), lengths(static_cast<size_t>(terms), 0);
    int count = terms;
    if (int st = DbGetGeneralFieldLength(fieldId, &count, ids.data(), lengths.data())) return st;
    if (count < terms) terms = count;
    // Total sums the term lengths on top of a reserve of 80 and later sizes the expansion buffer;
    // longest sizes the read buffer that all terms share.
    size_t total = 80, longest = 0;
    for (int t = 0; t < terms; ++t) {
      const size_t len = lengths[static_cast<size_t>(t)] > 0 ? static_cast<size_t>(lengths[static_cast<size_t>(t)]) : 0;
      total += len;
      if (len > longest) longest = len;
    }
    std::string term(longest + 1, '\0');
    // Copies the term out of the shared buffer, so the next read may overwrite it. A negative
    // stored length counts as empty, and an unlisted id gives FLD_STS_NO_SUCH_TERM.
    auto readTerm = [&](int termId, std::string* out) -> int {
      for (int t = 0; t < terms; ++t) {
        if (ids[static_cast<size_t>(t)] != termId) continue;
        const int len = lengths[static_cast<size_t>(t)] > 0 ? lengths[static_cast<size_t>(t)] : 0;
        int refField = 0, fnType = 0;
        if (int st = DbGetGeneralField(fieldId, termId, len, &refField, &fnType, term.data())) return st;
        out->assign(term.data(), static_cast<size_t>(len));
        return 0;
      }
      return FLD_STS_NO_SUCH_TERM;
    };
    std::string main;
    if (int st = readTerm(0, &main)) return st;

    // Splice the referenced terms: [id_label] becomes the term's text.
    std::string spliced;
    size_t at = 0;
    for (;;) {
      // With term 1 holding "'X*2", "[1_ab]+3" becomes "'X*2+3"; the label after the underscore is
      // ignored. The scan resumes in main after the bracket, so brackets inside an inserted term
      // are not resolved.
      const size_t open = main.find('[', at);
      if (open == std::string::npos) break;
      spliced.append(main, at, open - at);
      const size_t underscore = main.find('_', open + 1);
      const size_t close = underscore == std::string::npos ? std::string::npos : main.find(']', underscore + 1);
      if (close == std::string::npos) return FLD_STS_NO_SUCH_TERM;
      const std::string digits = main.substr(open + 1, underscore - open - 1);
      char* stop = nullptr;
      const long termId = std::strtol(digits.c_str(), &stop, 10);
      // The whole text between bracket and underscore has to be a number.
      if (digits.empty() || *stop != '\0') return FLD_STS_NO_SUCH_TERM;
      std::string inserted;
      if (int st = readTerm(static_cast<int>(termId), &inserted)) return st;
      spliced += inserted;
      at = close + 1;
    }
    spliced.append(main, at, std::string::npos);
    // Done after splicing, so that bars in inserted terms are turned into commas too.
    for (char& c : spliced)
      if (c == '|') c = ',';

    // For example, terms of 30 and 50 characters give a total of 160; with a spliced text of 74
    // the buffer holds 3 * 160 + 74 + 1 = 555.
    std::string expanded(3 * total + spliced.size() + 1, '\0');
    const int pst = ParamExpandString(spliced.c_str(), expanded.data(), static_cast<int>(expanded.size()));
    if (pst == PARAM_STS_TOO_LONG) return FLD_STS_EXPRESSION;
    if (pst) return pst;
    // Going through c_str() drops the unused tail of the buffer. Upper case is needed because the
    // names in fldVarNames are upper case and compared exactly.
    std::string text(expanded.c_str());
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // Offset of each variable's value within a point.
    std::vector<int> offsets(static_cast<size_t>(nvar > 0 ? nvar : 0), 0);
    // Coordinates have fixed places whatever their order in codes, while other variables use their
    // own index. With codes X and Z, Z is read from v[2], not v[1], so a stride of 2 is refused.
    for (int k = 0; k < nvar; ++k) {
      const int code = codes[k];
      // Refusing unknown codes here lets the point loop use the name without a null test.
      if (!FldVariableName(code)) return FLD_STS_NO_SUCH_TERM;
      int off = k;
      if (code == FLD_VAR_X || code == FLD_VAR_R)
        off = 0;
      else if (code == FLD_VAR_Y || code == FLD_VAR_THETA)
        off = 1;
      else if (code == FLD_VAR_Z || code == FLD_VAR_PHI)
        off = 2;
      if (off >= stride) return FLD_STS_NO_SUCH_TERM;
      offsets[static_cast<size_t>(k)] = off;
    }

    std::string expr;
    const char* const begin = text.c_str();
    const char* const end = begin + text.size();
    for (int p = 0; p < points; ++p) {
      const float* v = values + static_cast<long>(p) * stride;
      expr.clear();
      const char* from = begin;
      // The quote itself is not copied. A matched name is replaced by its bare number, so 2.5 goes
      // in as 2.500000E+00.
      for (;;) {
        const char* mark = static_cast<const char*>(std::memchr(from, '\'', static_cast<size_t>(end - from)));
        if (!mark) break;
        expr.append(from, static_cast<size_t>(mark - from));
        from = mark + 1;
        for (int k = 0; k < nvar; ++k) {
          const char* name = FldVariableName(codes[k]);
          if (!fldExprStartsWith(from, end, name)) continue;
          char number[32];
          std::snprintf(number, sizeof number, "%E", static_cast<double>(v[offsets[static_cast<size_t>(k)]]));
          expr += number;
          from += std::strlen(name);
          break;
        }
      }
      expr.append(from, static_cast<size_t>(end - from));
      FldSetEvalMode(p);
      // The evaluator's own status is passed on, where FldEvalFunctionTexts turns it into
      // FLD_STS_EXPRESSION.
      if (int st = UtlEvalRealExpression(expr.c_str(), &results[p])) return st;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    // Turns a failed string or vector allocation into a status, so that callers need not handle
    // bad_alloc.
    return FLD_STS_GEN_NO_MEMORY;
  }
}

// Keeps the four pointers without copying the arrays. The point index is left as it was, so
// FldSetEvalMode has to be called before values are read.
void FldSetEvalContext(int entityType, int entityId, int subId, const int* a1, const int* a2, const int* a3,
                       const int* a4) {
  FldEvalContextState& c = fldContext();
  c.entityType = entityType;
  c.entityId = entityId;
  c.subId = subId;
  c.arrays[0] = a1;
  c.arrays[1] = a2;
  c.arrays[2] = a3;
  c.arrays[3] = a4;
}

// Resetting the type is enough, since FldGetEvalContext tests it before it touches the arrays.
void FldClearEvalContext() { fldContext().entityType = 0; }

void FldSetEvalMode(int pointIndex) { fldContext().point = pointIndex; }

// Returns -1 and leaves the outputs alone when no context is set. Null outputs are skipped and a
// null array yields 0. The point index is not checked, so each array needs an entry for every
// point evaluated.
int FldGetEvalContext(int* entityType, int* subId, int* v1, int* v2, int* v3, int* v4) {
  const FldEvalContextState& c = fldContext();
  if (c.entityType == 0) return -1;
  if (entityType) *entityType = c.entityType;
  if (subId) *subId = c.subId;
  int* const out[4] = {v1, v2, v3, v4};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = c.arrays[i] ? c.arrays[i][c.point] : 0;
  return 0;
}

int FLD_GEN_EVAL(const int* fieldId, const int* nvar, const int* codes, const int* points, const int* stride,
                 const float* values, float* results) {
  return GenFldEval(*fieldId, *nvar, codes, *points, *stride, values, results);
}

int FLD_SET_EVAL_CONTEXT(const int* entityType, const int* entityId, const int* subId, const int* a1, const int* a2,
                         const int* a3, const int* a4) {
  FldSetEvalContext(*entityType, *entityId, *subId, a1, a2, a3, a4);
  return 0;
}

int FLD_CLEAR_EVAL_CONTEXT() {
  FldClearEvalContext();
  return 0;
}

int FLD_SET_EVAL_MODE(const int* pointIndex) {
  FldSetEvalMode(*pointIndex);
  return 0;
}

// textLength is the common length of the three text buffers and comes last, by value.
int FLD_EVAL_FUNCTION_TEXTS(const int* codes, const int* positions, const int* n, const int* lengths, const char* text1,
                            const char* text2, const char* text3, const float* values, const int* points,
                            const int* components, const int* stride, float* results, int textLength) {
  const char* const padded[3] = {text1, text2, text3};
  std::string texts[3];
  int used[3] = {0, 0, 0};
  const char* ptrs[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    // A stated length of 100 in an 80-character buffer is cut to 80. A negative length or null
    // text becomes 0, which ends as the null real.
    int len = lengths[i] < textLength ? lengths[i] : textLength;
    if (len < 0 || !padded[i]) len = 0;
    texts[i].assign(padded[i] ? padded[i] : "", static_cast<size_t>(len));
    used[i] = len;
    // The pointers refer to the local strings, which outlive the call below.
    ptrs[i] = texts[i].c_str();
  }
  return FldEvalFunctionPoints(codes, positions, *n, used, ptrs, values, *points, *components, *stride, results);
}
