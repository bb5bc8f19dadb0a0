// Message text lookup. Codes 1 to 10000 (and below -1) are system error
// numbers; other texts come from the message database (binary: int32 count,
// then count pairs (int32 code, int32 offset) in ascending code order, and at
// each offset an int16 length and the text; little-endian) and then from the
// user message file (text: a line starting with a number starts a message,
// unnumbered lines continue it, "#" lines are comments), whose texts are
// read once when it is opened and kept until MsgCloseFiles.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/os.h"

#include "utilities/io/filename.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/message/msg_internal.h"

namespace {

struct MsgIndexEntry {
  int32_t code;
  int32_t offset;
};

// Message database.
FILE* msgDbFile = nullptr;
std::string msgDbName;  // name used in error texts
MsgIndexEntry* msgDbIndex = nullptr;
int msgDbCount = -1;  // -1: index not read yet
long msgDbSize = 0;
int msgDbLastLength = 0;

// User message file, and its texts by code (the first message of a code),
// read once when the file is opened.
FILE* msgUserFile = nullptr;
std::unordered_map<long, std::string> msgUserTexts;

std::string msgDefaultDirOverride;
bool msgDefaultDirSet = false;

// Directories searched after the search rules: the one set by
// MsgSetDefaultDirectory, or else the program's own directory, share/krv7zep
// of its installation prefix and the message directory of the source tree.
std::vector<std::string> msgDefaultDirectories() {
  if (msgDefaultDirSet) return {msgDefaultDirOverride};
  std::vector<std::string> dirs;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    dirs.push_back(exe.parent_path().string());
    dirs.push_back((exe.parent_path().parent_path() / "share" / "krv7zep").string());
  }
#ifdef KRV_MESSAGE_SOURCE_DIR
  dirs.emplace_back(KRV_MESSAGE_SOURCE_DIR);
#endif
  return dirs;
}

void msgPad(char* buffer, int from, int size) {
  for (int i = from; i < size; ++i) buffer[i] = ' ';
}

// fmt holds one %d for the code; name is appended as it is, whatever its length.
int msgErrorText(int size, char* buffer, const char* fmt, int code, const char* name) {
  char area[128];
  int n = std::snprintf(area, sizeof area, fmt, code);
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof area)) n = sizeof area - 1;
  std::string text(area, static_cast<size_t>(n));
  if (name) text += name;
  int c = text.size() < static_cast<size_t>(size) ? static_cast<int>(text.size()) : size;
  std::memcpy(buffer, text.data(), static_cast<size_t>(c));
  msgPad(buffer, c, size);
  return 0;
}

bool msgReadBytes(FILE* f, void* to, size_t n) { return std::fread(to, 1, n, f) == n; }

int32_t msgLe32(const unsigned char* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

bool msgReadPair(FILE* f, MsgIndexEntry& e) {
  unsigned char b[8];
  if (!msgReadBytes(f, b, 8)) return false;
  e.code = msgLe32(b);
  e.offset = msgLe32(b + 4);
  return true;
}

// Finds name with the search rules, then in the default directory; a path
// may be as long as the system allows.
// The recorded error is kept: a failed search must not replace the error
// that the message being looked up may be about.
bool msgFindFile(const std::string& name, std::string& path) {
  MsgErrorRecord saved;
  MsgGetErrorRecord(&saved);
  std::vector<char> found(PATH_MAX + 1);
  int status = UtlFindFile(name.c_str(), "RPO", static_cast<int>(found.size()), found.data());
  MsgSetErrorRecord(&saved);
  if (status == 0) {
    path = found.data();
    return true;
  }
  // A path longer than the search takes is used as it is.
  if (name.find('/') != std::string::npos) {
    if (name[0] == '~' || !FileIsFile(name.c_str())) return false;
    path = name;
    return true;
  }
  for (const std::string& dir : msgDefaultDirectories()) {
    if (dir.empty()) continue;
    std::string p = dir + "/" + name;
    if (!FileIsFile(p.c_str())) continue;
    path = p;
    return true;
  }
  return false;
}

// The value of an environment variable that names a file, uncut; empty when unset.
std::string msgEnvFile(const char* name) { return os::getEnv(name); }

// A search for the database that found nothing: the name searched for and
// when. The search runs again for another name, after MsgCloseFiles or
// MsgSetDefaultDirectory, and at most once a second otherwise, so that a
// run without a database does not search the file system for every text.
struct MsgDbMiss {
  bool set = false;
  std::string name;
  std::chrono::steady_clock::time_point at;
};
MsgDbMiss msgDbMiss;

bool msgOpenDatabase() {
  if (msgDbFile) return true;
  msgDbName = msgEnvFile("KV8_MESSAGES_DATABASE_NAME");
  if (msgDbName.empty()) msgDbName = "messages.database";
  const auto now = std::chrono::steady_clock::now();
  if (msgDbMiss.set && msgDbMiss.name == msgDbName && now - msgDbMiss.at < std::chrono::seconds(1)) return false;
  std::string path;
  if (!msgFindFile(msgDbName, path)) {
    msgDbMiss.set = true;
    msgDbMiss.name = msgDbName;
    msgDbMiss.at = now;
    return false;
  }
  msgDbMiss.set = false;
  msgDbFile = std::fopen(path.c_str(), "rb");
  if (!msgDbFile) return false;
  msgDbSize = (std::fseek(msgDbFile, 0, SEEK_END) == 0) ? std::ftell(msgDbFile) : -1;
  msgDbCount = -1;
  return true;
}

// Reads the index into memory (msgDbIndex stays null when no block could be
// allocated). False on a read error or a count that the file cannot hold.
bool msgLoadIndex() {
  if (msgDbCount >= 0) return true;
  unsigned char b[4];
  if (std::fseek(msgDbFile, 0, SEEK_SET) != 0 || !msgReadBytes(msgDbFile, b, 4)) return false;
  int32_t n = msgLe32(b);
  if (n < 0 || msgDbSize < 4 || static_cast<long long>(n) * 8 > msgDbSize - 4) return false;
  if (n > 0) {
    msgDbIndex =
        static_cast<MsgIndexEntry*>(MemAlloc(MEM_APPL_UTILS, static_cast<unsigned>(n) * 8u, __FILE__, __LINE__));
    for (int32_t i = 0; msgDbIndex && i < n; ++i) {
      if (!msgReadPair(msgDbFile, msgDbIndex[i])) {
        MemFree(MEM_APPL_UTILS, msgDbIndex, __FILE__, __LINE__);
        msgDbIndex = nullptr;
        return false;
      }
    }
  }
  msgDbCount = n;
  return true;
}

// Offset of the code's text: 1 found, 0 absent, -1 read error.
int msgFindOffset(int code, int32_t* offset) {
  if (msgDbIndex) {
    int lo = -1, hi = msgDbCount;
    while (hi - lo >= 2) {
      int mid = (lo + hi) / 2;
      if (msgDbIndex[mid].code < code)
        lo = mid;
      else
        hi = mid;
    }
    if (hi < msgDbCount && msgDbIndex[hi].code == code) {
      *offset = msgDbIndex[hi].offset;
      return 1;
    }
    return 0;
  }
  // No copy of the index: read it pair by pair.
  if (std::fseek(msgDbFile, 4, SEEK_SET) != 0) return -1;
  for (int i = 0; i < msgDbCount; ++i) {
    MsgIndexEntry e;
    if (!msgReadPair(msgDbFile, e)) return -1;
    if (e.code >= code) {
      if (e.code != code) return 0;
      *offset = e.offset;
      return 1;
    }
  }
  return 0;
}

// Text at an offset of the database: its length, or -1 on a read error.
int msgReadText(int32_t offset, int size, char* buffer) {
  unsigned char b[2];
  if (offset < 0 || std::fseek(msgDbFile, offset, SEEK_SET) != 0 || !msgReadBytes(msgDbFile, b, 2)) return -1;
  int len = static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
  msgDbLastLength = len;
  if (len < 0) len = 0;
  int n = len < size ? len : size;
  if (n > 0 && !msgReadBytes(msgDbFile, buffer, static_cast<size_t>(n))) return -1;
  msgPad(buffer, n, size);
  return len;
}

bool msgOpenUserFile(std::string& failure) {
  if (msgUserFile) return true;
  std::string path = msgEnvFile("KV8_USER_MESSAGES");
  if (path.empty() && !msgFindFile("user_messages.database", path)) return false;
  msgUserFile = std::fopen(path.c_str(), "rb");
  if (!msgUserFile) {
    failure = path;
    return false;
  }
  return true;
}

bool msgReadLine(FILE* f, std::string& line) {
  line.clear();
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, f)) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') return true;
  }
  return !line.empty();
}

// One segment of a user message: newlines become blanks, surrounding white
// space is removed and backslash sequences are replaced.
std::string msgCleanSegment(const std::string& raw) {
  std::string s = raw;
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  size_t b = s.find_first_not_of(" \t\f\v");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\f\v");
  s = s.substr(b, e - b + 1);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out += n == 'n' ? '\n' : n == 't' ? '\t' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool msgLineStartsMessage(const std::string& line, long* number, size_t* textStart) {
  if (line.empty() || line[0] < '0' || line[0] > '9') return false;
  size_t i = 0;
  long v = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    if (v < 100000000000L) v = v * 10 + (line[i] - '0');
    ++i;
  }
  *number = v;
  *textStart = i;
  return true;
}

bool msgSkippedLine(const std::string& line) {
  return line.empty() || line[0] == '\n' || line[0] == '#' || line == "\r\n" || line == "\r";
}

// Reads every message of the user message file: a numbered line starts a
// message, the unnumbered lines after it are further pieces of its text.
void msgReadUserTexts() {
  msgUserTexts.clear();
  msgDbMiss.set = false;
  std::rewind(msgUserFile);
  std::string line, text;
  long current = 0;
  bool inMessage = false;
  const auto keep = [&] {
    if (inMessage) msgUserTexts.emplace(current, text);
  };
  while (msgReadLine(msgUserFile, line)) {
    if (msgSkippedLine(line)) continue;
    long number = 0;
    size_t start = 0;
    if (msgLineStartsMessage(line, &number, &start)) {
      keep();
      current = number;
      inMessage = true;
      text = msgCleanSegment(line.substr(start));
      continue;
    }
    if (!inMessage) continue;
    std::string segment = msgCleanSegment(line);
    if (segment.empty()) continue;
    if (!text.empty()) text += ' ';
    text += segment;
  }
  keep();
}

// User message lookup. *opened tells whether a user message file was read.
int msgUserLookup(int code, int size, char* buffer, bool* opened) {
  *opened = false;
  std::string failure;
  const bool wasOpen = msgUserFile != nullptr;
  if (!msgOpenUserFile(failure)) {
    if (!failure.empty())
      return msgErrorText(size, buffer, "Message %d, Error opening secondary message file ", code, failure.c_str());
    return msgErrorText(size, buffer, "Message %d not found in message file(s)", code, nullptr);
  }
  *opened = true;
  if (!wasOpen) msgReadUserTexts();
  const auto found = msgUserTexts.find(code);
  if (found == msgUserTexts.end())
    return msgErrorText(size, buffer, "Message %d not found in message file(s)", code, nullptr);
  const std::string& text = found->second;
  // The full length, as for the database, so that callers can grow their buffer.
  int len = static_cast<int>(text.size());
  int n = len < size ? len : size;
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  msgPad(buffer, n, size);
  return len;
}

int msgDatabaseLookup(int code, int size, char* buffer) {
  if (!msgOpenDatabase()) {
    // Without a database the user message file still answers.
    bool opened = false;
    int n = msgUserLookup(code, size, buffer, &opened);
    if (opened) return n;
    return msgErrorText(size, buffer, "Message %d, could not open ", code, msgDbName.c_str());
  }
  if (!msgLoadIndex()) return msgErrorText(size, buffer, "Message %d, read error on ", code, msgDbName.c_str());
  int32_t offset = 0;
  int where = msgFindOffset(code, &offset);
  if (where < 0) return msgErrorText(size, buffer, "Message %d, read error on ", code, msgDbName.c_str());
  if (where == 0) {
    bool opened = false;
    return msgUserLookup(code, size, buffer, &opened);
  }
  int len = msgReadText(offset, size, buffer);
  if (len < 0) return msgErrorText(size, buffer, "Message %d, read error on ", code, msgDbName.c_str());
  return len;
}

}  // namespace

void UtlErrnoText(int errnum, int size, char* buffer) {
  if (size < 0 || !buffer) return;
  char tmp[64];
  const char* t = std::strerror(errnum);
  if (!t || !*t) {
    std::snprintf(tmp, sizeof tmp, "Unknown system errno: %d", errnum);
    t = tmp;
  }
  std::snprintf(buffer, static_cast<size_t>(size) + 1, "%s", t);
}

int MsgGetString(int code, int size, char* buffer) {
  if (!buffer || size < 1) return 0;
  if (code == -1)
    code = MSG_CODE_MINUS_ONE;
  else if (code == 0)
    code = MSG_CODE_ZERO;
  if ((code >= 1 && code <= 10000) || code < -1) {
    // The text is at most size - 1 characters plus its terminator.
    UtlErrnoText(code, size - 1, buffer);
    int len = static_cast<int>(std::strlen(buffer));
    msgPad(buffer, len, size);
    return len;
  }
  return msgDatabaseLookup(code, size, buffer);
}

int MsgGetStringF(const int* code, char* buffer, const int* size) {
  if (!code || !size) return 0;
  return MsgGetString(*code, *size, buffer);
}

int MsgClassOf(int code) { return (code / 1000000) * 1000000; }

int MsgTypeName(int type, int size, char* buffer) {
  if (!buffer || size < 1) return 0;
  int code;
  switch (type) {
    case 1:
      code = 10002;
      break;
    case 2:
    case 7:
      code = 10003;
      break;
    case 3:
      code = 10005;
      break;
    case 4:
      code = 10004;
      break;
    default:
      code = (type & 0xff) == 5 ? 10006 : (type & 0xff) == 6 ? 10007 : 10008;
      break;
  }
  int len = MsgGetString(code, size, buffer);
  if (len == 0) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "Unknown Type");
    return 0;
  }
  int end = size - 1;
  while (end > 0 && buffer[end - 1] == ' ') --end;
  buffer[end] = '\0';
  return len;
}

void MsgDumpAll() {
  const int width = 14, room = 242;
  std::printf("\n");
  char* a = static_cast<char*>(MemAlloc(MEM_APPL_UTILS, width + room + 1, __FILE__, __LINE__));
  if (!a) {
    std::printf("\n\nMemory allocation (a) has failed.\n\n");
    return;
  }
  if (msgOpenDatabase() && msgLoadIndex()) {
    for (int i = msgDbCount - 1; i >= 0; --i) {
      MsgIndexEntry e{};
      if (msgDbIndex) {
        e = msgDbIndex[i];
      } else if (std::fseek(msgDbFile, 4 + 8L * i, SEEK_SET) != 0 || !msgReadPair(msgDbFile, e)) {
        break;
      }
      char* line = a;
      int len = MsgGetString(e.code, room, a + width);
      int textLen = len > 0 && len < room ? len : room;
      if (len > room) {
        line = static_cast<char*>(MemAlloc(MEM_APPL_UTILS, static_cast<unsigned>(width + len + 1), __FILE__, __LINE__));
        if (!line) {
          std::printf("\n\nMemory allocation (b) has failed.\n\n");
          continue;
        }
        MsgGetString(e.code, len, line + width);
        textLen = len;
      }
      char head[32];
      std::snprintf(head, sizeof head, "%-14d", static_cast<int>(e.code));
      std::memcpy(line, head, width);
      int end = width + textLen;
      while (end > width && line[end - 1] == ' ') --end;
      line[end] = '\0';
      std::printf("%s\n", line);
      if (line != a) MemFree(MEM_APPL_UTILS, line, __FILE__, __LINE__);
    }
  }
  MemFree(MEM_APPL_UTILS, a, __FILE__, __LINE__);
  std::fflush(stdout);
}

void MsgCloseFiles() {
  if (msgDbFile) std::fclose(msgDbFile);
  if (msgUserFile) std::fclose(msgUserFile);
  msgDbFile = msgUserFile = nullptr;
  msgUserTexts.clear();
  msgDbMiss.set = false;
  if (msgDbIndex) MemFree(MEM_APPL_UTILS, msgDbIndex, __FILE__, __LINE__);
  msgDbIndex = nullptr;
  msgDbCount = -1;
  msgDbSize = 0;
}

void MsgSetDefaultDirectory(const char* directory) {
  msgDbMiss.set = false;
  msgDefaultDirSet = directory != nullptr;
  msgDefaultDirOverride = directory ? directory : "";
}

int MsgLastTextLength() { return msgDbLastLength; }
