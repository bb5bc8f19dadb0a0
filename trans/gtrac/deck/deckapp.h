// Application of the card-deck framework: command line (database, deck,
// job), database open and close, and the choice of direction.
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/deck/messagelog.h"

class CDeckApp {
 public:
  // Keeps the addresses of main's argument count and vector.
  CDeckApp(int* argc, char*** argv);
  CDeckApp(const CDeckApp&) = delete;
  CDeckApp& operator=(const CDeckApp&) = delete;
  virtual ~CDeckApp();

  // 0 when the names are usable; a bad command line ends the run
  // through the fatal path with the usage text. "--help" or "-h" alone ends the run
  // with status 0 and the help text on standard output.
  virtual int parseCommandLine();
  // Statuses of a run that did not get or keep its database.
  static constexpr int kCommitFailed = -1002;
  static constexpr int kDatabaseBusy = -1003;
  static constexpr int kDatabaseReadOnly = -1004;

  // Opens the database, runs the forward direction (job given) or the
  // reverse one (deck given), closes the database; the direction's status,
  // or kCommitFailed when the close did not commit. A database locked by
  // another process or not writable answers kDatabaseBusy or
  // kDatabaseReadOnly; any other open failure ends the process through the
  // fatal path.
  virtual int run();
  virtual int reverse() = 0;
  virtual int forward() = 0;

  const RWCString& deckName() const { return deckName_; }
  const RWCString& dbName() const { return dbName_; }
  const RWCString& jobName() const { return jobName_; }
  CMessageLog& log() { return log_; }

  // "Usage : " + program + " -d <database> -i <deck> -j <job>\n".
  static RWCString usageText(const char* program);
  // The usage text, then a line for each direction and one saying that they exclude each other.
  static RWCString helpText(const char* program);

 protected:
  int* argc_;
  char*** argv_;
  RWCString deckName_;
  RWCString dbName_;
  RWCString jobName_;
  CMessageLog log_;
};
