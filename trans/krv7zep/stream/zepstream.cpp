#include "trans/krv7zep/stream/zepstream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "trans/gtrac/deck/readcapture.h"

zepstream infoStream;
zepstream errorStream;

zepstream::zepstream() : pending_(0), intWidth_(0), echo_(0) {}

zepstream::~zepstream() {
  drainCards();
  if (file_.is_open()) file_.close();
  dropTemporary();
}

void zepstream::keepError() { error_ = errno != 0 ? errno : EIO; }

void zepstream::dropTemporary() {
  if (!target_.empty() && !writing_.empty()) (void)::unlink(writing_.c_str());
  target_.clear();
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

namespace {

// The infix of the files that openReplacing writes before they take their name.
constexpr const char kZepPartInfix[] = ".part-";
constexpr std::size_t kZepPartRandom = 6;
// The suffix of the name a file that was not completed is kept under.
constexpr const char kZepIncompleteSuffix[] = ".incomplete";

// True when `fd` and `path` are the same file.
bool zepstreamSameFile(int fd, const char* path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::lstat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the files "<target>.part-XXXXXX" that no run holds locked: each run holds the lock of
// the file it writes until the file takes its name, so an unlocked one was left by a run that
// ended while writing.
void zepstreamDropStale(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kZepPartInfix;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + kZepPartRandom || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = slash == std::string::npos ? name : dir + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        zepstreamSameFile(fd, path.c_str()))
      (void)::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace

int zepstream::open(const char* name, std::ios_base::openmode mode, int /*prot*/) {
  drainCards();
  cardsOpen_ = false;
  if (file_.is_open()) file_.close();
  dropTemporary();
  file_.clear();
  error_ = 0;
  finished_ = false;
  writing_ = name ? name : "";
  // A buffer of its own, given to the file before it opens: a large file goes out in few writes.
  // It is not cleared: its pages enter memory as text fills them.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  file_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(kBufferSize));
  errno = 0;
  file_.open(writing_, mode | std::ios::out);
  if (!file_.is_open()) {
    error_ = errno != 0 ? errno : EIO;
    file_.clear();
    return 1;
  }
  openCards();
  return 0;
}

int zepstream::openReplacing(const char* name) {
  drainCards();
  cardsOpen_ = false;
  if (file_.is_open()) file_.close();
  dropTemporary();
  file_.clear();
  error_ = 0;
  finished_ = false;
  std::string target = name ? name : "";
  // A symbolic link keeps pointing where it points: the file it names is replaced.
  struct stat link {};
  if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved)) {
      target = resolved;
    } else {
      // A link to a file not made yet: the file it names, relative to the link's folder.
      const ssize_t n = ::readlink(target.c_str(), resolved, sizeof resolved - 1);
      if (n > 0) {
        const std::string to(resolved, static_cast<std::size_t>(n));
        const std::size_t slash = target.rfind('/');
        target = to[0] == '/' || slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
      }
    }
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return error_ = EISDIR;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or pipe cannot be replaced: it is written itself.
    if (open(target.c_str(), std::ios::out) != 0) return error_;
    return 0;
  }
  if (exists && ::access(target.c_str(), W_OK) != 0) return error_ = errno != 0 ? errno : EACCES;
  zepstreamDropStale(target);
  std::string temporary;
  int fd = -1;
  // The file is locked as soon as it exists; one that another run's clean-up removed before the
  // lock was taken is made again.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = target + kZepPartInfix + std::string(kZepPartRandom, 'X');
    fd = ::mkstemp(temporary.data());
    if (fd < 0) return error_ = errno != 0 ? errno : EIO;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !zepstreamSameFile(fd, temporary.c_str())) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return error_ = EAGAIN;
  lockFd_ = fd;
  target_ = target;
  writing_ = temporary;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  file_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(kBufferSize));
  errno = 0;
  // The file is new and empty: it is opened without truncation (a file truncated to nothing is
  // flushed to the disk at its close), while its own mode still lets its owner read and write it.
  file_.open(writing_, std::ios::in | std::ios::out);
  if (!file_.is_open()) {
    error_ = errno != 0 ? errno : EIO;
    file_.clear();
    dropTemporary();
    return error_;
  }
  // The mode a file created by the name would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  openCards();
  return 0;
}

void zepstream::openCards() {
  if (!cards_) cards_ = std::make_unique_for_overwrite<char[]>(kCardBlock);
  cardsUsed_ = 0;
  cardsOpen_ = true;
}

void zepstream::drainCardsNow() {
  takeCardColumns();
  const auto size = static_cast<std::streamsize>(cardsUsed_);
  cardsUsed_ = 0;
  if (!file_.is_open()) return;
  if (file_.good() && file_.rdbuf()->sputn(cards_.get(), size) != size) file_.setstate(std::ios::badbit);
  noteFailure();
}

int zepstream::close() {
  drainCards();
  cardsOpen_ = false;
  if (file_.is_open()) {
    noteFailure();
    errno = 0;
    file_.close();
    if (error_ == 0 && file_.fail()) keepError();
  }
  file_.clear();
  return file_.is_open() ? 1 : 0;
}

int zepstream::finish() {
  if (finished_) return error_;
  const bool wasOpen = file_.is_open();
  close();
  if (!wasOpen && error_ == 0) error_ = EBADF;
  finished_ = true;
  if (error_ != 0) dropTemporary();
  return error_;
}

int zepstream::commit() {
  if (finish() == 0 && !target_.empty()) {
    if (::rename(writing_.c_str(), target_.c_str()) != 0) {
      error_ = errno != 0 ? errno : EIO;
    } else {
      (void)::unlink((target_ + kZepIncompleteSuffix).c_str());
      writing_ = target_;
      target_.clear();
      ::close(lockFd_);
      lockFd_ = -1;
    }
  }
  if (error_ != 0) dropTemporary();
  return error_;
}

int zepstream::keepIncomplete(std::string& kept) {
  drainCards();
  cardsOpen_ = false;
  if (file_.is_open()) {
    file_.flush();
    file_.close();
  }
  file_.clear();
  finished_ = true;
  if (target_.empty() || writing_.empty()) return ENOENT;
  const std::string name = target_ + kZepIncompleteSuffix;
  if (::rename(writing_.c_str(), name.c_str()) != 0) {
    const int error = errno != 0 ? errno : EIO;
    dropTemporary();
    return error;
  }
  kept = name;
  writing_ = name;
  target_.clear();
  ::close(lockFd_);
  lockFd_ = -1;
  return 0;
}

namespace {

// The values that are not finite that formatReal met on this thread since a guarded stream last
// wrote.
struct ZepstreamNonFinite {
  int infinite = 0;
  int notANumber = 0;
  double value = 0.0;
};
thread_local ZepstreamNonFinite zepstreamNonFinite;

// Keywords of the load cards whose first field is their load case and whose second line opens
// with their node or element; gravity and rigid-body cards name their load case only.
bool zepstreamLoadCard(const std::string& keyword, bool& onEntity) {
  static const char* const kOnEntity[] = {"BNLOAD", "BNDISPL", "BNACCLO", "BNTEMP", "BEUSLO",
                                          "BEUVLO", "BELLO2",  "BELOAD1", "BEISTE"};
  static const char* const kWhole[] = {"BGRAV", "BRIGAC", "BRIGVE"};
  for (const char* k : kOnEntity)
    if (keyword == k) return onEntity = true;
  onEntity = false;
  for (const char* k : kWhole)
    if (keyword == k) return true;
  return false;
}

// The number of a 16-column field after the keyword's 8 columns, as the file gives it.
std::string zepstreamFieldText(const std::string& line) {
  if (line.size() <= 8) return "?";
  const std::string field = line.substr(8, 16);
  char* stop = nullptr;
  const double v = std::strtod(field.c_str(), &stop);
  if (stop == field.c_str()) return "?";
  char text[32];
  if (std::fabs(v) < 1e15 && v == std::trunc(v))
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  else
    std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

void zepstream::guardValues(bool on) {
  guard_ = on;
  columnsInBlock_ = false;
  column_ = 0;
  line_ = 0;
  cardLine_ = 0;
  cardLines_ = 2;
  head_.size = 0;
  second_.size = 0;
  infinite_ = notANumber_ = 0;
  zepstreamNonFinite = {};
}

void zepstream::guardText(const char* p, std::size_t n) {
  takeCardColumns();
  const char* const end = p + n;
  while (p < end) {
    if (column_ == 0 && *p != ' ' && *p != '\n') {
      cardLines_ = 0;
      cardLine_ = line_ + 1;
      head_.size = 0;
      second_.size = 0;
    }
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = nl ? nl : end;
    const std::size_t length = static_cast<std::size_t>(stop - p);
    if (cardLines_ < 2 && column_ < 24) (cardLines_ == 0 ? head_ : second_).append(p, std::min(length, 24 - column_));
    column_ += length;
    if (!nl) break;
    ++line_;
    ++cardLines_;
    column_ = 0;
    p = nl + 1;
  }
  if (zepstreamNonFinite.infinite != 0 || zepstreamNonFinite.notANumber != 0) reportNonFinite();
}

void zepstream::keepCardColumns(const char* data, std::size_t n, int lines, std::size_t second) {
  head_.take(data, (lines > 1 ? second : n) - 1);
  second_.size = 0;
  if (lines > 1) {
    const std::size_t room = std::min(n - second, CardColumns::kColumns);
    const char* nl = static_cast<const char*>(std::memchr(data + second, '\n', room));
    second_.take(data + second, nl ? static_cast<std::size_t>(nl - (data + second)) : room);
  }
}

void zepstream::takeCardColumns() {
  if (!columnsInBlock_) return;
  columnsInBlock_ = false;
  keepCardColumns(cards_.get() + blockCard_.at, blockCard_.size, blockCard_.lines, blockCard_.second);
}

void zepstream::guardCard(const char* data, std::size_t n, int lines, std::size_t second) {
  cardLine_ = line_ + 1;
  columnsInBlock_ = false;
  keepCardColumns(data, n, lines, second);
  line_ += lines;
  cardLines_ = lines;
  column_ = 0;
  if (zepstreamNonFinite.infinite != 0 || zepstreamNonFinite.notANumber != 0) reportNonFinite();
}

void zepstream::reportNonFinite() {
  const ZepstreamNonFinite met = zepstreamNonFinite;
  zepstreamNonFinite = {};
  const std::string head = head_.str(), second = second_.str();
  std::string keyword = head.substr(0, std::min<std::size_t>(8, head.size()));
  keyword.erase(keyword.find_last_not_of(' ') + 1);
  std::string card = keyword.empty() ? std::string("A card") : "The " + keyword + " card";
  bool onEntity = false;
  if (!keyword.empty()) {
    if (zepstreamLoadCard(keyword, onEntity))
      card += " of load case " + zepstreamFieldText(head) + (onEntity ? " on " + zepstreamFieldText(second) : "");
    else
      card += " " + zepstreamFieldText(head);
  }
  card += " at line " + std::to_string(cardLine_) + " of the FEM file";
  // The first of each kind are named; the counts go on.
  constexpr int kNamed = 20;
  if (met.infinite != 0) {
    if (infinite_ < kNamed)
      errorStream << "ERROR - " << card << " holds a value that is not finite ("
                  << (met.value < 0 ? "-infinity" : "infinity") << "): the FEM file cannot hold it." << std::endl;
    infinite_ += met.infinite;
  }
  // A NaN, the mark of a value that is not set, is written as 0.
  notANumber_ += met.notANumber;
}

void zepstream::text(const std::string& s) {
  ++outputs_;
  if (guard_) guardText(s.data(), s.size());
  if (sink_) {
    *sink_ << s;
  } else if (file_.is_open()) {
    drainCards();
    file_ << s;
    noteFailure();
  }
  if (echo_ && !sink_) std::cout << s;
}

void zepstream::write(const char* data, std::size_t n) {
  if (zepstream* shadow = redirected()) return shadow->write(data, n);
  ++outputs_;
  if (guard_) guardText(data, n);
  putBytes(data, n);
}

void zepstream::writeCard(const char* data, std::size_t n, int lines, std::size_t second) {
  if (zepstream* shadow = redirected()) return shadow->writeCard(data, n, lines, second);
  // Anything but whole lines of a card from the start of a line is followed character by character.
  const bool whole = column_ == 0 && lines >= 1 && n > 0 && data[0] != ' ' && data[0] != '\n' && data[n - 1] == '\n' &&
                     (lines > 1 ? second > 0 && second < n && data[second - 1] == '\n' : second >= n);
  if (!whole) return write(data, n);
  ++outputs_;
  if (guard_) guardCard(data, n, lines, second);
  putBytes(data, n);
}

void zepstream::putCard(const char* end, int lines, std::size_t second) {
  const char* data = cards_.get() + cardsUsed_;
  const auto n = static_cast<std::size_t>(end - data);
  ++outputs_;
  if (guard_) {
    // As writeCard follows a card.
    const bool whole = column_ == 0 && lines >= 1 && n > 0 && data[0] != ' ' && data[0] != '\n' &&
                       data[n - 1] == '\n' &&
                       (lines > 1 ? second > 0 && second < n && data[second - 1] == '\n' : second >= n);
    if (whole) {
      // As guardCard, the card's first columns kept where they lie until they are needed.
      cardLine_ = line_ + 1;
      line_ += lines;
      cardLines_ = lines;
      column_ = 0;
      blockCard_ = BlockCard{cardsUsed_, n, lines, second};
      columnsInBlock_ = true;
      if (zepstreamNonFinite.infinite != 0 || zepstreamNonFinite.notANumber != 0) {
        takeCardColumns();
        reportNonFinite();
      }
    } else {
      guardText(data, n);
    }
  }
  cardsUsed_ += n;
}

void zepstream::putBytes(const char* data, std::size_t n) {
  if (sink_) {
    sink_->write(data, static_cast<std::streamsize>(n));
  } else if (file_.is_open()) {
    drainCards();
    // Straight into the file's buffer, as the stream's write puts it there: nothing more once a
    // write failed, and a short one fails the stream.
    const auto size = static_cast<std::streamsize>(n);
    if (file_.good() && file_.rdbuf()->sputn(data, size) != size) file_.setstate(std::ios::badbit);
    noteFailure();
  }
  if (echo_ && !sink_) std::cout.write(data, static_cast<std::streamsize>(n));
}

zepstream& zepstream::operator<<(int value) {
  if (zepstream* shadow = redirected()) return *shadow << value;
  ++outputs_;
  if (guard_) column_ += static_cast<std::size_t>(pending_ != 0 ? pending_ : intWidth_);
  if (pending_ == 0) pending_ = intWidth_;
  if (sink_) {
    // The file's text and the echo's differ in width: each goes on its own.
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%*d", pending_, value);
    if (n > 0) capture_->text(CReadCapture::kStreamFile, captureTarget_, text, static_cast<std::size_t>(n));
    if (echo_) {
      const int e = std::snprintf(text, sizeof text, "%8d", value);
      if (e > 0) capture_->text(CReadCapture::kStreamEcho, captureTarget_, text, static_cast<std::size_t>(e));
    }
  } else if (file_.is_open()) {
    drainCards();
    file_.width(pending_);
    file_ << value;
    noteFailure();
  }
  if (echo_ && !sink_) {
    std::cout.width(8);
    std::cout << value;
  }
  return *this;
}

namespace {

// The two digits of every number below 100.
constexpr char kZepstreamDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the nine digits of m (below 1e9) as "d.dddddddd" at out (ten characters).
inline void zepstreamNineDigits(std::uint32_t m, char* out) {
  const std::uint32_t head = m / 100000000u;
  std::uint32_t rest = m - head * 100000000u;
  out[0] = static_cast<char>('0' + head);
  out[1] = '.';
  const std::uint32_t high = rest / 10000u, low = rest - high * 10000u;
  std::memcpy(out + 2, kZepstreamDigitPairs + 2 * (high / 100u), 2);
  std::memcpy(out + 4, kZepstreamDigitPairs + 2 * (high % 100u), 2);
  std::memcpy(out + 6, kZepstreamDigitPairs + 2 * (low / 100u), 2);
  std::memcpy(out + 8, kZepstreamDigitPairs + 2 * (low % 100u), 2);
}

// The 16-column field of nine significant digits `digits` (1e8 <= digits < 1e9, or 0) and a
// decimal exponent of at most three digits: a blank or the minus sign, "d.dddddddd", "e", the
// exponent's sign and its three digits.
inline void zepstreamField(bool negative, std::uint32_t digits, int exponent, char* out) {
  out[0] = negative ? '-' : ' ';
  zepstreamNineDigits(digits, out + 1);
  out[11] = 'e';
  out[12] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  out[13] = static_cast<char>('0' + magnitude / 100);
  std::memcpy(out + 14, kZepstreamDigitPairs + 2 * (magnitude % 100), 2);
}

// The fields of the digits 0 to 9 (" d.00000000e+000"), the most written whole numbers.
struct ZepstreamDigitFields {
  char text[10][16];
};
constexpr ZepstreamDigitFields zepstreamDigitFields() {
  ZepstreamDigitFields t{};
  constexpr char kZero[] = " 0.00000000e+000";
  for (int d = 0; d < 10; ++d) {
    for (int i = 0; i < 16; ++i) t.text[d][i] = kZero[i];
    t.text[d][1] = static_cast<char>('0' + d);
  }
  return t;
}
constexpr ZepstreamDigitFields kZepstreamDigitFields = zepstreamDigitFields();

// The field of "%16.8e" with a three-digit exponent for an integral value n below 1e9 in
// magnitude: its digits are exact, so no rounding is involved.
inline void zepstreamIntegralField(std::uint32_t n, bool negative, char* out) {
  static constexpr std::uint32_t kPowers[10] = {1u,      10u,      100u,      1000u,      10000u,
                                                100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
  // The number of digits of n (1 for 0): log10 from the bit width, then one comparison.
  const int guess = (std::bit_width(n) * 1233) >> 12;
  int count = guess + (n >= kPowers[guess] ? 1 : 0);
  if (count == 0) count = 1;
  zepstreamField(negative, n * kPowers[9 - count], count - 1, out);
}

constexpr std::uint64_t kZepstreamPow10[20] = {1u,
                                               10u,
                                               100u,
                                               1000u,
                                               10000u,
                                               100000u,
                                               1000000u,
                                               10000000u,
                                               100000000u,
                                               1000000000u,
                                               10000000000u,
                                               100000000000u,
                                               1000000000000u,
                                               10000000000000u,
                                               100000000000000u,
                                               1000000000000000u,
                                               10000000000000000u,
                                               100000000000000000u,
                                               1000000000000000000u,
                                               10000000000000000000u};

// The nine significant digits of m * 2^e / 10^(exponent - 8), truncated, and how the rest
// compares with one half (-1 below, 0 equal, 1 above); false when the numbers leave 128 bits.
bool zepstreamScaled(std::uint64_t m, int e, int exponent, unsigned __int128& digits, int& rest) {
  using u128 = unsigned __int128;
  const int k = 8 - exponent;
  if (k >= 0) {
    if (k > 19) return false;
    const u128 n = static_cast<u128>(m) * kZepstreamPow10[k];  // below 2^88
    if (e >= 0) {
      if (e > 32) return false;
      digits = n << e;
      rest = -1;
      return true;
    }
    const int shift = -e;
    if (shift > 120) return false;
    digits = n >> shift;
    const u128 r = n - (digits << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    rest = r < half ? -1 : r == half ? 0 : 1;
    return true;
  }
  const int d = -k;
  if (d > 19 || e < 0 || e > 100) return false;
  const u128 n = static_cast<u128>(m) << e;  // below 2^124
  const u128 divisor = kZepstreamPow10[d];
  digits = n / divisor;
  const u128 r2 = 2 * (n - digits * divisor);
  rest = r2 < divisor ? -1 : r2 == divisor ? 0 : 1;
  return true;
}

// The field of "%16.8e" with a three-digit exponent for a finite value that a float holds exactly
// (a mantissa of at most 24 bits), from exact integer arithmetic: nine significant digits
// rounded half to even, as the C library rounds. False when the value is not such a value or
// lies outside the range done here.
bool zepstreamFloatField(double value, char* out) {
  if (value == 0.0 || !std::isfinite(value)) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (m >= (std::uint64_t{1} << 24)) return false;
  // The decimal exponent: floor(log10(2) * (binary exponent)) at first (78913 / 2^18 is
  // log10(2) closely enough), then set so that the digits number nine.
  const int binary = std::bit_width(m) - 1 + e;
  int exponent = (binary * 78913) >> 18;
  unsigned __int128 digits = 0;
  int rest = 0;
  for (int tries = 0;; ++tries) {
    if (tries == 4 || !zepstreamScaled(m, e, exponent, digits, rest)) return false;
    if (digits >= kZepstreamPow10[9])
      ++exponent;
    else if (digits < kZepstreamPow10[8])
      --exponent;
    else
      break;
  }
  if (rest > 0 || (rest == 0 && (digits & 1) != 0)) ++digits;
  if (digits == kZepstreamPow10[9]) {
    digits = kZepstreamPow10[8];
    ++exponent;
  }
  zepstreamField(value < 0, static_cast<std::uint32_t>(digits), exponent, out);
  return true;
}

}  // namespace

std::size_t zepstream::formatReal(double value, char* out) {
  // Ids and counts, most of the fields written, take the shortest way; NaN fails the comparison.
  if (std::fabs(value) < 1e9) {
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) {
      if (whole >= 0 && whole < 10 && !std::signbit(value)) {
        std::memcpy(out, kZepstreamDigitFields.text[whole], kRealWidth);
        return kRealWidth;
      }
      zepstreamIntegralField(static_cast<std::uint32_t>(whole < 0 ? -whole : whole), std::signbit(value), out);
      return kRealWidth;
    }
  }
  return formatOther(value, out);
}

std::size_t zepstream::formatOther(double value, char* out) {
  if (std::isnan(value)) {
    ++zepstreamNonFinite.notANumber;
    return formatReal(0.0, out);
  }
  if (std::isinf(value)) {
    ++zepstreamNonFinite.infinite;
    zepstreamNonFinite.value = value;
  }
  // Coordinates and other single-precision values.
  if (zepstreamFloatField(value, out)) return kRealWidth;
  // The text of "%.8e": correctly rounded, as the C library writes it.
  char buf[kRealTextMax];
  char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 8).ptr;
  // Exponent of at least three digits.
  char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
  if (e) {
    const char sign = e[1];
    const char* digits = e + 2;
    const std::size_t count = static_cast<std::size_t>(end - digits);
    char exponent[8] = {'0', '0', '0'};
    const std::size_t width = count < 3 ? 3 : count;
    std::memcpy(exponent + (width - count), digits, count);
    e[1] = sign == '-' ? '-' : '+';
    std::memcpy(e + 2, exponent, width);
    end = e + 2 + width;
  }
  const std::size_t n = static_cast<std::size_t>(end - buf);
  const std::size_t pad = n < kRealWidth ? kRealWidth - n : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, buf, n);
  return pad + n;
}

std::string zepstream::formatReal(double value) {
  char text[kRealTextMax];
  return std::string(text, formatReal(value, text));
}

void zepstream::appendReal(std::string& text, double value) {
  char field[kRealTextMax];
  text.append(field, formatReal(value, field));
}

zepstream& zepstream::operator<<(double value) {
  if (zepstream* shadow = redirected()) return *shadow << value;
  pending_ = 0;
  char field[kRealTextMax];
  // A value of a message is no value of the FEM file.
  const ZepstreamNonFinite before = zepstreamNonFinite;
  const std::size_t n = formatReal(value, field);
  if (!guard_) zepstreamNonFinite = before;
  write(field, n);
  return *this;
}

zepstream& zepstream::operator<<(const char* s) {
  if (zepstream* shadow = redirected()) return *shadow << s;
  text(s ? s : "");
  return *this;
}

zepstream& zepstream::operator<<(const std::string& s) {
  if (zepstream* shadow = redirected()) return *shadow << s;
  text(s);
  return *this;
}

zepstream& zepstream::operator<<(char c) {
  if (zepstream* shadow = redirected()) return *shadow << c;
  ++outputs_;
  if (guard_) guardText(&c, 1);
  if (sink_) {
    sink_->put(c);
  } else if (file_.is_open()) {
    drainCards();
    file_.put(c);
    noteFailure();
  }
  if (echo_ && !sink_) std::cout.put(c);
  return *this;
}

zepstream& zepstream::operator<<(std::ostream& (*manip)(std::ostream&)) {
  if (zepstream* shadow = redirected()) return *shadow << manip;
  // std::endl ends the line; std::flush writes nothing.
  if (guard_ && manip == static_cast<std::ostream& (*)(std::ostream&)>(&std::endl<char, std::char_traits<char>>))
    guardText("\n", 1);
  if (sink_) {
    manip(*sink_);
  } else if (file_.is_open()) {
    drainCards();
    manip(file_);
    noteFailure();
  }
  if (echo_ && !sink_) manip(std::cout);
  return *this;
}

zepstream& zepstream::wide(zepstream& s) {
  s.pending_ = 2 * s.intWidth_;
  return s;
}

zepstream& zepstream::width8(zepstream& s) {
  s.pending_ = 8;
  return s;
}

zepstream& zepstream::width4(zepstream& s) {
  s.pending_ = 4;
  return s;
}

zepstream& zepstream::width72(zepstream& s) {
  s.pending_ = 72;
  return s;
}

zepstream& zepstream::blanks(zepstream& s) {
  int n = s.pending_ != 0 ? s.pending_ : s.intWidth_;
  for (int i = 0; i < n; ++i) s << ' ';
  s.pending_ = 0;
  return s;
}

namespace {

// Gives what a shadow stream writes to the capture, as text for the stream it stands for.
class ZepstreamCaptureBuffer : public std::streambuf {
 public:
  ZepstreamCaptureBuffer(CReadCapture& capture, const zepstream& target) : capture_(capture), target_(target) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    capture_.text(CReadCapture::kStream, &target_, &ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > 0) capture_.text(CReadCapture::kStream, &target_, s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  CReadCapture& capture_;
  const zepstream& target_;
};

// A thread's stand-in for one process-wide stream while the thread's writes are captured.
struct ZepstreamShadow {
  const zepstream* real = nullptr;
  CReadCapture* capture = nullptr;
  std::unique_ptr<ZepstreamCaptureBuffer> buffer;
  std::unique_ptr<std::ostream> out;
  std::unique_ptr<zepstream> stream;
};

thread_local std::vector<ZepstreamShadow> zepstreamShadows;

}  // namespace

zepstream* zepstream::redirected() {
  if (sink_) return nullptr;
  CReadCapture* capture = CReadCapture::current();
  if (!capture) return nullptr;
  for (ZepstreamShadow& s : zepstreamShadows)
    if (s.real == this && s.capture == capture) return s.stream.get();
  // A shadow of another capture is one this thread no longer uses.
  for (auto it = zepstreamShadows.begin(); it != zepstreamShadows.end();)
    it = it->capture != capture ? zepstreamShadows.erase(it) : it + 1;
  ZepstreamShadow s;
  s.real = this;
  s.capture = capture;
  s.buffer = std::make_unique<ZepstreamCaptureBuffer>(*capture, *this);
  s.out = std::make_unique<std::ostream>(s.buffer.get());
  s.stream = std::make_unique<zepstream>();
  s.stream->intWidth_ = intWidth_;
  s.stream->pending_ = pending_;
  s.stream->sink_ = s.out.get();
  s.stream->capture_ = capture;
  s.stream->captureTarget_ = this;
  // The stand-in echoes nothing itself; it keeps the echo text of an integer when this stream echoes.
  s.stream->echo_ = echo_;
  zepstreamShadows.push_back(std::move(s));
  return zepstreamShadows.back().stream.get();
}

void zepstream::replay(int kind, const std::string& text) {
  switch (kind) {
    case CReadCapture::kStream:
      write(text.data(), text.size());
      break;
    case CReadCapture::kStreamFile:
      if (file_.is_open()) {
        drainCards();
        file_ << text;
        noteFailure();
      }
      break;
    case CReadCapture::kStreamEcho:
      if (echo_) std::cout << text;
      break;
    default:
      break;
  }
}
