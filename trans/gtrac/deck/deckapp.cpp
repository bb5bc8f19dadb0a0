#include "trans/gtrac/deck/deckapp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "trans/gtrac/deck/runend.h"

namespace {

constexpr size_t deckappMaxLine = 1023;
// Resident bytes of the database's page cache, and KiB of SQLite's, during a translation.
constexpr long long kTranslationPageCacheBytes = 16ll << 20;
constexpr int kTranslationSqlCacheKib = 2048;

std::string deckappStrip(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Why the journal of the database `path` cannot be made beside it: its folder cannot be written.
// Empty when it can, and when `path` names no file or a file that cannot be written (the open
// says why).
std::string deckappJournalCause(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  // The journal goes beside the file a symbolic link names.
  std::string file = path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    file = resolved;
    std::free(resolved);
  }
  // A file that cannot be written itself is named so by the open.
  if (::access(file.c_str(), W_OK) != 0) return std::string();
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : file.substr(0, slash);
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return std::string();
  const int error = errno;
  return "its folder " + folder + " cannot be written (" + std::strerror(error) + "), so the journal " + file +
         "-journal, which keeps the database whole while the run changes it, cannot be made.";
}

}  // namespace

CDeckApp::CDeckApp(int* argc, char*** argv) : argc_(argc), argv_(argv) {}

CDeckApp::~CDeckApp() = default;

RWCString CDeckApp::usageText(const char* program) {
  RWCString usage("Usage :  -d <database> -i <deck> -j <job>\n");
  usage.insert(8, program ? program : "");
  return usage;
}

RWCString CDeckApp::helpText(const char* program) {
  return usageText(program) +
         "  -d <database> -i <deck>   reverse: read the deck into the database, as a new job\n"
         "  -d <database> -j <job>    forward: write the job as a deck file in the database's folder\n"
         "One of -i and -j is given.";
}

int CDeckApp::parseCommandLine() {
  const int argc = *argc_;
  char** argv = *argv_;
  const RWCString usage = usageText(argc > 0 ? argv[0] : "");
  // Asked for, the usage is the answer: on standard output, and the run ends with status 0.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    throw CRunEnd(0, helpText(argv[0]).data());
  if (argc < 5) log_.fatal(usage.data());
  if (std::strcmp(argv[1], "-dummy") == 0) return 0;

  std::string line;
  for (int i = 1; i < argc; ++i) {
    line += ' ';
    line += argv[i];
  }
  if (line.size() > deckappMaxLine) line.resize(deckappMaxLine);

  // Each value runs from 3 characters after its option to the next option
  // found, or to the end of the line.
  struct Option {
    size_t pos;
    std::string* value;
  };
  std::string db, deck, job;
  std::vector<Option> found;
  const char* const keys[3] = {" -d", " -i", " -j"};
  std::string* values[3] = {&db, &deck, &job};
  for (int k = 0; k < 3; ++k) {
    size_t p = line.find(keys[k]);
    if (p != std::string::npos) found.push_back(Option{p, values[k]});
  }
  std::sort(found.begin(), found.end(), [](const Option& a, const Option& b) { return a.pos < b.pos; });
  const bool cut = found.size() > 1 || (found.size() == 1 && found[0].value != &db);
  if (cut) {
    for (size_t i = 0; i < found.size(); ++i) {
      size_t from = found[i].pos + 3;
      size_t to = i + 1 < found.size() ? found[i + 1].pos : line.size();
      *found[i].value = deckappStrip(from < to ? line.substr(from, to - from) : std::string());
    }
  }
  dbName_ = deckappStrip(db);
  deckName_ = deck;
  jobName_ = job;

  int errors = 0;
  if (dbName_.isNull() || (deckName_.isNull() && jobName_.isNull())) ++errors;
  if (!deckName_.isNull() && !jobName_.isNull()) ++errors;
  if (errors > 0) log_.fatal(usage.data());
  return 0;
}

int CDeckApp::run() {
  // A database whose folder cannot be written has no room for its journal: the first change of the
  // run would fail. The run is refused before it starts, naming the folder and the journal.
  if (const std::string cause = deckappJournalCause(dbName_.data()); !cause.empty()) {
    log_.info(("Unable to open database " + dbName_ + ": " + cause.c_str()).data());
    return kDatabaseReadOnly;
  }
  std::vector<char> name(dbName_.data(), dbName_.data() + dbName_.length() + 1);
  if (const int rc = DbOpenDatabase(name.data()); rc != 0) {
    if (rc == DB_STS_DATABASE_BUSY) {
      log_.info(("Unable to open database " + dbName_ + ": it is in use by another process.").data());
      return kDatabaseBusy;
    }
    if (rc == DB_STS_DATABASE_READ_ONLY) {
      log_.info(("Unable to open database " + dbName_ + ": the database file cannot be written.").data());
      return kDatabaseReadOnly;
    }
    log_.fatal(("Unable to open database " + dbName_ + "\n").data());
  }
  // A translation goes through the database's pages about once: few need to stay in memory.
  (void)DbSetPageCacheBudget(kTranslationPageCacheBytes);
  (void)DbSetSqlCacheSize(kTranslationSqlCacheKib);
  std::printf("Translator is working on database : [ %s ]\n", dbName_.data());
  std::fflush(stdout);
  int status = 0;
  if (!jobName_.isNull())
    status = forward();
  else if (!deckName_.isNull())
    status = reverse();
  if (const int rc = DbCloseDatabase(); rc != 0) {
    log_.info(("Problem with DbCloseDatabase() : " + std::to_string(rc)).c_str());
    if (status == 0) status = kCommitFailed;
  }
  return status;
}
