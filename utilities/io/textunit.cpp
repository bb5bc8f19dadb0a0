/*
 * Keeps C streams in a table of numbered units and reads and writes text lines through them.
 * TextOpen resolves the name, chooses a stream mode and files a record in the lowest free slot;
 * later calls find that record through textUnitRecord until TextClose frees it. Formatted writes
 * go through IoFormatWrite, which hands finished lines to textLineSink. The sink has no stream
 * parameter, so textWrite leaves the target in textCurrentStream before it formats.
 */
#include "utilities/io/textunit.h"

#include <cerrno>
#include <cstring>

#include "platform/os/os.h"
#include "utilities/io/filename.h"
#include "utilities/io/format.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

struct TextUnitRecord {
  int tag;
  std::FILE* stream;
  char path[500];
};

// Indexed by unit number, so entry 0 stays unused; a null entry is a free unit.
TextUnitRecord* textUnits[TEXT_UNIT_COUNT + 1];

TextUnitRecord* textUnitRecord(int unit) {
  if (unit < 1 || unit > TEXT_UNIT_COUNT) return nullptr;
  TextUnitRecord* r = textUnits[unit];
  return (r && r->tag == TEXT_UNIT_TAG) ? r : nullptr;
}

bool textHasOption(const char* options, char letter) {
  // The letter must be passed in lower case: setting bit 0x20 turns 'R' (0x52) into 'r' (0x72).
  // Null options count as none.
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
  // Starting from EOF keeps an empty first line from matching. A scan that stops at byte 0xFF or
  // at the end of the file gives false.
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

  // Append outweighs the other options, and plain W truncates. R with W gives "r+", or "w+" when N
  // is given and the file does not exist yet. The longest result, "r+b", just fills the four
  // bytes.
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
  // The path is copied out because the record is freed before the deletion needs it.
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
    // The deletion is tried even after a failed close, but the close status is the one returned.
    if (status == 0 && rc != 0) status = FILE_DELETE_FAILED;
  }
  return status;
}

std::FILE* TextUnitStream(int unit) {
  TextUnitRecord* r = textUnitRecord(unit);
  return r ? r->stream : nullptr;
}

int TextGetName(int unit, int maximum, char* buffer, int* length) {
  TextUnitRecord* r = textUnitRecord(unit);
  if (!r) return TEXT_NOT_OPEN;
  const int full = static_cast<int>(std::strlen(r->path));
  if (maximum > 0) {
    // With maximum 5, a path of 7 characters is stored as its first 4 and the length is still
    // given as 7.
    const int n = full < maximum - 1 ? full : maximum - 1;
    std::memcpy(buffer, r->path, n);
    buffer[n] = '\0';
  }
  if (length) *length = full;
  return 0;
}

int TextReadLine(int unit, int size, char* buffer, int* length) {
  std::FILE* f = unit == 0 ? stdin : TextUnitStream(unit);
  if (!f) return TEXT_NOT_OPEN;
  if (size > 0) buffer[0] = '\0';
  char small[500];
  // Short caller buffers are filled by way of a 500-byte one, so the tail of a long line is
  // dropped instead of returning as the next line: size 10 and a line of 30 characters give 9.
  // Beyond 499 characters the rest does come with the next read.
  char* into = size < 500 ? small : buffer;
  const int limit = size < 500 ? 500 : size;
  if (!std::fgets(into, limit, f)) {
    if (length) *length = 0;
    return -1;
  }
  size_t n = std::strlen(into);
  if (n > 0 && into[n - 1] == '\n') into[--n] = '\0';
  if (n > 0 && into[n - 1] == '\r') into[--n] = '\0';
  if (into == small && size > 0) {
    const size_t keep = n < static_cast<size_t>(size - 1) ? n : static_cast<size_t>(size - 1);
    std::memcpy(buffer, small, keep);
    buffer[keep] = '\0';
    n = keep;
  }
  if (length) *length = static_cast<int>(n);
  return 0;
}

namespace {

std::FILE* textCurrentStream = nullptr;

int textLineSink(int length, const char* text) {
  // Cleared so that the error reported below cannot carry a code from an earlier call.
  errno = 0;
  std::FILE* f = textCurrentStream;
  if (std::fwrite(text, 1, length, f) != static_cast<size_t>(length) || std::fputc('\n', f) == EOF) {
    UtlSetError(TEXT_WRITE_FAILED, errno, nullptr);
    return TEXT_WRITE_FAILED;
  }
  return 0;
}

int textWrite(int unit, const char* format, const int* ints, const float* reals, const void* strings, int fixedLength) {
  std::FILE* f = unit == 0 ? stdout : TextUnitStream(unit);
  if (!f) return TEXT_NOT_OPEN;
  textCurrentStream = f;
  char buffer[200];
  // Ending X adds no terminator, which the sink does not need as it is given a length.
  IoFormatCall call{format, ints, reals, strings, fixedLength, sizeof buffer, buffer, textLineSink, 'X'};
  int status = IoFormatWrite(&call);
  // A flush error is reported only when formatting succeeded, so the first failure is kept.
  if (std::fflush(f) != 0 && status == 0) {
    UtlSetError(TEXT_WRITE_FAILED, errno, nullptr);
    status = TEXT_WRITE_FAILED;
  }
  return status;
}

}  // namespace

int TextWriteFormatted(int unit, const char* format, const int* ints, const float* reals, const char* const* strings) {
  return textWrite(unit, format, ints, reals, strings, 0);
}

int TextWriteFormattedN(int unit, const char* format, int fixedLength, const int* ints, const float* reals,
                        const char* strings) {
  // Packed strings need a length: without one they read as empty.
  return textWrite(unit, format, ints, reals, fixedLength > 0 ? strings : nullptr, fixedLength > 0 ? fixedLength : 0);
}

int TextWriteFormattedN1(int unit, const char* format, int fixedLength, const int* ints, const float* reals,
                         const char* strings) {
  // The stride includes one extra character per string: length 8 steps by 9. Length 0 is valid
  // here and steps by 1.
  return textWrite(unit, format, ints, reals, fixedLength >= 0 ? strings : nullptr,
                   fixedLength >= 0 ? fixedLength + 1 : 0);
}
