/*
 * Compiles a pattern once into a list of items, each a 256-bit set of accepted bytes plus a repeat
 * kind, and searches by stepping a set of active states through the text. No backtracking takes
 * place, so the work per start position is bounded by text length times item count. A malformed
 * pattern leaves its program marked ILLEGAL, possibly with some items already stored, which is why
 * a search looks at the status first. Copying or assigning builds a separate program, so no two
 * objects share one.
 */
#include "platform/rw/rwregexp.h"

#include <bitset>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rw/rwcstring.h"

namespace {

int regexpHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the escape whose backslash is at p[i - 1]; advances i past it.
// Returns the character code, or -1 for a malformed escape.
int regexpEscape(const std::string& p, size_t& i) {
  if (i >= p.size()) return -1;
  char c = p[i++];
  switch (c) {
    // Stops after two digits, so \x414 gives 0x41 and leaves '4' as the next pattern character.
    // With no digit at all, the escape is a plain 'x'.
    case 'x': {
      int v = 0, nd = 0;
      while (nd < 2 && i < p.size() && regexpHexDigit(p[i]) >= 0) {
        v = v * 16 + regexpHexDigit(p[i++]);
        ++nd;
      }
      return nd == 0 ? 'x' : v;
    }
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'f':
      return '\f';
    case 'v':
      return '\v';
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'e':
      return 0x1B;
    case '^':
      if (i >= p.size()) return -1;
      // Keeping the low five bits maps both cases alike: 'C' (0x43) and 'c' (0x63) both give 3.
      return static_cast<unsigned char>(p[i++]) & 0x1F;
    default:
      break;
  }
  if (c >= '0' && c <= '7') {
    int v = c - '0', nd = 1;
    while (nd < 3 && i < p.size() && p[i] >= '0' && p[i] <= '7') {
      v = v * 8 + (p[i++] - '0');
      ++nd;
    }
    // Three octal digits can reach 511 (\777), which would index past the 256-bit set.
    return v > 255 ? -1 : v;
  }
  return static_cast<unsigned char>(c);
}

// One element of a bracket expression at p[i]; -1 when malformed.
int regexpBracketChar(const std::string& p, size_t& i) {
  char c = p[i++];
  if (c == '\\') return regexpEscape(p, i);
  return static_cast<unsigned char>(c);
}

// Parses a bracket expression; i is just past '['. False when malformed.
bool regexpBracket(const std::string& p, size_t& i, std::bitset<256>& set) {
  bool negate = false;
  if (i < p.size() && p[i] == '^') {
    negate = true;
    ++i;
  }
  bool firstElem = true;
  for (;;) {
    if (i >= p.size()) return false;  // unterminated
    if (p[i] == ']' && !firstElem) {
      ++i;
      break;
    }
    firstElem = false;
    int lo = regexpBracketChar(p, i);
    if (lo < 0) return false;
    int hi = lo;
    // A '-' directly before ']' is not a range, so "[a-]" accepts 'a' and '-'.
    if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
      ++i;
      hi = regexpBracketChar(p, i);
      if (hi < 0 || hi < lo) return false;
    }
    for (int c = lo; c <= hi; ++c) set.set(static_cast<size_t>(c));
  }
  // The flip covers all 256 byte values, so "[^a]" accepts a newline although '.' does not.
  if (negate) set.flip();
  return true;
}

}  // namespace

struct RWCRegexp::Program {
  enum Repeat { regexpOne, regexpStar, regexpOpt };
  struct Item {
    std::bitset<256> set;
    Repeat rep = regexpOne;
  };

  // State k means that the items before k are satisfied; state items.size() is a complete match.
  std::vector<Item> items;
  bool bol = false;
  bool eol = false;
  statVal status = OK;

  explicit Program(const std::string& p) { compile(p); }

  void compile(const std::string& p) {
    size_t i = 0;
    if (!p.empty() && p[0] == '^') {
      bol = true;
      i = 1;
    }
    while (i < p.size()) {
      char c = p[i];
      // Elsewhere in the pattern '$' falls through to the literal case, so "a$b" matches those
      // three characters.
      if (c == '$' && i + 1 == p.size()) {
        eol = true;
        break;
      }
      Item item;
      if (c == '*' || c == '+' || c == '?') {
        status = ILLEGAL;  // repeat with nothing to repeat
        return;
      }
      ++i;
      if (c == '.') {
        item.set.set();
        item.set.reset('\n');
      } else if (c == '[') {
        if (!regexpBracket(p, i, item.set)) {
          status = ILLEGAL;
          return;
        }
      } else if (c == '\\') {
        int e = regexpEscape(p, i);
        if (e < 0) {
          status = ILLEGAL;
          return;
        }
        item.set.set(static_cast<size_t>(e));
      } else {
        item.set.set(static_cast<unsigned char>(c));
      }
      if (i < p.size() && (p[i] == '*' || p[i] == '?' || p[i] == '+')) {
        char q = p[i++];
        if (q == '*') {
          item.rep = regexpStar;
        } else if (q == '?') {
          item.rep = regexpOpt;
        } else {
          // "a+" is stored as 'a' followed by "a*", so the matcher needs no separate kind for it.
          items.push_back(item);
          item.rep = regexpStar;
        }
      }
      items.push_back(item);
    }
  }

  // Adds the states reached by skipping optional items. One ascending pass is enough because a
  // skip leads only from k to k + 1: for "a*b?" state 0 switches on 1, then 1 switches on 2.
  void closure(std::vector<char>& s) const {
    for (size_t k = 0; k < items.size(); ++k)
      if (s[k] && items[k].rep != regexpOne) s[k + 1] = 1;
  }

  // Longest match starting at start, or -1.
  long matchAt(const std::string& str, size_t start) const {
    const size_t m = items.size();
    std::vector<char> cur(m + 1, 0), next(m + 1, 0);
    cur[0] = 1;
    closure(cur);
    long best = -1;
    if (cur[m] && (!eol || start == str.size())) best = static_cast<long>(start);
    for (size_t pos = start; pos < str.size(); ++pos) {
      unsigned char c = static_cast<unsigned char>(str[pos]);
      std::fill(next.begin(), next.end(), 0);
      bool any = false;
      for (size_t k = 0; k < m; ++k) {
        if (!cur[k] || !items[k].set.test(c)) continue;
        any = true;
        // A star stays in its own state; the closure that follows supplies the way out of it.
        if (items[k].rep == regexpStar)
          next[k] = 1;
        else
          next[k + 1] = 1;
      }
      if (!any) break;
      closure(next);
      cur.swap(next);
      // Later ends overwrite earlier ones, which makes the result the longest match.
      if (cur[m] && (!eol || pos + 1 == str.size())) best = static_cast<long>(pos + 1);
    }
    return best;
  }
};

RWCRegexp::RWCRegexp(const char* pattern) : prog_(new Program(pattern ? pattern : "")) {}
RWCRegexp::RWCRegexp(const RWCString& pattern) : prog_(new Program(pattern.std())) {}
RWCRegexp::RWCRegexp(const RWCRegexp& other) : prog_(new Program(*other.prog_)) {}
RWCRegexp::~RWCRegexp() = default;

RWCRegexp& RWCRegexp::operator=(const RWCRegexp& other) {
  if (this != &other) prog_.reset(new Program(*other.prog_));
  return *this;
}

RWCRegexp& RWCRegexp::operator=(const RWCString& pattern) {
  prog_.reset(new Program(pattern.std()));
  return *this;
}

RWCRegexp& RWCRegexp::operator=(const char* pattern) {
  prog_.reset(new Program(pattern ? pattern : ""));
  return *this;
}

RWCRegexp::statVal RWCRegexp::status() const { return prog_->status; }

size_t RWCRegexp::index(const RWCString& str, size_t* len, size_t start) const {
  const Program& pg = *prog_;
  const std::string& s = str.std();
  if (pg.status != OK || start > s.size()) return RW_NPOS;
  // The end position is tried too, so a pattern such as "a*" can match with length 0 there.
  for (size_t b = start; b <= s.size(); ++b) {
    if (pg.bol && b != 0) break;
    long e = pg.matchAt(s, b);
    if (e >= 0) {
      if (len) *len = static_cast<size_t>(e) - b;
      return b;
    }
  }
  return RW_NPOS;
}
