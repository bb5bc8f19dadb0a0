// Operating-system services (POSIX).
//
// Status convention: functions returning int give 0 on success and an errno
// value on failure, unless stated otherwise. Paths and names are plain
// std::string; nothing here goes through a shell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace os {

// ---- Files and directories -------------------------------------------------

bool fileExists(const std::string& path);  // anything at the path
bool isFile(const std::string& path);      // exists and is not a directory
bool isDirectory(const std::string& path);

// Removes a file (or an empty directory).
int removeFile(const std::string& path);
// Renames from to to, replacing an existing file to.
int renameFile(const std::string& from, const std::string& to);
// Creates a directory (mode 0777 less the umask); with parents, every missing
// ancestor too, and an existing directory is then no error.
int makeDirectory(const std::string& path, bool parents = false);

// The names (not paths) of the entries of dir matching pattern, sorted; "." and
// ".." are never listed. The pattern is a shell wildcard ("*", "?", "[...]")
// matched against the whole name, leading dots included; filesOnly leaves out
// directories.
int listDirectory(const std::string& dir, const std::string& pattern, std::vector<std::string>& names,
                  bool filesOnly = false);
// text with its wildcard characters escaped, to match it literally in a pattern.
std::string wildcardEscape(const std::string& text);

// The current working directory; empty when it cannot be read.
std::string currentDirectory();
int changeDirectory(const std::string& path);

// ---- Processes -----------------------------------------------------------------

using ProcessId = int;

// Redirections of a child's standard streams; empty paths leave a stream inherited.
struct Redirect {
  std::string input;           // opened for reading
  std::string output;          // created (mode 0600 less the umask) or truncated,
  bool appendOutput = false;   //   or appended to
  std::string error;           // created or truncated
  bool errorToOutput = false;  // standard error joins standard output
};

// How a child ended.
struct ExitStatus {
  bool exited = false;  // ended by exit: code holds its exit status (0-255)
  int code = 0;
  int signal = 0;  // ended by a signal: its number
};

// Splits a command line at blanks and tabs into arguments; single or double
// quotes group text (the quotes are dropped). No other interpretation.
std::vector<std::string> splitArgs(const std::string& commandLine);

// Starts argv[0] with the arguments argv (a name without '/' is searched in
// PATH) and the given redirections. ENOENT when the program is not found,
// EINVAL for an empty argv.
int startProcess(const std::vector<std::string>& argv, const Redirect& redirect, ProcessId& pid);
inline int startProcess(const std::vector<std::string>& argv, ProcessId& pid) {
  return startProcess(argv, Redirect(), pid);
}

// Starts argv like startProcess with the child's standard input, output and
// error on the given open descriptors (-1 leaves a stream inherited). The
// descriptors stay open in this process.
int startProcessFds(const std::vector<std::string>& argv, int input, int output, int error, ProcessId& pid);

// Waits for the child to end: timeoutMs < 0 waits for good, otherwise at most
// that long. 0 with status filled when it ended, ETIMEDOUT when it still runs,
// ECHILD when pid is not a child of this process, EINVAL for a pid not positive.
int waitProcess(ProcessId pid, ExitStatus& status, int timeoutMs = -1);

// Asks the child to end (SIGTERM), or ends it at once (force: SIGKILL).
// EINVAL for a pid that is not positive (never signals a process group).
int terminateProcess(ProcessId pid, bool force = false);

// True while the process runs; a child that has ended but not been waited for
// counts as ended (it is left for waitProcess to collect).
bool processRunning(ProcessId pid);

// startProcess and waitProcess in one call.
int runProcess(const std::vector<std::string>& argv, const Redirect& redirect, ExitStatus& status);
inline int runProcess(const std::vector<std::string>& argv, ExitStatus& status) {
  return runProcess(argv, Redirect(), status);
}

// ---- Dynamic libraries -----------------------------------------------------

using LibHandle = void*;

// The file-name suffix of shared libraries (".so").
const char* sharedLibrarySuffix();

// Loads the library at path (a name without '/' follows the loader's search).
// Null on failure, with the loader's message in *error when error is given.
LibHandle openLibrary(const std::string& path, std::string* error = nullptr);
// The address of the named export, or null.
void* findSymbol(LibHandle lib, const std::string& name);
// Unloads; 0, or EINVAL for a null handle or a refused unload.
int closeLibrary(LibHandle lib);

// ---- Environment ---------------------------------------------------------------

// The value of name; empty when unset (*found tells the two apart).
std::string getEnv(const std::string& name, bool* found = nullptr);
// EINVAL for an empty name or one holding '='.
int setEnv(const std::string& name, const std::string& value);
int unsetEnv(const std::string& name);
// "NAME=value" sets NAME; "NAME=" removes it. EINVAL without a '=' or a name.
int putEnv(const std::string& assignment);

// ---- Host and user -----------------------------------------------------------

// The host name up to its first '.'; empty when it cannot be read.
std::string computerName();
// The login name of the effective user; falls back to $USER; empty when unknown.
std::string userName();

struct OsVersion {
  std::string sysname;                  // "Linux"
  std::string release;                  // "6.1.0-18-amd64"
  std::string version;                  // build text
  std::string machine;                  // "x86_64"
  int major = 0, minor = 0, patch = 0;  // leading numbers of release
};
OsVersion osVersion();
// "sysname release (machine)", e.g. "Linux 6.1.0-18-amd64 (x86_64)".
std::string osVersionText();

// Six bytes that identify this host, in place of a network adapter address:
// the address of the first physical network interface (by name), else the
// first bytes of the machine id, else the first non-loopback interface.
// The same on every call on an unchanged host. False when none is available.
bool hostAdapterAddress(unsigned char address[6]);
// The same as twelve lower-case hexadecimal digits; empty when unavailable.
std::string hostAdapterId();

// ---- Times ---------------------------------------------------------------------------

struct CpuTimes {
  double user = 0;    // seconds
  double system = 0;  // seconds
};
// CPU time used by this process so far.
CpuTimes processCpuTimes();
// Monotonic wall-clock seconds from an arbitrary fixed origin.
double wallClockSeconds();

// ---- Memory pages ----------------------------------------------------------------

// Whether ranges advised MADV_HUGEPAGE may be given huge pages: the system's transparent huge page
// setting reads "always" or "madvise", and the process has not turned them off whole (as it has
// when PR_GET_THP_DISABLE answers 1 alone). The setting is read once a process.
bool hugePagesOnAdvice();

// Bytes of a huge page of the system, which rooms are whole numbers of.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A room of at least *bytes (set to its size, whole huge pages) that starts at a huge page and is
// advised to be huge pages: its first writes take memory a huge page per fault rather than a
// system page. Address space only until written; null when it cannot be mapped.
void* mapHugeRoom(std::size_t* bytes);
// Gives back a room of mapHugeRoom (null: nothing).
void unmapHugeRoom(void* room, std::size_t bytes);

// Brings pages of a writable mapping into memory ahead of their first write, in one call per
// range rather than a fault per page. Where the process may run on more than one processor the
// calls run on a thread of the populator's own, beside the caller's work; else at once. Every
// range handed over must stay mapped until drain() (or the destructor) returns. One thread hands
// over ranges; in a child forked since the thread started, ranges enter memory at once.
class PagePopulator {
 public:
  PagePopulator();
  ~PagePopulator();
  PagePopulator(const PagePopulator&) = delete;
  PagePopulator& operator=(const PagePopulator&) = delete;

  void populate(void* p, std::size_t bytes);
  // Returns once every range handed over is in memory (or given up).
  void drain();
  // Bytes of the ranges handed over and not yet done.
  std::size_t pendingBytes();

 private:
  struct Worker;
  // A worker thread of this process takes the ranges (a forked child has none).
  bool running() const;
  Worker* worker_ = nullptr;
  bool decided_ = false;
};

// ---- Settings files (in place of registry and INI reads) -------------------------
//
// Format: "[section]" lines open a section; "key = value" lines belong to the
// last section opened (section "" before the first). Blanks around names and
// values are dropped, and a value in double quotes loses them. Lines that are
// empty or start with ';' or '#' are comments. Names compare without regard to
// letter case; a repeated key keeps its last value.
class Settings {
 public:
  // Reads the file; replaces the contents only on success. ENOENT etc. when it
  // cannot be read, EINVAL for a malformed line (see error()).
  int load(const std::string& path);
  // Parses text as the contents of a file named source.
  int parse(const std::string& text, const std::string& source = "<text>");

  bool get(const std::string& section, const std::string& key, std::string& value) const;
  std::string get(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The value as a decimal integer; fallback when absent or not a whole number.
  long getInt(const std::string& section, const std::string& key, long fallback) const;

  std::vector<std::string> sections() const;                        // in file order
  std::vector<std::string> keys(const std::string& section) const;  // in file order

  // Description of the last failure: "file:line: reason".
  const std::string& error() const { return error_; }

 private:
  struct Entry {
    std::string section, key, value;
  };
  const Entry* lookup(const std::string& section, const std::string& key) const;
  std::vector<Entry> entries_;
  std::vector<std::string> sections_;
  std::string error_;
};

}  // namespace os
