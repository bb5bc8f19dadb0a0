#include "utilities/io/textunit.h"

#include <cerrno>
#include <cstring>

#include "platform/os/os.h"
#include "utilities/io/filename.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

struct TextUnitRecord {
  int tag;
  std::FILE* stream;
  char path[500];
};

TextUnitRecord* textUnits[TEXT_UNIT_COUNT + 1];

TextUnitRecord* textUnitRecord(int unit) {
  if (unit < 1 || unit > TEXT_UNIT_COUNT) return nullptr;
  TextUnitRecord* r = textUnits[unit];
  return (r && r->tag == TEXT_UNIT_TAG) ? r : nullptr;
}

bool textHasOption(const char* options, char letter) {
  for (const char* p = options ? options : ""; *p; ++p)
    if ((*p | 0x20) == letter) return true;
  return false;
}

// Files whose first line ends with a carriage return are read in text mode,
// all others in binary mode.
bool textFirstLineHasCr(const char* path, bool* opened) {
  std::FILE* f = std::fopen(path, "rb");
  *opened = f != nullptr;
  if (!f) return false;
  int prev = EOF, c;
  while ((c = std::fgetc(f)) != EOF && c != '\n' && c != 0xFF) prev = c;
  std::fclose(f);
  return c == '\n' && prev == '\r';
}

}  // namespace

int TextOpen(const char* name, const char* options, void*, void*, int* unit) {
  if (unit) *unit = 0;
  int slot = 0;
  for (int i = 1; i <= TEXT_UNIT_COUNT && !slot; ++i)
    if (!textUnits[i]) slot = i;
  if (!slot) return TEXT_NO_FREE_UNIT;
  bool read = textHasOption(options, 'r'), write = textHasOption(options, 'w');
  bool append = textHasOption(options, 'a'), isNew = textHasOption(options, 'n');

  char path[500];
  int status = UtlFindFile(name ? name : "", options ? options : "", sizeof path, path);
  if (status != 0) return status;

  char mode[4] = "r";
  if (append)
    std::strcpy(mode, "a+");
  else if (read && write)
    std::strcpy(mode, (isNew && !FileExists(path)) ? "w+" : "r+");
  else if (write)
    std::strcpy(mode, "w");
  if (std::strchr(mode, 'r')) {
    bool opened = false;
    bool cr = textFirstLineHasCr(path, &opened);
    if (!opened || !cr) std::strcat(mode, "b");
  }
  std::FILE* f = std::fopen(path, mode);
  if (!f) {
    UtlSetError(TEXT_OPEN_FAILED, errno, path);
    return TEXT_OPEN_FAILED;
  }
  auto* r = static_cast<TextUnitRecord*>(MemAlloc(MEM_APPL_UTILS, sizeof(TextUnitRecord), "textopen", __LINE__));
  if (!r) {
    std::fclose(f);
    return TEXT_NO_MEMORY;
  }
  r->tag = TEXT_UNIT_TAG;
  r->stream = f;
  std::snprintf(r->path, sizeof r->path, "%s", path);
  textUnits[slot] = r;
  if (unit) *unit = slot;
  return 0;
}

int TextClose(int unit, const char* options) {
  TextUnitRecord* r = textUnitRecord(unit);
  if (!r) return TEXT_NOT_OPEN;
  bool del = textHasOption(options, 'd');
  char path[500];
  std::memcpy(path, r->path, sizeof path);
  int status = 0;
  if (std::fclose(r->stream) != 0) {
    UtlSetError(TEXT_CLOSE_FAILED, errno, path);
    status = TEXT_CLOSE_FAILED;
  }
  r->tag = 0;
  MemFree(MEM_APPL_UTILS, r, "textopen", __LINE__);
  textUnits[unit] = nullptr;
  if (del) {
    char expanded[500];
    FileExpandHome(path, sizeof expanded, expanded);
    int rc = os::removeFile(expanded);
    if (rc != 0) UtlSetError(FILE_DELETE_FAILED, rc, expanded);
    if (status == 0 && rc != 0) status = FILE_DELETE_FAILED;
  }
  return status;
}

std::FILE* TextUnitStream(int unit) {
  TextUnitRecord* r = textUnitRecord(unit);
  return r ? r->stream : nullptr;
}
