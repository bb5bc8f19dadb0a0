// Fortran-style run-time helpers: blank-padded character data and edit
// descriptors of formatted output.
//
// Character data is a pointer and a length, without a terminator; a shorter
// value is padded with blanks. Edit functions fill exactly w characters of out
// (no terminator) and fill all w with '*' when the value does not fit.
#pragma once

#include <cstddef>
#include <string>

namespace ifort {

// ---- Character data ------------------------------------------------------------

// One blank-padded character value.
struct Chars {
  const char* p;
  size_t n;
};

// Length without trailing blanks.
size_t lenTrim(const char* s, size_t len);

// dst = src: copies, cutting or blank-padding to dstLen. The two may overlap.
void copy(char* dst, size_t dstLen, const char* src, size_t srcLen);

// Compares as if the shorter were padded with blanks: <0, 0 or >0
// (characters compared as unsigned bytes).
int compare(const char* a, size_t aLen, const char* b, size_t bLen);

// dst = parts[0] // parts[1] // ...: cut or blank-padded to dstLen.
// The parts may overlap dst.
void concat(char* dst, size_t dstLen, const Chars* parts, size_t count);
inline void concat(char* dst, size_t dstLen, const char* a, size_t aLen, const char* b, size_t bLen) {
  const Chars parts[2] = {{a, aLen}, {b, bLen}};
  concat(dst, dstLen, parts, 2);
}

// INDEX: 1-based position of the first (back: last) occurrence of sub in s,
// 0 when absent. An empty sub is found at 1 (back: len + 1).
size_t index(const char* s, size_t len, const char* sub, size_t subLen, bool back = false);

// ---- Edit descriptors -------------------------------------------------------------

// Iw or Iw.m (m < 0: no minimum; Iw.0 writes a zero as blanks).
void editI(char* out, int w, long long value, int m = -1);
// Fw.d.
void editF(char* out, int w, int d, double value);
// Ew.d, or Ew.dEe when e > 0, with scale factor k (kP): the exponent takes two
// digits ("E+dd") or, without e, three with the letter dropped ("+ddd").
void editE(char* out, int w, int d, double value, int e = 0, int k = 0);
// Gw.d (or Gw.dEe): F editing, followed by blanks, for magnitudes from 0.1 to
// 10**d (and zero), E editing with scale factor k otherwise.
void editG(char* out, int w, int d, double value, int e = 0, int k = 0);
// Aw: the first w characters, or the value right-justified after blanks.
void editA(char* out, int w, const char* s, size_t len);

// ---- Formatted records ----------------------------------------------------------

// Writes edited fields one after another into a fixed-width record, which is
// blank-filled first (like an internal file). A field that would pass the end
// of the record is not written and sets the overflow flag.
class Record {
 public:
  Record(char* buf, size_t len);

  Record& i(int w, long long value, int m = -1);
  Record& f(int w, int d, double value);
  Record& e(int w, int d, double value, int e = 0, int k = 0);
  Record& g(int w, int d, double value, int e = 0, int k = 0);
  Record& a(int w, const char* s, size_t len);
  Record& a(const char* s, size_t len);  // A: the value's own width
  Record& a(const char* s);              // literal text
  Record& x(int n);                      // nX: n blanks

  size_t position() const { return pos_; }  // characters written
  bool overflow() const { return overflow_; }

 private:
  char* room(size_t w);
  char* buf_;
  size_t len_;
  size_t pos_ = 0;
  bool overflow_ = false;
};

// ---- List-directed output --------------------------------------------------------

// Builds one list-directed output record: it starts with a blank; int values
// are written as I12, long long as I22, single-precision reals as 1PG15.7E2 and
// double-precision reals as 1PG24.15E3 (zero in E form), texts as they are (A).
class ListWriter {
 public:
  ListWriter() : rec_(" ") {}
  ListWriter& operator<<(int v);
  ListWriter& operator<<(long long v);
  ListWriter& operator<<(float v);
  ListWriter& operator<<(double v);
  ListWriter& operator<<(const char* s);
  ListWriter& operator<<(const std::string& s);
  const std::string& str() const { return rec_; }

 private:
  std::string rec_;
};

}  // namespace ifort
