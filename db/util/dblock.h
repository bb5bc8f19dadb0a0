// Database access lock: with network-file access enabled, a lock file beside
// the database (its absolute path + "_m") is tested with an exclusive
// byte-range lock and rewritten before a second database is opened.
#pragma once

constexpr int DB_STS_LOCK_PATH = 13000221;
constexpr int DB_STS_LOCK_HELD = 13000223;
constexpr int DB_MSG_LOCK_CREATED = 13000222;
constexpr int DB_MSG_LOCK_EXISTS = 13000225;
constexpr int DB_STS_PATH_DIRECTORY = 8103013;
constexpr int DB_STS_PATH_TOO_LONG = 8103014;

// 0 when the file may be used; 13000221 or 13000223.
int DbCheckFileAccess(const char* path);
// Network-access setting, read once from KV8_ENABLE_NFS_DB_ACCESS (a value
// beginning with 1, Y, y, T or t enables it); the environment always shows
// the setting as Y or N.
void DbSetNfsDbAccess(int flag);
int DbGetNfsDbAccess();
// Absolute path of a file: the real path of its directory, a separator and
// the file name. 0, 8103013 or 8103014.
int dbAbsolutePath(const char* path, char* buffer, int size);
