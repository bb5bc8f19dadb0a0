/*
 * Wraps POSIX file and directory calls. The operations return 0 or an errno value, while the tests
 * return a plain bool and count any stat failure as false.
 */
#include "platform/os/os.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Anything that is not a directory passes, devices and pipes included; stat follows links, so a
// link to a directory fails.
bool isFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int removeFile(const std::string& path) { return std::remove(path.c_str()) == 0 ? 0 : errno; }

int renameFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int makeDirectory(const std::string& path, bool parents) {
  if (path.empty()) return ENOENT;
  if (!parents) return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
  // Create each missing ancestor in turn.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    // Cuts the path at each '/' and at its end: "a/b" makes "a" at pos 1, then "a/b" at pos 3.
    // Starting at 1 keeps the leading '/' of an absolute path from giving an empty part.
    if (pos < path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) != 0) {
      int e = errno;
      // An ancestor that exists already is fine, and so is one made by another process meanwhile,
      // as long as it is a directory.
      if (e != EEXIST) return e;
      if (!isDirectory(part)) return ENOTDIR;
    }
  }
  return 0;
}

// The names vector is emptied before the directory is opened, so after a failure it holds nothing
// stale.
int listDirectory(const std::string& dir, const std::string& pattern, std::vector<std::string>& names, bool filesOnly) {
  names.clear();
  const std::string base = dir.empty() ? std::string(".") : dir;
  DIR* d = ::opendir(base.c_str());
  if (!d) return errno;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    if (filesOnly && isDirectory(base + "/" + name)) continue;
    names.push_back(name);
  }
  ::closedir(d);
  // readdir gives no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return 0;
}

std::string wildcardEscape(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') r.push_back('\\');
    r.push_back(c);
  }
  return r;
}

std::string currentDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
    // ERANGE means that the buffer is too small, so it doubles from 4096 bytes; the last try is at
    // 2 MiB.
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

int changeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

}  // namespace os
