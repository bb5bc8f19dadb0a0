/*
 * Writes a new path into a model's name field and, if the last path component changed, walks the
 * model's tag entries and swaps the old base name in their text. Both fields are edited in place
 * through write addresses, so a lookup that fails midway leaves the name and the earlier entries
 * already changed.
 */
#include "solidtools/pstools/psblobrename.h"

#include <cstring>
#include <string>

#include "db/util/dbcad.h"

namespace {

constexpr int kNoMoreTags = 13000213;
// Part information text of a tag entry.
constexpr int kInfoOffset = 8;
constexpr size_t kInfoBytes = 256;
constexpr size_t kBufferChars = 511;

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text of a fixed field of n bytes (up to its first zero byte).
std::string fieldText(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }

// Zero-filling first leaves no tail of a longer old text; a text of n bytes or more fills the
// field without a terminator, which fieldText allows for.
void storeField(char* field, size_t n, const std::string& text) {
  std::memset(field, 0, n);
  std::memcpy(field, text.data(), std::min(n, text.size()));
}

}  // namespace

int EdsPsBlobRename(int32_t model, const char* path) {
  const std::string newPath = std::string(path != nullptr ? path : "").substr(0, DB_CAD_MODEL_NAME_BYTES);
  const std::string newBase = baseName(newPath);
  void* address = nullptr;
  if (int rc = mDbGetCadModelWriteKeyId(model, &address)) return rc;
  char* name = static_cast<char*>(address) + DB_CAD_MODEL_NAME;
  // Must be read before storeField overwrites the name, since the tag texts are searched for the
  // old base name.
  const std::string oldBase = baseName(fieldText(name, DB_CAD_MODEL_NAME_BYTES));
  storeField(name, DB_CAD_MODEL_NAME_BYTES, newPath);
  if (oldBase == newBase) return 0;
  int32_t tag = 0;
  for (int rc = mDbGetFirstTagOfModel(model, &tag);; rc = mDbGetNextTagOfModel(&tag)) {
    if (rc == kNoMoreTags) return 0;
    if (rc != 0) return rc;
    void* entry = nullptr;
    if (int wrc = mDbGetCadModelTagWriteKeyId(tag, &entry)) return wrc;
    char* info = static_cast<char*>(entry) + kInfoOffset;
    std::string text = fieldText(info, kInfoBytes);
    if (text.empty()) continue;
    const size_t at = oldBase.empty() ? std::string::npos : text.find(oldBase);
    if (at != std::string::npos) text.replace(at, oldBase.size(), newBase);
    if (text.size() > kBufferChars) text.resize(kBufferChars);
    storeField(info, kInfoBytes, text);
  }
}
