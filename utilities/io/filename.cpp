/*
 * Builds file names, checks them against what is on disk, and finds files in lists of directories.
 * UtlFindFile parses the option letters and calls fileSearch, which tries FileBuildName on the
 * candidate directories in turn and then on the name alone. FileBuildName joins the parts, expands
 * "~", settles the version suffix and only then tests existence. Two lists outlive the calls, the
 * entries of PATH and the script path; both are filled on first use and have no lock.
 */
#include "utilities/io/filename.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "utilities/message/message.h"
#include "utilities/sys/env.h"

namespace {

struct FileOptions {
  bool v = false, n = false, o = false, e = false, z = false, p = false, r = false;
};

// Setting bit 0x20 folds capitals to small letters. Unknown characters are skipped, and null
// counts as no options.
FileOptions fileParseOptions(const char* options) {
  FileOptions f;
  for (const char* c = options ? options : ""; *c; ++c) {
    switch (*c | 0x20) {
      case 'v':
        f.v = true;
        break;
      case 'n':
        f.n = true;
        break;
      case 'o':
        f.o = true;
        break;
      case 'e':
        f.e = true;
        break;
      case 'z':
        f.z = true;
        break;
      case 'p':
        f.p = true;
        break;
      case 'r':
        f.r = true;
        break;
      default:
        break;
    }
  }
  return f;
}

void fileCopy(const std::string& s, int size, char* out) {
  if (!out || size < 1) return;
  size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// The name with a leading "~" expanded, uncut.
std::string fileExpanded(const char* name) {
  if (!name) name = "";
  if (name[0] != '~') return name;
  std::string home, rest;
  const char* slash = std::strchr(name + 1, '/');
  if (name[1] == '\0' || name[1] == '/') {
    bool found = false;
    home = os::getEnv("HOME", &found);
    if (!found) {
      bool drive = false, path = false;
      std::string d = os::getEnv("HOMEDRIVE", &drive);
      std::string p = os::getEnv("HOMEPATH", &path);
      // The two variables serve only as a pair: with either unset, home is empty and "~/a" becomes
      // "a".
      home = (drive && path) ? d + p : std::string();
    }
  }
  // "~user": no home part.
  if (slash) rest = slash + 1;
  std::string r = home;
  if (!home.empty() && !rest.empty() && home.back() != '/') r += '/';
  r += rest;
  return r;
}

bool fileAllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Script search path.
const int kFileScriptPathMax = 64;
std::vector<std::string> fileScriptPath;
// True at the start so that the first UtlGetPathEntry builds the list. Every mode of
// UtlInitScriptPath clears it, so a list emptied by mode 1 stays empty.
bool fileScriptPathPending = true;

// PATH, read once.
bool filePathRead = false;
std::vector<std::string> filePathEntries;

}  // namespace

void FileExpandHome(const char* name, int size, char* result) {
  if (!result || size < 1) return;
  fileCopy(fileExpanded(name), size, result);
}

// The whole expanded name is asked about: a name cut to a length could be another file's.
int FileExists(const char* name) { return os::fileExists(fileExpanded(name)) ? 1 : 0; }
int FileIsFile(const char* name) { return os::isFile(fileExpanded(name)) ? 1 : 0; }
int FileIsDirectory(const char* name) { return os::isDirectory(fileExpanded(name)) ? 1 : 0; }

int FileDirExists(char* path) {
  if (!path) return 0;
  if (os::isDirectory(path)) return 1;
  char* slash = std::strrchr(path, '/');
  if (slash)
    slash[1] = '\0';
  else
    path[0] = '\0';
  return path[0] && os::isDirectory(path) ? 1 : 0;
}

// With "log", "log.07" and "log.12" on disk, "log" gives 1, version 12 and twoDigit 0. A "~" is
// not expanded here; FileBuildName passes a name already expanded.
int FileHighestVersion(const char* name, int* version, int* twoDigit) {
  int best = 0, two = 0;
  bool found = false;
  std::string full = name ? name : "";
  size_t slash = full.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
  std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
  std::vector<std::string> names;
  if (!base.empty() && os::listDirectory(dir, os::wildcardEscape(base) + "*", names, true) == 0) {
    for (const std::string& entry : names) {
      if (entry == base) {
        found = true;
        continue;
      }
      if (entry.size() < base.size() + 2 || entry[base.size()] != '.') continue;
      std::string digits = entry.substr(base.size() + 1);
      // Nine digits at most keep atoi within the range of int.
      if (!fileAllDigits(digits) || digits.size() > 9) continue;
      int v = std::atoi(digits.c_str());
      char d[16], p[16];
      std::snprintf(d, sizeof d, "%d", v);
      std::snprintf(p, sizeof p, "%02d", v);
      // Only the plain and the two-digit spelling count: "7" and "07" pass, "007" does not.
      // FileAppendVersion can thus rebuild the exact name from version and twoDigit.
      if (digits != d && digits != p) continue;
      found = true;
      // Of "x.7" and "x.07" the one listed first decides twoDigit. A suffix of 0 counts as found
      // but leaves best at 0.
      if (v > best) {
        best = v;
        two = digits.size() > 1 && digits[0] == '0';
      }
    }
  }
  if (version) *version = best;
  if (twoDigit) *twoDigit = two;
  return found ? 1 : 0;
}

// Works in place and leaves name unchanged when suffix and terminator do not fit in size. twoDigit
// merely puts "0" in front, so callers set it only for versions below 10.
void FileAppendVersion(int version, int twoDigit, int size, char* name) {
  if (!name || version <= 0) return;
  size_t len = std::strlen(name);
  size_t i = len;
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  // "a.12" and "a." stay as they are; a point in first place does not count, so ".12" still gets a
  // suffix.
  if (i > 1 && name[i - 1] == '.') return;
  char digits[24];
  std::snprintf(digits, sizeof digits, twoDigit ? "0%d" : "%d", version);
  bool point = len > 0 && name[len - 1] == '.';
  size_t need = len + (point ? 0 : 1) + std::strlen(digits);
  if (size < 1 || need > static_cast<size_t>(size - 1)) return;
  if (!point) name[len++] = '.';
  std::strcpy(name + len, digits);
}

// result is filled before the options are checked, so it holds the name even when
// FILE_ALREADY_EXISTS comes back. Without O and N the outcome is never 0, whether the file exists
// or not.
int FileBuildName(const char* directory, const char* base, const char* extension, const char* options, int size,
                  char* result) {
  const size_t kWork = 400;
  std::string work = directory ? directory : "";
  if (work.size() >= kWork) return FILE_NAME_TOO_LONG;
  if (!work.empty() && work.back() != '/') work += '/';
  work += base ? base : "";
  if (work.size() >= kWork) return FILE_NAME_TOO_LONG;
  if (extension && *extension) {
    work += '.';
    work += extension;
    if (work.size() >= kWork) return FILE_NAME_TOO_LONG;
  }
  // A name that does not fit the result is refused, never cut to another file's name.
  const std::string expanded = fileExpanded(work.c_str());
  if (!result || size < 1 || expanded.size() >= static_cast<size_t>(size)) return FILE_NAME_TOO_LONG;
  std::memcpy(result, expanded.c_str(), expanded.size() + 1);

  FileOptions f = fileParseOptions(options);
  if (f.v) {
    int version = 0, two = 0;
    int found = FileHighestVersion(result, &version, &two);
    if (f.o) {
      if (!found && !f.n) return FILE_NOT_FOUND;
      if (version > 0) FileAppendVersion(version, two, size, result);
    } else {
      // A new file takes the number after the highest: none gives ".01", and ".09" is followed by
      // ".10".
      int next = version + 1;
      if (next > 9999) return FILE_TOO_MANY_VERSIONS;
      FileAppendVersion(next, next < 10, size, result);
    }
  }
  // Together these letters accept an existing and an absent file alike, so the disk is not asked.
  if (f.o && f.n) return 0;
  if (!os::fileExists(result)) return f.n ? 0 : FILE_NOT_FOUND;
  if (f.e && os::isDirectory(result)) return FILE_IS_A_DIRECTORY;
  return f.o ? 0 : FILE_ALREADY_EXISTS;
}

// Empty parts are kept: "/a::/b" makes three entries. An empty entry looks the same as an index
// past the end, so a loop must test the index against filePathEntries.size().
void UtlPathEntry(int index, int size, char* result) {
  if (!filePathRead) {
    filePathRead = true;
    std::string path = os::getEnv("PATH");
    size_t start = 0;
    while (!path.empty()) {
      size_t colon = path.find(':', start);
      filePathEntries.push_back(path.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  bool inRange = index >= 0 && static_cast<size_t>(index) < filePathEntries.size();
  fileCopy(inRange ? filePathEntries[static_cast<size_t>(index)] : std::string(), size, result);
}

int UtlAddPathEntry(const char* text) {
  if (!text || !*text || text[0] == ' ' || std::strlen(text) > 255) return -1;
  if (static_cast<int>(fileScriptPath.size()) >= kFileScriptPathMax) return -1;
  for (const std::string& e : fileScriptPath)
    if (e == text) return -1;
  fileScriptPath.emplace_back(text);
  return 0;
}

// The order of the additions is the search order. Refusals by UtlAddPathEntry are ignored, so
// duplicates and an empty home directory simply drop out. A rebuild also discards entries added
// before it.
void UtlInitScriptPath(int mode) {
  if (mode == 1) {
    fileScriptPath.clear();
  } else if (mode == 2 || fileScriptPathPending) {
    fileScriptPath.clear();
    char buf[1001];
    if (UtlGetEnv("KV8_INITIAL_PATH", sizeof buf, buf) == 0) {
      char* save = nullptr;
      for (char* w = strtok_r(buf, " ", &save); w; w = strtok_r(nullptr, " ", &save)) UtlAddPathEntry(w);
    }
    char home[256];
    FileExpandHome("~", sizeof home, home);
    UtlAddPathEntry(home);
    if (UtlGetEnv("KV8_HOME", sizeof buf, buf) == 0) {
      UtlAddPathEntry(buf);
    } else {
      UtlAddPathEntry("/korvin/korvin3");
      UtlAddPathEntry("/korvin/korvin3/kvs");
      os::setEnv("KV8_HOME", "/korvin/korvin3");
    }
  }
  fileScriptPathPending = false;
}

// Suits a loop from 0 until -1: with entries A and B, indexes 0 to 3 return 1, 2, 3 and -1.
int UtlGetPathEntry(int index, int size, char* result) {
  if (fileScriptPathPending) UtlInitScriptPath(0);
  if (index == 0) {
    fileCopy(std::string(), size, result);
    return 1;
  }
  if (index < 0 || index > static_cast<int>(fileScriptPath.size())) {
    fileCopy(std::string(), size, result);
    return -1;
  }
  fileCopy(fileScriptPath[static_cast<size_t>(index - 1)], size, result);
  return index + 1;
}

void UtlGetHome(int size, char* result) {
  if (!result || size < 2) {
    if (result && size > 0) result[0] = '\0';
    return;
  }
  if (UtlGetEnv("KV8_HOME", size - 1, result) != 0) result[0] = '\0';
}

namespace {

// One search for name; the first non-zero status met goes to *first.
bool fileSearch(const std::string& name, const char* options, const FileOptions& f, int size, char* result,
                int* first) {
  auto note = [first](int status) {
    if (status != 0 && *first == 0) *first = status;
  };
  // Names given from the root or the home directory are not searched for.
  bool rooted = !name.empty() && (name[0] == '/' || name[0] == '~');
  if (f.o && !rooted && (f.z || f.p)) {
    // N is left out for the directory tries: given O and N, FileBuildName returns 0 without a look
    // at the disk, so the first directory would win even without the file. N applies again in the
    // last call, on the bare name.
    std::string dirOptions;
    for (const char* c = options; *c; ++c)
      if (!(f.n && (*c | 0x20) == 'n')) dirOptions += *c;
    char built[PATH_MAX], dir[PATH_MAX];
    auto tryDir = [&](const char* d) {
      int status = FileBuildName(d, name.c_str(), "", dirOptions.c_str(), sizeof built, built);
      note(status);
      if (status != 0) return false;
      fileCopy(built, size, result);
      return true;
    };
    if (f.z) {
      for (int i = 0;; ++i) {
        // Must precede the size test, because the first call is what fills filePathEntries.
        UtlPathEntry(i, sizeof dir, dir);
        if (i >= static_cast<int>(filePathEntries.size())) break;
        if (tryDir(dir)) return true;
      }
    }
    if (f.p) {
      for (int i = 0; UtlGetPathEntry(i, sizeof dir, dir) >= 0; ++i)
        if (tryDir(dir)) return true;
    }
  }
  int status = FileBuildName("", name.c_str(), "", options, size, result);
  note(status);
  return status == 0;
}

}  // namespace

int UtlFindFile(const char* name, const char* options, int size, char* result) {
  if (!name) name = "";
  if (!options) options = "";
  FileOptions f = fileParseOptions(options);
  int first = 0;
  if (fileSearch(name, options, f, size, result, &first)) return 0;
  if (first == 0) first = FILE_NOT_FOUND;
  UtlSetError(first, 0, name);
  // ".cmd" goes through the whole search before ".exe". A point anywhere in name, even in a
  // directory part, rules the retry out. Failures here go to ignored, so the status returned stays
  // that of the name as given.
  if (f.o && f.r && !std::strchr(name, '.')) {
    int ignored = 0;
    for (const char* ext : {".cmd", ".exe"})
      if (fileSearch(std::string(name) + ext, options, f, size, result, &ignored)) return 0;
  }
  return first;
}
