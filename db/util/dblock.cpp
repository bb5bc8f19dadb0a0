// Database access lock.
#include "db/util/dblock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/util/dbmsg.h"
#include "utilities/io/textunit.h"

namespace {

// The environment entry; its last character is rewritten with the setting.
char lockEnvEntry[] = "KV8_ENABLE_NFS_DB_ACCESS=X";
// 1 when network-file access is enabled, else 0; lockReadSetting must run before it is used.
int lockNfsAccess = 0;
bool lockNfsRead = false;

void lockPublish() {
  // sizeof counts the terminator, so minus 2 lands on the final X. putenv keeps a pointer to this
  // array instead of copying it, which is why the array is static.
  lockEnvEntry[sizeof lockEnvEntry - 2] = lockNfsAccess ? 'Y' : 'N';
  (void)::putenv(lockEnvEntry);
}

void lockReadSetting() {
  if (lockNfsRead) return;
  lockNfsRead = true;
  const char* v = std::getenv("KV8_ENABLE_NFS_DB_ACCESS");
  // strchr also matches the terminator, so an empty value needs the separate test: "yes" gives 1,
  // "no" and "" give 0.
  lockNfsAccess = v && std::strchr("1YyTt", v[0]) && v[0] != '\0' ? 1 : 0;
  lockPublish();
}

// Exclusive lock over the whole file, retried for about a second.
bool lockWholeFile(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    // F_SETLK returns at once when another process holds the lock, hence the sleep and retry: ten
    // tries of 100 ms.
    if (::fcntl(fd, F_SETLK, &fl) == 0) return true;
    ::usleep(100000);
  }
  return false;
}

void lockRelease(int fd) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  (void)::fcntl(fd, F_SETLK, &fl);
}

}  // namespace

void DbSetNfsDbAccess(int flag) {
  // The environment is read first; otherwise the first later read would replace the flag set here.
  lockReadSetting();
  lockNfsAccess = flag ? 1 : 0;
  lockPublish();
}

int DbGetNfsDbAccess() {
  lockReadSetting();
  return lockNfsAccess;
}

int dbAbsolutePath(const char* path, char* buffer, int size) {
  if (!path || !buffer || size <= 0) return DB_STS_PATH_TOO_LONG;
  std::string dir, name;
  if (const char* slash = std::strrchr(path, '/')) {
    dir.assign(path, static_cast<size_t>(slash - path));
    // For "/a.db" the part before the slash is empty, and the directory is the root.
    if (dir.empty()) dir = "/";
    name = slash + 1;
  } else {
    dir = ".";
    name = path;
  }
  char resolved[PATH_MAX];
  // Just the directory has to exist; the file itself may be missing.
  if (!::realpath(dir.c_str(), resolved)) return DB_STS_PATH_DIRECTORY;
  std::string out = resolved;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  // The extra 1 is the terminator: a path of 1023 characters just fits 1024 bytes.
  if (static_cast<int>(out.size()) + 1 > size) return DB_STS_PATH_TOO_LONG;
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return 0;
}

int DbCheckFileAccess(const char* path) {
  if (!DbGetNfsDbAccess()) return 0;
  char absolute[1024];
  if (dbAbsolutePath(path, absolute, sizeof absolute) != 0) return DB_STS_LOCK_PATH;
  const std::string lockName = std::string(absolute) + "_m";
  const char* args[1] = {path};
  struct stat st;
  if (::stat(lockName.c_str(), &st) == 0) {
    (void)dbMsgReport(DB_MSG_LOCK_EXISTS, 1, 1, args);
    const int fd = ::open(lockName.c_str(), O_RDWR);
    if (fd < 0) return DB_STS_LOCK_HELD;
    // A lock that cannot be had within the retries means the file is in use. One that can be had
    // marks a leftover, which is removed and written anew below.
    if (!lockWholeFile(fd)) {
      ::close(fd);
      return DB_STS_LOCK_HELD;
    }
    lockRelease(fd);
    ::close(fd);
  } else {
    (void)dbMsgReport(DB_MSG_LOCK_CREATED, 1, 1, args);
  }
  (void)::unlink(lockName.c_str());
  int unit = 0;
  if (TextOpen(lockName.c_str(), "NW", nullptr, nullptr, &unit) != 0) return DB_STS_LOCK_PATH;
  std::FILE* f = TextUnitStream(unit);
  // fprintf only fills the stream's buffer, so the flush makes a write error show here.
  const bool written = f && std::fprintf(f, "%s\n", path) >= 0 && std::fflush(f) == 0 && !std::ferror(f);
  // Closed in a statement of its own, so the unit is closed even when the write failed.
  const bool closed = TextClose(unit, "") == 0;
  return written && closed ? 0 : DB_STS_LOCK_PATH;
}
