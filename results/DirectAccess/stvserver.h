// Solver server start-up of the structural-solver client: the server's
// command line, its job file, the attachment of further solver databases
// to a running server, the loading of an output file into it by generated
// control text, and the table of started servers.
#pragma once

#include <string>
#include <vector>

#include <cstdio>

constexpr int DRA_STV_JOB_TEXT = 256;

struct DraStvServerRecord {
  int id = 0;
  char group[8] = {};
  char jobFile[DRA_STV_JOB_TEXT] = {};
  char command[DRA_STV_JOB_TEXT] = {};
  char keywords[DRA_STV_JOB_TEXT] = {};
  int initialized = 0;
  float version = 0.0f;
  int bufferSize = 0;
};

// The solver database's description that the installation check fills.
struct DraStvDbsetInfo {
  int bufferSize = 0;
  int versionMajor = 0;
  int versionMinor = 0;
  // Word length (0 32-bit, 1 64-bit), byte order (0 big-, 1 little-endian)
  // and numeric format (0 IEEE, 1 CRAY, 2 IBM, 3 VAX) of the running
  // platform and of the database.
  int platformWordLength = 0;
  int platformByteOrder = 0;
  int platformNumericFormat = 0;
  int wordLength = 0;
  int byteOrder = 0;
  int numericFormat = 0;
  int model = 0;
  int master = 1;  // 1 for the MASTER file of a database
  int date[3] = {};
  int time[3] = {};  // hours, minutes, seconds
  // The logical name; the creating machine's text starts 14 characters in.
  char logicalName[64] = {};
};

// Statuses of the start-up.
constexpr int DRA_STV_EMPTY_COMMAND = 400004;
constexpr int DRA_STV_SERVER_RUNNING = 400006;
constexpr int DRA_STV_OP2_REFUSED = 400008;
constexpr int DRA_STV_COMMAND_UNREADABLE = 4012370;
constexpr int DRA_STV_VERSION_TOO_OLD = 4012376;
constexpr int DRA_STV_START_FAILED = 4012377;
constexpr int DRA_STV_BUFFER_TOO_SMALL = 4012380;
constexpr int DRA_STV_OP2_FAILED = 4012381;
constexpr int DRA_STV_OP2_UNIT = 25;

// Checks a solver database file and fills its description: 0 valid, 1
// valid in a foreign numeric format, other codes for failures.
typedef int (*DraStvDbsetCheck)(const char* path, DraStvDbsetInfo* info);
// Builds the datablock lists, element-type tables and step table of one
// attached database; 0 on success.
typedef int (*DraStvTableBuilder)(DraStvServerRecord* server, int databaseId);
// A check is installed by the solver-database reader; a builder replaces
// the client's own table building (the dictionary scan of the state data).
void DraStvSetDbsetCheck(DraStvDbsetCheck check);
void DraStvSetTableBuilder(DraStvTableBuilder builder);

// Checks the solver database through the installed check; without one it
// reports that it should never be reached and returns the printed count.
int Check_DBset(const char* path, DraStvDbsetInfo* info);

// The built-in solver executable used when no command is given.
const char* DraStvDefaultCommand();

// The working server record.
DraStvServerRecord* DraStvWorkingServer();

int DraStvInitServer(const char* path, int op2, int bufferSize, const int* versionPair, const char* command,
                     const char* memory, int* database);
int DraStvStartDbsetServer(DraStvServerRecord* server, const char* path, int* status);
int DraStvStartOp2Server(DraStvServerRecord* server, const char* path, int* database, int* status);
int DraStvInitDatabase(DraStvServerRecord* server, const char* path, int databaseId);
int check_stavrik_command(DraStvServerRecord* server);
int get_stavrik_buffsize(DraStvServerRecord* server);
void DraStvWriteJobFile(int databaseId, DraStvServerRecord* server, const char* path, int* status);
void DraStvWriteOp2JobFile(DraStvServerRecord* server, const char* path, int* status);
// `text` must hold the folded path: strlen(path) + 2 x (strlen / 71) + 1.
void DraStvFoldPath(const char* path, char* text, int* status);
void DraStvDballPath(const char* masterPath, char* dballPath, const char* master, const char* dball);
int DraStvUtilsStartServer(DraStvServerRecord* server);

// Output-file import, always on unit 25.
void DraStvImportOp2(char* connection, const char* path, int databaseId, int* failed, int* status);
// One item of the output file's directory: its first and second names, each
// cut at its first blank.
struct DraStvOp2Item {
  std::string first;
  std::string second;
};
// The directory the information run leaves: its header (word 1 the item
// count), the 12 words read into words 7 to 18, and the items.
struct DraStvOp2Directory {
  int words[20] = {};
  std::vector<DraStvOp2Item> items;
};
// The steps of the import: the file assigned and opened on the unit (the
// open's status); the information run into the directory datablock; the
// directory read (the number of items whose first names repeat, or 1 when
// it is empty, unreadable or shorter than its count); the load text run;
// the unit given back and the directory deleted (that run's status).
int DraStvAssignInputt2(char* connection, const char* path, int unit);
int DraStvRunOp2Info(char* connection, int unit, const char* directoryName);
int DraStvReadOp2Info(char* connection, const char* directoryName, DraStvOp2Directory* directory, int* status);
int DraStvLoadOp2Blocks(char* connection, int unit, const DraStvOp2Directory& directory, int databaseId);
int DraStvDeassignInputt2(char* connection, int unit, const char* directoryName);
int DraStvOp2BlockClass(const char* name);
const char* DraStvOp2KeyName(const char* name);
int DraStvOp2GeomName(const char* a, const char* b, char* g);
int DraStvIsGeomBlock(const char* name);

// ---- Server table ----
void DraStvAddServer(const DraStvServerRecord* server, int* status);
DraStvServerRecord* DraStvFindServer(int id);
int DraStvRemoveServer(int id);
void DraStvStopAllServers();
void DraStvFreeServerTable();
void DraStvDumpServerTable();
int DraStvServerCount();
int DraStvCheckServer(DraStvServerRecord* server);
void DraStvShowServerMessages(const char* routine);
// The server module dump (null until a traced routine sets it).
FILE* DraStvServerDump();
void DraStvSetServerDump(FILE* dump);
