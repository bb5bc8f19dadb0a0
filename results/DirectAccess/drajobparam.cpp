// Results job files read by key; import and detach of the results file that
// a job file names.
#include "results/DirectAccess/drajobparam.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "db/results/resload/dbextfile.h"
#include "results/DirectAccess/draextfiles.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/dratransport.h"
#include "utilities/message/message.h"

namespace {

constexpr int kJobMsgGroup = 4000000;
// Characters of a results file's name read from a job file.
constexpr int kJobPathRoom = 4097;
constexpr int kJobFlagRoom = 256;
// Characters read from the file at a time.
constexpr int kJobChunk = 256;

// Null until an importer is installed; DraImportResults looks at it only after the file is
// attached.
DraResultsImporter gJobImporter = nullptr;

// One whole line without its line end; false at the end of the file.
bool jobReadLine(std::FILE* f, std::string& line) {
  line.clear();
  char chunk[kJobChunk];
  bool any = false;
  // Each call delivers at most 255 characters, so a 600-character line with its line end arrives
  // as 255, 255 and 91. Only a piece ending in a newline, or the end of the file, finishes the
  // line.
  while (std::fgets(chunk, kJobChunk, f)) {
    any = true;
    line += chunk;
    if (!line.empty() && line.back() == '\n') break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Tells an empty line (true with empty text) from the end of the file.
  return any;
}

void jobShow(int code, const char* text) {
  const char* args[1] = {text};
  MsgToFormC(code, 4, kJobMsgGroup, nullptr, nullptr, 1, args);
}

}  // namespace

int DraReadJobParam(const char* jobFile, const char* key, char* value, int capacity) {
  if (!value || capacity < 1) return 0;
  value[0] = '\0';
  if (!jobFile || !key) return 0;
  std::FILE* f = std::fopen(jobFile, "r");
  if (!f) return 0;
  const std::size_t keyLen = std::strlen(key);
  std::string line, text;
  bool found = false;
  while (jobReadLine(f, line)) {
    // Only the beginning is compared, with case and leading blanks counting: the key "RESULTS
    // FILE" also takes a line that starts "RESULTS FILE NAME =".
    if (line.compare(0, keyLen, key) != 0) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::size_t from = eq + 1;
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
    text = line.substr(from);
    found = true;
    break;
  }
  if (found) {
    // "/data/run@" followed by "_1.dat" gives "/data/run_1.dat". Whatever follows the "@" on its
    // line is dropped. The search resumes where the "@" stood, so an "@" in the appended line
    // continues the value again.
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
      text.erase(at);
      if (!jobReadLine(f, line)) break;
      text += line;
    }
  }
  std::fclose(f);
  // The terminator needs room too: a buffer of 256 takes 255 characters, and a longer value leaves
  // it empty rather than cut.
  if (found && text.size() < static_cast<std::size_t>(capacity)) std::memcpy(value, text.c_str(), text.size() + 1);
  return 0;
}

DraResultsImporter DraSetResultsImporter(DraResultsImporter importer) {
  const DraResultsImporter before = gJobImporter;
  gJobImporter = importer;
  return before;
}

int DraImportResults(const char* jobFile) {
  char flag[kJobFlagRoom];
  (void)DraReadJobParam(jobFile, "IMPORT RESULTS", flag, kJobFlagRoom);
  // A job file that cannot be opened leaves the flag empty and ends here as well.
  if (std::strncmp(flag, "ON", 2) != 0) {
    jobShow(DRA_MSG_IMPORT, "Import of results not enabled.");
    return DRA_MSG_IMPORT;
  }
  char name[kJobPathRoom];
  (void)DraReadJobParam(jobFile, "RESULTS FILE", name, kJobPathRoom);
  if (!name[0]) {
    jobShow(DRA_MSG_IMPORT, "Results file not found in job file.");
    return DRA_MSG_IMPORT;
  }
  // The lookup's status is dropped because the id decides: a file that changed since its
  // registration still has one and goes on to the attach.
  int fileId = 0, code = 0, paramSet = 0;
  (void)DraGetResFileByName(name, &fileId, &code, &paramSet);
  DataTransport* transport = nullptr;
  int status = DRA_STS_ATTACH_FAILED;
  if (fileId > 0) {
    int packed = 0;
    DraJobParams* params = DraParamsPack(paramSet, &packed);
    status = DraAttachFile(fileId, code, jobFile, params, &transport, 0);
    // The block is needed only for the attach and is freed whether or not that succeeded.
    DraParamsFree(params);
  }
  if (status != 0 || !transport) {
    jobShow(DRA_MSG_IMPORT, "Unable to access external results file.");
    return DRA_STS_ATTACH_FAILED;
  }
  if (!gJobImporter) {
    jobShow(DRA_MSG_IMPORT, "No results importer is installed.");
    return DRA_MSG_IMPORT;
  }
  return gJobImporter(transport, fileId, paramSet);
}

int DraDetachFileByName(const char* fileName) {
  if (!fileName || !*fileName) return DB_STS_RESULTS_FILE_MISSING;
  int fileId = 0, code = 0, paramSet = 0;
  const int found = DraGetResFileByName(fileName, &fileId, &code, &paramSet);
  // A file that changed or vanished still yields its id, so it can be detached; the lookup's
  // status counts only when there is no id.
  if (fileId <= 0) return found;
  return DraDetachFile(fileId, paramSet);
}

int DraDetachFileByJbr(const char* jobFile) {
  if (!jobFile || !*jobFile) return DB_STS_RESULTS_FILE_MISSING;
  char name[kJobPathRoom];
  (void)DraReadJobParam(jobFile, "RESULTS FILE", name, kJobPathRoom);
  return DraDetachFileByName(name);
}
