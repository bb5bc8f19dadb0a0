// Runs a program as a child process and measures it: exit status, wall and
// CPU time, system time, page faults, peak resident memory and its file-system writes.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Runs a program (output to log); wall time in seconds and the child's peak resident MB.
struct ChildRun {
  int status = -1;
  double wall = 0;
  double cpu = 0;   // user and system seconds
  double sys = 0;   // system seconds
  long faults = 0;  // page faults, minor and major
  double peakMb = 0;
  double writtenMb = 0;  // bytes the child wrote to the file system (see writtenMbOf)
};

// Bytes a process sent to the file system, in MB, from its io counts: write_bytes less
// cancelled_write_bytes. The system counts a page when it is dirtied, and takes the count back
// when the page is dropped before it reaches the disk (a deleted scratch file's pages), so the
// difference is what the process leaves to be written. 0 when the counts cannot be read.
inline double writtenMbOf(const std::string& pid) {
  std::ifstream io("/proc/" + pid + "/io");
  std::string key;
  double value = 0, written = 0, cancelled = 0;
  while (io >> key >> value) {
    if (key == "write_bytes:") written = value;
    if (key == "cancelled_write_bytes:") cancelled = value;
  }
  return written > cancelled ? (written - cancelled) / (1024.0 * 1024.0) : 0;
}

// Waits for a child started at t0 and fills r from its counts.
inline void waitChild(pid_t pid, std::chrono::steady_clock::time_point t0, ChildRun& r) {
  // The ended child's io counts are read before it is reaped.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0)
    r.writtenMb = writtenMbOf(std::to_string(pid));
  int ws = 0;
  rusage ru{};
  wait4(pid, &ws, 0, &ru);
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 1000 + WTERMSIG(ws);
  r.peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  r.cpu = sec(ru.ru_utime) + sec(ru.ru_stime);
  r.sys = sec(ru.ru_stime);
  r.faults = ru.ru_minflt + ru.ru_majflt;
}

inline ChildRun runChild(const std::vector<std::string>& args, const std::string& log) {
  ChildRun r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (!out || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  waitChild(pid, t0, r);
  return r;
}
