// The entry into the structural-solver client: attaching a solver database
// or output file through a solver server, with the database check, the
// solver command and server memory, the model and state-data reads, and
// releasing it again.
#pragma once

struct DraJobParams;

// Statuses of an attachment.
constexpr int DRA_STV_DBSET_REFUSED = 4012375;
constexpr int DRA_STV_NO_LOAD_CASE = 4012379;
constexpr int DRA_STV_NOT_MASTER = 99;

// *database the client database entry, *status 0 on success.
void DraStvConnect(const char* path, const DraJobParams* params, int* database, int* status);
// Attaches a database without reading it and gives the server's run-time
// environment text (256 characters); the status.
int DraStvConServer(const char* path, int* database, char* environment);
int DraStvReleaseDatabase(int database);

// The solver command (256 characters) from DRASTV_POST_STVRCMD, else
// TKVK_STAVRIK_SERVER, else empty; 0.
int SetStavrikCommand(const char* version, char* command);
// The solver command of a settings file: the key "ACommand<version>" (a
// version above 2000) or "ACommandStvServer" of its section "Stavrik", and
// "ACommandStvServer" when the first is empty; the command stays empty
// when the file cannot be read.
int DraStvSettingsCommand(const char* path, const char* version, char* command);
// The value of a key in a section of a settings file ("[section]" lines,
// "key = value" lines, names compared without case, ';' and '#' comment
// lines), at most size - 1 characters; its length, 0 and an empty value
// when the file, the section or the key is missing.
int DraStvReadSettingsValue(const char* path, const char* section, const char* key, char* value, int size);
// The server memory (32 characters): DRASTV_STVR_MEM, else ten megabytes
// per 8192 words of buffer, at least 20; 0.
int estimate_memory(char* memory, int bufferSize);
// 0 for a usable MASTER database (version and buffer size given back), 99
// for another file of a database, else the check's code; the description
// and any explanation are reported as message 4012374.
int DraStvCheckDbset(const char* path, int* version, int* bufferSize);
// 1 when the file's first four records are those of a solver output file.
int DraStvIsOp2File(const char* path);
// The grids, elements and then, when both datablocks were there, the
// coordinate frames; 0, or 1 without the model datablocks.
int DraStvReadModel();
