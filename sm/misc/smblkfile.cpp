// Block files of compiled script functions: the operating-system file table,
// the block-file entries with their in-memory headers and the shared
// least-recently-used cache of block buffers.
#include "sm/misc/smblkfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "utilities/io/filename.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"

namespace {

constexpr int SM_BLK_BYTES = SM_BLK_WORDS * 4;
constexpr int SM_BLK_HEADER_WORDS = SM_BLK_HEADER_BYTES / 4;

// One open descriptor. A block number times blockBytes gives the file offset, and name keeps the
// path actually opened, for error messages and for deletion at close.
struct SmOsFile {
  int inUse = 0;
  int fd = -1;
  int blockBytes = 0;
  char name[256] = {};
};

// The position counts from the start of the file, header included, with byte kept between 0 and 3.
// The header here is the working copy; it reaches the file only through block 0 of the cache. Its
// words are 0 version, 1 kind, 2 data length in bytes, 3 last word index of the file, 7 to 11
// caller words, 12 creation time, 16 modification time and 20 title.
struct SmBlkEntry {
  int osIndex = -1;
  int access = 0;  // 1 read, 2 write; 0 free
  int word = 0;    // position: word index in the file
  int byte = 0;    // byte within the word
  int modified = 0;
  int byteRounding = 0;
  std::int32_t header[SM_BLK_HEADER_WORDS] = {};
};

// A buffer is identified by its entry and block together. An unused one has used 0, below every
// clock value handed out, so it is taken before a loaded block is evicted.
struct SmBlkBuffer {
  int entry = -1;
  int block = -1;
  int dirty = 0;
  unsigned long long used = 0;  // larger: used more recently
  std::int32_t words[SM_BLK_WORDS] = {};
};

struct SmBlkState {
  SmOsFile os[SM_OS_MAX_FILES];
  SmBlkEntry entries[SM_BLK_MAX_FILES];
  SmBlkBuffer cache[SM_BLK_CACHE_BUFFERS];
  unsigned long long clock = 0;
};

SmBlkState& smBlk() {
  static SmBlkState state;
  return state;
}

// c must be an upper-case letter; the lower-case form in letters matches too. Null letters match
// nothing.
bool smBlkHasLetter(const char* letters, char c) {
  for (; letters && *letters; ++letters)
    if (*letters == c || *letters == c + ('a' - 'A')) return true;
  return false;
}

SmOsFile* smOsEntry(int index) {
  if (index < 0 || index >= SM_OS_MAX_FILES || !smBlk().os[index].inUse) return nullptr;
  return &smBlk().os[index];
}

SmBlkEntry* smBlkEntry(int entry) {
  if (entry < 0 || entry >= SM_BLK_MAX_FILES || smBlk().entries[entry].access == 0) return nullptr;
  return &smBlk().entries[entry];
}

// The 14 digits are followed by two zero bytes, so the stamp reads as a terminated text within its
// four header words.
void smBlkStamp(char* digits16) {
  char digits[15] = {};
  UtlDateDigits(digits);
  std::memset(digits16, 0, 16);
  std::memcpy(digits16, digits, 14);
}

// A buffer can be dirty although its file was opened without write access, because SmBlkGetPage
// marks zero-filled blocks; such a buffer is dropped without a write. The entry must still be in
// use here, since its access bits and file index are needed.
int smBlkWriteBack(SmBlkBuffer& b) {
  if (!b.dirty || b.entry < 0) return 0;
  SmBlkEntry& e = smBlk().entries[b.entry];
  b.dirty = 0;
  if (!(e.access & 2)) return 0;
  return SmOsFileWriteBlock(e.osIndex, b.block, SM_BLK_WORDS, b.words);
}

// The words of the block, loaded into the cache.
std::int32_t* smBlkPage(int entry, int block, int* status) {
  // The pointer holds only until a later page request reuses the buffer. A non-null result can
  // come with a non-zero status, so callers look at both.
  int index = -1;
  *status = SmBlkGetPage(entry, block, &index);
  if (index < 0) return nullptr;
  return smBlk().cache[index].words;
}

// Copies header words into block 0 and marks it dirty.
int smBlkPutHeader(int entry) {
  int status = 0;
  std::int32_t* words = smBlkPage(entry, 0, &status);
  if (!words) return status;
  SmBlkEntry& e = smBlk().entries[entry];
  // The copy must follow the page request: for a new file that request raises header word 3 from
  // -1 to the end of block 0, and the copied header has to contain the new value.
  std::memcpy(words, e.header, SM_BLK_HEADER_BYTES);
  for (SmBlkBuffer& b : smBlk().cache)
    if (b.entry == entry && b.block == 0) b.dirty = 1;
  return 0;
}

// Goes on after a failure so that the remaining dirty buffers are still written; the first failure
// is the one returned.
int smBlkWriteAll(int entry) {
  int first = 0;
  for (SmBlkBuffer& b : smBlk().cache) {
    if (b.entry != entry) continue;
    const int status = smBlkWriteBack(b);
    if (status && !first) first = status;
  }
  return first;
}

// Copies n bytes between the file at the entry's position and memory,
// advancing the position byte by byte through the pages.
int smBlkTransfer(int entry, int n, unsigned char* memory, bool write) {
  SmBlkEntry& e = smBlk().entries[entry];
  while (n > 0) {
    // Each pass stops at a block edge. With the position on the last word of a block and n = 10,
    // the first pass moves 4 bytes, and the second moves 6 from the start of the next block,
    // ending at its word 1, byte 2.
    const int block = e.word / SM_BLK_WORDS;
    const int inBlock = (e.word % SM_BLK_WORDS) * 4 + e.byte;
    int chunk = SM_BLK_BYTES - inBlock;
    if (chunk > n) chunk = n;
    int status = 0;
    std::int32_t* words = smBlkPage(entry, block, &status);
    if (!words) return status ? status : SM_OS_STS_READ_FAILED;
    if (status > 0) return status;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(words) + inBlock;
    if (write) {
      std::memcpy(bytes, memory, static_cast<size_t>(chunk));
      // Without the mark, the buffer would be reused or released without its new bytes reaching
      // the file.
      for (SmBlkBuffer& b : smBlk().cache)
        if (b.entry == entry && b.block == block) b.dirty = 1;
    } else {
      std::memcpy(memory, bytes, static_cast<size_t>(chunk));
    }
    memory += chunk;
    n -= chunk;
    const int at = inBlock + chunk;
    e.word = block * SM_BLK_WORDS + at / 4;
    e.byte = at % 4;
  }
  return 0;
}

// Word 5, byte 2 becomes word 6, byte 0; a position already on a word boundary stays.
void smBlkRoundUp(SmBlkEntry& e) {
  if (e.byte > 0) {
    ++e.word;
    e.byte = 0;
  }
}

// After a write: the end of data rises to the position, counted in words.
void smBlkNoteWrite(SmBlkEntry& e) {
  e.modified = 1;
  // A partly filled word counts as whole: after 10 bytes of data the length is 12. It only ever
  // rises, so rewriting earlier data does not shorten the file.
  const int end = (e.word + (e.byte > 0 ? 1 : 0)) * 4 - SM_BLK_HEADER_BYTES;
  if (end > e.header[2]) e.header[2] = end;
}

int smBlkBytes(int entry, int n, unsigned char* memory, bool write) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e || (write && !(e->access & 2))) return SM_BLK_STS_NOT_OPEN;
  if (n <= 0) return 0;
  int status = 0;
  // Works in three steps: finish the current word, move whole words, then the rest. From byte 3
  // with n = 10 the steps move 1, 8 and 1 bytes.
  if (e->byte > 0) {
    int k = 4 - e->byte;
    if (k > n) k = n;
    status = smBlkTransfer(entry, k, memory, write);
    memory += k;
    n -= k;
  }
  // With byteRounding set, this step runs even when nothing is left, to move off a partly used
  // word: 2 bytes from byte 1 end at byte 3 without rounding, and at the next word with it.
  if (!status && (n >= 4 || e->byteRounding)) {
    smBlkRoundUp(*e);
    const int whole = n / 4 * 4;
    status = smBlkTransfer(entry, whole, memory, write);
    memory += whole;
    n -= whole;
  }
  if (!status && n > 0) status = smBlkTransfer(entry, n, memory, write);
  if (write) smBlkNoteWrite(*e);
  return status;
}

int smBlkWords(int entry, int n, unsigned char* memory, bool write) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e || (write && !(e->access & 2))) return SM_BLK_STS_NOT_OPEN;
  // Word transfers start on a word boundary, and the position is aligned even when n is 0 or less.
  smBlkRoundUp(*e);
  if (n <= 0) return 0;
  const int status = smBlkTransfer(entry, n * 4, memory, write);
  if (write) smBlkNoteWrite(*e);
  return status;
}

}  // namespace

// ---- operating-system files ----------------------------------------------------

int SmOsFileOpen(const char* name, const char* letters, int words, int* index, long long* size) {
  if (index) *index = -1;
  if (size) *size = 0;
  SmBlkState& s = smBlk();
  int slot = -1;
  for (int i = 0; i < SM_OS_MAX_FILES && slot < 0; ++i)
    if (!s.os[i].inUse) slot = i;
  if (slot < 0) return SM_OS_STS_NO_ENTRY;
  const bool isNew = smBlkHasLetter(letters, 'N'), isOld = smBlkHasLetter(letters, 'O');
  const bool read = smBlkHasLetter(letters, 'R'), write = smBlkHasLetter(letters, 'W');
  int flags = 0;
  // N alone creates or empties the file and opens it for both reading and writing, whatever R and
  // W say. With O present the file must exist, and R or W is required.
  if (isNew && !isOld) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  } else if (isOld && (read || write)) {
    flags = read && write ? O_RDWR : (read ? O_RDONLY : O_WRONLY);
  } else {
    return SM_OS_STS_BAD_MODE;
  }
  // The search takes only the letters of the file-name rules.
  char options[4] = {};
  int k = 0;
  if (isNew) options[k++] = 'N';
  if (isOld) options[k++] = 'O';
  if (smBlkHasLetter(letters, 'P')) options[k++] = 'P';
  char path[256] = {};
  // When the search finds nothing, the name is tried as given, so that open itself decides and
  // supplies the error code.
  if (UtlFindFile(name, options, sizeof path, path) != 0 || !path[0]) {
    std::snprintf(path, sizeof path, "%s", name ? name : "");
  }
  const int fd = ::open(path, flags, 0644);
  if (fd < 0) {
    UtlSetError(SM_OS_STS_OPEN_FAILED, errno, path);
    return SM_OS_STS_OPEN_FAILED;
  }
  SmOsFile& f = s.os[slot];
  f.inUse = 1;
  f.fd = fd;
  f.blockBytes = words > 0 ? words * 4 : 8192;
  std::snprintf(f.name, sizeof f.name, "%s", path);
  if (size && !(isNew && !isOld)) {
    struct stat st;
    if (::fstat(fd, &st) == 0) *size = static_cast<long long>(st.st_size);
  }
  if (index) *index = slot;
  return 0;
}

int SmOsFileReadBlock(int index, int block, int words, void* buffer, int* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  SmOsFile* f = smOsEntry(index);
  if (!f) return SM_OS_STS_NOT_OPEN;
  // The cast comes before the multiplication so that offsets beyond the int range are computed
  // correctly. pread takes the offset directly, so no file position has to be kept.
  const off_t at = static_cast<off_t>(block) * f->blockBytes;
  const ssize_t got = ::pread(f->fd, buffer, static_cast<size_t>(words) * 4, at);
  if (got < 0) {
    UtlSetError(SM_OS_STS_READ_FAILED, errno, f->name);
    return SM_OS_STS_READ_FAILED;
  }
  if (bytesRead) *bytesRead = static_cast<int>(got);
  // -1 means end of file with nothing read. A shorter block still returns 0, and the caller must
  // look at *bytesRead.
  return got == 0 ? -1 : 0;
}

int SmOsFileWriteBlock(int index, int block, int words, const void* buffer) {
  SmOsFile* f = smOsEntry(index);
  if (!f) return SM_OS_STS_NOT_OPEN;
  const off_t at = static_cast<off_t>(block) * f->blockBytes;
  const size_t want = static_cast<size_t>(words) * 4;
  const ssize_t put = ::pwrite(f->fd, buffer, want, at);
  if (put == static_cast<ssize_t>(want)) return 0;
  // A short write sets no errno, so it is reported as a full device.
  const int error = put < 0 ? errno : ENOSPC;
  const int status = error == ENOSPC ? SM_OS_STS_NO_SPACE : SM_OS_STS_WRITE_FAILED;
  UtlSetError(status, error, f->name);
  return status;
}

int SmOsFileClose(int index, const char* letters) {
  SmOsFile* f = smOsEntry(index);
  if (!f) return SM_OS_STS_NOT_OPEN;
  int status = 0;
  if (::close(f->fd) != 0) {
    UtlSetError(SM_OS_STS_CLOSE_FAILED, errno, f->name);
    status = SM_OS_STS_CLOSE_FAILED;
  }
  // The deletion needs the stored path, so it comes before the slot is cleared. The slot is freed
  // even when close failed.
  if (smBlkHasLetter(letters, 'D')) ::unlink(f->name);
  *f = SmOsFile();
  return status;
}

int SmOsFileName(int index, int size, char* buffer, int* length) {
  SmOsFile* f = smOsEntry(index);
  if (length) *length = 0;
  if (!f) return SM_OS_STS_NOT_OPEN;
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", f->name);
  // With a buffer this is the length after any cut; without one it is the full length, which lets
  // a caller ask for the size first.
  if (length) *length = static_cast<int>(buffer && size > 0 ? std::strlen(buffer) : std::strlen(f->name));
  return 0;
}

// ---- block files ------------------------------------------------------------------

int SmBlkOpen(const char* name, const char* letters, int* entry) {
  if (entry) *entry = -1;
  SmBlkState& s = smBlk();
  int slot = -1;
  for (int i = 0; i < SM_BLK_MAX_FILES && slot < 0; ++i)
    if (s.entries[i].access == 0) slot = i;
  if (slot < 0) return SM_BLK_STS_NO_ENTRY;
  int os = -1;
  long long size = 0;
  const int status = SmOsFileOpen(name, letters, SM_BLK_WORDS, &os, &size);
  if (status) return status;
  SmBlkEntry& e = s.entries[slot];
  e = SmBlkEntry();
  e.osIndex = os;
  e.access = (smBlkHasLetter(letters, 'R') ? 1 : 0) | (smBlkHasLetter(letters, 'W') ? 2 : 0);
  if (e.access == 0) e.access = 1;  // an entry in use always has an access bit
  e.word = SM_BLK_HEADER_WORDS;
  const bool old = smBlkHasLetter(letters, 'O');
  e.header[0] = SM_BLK_VERSION;
  // -1 says that the file has no words yet, so the first request for block 0 zero-fills it instead
  // of reading.
  e.header[3] = old ? 0 : -1;
  char* times = reinterpret_cast<char*>(&e.header[12]);
  smBlkStamp(times);
  std::memcpy(times + 16, times, 16);
  if (old) {
    std::int32_t words[SM_BLK_WORDS] = {};
    int got = 0;
    const int read = SmOsFileReadBlock(os, 0, SM_BLK_WORDS, words, &got);
    // Only a positive status is an error. An empty file gives -1 and, like one shorter than a
    // header, keeps the defaults set above.
    if (read > 0) {
      SmOsFileClose(os, "");
      e = SmBlkEntry();
      return read;
    }
    if (got >= SM_BLK_HEADER_BYTES) std::memcpy(e.header, words, SM_BLK_HEADER_BYTES);
    // In version 1002 word 3 counts blocks of 2048 words; it is turned into the index of the last
    // word, so 2 becomes 2 * 2048 + 2047 = 6143. Only the copy in memory changes here.
    if (e.header[0] == 1002) {
      e.header[3] = e.header[3] * 2048 + 2047;
      e.header[0] = SM_BLK_VERSION;
    }
    if (e.header[0] != SM_BLK_VERSION) {
      SmOsFileClose(os, "");
      e = SmBlkEntry();
      return SM_BLK_STS_BAD_VERSION;
    }
  } else {
    const int put = smBlkPutHeader(slot);
    if (put > 0) {
      SmOsFileClose(os, "");
      e = SmBlkEntry();
      return put;
    }
  }
  if (entry) *entry = slot;
  return 0;
}

int SmBlkFlush(int entry) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  if (!(e->access & 2)) return 0;
  if (e->modified) smBlkStamp(reinterpret_cast<char*>(&e->header[16]));
  // The header goes into the cache first, so that smBlkWriteAll writes it along with the data
  // blocks.
  int first = smBlkPutHeader(entry);
  if (first < 0) first = 0;
  const int status = smBlkWriteAll(entry);
  return first ? first : status;
}

int SmBlkClose(int entry, const char* letters) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  int first = 0;
  if (e->access & 2) {
    smBlkStamp(reinterpret_cast<char*>(&e->header[16]));
    first = smBlkPutHeader(entry);
    if (first < 0) first = 0;
    const int status = smBlkWriteAll(entry);
    if (!first) first = status;
  }
  // The buffers are released before the slot can be used again; otherwise the next file opened in
  // it would find this file's blocks in the cache.
  for (SmBlkBuffer& b : smBlk().cache) {
    if (b.entry != entry) continue;
    b.entry = -1;
    b.block = -1;
    b.dirty = 0;
    b.used = 0;
  }
  const int closed = SmOsFileClose(e->osIndex, letters);
  *e = SmBlkEntry();
  return first ? first : closed;
}

// Offsets given to callers leave the header out, so a newly opened file is at 0.
int SmBlkTell(int entry, int* offset) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  *offset = e->word * 4 + e->byte - SM_BLK_HEADER_BYTES;
  return 0;
}

int SmBlkSeek(int entry, int offset) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  if (offset < 0) return SM_BLK_STS_NEGATIVE_SEEK;
  // The sum is formed in 64 bits so that a large offset cannot overflow it. There is no check
  // against the end of data: seeking past it is allowed.
  const long long at = static_cast<long long>(offset) + SM_BLK_HEADER_BYTES;
  e->word = static_cast<int>(at / 4);
  e->byte = static_cast<int>(at % 4);
  return 0;
}

// A negative count moves back; going before the first data byte fails in SmBlkSeek and leaves the
// position as it was.
int SmBlkMove(int entry, int bytes) {
  int offset = 0;
  const int status = SmBlkTell(entry, &offset);
  return status ? status : SmBlkSeek(entry, offset + bytes);
}

int SmBlkSkipWords(int entry, int n) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  smBlkRoundUp(*e);
  // n may be negative, but the position may not enter the header. The rounding above stays in
  // effect even when the move is refused.
  if (e->word + n < SM_BLK_HEADER_WORDS) return SM_BLK_STS_NEGATIVE_SEEK;
  e->word += n;
  return 0;
}

int SmBlkReadWords(int entry, int n, void* buffer) {
  return smBlkWords(entry, n, static_cast<unsigned char*>(buffer), false);
}

int SmBlkWriteWords(int entry, int n, const void* buffer) {
  // The shared routine takes a writable pointer for both directions; when writing it only reads
  // from this memory, so the cast does not lead to a change.
  return smBlkWords(entry, n, static_cast<unsigned char*>(const_cast<void*>(buffer)), true);
}

int SmBlkReadBytes(int entry, int n, void* buffer) {
  return smBlkBytes(entry, n, static_cast<unsigned char*>(buffer), false);
}

int SmBlkWriteBytes(int entry, int n, const void* buffer) {
  return smBlkBytes(entry, n, static_cast<unsigned char*>(const_cast<void*>(buffer)), true);
}

int SmBlkSetInfo(int entry, int kind, const char* title, const std::int32_t* words) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  e->header[1] = kind;
  char* text = reinterpret_cast<char*>(&e->header[20]);
  std::memset(text, 0, 80);
  // A title of 80 characters or more fills the field without a NUL, which is why SmBlkGetInfo
  // copies 79 and adds its own. All of this stays in memory until a flush or close of a writable
  // entry.
  if (title) std::strncpy(text, title, 80);
  for (int i = 0; i < 5; ++i) e->header[7 + i] = words ? words[i] : 0;
  e->modified = 1;
  return 0;
}

int SmBlkGetInfo(int entry, int* kind, char* title, char* creation, char* modification, std::int32_t* words) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  if (kind) *kind = e->header[1];
  const char* h = reinterpret_cast<const char*>(e->header);
  if (title) {
    // The byte offsets 80, 48 and 64 are header words 20, 12 and 16. The caller's title buffer
    // needs 80 bytes and each time buffer 16.
    std::memcpy(title, h + 80, 79);
    title[79] = '\0';
  }
  if (creation) {
    std::memcpy(creation, h + 48, 15);
    creation[15] = '\0';
  }
  if (modification) {
    std::memcpy(modification, h + 64, 15);
    modification[15] = '\0';
  }
  for (int i = 0; words && i < 5; ++i) words[i] = e->header[7 + i];
  return 0;
}

int SmBlkFileName(int entry, int size, char* buffer, int* length) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  return SmOsFileName(e->osIndex, size, buffer, length);
}

int SmBlkSetByteRounding(int entry, int flag) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  e->byteRounding = flag ? 1 : 0;
  return 0;
}

// 0 is also the answer for an entry not in use or an index out of range, so it cannot be told from
// a stored 0.
std::int32_t SmBlkHeaderWord(int entry, int word) {
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e || word < 0 || word >= SM_BLK_HEADER_WORDS) return 0;
  return e->header[word];
}

int SmBlkGetPage(int entry, int block, int* bufferIndex) {
  *bufferIndex = -1;
  SmBlkEntry* e = smBlkEntry(entry);
  if (!e) return SM_BLK_STS_NOT_OPEN;
  SmBlkState& s = smBlk();
  for (int i = 0; i < SM_BLK_CACHE_BUFFERS; ++i) {
    if (s.cache[i].entry == entry && s.cache[i].block == block) {
      s.cache[i].used = ++s.clock;
      *bufferIndex = i;
      return 0;
    }
  }
  int lru = 0;
  for (int i = 1; i < SM_BLK_CACHE_BUFFERS; ++i)
    if (s.cache[i].used < s.cache[lru].used) lru = i;
  SmBlkBuffer& b = s.cache[lru];
  // The old contents must be written while the buffer still carries its old entry and block, which
  // may belong to another file.
  const int written = smBlkWriteBack(b);
  b.entry = entry;
  b.block = block;
  b.dirty = 0;
  b.used = ++s.clock;
  *bufferIndex = lru;
  const long long firstWord = static_cast<long long>(block) * SM_BLK_WORDS;
  int status = 0;
  // A block past the last known word is not read but made up of zeros. If the file ends with block
  // 0, asking for block 1 moves word 3 to the end of block 1; the dirty mark gets the block into a
  // writable file even if nothing is stored in it.
  if (e->header[3] < 0 || firstWord > e->header[3]) {
    std::memset(b.words, 0, sizeof b.words);
    b.dirty = 1;
    e->header[3] = block * SM_BLK_WORDS + SM_BLK_WORDS - 1;
  } else {
    int got = 0;
    status = SmOsFileReadBlock(e->osIndex, block, SM_BLK_WORDS, b.words, &got);
    // The buffer still holds the words of its previous block, so whatever the read did not fill is
    // cleared.
    if (got < SM_BLK_BYTES)
      std::memset(reinterpret_cast<char*>(b.words) + (got > 0 ? got : 0), 0,
                  static_cast<size_t>(SM_BLK_BYTES - (got > 0 ? got : 0)));
    if (status < 0) status = 0;  // a short file reads as zeros
  }
  // A failed write-back of the evicted block takes precedence over the read status; *bufferIndex
  // is set in either case.
  return written ? written : status;
}
