/*
 * Starts a solver server, attaches databases or output files to it and keeps a table of the
 * servers started. DraStvInitServer drives the work: it fills the one shared working record, then
 * takes either the database route, where a job file names the database at start-up, or the
 * output-file route, where the server starts on a dummy deck and generated DMAP reads the blocks
 * in. A server that already runs is reused, and a further database is attached by file-management
 * statements. The installation checks come before the job file and the start, because they settle
 * the command, version and buffer size used there.
 */
#include "results/DirectAccess/stvserver.h"

#include "results/DirectAccess/stvstatedata.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// Longest piece of a path on one job-file line. A path of exactly 71 characters stays whole; one
// of 72 is split.
constexpr int stvSrvFoldWidth = 71;
constexpr float stvSrvMinVersion = 2003.0f;
constexpr float stvSrvMinOp2Version = 2005.5f;
const char* const stvSrvGroup = "DRAAPI";
const char* const stvSrvDirectory = "ZUZR11";

// One working record serves every attachment, while the table holds separate heap copies that it
// owns. The counter only grows, so a server id is not used twice within the process.
struct StvServerState {
  DraStvServerRecord working;
  std::deque<DraStvServerRecord*> table;  // newest first
  int counter = 0;
  FILE* dump = nullptr;
  DraStvDbsetCheck check = nullptr;
  DraStvTableBuilder builder = nullptr;
};

// The function-local static is built on first use, so the setters can also be called from
// initializers of other sources without depending on their order.
StvServerState& stvSrv() {
  static StvServerState state;
  return state;
}

// Returns the number of characters printed, 52 when the output succeeds. That is non-zero, so
// DraStvStartDbsetServer takes it as a failed check and stops before it registers the path or
// writes a job file.
int stvSrvCheckAbsent(const char*, DraStvDbsetInfo*) {
  return std::printf("!!! Check_DBset stub: we should never come here !!!\n");
}

// Null and empty paths are rejected before access is asked. DraStvWriteJobFile relies on this,
// since DraStvDballPath reports "no such file" as an empty string.
bool stvSrvReadable(const char* path) { return path && *path && access(path, R_OK) == 0; }

// The field must be an array of DRA_STV_JOB_TEXT bytes. Clearing it first and copying one byte
// less keeps it terminated, and longer text is cut silently, so callers that cannot accept a cut
// test the length beforehand. The text must not point into the field itself, as it would be wiped
// before the copy.
void stvSrvSetText(char* field, const char* text) {
  std::memset(field, 0, DRA_STV_JOB_TEXT);
  std::strncpy(field, text ? text : "", DRA_STV_JOB_TEXT - 1);
}

// The trace dump of the start-up: CLNT, else SELECT.
FILE* stvSrvTraceDump() {
  FILE* dump = DraStvDebugFile(DRA_STV_DEBUG_CLNT);
  return dump ? dump : DraStvDebugFile(DRA_STV_DEBUG_SELECT);
}

// The dump of the installation checks: the CLNT dump once its level is set.
FILE* stvSrvClientDump() {
  StvServerState& s = stvSrv();
  if (DraStvDebugFlag(DRA_STV_DEBUG_CLNT)) s.dump = DraStvDebugFile(DRA_STV_DEBUG_CLNT);
  return s.dump;
}

// One file-management statement: the command's non-zero result (after the
// server's messages), else status word B, else A.
int stvSrvStatement(char* connection, const char* text, const char* routine) {
  int a = 0, b = 0;
  if (const int rc = StvApiCommand(connection, text, &a, &b)) {
    DraStvShowServerMessages(routine);
    return rc;
  }
  return b != 0 ? b : a;
}

// Waits for the server only when the run was accepted. The wait then overwrites the status, so the
// result covers the execution as well as the submission.
int stvSrvRunDmap(char* connection, const std::string& text) {
  int status = 0, number = 0;
  StvApiExecuteDmap(connection, text.c_str(), 0, &number, &status);
  if (status == 0) StvApiWait(connection, &status);
  return status;
}

// Replaces each %s in turn and copies any other character, a lone % included. Missing arguments
// become empty text: "%s,%s" with only "EPT" gives "EPT,". The order of the arguments must
// therefore follow the format exactly, as nothing reports a mismatch.
std::string stvSrvFormat(const char* format, const std::vector<std::string>& args) {
  std::string out;
  size_t k = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += k < args.size() ? args[k] : std::string();
      ++k;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

bool stvSrvBegins(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// An 8-character name of two words, cut at its first blank.
std::string stvSrvItemName(const int* words) {
  // The ninth byte stays zero, so a name that fills both words is still terminated. The words of
  // "GEOM1   " give "GEOM1".
  char name[9] = {};
  std::memcpy(name, words, 8);
  std::string s(name, strnlen(name, 8));
  const size_t blank = s.find(' ');
  return blank == std::string::npos ? s : s.substr(0, blank);
}

void stvSrvWriteDummyDeck(FILE* f) {
  static const char* const lines[] = {"sol dummy ", "compile dummy", "subdmap dummy", "end",
                                      "cend",       "begin bulk",    "enddata"};
  for (const char* line : lines) std::fprintf(f, "%s \n", line);
}

// Opens the job file named after the path's base name; 0, 1 or 2.
int stvSrvOpenJobFile(DraStvServerRecord* server, const char* path, FILE** file) {
  // The name has no directory, so the file is created in the current one and replaces a file of
  // the same name. A base name of "run1" gives "run1_DRASTV.dat". A name too long for the record
  // returns 2 instead of being cut, because the start command later refers to the file by the
  // stored name. The name is stored before the open, so it is set even when 1 is returned.
  char directory[DRA_STV_JOB_TEXT] = {};
  char base[DRA_STV_JOB_TEXT] = {};
  StvApiFileDirectory(path, directory);
  if (StvApiFileBaseName(path, directory, base) == 0) return 2;
  base[DRA_STV_JOB_TEXT - 1] = '\0';
  const std::string name = std::string(base) + "_DRASTV.dat";
  if (name.size() >= DRA_STV_JOB_TEXT) return 2;
  stvSrvSetText(server->jobFile, name.c_str());
  *file = std::fopen(name.c_str(), "w");
  return *file ? 0 : 1;
}

// The id of a path's entry, or 0.
int stvSrvEntryOf(const char* path) {
  int id = 0;
  if (!DraStvIsRegistered(path, &id)) return 0;
  return id;
}

}  // namespace

// Passing null to either setter brings back the default: the stub for the database check,
// DraStvUtilsBuildDatablockTables for the tables.
void DraStvSetDbsetCheck(DraStvDbsetCheck check) { stvSrv().check = check; }
void DraStvSetTableBuilder(DraStvTableBuilder builder) { stvSrv().builder = builder; }

int Check_DBset(const char* path, DraStvDbsetInfo* info) {
  DraStvDbsetCheck check = stvSrv().check ? stvSrv().check : stvSrvCheckAbsent;
  return check(path, info);
}

const char* DraStvDefaultCommand() { return "/opt/stavrik/bin/stavrik"; }
// Points into the static state, so the caller must not free it, and the next DraStvInitServer call
// rewrites its group, command and keywords.
DraStvServerRecord* DraStvWorkingServer() { return &stvSrv().working; }
FILE* DraStvServerDump() { return stvSrv().dump; }
void DraStvSetServerDump(FILE* dump) { stvSrv().dump = dump; }

// ---- Command line and attachment ----

namespace {

// The server is flushed only after the tables were built without error, so the first failure is
// the one returned.
int stvSrvBuildTables(DraStvServerRecord* server, int databaseId) {
  int status = 0;
  if (DraStvTableBuilder builder = stvSrv().builder)
    status = builder(server, databaseId);
  else
    DraStvUtilsBuildDatablockTables(server, databaseId, &status);
  return status != 0 ? status : DraStvCheckServer(server);
}

}  // namespace

// Returns 0 when the path is attached and its tables are built, or when a running server already
// had it attached. The working record's command and keywords are set anew even if the server runs;
// the copy in the server table keeps those it was started with.
int DraStvInitServer(const char* path, int op2, int bufferSize, const int* versionPair, const char* command,
                     const char* memory, int* database) {
  static const char* const routine = "DraStvInitServer";
  FILE* dump = stvSrvTraceDump();
  DraStvTraceStr(dump, routine, "<DEBUG>", "<BEGIN>");
  // Looked up before anything can register the path. The clean-up at the end uses it to drop only
  // an entry that this call made, never one from an earlier attachment.
  const int existing = stvSrvEntryOf(path);
  DraStvServerRecord* server = DraStvWorkingServer();

  std::string options;
  if (DraStvDebugFlag(DRA_STV_DEBUG_SRVR) == 0) options += "delete=no ";
  if (const char* sdir = std::getenv("DRA_STVR_SDIR")) {
    // Both environment values are cut, here at 32 characters and the delivery at 256, which bounds
    // the length of the option text.
    const std::string value(sdir, strnlen(sdir, 32));
    options += "sdir=" + value + " ";
    DraStvTraceStr(dump, routine, "Stavrik sdir", value.c_str());
  }
  if (const char* delivery = std::getenv("DRA_STVR_DELIVERY")) {
    const std::string value(delivery, strnlen(delivery, 256));
    options += "delivery=" + value + " ";
    DraStvTraceStr(dump, routine, "Stavrik Delivery", value.c_str());
  }
  options.resize(std::min<size_t>(options.size(), 1023));
  std::memset(server->group, 0, sizeof server->group);
  std::memcpy(server->group, stvSrvGroup, std::strlen(stvSrvGroup));
  stvSrvSetText(server->command, command ? command : DraStvDefaultCommand());
  // The leading blank matters: DraStvUtilsStartServer appends the keywords directly to the job
  // file name. The trailing blank lets DraStvStartDbsetServer append its buffsize keyword in the
  // same way.
  std::string keywords =
      memory ? " " + options + " scr=yes  sys148=1 mem=" + memory + " " : " " + options + " scr=yes sys148=1 mem=20mb ";
  stvSrvSetText(server->keywords, keywords.c_str());
  if (DraStvDumpOpen() && DraStvDebugFlag(DRA_STV_DEBUG_SELECT)) {
    std::string dir = server->command;
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    std::printf("******************************************************************** \n ");
    std::printf("To look at the selections, invoke the Stavrik database browser as: \n ");
    std::printf("%s/stvbrowse %s %s scr=yes out=junk < %s.dump \n ", dir.c_str(), server->command, path, path);
    std::printf("Your output can be found in a file named \"junkt.n\" \n\n\n ");
    std::printf("******************************************************************** \n ");
  }
  DraStvTraceStr(dump, routine, "Stavrik Group", server->group);
  DraStvTraceStr(dump, routine, "Stavrik Command", server->command);
  DraStvTraceStr(dump, routine, "Stavrik Keywords", server->keywords);

  int result = 0;
  if (op2) {
    int status = 0;
    DraStvStartOp2Server(server, path, database, &status);
    if (status == 0)
      result = stvSrvBuildTables(server, *database);
    else
      result = status;
    if (status == DRA_STV_OP2_REFUSED) DraStvTraceStr(dump, routine, "OP2 file already processed", path);
  } else {
    int status = 0;
    DraStvStartDbsetServer(server, path, &status);
    // DRA_STV_SERVER_RUNNING is not a failure here. It says that no job file was written, so the
    // database must still be attached by statements.
    if (status != 0 && status != DRA_STV_SERVER_RUNNING) {
      result = status;
    } else {
      int id = 0;
      // After a fresh start the path is already registered and this call only fetches its id. With
      // a running server the result tells a new path from a known one, and only a known one can
      // already be attached.
      const int added = DraStvAddDatabase(path, &id);
      int attached = 0;
      if (added == 2) {
        attached = DraStvIsDatabaseAttached(path);
        DraStvSetDatabaseInfo(path, bufferSize, versionPair ? versionPair[0] : 0, versionPair ? versionPair[1] : 0);
      }
      if (added == 1) {
        result = DRA_STV_NO_MEMORY;
      } else {
        *database = id;
        // Status 0 means the job file has attached the database, so only the tables are missing.
        // With a running server, an attached database needs nothing more and the result stays 0.
        if (status == 0) {
          result = stvSrvBuildTables(server, id);
        } else if (!attached) {
          // The buffer size is settled when the server starts, so a database that needs more is
          // refused. A server at 8193 cannot take one that asks for 16385.
          if (server->bufferSize < bufferSize)
            result = DRA_STV_BUFFER_TOO_SMALL;
          else if ((result = DraStvInitDatabase(server, path, id)) == 0)
            result = stvSrvBuildTables(server, id);
        }
      }
    }
  }
  // A failed attachment leaves no entry of its own behind.
  if (result != 0 && existing == 0)
    if (const int id = stvSrvEntryOf(path)) {
      DraStvFreeDatabase(id);
      if (database && *database == id) *database = 0;
    }
  DraStvTraceEnd(dump, routine, result);
  stvSrv().dump = nullptr;
  return result;
}

// Returns the same value that it puts in *status. A failure after the path was registered leaves
// that entry in place, and DraStvInitServer removes it.
int DraStvStartDbsetServer(DraStvServerRecord* server, const char* path, int* status) {
  if (server->initialized) return *status = DRA_STV_SERVER_RUNNING;
  DraStvDbsetInfo info;
  if ((*status = check_stavrik_command(server)) != 0) return *status;
  if ((*status = get_stavrik_buffsize(server)) != 0) return *status;
  if ((*status = Check_DBset(path, &info)) != 0) return *status;
  // Raises the server to the database's size before it starts. With 8193 from the installation and
  // 16385 from the check, "buffsize=16385 " is appended and the record takes 16385. Keywords that
  // would no longer fit give status 1 rather than a cut option.
  if (server->bufferSize < info.bufferSize) {
    char more[32];
    std::snprintf(more, sizeof more, "buffsize=%d ", info.bufferSize);
    const std::string keywords = std::string(server->keywords) + more;
    if (keywords.size() >= DRA_STV_JOB_TEXT) return *status = 1;
    stvSrvSetText(server->keywords, keywords.c_str());
    server->bufferSize = info.bufferSize;
  }
  int id = 0;
  if (DraStvAddDatabase(path, &id) == 1) return *status = DRA_STV_NO_MEMORY;
  DraStvWriteJobFile(id, server, path, status);
  if (*status != 0) return *status;
  if ((*status = DraStvUtilsStartServer(server)) != 0) return *status;
  // The job file's assign and dblocate statements have done the attaching, so DraStvInitDatabase
  // must not follow for this path.
  DraStvSetDatabaseAttached(path);
  DraStvAddServer(server, status);
  return *status;
}

// Registers the path first, because the import needs its id. A known path is refused, and so is a
// server below the 2005.5 minimum, both with DRA_STV_OP2_REFUSED. The version is tested for a
// running server too, since it may have been started for a database under the lower minimum.
int DraStvStartOp2Server(DraStvServerRecord* server, const char* path, int* database, int* status) {
  int id = 0;
  const int added = DraStvAddDatabase(path, &id);
  if (added == 2) return *status = DRA_STV_OP2_REFUSED;
  if (added == 1) return *status = DRA_STV_NO_MEMORY;
  *database = id;
  if (server->initialized) {
    if (server->version < stvSrvMinOp2Version) return *status = DRA_STV_OP2_REFUSED;
  } else {
    if ((*status = check_stavrik_command(server)) != 0) return *status;
    if (server->version < stvSrvMinOp2Version) return *status = DRA_STV_OP2_REFUSED;
    if ((*status = get_stavrik_buffsize(server)) != 0) return *status;
    DraStvWriteOp2JobFile(server, path, status);
    if (*status != 0) return *status;
    if ((*status = DraStvUtilsStartServer(server)) != 0) return *status;
    DraStvAddServer(server, status);
    if (*status != 0) return *status;
  }
  if ((*status = stvSrvStatement(server->group, "FILEALLOC 400", "DraStvStartOp2Server")) != 0) return *status;
  // Starts as failed, and the path counts as attached only when both this flag and the status come
  // back 0. Otherwise the entry is freed and *database is reset, so no id of a half-loaded file
  // reaches the caller.
  int failed = 1;
  DraStvImportOp2(server->group, path, id, &failed, status);
  if (*status == 0 && failed == 0) {
    DraStvSetDatabaseAttached(path);
  } else {
    DraStvFreeDatabase(id);
    *database = 0;
    *status = DRA_STV_OP2_FAILED;
  }
  return *status;
}

// The id makes the logical name unique. For id 3 the statements assign dbloc3 to the path and then
// locate dbloc3, converting highqual to 3. The assign must come first because dblocate refers to
// its name. The path is marked as attached only after both succeed.
int DraStvInitDatabase(DraStvServerRecord* server, const char* path, int databaseId) {
  static const char* const routine = "DraStvInitDatabase";
  const std::string assign = "assign dbloc" + std::to_string(databaseId) + "='" + path + "'";
  if (const int status = stvSrvStatement(server->group, assign.c_str(), routine)) return status;
  char locate[128];
  std::snprintf(locate, sizeof locate, "dblocate  logical=dbloc%d where(version=*) convert(highqual=%d)", databaseId,
                databaseId);
  if (const int status = stvSrvStatement(server->group, locate, routine)) return status;
  DraStvSetDatabaseAttached(path);
  return 0;
}

// ---- Installation ----

int check_stavrik_command(DraStvServerRecord* server) {
  static const char* const routine = "check_stavrik_command";
  FILE* dump = stvSrvClientDump();
  if (server->command[0] == '\0') return DRA_STV_EMPTY_COMMAND;
  // The suffix is added to the record itself, so the later steps use the completed command. A
  // command with ".exe" anywhere in it is left as it is.
  if (!std::strstr(server->command, ".exe")) {
    const std::string withExe = std::string(server->command) + ".exe";
    if (withExe.size() >= DRA_STV_JOB_TEXT) return DRA_STV_COMMAND_UNREADABLE;
    stvSrvSetText(server->command, withExe.c_str());
  }
  if (!stvSrvReadable(server->command)) return DRA_STV_COMMAND_UNREADABLE;
  if (access(server->command, X_OK) != 0) return 4012373;
  // The bypass also skips the assignment of the version, so the record keeps its former value,
  // which DraStvStartOp2Server still compares with its own minimum.
  if (std::getenv("DRA_STVR_NOVERCHK")) {
    DraStvTraceStr(dump, routine, "User request", "Bypass Stavrik Version checking");
    return 0;
  }
  int number = 0, status = 0;
  char text[DRA_STV_JOB_TEXT] = {}, value[DRA_STV_JOB_TEXT] = {}, origin[DRA_STV_JOB_TEXT] = {};
  StvApiInstallationValue(server->command, "version", &number, text, value, origin, &status);
  // Status 1 is accepted as success. The buffers start as zeros, so if the call wrote no value,
  // atof yields 0 and the version is reported as too old.
  if (status == 1) status = 0;
  if (status != 0) return status;
  value[DRA_STV_JOB_TEXT - 1] = origin[DRA_STV_JOB_TEXT - 1] = '\0';
  server->version = static_cast<float>(std::atof(value));
  DraStvTraceStr(dump, routine, "Stavrik Version", value);
  DraStvTraceStr(dump, routine, "Version Defined in", origin);
  return server->version < stvSrvMinVersion ? DRA_STV_VERSION_TOO_OLD : 0;
}

// Sets the installation's buffer size, which DraStvStartDbsetServer may then raise. An empty or
// non-numeric value gives 0, so any positive size from the database check leads to an explicit
// buffsize keyword.
int get_stavrik_buffsize(DraStvServerRecord* server) {
  static const char* const routine = "get_stavrik_buffsize";
  FILE* dump = stvSrvClientDump();
  int number = 0, status = 0;
  char text[DRA_STV_JOB_TEXT] = {}, value[DRA_STV_JOB_TEXT] = {}, origin[DRA_STV_JOB_TEXT] = {};
  StvApiInstallationValue(server->command, "buffsize", &number, text, value, origin, &status);
  if (status == 1) status = 0;
  if (status != 0) return status;
  value[DRA_STV_JOB_TEXT - 1] = origin[DRA_STV_JOB_TEXT - 1] = '\0';
  server->bufferSize = std::atoi(value);
  DraStvTraceStr(dump, routine, "Stavrik Buffsize", value);
  DraStvTraceStr(dump, routine, "Buffsize Defined in", origin);
  return 0;
}

// ---- Job files ----

void DraStvFoldPath(const char* path, char* text, int* status) {
  // Splits the path into pieces joined by a comma and a newline. A path of 150 characters without
  // blanks becomes pieces of 71, 71 and 8, which makes 154 characters. The caller supplies the
  // room for the added characters and the terminator.
  const size_t length = std::strlen(path);
  std::string out;
  size_t at = 0;
  // Each cut starts at the full width and moves left until neither neighbour is a blank, so no
  // piece begins or ends at a blank in the path.
  while (length - at > static_cast<size_t>(stvSrvFoldWidth)) {
    size_t cut = at + stvSrvFoldWidth;
    while (cut > at && (path[cut] == ' ' || path[cut - 1] == ' ')) --cut;
    // No position within the width is free of blanks on both sides. The text is left empty with
    // status 1, and DraStvWriteJobFile stops before it creates a file.
    if (cut == at) {
      text[0] = '\0';
      *status = 1;
      return;
    }
    out.append(path + at, cut - at);
    out += ",\n";
    at = cut;
  }
  out.append(path + at);
  std::memcpy(text, out.c_str(), out.size() + 1);
  *status = 0;
}

// Exchanges the ending: "/data/run1.MASTER" becomes "/data/run1.DBALL". Trailing white space is
// dropped first, and the comparison is case-sensitive. A path with another ending yields an empty
// result, which the caller treats as having no second file.
void DraStvDballPath(const char* masterPath, char* dballPath, const char* master, const char* dball) {
  std::string path = masterPath;
  while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.pop_back();
  const size_t n = std::strlen(master);
  if (path.size() < n || path.compare(path.size() - n, n, master) != 0) {
    dballPath[0] = '\0';
    return;
  }
  path.replace(path.size() - n, n, dball);
  std::memcpy(dballPath, path.c_str(), path.size() + 1);
}

// Both paths are folded before the file is opened, so a path that cannot be folded leaves no
// partial job file behind.
void DraStvWriteJobFile(int databaseId, DraStvServerRecord* server, const char* path, int* status) {
  const size_t length = std::strlen(path);
  std::vector<char> folded(length + 2 * (length / stvSrvFoldWidth) + 8);
  DraStvFoldPath(path, folded.data(), status);
  if (*status != 0) return;
  std::vector<char> dball(length + 8), dballFolded(length + 2 * (length / stvSrvFoldWidth) + 8);
  DraStvDballPath(path, dball.data(), "MASTER", "DBALL");
  const bool withDball = stvSrvReadable(dball.data());
  if (withDball) {
    DraStvFoldPath(dball.data(), dballFolded.data(), status);
    if (*status != 0) return;
  }
  FILE* f = nullptr;
  if ((*status = stvSrvOpenJobFile(server, path, &f)) != 0) return;
  // The opening quote and a comma end the first line, so the path starts on a line of its own and
  // has the full folding width.
  std::fprintf(f, "assign dbmstr%d=',\n%s' $ \n", databaseId, folded.data());
  if (withDball) std::fprintf(f, "assign dball%d=',\n%s' $ \n", databaseId, dballFolded.data());
  std::fprintf(f, "dblocate logical=dbmstr%d where(version=*) convert(highqual=%d) $ \n", databaseId, databaseId);
  // The deck follows the file-management statements. The result of closing decides the status,
  // because buffered output may fail only when it is flushed.
  stvSrvWriteDummyDeck(f);
  *status = std::fclose(f) == 0 ? 0 : 1;
}

// Holds only the dummy deck and no assign statement; the output file is assigned later, when
// DraStvImportOp2 talks to the running server.
void DraStvWriteOp2JobFile(DraStvServerRecord* server, const char* path, int* status) {
  FILE* f = nullptr;
  if ((*status = stvSrvOpenJobFile(server, path, &f)) != 0) return;
  stvSrvWriteDummyDeck(f);
  *status = std::fclose(f) == 0 ? 0 : 1;
}

// Needs the group, command, keywords and job file already set. Each step runs only if the one
// before succeeded, and any failure is reported as DRA_STV_START_FAILED after the server's
// messages are shown.
int DraStvUtilsStartServer(DraStvServerRecord* server) {
  int status = 0;
  const std::string job = std::string(server->jobFile) + server->keywords;
  const std::string command = std::string("'") + server->command + "'";
  StvApiStartServer(server->group, job.c_str(), command.c_str(), &status);
  if (status == 0) {
    int number = 0;
    StvApiLoadLibrary(server->group, StvApiCurrentContext(), "IFPL", 0, 1, &number, &status);
  }
  if (status == 0) StvApiInitSession(server->group, &status);
  if (status == 0) StvApiWait(server->group, &status);
  if (status != 0) {
    DraStvShowServerMessages("DraStvUtilsStartServer");
    return DRA_STV_START_FAILED;
  }
  // The id is drawn and the record marked as initialized only after the session has answered the
  // wait. The job file is then removed; after a failed start it stays on disk.
  server->id = ++stvSrv().counter;
  server->initialized = 1;
  std::remove(server->jobFile);
  return 0;
}

// ---- Output-file import ----

int DraStvOp2BlockClass(const char* name) {
  // Sorts by prefix, so suffixes do not matter: "GEOM1S" gives 1, "OUGV1" gives 2, "CASECC" gives
  // 0, and a name beginning with "ERRORN" gives -1. stvSrvLoadText picks the DMAP for each block
  // from this number.
  static const char* const geometry[] = {"GEOM", "EPT", "MPT", "DYNAMIC", "DIT"};
  static const char* const results[] = {"OUG", "OEF", "OES", "ONRG", "OGPFB", "OSTR", "OPG", "OQG"};
  for (const char* p : geometry)
    if (stvSrvBegins(name, p)) return 1;
  for (const char* p : results)
    if (stvSrvBegins(name, p)) return 2;
  return stvSrvBegins(name, "ERRORN") ? -1 : 0;
}

// The first matching prefix decides, so "GEOM1S" gives "GEOM1K". Without a match the argument
// itself is returned, so the result is valid only as long as that text.
const char* DraStvOp2KeyName(const char* name) {
  static const char* const pairs[][2] = {
      {"CASECC", "CASECCK"},   {"CSTM", "CSTMK"},   {"DIT", "DITK"},     {"DYNAMIC", "DYNAMICK"}, {"EDT", "EDTK"},
      {"EPT", "EPTK"},         {"GEOM1", "GEOM1K"}, {"GEOM2", "GEOM2K"}, {"GEOM3", "GEOM3K"},     {"GEOM4", "GEOM4K"},
      {"MATPOOL", "MATPOOLK"}, {"MPT", "MPTK"},     {"PCDB", "PCDBK"},   {"POSTCDB", "POSTCDBK"}, {"XYCDB", "XYCDBK"}};
  for (const auto& p : pairs)
    if (stvSrvBegins(name, p[0])) return p[1];
  return name;
}

// Tells whether a block needs a second step under another name. It returns 0 with g empty for
// GEOM2, GEOM3 and EPT, or when a begins with b. Otherwise it returns 1: a "GEOM1" with b "GEOM1X"
// puts "GEOM1" in g. With no listed prefix, g receives a whole, so it must have room for that name
// and its terminator.
int DraStvOp2GeomName(const char* a, const char* b, char* g) {
  g[0] = '\0';
  if (stvSrvBegins(a, "GEOM2") || stvSrvBegins(a, "GEOM3") || stvSrvBegins(a, "EPT") || stvSrvBegins(a, b)) return 0;
  static const char* const names[] = {"GEOM1", "GEOM4", "MPT", "DYNAMICS", "DIT"};
  const char* chosen = a;
  for (const char* n : names)
    if (stvSrvBegins(a, n)) {
      chosen = n;
      break;
    }
  std::strcpy(g, chosen);
  return 1;
}

// Narrower than class 1 of DraStvOp2BlockClass: GEOM4, MPT, DYNAMIC and DIT are not included. The
// answer decides which of the two names a block is stored under.
int DraStvIsGeomBlock(const char* name) {
  return stvSrvBegins(name, "GEOM1") || stvSrvBegins(name, "GEOM2") || stvSrvBegins(name, "GEOM3") ||
                 stvSrvBegins(name, "EPT")
             ? 1
             : 0;
}

namespace {

std::string stvSrvDmapHead(int unit) {
  char text[160];
  std::snprintf(text, sizeof text, "TYPE PARM,,I,Y,IUNIT=%d $;TYPE PARM,NDDL,CHAR8,N,ZNAME $; ZNAME='IUNIT%d' $;", unit,
                unit);
  return text;
}

}  // namespace

// Returns 0 only for a directory read whole and without a repeated first name. A damaged directory
// can return 1 with *status still 0, so callers must test both.
int DraStvReadOp2Info(char* connection, const char* directoryName, DraStvOp2Directory* directory, int* status) {
  directory->items.clear();
  std::fill(std::begin(directory->words), std::end(directory->words), 0);
  const std::string query = std::string("DATABLK=") + directoryName + " WHERE(WILDCARD=TRUE)";
  int handle = 0, count = 0;
  StvApiFindDatablock(connection, query.c_str(), &handle, &count, status);
  if (*status != 0) return 1;
  int* words = directory->words;
  StvApiDatablockHeader(connection, handle, words, status);
  if (*status != 0 || words[0] <= 0) return 1;
  StvApiOpenDatablockG(connection, handle, 'R', 'Y', status);
  if (*status != 0) return 1;
  int number = 0, read = 0;
  StvApiReadWords(connection, handle, words + 7, 12, 1, &number, &read, status);
  // A directory whose words end before its count of items is damaged.
  bool whole = *status != 0 || read == 12;
  const int n = words[1];
  // An item is five words: the first is not used, the next two hold the first name and the last
  // two the second. The loop ends at the first failed or short read.
  for (int k = 0; k < n && *status == 0 && whole; ++k) {
    int item[5] = {};
    StvApiReadWords(connection, handle, item, 5, 1, &number, &read, status);
    whole = *status != 0 || read == 5;
    if (*status == 0 && whole) directory->items.push_back({stvSrvItemName(item + 1), stvSrvItemName(item + 3)});
  }
  // The block is closed after a failed read as well, and the close status counts only if nothing
  // failed earlier.
  int closeStatus = 0;
  StvApiCloseDatablock(connection, handle, 'Y', &closeStatus);
  if (*status == 0) *status = closeStatus;
  if (*status != 0 || !whole) {
    directory->items.clear();
    return 1;
  }
  std::unordered_map<std::string, int> seen;
  int repeats = 0;
  // Adds the number of earlier occurrences, so a name that appears three times adds 0 + 1 + 2 = 3.
  // Any non-zero sum keeps DraStvImportOp2 from loading the blocks.
  for (const DraStvOp2Item& item : directory->items) repeats += seen[item.first]++;
  return repeats;
}

namespace {

// Builds one DMAP program for the whole file. The head sets HIGHQUAL to the database id, the same
// number that the dblocate statements convert to, and sends the output to MASTER or DBALL
// according to a system cell. One group of statements per directory item follows.
std::string stvSrvLoadText(int unit, const std::vector<DraStvOp2Item>& items, int databaseId) {
  std::string text = "TYPE PARM,NDDL,I,N,HIGHQUAL $;HIGHQUAL=" + std::to_string(databaseId) + " $;";
  text +=
      "TYPE PARM,NDDL,CHAR8,N,DBOFPX,DBOFP1X,IFPSCR,OUTSCR $;TYPE PARM,NDDL,CHAR8,N,DBUPOPT,TDBX $;TYPE "
      "PARM,,I,N,S316,TOMASTER $;S316=GETSYS(S316,316) $;CALL TESTBIT //S316/3/S,TOMASTER $;IF (TOMASTER = 1 ) "
      "THEN $;DBOFPX='MASTER'  $;DBOFP1X='MASTER' $;IFPSCR='MASTER' $;OUTSCR='MASTER' $;TDBX='MASTER'  "
      "$;DBUPOPT='MASTER' $;ELSE $;DBOFPX='DBALL' $;DBOFP1X='DBALL' $;IFPSCR='DBALL' $;OUTSCR='DBALL' "
      "$;TDBX='DBALL' $;DBUPOPT='DBALL' $;ENDIF $;";
  text += "TYPE PARM,,I,Y,IUNIT=" + std::to_string(unit) + " $;INPUTT2 /,,,,/-1/IUNIT $;";
  for (const DraStvOp2Item& item : items) {
    const std::string& a = item.first;
    const std::string& b = item.second;
    const std::string k = DraStvOp2KeyName(a.c_str());
    switch (DraStvOp2BlockClass(a.c_str())) {
      case -1:
        // The second name is what INPUTT2 looks for on the file, and the key name is what the
        // block is called on the server. This class gets no TYPE DB declaration, unlike the
        // others.
        text += stvSrvFormat("INPUTT2 /%s,,,,/0/IUNIT////////'%s' $;", {k, b});
        break;
      case 0:
        text += stvSrvFormat("TYPE DB %s $;INPUTT2 /%s,,,,/0/IUNIT////////'%s' $;", {k, k, b});
        break;
      case 2:
        text += stvSrvFormat(
            "TYPE DB %s $;FILE %s=APPEND $;$DELETE /%s,,,,$;INPUTT2 /%s,,,,/0/IUNIT////////'%s' $;OFPINDX /%s $;",
            {k, k, k, k, b, k});
        break;
      default: {
        char g[16] = {};
        const bool geom = DraStvIsGeomBlock(a.c_str()) != 0;
        if (DraStvOp2GeomName(a.c_str(), b.c_str(), g) == 0) {
          // The block goes straight to its final name: b for the names DraStvIsGeomBlock accepts,
          // the key name for the rest.
          const char* format =
              "TYPE DB %s $;FILE %s=APPEND $;$DELETE /%s,,,,$;INPUTT2 /%s,,,,/0/IUNIT////////'%s' $;IFPINDX /%s $;";
          text += geom ? stvSrvFormat(format, {b, b, b, b, b, b}) : stvSrvFormat(format, {k, k, k, k, b, k});
        } else {
          // Reads the block under one name, lets MAKENEW produce the other from it, deletes the
          // first and indexes the second. For a GEOM1 block, b is read and a is kept; for the
          // others, a is read into and b is kept. The argument lists follow the twelve
          // placeholders one by one, so a change to the format must change both.
          const char* format =
              "TYPE DB %s,%s $;FILE %s=APPEND $;$DELETE /%s,,,,$;INPUTT2 /%s,,,,/0/IUNIT////////'%s' $;MAKENEW "
              "%s,,,,/%s,,,,/'%s'/////'%s' $;DELETE /%s,,,,$;IFPINDX /%s $;";
          const std::string gs = g;
          text += geom ? stvSrvFormat(format, {a, b, a, a, b, b, b, a, gs, gs, b, a})
                       : stvSrvFormat(format, {a, b, b, b, a, b, a, b, gs, gs, a, b});
        }
      }
    }
  }
  text += "DBDIR $;$tabpt geom1 $;$DBDICT $;";
  return text;
}

}  // namespace

// The result is that of OPENFILE alone; a failed ASSIGN shows its messages but does not stop the
// second statement.
int DraStvAssignInputt2(char* connection, const char* path, int unit) {
  static const char* const routine = "DraStvImportOp2";
  const std::string assign =
      std::string("ASSIGN INPUTT2='") + path + "'" + " UNIT=" + std::to_string(unit) + " STATUS=OLD";
  stvSrvStatement(connection, assign.c_str(), routine);
  return stvSrvStatement(connection, ("OPENFILE  UNIT=" + std::to_string(unit)).c_str(), routine);
}

// Deletes the directory block before OP2INFO writes it. Every import uses the same block name, so
// without this the entries of an earlier file could remain.
int DraStvRunOp2Info(char* connection, int unit, const char* directoryName) {
  const std::string name = directoryName;
  return stvSrvRunDmap(connection, stvSrvDmapHead(unit) + "TYPE DB," + name + " $;DELETE /" + name +
                                       ",,,, $;OP2INFO /" + name + ",/IUNIT $;");
}

int DraStvLoadOp2Blocks(char* connection, int unit, const DraStvOp2Directory& directory, int databaseId) {
  return stvSrvRunDmap(connection, stvSrvLoadText(unit, directory.items, databaseId));
}

int DraStvDeassignInputt2(char* connection, int unit, const char* directoryName) {
  stvSrvStatement(connection, ("DEASSGIGN UNIT=" + std::to_string(unit)).c_str(), "DraStvImportOp2");
  const std::string name = directoryName;
  return stvSrvRunDmap(connection,
                       stvSrvDmapHead(unit) + "TYPE DB," + name + " $;DELETE /" + name + ",,,, $;$DBDIR $;");
}

// The steps depend on each other: the unit must be open before the directory is made, and the
// directory read before the blocks are loaded. Releasing the unit runs on every path and
// overwrites *status, so a failure of an earlier step is known only from *failed.
void DraStvImportOp2(char* connection, const char* path, int databaseId, int* failed, int* status) {
  const int unit = DRA_STV_OP2_UNIT;
  *failed = 1;
  *status = DraStvAssignInputt2(connection, path, unit);
  if (*status == 0) *status = DraStvRunOp2Info(connection, unit, stvSrvDirectory);
  DraStvOp2Directory directory;
  if (*status == 0) *failed = DraStvReadOp2Info(connection, stvSrvDirectory, &directory, status);
  if (*failed == 0 && *status == 0) {
    *status = DraStvLoadOp2Blocks(connection, unit, directory, databaseId);
    *failed = *status != 0 ? 1 : 0;
  }
  *status = DraStvDeassignInputt2(connection, unit, stvSrvDirectory);
}

// ---- Server table ----

void DraStvAddServer(const DraStvServerRecord* server, int* status) {
  DraStvServerRecord* copy = new (std::nothrow) DraStvServerRecord();
  if (!copy) return;
  // Copies only these fields; the job file name, version and buffer size stay with the working
  // record. The table owns the copy until DraStvRemoveServer or DraStvFreeServerTable deletes it.
  copy->id = server->id;
  copy->initialized = server->initialized;
  std::memcpy(copy->group, server->group, sizeof copy->group);
  std::memcpy(copy->command, server->command, sizeof copy->command);
  std::memcpy(copy->keywords, server->keywords, sizeof copy->keywords);
  stvSrv().table.push_front(copy);
  (void)status;
}

DraStvServerRecord* DraStvFindServer(int id) {
  for (DraStvServerRecord* r : stvSrv().table) {
    if (id > r->id) continue;
    return r->id == id ? r : nullptr;
  }
  return nullptr;
}

// Frees the record but does not stop the server. An unknown id is no error, and the result is 0 in
// both cases. The loop must end after the erase, which invalidates the iterator.
int DraStvRemoveServer(int id) {
  auto& table = stvSrv().table;
  for (auto it = table.begin(); it != table.end(); ++it)
    if ((*it)->id == id) {
      delete *it;
      table.erase(it);
      break;
    }
  return 0;
}

// The records stay in the table, marked as not initialized. Clearing the flag of the working
// record makes the next DraStvInitServer start a new server instead of using the stopped one.
void DraStvStopAllServers() {
  for (DraStvServerRecord* r : stvSrv().table) {
    int status = 0;
    StvApiStopServer(r->group, &status);
    r->initialized = 0;
  }
  stvSrv().working.initialized = 0;
}

// Does not stop anything, so DraStvStopAllServers has to run first while the records still hold
// the group names. The id counter is kept, and later servers continue the numbering.
void DraStvFreeServerTable() {
  StvServerState& s = stvSrv();
  for (DraStvServerRecord* r : s.table) delete r;
  s.table.clear();
  DraStvServerRecord& w = s.working;
  std::memset(w.group, 0, sizeof w.group);
  std::memset(w.jobFile, 0, sizeof w.jobFile);
  std::memset(w.command, 0, sizeof w.command);
  std::memset(w.keywords, 0, sizeof w.keywords);
  w.initialized = 0;
}

int DraStvServerCount() { return static_cast<int>(stvSrv().table.size()); }

// Writes nothing without a dump file. DraStvInitServer clears that file when it ends, so it
// usually has to be set again with DraStvSetServerDump before this call.
void DraStvDumpServerTable() {
  FILE* dump = stvSrv().dump;
  if (!dump) return;
  std::fprintf(dump, "************** Server Table ***********\n");
  std::fprintf(dump, "Number of Server enbtries = %d\n", DraStvServerCount());
  for (const DraStvServerRecord* r : stvSrv().table) {
    std::fprintf(dump, " server Group name = \"%.8s\"\n", r->group);
    std::fprintf(dump, " server Command = \"%s\"\n", r->command);
    std::fprintf(dump, " server keywords = \"%s\"\n", r->keywords);
    std::fprintf(dump, " server Initialized { 1 - Yes, 0 - NO } = \"%d\"\n", r->initialized);
  }
}

// Uses a flush as the test of the server; either status word being non-zero gives 1.
// stvSrvBuildTables returns this as the final result of an attachment.
int DraStvCheckServer(DraStvServerRecord* server) {
  int a = 0, b = 0;
  StvApiFlush(server->group, -1, &a, &b);
  return a != 0 || b != 0 ? 1 : 0;
}

void DraStvShowServerMessages(const char* routine) { DraStvPrintServerMessages("DUMMY", routine); }
