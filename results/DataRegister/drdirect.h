// Direct-results data sources: result cases imported from an outside
// solver's results file (titles tagged "A<file id>:") whose values are read
// from the file through its data transport, attached on first use. One
// class per family of solver plug-in, chosen by the file's analysis code.
#pragma once

#include <cstdio>
#include <span>
#include <vector>

#include "results/DataRegister/drsource.h"
#include "results/DirectAccess/dratransport.h"

struct DraListRequest;

constexpr int DRA_STS_FILE_REATTACHED = 4012019;
constexpr int DRA_MSG_FILE_NOT_OPENED = 4012022;
// A list member read from another results file of the nonlinear solver.
constexpr int DR_STS_OTHER_RESULTS_FILE = 4012257;

class DrDRADataSource : public DrDbDataSource {
 public:
  DrDRADataSource(const char* loadCase, const char* resultCase, const char* primary, const char* secondary,
                  const char* layer, const char* fileName, DataTransport* transport, int* status);
  DataTransport* GetTransport() const { return transport; }
  // Fills the failed-element list from the file (explicit-dynamics
  // solvers); nothing for the others.
  virtual void LoadFailedElements(int resultCaseId);

  int GetNodalData(int position, float* values) override;
  int GetNodalConjData(int position, float* values) override;
  int GetNodalCid(int position, DrCoordSystem** system) override;
  int GetElementData(int position, const DrDataPattern* pattern, float* values) override;
  int GetElementConjData(int position, const DrDataPattern* pattern, float* values) override;
  int GetElementCid(int position, const DrDataPattern* pattern, DrCoordSystem** system) override;
  void Dump(std::FILE* out) override;
  int BulkGetNodalData(const FEMEntityList* request, DrSourceData* out) override;

  char resultsFileName[256] = {};
  DataTransport* transport = nullptr;

 protected:
  virtual const char* ClassName() const = 0;
  virtual bool TraceOn() const = 0;
  // Whether the nodal reads are dumped at debug level 3.
  virtual bool DumpsNodalReads() const { return true; }
  void Trace(const char* operation) const;
  // The read and, at debug level 3, its dump.
  int Read(DraListRequest* request, bool dump);
  // The element reads: a counting read sizes the buffers (ids ascending),
  // or the buffers are sized by the database's element positions.
  int CountingBulkElemData(const FEMEntityList* request, DrSourceData* out, bool releaseOnFailure);
  int SizingBulkElemData(const FEMEntityList* request, DrSourceData* out);
  // The sets an element read returned (their element ids, and the buffers'
  // positions, frames and values cut to their number) laid out.
  int layoutReadSets(const FEMEntityList* request, std::span<int> setIds, DrReadBuffers* b, DrSourceData* out);

 private:
  int nodalRead(int position, int typeId, float* values);
  int elementRead(int position, int typeId, const DrDataPattern* pattern, float* values);
  int cidRead(bool element, int position, DrCoordSystem** system);
};

#define DR_DRA_SOURCE_CLASS(Name)                                                  \
  class Name : public DrDRADataSource {                                            \
   public:                                                                         \
    using DrDRADataSource::DrDRADataSource;                                        \
    int BulkGetElemData(const FEMEntityList* request, DrSourceData* out) override; \
    static bool trace;                                                             \
                                                                                   \
   protected:                                                                      \
    const char* ClassName() const override { return #Name; }                       \
    bool TraceOn() const override { return trace; }                                \
  }

DR_DRA_SOURCE_CLASS(DrDRAStavrikDataSource);
DR_DRA_SOURCE_CLASS(DrDRAAnsysDataSource);
DR_DRA_SOURCE_CLASS(DrDRAAbaqusDataSource);

class DrDRAStvQuarryDataSource : public DrDRAStavrikDataSource {
 public:
  using DrDRAStavrikDataSource::DrDRAStavrikDataSource;
};

class DrDRALsDyna3dDataSource : public DrDRADataSource {
 public:
  using DrDRADataSource::DrDRADataSource;
  int BulkGetElemData(const FEMEntityList* request, DrSourceData* out) override;
  void LoadFailedElements(int resultCaseId) override;
  static bool trace;

 protected:
  const char* ClassName() const override { return "DrDRALsDyna3dDataSource"; }
  bool TraceOn() const override { return trace; }
  // The failure result's primary label, whether a value marks a failed
  // element, and the text of a failed values allocation.
  virtual const char* FailLabel() const { return "Fail"; }
  virtual bool Failed(float value) const { return value == 0.0f; }
  virtual const char* ValuesAllocText() const { return "Unable to allocate memory for failed element material list"; }
};

class DrDRAFenwykDataSource : public DrDRALsDyna3dDataSource {
 public:
  using DrDRALsDyna3dDataSource::DrDRALsDyna3dDataSource;
  static bool trace;

 protected:
  const char* ClassName() const override { return "DrDRAFenwykDataSource"; }
  bool TraceOn() const override { return trace; }
  const char* FailLabel() const override { return "FAIL"; }
  bool Failed(float value) const override { return value > 0.0f; }
  const char* ValuesAllocText() const override { return "Unable to allocate memory for failed element time list"; }
};

class DrDRAVoskDataSource : public DrDRADataSource {
 public:
  // As the common base; then, when the file reports that it holds adapted
  // meshes (request 10700), the increment of the result case (request
  // 10600) must have its mesh group in the database, else 4012029.
  DrDRAVoskDataSource(const char* loadCase, const char* resultCase, const char* primary, const char* secondary,
                      const char* layer, const char* fileName, DataTransport* transport, int* status);
  int BulkGetElemData(const FEMEntityList* request, DrSourceData* out) override;
  static bool trace;

 protected:
  const char* ClassName() const override { return "DrDRAVoskDataSource"; }
  bool TraceOn() const override { return trace; }
  bool DumpsNodalReads() const override { return false; }
};

constexpr int DR_STS_NO_FRAME_MATRIX = 4004050;

// The rows X, Y, Z of a spot weld's frame from its record; 0, or 4 when an
// axis has no length.
int DrSpotWeldFrame(const DraSpotWeldRecord& record, float rows[9]);
// After an element read of the structural solver: the frames of the spot
// welds among the systems (kind 13) from the transport's records, stored in
// their systems. 0, the transport's status, 4, or 4004050 when a system or
// its matrix is missing.
int DrDraSpotWeldFrames(DataTransport* transport, int resultCaseId, const std::vector<DrCoordSystem*>& systems);
// The rows of another connector's frame from its record: DrConnProjectFrame
// with the method "PA", the record's option and the flag -1 for a negative
// option (else 0); its status.
int DrConnectorRecordFrame(const DraConnectorFrameRecord& record, float rows[9]);
// The same for the connector frames (kind 16) among the systems, requests
// 11200 and 31200.
int DrDraConnectorFrames(DataTransport* transport, int resultCaseId, const std::vector<DrCoordSystem*>& systems);

// The failed-element list the explicit-dynamics sources fill: element ids
// and the filter's active flag.
struct DrFailedElementList {
  std::vector<int> ids;
  bool active = false;
};
DrFailedElementList& DrFailedElements();

// The source of a result case of an attached results file; null with the
// status on failure (4012020 and 4012019 from DraGetDataTransport, the
// construction's status), and null with the status left 0 for an analysis
// code no source class serves.
DrDRADataSource* CreateDrDRADataSource(int fileId, const char* loadCase, const char* resultCase, const char* primary,
                                       const char* secondary, const char* layer, int* status, int analysisCode);
// The transport of a registered file, attached on first use, and its name.
int DraGetDataTransport(int fileId, char* fileName, int fileNameSize, DataTransport** transport);
// The file id of a label's "A%d:" tag (0 without a tag or for an unknown
// file) and the file's analysis code; 0, 4012004 for an unknown file, or
// the lookup's status (a file changed since it was attached counts as 0).
int DraGetResFileFromLabel(const char* label, int* fileId, int* analysisCode);
// 0 at the first label with a known file, else the last label's status; 1
// for no label.
int DraFindResFileLabel(const char* const* labels, int count);
int DraCheckResFileLabel(const char* label);
