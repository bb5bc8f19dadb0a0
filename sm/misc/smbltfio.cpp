/*
 * Gives scripts text file input and output through small channel numbers. An open built-in puts a
 * stream into a free slot and stores the slot number plus one in the script's variable; the other
 * calls turn that number back into the stream. Formatted output and saved variables go out through
 * SmFileWriteText, which receives nothing but text, so the stream has to be made current first.
 * Most outcomes come back as an INTEGER result with 0 for success and -1 for a channel without a
 * stream, while a wrong argument is reported and leaves no result.
 */
#include "sm/misc/smbltfio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltarg.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smio.h"
#include "sm/misc/smuneval.h"
#include "sm/misc/smutil.h"

namespace {

// Open streams by channel - 1. A channel is an index, never the stream's
// address, so that no integer a script holds is taken for a pointer.
constexpr int SM_FIO_CHANNELS = 256;
// A null slot is free. Closing must clear the slot, or its channel would still lead to a closed
// stream.
FILE* smFioStreams[SM_FIO_CHANNELS] = {};
FILE* smFioCurrent = nullptr;
// Characters per line of formatted file output.
constexpr int SM_FIO_LINE = 798;

// The stream of a channel argument; null for 0 or a channel no open gave.
bool smFioChannel(SmValue* argv, int n, FILE** stream) {
  std::int32_t channel;
  if (!SmBltIntArg(argv, n, &channel)) return false;
  *stream = channel >= 1 && channel <= SM_FIO_CHANNELS ? smFioStreams[channel - 1] : nullptr;
  return true;
}

// Anything stat can find counts, a directory included.
bool smFioExists(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0;
}

// Opens the named file and stores its channel (or 0) in argument 2.
void smFioOpen(int argc, SmValue* argv, SmValue* result, const char* mode, bool replaceAllowed) {
  const char* name = SmBltStringArg(argv, 0);
  if (!name) return;
  std::int32_t* channel = SmBltIntVariable(argv, 1);
  if (!channel) return;
  std::int32_t replace = 0;
  if (argc == 3 && !SmBltLogicalArg(argv, 2, &replace)) return;
  *channel = 0;
  const std::string path = name;
  // The variable already holds 0 and keeps it unless the open succeeds. Reading a missing file
  // gives 7000038, and writing over an existing one without the replace argument gives 7000037;
  // append mode skips both tests.
  int status = 0;
  if (mode[0] == 'r' && !smFioExists(path.c_str()))
    status = 7000038;
  else if (mode[0] == 'w' && !replaceAllowed && !replace && smFioExists(path.c_str()))
    status = 7000037;
  if (status == 0) {
    // Takes the lowest free slot: with channels 1 and 3 open, the next file gets channel 2. When
    // all 256 are in use, fopen is not called and the status is EMFILE.
    int slot = 0;
    while (slot < SM_FIO_CHANNELS && smFioStreams[slot]) ++slot;
    // Cleared so that an older error is not taken for this one; if fopen fails without setting it,
    // the status is -1.
    errno = 0;
    FILE* stream = slot < SM_FIO_CHANNELS ? std::fopen(path.c_str(), mode) : nullptr;
    if (!stream) {
      status = slot < SM_FIO_CHANNELS ? (errno ? errno : -1) : EMFILE;
    } else {
      smFioStreams[slot] = stream;
      *channel = slot + 1;
    }
  }
  SmBltResultInt(result, status);
}

void smFioFormatted(int argc, SmValue* argv, SmValue* result, bool edit) {
  // The upper limit is so large that in effect only the minimum of two arguments counts.
  if (!SmBltCountRange(argc, 2, 1 << 30)) return;
  FILE* stream;
  if (!smFioChannel(argv, 0, &stream) || !SmBltStringArg(argv, 1)) return;
  if (!stream) {
    SmBltResultInt(result, -1);
    return;
  }
  // Must be set before the formatter runs, because SmFileWriteText has no other way to learn the
  // stream. The formatter gets the arguments after the channel, so the format text comes first.
  smFioCurrent = stream;
  if (edit)
    SmIoFormatEdit(argc - 1, argv + 1, nullptr, SM_FIO_LINE + 1, SmFileWriteText);
  else
    SmIoFormatPrintf(argc - 1, argv + 1, nullptr, SM_FIO_LINE + 1, SmFileWriteText);
  SmBltResultInt(result, 0);
}

}  // namespace

// Adds no newline, unlike SmBltFioWrite, and does nothing when no stream is current.
void SmFileWriteText(const char* text) {
  if (smFioCurrent && text) std::fputs(text, smFioCurrent);
}

// Channel numbers that scripts still hold find an empty slot afterwards and give -1, until a new
// open uses the slot again.
void SmFioCloseAll() {
  for (FILE*& stream : smFioStreams) {
    if (stream) std::fclose(stream);
    stream = nullptr;
  }
  smFioCurrent = nullptr;
}

void SmBltFioOpenR(int argc, SmValue* argv, SmValue* result) {
  if (SmBltCount(argc, 2)) smFioOpen(argc, argv, result, "r", false);
}

void SmBltFioOpenW(int argc, SmValue* argv, SmValue* result) {
  if (SmBltCountRange(argc, 2, 3)) smFioOpen(argc, argv, result, "w", false);
}

void SmBltFioOpenA(int argc, SmValue* argv, SmValue* result) {
  if (SmBltCount(argc, 2)) smFioOpen(argc, argv, result, "a", true);
}

void SmBltFioClose(int argc, SmValue* argv, SmValue* result) {
  std::int32_t channel;
  if (!SmBltCount(argc, 1) || !SmBltIntArg(argv, 0, &channel)) return;
  // Looked up here and not through smFioChannel, because the number itself is needed to clear the
  // slot.
  FILE* stream = channel >= 1 && channel <= SM_FIO_CHANNELS ? smFioStreams[channel - 1] : nullptr;
  if (!stream) {
    SmBltResultInt(result, -1);
    return;
  }
  smFioStreams[channel - 1] = nullptr;
  // Without this, SmFileWriteText could write to a closed stream.
  if (smFioCurrent == stream) smFioCurrent = nullptr;
  // The slot is free even if fclose fails, since the stream cannot be used after the call either
  // way.
  SmBltResultInt(result, std::fclose(stream));
}

void SmBltFioDelete(int argc, SmValue* argv, SmValue* result) {
  const char* name;
  if (!SmBltCount(argc, 1) || !(name = SmBltStringArg(argv, 0))) return;
  SmBltResultInt(result, SmFileDelete(name));
}

void SmBltFioRewind(int argc, SmValue* argv, SmValue* result) {
  FILE* stream;
  if (!SmBltCount(argc, 1) || !smFioChannel(argv, 0, &stream)) return;
  // Also clears the end-of-file and error marks, so reading can start over after a -1.
  if (stream) std::rewind(stream);
  SmBltResultInt(result, stream ? 0 : -1);
}

void SmBltFioRead(int argc, SmValue* argv, SmValue* result) {
  FILE* stream;
  if (!SmBltCount(argc, 2) || !smFioChannel(argv, 0, &stream)) return;
  SmValue* target = SmSymbFindTarget(&argv[1]);
  // Dropped before the type test, as the unevaluated bit in dataType would make the comparison
  // with SM_TYPE_STRING fail.
  if (target) SmUnevalDrop(target);
  if (!target || target->dataType != SM_TYPE_STRING || target->bounds) {
    SmMsgCodeInt(103, 7000019, 2);
    return;
  }
  char* data = static_cast<char*>(SmSymbDataPtr(target));
  if (!data) return;
  data[0] = '\0';
  // fgets stores at most maxLen - 1 characters, 79 for a maxLen of 80, and the rest of a longer
  // line comes with the next read. A maxLen below 2 leaves no room for a character and gives -1,
  // as the end of the file does.
  if (!stream || target->maxLen < 2 || !std::fgets(data, target->maxLen, stream)) {
    data[0] = '\0';
    SmBltResultInt(result, -1);
    return;
  }
  const size_t n = std::strlen(data);
  // A last line without a newline is kept whole.
  if (n > 0 && data[n - 1] == '\n') data[n - 1] = '\0';
  SmBltResultInt(result, 0);
}

void SmBltFioWrite(int argc, SmValue* argv, SmValue* result) {
  FILE* stream;
  const char* text;
  if (!SmBltCount(argc, 2) || !smFioChannel(argv, 0, &stream) || !(text = SmBltStringArg(argv, 1))) return;
  if (!stream) {
    SmBltResultInt(result, -1);
    return;
  }
  // Writes the text as it stands, with no formatting, and ends the line with the newline that
  // SmBltFioRead takes off again.
  std::fputs(text, stream);
  std::fputc('\n', stream);
  SmBltResultInt(result, 0);
}

void SmBltFioWriteC(int argc, SmValue* argv, SmValue* result) { smFioFormatted(argc, argv, result, false); }

void SmBltFioWriteF(int argc, SmValue* argv, SmValue* result) { smFioFormatted(argc, argv, result, true); }

void SmBltFioSaveVars(int argc, SmValue* argv, SmValue* result) {
  FILE* stream;
  if (!SmBltCountRange(argc, 2, 1 << 30) || !smFioChannel(argv, 0, &stream)) return;
  if (!stream) {
    SmBltResultInt(result, -1);
    return;
  }
  // SmFoldLine writes through SmFileWriteText, which uses this stream.
  smFioCurrent = stream;
  for (int i = 1; i < argc; ++i) {
    SmValue* variable = SmSymbResolve(&argv[i]);
    // Only named local, static, class and global variables can be saved. At the first other
    // argument the call stops with 7000020 as its result, and the variables before it are already
    // written.
    const int storage = variable ? static_cast<int>(variable->storageClass) : static_cast<int>(SM_CLASS_EMPTY);
    if (!variable || !variable->name ||
        (storage != SM_CLASS_LOCAL && storage != SM_CLASS_STATIC_CELL && storage != SM_CLASS_CLASS_CELL &&
         storage != SM_CLASS_GLOBAL)) {
      SmMsgCodeInt(103, 7000020, i + 1);
      SmBltResultInt(result, 7000020);
      return;
    }
    // Built anew for each variable as declaration, " = " and value. The early return above comes
    // before this point, so it has no text to release.
    SmDynStr text;
    SmDynStrClear(&text);
    SmValueDeclText(variable, variable->name, &text);
    SmDynStrAppend(&text, " = ");
    SmValueToText(variable, 0, &text);
    if (text.data) SmFoldLine(text.data, 80, "   ", 3, SmFileWriteText);
    SmDynStrRelease(&text);
  }
  SmBltResultInt(result, 0);
}
