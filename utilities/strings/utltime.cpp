/*
 * Supplies the local date and time as numbers and fixed-layout texts, along with processor time, a
 * host description and a marker for missing reals. UtlDate, UtlTime and the digit and millisecond
 * forms each read the clock afresh, so values from separate calls can fall on either side of
 * midnight. UtlDateText builds on the digit form.
 */
#include "utilities/strings/utltime.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/os.h"

namespace {

struct tm utlNowTm() {
  time_t t = time(nullptr);
  struct tm r {};
  localtime_r(&t, &r);
  return r;
}

// A non-digit counts as 0, so "1x" reads as 10 and no error is reported.
int utlDigits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    char c = p[i];
    v = v * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
  }
  return v;
}

}  // namespace

int UtlTimeOfDayMs() {
  struct tm t = utlNowTm();
  return (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) * 1000;
}

void UtlDateDigits(char* out) {
  struct tm t = utlNowTm();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  // The terminator stays behind in buf, because callers such as UtlDateText provide only 14 bytes.
  std::memcpy(out, buf, 14);
}

void UtlDate(int* year, int* month, int* day) {
  struct tm t = utlNowTm();
  *year = t.tm_year + 1900;
  *month = t.tm_mon + 1;
  *day = t.tm_mday;
}

void UtlTime(int* hour, int* minute, int* second) {
  struct tm t = utlNowTm();
  *hour = t.tm_hour;
  *minute = t.tm_min;
  *second = t.tm_sec;
}

void UtlDateFormat(const char* digits, char* out) {
  static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = utlDigits(digits + 4, 2);
  if (month < 1 || month > 12) month = 1;  // malformed digits: keep inside the table
  const char* mon = months + 3 * (month - 1);
  // The precisions stop each read after its own characters, as digits has no terminator.
  // "20240309141530" gives "09-Mar-24 14:15:30", 18 characters plus the terminator.
  std::snprintf(out, 19, "%.2s-%.3s-%.2s %.2s:%.2s:%.2s", digits + 6, mon, digits + 2, digits + 8, digits + 10,
                digits + 12);
}

void UtlDateText(char* out) {
  char digits[14];
  UtlDateDigits(digits);
  UtlDateFormat(digits, out);
}

int UtlProcessCpuMs() {
  double user = os::processCpuTimes().user;
  if (user < 0) return 0;
  long long ms = static_cast<long long>(user * 1000.0);
  // For example, 90000 seconds are 90000000 ms and return 3600000.
  return static_cast<int>(ms % 86400000LL);  // whole days are not counted
}

void UtlHostInfo(char* out, int size) {
  if (!out || size < 1) return;
  std::string text = os::computerName().substr(0, 15);
  unsigned char a[6];
  if (os::hostAdapterAddress(a)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "(%02x%02x%02x%02x%02x%02x)", a[0], a[1], a[2], a[3], a[4], a[5]);
    text += hex;
  }
  std::string version = os::osVersionText();
  if (!version.empty()) text += " (" + version + ")";
  // Text that does not fit is cut to size - 1 characters and still terminated.
  std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

time_t UtlTimeNow(time_t* t) { return time(t); }
struct tm* UtlLocalTime(const time_t* t) {
  return localtime(t);
}

void UtlSetNullReal(float* value) {
  // As an IEEE single this pattern is a NaN, which is unequal even to itself, so UtlIsNullReal
  // compares bits. Other NaN patterns do not count as the marker.
  const unsigned int bits = 0x7FFFFFFFu;
  std::memcpy(value, &bits, sizeof bits);
}

int UtlIsNullReal(float value) {
  unsigned int bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0x7FFFFFFFu ? 1 : 0;
}

int UtlNoOpZero() { return 0; }
int UtlNoOpZero2(void*, void*) { return 0; }
void UtlNoOp() {}
void UtlNoOp2() {}
