// The job-parameter stream, the results-server variables and the results
// readers of solvers whose file formats this program does not read.
#include "bindings/dra/drastream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/os.h"
#include "platform/os/osmemory.h"
#include "results/DirectAccess/draextfiles.h"
#include "results/DirectAccess/drajobparam.h"
#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/dratransport.h"
#include "utilities/message/message.h"

namespace {

constexpr int kDraMsgGroup = 4000000;
// The analysis codes of the solver-database reader and of the
// structural-solver server client, with which the stream's results are read.
constexpr int kDraStreamAnalysisCode = 1;
constexpr int kDraDballAnalysisCode = 5;
constexpr const char* kDraServerMemoryVar = "VANTRA_STVR_MEM";

struct DraStream {
  bool open = false;
  std::vector<std::pair<std::string, std::string>> params;  // in the order added
};

DraStream gDraStream;
int gDraServerDebug = 0;

void draShow(int code, const std::string& text) {
  const char* args[1] = {text.c_str()};
  MsgToFormC(code, 4, kDraMsgGroup, nullptr, nullptr, 1, args);
}

// A name or value that a "key = value" line could not carry back.
bool draStreamTextOk(const char* text, bool name) {
  if (!text) return false;
  if (name && (!*text || std::strchr(text, '='))) return false;
  return !std::strpbrk(text, "\n\r");
}

std::pair<std::string, std::string>* draStreamFind(const char* name) {
  for (auto& p : gDraStream.params)
    if (p.first == name) return &p;
  return nullptr;
}

long long draMegabytes(long long bytes) { return bytes / (1024LL * 1024LL); }

void draCopyOut(char* out, int room, const std::string& text) {
  if (!out || room < 1) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(room - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

int DraParamsInitStream() {
  gDraStream.params.clear();
  gDraStream.open = true;
  return DRA_STREAM_OK;
}

int DraParamsAddParam(const char* name, const char* value) {
  if (!gDraStream.open) return DRA_STREAM_NOT_STARTED;
  if (!draStreamTextOk(name, true) || !draStreamTextOk(value, false)) return DRA_STREAM_BAD_TEXT;
  if (auto* p = draStreamFind(name)) {
    p->second = value;
    return DRA_STREAM_OK;
  }
  if (static_cast<int>(gDraStream.params.size()) >= DRA_PARAM_COUNT) return DRA_STREAM_FULL;
  gDraStream.params.emplace_back(name, value);
  return DRA_STREAM_OK;
}

int DraParamsGetParam(const char* name, char* value, int room) {
  if (value && room > 0) value[0] = '\0';
  if (!gDraStream.open) return DRA_STREAM_NOT_STARTED;
  const auto* p = name ? draStreamFind(name) : nullptr;
  if (!p) return DRA_STREAM_NO_PARAM;
  if (static_cast<int>(p->second.size()) >= room) return DRA_STREAM_NO_ROOM;
  draCopyOut(value, room, p->second);
  return DRA_STREAM_OK;
}

int DraParamsFinishStream() {
  if (!gDraStream.open) return DRA_STREAM_NOT_STARTED;
  gDraStream.params.shrink_to_fit();
  for (auto& p : gDraStream.params) {
    p.first.shrink_to_fit();
    p.second.shrink_to_fit();
  }
  return DRA_STREAM_OK;
}

int DraParamsDeinitStream() {
  std::vector<std::pair<std::string, std::string>>().swap(gDraStream.params);
  gDraStream.open = false;
  return DRA_STREAM_OK;
}

int DraParamsStreamCount() { return gDraStream.open ? static_cast<int>(gDraStream.params.size()) : -1; }

namespace {

// The common read of results with the stream's job parameters: the file the
// stream names attached through the plug-in of the analysis code, then its
// results imported by the installed importer. When `reader` is given and no
// plug-in of the code is installed, a registered file is not attached: the
// message says that the reader's format is not read, naming `builtin`.
int draReadResWithStream(int analysisCode, const char* builtin, const char* reader) {
  if (!gDraStream.open) return DRA_STREAM_NOT_STARTED;
  const auto* file = draStreamFind("RESULTS FILE");
  if (!file || file->second.empty()) {
    draShow(DRA_MSG_IMPORT, "Results file not found in job-parameter stream.");
    return DRA_MSG_IMPORT;
  }
  // The block's parameter k is the stream's k-th parameter in name order.
  std::vector<const std::pair<std::string, std::string>*> sorted;
  for (const auto& p : gDraStream.params) sorted.push_back(&p);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  DraJobParams params;
  for (std::size_t k = 0; k < sorted.size(); ++k)
    (void)DraParamsSetValue(&params, static_cast<int>(k), sorted[k]->second.c_str());
  int fileId = 0, code = 0, paramSet = 0;
  (void)DraGetResFileByName(file->second.c_str(), &fileId, &code, &paramSet);
  const DraPlugin* plugin = DraFindPlugin(analysisCode);
  if (fileId > 0 && reader && (!plugin || !plugin->connect)) return DraFormatNotRead(builtin, reader);
  DataTransport* transport = nullptr;
  const auto* job = draStreamFind("JOBNAME");
  const int status = fileId > 0 ? DraAttachFile(fileId, analysisCode, job ? job->second.c_str() : file->second.c_str(),
                                                &params, &transport, 0)
                                : DRA_STS_ATTACH_FAILED;
  if (status != 0 || !transport) {
    draShow(DRA_MSG_IMPORT, "Unable to access external results file.");
    return DRA_STS_ATTACH_FAILED;
  }
  const DraResultsImporter importer = DraSetResultsImporter(nullptr);
  (void)DraSetResultsImporter(importer);
  if (!importer) {
    draShow(DRA_MSG_IMPORT, "No results importer is installed.");
    return DRA_MSG_IMPORT;
  }
  return importer(transport, fileId, paramSet);
}

}  // namespace

int DraReadResStream() {
  return draReadResWithStream(kDraStreamAnalysisCode, "tkv_dra_read_res_stream_kvs", "the solver-database reader");
}

int DraReadResDball() { return draReadResWithStream(kDraDballAnalysisCode, nullptr, nullptr); }

void BrsServerVarSet(const char* name, const char* value) {
  if (!name || !value) return;
  if (std::strcmp(name, "SERVER_DEBUG") == 0) {
    gDraServerDebug = std::atoi(value);
  } else if (std::strcmp(name, "SERVER_MEMORY") == 0) {
    (void)os::setEnv(kDraServerMemoryVar, value);
  }
}

void BrsServerVarGet(const char* name, char* value, int room) {
  if (!name || !value || room < 1) return;
  char text[64];
  if (std::strcmp(name, "SERVER_DEBUG") == 0) {
    std::snprintf(text, sizeof text, "%d", gDraServerDebug);
    draCopyOut(value, room, text);
  } else if (std::strcmp(name, "SERVER_MEMORY") == 0) {
    draCopyOut(value, room, os::getEnv(kDraServerMemoryVar));
  } else if (std::strcmp(name, "MACHINE_PHYSICAL_MEMORY") == 0) {
    std::snprintf(text, sizeof text, "%lldMB", draMegabytes(os::physicalMemoryBytes()));
    draCopyOut(value, room, text);
  } else if (std::strcmp(name, "MACHINE_VIRTUAL_MEMORY") == 0) {
    std::snprintf(text, sizeof text, "%lldMB", draMegabytes(os::virtualMemoryBytes()));
    draCopyOut(value, room, text);
  }
}

int BrsServerDebugLevel() { return gDraServerDebug; }

int DraFormatNotRead(const char* builtin, const char* what) {
  std::string text = "The results format of ";
  text += what ? what : "this solver";
  text += " is not read by this program (";
  text += builtin ? builtin : "";
  text += ").";
  draShow(DRA_MSG_IMPORT, text);
  return DRA_STS_FORMAT_NOT_READ;
}
