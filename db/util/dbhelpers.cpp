// Helper programs of the database open: detection, port and conversion.
// A helper is found by its exact name in the directories of the script
// search path and run directly with the database path as its one argument.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbmsg.h"
#include "db/util/dbsession.h"
#include "db/util/dbstate.h"
#include "utilities/io/filename.h"

// Hands parts of a database open to external programs and turns their results into statuses.
// Detection, port and conversion each look up their program with dbFindHelper and pass it to
// dbRunHelper, which starts it and blocks until it ends. A missing program gets its own answer
// before anything is started.
extern char** environ;

namespace {

// Result for a child that did not exit by itself, such as one ended by a signal.
constexpr int dbHelperAbnormalExit = 8113001;

// stat follows links, so a link to an executable file counts; the regular-file test keeps out
// directories, which often carry execute permission too.
bool dbHelperIsProgram(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Directories of the script search path (KV8_INITIAL_PATH, the home
// directory, KV8_HOME). The current directory is not searched.
std::vector<std::string> dbHelperSearchDirs() {
  std::vector<std::string> dirs;
  char entry[257];
  for (int index = 1; UtlGetPathEntry(index, sizeof entry, entry) > 0; ++index) {
    // Skipping empty entries keeps candidate.back() in dbFindHelper valid.
    if (entry[0]) dirs.emplace_back(entry);
  }
  return dirs;
}

}  // namespace

bool dbFindHelper(const char* name, std::string& found) {
  // Only a plain program name is looked up.
  if (!name || !*name || std::strchr(name, '/')) return false;
  std::vector<std::string> names{name};
  if (!std::strchr(name, '.')) {
    names.push_back(std::string(name) + ".cmd");
    names.push_back(std::string(name) + ".exe");
  }
  // Names form the outer loop, so the plain name in the last directory beats a ".cmd" in the
  // first. "dbport" is tried as dbport, dbport.cmd, dbport.exe; "zkpUpgrade.exe" has a dot and is
  // tried only as it stands.
  for (const auto& n : names) {
    for (const auto& dir : dbHelperSearchDirs()) {
      std::string candidate = dir;
      if (candidate.back() != '/') candidate += '/';
      candidate += n;
      if (candidate.size() > 1023) continue;
      if (dbHelperIsProgram(candidate)) {
        found = candidate;
        return true;
      }
    }
  }
  return false;
}

// Gives 0 only when the child exits with 0; a failed start or wait gives the error number instead.
int dbRunHelper(const std::string& program, const char* path) {
  std::string arg = path ? path : "";
  char* argv[] = {const_cast<char*>(program.c_str()), arg.data(), nullptr};
  // Pushes out buffered text first so that it precedes the child's output.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return rc;
  int st = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again.
  while (::waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  return dbHelperAbnormalExit;
}

int dbInterbaseDetect(const char* path) {
  std::string program;
  if (!dbFindHelper("dbInterbaseDetect", program)) return 3;
  return dbRunHelper(program, path);
}

int dbRunPort(const char* path) {
  std::string program;
  if (!dbFindHelper("dbport", program)) return DB_STS_PORT_MISSING;
  if (dbRunHelper(program, path) != 0) return DB_STS_PORT_FAILED;
  const char* args[] = {path};
  dbMsgReport(13100018, 1, 1, args);
  return 0;
}

namespace {
void dbReportConvertStatus(int status) {
  std::printf("status from convert = %d\n", status);
  std::fflush(stdout);
  if (status == 13100025) {
    dbMsgReport(13100025, 1, 0, nullptr);
  } else {
    const char* args[] = {dbState().name};
    dbMsgReport(13100006, 1, 1, args);
  }
}
}  // namespace

int dbConvertDatabase(const char* path) {
  std::string converter;
  if (!dbFindHelper("kv8convert", converter)) return DB_STS_CONVERTER_MISSING;
  std::printf(" Call function to reconstruct ZKP data base as Korvin...\n");
  std::fflush(stdout);
  std::string upgrade;
  // This step is optional: neither its absence nor its result stops the converter, whose exit
  // status alone decides.
  if (dbFindHelper("zkpUpgrade.exe", upgrade)) (void)dbRunHelper(upgrade, path);
  int exitStatus = dbRunHelper(converter, path);
  if (exitStatus == 0) {
    const char* args[] = {path};
    dbMsgReport(13100012, 1, 1, args);
    return 0;
  }
  int result = DB_STS_CONVERT_BASE + exitStatus;
  dbReportConvertStatus(result);
  return result;
}
