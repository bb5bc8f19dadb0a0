/*
 * Starts child processes, waits for them and signals them. Both start functions record the
 * redirections as spawn file actions and pass them to processSpawn, which sets the signal state
 * and launches the program. The resulting ProcessId then goes to waitProcess, which collects the
 * exit status, or to terminateProcess and processRunning, which leave the status uncollected.
 * Functions returning int give 0 or an errno value.
 */
#include "platform/os/os.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

// Splits at spaces and tabs outside quotes. Either quote character groups text and may start
// inside a word, and a backslash is an ordinary character. The text a"b c"d '' gives two
// arguments, "ab cd" and an empty one. An unclosed quote runs to the end of the line.
std::vector<std::string> splitArgs(const std::string& commandLine) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false;
  char quote = 0;
  for (char c : commandLine) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        cur.push_back(c);
    } else if (c == '"' || c == '\'') {
      quote = c;
      // Set by the quote itself, so that an empty pair of quotes still counts as an argument.
      inArg = true;
    } else if (c == ' ' || c == '\t') {
      if (inArg) args.push_back(cur);
      cur.clear();
      inArg = false;
    } else {
      cur.push_back(c);
      inArg = true;
    }
  }
  if (inArg) args.push_back(cur);
  return args;
}

namespace {

// Owns the action list, which is destroyed only if its initialisation succeeded; users must check
// ok first.
struct ProcessSpawnActions {
  posix_spawn_file_actions_t fa;
  bool ok;
  ProcessSpawnActions() { ok = posix_spawn_file_actions_init(&fa) == 0; }
  ~ProcessSpawnActions() {
    if (ok) posix_spawn_file_actions_destroy(&fa);
  }
};

struct ProcessSpawnAttr {
  posix_spawnattr_t at;
  bool ok;
  ProcessSpawnAttr() { ok = posix_spawnattr_init(&at) == 0; }
  ~ProcessSpawnAttr() {
    if (ok) posix_spawnattr_destroy(&at);
  }
};

ExitStatus processDecode(int st) {
  ExitStatus r;
  if (WIFEXITED(st)) {
    r.exited = true;
    r.code = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    r.signal = WTERMSIG(st);
  }
  return r;
}

void processSleepMs(int ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // When a signal interrupts the sleep, nanosleep stores the time left in ts, so the loop sleeps
  // only the remainder.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The child starts with no blocked signals and default dispositions.
int processSpawn(const std::vector<std::string>& argv, ProcessSpawnActions& fa, ProcessId& pid) {
  ProcessSpawnAttr at;
  if (!at.ok) return ENOMEM;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  int rc = posix_spawnattr_setsigmask(&at.at, &none);
  rc = rc ? rc : posix_spawnattr_setsigdefault(&at.at, &all);
  // The mask and the default set have no effect unless these flags name them.
  rc = rc ? rc : posix_spawnattr_setflags(&at.at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc) return rc;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer to the strings in argv, which outlive the spawn call; the list must end
  // with a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  // A program name without a slash is searched for in PATH, and the child receives the current
  // environment.
  rc = posix_spawnp(&child, argv[0].c_str(), &fa.fa, &at.at, args.data(), environ);
  if (rc) return rc;
  pid = child;
  return 0;
}

}  // namespace

int startProcess(const std::vector<std::string>& argv, const Redirect& redirect, ProcessId& pid) {
  pid = -1;
  if (argv.empty() || argv[0].empty()) return EINVAL;
  ProcessSpawnActions fa;
  if (!fa.ok) return ENOMEM;
  // The first failure is kept in rc, and the later steps are then skipped.
  int rc = 0;
  if (!redirect.input.empty())
    rc = rc ? rc : posix_spawn_file_actions_addopen(&fa.fa, 0, redirect.input.c_str(), O_RDONLY, 0);
  if (!redirect.output.empty()) {
    int flags = O_WRONLY | O_CREAT | (redirect.appendOutput ? O_APPEND : O_TRUNC);
    rc = rc ? rc : posix_spawn_file_actions_addopen(&fa.fa, 1, redirect.output.c_str(), flags, 0600);
  }
  // File actions run in the order they were added. Descriptor 1 already refers to the output file
  // here, so errors follow it there; this choice takes precedence over redirect.error.
  if (redirect.errorToOutput)
    rc = rc ? rc : posix_spawn_file_actions_adddup2(&fa.fa, 1, 2);
  else if (!redirect.error.empty())
    rc = rc ? rc
            : posix_spawn_file_actions_addopen(&fa.fa, 2, redirect.error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (rc) return rc;
  return processSpawn(argv, fa, pid);
}

int startProcessFds(const std::vector<std::string>& argv, int input, int output, int error, ProcessId& pid) {
  pid = -1;
  if (argv.empty() || argv[0].empty()) return EINVAL;
  ProcessSpawnActions fa;
  if (!fa.ok) return ENOMEM;
  int rc = 0;
  const int fds[3] = {input, output, error};
  // A negative descriptor leaves that stream as the child inherits it.
  for (int target = 0; target < 3; ++target)
    if (fds[target] >= 0) rc = rc ? rc : posix_spawn_file_actions_adddup2(&fa.fa, fds[target], target);
  if (rc) return rc;
  return processSpawn(argv, fa, pid);
}

// A negative timeout waits without limit and zero checks once. After ETIMEDOUT the child is still
// uncollected, so the caller can wait again.
int waitProcess(ProcessId pid, ExitStatus& status, int timeoutMs) {
  if (pid <= 0) return EINVAL;
  int st = 0;
  if (timeoutMs < 0) {
    for (;;) {
      pid_t r = ::waitpid(pid, &st, 0);
      if (r == pid) {
        status = processDecode(st);
        return 0;
      }
      if (r < 0 && errno != EINTR) return errno;
    }
  }
  int waited = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      status = processDecode(st);
      return 0;
    }
    if (r < 0 && errno != EINTR) return errno;
    if (waited >= timeoutMs) return ETIMEDOUT;
    // Polls at most 10 ms apart: a timeout of 25 checks at 0, 10, 20 and 25. Only the requested
    // sleeps are counted, so the real wait can be somewhat longer.
    int step = timeoutMs - waited < 10 ? timeoutMs - waited : 10;
    processSleepMs(step);
    waited += step;
  }
}

int terminateProcess(ProcessId pid, bool force) {
  // kill takes zero and negative numbers as process groups or, for -1, as every process it may
  // signal.
  if (pid <= 0) return EINVAL;
  return ::kill(pid, force ? SIGKILL : SIGTERM) == 0 ? 0 : errno;
}

bool processRunning(ProcessId pid) {
  if (pid <= 0) return false;
  siginfo_t si{};
  // WNOWAIT leaves an ended child to be collected by waitProcess. si_pid stays 0 while the child
  // has not ended.
  if (::waitid(P_PID, static_cast<id_t>(pid), &si, WEXITED | WNOHANG | WNOWAIT) == 0) return si.si_pid == 0;
  // Not our child: ask whether it exists at all.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

int runProcess(const std::vector<std::string>& argv, const Redirect& redirect, ExitStatus& status) {
  ProcessId pid = -1;
  int rc = startProcess(argv, redirect, pid);
  if (rc) return rc;
  return waitProcess(pid, status, -1);
}

}  // namespace os
