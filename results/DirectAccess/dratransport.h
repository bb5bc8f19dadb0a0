// The results-access transport: one attached results file, read through
// the plug-in of its analysis code. The transport keeps the connection
// store of the run (file id -> transport), maps the ids of a list-results
// request between the model database and the file, and attaches and
// detaches files by their registered id.
#pragma once

#include <cstdio>

struct DraJobParams;

constexpr int DRA_STS_ATTACH_FAILED = 4012020;
constexpr int DRA_STS_TRANSPORT_FAILED = 4012029;
constexpr int DRA_MSG_ATTACH_REFUSED = 4012372;
constexpr int DRA_MSG_NO_COMMAND = 4012370;
constexpr int DRA_MSG_SERVER_GONE = 4012371;

// The list-results request; every array is the caller's (see DataTransport
// for what a read replaces).
struct DraListRequest {
  int resultCaseId = 0;
  int resultTypeId = 0;
  int layerId = 0;
  int entityCount = 0;
  int setCount = 0;
  int* entityIds = nullptr;
  int* setsPerEntity = nullptr;
  int* positionIds = nullptr;
  int* frameTypes = nullptr;
  int* frameIds = nullptr;
  float* values = nullptr;
};

// The entry points of a results plug-in, on the file's own ids.
struct DraPlugin {
  int analysisCode = 0;
  // Attaches the file: *handle names it to the plug-in, *status 0 on
  // success.
  void (*connect)(const char* path, const DraJobParams* params, int* handle, int* status) = nullptr;
  // Runs before release (closing the plug-in's dump output).
  void (*beforeRelease)() = nullptr;
  int (*release)(int handle) = nullptr;
  // setCount -1: the number of value sets into setCount; -2: drop what the
  // plug-in holds for the request. Else a read: the ids that have values
  // are written over the front of entityIds, their count into entityCount,
  // the number of sets of each into setsPerEntity, every set's position id
  // (when positionIds is given), frame type and id (when given) and its
  // values, and the total of sets into setCount. 0 or the plug-in's status.
  int (*listResults)(int handle, DraListRequest* request) = nullptr;
  // A request by code; 0 or a status. Absent: 4012029.
  int (*opaqueData)(int handle, int code, void* data, void* out) = nullptr;
};

// Opaque requests 11100 (spot-weld frames) and 11200 (connector frames):
// the data names the frames, the output receives the plug-in's records,
// which requests 31100 and 31200 (data: that output) release.
struct DraConnectorFrameRequest {
  int resultCaseId = 0;
  int count = 0;
  const int* frameIds = nullptr;
};
struct DraConnectorRecords {
  int count = 0;
  void** records = nullptr;
};
// Record of a spot weld: its frame, the patch type code and flag, and six
// points (the weld's ends, then the patch corners).
struct DraSpotWeldRecord {
  int frameId = 0;
  int patchType = 0;
  int unused = 0;
  int patchFlag = 0;
  float q[6][3] = {};
};

// Record of another connector: its frame, the projection option, the axis
// point, two reference points, the patch node count and up to four patch
// corners (four when the count is a multiple of 4, else three).
struct DraConnectorFrameRecord {
  int frameId = 0;
  int unused = 0;
  int option = 0;
  float axis[3] = {};
  float points[2][3] = {};
  int patchNodeCount = 0;
  float corners[4][3] = {};
};

// Installs the plug-in of its analysis code (a copy), replacing the one
// installed before; null entries stay null.
void DraInstallPlugin(const DraPlugin& plugin);
// The plug-in of an analysis code; null when none is installed.
const DraPlugin* DraFindPlugin(int analysisCode);
// Installs the structural-solver server client as the plug-in of analysis
// code 5 (solver databases and output files): its connection, release, dump
// close and list results, and installs its results importer
// (DraStvImportResults) for DraImportResults. A list-results read lends the request's arrays to
// the client, which needs room for one value set per grid, per node of the
// requested elements (grid point forces) or per element position of the
// result type and requested element.
void DraInstallStvPlugin();

class DataTransport {
 public:
  DataTransport(int fileId, int analysisCode, const DraPlugin& plugin, int handle);
  DataTransport(const DataTransport&) = delete;
  DataTransport& operator=(const DataTransport&) = delete;

  // Reads the values of a request given in database ids. With setCount
  // below 0 only the plug-in is asked. A read with positionIds fills
  // setsPerEntity (allocated and released here), replaces entityIds by a
  // new tracked array (application 13, as the caller's) of the element id of every value
  // set and one spare entry (the caller's array is released) and maps the
  // position ids back to database ids; a read without positionIds leaves
  // the ids that have values at the front of entityIds. 0, or 4012029 when
  // the transport is disconnected, an id cannot be mapped or the plug-in
  // fails (reported with its status). The structural-solver server's
  // statuses 40003 to 40007 (analysis code 5) are passed on unchanged.
  int DraGetListResults(DraListRequest* request);
  int DraGetOpaqueData(int code, void* data, void* out);
  // The request and its values to the dump output (standard output unless
  // set).
  void DraDumpListResults(const DraListRequest* request);
  int GetDebugLevel() const { return debugLevel_; }
  void SetDebugLevel(int level) { debugLevel_ = level; }
  void SetDumpFile(std::FILE* file) { dump_ = file; }
  // The plug-in's close: its dump closed, the debug level 0, the file
  // released. 0 or the release status.
  int Disconnect();
  bool Connected() const { return connected_; }
  int FileId() const { return fileId_; }
  int AnalysisCode() const { return analysisCode_; }
  int Handle() const { return handle_; }

 private:
  int fileId_;
  int analysisCode_;
  DraPlugin plugin_;
  int handle_;
  int debugLevel_ = 0;
  bool connected_ = true;
  std::FILE* dump_ = nullptr;
};

// The record DraCheckConnection reads: the file id in, the transport out.
struct DraConnectionRecord {
  int fileId = 0;
  int reserved1 = 0;
  int reserved2 = 0;
  DataTransport* transport = nullptr;
};
// 0 and the file's transport in the record when the file is attached in
// this run; 1 otherwise.
int DraCheckConnection(DraConnectionRecord* record);
// Number of attached files.
int DraConnectionCount();
// Disconnects and forgets every attached file.
void DraDisconnectAll();
// Registers with the database session: closing the database disconnects
// every attached file (file ids name files of one database).
void DraRegisterTransportSessionHooks();

// Attaches the registered file through the plug-in of its analysis code and
// registers the connection; *transport the new transport on 0. 4012020 when
// no plug-in serves the code, the file is not registered or the connection
// ends with a status that has a message (shown by DraReportAttachStatus);
// a connection status without message is returned as it is. A file attached
// already gives its transport and 0. Connections ended by a user abort
// (4012378) or without load case (4012379) detach the file.
int DraAttachFile(int fileId, int analysisCode, const char* jobName, const DraJobParams* params,
                  DataTransport** transport, int flag);
// Drops the file's data-store entries and its connection (disconnected),
// then deletes its registration (with the entries of its parameter set when
// that id is positive, the file's own set replacing it) and commits. 0.
int DraDetachFile(int fileId, int paramSetId);
// The registered file's analysis code, parameter-set id and name (256
// bytes); the lookup's status.
int DraGetResFileName(int fileId, int* analysisCode, int* paramSetId, char* name);
// Shows the message of a connection status with the file name; the
// message code, 0 for a status without message.
int DraReportAttachStatus(int status, const char* text);

// The entries of a parameter set as a job-parameter block: entry k (in the
// set's name order) is parameter k, its text value, or the integer or real
// value as text. Null with *status on failure; released by DraParamsFree.
DraJobParams* DraParamsPack(int paramSetId, int* status);
void DraParamsFree(DraJobParams* params);

// The results monitor: the flag is set while a monitor exists and is used.
class DraMonitorRes {
 public:
  DraMonitorRes();
  ~DraMonitorRes();
  DraMonitorRes(const DraMonitorRes&) = delete;
  DraMonitorRes& operator=(const DraMonitorRes&) = delete;
  void Use();
  // Ends one use; the last clears the flag.
  void End();
  static void SetFlag(int flag);

 private:
  int uses_ = 1;
};
int DraMonitorActive();

// 1 when the database holds the mesh group of a nonlinear-solver increment:
// a group named "Mesh Set" followed by the tag "A<file>-<increment>", or for
// increment 0 the group "default_group"; else 0.
int DraHasMeshGroup(int increment);
