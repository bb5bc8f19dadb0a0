#include "trans/krv7zep/stream/zepstream.h"

#include <cmath>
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

std::string zepstream::formatReal(double value) {
  if (std::isnan(value)) value = 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.8e", value);
  // Exponent of at least three digits.
  if (char* e = std::strchr(buf, 'e')) {
    int exponent = std::atoi(e + 1);
    std::snprintf(e, sizeof buf - static_cast<size_t>(e - buf), "e%c%03d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
  }
  std::string out(buf);
  if (out.size() < 16) out.insert(0, 16 - out.size(), ' ');
  return out;
}

zepstream& zepstream::operator<<(double value) {
  pending_ = 0;
  text(formatReal(value));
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
