/*
 * Reports facts about the machine and the running process, taken from system calls and from small
 * files under /sys, /etc and /var. When a fact cannot be read, the caller gets an empty string,
 * zero, false or a default-constructed value rather than an error code. The adapter functions
 * build on each other: listDirectory finds the interfaces, the parsing helpers turn text into six
 * bytes, and hostAdapterId prints those bytes as hexadecimal.
 */
#include "platform/os/os.h"
#include "platform/os/osmemory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace os {

std::string computerName() {
  char buf[256] = {};
  // The last byte of the zeroed buffer is withheld, so the name is terminated even when it is cut
  // short.
  if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
  std::string name(buf);
  size_t dot = name.find('.');
  // Only the host part is kept: "build3.lab" gives "build3".
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string userName() {
  long sz = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(sz > 0 ? static_cast<size_t>(sz) : 16384);
  struct passwd pw;
  struct passwd* res = nullptr;
  // Looks up the effective user, not the one who logged in. A missing entry is reported as success
  // with res null, so both are tested before falling back to USER.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_name)
    return std::string(res->pw_name);
  return getEnv("USER");
}

OsVersion osVersion() {
  OsVersion v;
  struct utsname u;
  if (::uname(&u) != 0) return v;
  v.sysname = u.sysname;
  v.release = u.release;
  v.version = u.version;
  v.machine = u.machine;
  // "5.15.0-91-generic" gives 5, 15 and 0. Scanning stops at the first part that does not fit, and
  // the fields after it keep their initial values.
  std::sscanf(u.release, "%d.%d.%d", &v.major, &v.minor, &v.patch);
  return v;
}

std::string osVersionText() {
  OsVersion v = osVersion();
  if (v.sysname.empty()) return std::string();
  return v.sysname + " " + v.release + " (" + v.machine + ")";
}

namespace {

std::string hostReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return line;
}

int hostHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "aa:bb:cc:dd:ee:ff" into six bytes, not all zero.
bool hostParseMac(const std::string& text, unsigned char out[6]) {
  // Six pairs of digits and five colons take 17 characters; pair i starts at 3 * i, so the last
  // one ends at index 16. On failure out may be partly written.
  if (text.size() < 17) return false;
  bool nonZero = false;
  for (int i = 0; i < 6; ++i) {
    int hi = hostHexDigit(text[3 * i]), lo = hostHexDigit(text[3 * i + 1]);
    if (hi < 0 || lo < 0 || (i < 5 && text[3 * i + 2] != ':')) return false;
    // The digits "1a" give 1 * 16 + 10 = 26.
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
    nonZero = nonZero || out[i] != 0;
  }
  return nonZero;
}

// The first twelve hexadecimal digits of the machine id.
bool hostMachineId(unsigned char out[6]) {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::string id = hostReadLine(path);
    // A missing or unreadable file yields an empty line, which is too short, so the next path is
    // tried.
    if (id.size() < 12) continue;
    bool ok = true;
    for (int i = 0; i < 6 && ok; ++i) {
      int hi = hostHexDigit(id[2 * i]), lo = hostHexDigit(id[2 * i + 1]);
      ok = hi >= 0 && lo >= 0;
      if (ok) out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    if (ok) return true;
  }
  return false;
}

}  // namespace

// Tries three sources in order: interfaces with a device link, the machine id, then the other
// interfaces except "lo". If the directory cannot be listed, the list is empty and only the
// machine id remains. The caller's array is written only on success, because parsing goes into mac
// first.
bool hostAdapterAddress(unsigned char address[6]) {
  const std::string net = "/sys/class/net";
  std::vector<std::string> ifs;
  listDirectory(net, "*", ifs);
  unsigned char mac[6];
  // Physical interfaces first (they have a device link), in name order.
  for (const std::string& name : ifs) {
    if (name == "lo" || !fileExists(net + "/" + name + "/device")) continue;
    if (hostParseMac(hostReadLine(net + "/" + name + "/address"), mac)) {
      std::copy(mac, mac + 6, address);
      return true;
    }
  }
  if (hostMachineId(mac)) {
    std::copy(mac, mac + 6, address);
    return true;
  }
  for (const std::string& name : ifs) {
    if (name == "lo") continue;
    if (hostParseMac(hostReadLine(net + "/" + name + "/address"), mac)) {
      std::copy(mac, mac + 6, address);
      return true;
    }
  }
  return false;
}

std::string hostAdapterId() {
  unsigned char a[6];
  if (!hostAdapterAddress(a)) return std::string();
  char buf[13];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x%02x%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
  return std::string(buf);
}

CpuTimes processCpuTimes() {
  CpuTimes t;
  struct rusage ru;
  if (::getrusage(RUSAGE_SELF, &ru) == 0) {
    t.user = static_cast<double>(ru.ru_utime.tv_sec) + ru.ru_utime.tv_usec / 1e6;
    t.system = static_cast<double>(ru.ru_stime.tv_sec) + ru.ru_stime.tv_usec / 1e6;
  }
  return t;
}

double wallClockSeconds() {
  using namespace std::chrono;
  // The steady clock has an arbitrary start and is not moved by clock changes, so only differences
  // between two results mean anything.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long long physicalMemoryBytes() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  // sysinfo counts in units of mem_unit bytes; widening before the multiplication keeps the
  // product from overflowing a narrower type.
  return static_cast<long long>(info.totalram) * info.mem_unit;
}

long long virtualMemoryBytes() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  return (static_cast<long long>(info.totalram) + static_cast<long long>(info.totalswap)) * info.mem_unit;
}

}  // namespace os
