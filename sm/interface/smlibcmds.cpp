// The LIBRARY, PATH, INPUT and TRACE commands: the library search list, the
// script search path, input files, the trace flags and the state of a
// compilation into a library or object file.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/misc/smblkfile.h"
#include "sm/misc/smout.h"
#include "sm/misc/smutil.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smfunc.h"
#include "utilities/io/filename.h"
#include "utilities/strings/utltime.h"

namespace {

// Items past the hundredth on a command line are dropped without a message.
constexpr int SM_CMD_MAX_ITEMS = 100;
constexpr int SM_CMD_MAX_PATH = 100;
constexpr int SM_CMD_INPUT_LEVELS = 9;

// A library of the search list; its name table goes with it.
struct SmCmdLibrary {
  SmLibrary lib;
  SmCmdLibrary() = default;
  SmCmdLibrary(const SmCmdLibrary&) = delete;
  SmCmdLibrary& operator=(const SmCmdLibrary&) = delete;
  ~SmCmdLibrary() { SmLibDropNames(&lib); }
};

// State shared by the commands. The search list holds pointers, so a library context keeps its
// address, as given out by SmLibSearchEntry, while entries are inserted or reordered around it.
// compileLevel has meaning only while compiling is 1.
struct SmCmdState {
  std::vector<std::unique_ptr<SmCmdLibrary>> search;
  int compiling = 0;
  int compileLevel = -1;
  SmCmdLibrary target;
};

SmCmdState& smCmd() {
  static SmCmdState state;
  return state;
}

// The loop stops at the end of the shorter name; the last comparison is then true only if both
// ended together.
bool smCmdSameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Items end at a comma or white space; white space after a comma is skipped.
std::vector<std::string> smCmdItems(const char* text) {
  std::vector<std::string> items;
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  while (*p && static_cast<int>(items.size()) < SM_CMD_MAX_ITEMS) {
    std::string item;
    while (*p && *p != ',' && *p != ' ' && *p != '\t') item.push_back(*p++);
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == ',') {
      ++p;
      while (*p == ' ' || *p == '\t') ++p;
    }
    items.push_back(item);
  }
  return items;
}

// Compares names as they were given to SmLibInit, ignoring letter case; two spellings of the path
// to one file count as different libraries. Returns -1 when the name is not listed.
int smCmdFind(const char* name) {
  SmCmdState& s = smCmd();
  for (size_t i = 0; i < s.search.size(); ++i)
    if (smCmdSameName(s.search[i]->lib.fileName, name)) return static_cast<int>(i);
  return -1;
}

void smCmdLibraryList() {
  SmCmdState& s = smCmd();
  if (s.search.empty()) {
    SmOutInfo("Current library search list is empty");
    return;
  }
  SmOutInfo("Current library search list...");
  for (const auto& entry : s.search) {
    std::string line = "   ";
    line += entry->lib.fileName;
    SmOutInfo(line.c_str());
  }
}

// Puts the named libraries at the front of the list in the order given, moving those already
// there. With the list A, B, the names B and C give B, C, A: B moves to position 0, then C is
// inserted at 1.
void smCmdLibraryAdd(const std::vector<std::string>& names) {
  SmCmdState& s = smCmd();
  int position = 0;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    // Opening a separate context first proves that the library can be read, so a name that fails
    // is reported and skipped without changing the list.
    SmLibrary probe;
    SmLibInit(&probe, name.c_str(), 0);
    const int status = SmLibOpen(&probe);
    if (status) {
      SmMsgCodeText(5, status, name.c_str());
      continue;
    }
    SmLibRelease(&probe);
    const int existing = smCmdFind(name.c_str());
    // Positions below this one were filled by the same command, so a name given twice keeps its
    // first place.
    if (existing >= 0 && existing < position) continue;
    // Only a new library can exceed the limit; moving a listed one leaves the count unchanged.
    // Names handled before the limit was met stay in the list.
    if (existing < 0 && static_cast<int>(s.search.size()) >= SM_LIB_MAX) {
      SmMsgCodeText(4, 7000063, "library");
      return;
    }
    std::unique_ptr<SmCmdLibrary> entry;
    // A moved entry keeps its context with its flags, such as the one set by KEEPOPEN, and its
    // directory table. Erasing before inserting is correct because existing is not below position
    // here.
    if (existing >= 0) {
      entry = std::move(s.search[static_cast<size_t>(existing)]);
      s.search.erase(s.search.begin() + existing);
    } else {
      entry = std::make_unique<SmCmdLibrary>();
      SmLibInit(&entry->lib, name.c_str(), 0);
    }
    s.search.insert(s.search.begin() + position, std::move(entry));
    ++position;
  }
}

// "DD-Mon-YY hh:mm" of a record's compile time.
std::string smCmdCompileDate(const char* compileTime) {
  char digits[15] = {};
  if (std::strlen(compileTime) >= 14) {
    std::memcpy(digits, compileTime, 14);
  } else {
    std::snprintf(digits, sizeof digits, "20%.12s", compileTime);
  }
  char text[32] = {};
  UtlDateFormat(digits, text);
  // Cuts the formatted date after the minutes: "DD-Mon-YY hh:mm" is 15 characters.
  text[15] = '\0';
  return text;
}

// The first item names the library; further items select functions. Without them the whole
// directory is walked.
void smCmdLibraryListing(const std::vector<std::string>& items) {
  SmLibrary lib;
  SmLibInit(&lib, items[0].c_str(), 0);
  const int status = SmLibOpen(&lib);
  if (status) {
    SmMsgCodeText(5, status, items[0].c_str());
    return;
  }
  const bool selected = items.size() > 1;
  char line[400];
  std::snprintf(line, sizeof line, selected ? "Selected contents of library %s" : "Contents of library %s",
                items[0].c_str());
  SmOutInfo(line);
  SmOutInfo("Date Added         Size  Name");
  std::snprintf(line, sizeof line, "Total entries in library is %d", SmLibCountEntries(&lib));
  SmOutInfo(line);
  // An entry whose record cannot be reached or read prints no line, and the listing goes on.
  auto printEntry = [&](int index, int size, const char* name) {
    unsigned char record[SM_FUNC_RECORD_BYTES] = {};
    if (SmLibSeekFunction(&lib, index) != 0 || SmBlkReadBytes(lib.blockEntry, SM_FUNC_RECORD_BYTES, record)) return;
    char compileTime[17] = {};
    // The compile time takes 16 bytes at offset 64, and 17 four-byte words follow at offset 80,
    // which ends the record at 148 bytes. The zeroed extra byte of compileTime terminates the
    // text.
    std::memcpy(compileTime, record + 64, 16);
    std::int32_t words[17];
    std::memcpy(words, record + 80, sizeof words);
    // Lookup by name yields no size, so a selected entry's size is added up from its record; in a
    // full listing it comes from the directory.
    if (selected) size = words[2] + words[3] + words[4] + words[6] + words[15];
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::snprintf(line, sizeof line, "%s%8d   %s", smCmdCompileDate(compileTime).c_str(), size, upper.c_str());
    SmOutInfo(line);
  };
  if (!selected) {
    int cursor = 0, size = 0;
    char name[SM_LIB_SLOT + 1] = {};
    for (int index; (index = SmLibNextEntry(&lib, &cursor, name, &size)) >= 0;) printEntry(index, size, name);
  } else {
    for (size_t i = 1; i < items.size(); ++i) {
      const int index = SmLibFindFunction(&lib, items[i].c_str());
      if (index < 0) {
        std::snprintf(line, sizeof line, "***Not Found***          %s", items[i].c_str());
        SmOutInfo(line);
        continue;
      }
      printEntry(index, 0, items[i].c_str());
    }
  }
  SmLibRelease(&lib);
}

// Entries are numbered from 1, and a negative result ends the walk.
std::vector<std::string> smCmdPathEntries() {
  std::vector<std::string> entries;
  char entry[512];
  for (int index = 1; UtlGetPathEntry(index, sizeof entry, entry) >= 0; ++index) entries.push_back(entry);
  return entries;
}

// The path is edited by reading all entries, changing the copy and storing it whole, so the order
// of the vector becomes the search order.
void smCmdPathStore(const std::vector<std::string>& entries) {
  UtlInitScriptPath(1);
  for (const std::string& entry : entries) UtlAddPathEntry(entry.c_str());
}

}  // namespace

int SmLibSearchCount() { return static_cast<int>(smCmd().search.size()); }

SmLibrary* SmLibSearchEntry(int index) {
  SmCmdState& s = smCmd();
  if (index < 0 || index >= static_cast<int>(s.search.size())) return nullptr;
  return &s.search[static_cast<size_t>(index)]->lib;
}

// Releasing drops each context's cached directory but leaves the library in the search list, so a
// later lookup has to read the directory again.
void SmLibReleaseAll() {
  for (auto& entry : smCmd().search) SmLibRelease(&entry->lib);
  if (SmLibrary* temporary = SmLibTemporary()) SmLibRelease(temporary);
}

// Each branch tests the keyword and the number of items together, so a known command with the
// wrong number of items usually falls through to the syntax message 7000051 at the end. MERGE
// checks its own items.
void SmSetLibrary(const char* command, const char* arguments) {
  SmCmdState& s = smCmd();
  const std::vector<std::string> items = smCmdItems(arguments);
  const char* word = command ? command : "";
  const size_t n = items.size();
  if (!*word) {
    if (n != 0) {
      SmMsgCode(203, 7000051);
      return;
    }
    smCmdLibraryList();
  } else if (SmKeywordMatch(word, "ADD", 2) && n > 0) {
    smCmdLibraryAdd(items);
  } else if (SmKeywordMatch(word, "CREATE", 3) && (n == 1 || n == 2)) {
    int size = 256;
    if (n == 2) {
      // At most 8 characters are accepted, so the number fits an int before the range test.
      if (!SmIsIntegerText(items[1].c_str()) || items[1].size() > 8) {
        SmMsgCode(203, 7000051);
        return;
      }
      size = std::atoi(items[1].c_str());
      if (size < 0 || size > 1000000) {
        SmMsgCode(203, 7000051);
        return;
      }
    }
    char path[256];
    // Mode 2 succeeds only for a new file, so CREATE does not replace an existing library. The
    // path found serves only this test.
    if (SmFindScriptFile(items[0].c_str(), 2, 1, SM_FILE_PLB, sizeof path, path) != 0) {
      SmMsgCodeText(203, 7000052, items[0].c_str());
      return;
    }
    SmLibrary lib;
    SmLibInit(&lib, items[0].c_str(), 0);
    // The writing flag must be set after SmLibInit and before the file is created or opened.
    lib.flags |= SM_LIB_WRITING;
    if (SmLibCreate(size, &lib) != 0) {
      SmMsgCodeText(203, 7000052, items[0].c_str());
      return;
    }
    SmLibRelease(&lib);
  } else if (SmKeywordMatch(word, "DELETE", 3) && n >= 2) {
    // Cached directories of the listed libraries would still show the deleted functions, so they
    // are dropped before the file changes. MERGE and SORT do the same.
    SmLibReleaseAll();
    SmLibrary lib;
    SmLibInit(&lib, items[0].c_str(), 0);
    lib.flags |= SM_LIB_WRITING;
    const int status = SmLibOpen(&lib);
    if (status) {
      SmMsgCodeText(5, status, items[0].c_str());
      return;
    }
    // A function that cannot be deleted is reported and the remaining names are still tried.
    for (size_t i = 1; i < n; ++i)
      if (SmLibDeleteEntry(&lib, items[i].c_str()) != 0) SmMsgCodeText(5, 7000059, items[i].c_str());
    SmLibRelease(&lib);
  } else if (SmKeywordMatch(word, "KEEPOPEN", 8) && n > 0) {
    // The flag belongs to the list entry: it stays through REHASH handling in this list only as
    // long as the entry does, and libraries outside the list are reported.
    for (const std::string& name : items) {
      const int at = smCmdFind(name.c_str());
      if (at < 0)
        SmMsgCodeText(5, 7000060, name.c_str());
      else
        s.search[static_cast<size_t>(at)]->lib.flags |= SM_LIB_KEEP_OPEN;
    }
  } else if (SmKeywordMatch(word, "LIST", 1) && n > 0) {
    smCmdLibraryListing(items);
  } else if (SmKeywordMatch(word, "MERGE", 3)) {
    const bool noCheck = n > 0 && smCmdSameName(items[0].c_str(), "NOCHECK");
    const size_t first = noCheck ? 1 : 0;
    // The count is tested first, which keeps both item indexes valid. A library cannot be merged
    // into itself; the test compares the names without regard to letter case.
    if (n - first != 2 || smCmdSameName(items[first].c_str(), items[first + 1].c_str())) {
      SmMsgCode(203, 7000051);
      return;
    }
    SmLibReleaseAll();
    SmLibMerge(noCheck ? 1 : 0, items[first].c_str(), items[first + 1].c_str());
  } else if (SmKeywordMatch(word, "NONE", 2) && n == 0) {
    // Contexts are released before their entries are destroyed, since the entry's destructor drops
    // only the name table.
    SmLibReleaseAll();
    s.search.clear();
  } else if (SmKeywordMatch(word, "REHASH", 3) && n == 0) {
    SmLibReleaseAll();
  } else if (SmKeywordMatch(word, "REMOVE", 3) && n > 0) {
    for (const std::string& name : items) {
      const int at = smCmdFind(name.c_str());
      if (at < 0) {
        SmMsgCodeText(5, 7000060, name.c_str());
        continue;
      }
      SmLibRelease(&s.search[static_cast<size_t>(at)]->lib);
      s.search.erase(s.search.begin() + at);
    }
  } else if (SmKeywordMatch(word, "SORT", 3) && n == 1) {
    SmLibReleaseAll();
    SmLibSort(items[0].c_str());
  } else {
    SmMsgCode(203, 7000051);
  }
}

// Returns 0 when stored, 4445 for an empty directory and 4444 when the path is full. An entry
// already present is moved rather than doubled, and directories are compared with letter case.
int SmPathInsert(int position, const char* directory) {
  if (!directory || !*directory) return 4445;
  std::vector<std::string> entries = smCmdPathEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] != directory) continue;
    if (static_cast<int>(i) <= position) --position;
    entries.erase(entries.begin() + static_cast<long>(i));
    break;
  }
  // Tested after a present entry was taken out, so a full path can still be reordered. Returning
  // here leaves the stored path untouched, as only the copy was changed.
  if (static_cast<int>(entries.size()) >= SM_CMD_MAX_PATH) return 4444;
  // Taking out the first entry for an insertion at 0 brings the position to -1, so it is limited
  // at both ends before use.
  if (position < 0) position = 0;
  if (position > static_cast<int>(entries.size())) position = static_cast<int>(entries.size());
  entries.insert(entries.begin() + position, directory);
  smCmdPathStore(entries);
  return 0;
}

int SmPathRemove(const char* directory) {
  std::vector<std::string> entries = smCmdPathEntries();
  const size_t before = entries.size();
  // Runs from the back so that erasing an entry does not shift those still to be tested; all equal
  // entries go.
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i] == (directory ? directory : "")) entries.erase(entries.begin() + static_cast<long>(i));
  // An unchanged count means the directory was not on the path, and the path is not stored again.
  if (entries.size() == before) return -1;
  smCmdPathStore(entries);
  return 0;
}

void SmSetPath(const char* command, const char* arguments) {
  const std::vector<std::string> items = smCmdItems(arguments);
  const char* word = command ? command : "";
  if (!*word && items.empty()) {
    const std::vector<std::string> entries = smCmdPathEntries();
    if (entries.empty()) {
      SmOutInfo("Current path is empty");
      return;
    }
    SmOutInfo("Current path...");
    for (const std::string& entry : entries) SmOutInfo(("   " + entry).c_str());
  } else if (SmKeywordMatch(word, "NONE", 2) && items.empty()) {
    UtlInitScriptPath(2);
  } else if (SmKeywordMatch(word, "REMOVE", 3) && !items.empty()) {
    for (const std::string& item : items)
      if (SmPathRemove(item.c_str()) != 0) SmMsgCodeText(5, 7000108, item.c_str());
  } else if (SmKeywordMatch(word, "ADD", 3) && !items.empty()) {
    int position = 0;
    // Each directory goes one place further, starting at the front. The first failure ends the
    // command, but directories already inserted stay.
    for (const std::string& item : items) {
      if (SmPathInsert(position++, item.c_str()) != 0) {
        SmMsgCodeText(4, 7000109, item.c_str());
        return;
      }
    }
  } else {
    // Without a command word, the first item is named in the message.
    SmMsgCodeText(203, 7000107, *word ? word : (items.empty() ? "" : items[0].c_str()));
  }
}

// The trace flags (SmTraceMask).
int SmTraceMaskBits = 32;

// Standard output wins when both stream flags are set.
void SmTraceWrite(const char* text) {
  const int mask = SmTraceMaskBits;
  if (mask & 32) {
    std::printf("%s\n", text);
  } else if (mask & 128) {
    std::fprintf(stderr, "%s\n", text);
  } else {
    SmOutWrite(text);
  }
}

// Status receives the settings as they were before the options are applied, cut to size. From mask
// 32, "CALLS NOSTDOUT" gives 32 | 3 = 35, then 35 without 32 = 3, while status still reads STDOUT
// and NOCALLS. Returns 1 when each word was known, else 0; known words take effect either way.
int SmTraceSet(const char* options, char* status, int size) {
  int& mask = SmTraceMaskBits;
  std::string text;
  if (mask & 32) text += "STDOUT ";
  if (mask & 128) text += "STDERR ";
  text += (mask & 3) ? "CALLS " : "NOCALLS ";
  text += (mask & 8) ? "EXITS " : "NOEXITS ";
  text += (mask & 4) ? "LINES " : "NOLINES ";
  text += (mask & 64) ? "TIMESTAMP" : "NOTIMESTAMP";
  if (status && size > 0) std::snprintf(status, static_cast<size_t>(size), "%s", text.c_str());
  struct Option {
    const char* word;
    int minimum;
    int set;
    int clear;
  };
  // CALLS and EXITS each switch two flags, for script functions and for built-ins: 3 is 1 + 2 and
  // 24 is 8 + 16. STDERR asks for one letter more than STDOUT, which leaves the shared beginning
  // STD to STDOUT.
  static const Option smCmdTraceOptions[] = {
      {"CALLS", 3, 3, 0},    {"NOCALLS", 5, 0, 3},    {"EXITS", 3, 24, 0},     {"NOEXITS", 5, 0, 24},
      {"LINES", 3, 4, 0},    {"NOLINES", 5, 0, 4},    {"STDOUT", 3, 32, 0},    {"NOSTDOUT", 5, 0, 32},
      {"STDERR", 4, 128, 0}, {"NOSTDERR", 6, 0, 128}, {"TIMESTAMP", 3, 64, 0}, {"NOTIMESTAMP", 5, 0, 64},
  };
  int known = 1;
  const char* p = options ? options : "";
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    char word[41] = {};
    int n = 0;
    while (*p && *p != ' ' && *p != '\t') {
      // Characters past the fortieth are skipped but still consumed, so the rest of a long word is
      // not read as another option.
      if (n < 40) word[n++] = *p;
      ++p;
    }
    if (SmKeywordMatch(word, "NONE", 4)) {
      // Clears all flags but standard output, so the choice of standard error is lost too. Later
      // words still apply to the reduced mask.
      mask &= 32;
      continue;
    }
    bool matched = false;
    for (const Option& o : smCmdTraceOptions) {
      if (!SmKeywordMatch(word, o.word, o.minimum)) continue;
      mask = (mask | o.set) & ~o.clear;
      matched = true;
      break;
    }
    if (!matched) known = 0;
  }
  return known;
}

// Returns 1 when the file became the current input, else 0. noError silences only the message for
// a file that was not found; too many nested levels are still reported.
int SmInputFilePush(const char* name, int noError) {
  if (SmInputCurrentLevel() >= SM_CMD_INPUT_LEVELS) {
    SmMsgCodeText(4, 7000045, "input");
    return 0;
  }
  char path[256];
  if (SmFindScriptFile(name, 1, 0, SM_FILE_KVS, sizeof path, path) != 0) {
    if (!noError) SmMsgCodeText(203, 7000027, name ? name : "");
    return 0;
  }
  return SmInputPushFile(path) == 0 ? 1 : 0;
}

int SmCompileIntoActive() { return smCmd().compiling; }

// Any earlier target is released before the context is set up again. Compiling starts only once
// the file is open for writing; a failure returns the status and leaves the context with an empty
// name.
int SmCompileIntoBegin(const char* target, int objectMode, int level) {
  SmCmdState& s = smCmd();
  SmLibrary& lib = s.target.lib;
  SmLibRelease(&lib);
  SmLibInit(&lib, target, objectMode);
  lib.flags |= SM_LIB_WRITING;
  int created = 0;
  const int status = SmLibOpenOrCreate(&lib, 0, &created);
  if (status) {
    SmLibInit(&lib, "", 0);
    return status;
  }
  s.compiling = 1;
  s.compileLevel = level;
  return 0;
}

// Without an active target nothing is written and the result is -1.
int SmCompileIntoWrite(const SmFunction* record) {
  SmCmdState& s = smCmd();
  if (!s.compiling) return -1;
  return SmFuncWrite(&s.target.lib, record);
}

void SmCompileIntoLevelEnded(int level) {
  SmCmdState& s = smCmd();
  // Deeper levels are files read from within the source and leave the target open. With a target
  // begun at level 2, the end of level 3 does nothing, while the end of level 2 or a lower one
  // closes it.
  if (!s.compiling || level > s.compileLevel) return;
  SmLibRelease(&s.target.lib);
  s.compiling = 0;
  s.compileLevel = -1;
}
