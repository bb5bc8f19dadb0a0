/*
 * Moves kernel part data between transmit files and the CAD model records of the database. Parts
 * collect in one process-wide table through EdsPsCreateTagForBlob; EdsPsWriteBlobTransmitFiles
 * later has the kernel write a file for each real part, passes it to SgmDbLoadXmtFile, then
 * deletes the files and empties the table. The stored form is a heap block with a size word and
 * the file's bytes, reached through a key in the model record. Loading, saving, sizing and freeing
 * all start from that key.
 */
#include "sgm/sgmxmt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/util/btree/bTreePageStore.h"
#include "db/util/dbcad.h"
#include "db/util/dbembed.h"
#include "db/util/dbheap.h"
#include "db/util/dbsession.h"
#include "platform/solidkernel/solidkernel.h"

namespace {

// part is the key that prevents double registration. path lacks its extension until the part has
// been transmitted.
struct TransmitFileEntry {
  int32_t part = 0;
  int32_t model = 0;
  std::string path;
};
std::vector<TransmitFileEntry>& transmitTable() {
  static std::vector<TransmitFileEntry> t;
  return t;
}

constexpr int kNoMemory = 1000025;
constexpr int32_t kXmtBlockStep = 524288;

// Copied as bytes, so the key's place in the record need not meet the alignment of RecordKey.
RecordKey storedKey(const char* record) {
  RecordKey key{0, 0};
  std::memcpy(&key, record + SGM_CAD_MODEL_XMT, sizeof key);
  return key;
}

void setStoredKey(char* record, RecordKey key) { std::memcpy(record + SGM_CAD_MODEL_XMT, &key, sizeof key); }

// A key of page 0 and offset 0 stands for a model without stored data.
bool hasBlock(RecordKey key) { return key.page != 0 || key.offset != 0; }

}  // namespace

int EdsPsCreateTagForBlob(int32_t part, int32_t model) {
  auto& t = transmitTable();
  // The first registration of a part stands: a later call with another model leaves the entry
  // unchanged.
  for (const TransmitFileEntry& e : t)
    if (e.part == part) return 0;
  char name[513] = {};
  if (int st = DbGetCadModelName(model, name, 512)) return st;
  name[512] = '\0';
  if (char* blank = std::strchr(name, ' ')) *blank = '\0';
  try {
    TransmitFileEntry e;
    e.part = part;
    e.model = model;
    // The index keeps models with the same first word apart: "gear box" as the third entry gives
    // gear_new__TKV_P_version_xmt__xmt2.
    e.path = std::string(name) + "_new__TKV_P_version_xmt__xmt" + std::to_string(t.size());
    t.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return 0;
}

int EdsPsBlobTransmitCount() { return static_cast<int>(transmitTable().size()); }

// The pointer belongs to the table entry, so it must not be kept across a write, deletion or reset
// of the table.
const char* EdsPsBlobTransmitPath(int i) {
  const auto& t = transmitTable();
  return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i)].path.c_str() : "";
}

int EdsPsWriteBlobTransmitFiles() {
  auto& t = transmitTable();
  if (t.empty()) return 0;
  const int embedded = DbGetEmbeddedModelId();
  bool haveEmbedded = false;
  for (const TransmitFileEntry& e : t) haveEmbedded = haveEmbedded || e.model == embedded;
  // The embedded model joins only when some part is already registered, since an empty table has
  // returned above.
  if (embedded > 0 && !haveEmbedded) {
    if (int st = EdsPsCreateTagForBlob(DbGetNativeModelId(), embedded)) return st;
  }
  int pending = 0;
  for (TransmitFileEntry& e : t) {
    // The native model's entry stands for geometry the database holds
    // itself: there is no kernel part to write.
    if (e.part <= 0) continue;
    if (int st = PK_PART_transmit(1, &e.part, e.path.c_str())) return st;
    // The kernel got the bare path, but the file is read back under this suffix. The entry keeps
    // the longer path, which the deletion relies on.
    e.path += ".xmt_txt";
    pending = SgmDbLoadXmtFile(e.model, e.path.c_str());
  }
  (void)EdsPsDeleteBlobTransmitFiles();
  return pending;
}

int EdsPsDeleteBlobTransmitFiles() {
  auto& t = transmitTable();
  // Both spellings are tried, because an entry that was never transmitted still has the path
  // without the suffix.
  for (const TransmitFileEntry& e : t) {
    (void)::unlink(e.path.c_str());
    (void)::unlink((e.path + ".xmt_txt").c_str());
  }
  // Swapping with an empty vector also releases the table's memory, which clear() need not do.
  std::vector<TransmitFileEntry>().swap(t);
  return 0;
}

void EdsPsBlobTransmitReset() { (void)EdsPsDeleteBlobTransmitFiles(); }

int SgmDbLoadXmtFile(int32_t model, const char* path) {
  void* address = nullptr;
  if (int st = mDbGetCadModelWriteKeyId(model, &address)) return st;
  char* record = static_cast<char*>(address);
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return SGM_STS_XMT_FILE;
  struct stat info {};
  // The bound lets the size fit 32 bits with room for the size word added to it.
  if (::fstat(fd, &info) != 0 || info.st_size > 0x7fff0000) {
    ::close(fd);
    return SGM_STS_XMT_FILE;
  }
  const int32_t size = static_cast<int32_t>(info.st_size);
  RecordKey key = storedKey(record);
  if (hasBlock(key)) {
    // The block is kept when its body holds the size word and the file.
    char* stored = nullptr;
    int32_t capacity = 0;
    int st = dbBlockSpan(key, 4, 0, &stored, &capacity);
    // A capacity of 524288 holds a file of up to 524284 bytes. For a larger one the block is
    // freed, and the zeroed key leads into the allocation below.
    if (st == 0 && capacity - 4 < size) {
      st = dbFree(DB_HEAP_ENTITY, key);
      key = RecordKey{0, 0};
    }
    if (st) {
      ::close(fd);
      return st;
    }
  }
  if (!hasBlock(key)) {
    // Rounds size word and file up to whole steps: 600000 bytes need 600004 and get 1048576, so a
    // somewhat larger file can later reuse the block.
    const long long bytes = (4LL + size + kXmtBlockStep - 1) / kXmtBlockStep * kXmtBlockStep;
    // The stored block's size is a 32-bit count: a file it cannot hold is not stored.
    if (bytes > INT32_MAX) {
      ::close(fd);
      return SGM_STS_XMT_FILE;
    }
    if (int st = dbMalloc(DB_HEAP_ENTITY, static_cast<int32_t>(bytes), &key)) {
      ::close(fd);
      return st;
    }
  }
  // The allocation may have moved the pages: the record is taken again.
  int st = mDbGetCadModelWriteKeyId(model, &address);
  record = static_cast<char*>(address);
  char* data = nullptr;
  if (st == 0) {
    setStoredKey(record, key);
    st = dbRecordWrite(key, std::int64_t{4} + size, &data);
  }
  if (st) {
    ::close(fd);
    return st;
  }
  std::memcpy(data, &size, 4);
  int32_t got = 0;
  // One read may deliver less than was asked, so reading goes on until the size is reached, the
  // file ends or an error occurs.
  while (got < size) {
    const ssize_t n = ::read(fd, data + 4 + got, static_cast<std::size_t>(size - got));
    if (n <= 0) break;
    got += static_cast<int32_t>(n);
  }
  ::close(fd);
  return got < size ? SGM_STS_XMT_SHORT : 0;
}

int SgmDbSaveXmtFile(int32_t model, const char* path) {
  void* address = nullptr;
  if (int st = mDbGetCadModelReadKeyId(model, &address)) return st;
  const char* record = static_cast<const char*>(address);
  const RecordKey key = storedKey(record);
  const char* data = nullptr;
  int32_t size = 0;
  // Without a block the size stays 0: the write loop is skipped, data is not touched and an empty
  // file results.
  if (hasBlock(key)) {
    if (int st = dbRecordRead(key, 4, &data)) return st;
    std::memcpy(&size, data, 4);
    // The first read covers only the size word; the block is requested again at its full length
    // once that is known.
    if (int st = dbRecordRead(key, std::int64_t{4} + size, &data)) return st;
  }
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return SGM_STS_XMT_FILE;
  int32_t put = 0;
  while (put < size) {
    const ssize_t n = ::write(fd, data + 4 + put, static_cast<std::size_t>(size - put));
    if (n <= 0) break;
    put += static_cast<int32_t>(n);
  }
  // A delayed write error may show up only at close, so a failed close counts as a short write.
  const bool closed = ::close(fd) == 0;
  return put < size || !closed ? SGM_STS_XMT_SHORT : 0;
}

int SgmDbFreeXmtData(int32_t model) {
  void* address = nullptr;
  if (int st = mDbGetCadModelWriteKeyId(model, &address)) return st;
  char* record = static_cast<char*>(address);
  const RecordKey key = storedKey(record);
  if (!hasBlock(key)) return 0;
  // The key is cleared before the block is released, so the record does not point at freed storage
  // even if dbFree fails.
  setStoredKey(record, RecordKey{0, 0});
  return dbFree(DB_HEAP_ENTITY, key);
}

int SgmDbXmtDataSize(int32_t model, int32_t* bytes) {
  *bytes = 0;
  void* address = nullptr;
  if (int st = mDbGetCadModelReadKeyId(model, &address)) return st;
  const char* record = static_cast<const char*>(address);
  const RecordKey key = storedKey(record);
  if (!hasBlock(key)) return 0;
  const int32_t* data = nullptr;
  if (int st = dbRecordRead(key, 1, &data)) return st;
  *bytes = data[0];
  return 0;
}
