/*
 * Implements a byte string on top of std::string, with searching, comparing, editing and hashing.
 * Plain-text searches and comparisons reduce their argument to a pointer and a length and hand it
 * to two shared helpers, so NULs inside an RWCString argument count while a C string ends at its
 * first NUL. Substring and editing calls check their positions before touching std::string, so a
 * bad one raises RWBoundsErr instead of std::out_of_range. Case handling covers ASCII letters only
 * and ignores the locale.
 */
#include "platform/rw/rwcstring.h"

#include <cstring>
#include <ostream>

#include "platform/rw/rwregexp.h"

namespace {

unsigned char cstrLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The first differing byte decides; if there is none, the shorter string sorts first, so "ab"
// against "abc" gives -1. Ignoring case folds to lower case, which affects order too: '_' (95)
// sorts after 'A' (65) in exact mode but before it (97 once folded) here.
int cstrCompare(const char* a, size_t na, const char* b, size_t nb, RWCString::caseCompare cmp) {
  size_t n = na < nb ? na : nb;
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (cmp == RWCString::ignoreCase) {
      ca = cstrLower(ca);
      cb = cstrLower(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

size_t cstrFind(const std::string& s, const char* pat, size_t np, size_t start, RWCString::caseCompare cmp) {
  // Subtracting from the size, after start is known to fit, avoids the wrap that start + np could
  // suffer. A start equal to the size is accepted, so an empty pattern is found there: size 3,
  // start 3 gives 3.
  if (start > s.size() || np > s.size() - start) return RW_NPOS;
  if (cmp == RWCString::exact) {
    size_t p = s.find(pat, start, np);
    return p == std::string::npos ? RW_NPOS : p;
  }
  for (size_t i = start; i + np <= s.size(); ++i)
    if (cstrCompare(s.data() + i, np, pat, np, cmp) == 0) return i;
  return RW_NPOS;
}

}  // namespace

RWCString::RWCString(const char* s) : s_(s ? s : "") {}

RWCString::RWCString(const char* s, size_t n) : s_(s ? std::string(s, n) : std::string()) {}

RWCString& RWCString::operator=(const char* s) {
  s_ = s ? s : "";
  return *this;
}

char& RWCString::operator[](size_t i) {
  // The index equal to length() also throws, although std::string would allow access to its
  // terminator.
  if (i >= s_.size()) rw_detail::throwBounds(i, s_.size());
  return s_[i];
}

char RWCString::operator[](size_t i) const {
  if (i >= s_.size()) rw_detail::throwBounds(i, s_.size());
  return s_[i];
}

RWCString RWCString::operator()(size_t start, size_t len) const {
  // Same wrap-free test as in cstrFind. With length 5, start 3 and len 4, only 2 bytes remain, so
  // index 7 is reported.
  if (start > s_.size() || len > s_.size() - start)
    rw_detail::throwBounds(start > s_.size() ? start : start + len, s_.size());
  return RWCString(s_.substr(start, len));
}

RWCString RWCString::operator()(const RWCRegexp& re, size_t start) const {
  size_t len = 0;
  size_t p = re.index(*this, &len, start);
  // No match and a zero-length match both give an empty string; callers that must tell them apart
  // need index().
  if (p == RW_NPOS) return RWCString();
  return RWCString(s_.substr(p, len));
}

size_t RWCString::index(const char* pat, size_t start, caseCompare cmp) const {
  if (!pat) pat = "";
  return cstrFind(s_, pat, std::strlen(pat), start, cmp);
}

size_t RWCString::index(const RWCString& pat, size_t start, caseCompare cmp) const {
  return cstrFind(s_, pat.s_.data(), pat.s_.size(), start, cmp);
}

size_t RWCString::index(const RWCRegexp& re, size_t start) const { return re.index(*this, nullptr, start); }

size_t RWCString::index(const RWCRegexp& re, size_t* len, size_t start) const { return re.index(*this, len, start); }

bool RWCString::contains(const char* pat, caseCompare cmp) const { return index(pat, 0, cmp) != RW_NPOS; }

bool RWCString::contains(const RWCString& pat, caseCompare cmp) const { return index(pat, 0, cmp) != RW_NPOS; }

size_t RWCString::first(char c) const {
  size_t p = s_.find(c);
  return p == std::string::npos ? RW_NPOS : p;
}

size_t RWCString::last(char c) const {
  size_t p = s_.rfind(c);
  return p == std::string::npos ? RW_NPOS : p;
}

size_t RWCString::occurrencesOf(char c) const {
  size_t n = 0;
  for (char x : s_) n += (x == c);
  return n;
}

int RWCString::compareTo(const char* s, caseCompare cmp) const {
  if (!s) s = "";
  return cstrCompare(s_.data(), s_.size(), s, std::strlen(s), cmp);
}

int RWCString::compareTo(const RWCString& s, caseCompare cmp) const {
  return cstrCompare(s_.data(), s_.size(), s.s_.data(), s.s_.size(), cmp);
}

RWCString& RWCString::append(const char* s) {
  if (s) s_.append(s);
  return *this;
}

RWCString& RWCString::append(const char* s, size_t n) {
  if (s) s_.append(s, n);
  return *this;
}

RWCString& RWCString::prepend(const char* s) {
  if (s) s_.insert(0, s);
  return *this;
}

RWCString& RWCString::insert(size_t pos, const char* s) {
  // A position equal to length() is valid and appends. The check comes first, so a bad position
  // throws even when s is null.
  if (pos > s_.size()) rw_detail::throwBounds(pos, s_.size());
  if (s) s_.insert(pos, s);
  return *this;
}

RWCString& RWCString::insert(size_t pos, const RWCString& s) {
  if (pos > s_.size()) rw_detail::throwBounds(pos, s_.size());
  s_.insert(pos, s.s_);
  return *this;
}

RWCString& RWCString::remove(size_t pos) {
  if (pos > s_.size()) rw_detail::throwBounds(pos, s_.size());
  s_.erase(pos);
  return *this;
}

RWCString& RWCString::remove(size_t pos, size_t n) {
  if (pos > s_.size() || n > s_.size() - pos) rw_detail::throwBounds(pos > s_.size() ? pos : pos + n, s_.size());
  s_.erase(pos, n);
  return *this;
}

RWCString& RWCString::replace(size_t pos, size_t n, const char* s) {
  if (pos > s_.size() || n > s_.size() - pos) rw_detail::throwBounds(pos > s_.size() ? pos : pos + n, s_.size());
  // A null s acts as empty text, so the n bytes are simply removed.
  s_.replace(pos, n, s ? s : "");
  return *this;
}

RWCString& RWCString::replace(size_t pos, size_t n, const RWCString& s) {
  if (pos > s_.size() || n > s_.size() - pos) rw_detail::throwBounds(pos > s_.size() ? pos : pos + n, s_.size());
  s_.replace(pos, n, s.s_);
  return *this;
}

// Narrows the range [b, e) from the chosen ends, then copies it once. "  ab " with both gives b =
// 2, e = 4. If every byte is c, the b < e guards stop at an empty range.
RWCString RWCString::strip(stripType st, char c) const {
  size_t b = 0, e = s_.size();
  if (st & leading)
    while (b < e && s_[b] == c) ++b;
  if (st & trailing)
    while (e > b && s_[e - 1] == c) --e;
  return RWCString(s_.substr(b, e - b));
}

// Bytes from 0x80 up fall outside the tested range whether char is signed or not, so multibyte
// text passes through unchanged.
void RWCString::toLower() {
  for (char& c : s_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void RWCString::toUpper() {
  for (char& c : s_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

unsigned RWCString::hash(caseCompare cmp) const {
  // FNV-1a over the bytes.
  unsigned h = 2166136261u;
  for (char x : s_) {
    unsigned char c = static_cast<unsigned char>(x);
    // Folding first gives strings that are equal under ignoreCase the same hash; hash and compare
    // with the same mode.
    if (cmp == ignoreCase) c = cstrLower(c);
    h = (h ^ c) * 16777619u;
  }
  return h;
}

RWCString toLower(const RWCString& s) {
  RWCString r(s);
  r.toLower();
  return r;
}

RWCString toUpper(const RWCString& s) {
  RWCString r(s);
  r.toUpper();
  return r;
}

RWCString operator+(const RWCString& a, const RWCString& b) { return RWCString(a.std() + b.std()); }
RWCString operator+(const RWCString& a, const char* b) { return RWCString(a.std() + (b ? b : "")); }
RWCString operator+(const char* a, const RWCString& b) { return RWCString((a ? a : "") + b.std()); }
RWCString operator+(const RWCString& a, char b) { return RWCString(a.std() + b); }

bool operator==(const RWCString& a, const char* b) {
  if (!b) b = "";
  size_t n = std::strlen(b);
  // Comparing lengths first keeps memcmp inside both buffers. A string holding a NUL never equals
  // a C string.
  return a.length() == n && std::memcmp(a.data(), b, n) == 0;
}

std::ostream& operator<<(std::ostream& os, const RWCString& s) {
  // Unformatted output writes embedded NULs too and does not apply the stream's field width.
  return os.write(s.data(), static_cast<std::streamsize>(s.length()));
}
