#include "trans/krv7zep/stream/zepstream.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

zepstream infoStream;
zepstream errorStream;

zepstream::zepstream() : pending_(0), intWidth_(0), echo_(0) {}

zepstream::~zepstream() {
  if (file_.is_open()) file_.close();
}

int zepstream::open(const char* name, std::ios_base::openmode mode, int /*prot*/) {
  if (file_.is_open()) file_.close();
  file_.clear();
  // A buffer of its own, given to the file before it opens: a large file goes out in few writes.
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  file_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(kBufferSize));
  file_.open(name, mode | std::ios::out);
  if (!file_.is_open()) {
    file_.clear();
    return 1;
  }
  return 0;
}

int zepstream::close() {
  if (file_.is_open()) file_.close();
  file_.clear();
  return file_.is_open() ? 1 : 0;
}

void zepstream::text(const std::string& s) {
  if (file_.is_open()) file_ << s;
  if (echo_) std::cout << s;
}

void zepstream::write(const char* data, std::size_t n) {
  if (file_.is_open()) file_.write(data, static_cast<std::streamsize>(n));
  if (echo_) std::cout.write(data, static_cast<std::streamsize>(n));
}

zepstream& zepstream::operator<<(int value) {
  if (pending_ == 0) pending_ = intWidth_;
  if (file_.is_open()) {
    file_.width(pending_);
    file_ << value;
  }
  if (echo_) {
    std::cout.width(8);
    std::cout << value;
  }
  return *this;
}

namespace {

// The text of "%.8e" with a three-digit exponent for an integral value below 1e9 in magnitude:
// its digits are exact, so no rounding is involved. Returns the length (15 or 16).
std::size_t zepstreamIntegralText(double value, char* out) {
  char* p = out;
  if (std::signbit(value)) *p++ = '-';
  std::uint32_t n = static_cast<std::uint32_t>(std::fabs(value));
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const int exponent = digits[count - 1] == '0' ? 0 : count - 1;
  *p++ = digits[count - 1];
  *p++ = '.';
  for (int i = count - 2; i >= 0; --i) *p++ = digits[i];
  for (int i = count - 1; i < 8; ++i) *p++ = '0';
  *p++ = 'e';
  *p++ = '+';
  *p++ = '0';
  *p++ = static_cast<char>('0' + exponent / 10);
  *p++ = static_cast<char>('0' + exponent % 10);
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t zepstream::formatReal(double value, char* out) {
  if (std::isnan(value)) value = 0.0;
  if (std::fabs(value) < 1e9 && value == std::trunc(value)) {
    // Ids and counts: most of the fields written.
    char text[kRealTextMax];
    const std::size_t n = zepstreamIntegralText(value, text);
    const std::size_t pad = kRealWidth - n;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text, n);
    return kRealWidth;
  }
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
  pending_ = 0;
  char field[kRealTextMax];
  write(field, formatReal(value, field));
  return *this;
}

zepstream& zepstream::operator<<(const char* s) {
  text(s ? s : "");
  return *this;
}

zepstream& zepstream::operator<<(const std::string& s) {
  text(s);
  return *this;
}

zepstream& zepstream::operator<<(char c) {
  if (file_.is_open()) file_.put(c);
  if (echo_) std::cout.put(c);
  return *this;
}

zepstream& zepstream::operator<<(std::ostream& (*manip)(std::ostream&)) {
  if (file_.is_open()) manip(file_);
  if (echo_) manip(std::cout);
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
