/*
 * Attaches a solver database or solver output file through a solver server and brings its model
 * and state data into the client. DraStvConnect runs the whole chain: solver command, file check,
 * memory estimate, server initialisation, model, state data, result index. DraStvConServer ends
 * after the server initialisation and asks only for the run-time environment. The check must come
 * first, because it yields the version pair and buffer size that the memory estimate and the
 * initialisation take. Steps report integer codes, and a code the chain does not accept ends the
 * attachment.
 */
#include "results/DirectAccess/stvconnect.h"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvframes.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvstatedata.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/message/message.h"
#include "utilities/sys/stubs.h"

namespace {

// Room for a solver command. SetStavrikCommand and DraStvSettingsCommand clear this many bytes, so
// a caller's command buffer must be at least this long.
constexpr int kCnText = 256;
constexpr int kCnMessage = 4012374;
constexpr int kCnGroup = 4000000;

// Counts through the names until the position equals the index. A negative or too large index
// matches nothing and gives an empty string, so an unexpected header value leaves a gap in the
// message text instead of reading past the list.
const char* cnIndexName(int index, std::initializer_list<const char*> names) {
  int k = 0;
  for (const char* n : names)
    if (k++ == index) return n;
  return "";
}

const char* cnWordLength(int i) { return cnIndexName(i, {"32-bit", "64-bit"}); }
const char* cnByteOrder(int i) { return cnIndexName(i, {"big-endian", "little-endian"}); }
const char* cnNumericFormat(int i) { return cnIndexName(i, {"IEEE", "CRAY", "IBM", "VAX"}); }

// Replaces each %s with the next part and copies every other character as it is. A %s with no part
// left expands to nothing, and surplus parts are dropped. Inserted parts are not scanned again, so
// a %s inside a logical name stays literal.
std::string cnFormat(const char* format, std::initializer_list<const char*> parts) {
  // The explanation formats take only %s arguments.
  std::string out;
  auto part = parts.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (part != parts.end()) out += *part++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Only code 0 gives an empty text, and DraStvCheckDbset relies on that to decide whether a second
// message is needed. Just code 1 reads the info record; the other texts depend on the code alone.
std::string cnExplanation(int code, const DraStvDbsetInfo& d) {
  static const char* const header1 = "The DBset file exists and can be read However, the timestamp";
  switch (code) {
    case 0:
      return "";
    case 1: {
      char text[512];
      std::snprintf(text, sizeof text, "%s%s current platform:%s/%s/%s Dbset:%s/%s/%s.  ",
                    "The DBset is a valid DBset file but its numeric format is not ", "compatible with this platform.",
                    cnWordLength(d.platformWordLength), cnByteOrder(d.platformByteOrder),
                    cnNumericFormat(d.platformNumericFormat), cnWordLength(d.wordLength), cnByteOrder(d.byteOrder),
                    cnNumericFormat(d.numericFormat));
      return text;
    }
    case 2:
      return "The DBset could not be found.";
    case 3:
      return "Access to the DBset was denied.";
    case 4:
      return "Specified DBset not a normal/regular file.";
    case 5:
      return "Unable to open the DBset file.";
    case 6:
      return "DBset file is too short";
    case 7:
      return "Read failed for the DBset file";
    case 10:
      return cnFormat("%s %s %s ",
                      {"The DBset file exists and can be read. However, the timestamp",
                       "header could not be validated.", "Reason: Timestamp signature offset is invalid."});
    case 11:
      return cnFormat("%s %s %s",
                      {header1, "header could not be validated.", "Reason: Timestamp signature is invalid."});
    case 12:
      return cnFormat("%s %s %s", {header1, "header could not be validated.",
                                   "Reason: Floating point, endian word length invalid for this platform. "});
    case 13:
      return cnFormat("%s %s %s %s", {header1, "header could not be validated. ",
                                      "Reason: DBset record length (BUFFSIZE) ", "is out of range. "});
    case -1:
      return "An unknown error was encountered";
    default:
      return "Unkown Error code?";
  }
}

// A variable that is set but empty counts as unset, so the callers go on to their next source.
const char* cnEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

int DraStvReadSettingsValue(const char* path, const char* section, const char* key, char* value, int size) {
  if (size < 1) return 0;
  value[0] = '\0';
  std::FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return 0;
  auto trim = [](std::string t) {
    const size_t a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
  };
  auto same = [](const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; };
  bool inSection = false;
  std::string line;
  char chunk[512];
  bool found = false;
  while (!found && std::fgets(chunk, sizeof chunk, f)) {
    line += chunk;
    // A line longer than the chunk arrives in pieces: without a newline at the end, and before the
    // end of the file, the next piece is appended before anything is parsed.
    if (!line.empty() && line.back() != '\n' && !std::feof(f)) continue;
    const std::string t = trim(line);
    line.clear();
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[') {
      const size_t close = t.find(']');
      // The name is trimmed inside the brackets, so "[ stavrik ]" also opens the section
      // "Stavrik". A header without a closing bracket closes the current section.
      inSection = close != std::string::npos && same(trim(t.substr(1, close - 1)), section);
      continue;
    }
    // Only the first '=' separates key from value, so "key = a=b" gives "a=b".
    const size_t eq = t.find('=');
    if (!inSection || eq == std::string::npos || !same(trim(t.substr(0, eq)), key)) continue;
    std::string v = trim(t.substr(eq + 1));
    // One matching pair of quotes is removed after trimming, which lets a value keep leading or
    // trailing blanks. The length test keeps a lone quote character from being taken as a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    std::snprintf(value, static_cast<size_t>(size), "%s", v.c_str());
    // The first match ends the search, even with an empty value; later duplicates of the key are
    // not looked at.
    found = true;
  }
  std::fclose(f);
  // The length is that of the stored text, after any cut to the buffer size.
  return static_cast<int>(std::strlen(value));
}

int DraStvSettingsCommand(const char* path, const char* version, char* command) {
  std::memset(command, 0, kCnText);
  int number = version ? std::atoi(version) : 0;
  // Versions up to 2000, a null version and text without a leading number all become 0 and select
  // the general key. For example, "2005" looks up "ACommand2005", while "70" looks up
  // "ACommandStvServer".
  if (number <= 2000) number = 0;
  char key[64];
  if (number > 0)
    std::snprintf(key, sizeof key, "ACommand%d", number);
  else
    std::snprintf(key, sizeof key, "ACommandStvServer");
  if (DraStvReadSettingsValue(path, "Stavrik", key, command, kCnText) == 0)
    DraStvReadSettingsValue(path, "Stavrik", "ACommandStvServer", command, kCnText);
  return 0;
}

// The first non-empty source wins: DRASTV_POST_STVRCMD, then TKVK_STAVRIK_SERVER, then the
// settings file. The version matters only for the settings file, and the command stays empty when
// none of them supplies one.
int SetStavrikCommand(const char* version, char* command) {
  std::memset(command, 0, kCnText);
  if (const char* v = cnEnv("DRASTV_POST_STVRCMD")) {
    std::snprintf(command, kCnText, "%s", v);
  } else if (const char* w = cnEnv("TKVK_STAVRIK_SERVER")) {
    std::snprintf(command, kCnText, "%s", w);
  } else {
    char settings[kCnText] = {};
    if (UtlWinntGetIniFile("KV8_TRANS.INI", settings) == 0) DraStvSettingsCommand(settings, version, command);
  }
  FILE* dump = DraStvTraceBegin("SetStavrikCommand");
  DraStvTraceStr(dump, "SetStavrikCommand", "Stavrik Command", command);
  DraStvTraceEnd(dump, "SetStavrikCommand", 0);
  return 0;
}

int estimate_memory(char* memory, int bufferSize) {
  char text[33] = {};
  if (const char* v = cnEnv("DRASTV_STVR_MEM")) {
    std::snprintf(text, sizeof text, "%s", v);
  } else {
    // Rounds up to whole blocks of 8192, with a negative size taken as 0. A size of 16385 gives 3
    // blocks and "30MB"; 8193 gives 2 blocks and "20MB"; 0 gives 0 blocks, which the minimum
    // raises to "20MB".
    const int blocks = (std::max(bufferSize, 0) + 8191) / 8192;
    std::snprintf(text, sizeof text, "%dMB", std::max(blocks * 10, 20));
  }
  // Copies a fixed 32 bytes, so the caller's buffer must have at least that room. The terminator
  // below limits an environment value to 31 characters.
  std::memcpy(memory, text, sizeof text - 1);
  memory[31] = '\0';
  FILE* dump = DraStvTraceBegin("estimate_memory");
  DraStvTraceStr(dump, "estimate_memory", "Stavrik Memory", memory);
  DraStvTraceEnd(dump, "estimate_memory", 0);
  return 0;
}

// Recognises the file by the shape of its first four records: word counts 1, 3, 1, 7. For the
// first and third record a key of 3 or 7 is accepted in place of the count of 1. A failed open or
// read means it is not such a file.
int DraStvIsOp2File(const char* path) {
  const int one = 1;
  int handle = 0, status = 0;
  StvApiOpenFile(10, &one, path, &handle, &status);
  if (status != 0) return 0;
  int key = 0, count = 0, buffer[10] = {};
  auto next = [&]() {
    // Cleared before each read so that values from the previous record cannot satisfy the next
    // test.
    key = count = 0;
    StvApiReadRecord(handle, &key, 10, &count, buffer, 10, &status);
    return status == 0;
  };
  if (!next() || !(count == 1 || key == 3)) return 0;
  if (!next() || count != 3) return 0;
  if (!next() || !(count == 1 || key == 7)) return 0;
  if (!next() || count != 7) return 0;
  return 1;
}

int DraStvCheckDbset(const char* path, int* version, int* bufferSize) {
  *bufferSize = 0;
  DraStvDbsetInfo d;
  int code = Check_DBset(path, &d);
  std::string explanation = cnExplanation(code, d);
  std::string description;
  // Only codes 0 and 1 go on to use the info record. For other codes the version pair is left
  // untouched and the buffer size stays 0.
  if (code == 0 || code == 1) {
    d.logicalName[sizeof d.logicalName - 1] = '\0';
    // The master test overrides the earlier code but adds to its explanation: a file with code 1
    // that is not the master returns 99 and reports both reasons.
    if (d.master != 1) {
      explanation += cnFormat("%s %s:%s. ",
                              {"This is not the MASTER Dbset!. The logical name of", "this Dbset is", d.logicalName});
      code = DRA_STV_NOT_MASTER;
    }
    // The text from the 15th character of the logical name on is shown as the machine; a name of
    // 14 characters or fewer shows none.
    const char* machine = std::strlen(d.logicalName) > 14 ? d.logicalName + 14 : "";
    char text[1024];
    std::snprintf(text, sizeof text,
                  "The \"%s\"  %s V%d.%d on %2.2d/%2.2d/%2.2d at %2.2d:%2.2d:%2.2d on %s  model %d "
                  "platform,(%s|%s |%s), with a buffer size of \"%d\".  ",
                  d.logicalName, "Dbset was created by TKV.STAVRIK", d.versionMajor, d.versionMinor, d.date[0],
                  d.date[1], d.date[2], d.time[0], d.time[1], d.time[2], machine, d.model, cnWordLength(d.wordLength),
                  cnByteOrder(d.byteOrder), cnNumericFormat(d.numericFormat), d.bufferSize);
    description = text;
    *bufferSize = d.bufferSize;
    version[0] = d.versionMajor;
    version[1] = d.versionMinor;
  }
  const char* args[1] = {description.c_str()};
  MsgToUser(kCnMessage, 1, nullptr, nullptr, 1, args);
  if (!explanation.empty()) {
    const char* more[1] = {explanation.c_str()};
    MsgToFormC(kCnMessage, 4, kCnGroup, nullptr, nullptr, 1, more);
  }
  return code;
}

int DraStvReadModel() {
  const int result = DraStvReadModelGeometry();
  // Coordinate frames are read only after a complete model read. A result of 1 skips them and is
  // still returned, so the caller can tell the two cases apart.
  if (result == 0) DraStvReadCoordFrames();
  return result;
}

int DraStvReleaseDatabase(int database) { return DraStvFreeDatabase(database); }

void DraStvConnect(const char* path, const DraJobParams* params, int* database, int* status) {
  static const char* const routine = "DraStvConnect";
  DraStvSetDebug(path, 0);
  FILE* dump = DraStvTraceBegin(routine);
  char version[DRA_PARAM_VALUE_ROOM] = {};
  if (params) DraParamsGetValue(params, 42, version);
  char command[kCnText];
  SetStavrikCommand(version, command);
  const int op2 = DraStvIsOp2File(path);
  int pair[2] = {0, 0}, bufferSize = 0;
  int result = 0;
  // The steps sit in a lambda so that each can return early while the status, the clean-up after a
  // user stop and the end of the trace are still handled once below.
  auto run = [&]() {
    // An output file skips the database check, so its version pair and buffer size stay 0 and the
    // memory estimate falls to its minimum unless the environment sets it.
    if (!op2 && DraStvCheckDbset(path, pair, &bufferSize) != 0) return DRA_STV_DBSET_REFUSED;
    char memory[32];
    estimate_memory(memory, bufferSize);
    if (const int rc = DraStvInitServer(path, op2, bufferSize, pair, command, memory, database); rc != 0) return rc;
    DraStvSetResultOptions(params);
    // The model and state reads take no database argument, so the new database is made current
    // before them.
    DraStvSetCurrentDatabase(*database);
    const int model = DraStvReadModel();
    // A result of 1 is not a failure here: the attachment goes on without the model and passes the
    // value to the state-data read.
    if (model != 0 && model != 1) return model;
    if (const int rc = DraStvGetStateData(model); rc != 0) return rc;
    DraStvBuildResultIndex();
    if (DraStvCountLoadCases() == 0) {
      DraStvTraceStr(dump, routine, "No Load case found", "Aborting attachment");
      // Released here because the clean-up after the lambda covers only the user stop.
      DraStvReleaseDatabase(*database);
      return DRA_STV_NO_LOAD_CASE;
    }
    return 0;
  };
  result = run();
  if (result == DRA_STV_USER_STOPPED) {
    DraStvReleaseDatabase(*database);
    DraStvTraceStr(dump, routine, "User is Aborting", "Cleaning the Cache");
  }
  *status = result;
  DraStvTraceEnd(dump, routine, result);
}

int DraStvConServer(const char* path, int* database, char* environment) {
  static const char* const routine = "DraStvConServer";
  DraStvSetDebug(path, 1);
  FILE* dump = DraStvTraceBegin(routine);
  int pair[2] = {0, 0}, bufferSize = 0;
  int status = 0;
  // Emptied first, so the caller gets a valid empty text when the check or the server
  // initialisation fails.
  environment[0] = '\0';
  if (DraStvCheckDbset(path, pair, &bufferSize) != 0) {
    status = DRA_STV_DBSET_REFUSED;
  } else {
    char command[kCnText], memory[32];
    SetStavrikCommand(nullptr, command);
    estimate_memory(memory, bufferSize);
    status = DraStvInitServer(path, 0, bufferSize, pair, command, memory, database);
    if (status == 0) {
      // The request writes straight into the returned status, so a failure to get the environment
      // text becomes the result of the call.
      StvApiRunTimeEnv("DRAAPI", environment, &status);
      DraStvTraceStr(dump, routine, "Api Run Time Env", environment);
    }
  }
  DraStvTraceEnd(dump, routine, status);
  if (status == DRA_STV_DBSET_REFUSED) {
    const char* args[1] = {path};
    MsgToFormC(DRA_STV_DBSET_REFUSED, 4, kCnGroup, nullptr, nullptr, 1, args);
  }
  return status;
}
