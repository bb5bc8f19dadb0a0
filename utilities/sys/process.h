// Process runner: starts an external program from a command line written in
// the style of a shell command, without a shell. A leading "/bin/sh -c" or
// "/bin/csh -c" wrapper and quotes around the whole command are removed, the
// redirections "<", ">>", ">" and "2>" (also "2>&1") are carried out, and the
// rest is split at blanks into the program and its arguments (quotes group).
#pragma once

enum {
  PROCESS_INTERRUPTED = 40960,     // the child was ended through the interrupt check
  PROCESS_ABNORMAL_EXIT = 8113001  // the child's exit code was above 259, or it died of a signal
};

// Standard-stream descriptors opened for a child; -1 when not redirected.
struct UtlProcessFds {
  int input = -1;
  int output = -1;
  int error = -1;
};

// With wait non-zero, waits and returns the child's exit code (see
// UtlProcessWait); otherwise returns the child's process id at once. A child
// that cannot be started gives the system's error number.
int UtlProcessRun(const char* command, int wait);
// Waits for the child, asking UtlContinueCheck once a second whether to go
// on; when told to stop it ends the child. Closes the child's redirection
// files. Returns the exit code (0..259), 40960 for a child ended through the
// interrupt check, 8113001 for a larger code or death by a signal, or the
// system's error number when the wait fails.
int UtlProcessWait(int pid);
// Removes the shell wrapper and the quotes around the command in place;
// returns where the program text starts.
char* UtlProcessNormalise(char* command);
// Carries out the first unquoted occurrence of op ("<", ">>", ">" or "2>")
// while *slot is still -1: opens the file named by the next word with access
// "read", "append" or "write" ("2>&1" shares fds->output) and blanks the
// operator and the name in text. Returns 1 when an operator was taken.
int UtlProcessRedirect(UtlProcessFds* fds, char* text, const char* op, const char* access, int* slot);

// Ends a child as an interrupt does (its status becomes 40960). 0 or an error number.
int UtlProcessEnd(int pid);
// 1 while the child runs.
int UtlProcessRunning(int pid);
// The process being waited for, 0 when none.
int UtlProcessCurrent();
