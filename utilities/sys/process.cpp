/*
 * Turns a command line into a child process without a shell and follows it to its end.
 * UtlProcessRun strips the wrapper, takes the redirections out of its own copy of the text, starts
 * the rest and records the child's descriptors under its process id. UtlProcessWait looks that
 * record up to close them. UtlProcessEnd marks the children it ends, and the wait clears the mark
 * and uses it to tell an interrupt from another death by signal.
 */
#include "utilities/sys/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "utilities/hash/hash.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Process table: tuples (pid, input, output, error descriptors).
HashUnique* processTable = nullptr;
int currentProcess = 0;
// Children ended through the interrupt check or UtlProcessEnd.
std::set<int>& endedChildren() {
  // Allocated once and never destroyed, so the set stays usable while other statics are torn down
  // at exit.
  static std::set<int>* s = new std::set<int>;
  return *s;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Skips past the first occurrence of wrapper in *text, plus one more
// character when extra is set.
void skipWrapper(char*& text, const char* wrapper, bool extra) {
  char* at = std::strstr(text, wrapper);
  if (!at) return;
  text = at + std::strlen(wrapper);
  if (extra && *text) ++text;
}

void closeFds(const int* tuple) {
  if (tuple[1] >= 0) ::close(tuple[1]);
  if (tuple[2] >= 0) ::close(tuple[2]);
  // After "2>&1" both slots hold one descriptor; a second close could hit an unrelated file that
  // has since got the same number.
  if (tuple[3] >= 0 && tuple[3] != tuple[2]) ::close(tuple[3]);
}

}  // namespace

char* UtlProcessNormalise(char* command) {
  char* text = command;
  // The "-c" form goes first, as matching plain "/bin/sh" would leave "-c" in the text. For
  // /bin/sh -c "ls -l" the extra character skipped is the blank, so the quote test below sees the
  // quote and the result is ls -l.
  skipWrapper(text, "/bin/sh -c", true);
  skipWrapper(text, "/bin/sh", false);
  skipWrapper(text, "/bin/csh -c", true);
  skipWrapper(text, "/bin/csh", false);
  if (*text == '"' || *text == '\'') {
    ++text;
    size_t n = std::strlen(text);
    if (n > 0 && (text[n - 1] == '"' || text[n - 1] == '\'')) text[n - 1] = '\0';
  }
  while (isBlank(*text)) ++text;
  return text;
}

int UtlProcessRedirect(UtlProcessFds* fds, char* text, const char* op, const char* access, int* slot) {
  if (*slot != -1) return 0;
  const size_t opLen = std::strlen(op);
  char quote = 0;
  char* at = nullptr;
  for (char* p = text; *p; ++p) {
    if (quote) {
      if (*p == quote) quote = 0;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (std::strncmp(p, op, opLen) == 0) {
      at = p;
      break;
    }
  }
  if (!at) return 0;
  char* word = at + opLen;
  while (isBlank(*word)) ++word;
  char* end = word;
  while (*end && !isBlank(*end) && end - word < 255) ++end;
  const std::string name(word, end);

  int fd = -1;
  if (std::strcmp(op, "2>") == 0 && name == "&1") {
    fd = fds->output;
  } else if (!name.empty()) {
    int flags = O_CLOEXEC;
    if (std::strcmp(access, "read") == 0)
      flags |= O_RDONLY;
    else if (std::strcmp(access, "append") == 0)
      flags |= O_WRONLY | O_CREAT | O_APPEND;
    else
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
    fd = ::open(name.c_str(), flags, 0600);
  }
  if (fd >= 0) *slot = fd;
  // Blanked, not cut out: echo "a>b" >out keeps its quoted ">" and its length, and the argument
  // split sees only blanks where >out stood.
  for (char* p = at; p < end; ++p) *p = ' ';
  return 1;
}

int UtlProcessRun(const char* command, int wait) {
  if (!command) return EINVAL;
  if (!processTable) {
    const int status = HashUniqueCreate(4, 1, 20, &processTable);
    if (status) return status;
  }
  const size_t len = std::strlen(command);
  char* copy = static_cast<char*>(MEM_ALLOC(MEM_APPL_UTILS, static_cast<unsigned>(len + 1)));
  if (!copy) return ENOMEM;
  std::memcpy(copy, command, len + 1);
  char* program = UtlProcessNormalise(copy);

  UtlProcessFds fds;
  UtlProcessRedirect(&fds, program, "<", "read", &fds.input);
  // Tried before ">", which would otherwise match the first character of ">>". Once this fills the
  // output slot, the ">" pass returns at once.
  UtlProcessRedirect(&fds, program, ">>", "append", &fds.output);
  UtlProcessRedirect(&fds, program, ">", "write", &fds.output);
  UtlProcessRedirect(&fds, program, "2>", "write", &fds.error);

  const std::vector<std::string> argv = os::splitArgs(program);
  MEM_FREE(MEM_APPL_UTILS, copy);
  int pid = 0;
  const int rc = argv.empty() ? EINVAL : os::startProcessFds(argv, fds.input, fds.output, fds.error, pid);
  int tuple[4] = {pid, fds.input, fds.output, fds.error};
  if (rc != 0) {
    closeFds(tuple);
    return rc;
  }
  if (!wait) {
    // The child holds its own copies of the files.
    closeFds(tuple);
    // The table must not keep closed descriptors, or a later UtlProcessWait would close numbers
    // that may by then belong to other files.
    tuple[1] = tuple[2] = tuple[3] = -1;
  }
  HashUniqueRemove(processTable, tuple);  // a stale entry of a reused process id
  HashUniqueAdd(processTable, tuple);
  return wait ? UtlProcessWait(pid) : pid;
}

int UtlProcessWait(int pid) {
  currentProcess = pid;
  os::ExitStatus status;
  int rc;
  for (;;) {
    rc = os::waitProcess(pid, status, 1000);
    if (rc != ETIMEDOUT) break;
    // The loop goes on after ending the child, so its exit status is still collected.
    if (!UtlContinueCheck()) UtlProcessEnd(pid);
  }
  currentProcess = 0;
  int tuple[4] = {pid, -1, -1, -1};
  if (processTable && HashUniqueFind(processTable, tuple) == 0) {
    closeFds(tuple);
    HashUniqueRemove(processTable, tuple);
  }
  // Cleared before any return, even when the wait failed, so that a later child with the same
  // process id is not taken for an interrupted one.
  const bool endedByUs = endedChildren().erase(pid) > 0;
  if (rc != 0) return rc;
  if (status.exited) return status.code > 259 ? PROCESS_ABNORMAL_EXIT : status.code;
  if (endedByUs && status.signal == SIGKILL) return PROCESS_INTERRUPTED;
  return PROCESS_ABNORMAL_EXIT;
}

int UtlProcessEnd(int pid) {
  const int rc = os::terminateProcess(pid, true);
  if (rc == 0) endedChildren().insert(pid);
  return rc;
}

int UtlProcessRunning(int pid) { return os::processRunning(pid) ? 1 : 0; }

int UtlProcessCurrent() { return currentProcess; }
