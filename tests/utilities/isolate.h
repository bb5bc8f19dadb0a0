// Runs a body in a forked child with its own environment settings and
// captures its standard output and standard error.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct IsolatedRun {
  // Stays -1 when a temporary file could not be created and the body was not run.
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string IsolateTmpDir() {
  const char* t = std::getenv("KRV_TEST_TMP");
  std::string d = (t && *t) ? t : "/tmp";
  std::error_code ec;
  std::filesystem::create_directories(d, ec);
  // An unusable directory falls back to /tmp instead of failing the caller.
  if (ec || !std::filesystem::is_directory(d, ec)) d = "/tmp";
  return d;
}

inline std::string IsolateReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline IsolatedRun RunIsolated(const std::vector<std::pair<std::string, std::string>>& env,
                               const std::function<void()>& body) {
  std::string dir = IsolateTmpDir();
  std::string outPath = dir + "/isoXXXXXX";
  std::string errPath = dir + "/isoXXXXXX";
  // mkstemp writes the chosen name over the X characters, so the paths can be read and unlinked
  // later.
  int outFd = mkstemp(outPath.data());
  int errFd = mkstemp(errPath.data());
  IsolatedRun r;
  if (outFd < 0 || errFd < 0) return r;
  // Text still buffered at the fork would be copied into the child and turn up in its captured
  // output.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    dup2(outFd, 1);
    dup2(errFd, 2);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    // Skips the exit handlers and static destructors inherited from the test process, so the
    // streams have to be flushed by hand first.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by signal 6 gives 134, the way a shell reports it.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(outFd);
  close(errFd);
  r.out = IsolateReadFile(outPath);
  r.err = IsolateReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return r;
}

inline int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  // Moving on by one character counts overlapping matches: "aa" is found twice in "aaa".
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}
