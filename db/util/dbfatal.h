// A failure after which the database layer cannot go on: its messages are
// written where it happens, and the program ends with the exit status the
// error carries once the exception reaches the top level.
#pragma once

#include <stdexcept>

class DbFatalError : public std::runtime_error {
 public:
  DbFatalError(const char* what, int exitStatus) : std::runtime_error(what), exitStatus_(exitStatus) {}
  int exitStatus() const noexcept { return exitStatus_; }

 private:
  int exitStatus_;
};

// Throws DbFatalError(what, exitStatus).
[[noreturn]] void dbFatal(const char* what, int exitStatus);

// Says "The database <path> is damaged: <what>." of the current database and ends the run as a
// damaged page does (exit status 1).
[[noreturn]] void dbDamaged(const char* what);
