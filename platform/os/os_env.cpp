/*
 * Reads and changes the process environment, reporting failures as errno values. Names are checked
 * by one shared test before they reach the C library, and putEnv splits its text and hands the
 * parts to setEnv or unsetEnv.
 */
#include "platform/os/os.h"

#include <cerrno>
#include <cstdlib>

namespace os {

namespace {
bool envNameValid(const std::string& name) {
  // A NUL would cut the name short in c_str(), so that another variable would be touched.
  return !name.empty() && name.find('=') == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

std::string getEnv(const std::string& name, bool* found) {
  const char* v = envNameValid(name) ? std::getenv(name.c_str()) : nullptr;
  if (found) *found = v != nullptr;
  return v ? std::string(v) : std::string();
}

int setEnv(const std::string& name, const std::string& value) {
  if (!envNameValid(name)) return EINVAL;
  return ::setenv(name.c_str(), value.c_str(), 1) == 0 ? 0 : errno;
}

int unsetEnv(const std::string& name) {
  if (!envNameValid(name)) return EINVAL;
  return ::unsetenv(name.c_str()) == 0 ? 0 : errno;
}

// Splits at the first '=', so "A=b=c" sets A to "b=c". An empty value removes the variable: "A="
// unsets A, while setEnv("A", "") leaves it set but empty.
int putEnv(const std::string& assignment) {
  size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0) return EINVAL;
  std::string name = assignment.substr(0, eq);
  std::string value = assignment.substr(eq + 1);
  return value.empty() ? unsetEnv(name) : setEnv(name, value);
}

}  // namespace os
